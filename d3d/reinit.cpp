// Reinitialisation at the application's request: check, translate, validate, then
// release and rebuild. Nothing is released before validation accepted the request.
#include "d3d/d3d.h"

// Rebuilds the device with new settings while the application is running. TervaneReinitialise
// rejects calls made too early and values out of range, replaces zeros by current or desktop
// values, and turns the requested size and format into a mode index. The result goes through
// D3DFECheckRenderingVariables, and only then is the old device released and a new one
// initialised. The range check comes first because the later steps use nAdapter as an index into
// the adapter table.
static bool D3DFEReinitialiseParametersBad(int nAdapter, BOOL bFullScreen, int nBackBufferCount,
                                           DWORD dwWidth, DWORD dwHeight)
{
    if (nAdapter < 0 || nAdapter >= nNumberOfAdapters)
        return true;
    if (dwWidth != 0 && dwWidth < D3DFE.dwMinWindowWidth)
        return true;
    if (dwHeight != 0 && dwHeight < D3DFE.dwMinWindowHeight)
        return true;
    if (nBackBufferCount > 2 || nBackBufferCount < 0)
        return true;
    if (!bFullScreen && (dwWidth > D3DFE.dwMaxWindowWidth || dwHeight > D3DFE.dwMaxWindowHeight))
        return true;
    return false;
}

int TervaneReinitialise(int nAdapter, DWORD dwDeviceType, BOOL bFullScreen,
                        int nBackBufferCount, DWORD dwMultiSampleType, DWORD dwWidth,
                        DWORD dwHeight, DWORD dwFormat, BOOL bHardwareTnL, BOOL bZBuffer,
                        DWORD dwDepthFormat)
{
    if (D3DFE.lpD3D8 == NULL) {
        OutputDebugStringA("Tervane *WARNING* : 3D has not been initialised yet\n");
        return 0;
    }
    // The flag goes up only after InitView has returned successfully, so a call from inside it
    // would release the device that is still being set up.
    if (!D3DFE.bViewInitialised) {
        OutputDebugStringA(
            "Tervane *WARNING* : TervaneReinitialise() cannot be called from InitView()\n");
        return 0;
    }
    if (D3DFEReinitialiseParametersBad(nAdapter, bFullScreen, nBackBufferCount, dwWidth,
                                       dwHeight)) {
        OutputDebugStringA("Tervane *WARNING* : Bad parameters in TervaneReinitialise()\n");
        return 0;
    }

    D3DDEVTYPE DeviceType = dwDeviceType ? (D3DDEVTYPE)dwDeviceType : D3DFE.dwDeviceType;
    D3DFORMAT DepthFormat = dwDepthFormat ? (D3DFORMAT)dwDepthFormat : D3DFE.dwDepthFormat;
    DWORD dwBackBufferCount = nBackBufferCount ? (DWORD)nBackBufferCount : D3DFE.dwBackBufferCount;

    // The desktop's mode in the requested adapter's list: a window shows it, and a
    // request without a format takes its format.
    int nDesktopMode = D3DFEFindMode(nAdapter, (int)D3DFE.dwDesktopWidth,
                                     (int)D3DFE.dwDesktopHeight, (int)D3DFE.dwDesktopBPP);
    // Full screen with an explicit format can do without the desktop's mode. nDesktopMode may
    // therefore be -1 below, but it is used as an index only for a window or a missing format, and
    // both cases end here.
    if (nDesktopMode == -1 && (!bFullScreen || dwFormat == 0)) {
        D3DFEDebugPrintf("Tervane *WARNING* : The desktop mode is not listed by adapter #%d in "
                         "TervaneReinitialise()\n", nAdapter);
        return 0;
    }
    D3DFORMAT Format = dwFormat ? (D3DFORMAT)dwFormat : Adapter[nAdapter].Mode[nDesktopMode].Format;

    // In full screen the display switches to the requested format, so both formats checked are the
    // same; a window keeps the desktop's format and only its back buffer may differ.
    D3DFORMAT DisplayFormat = bFullScreen ? Format : Adapter[nAdapter].Mode[nDesktopMode].Format;
    if (D3DFE.lpD3D8->CheckDeviceType((UINT)nAdapter, DeviceType, DisplayFormat, Format,
                                      bFullScreen ? FALSE : TRUE) != D3D_OK) {
        OutputDebugStringA("Tervane *WARNING* : Invalid combination of parameters.\n");
        return 0;
    }

    int nMode;
    BOOL bModeChosen;
    if (bFullScreen) {
        // Without a valid current mode a size of 0 matches nothing.
        const DisplayMode* pCurrent = D3DFECurrentMode();
        // Width and height are filled in separately: with an 800x600 current mode, a request for
        // 1024 x 0 looks for 1024x600 and fails unless the adapter lists it.
        if (dwWidth == 0 && pCurrent != NULL)
            dwWidth = pCurrent->Width;
        if (dwHeight == 0 && pCurrent != NULL)
            dwHeight = pCurrent->Height;
        nMode = D3DFEFindExactMode(nAdapter, dwWidth, dwHeight, Format);
        if (nMode == -1) {
            OutputDebugStringA("Tervane *WARNING* : Resolution not supported\n");
            return 0;
        }
        // Tells the validation that the mode comes from the request; in the window branch it is
        // just the desktop's.
        bModeChosen = 1;
    } else {
        // The window size goes through D3DFE because D3DFEInitialiseDirect3D has no parameters for
        // it.
        if (dwWidth)
            D3DFE.dwWindowWidth = dwWidth;
        if (dwHeight)
            D3DFE.dwWindowHeight = dwHeight;
        D3DFEComputeWindowRect();
        nMode = nDesktopMode;
        bModeChosen = 0;
    }

    D3DMULTISAMPLE_TYPE MultiSampleType = (D3DMULTISAMPLE_TYPE)dwMultiSampleType;
    DWORD bTnL = (DWORD)bHardwareTnL;
    // Works on local copies through pointers, so the initialisation below receives whatever values
    // the validation leaves in them.
    if (!D3DFECheckRenderingVariables(&nAdapter, &bFullScreen, &nMode, &MultiSampleType,
                                      &bZBuffer, &DepthFormat, &dwBackBufferCount, &DeviceType,
                                      &bTnL, bModeChosen)) {
        OutputDebugStringA("Tervane *WARNING* : D3DFECheckRenderingVariables() failed\n");
        return 0;
    }

    OutputDebugStringA("\nTervane : Reinitialising Direct3D...\n\n\n");
    // Must come first, because the initialisation overwrites the device pointer and the old device
    // could no longer be released.
    D3DFEReleaseDirect3D();
    if (!D3DFEInitialiseDirect3D(nAdapter, bFullScreen, nMode, MultiSampleType, bZBuffer,
                                 dwBackBufferCount, DeviceType, bTnL, DepthFormat)) {
        OutputDebugStringA("Tervane *ERROR* : Failed to reinitialise D3D\n");
        // Unlike the earlier refusals, this 0 means that the previous device is already gone and
        // has not been restored.
        return 0;
    }
    return 1;
}
