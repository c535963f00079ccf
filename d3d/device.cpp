// Device creation and release: every change of the rendering variables is a release
// followed by a fresh initialisation; the device is never reset in place.
#include "d3d/d3d.h"

#include <cstring>

#include "menus/menus.h"
#include "text/glyphon.h"

// Builds and tears down the Direct3D device from the rendering variables kept in the global D3DFE.
// D3DFEInitialiseDirect3D stores its arguments there first, because the helpers for behaviour
// flags, presentation parameters and depth buffer read them from D3DFE. It then works through
// menus, device, depth buffer, window placement and viewport, and calls InitView near the end,
// when the device is ready for use. D3DFEReleaseDirect3D takes things down from the view to the
// device and then the menu bar. It has to run before the next initialisation, which overwrites the
// device pointer.
BOOL b3DMenusCreated;

#define D3DFE_APP_MENU_TEXT_SIZE 64     // text read from the application's menu bar

static void D3DFEReleaseZBuffer(void)
{
    D3DFEReleaseObject(D3DFE.lpDDSZBuffer, "D3DFE.lpDDSZBuffer");
}

static void D3DFEReleaseDevice(void)
{
    D3DFEReleaseObject(D3DFE.lpDev8, "D3DFE.lpDev8");
}

// Device types other than HAL end in software processing even when bHardwareTnL is set. A HAL
// device with it set gets a pure device if the preference, the capability and bPureDevice all
// agree, and mixed processing otherwise.
static DWORD D3DFEBehaviourFlags(void)
{
    if (D3DFE.dwDeviceType != D3DDEVTYPE_HAL || !D3DFE.bHardwareTnL)
        return D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    // Enumeration zeroes the capabilities it cannot read, so the DevCaps test then fails and the
    // choice falls to mixed processing.
    if (!(D3DFE.dwFlags & PREF_NO_PUREDEVICE) &&
        (Adapter[D3DFE.nAdapter].D3DHALCaps.DevCaps & D3DDEVCAPS_PUREDEVICE) && D3DFE.bPureDevice)
        // A pure device exists only with hardware vertex processing; asking for it with
        // mixed processing would make every pure-device creation fail.
        return D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
    return D3DCREATE_MIXED_VERTEXPROCESSING;
}

// Fills the presentation parameters from the stored rendering variables; mode is the
// full-screen mode or, in window mode, the desktop's mode, whose format the back buffer takes.
static void D3DFEPresentParameters(D3DPRESENT_PARAMETERS* pd3dpp, const DisplayMode& mode)
{
    // Zeroing also settles the window case: FullScreen_PresentationInterval stays at its default
    // of 0, which Direct3D 8 requires of a windowed device.
    memset(pd3dpp, 0, sizeof(*pd3dpp));
    BOOL bWindowed = D3DFE.bFullScreen ? FALSE : TRUE;
    if (D3DFE.bFullScreen) {
        pd3dpp->BackBufferWidth = mode.Width;
        pd3dpp->BackBufferHeight = mode.Height;
        pd3dpp->BackBufferCount = D3DFE.dwBackBufferCount;
        // Direct3D accepts multisampling only with the discard swap effect, so flipping is kept
        // for the plain case.
        pd3dpp->SwapEffect = D3DFE.dwMultiSampleType ? D3DSWAPEFFECT_DISCARD : D3DSWAPEFFECT_FLIP;
        pd3dpp->FullScreen_PresentationInterval =
            D3DFE.bVSync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    } else {
        pd3dpp->BackBufferWidth = D3DFE.dwWindowWidth;
        pd3dpp->BackBufferHeight = D3DFE.dwWindowHeight;
        // The copy swap effects allow exactly one back buffer, so dwBackBufferCount is not used
        // for a window.
        pd3dpp->BackBufferCount = 1;
        if (D3DFE.dwMultiSampleType > 1)
            pd3dpp->SwapEffect = D3DSWAPEFFECT_DISCARD;
        else
            pd3dpp->SwapEffect = D3DFE.bVSync ? D3DSWAPEFFECT_COPY_VSYNC : D3DSWAPEFFECT_COPY;
    }
    // A back buffer with destination alpha whenever the adapter offers one.
    pd3dpp->BackBufferFormat = mode.Format;
    // Only the 32-bit X8R8G8B8 has a counterpart with alpha tried here; a 16-bit mode such as
    // R5G6B5 keeps its own format for the back buffer.
    if (mode.Format == D3DFMT_X8R8G8B8 &&
        D3DFE.lpD3D8->CheckDeviceType((UINT)D3DFE.nAdapter, D3DFE.dwDeviceType, D3DFMT_X8R8G8B8,
                                      D3DFMT_A8R8G8B8, bWindowed) == D3D_OK)
        pd3dpp->BackBufferFormat = D3DFMT_A8R8G8B8;
    pd3dpp->MultiSampleType = D3DFE.dwMultiSampleType;
    pd3dpp->hDeviceWindow = D3DFE.hWnd;
    pd3dpp->Windowed = bWindowed;
    // The depth buffer is made separately by D3DFECreateZBuffer, so Direct3D must not create one
    // itself; the format on the next line is then ignored.
    pd3dpp->EnableAutoDepthStencil = FALSE;
    pd3dpp->AutoDepthStencilFormat = D3DFMT_D16;
    pd3dpp->Flags = D3DFE.bLockableBackBuffer ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
    // 0 leaves the refresh rate to the default, so the RefreshRate stored with the mode plays no
    // part in device creation.
    pd3dpp->FullScreen_RefreshRateInHz = 0;
}

