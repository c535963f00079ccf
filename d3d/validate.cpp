// Validation of the rendering variables before every device creation: repairs what
// cannot work, asking the user before any repair that changes what the user sees.
#include "d3d/d3d.h"

#include <cstdio>

#define D3DFE_BOX_TEXT_SIZE 512

// Asks a question owned by the shell window; only OK counts as consent.
static bool D3DFEAsk(const char* szText, UINT uType)
{
    return MessageBoxA(D3DFE.hWnd, szText, D3DFE.szCaption, uType) == IDOK;
}

static bool D3DFECanRenderWindowed(int nAdapter)
{
    return (Adapter[nAdapter].D3DHALCaps.Caps2 & D3DCAPS2_CANRENDERWINDOWED) != 0;
}

static bool D3DFEModeIsValid(int nAdapter, int nMode)
{
    return nMode >= 0 && nMode < Adapter[nAdapter].nNumberOfModes;
}

static void D3DFEMeasureDesktop(void)
{
    D3DFE.dwDesktopWidth = (DWORD)GetSystemMetrics(SM_CXSCREEN);
    D3DFE.dwDesktopHeight = (DWORD)GetSystemMetrics(SM_CYSCREEN);
    HDC hdc = GetDC(NULL);
    D3DFE.dwDesktopBPP = (DWORD)GetDeviceCaps(hdc, BITSPIXEL);
    ReleaseDC(NULL, hdc);
}

static int D3DFERefuseMode(int nAdapter)
{
    D3DFEDebugPrintf("Tervane *WARNING* : No usable display mode on adapter #%d in "
                     "D3DFECheckRenderingVariables()\n", nAdapter);
    return 0;
}

// Window mode requested. Returns 0 when the user refused or the desktop cannot be used;
// may switch *pF to full screen and choose *pM.
static int D3DFECheckWindowRequest(int A, BOOL* pF, int* pM, BOOL bModeChosen)
{
    char szText[D3DFE_BOX_TEXT_SIZE];

    // A mode picked while in a window resizes the window to it, when it can.
    if (!D3DFE.bFullScreen && bModeChosen) {
        if (!D3DFEModeIsValid(A, *pM))
            return D3DFERefuseMode(A);
        const DisplayMode& mode = Adapter[A].Mode[*pM];
        if ((DWORD)D3DFEFormatBitDepth(mode.Format) != D3DFE.dwDesktopBPP) {
            snprintf(szText, sizeof(szText),
                     "Your current GDI colour depth is %u bpp\nand does not correspond to the "
                     "selected resolution.\nTherefore you can not set this resolution in Window "
                     "Mode.\nSelect OK to set this resolution in FullScreen mode.",
                     (unsigned)D3DFE.dwDesktopBPP);
            if (!D3DFEAsk(szText, MB_OKCANCEL | MB_ICONWARNING))
                return 0;
            *pF = 1;
            return 1;
        }
        if (mode.Width > D3DFE.dwMaxWindowWidth || mode.Height > D3DFE.dwMaxWindowHeight) {
            if (!D3DFEAsk("This new window size is too large for your desktop.\nSelect OK to go "
                          "to FullScreen mode.", MB_OKCANCEL | MB_ICONWARNING))
                return 0;
            *pF = 1;
            return 1;
        }
        D3DFE.dwWindowWidth = mode.Width;
        D3DFE.dwWindowHeight = mode.Height;
        D3DFEComputeWindowRect();
    }

    // The window shows the desktop's mode: the adapter must list it.
    if (D3DFEFindMode(A, (int)D3DFE.dwDesktopWidth, (int)D3DFE.dwDesktopHeight,
                      (int)D3DFE.dwDesktopBPP) != -1)
        return 1;
    D3DFEShowCursor(1);
    if (!D3DFE.b3DMenus)
        D3DFEShowPausedScreen();
    if (D3DFE.bFullScreen) {
        MessageBoxA(D3DFE.hWnd,
                    "This desktop mode is not supported by any 3D device. Keeping current mode.",
                    D3DFE.szCaption, MB_ICONWARNING);
        D3DFEShowCursor(0);
        return 0;
    }
    const DisplayMode& safe = Adapter[A].Mode[Adapter[A].nDefaultMode];
    snprintf(szText, sizeof(szText),
             "This desktop mode is not supported by any 3D device.\nSwitching to safe mode "
             "(Fullscreen %dx%dx%d).",
             (int)safe.Width, (int)safe.Height, D3DFEFormatBitDepth(safe.Format));
    MessageBoxA(D3DFE.hWnd, szText, D3DFE.szCaption, MB_ICONWARNING);
    *pM = Adapter[A].nDefaultMode;
    *pF = 1;
    return 1;
}

