// One frame: device state, unattended-run rules, clear, the application's scene,
// Present, frame counters and capture; and the per-frame rate measurement.
#include "d3d/d3d.h"

#include <cstdint>

#include "capture/capture.h"
#include "menus/menus.h"

#define D3DFE_FREQUENCY_UNREAD 0xFFFFFFFFu

static DWORD   dwCounterFrequency = D3DFE_FREQUENCY_UNREAD;  // ticks per second, low 32 bits
static int64_t nPreviousCounter;                              // counter at the previous call

// The device was lost and may now be reset: rebuild it from the current variables.
static int D3DFEResetDevice(void)
{
    if (!D3DFECheckRenderingVariables(&D3DFE.nAdapter, &D3DFE.bFullScreen, &D3DFE.nMode,
                                      &D3DFE.dwMultiSampleType, &D3DFE.bZBuffer,
                                      &D3DFE.dwDepthFormat, &D3DFE.dwBackBufferCount,
                                      &D3DFE.dwDeviceType, &D3DFE.bHardwareTnL, 0))
        return 0;
    D3DFEReleaseDirect3D();
    if (!D3DFEInitialiseDirect3D(D3DFE.nAdapter, D3DFE.bFullScreen, D3DFE.nMode,
                                 D3DFE.dwMultiSampleType, D3DFE.bZBuffer, D3DFE.dwBackBufferCount,
                                 D3DFE.dwDeviceType, D3DFE.bHardwareTnL, D3DFE.dwDepthFormat)) {
        D3DFEShutdown();
        return 0;
    }
    return 1;
}

// A failed rebuild leaves no device, or one without a view: nothing can be drawn.
static bool D3DFEDeviceReady(void)
{
    if (D3DFE.lpDev8 != NULL && D3DFE.bViewInitialised)
        return true;
    OutputDebugStringA("Tervane *ERROR* : No Direct3D device to render with in D3DFERender()\n");
    return false;
}

int D3DFERender(void)
{
    if (!D3DFEDeviceReady())
        return 0;

    HRESULT hr = D3DFE.lpDev8->TestCooperativeLevel();
    if (hr == D3DERR_DEVICELOST) {
        OutputDebugStringA("Tervane *WARNING* : Device Lost - waiting for cooperative level\n");
        return 1;
    }
    if (hr == D3DERR_DEVICENOTRESET)
        return D3DFEResetDevice();
    if (hr != D3D_OK)
        return 1;

    if (D3DFE.bAutoKill && D3DFE.nTotalFrames > D3DFE.nAutoKillFrames) {
        D3DFEDebugPrintf("Tervane AUTOKILL : %d frames elapsed, quitting application\n",
                         D3DFE.nTotalFrames);
        D3DFE.bAutoKilled = 1;
        D3DFEShutdown();
        return 1;
    }

    if (D3DFE.dwFlags & PREF_FPS_EVERY_FRAME)
        D3DFE.dwFPS = D3DFEComputeFrameRate();

    DWORD dwClearFlags = D3DFE.bClear ? D3DCLEAR_TARGET : 0;
    if (D3DFE.lpDDSZBuffer != NULL && !D3DFE.bNoZClear)
        dwClearFlags |= D3DCLEAR_ZBUFFER;
    if (dwClearFlags != 0 &&
        D3DFE.lpDev8->Clear(0, NULL, dwClearFlags, D3DFE.dwClearColour, 1.0f, 0) != D3D_OK)
        OutputDebugStringA("Tervane *WARNING* : Viewport clear failed in D3DFERender()\n");

    if (D3DFE.b3DMenus)
        D3DFEUpdate3DMenus();

    if (!RenderScene(D3DFE.lpDev8)) {
        OutputDebugStringA("Tervane *ERROR* : RenderScene failed in D3DFERender()\n");
        return 0;
    }
    // The scene may have rebuilt the device through TervaneReinitialise, or failed to.
    if (!D3DFEDeviceReady())
        return 0;
    if (D3DFE.lpDev8->Present(NULL, NULL, D3DFE.hWnd, NULL) != D3D_OK) {
        OutputDebugStringA("Tervane *ERROR* : Present() failed in D3DFERender()\n");
        return 0;
    }
    D3DFE.dwPresentCount++;

    if (D3DFE.nCaptureFrame != -1 && D3DFE.nTotalFrames == D3DFE.nCaptureFrame)
        D3DFEScreenCapture(D3DFE.szCaptureDir);

    D3DFE.nTotalFrames++;
    D3DFE.dwFrameCount++;
    D3DFE.bFramePresented = 1;
    return 1;
}

DWORD D3DFEComputeFrameRate(void)
{
    LARGE_INTEGER counter;
    counter.QuadPart = 0;
    if (dwCounterFrequency == D3DFE_FREQUENCY_UNREAD) {
        LARGE_INTEGER frequency;
        frequency.QuadPart = 0;
        QueryPerformanceFrequency(&frequency);
        if (frequency.QuadPart == 0)
            OutputDebugStringA(
                "Tervane *WARNING* : High resolution performance counter not supported.\n");
        dwCounterFrequency = (DWORD)frequency.QuadPart;
        QueryPerformanceCounter(&counter);
        nPreviousCounter = counter.QuadPart;
    }
    QueryPerformanceCounter(&counter);
    // Only the low words are compared, so a wrap of the low word still gives a small delta.
    DWORD dwDelta = (DWORD)counter.QuadPart - (DWORD)nPreviousCounter;
    if (dwDelta == 0)
        dwDelta = 1;
    nPreviousCounter = counter.QuadPart;
    return dwCounterFrequency / dwDelta;
}