// Creates the depth buffer and attaches it; on failure the device is released too.
static int D3DFECreateZBuffer(DWORD dwWidth, DWORD dwHeight)
{
    // Size and multisample type have to match the back buffer, or the two could not be used
    // together as a render target.
    if (D3DFE.lpDev8->CreateDepthStencilSurface(dwWidth, dwHeight, D3DFE.dwDepthFormat,
                                                D3DFE.dwMultiSampleType,
                                                &D3DFE.lpDDSZBuffer) != D3D_OK) {
        D3DFE.lpDDSZBuffer = NULL;
        OutputDebugStringA("Tervane *ERROR* : CreateDepthStencilSurface() failed.\n");
        D3DFEShowCursor(1);
        D3DFEErrorBox(D3DFE.hWnd, "Failed to create Z-Buffer surface\nExiting program");
        D3DFEReleaseDevice();
        return 0;
    }
    // NULL keeps the current colour target, so only the depth surface changes.
    if (D3DFE.lpDev8->SetRenderTarget(NULL, D3DFE.lpDDSZBuffer) != D3D_OK) {
        OutputDebugStringA("Tervane *ERROR* : SetRenderTarget() failed.\n");
        D3DFEShowCursor(1);
        D3DFEErrorBox(D3DFE.hWnd, "Unable to attach depth buffer to back buffer\nExiting program");
        D3DFEReleaseZBuffer();
        D3DFEReleaseDevice();
        return 0;
    }
    // Without an automatic depth buffer the device starts with depth testing off, so it has to be
    // switched on here.
    D3DFE.lpDev8->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    return 1;
}

// The text textures and the 3D menus, made once per process.
static int D3DFECreate3DMenuResources(DWORD dwWidth, DWORD dwHeight)
{
    if (!GlyphonSetTextures(D3DFE.lpDev8, dwWidth, dwHeight)) {
        OutputDebugStringA("Failed to initialise text textures.\n");
        return 0;
    }
    if (!D3DFE.b3DMenusConverted) {
        if (!D3DFEConvertTo3DMenus()) {
            OutputDebugStringA(
                "Tervane *ERROR* : D3DFEConvertTo3DMenus failed in D3DFEInitialiseDirect3D\n");
            return 0;
        }
        // Noted apart from b3DMenusCreated: if D3DFECreate3DMenus fails below, a later attempt
        // does not convert the menus a second time.
        D3DFE.b3DMenusConverted = 1;
    }
    if (!D3DFECreate3DMenus()) {
        OutputDebugStringA(
            "Tervane *ERROR* : D3DFECreate3DMenus failed in D3DFEInitialiseDirect3D\n");
        return 0;
    }
    b3DMenusCreated = 1;
    return 1;
}