int D3DFECheckRenderingVariables(int* pnAdapter, BOOL* pbFullScreen, int* pnMode,
                                 D3DMULTISAMPLE_TYPE* pdwMultiSampleType, BOOL* pbZBuffer,
                                 D3DFORMAT* pdwDepthFormat, DWORD* pdwBackBufferCount,
                                 D3DDEVTYPE* pdwDeviceType, DWORD* pbHardwareTnL,
                                 BOOL bModeChosen)
{
    (void)pbZBuffer;            // returned unchanged, like the depth format and buffer count
    (void)pdwDepthFormat;
    (void)pdwBackBufferCount;

    char szText[D3DFE_BOX_TEXT_SIZE];
    int A = *pnAdapter;
    BOOL F = *pbFullScreen;
    int M = *pnMode;
    D3DMULTISAMPLE_TYPE MS = *pdwMultiSampleType;
    D3DDEVTYPE T = *pdwDeviceType;
    DWORD TnL = *pbHardwareTnL;

    if (A < 0 || A >= nNumberOfAdapters) {
        D3DFEDebugPrintf("Tervane *WARNING* : No adapter #%d in D3DFECheckRenderingVariables()\n",
                         A);
        return 0;
    }
    if (!D3DFE.bFullScreen)
        D3DFEMeasureDesktop();

    if (!F) {
        if (!D3DFECheckWindowRequest(A, &F, &M, bModeChosen))
            return 0;
    } else if (!D3DFE.bFullScreen && !bModeChosen) {
        // Leaving a window without naming a mode: the window's size at the desktop's depth.
        M = D3DFEFindMode(A, (int)D3DFE.dwWindowWidth, (int)D3DFE.dwWindowHeight,
                          (int)D3DFE.dwDesktopBPP);
        if (M == -1)
            M = Adapter[A].nDefaultMode;
    }

    // Only the primary adapter may render a window when the HAL of another cannot.
    if (T == D3DDEVTYPE_HAL && !D3DFECanRenderWindowed(A) && !F) {
        D3DFEShowCursor(1);
        A = 0;
    }

    if (A != D3DFE.nAdapter) {
        M = Adapter[A].nDefaultMode;
        T = D3DFECheckDeviceType(A, T, F);
        TnL = T == D3DDEVTYPE_HAL
                  ? (Adapter[A].D3DHALCaps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) : 0;
    }

    if (T == D3DDEVTYPE_HAL && !D3DFECanRenderWindowed(A)) {
        if (!F) {
            D3DFEShowCursor(1);
            if (!D3DFEAsk("This display driver requires a FullScreen mode.\nPress OK to enter "
                          "FullScreen mode\n", MB_OKCANCEL | MB_ICONINFORMATION))
                return 0;
            F = 1;
        }
    } else if (!F) {
        if (D3DFE.dwWindowWidth > D3DFE.dwDesktopWidth)
            D3DFE.dwWindowWidth = D3DFE.dwDesktopWidth;
        if (D3DFE.dwWindowHeight > D3DFE.dwDesktopHeight)
            D3DFE.dwWindowHeight = D3DFE.dwDesktopHeight;
    }

    if (!D3DFEModeIsValid(A, M))
        return D3DFERefuseMode(A);
    const DisplayMode& safe = Adapter[A].Mode[Adapter[A].nDefaultMode];
    BOOL bWindowed = F ? FALSE : TRUE;

    // Colour depth. A window is shown in the desktop's mode, which the adapter lists by
    // now, so that is the format a window is tested with; full screen tests mode M.
    int nTested = M;
    if (!F) {
        int nDesktop = D3DFEFindMode(A, (int)D3DFE.dwDesktopWidth, (int)D3DFE.dwDesktopHeight,
                                     (int)D3DFE.dwDesktopBPP);
        if (nDesktop != -1)
            nTested = nDesktop;
    }
    D3DFORMAT Format = Adapter[A].Mode[nTested].Format;
    if (D3DFE.lpD3D8->CheckDeviceType((UINT)A, T, Format, Format, bWindowed) != D3D_OK) {
        D3DFEShowCursor(1);
        snprintf(szText, sizeof(szText),
                 "This 3D device does not support this color depth.\nPress OK to use safe mode "
                 "(%u*%u*%u)",
                 safe.Width, safe.Height, (UINT)D3DFEFormatBitDepth(safe.Format));
        bool bConsent = D3DFEAsk(szText, MB_OKCANCEL | MB_ICONWARNING);
        D3DFEShowCursor(0);
        if (!bConsent)
            return 0;
        M = Adapter[A].nDefaultMode;
        if (F)
            nTested = M;
    }

    if (D3DFE.lpD3D8->CheckDeviceMultiSampleType((UINT)A, T, Adapter[A].Mode[nTested].Format,
                                                 bWindowed, MS) != D3D_OK) {
        D3DFEShowCursor(1);
        bool bConsent = D3DFEAsk("This number of MultiSample is not supported by the current 3D "
                                 "configuration. \nPress OK to switch to NO MULTISAMPLE",
                                 MB_OKCANCEL | MB_ICONWARNING);
        D3DFEShowCursor(0);
        if (!bConsent)
            return 0;
        MS = D3DMULTISAMPLE_NONE;
    }

    *pnAdapter = A;
    *pbFullScreen = F;
    *pnMode = M;
    *pdwMultiSampleType = MS;
    *pdwDeviceType = T;
    *pbHardwareTnL = TnL;
    return 1;
}
