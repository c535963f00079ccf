// A small application on the Tervane shell: a few coloured triangles turning about the
// centre of the screen, a "&Sample" menu with two commands and their keys, and one
// line of text.
//
//   F7   turn faster (up to 8 times, then back to normal speed)
//   F8   reverse the direction of turning
#include <cmath>

#include "examples/sample/resource.h"
#include "menus/menus.h"
#include "shell/shell.h"
#include "text/glyphon.h"

#define SAMPLE_TRIANGLES    5
#define SAMPLE_MAX_SPEED    8

struct SampleVertex {
    float x, y, z, rhw;     // screen position
    D3DCOLOR dwColour;
};
#define SAMPLE_FVF (D3DFVF_XYZRHW | D3DFVF_DIFFUSE)

struct SampleState {
    DWORD dwWidth;          // render size, pixels
    DWORD dwHeight;
    float fAngle;           // radians
    int   nSpeed;           // 1 to SAMPLE_MAX_SPEED
    int   nDirection;       // +1 or -1
    DWORD dwLastTick;       // ms, 0 before the first frame
};

static SampleState Sample = { 0, 0, 0.0f, 1, 1, 0 };

static const D3DCOLOR adwColours[SAMPLE_TRIANGLES] = {
    0xFFE04040, 0xFF40E040, 0xFF4060F0, 0xFFE0D040, 0xFFD040E0,
};

void SetupApplication(HINSTANCE hInstance, HWND, char*)
{
    TervaneConfigure("Tervane sample", LoadMenuA(hInstance, "MENU"),
                     LoadAcceleratorsA(hInstance, "ACCEL"), NULL, PREF_CLEAR);
    TervaneConfigure("_DefaultClearColor", NULL, NULL, NULL, 0x101828);
}

void ShutdownApplication(void)
{
}

void ApplicationMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM)
{
    if (uMsg != WM_COMMAND)
        return;
    switch (LOWORD(wParam)) {
    case IDM_SAMPLE_FASTER:
        Sample.nSpeed = Sample.nSpeed >= SAMPLE_MAX_SPEED ? 1 : Sample.nSpeed * 2;
        D3DFEDebugPrintf("Sample : speed x%d\n", Sample.nSpeed);
        break;
    case IDM_SAMPLE_REVERSE:
        Sample.nDirection = -Sample.nDirection;
        OutputDebugStringA(Sample.nDirection > 0 ? "Sample : turning forwards\n"
                                                 : "Sample : turning backwards\n");
        break;
    }
}

BOOL InitView(IDirect3D8*, IDirect3DDevice8* lpDev8, DWORD dwWidth, DWORD dwHeight)
{
    Sample.dwWidth = dwWidth;
    Sample.dwHeight = dwHeight;
    // Which device the view is on, so a change from the Devices menu shows in the log.
    D3DCAPS8 caps;
    if (lpDev8->GetDeviceCaps(&caps) == D3D_OK)
        D3DFEDebugPrintf("Sample : view %ux%u on a %s device\n", (unsigned)dwWidth, (unsigned)dwHeight,
                         caps.DeviceType == D3DDEVTYPE_REF ? "REF" : caps.DeviceType == D3DDEVTYPE_SW ? "SW" : "HAL");
    lpDev8->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Text is a nicety: the triangles still turn without it.
    if (!GlyphonSetTextures(lpDev8, dwWidth, dwHeight))
        OutputDebugStringA("Sample *WARNING* : no text textures\n");
    return 1;
}

void FreeView(void)
{
    GlyphonReleaseTextures();
}

// Advances the animation by the time since the last frame (at most a tenth of a second,
// so a pause does not make the triangles jump).
static void SampleStep(void)
{
    DWORD dwTick = GetTickCount();
    DWORD dwElapsed = Sample.dwLastTick ? dwTick - Sample.dwLastTick : 0;
    if (dwElapsed > 100)
        dwElapsed = 100;
    Sample.dwLastTick = dwTick;
    Sample.fAngle += 0.001f * (float)dwElapsed * (float)(Sample.nSpeed * Sample.nDirection);
}

static void SampleDrawTriangles(IDirect3DDevice8* lpDev8)
{
    float fCentreX = (float)Sample.dwWidth * 0.5f;
    float fCentreY = (float)Sample.dwHeight * 0.5f;
    float fRadius = 0.4f * (float)(Sample.dwWidth < Sample.dwHeight ? Sample.dwWidth : Sample.dwHeight);
    SampleVertex aVertices[3 * SAMPLE_TRIANGLES];
    for (int t = 0; t < SAMPLE_TRIANGLES; t++) {
        // Each triangle has one corner at the centre and turns at its own pace.
        float fBase = Sample.fAngle * (1.0f + 0.25f * (float)t) + 1.2566371f * (float)t;
        for (int c = 0; c < 3; c++) {
            SampleVertex& v = aVertices[3 * t + c];
            float fReach = c == 0 ? 0.0f : fRadius;
            float fCorner = fBase + (c == 2 ? 0.7f : 0.0f);
            v.x = fCentreX + fReach * cosf(fCorner);
            v.y = fCentreY + fReach * sinf(fCorner);
            v.z = 0.5f;
            v.rhw = 1.0f;
            v.dwColour = adwColours[t];
        }
    }
    lpDev8->SetVertexShader(SAMPLE_FVF);
    lpDev8->DrawPrimitiveUP(D3DPT_TRIANGLELIST, SAMPLE_TRIANGLES, aVertices, sizeof(SampleVertex));
}

BOOL RenderScene(IDirect3DDevice8* lpDev8)
{
    SampleStep();
    if (lpDev8->BeginScene() != D3D_OK)
        return 0;
    SampleDrawTriangles(lpDev8);
    DWORD_PTR dwFPS = 0;
    TervaneQuery(TERVANE_QUERY_FPS, &dwFPS);
    GlyphonPrint(2.0f, 2.0f, 1.0f, 0xFFFFFFFF, "Tervane sample  speed x%d  %u fps", Sample.nSpeed,
                 (unsigned)dwFPS);
    GlyphonPrint(2.0f, 94.0f, 0.8f, 0xFFC0C0C0, "F7 faster  F8 reverse  Tab stats  Esc quit");
    D3DFEDisplay3DMenus();
    lpDev8->EndScene();
    return 1;
}