int D3DFEInitialiseDirect3D(int nAdapter, BOOL bFullScreen, int nMode,
                            D3DMULTISAMPLE_TYPE dwMultiSampleType, BOOL bZBuffer,
                            DWORD dwBackBufferCount, D3DDEVTYPE dwDeviceType,
                            DWORD bHardwareTnL, D3DFORMAT dwDepthFormat)
{
    OutputDebugStringA("*******************************\n");
    OutputDebugStringA("** Tervane Initialising D3D **\n");
    OutputDebugStringA("*******************************\n");

    // Checked before anything is stored, so a bad index leaves the rendering variables as they
    // were.
    if (nAdapter < 0 || nAdapter >= nNumberOfAdapters) {
        D3DFEDebugPrintf("Tervane *ERROR* : No adapter #%d in D3DFEInitialiseDirect3D\n",
                         nAdapter);
        return 0;
    }
    // These have to be stored before D3DFEDisplayModeIndex runs, since it reads the adapter and
    // mode from D3DFE.
    D3DFE.nAdapter = nAdapter;
    D3DFE.bFullScreen = bFullScreen;
    D3DFE.nMode = nMode;
    D3DFE.dwMultiSampleType = dwMultiSampleType;
    D3DFE.bZBuffer = bZBuffer;
    D3DFE.dwBackBufferCount = dwBackBufferCount;
    D3DFE.dwDeviceType = dwDeviceType;
    D3DFE.bHardwareTnL = bHardwareTnL;
    D3DFE.dwDepthFormat = dwDepthFormat;
    D3DFE.bFramePresented = 0;

    if (!D3DFEBuildMenus()) {
        D3DFEShowCursor(1);
        OutputDebugStringA(
            "Tervane *ERROR* : D3DFEBuildMenus() failed in D3DFEInitialiseDirect3D\n");
        return 0;
    }

    // Full screen shows mode nMode; a window takes the desktop's format.
    int nDisplayMode = D3DFEDisplayModeIndex(nAdapter, bFullScreen, NULL);
    // For a full-screen index outside the list, D3DFEDisplayModeIndex answers with the safe mode,
    // and the comparison catches that. With 40 modes, nMode 70 and safe mode 12 it returns 12,
    // which differs from 70, so the call fails.
    if (nDisplayMode == -1 || (bFullScreen && nDisplayMode != nMode)) {
        D3DFEDebugPrintf("Tervane *ERROR* : No display mode %d on adapter #%d in "
                         "D3DFEInitialiseDirect3D\n", nMode, nAdapter);
        return 0;
    }
    const DisplayMode& mode = Adapter[nAdapter].Mode[nDisplayMode];
    DWORD dwWidth = bFullScreen ? mode.Width : D3DFE.dwWindowWidth;
    DWORD dwHeight = bFullScreen ? mode.Height : D3DFE.dwWindowHeight;

    D3DPRESENT_PARAMETERS d3dpp;
    D3DFEPresentParameters(&d3dpp, mode);
    if (D3DFE.lpD3D8->CreateDevice((UINT)nAdapter, dwDeviceType, D3DFE.hWnd, D3DFEBehaviourFlags(),
                                   &d3dpp, &D3DFE.lpDev8) != D3D_OK) {
        D3DFE.lpDev8 = NULL;
        OutputDebugStringA("Tervane *ERROR* : CreateDevice() failed.\n");
        D3DFEShowCursor(1);
        D3DFEErrorBox(D3DFE.hWnd, "Failed to create Direct3D device\nExiting program");
        return 0;
    }

    // On failure the helper has already shown the message and released the device, so there is
    // nothing left to undo.
    if (bZBuffer && !D3DFECreateZBuffer(dwWidth, dwHeight))
        return 0;

    if (!bFullScreen) {
        // SetWindowPos delivers its size messages before it returns, so the flag needs to be up
        // only around this call.
        D3DFE.bIgnoreSize = 1;
        SetWindowPos(D3DFE.hWnd, NULL, D3DFE.nWindowRectX, D3DFE.nWindowRectY,
                     D3DFE.nWindowRectWidth, D3DFE.nWindowRectHeight,
                     SWP_SHOWWINDOW | SWP_NOZORDER);
        D3DFE.bIgnoreSize = 0;
        D3DFEShowCursor(1);
    } else {
        D3DFEShowCursor(D3DFE.b3DMenus && bMenus3DVisible);
    }

    // Covers the whole render target with the full depth range from 0 to 1, set before InitView so
    // that it starts from a known viewport.
    D3DVIEWPORT8 viewport = { 0, 0, dwWidth, dwHeight, 0.0f, 1.0f };
    D3DFE.lpDev8->SetViewport(&viewport);

    if (D3DFE.b3DMenus && !b3DMenusCreated && !D3DFECreate3DMenuResources(dwWidth, dwHeight))
        return 0;

    if (!InitView(D3DFE.lpD3D8, D3DFE.lpDev8, dwWidth, dwHeight)) {
        D3DFEShowCursor(1);
        OutputDebugStringA("Tervane *ERROR* : InitView() failed.\n");
        if (!(D3DFE.dwFlags & PREF_NO_ERROR_BOXES))
            D3DFEErrorBox(D3DFE.hWnd, "The InitView() function has failed\nExiting program");
        // The depth surface belongs to the device, so it goes first.
        D3DFEReleaseZBuffer();
        D3DFEReleaseDevice();
        return 0;
    }

    // Set only after InitView succeeded. D3DFEReleaseDirect3D calls FreeView on the strength of
    // this flag, and TervaneReinitialise refuses to run until it is set.
    D3DFE.bViewInitialised = 1;
    if (!D3DFE.b3DMenus)
        D3DFEUpdateMenus();
    D3DFE.dwPresentCount = 0;
    return 1;
}

// The bar and the File pop-up hold the application's own pop-ups: take them off before
// the bar is destroyed, so the application's menu survives for the next bar.
static void D3DFEDetachApplicationMenus(void)
{
    int nItems = GetMenuItemCount(D3DFE.hAppMenu);
    for (int i = 0; i < nItems; i++) {
        char szText[D3DFE_APP_MENU_TEXT_SIZE];
        GetMenuStringA(D3DFE.hAppMenu, (UINT)i, szText, sizeof(szText), MF_BYPOSITION);
        if (!D3DFEIsFileMenuText(szText)) {
            HMENU hPopup = GetSubMenu(D3DFE.hAppMenu, i);
            // RemoveMenu only detaches the pop-up and leaves its handle valid, whereas DestroyMenu
            // on the bar would destroy every pop-up still attached.
            RemoveMenu(D3DFE.hMainMenu, (UINT)(UINT_PTR)hPopup, MF_BYCOMMAND);
            continue;
        }
        // Runs from the last item down, because each removal shifts the items after it; plain
        // commands have no submenu and are skipped.
        for (int k = GetMenuItemCount(D3DFE.hFileMenu) - 1; k >= 0; k--) {
            HMENU hPopup = GetSubMenu(D3DFE.hFileMenu, k);
            if (hPopup != NULL)
                RemoveMenu(D3DFE.hFileMenu, (UINT)(UINT_PTR)hPopup, MF_BYCOMMAND);
        }
    }
}

void D3DFEReleaseDirect3D(void)
{
    D3DFE.bFramePresented = 0;
    if (D3DFE.bViewInitialised) {
        // The view is freed while the device still exists, since what it created may depend on it.
        FreeView();
        D3DFE.bViewInitialised = 0;
    }
    if (D3DFE.b3DMenus)
        GlyphonReleaseTextures();
    D3DFEReleaseZBuffer();
    D3DFEReleaseDevice();

    if (D3DFE.hAppMenu != NULL)
        D3DFEDetachApplicationMenus();
    if (D3DFE.hMainMenu != NULL) {
        DestroyMenu(D3DFE.hMainMenu);
        // The bar and the shell's pop-ups are gone with it; nothing may use them again.
        D3DFE.hMainMenu = NULL;
        D3DFE.hFileMenu = NULL;
        D3DFE.hDevicesMenu = NULL;
        D3DFE.hBufferingMenu = NULL;
        D3DFE.hModesMenu = NULL;
    }
}
