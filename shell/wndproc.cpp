// The shell window's procedure: the shell's commands, system commands, resizing,
// painting, activation, the full-screen menu loop and the routing of input to the 3D
// menus. The application sees every message first (ApplicationMessage).
//
// Index
//   [SECTION] Device change
//   [SECTION] Commands
//   [SECTION] Size, paint and paused screen
//   [SECTION] Window procedure
#include "shell/shell.h"

#include <cstring>

#include <windowsx.h>

#include "capture/capture.h"
#include "d3d/d3d.h"
#include "menus/menus.h"

// [SECTION] Device change

// The nine rendering variables. A command fills in the ones it changes and names them
// with D3DFE_RV_* bits; the others are taken from D3DFE itself.
struct D3DFERenderingVariables {
    // An index into Adapter[]. The adapter command accepts only values below nNumberOfAdapters.
    int                 nAdapter;
    BOOL                bFullScreen;
    // An index into the mode list of the chosen adapter, so the same number can mean another mode
    // once nAdapter changes.
    int                 nMode;
    D3DMULTISAMPLE_TYPE dwMultiSampleType;
    BOOL                bZBuffer;
    D3DFORMAT           dwDepthFormat;
    // Back buffers, not counting the front one: 1 is double buffering and 2 is triple.
    DWORD               dwBackBufferCount;
    D3DDEVTYPE          dwDeviceType;
    DWORD               bHardwareTnL;
};

// One bit for each field of D3DFERenderingVariables, combined with |. A mask of 0 is valid too: it
// rebuilds the device with every variable as it stands in D3DFE. The pure-device and vsync
// settings have no bit; their commands write them to D3DFE directly.
#define D3DFE_RV_ADAPTER        0x001u
#define D3DFE_RV_FULLSCREEN     0x002u
#define D3DFE_RV_MODE           0x004u
#define D3DFE_RV_MULTISAMPLE    0x008u
#define D3DFE_RV_ZBUFFER        0x010u
#define D3DFE_RV_DEPTHFORMAT    0x020u
#define D3DFE_RV_BACKBUFFERS    0x040u
#define D3DFE_RV_DEVICETYPE     0x080u
#define D3DFE_RV_TNL            0x100u

// Three results are needed because a refusal leaves a working device while a failed rebuild leaves
// none. The callers test only for D3DFE_CHANGE_FAILED and treat the other two alike.
enum D3DFEDeviceChangeResult {
    D3DFE_CHANGE_REFUSED,       // the check refused: the device is as it was
    D3DFE_CHANGE_DONE,          // the device was rebuilt with the new variables
    D3DFE_CHANGE_FAILED,        // the device was released and could not be created again
};

// Validates the variables (repairing them with the user's consent) and rebuilds the
// device from scratch. Unchanged variables are checked in place, so a repair of them
// sticks even when the request is refused.
static D3DFEDeviceChangeResult D3DFEChangeDevice(D3DFERenderingVariables request, DWORD dwChanged,
                                                 BOOL bModeChosen)
{
    // Each pointer selects where the check reads and repairs a variable: the local copy of the
    // request if its bit is set, D3DFE if not. A refused new value is therefore dropped with the
    // copy. A field filled in without its bit is ignored.
    int* pnAdapter = (dwChanged & D3DFE_RV_ADAPTER) ? &request.nAdapter : &D3DFE.nAdapter;
    BOOL* pbFullScreen =
        (dwChanged & D3DFE_RV_FULLSCREEN) ? &request.bFullScreen : &D3DFE.bFullScreen;
    int* pnMode = (dwChanged & D3DFE_RV_MODE) ? &request.nMode : &D3DFE.nMode;
    D3DMULTISAMPLE_TYPE* pMultiSample =
        (dwChanged & D3DFE_RV_MULTISAMPLE) ? &request.dwMultiSampleType : &D3DFE.dwMultiSampleType;
    BOOL* pbZBuffer = (dwChanged & D3DFE_RV_ZBUFFER) ? &request.bZBuffer : &D3DFE.bZBuffer;
    D3DFORMAT* pDepthFormat =
        (dwChanged & D3DFE_RV_DEPTHFORMAT) ? &request.dwDepthFormat : &D3DFE.dwDepthFormat;
    DWORD* pBackBuffers =
        (dwChanged & D3DFE_RV_BACKBUFFERS) ? &request.dwBackBufferCount : &D3DFE.dwBackBufferCount;
    D3DDEVTYPE* pDeviceType =
        (dwChanged & D3DFE_RV_DEVICETYPE) ? &request.dwDeviceType : &D3DFE.dwDeviceType;
    DWORD* pTnL = (dwChanged & D3DFE_RV_TNL) ? &request.bHardwareTnL : &D3DFE.bHardwareTnL;

    // The check runs while the old device still exists, so returning here costs nothing. It may
    // write through any of the nine pointers, so the values must be read back through them
    // afterwards.
    if (!D3DFECheckRenderingVariables(pnAdapter, pbFullScreen, pnMode, pMultiSample, pbZBuffer,
                                      pDepthFormat, pBackBuffers, pDeviceType, pTnL, bModeChosen))
        return D3DFE_CHANGE_REFUSED;

    // The values as the check left them; the initialisation stores them into D3DFE.
    int nAdapter = *pnAdapter;
    BOOL bFullScreen = *pbFullScreen;
    int nMode = *pnMode;
    D3DMULTISAMPLE_TYPE dwMultiSample = *pMultiSample;
    BOOL bZBuffer = *pbZBuffer;
    D3DFORMAT dwDepthFormat = *pDepthFormat;
    DWORD dwBackBuffers = *pBackBuffers;
    D3DDEVTYPE dwDeviceType = *pDeviceType;
    DWORD bTnL = *pTnL;

    // The old device goes first, and from here there is no way back: if the initialisation fails,
    // the program has no device.
    D3DFEReleaseDirect3D();
    // The argument order differs from that of the check: the depth format comes last here, after
    // the vertex processing flag.
    if (!D3DFEInitialiseDirect3D(nAdapter, bFullScreen, nMode, dwMultiSample, bZBuffer,
                                 dwBackBuffers, dwDeviceType, bTnL, dwDepthFormat))
        return D3DFE_CHANGE_FAILED;
    return D3DFE_CHANGE_DONE;
}

// A device change from a command: a failed rebuild ends the program.
static void D3DFECommandDeviceChange(const D3DFERenderingVariables& request, DWORD dwChanged,
                                     BOOL bModeChosen)
{
    // A refusal is passed over silently here, since the old device is still running.
    if (D3DFEChangeDevice(request, dwChanged, bModeChosen) == D3DFE_CHANGE_FAILED)
        D3DFEShutdown();
}

static D3DFERenderingVariables D3DFECurrentVariables(void)
{
    // The values are matched to the fields by position, so this list must keep the order of the
    // struct's declaration.
    return { D3DFE.nAdapter,         D3DFE.bFullScreen,  D3DFE.nMode,
             D3DFE.dwMultiSampleType, D3DFE.bZBuffer,    D3DFE.dwDepthFormat,
             D3DFE.dwBackBufferCount, D3DFE.dwDeviceType, D3DFE.bHardwareTnL };
}

// [SECTION] Commands

static D3DFORMAT D3DFEPickDepthFormatFor(int nAdapter, D3DDEVTYPE dwDeviceType)
{
    // The adapter and device type are parameters because callers ask about the ones they are about
    // to switch to. The stencil preference, the screen mode and the present format come from the
    // current state.
    return D3DFEPickDepthBufferFormat(nAdapter, dwDeviceType, D3DFE.dwFlags & PREF_STENCIL,
                                      D3DFE.bFullScreen, D3DFE.dwDepthFormat);
}

static void D3DFEShowStatistics(void)
{
    DWORD dwWidth = D3DFE.dwWindowWidth;
    DWORD dwHeight = D3DFE.dwWindowHeight;
    DWORD dwBPP = D3DFE.dwDesktopBPP;
    const char* szBuffering = "";
    // A window reports its own size at the desktop's colour depth. Full screen reports the display
    // mode instead, or zeros if there is no current mode.
    if (D3DFE.bFullScreen) {
        const DisplayMode* pMode = D3DFECurrentMode();
        dwWidth = pMode ? pMode->Width : 0;
        dwHeight = pMode ? pMode->Height : 0;
        dwBPP = pMode ? (DWORD)D3DFEFormatBitDepth(pMode->Format) : 0;
        szBuffering = D3DFE.dwBackBufferCount == 1 ? "DB" : "TB";
    }
    // A full-screen line reads, for example, "640x480x32  Z  DB   60 fps". In a window the
    // buffering column stays empty.
    D3DFEDebugPrintf("%ux%ux%u  %s  %s   %d fps\n", (unsigned)dwWidth, (unsigned)dwHeight,
                     (unsigned)dwBPP, D3DFE.bZBuffer ? "Z" : " ", szBuffering, (int)D3DFE.dwFPS);
}

// One of the five device-type commands: type, vertex processing and pure-device flag.
static void D3DFESelectDevice(D3DDEVTYPE dwType, DWORD bTnL, BOOL bPure)
{
    // Choosing the device type already in use must not cost a rebuild. All three values are
    // compared because the HAL commands differ only in the last two.
    if (dwType == D3DFE.dwDeviceType && bTnL == D3DFE.bHardwareTnL && bPure == D3DFE.bPureDevice)
        return;
    // The request has no field for the pure flag, so it goes into D3DFE ahead of the rebuild.
    D3DFE.bPureDevice = bPure;
    // A depth format is picked for the new device type before the check sees it. It is stored in
    // D3DFE because the change below does not name D3DFE_RV_DEPTHFORMAT, so the check reads it
    // from there.
    D3DFE.dwDepthFormat = D3DFEPickDepthFormatFor(D3DFE.nAdapter, dwType);
    D3DFERenderingVariables request = D3DFECurrentVariables();
    request.dwDeviceType = dwType;
    request.bHardwareTnL = bTnL;
    D3DFECommandDeviceChange(request, D3DFE_RV_DEVICETYPE | D3DFE_RV_TNL, 0);
}

// Carries out a WM_COMMAND. Returns 0 when the id is not one of the shell's.
static BOOL D3DFECommand(UINT nId)
{
    // A copy of the present state, in which each command overwrites just the field it changes.
    // Later writes to D3DFE in this function do not reach the copy, which does no harm: fields
    // without a bit are read from D3DFE.
    D3DFERenderingVariables request = D3DFECurrentVariables();

    // A block of MAX_ADAPTERS ids, where the offset is the adapter index: IDM_ADAPTER_FIRST + 1
    // selects adapter 1. A recognised id returns 1 even when nothing changes, which keeps it from
    // the default handling.
    if (nId >= IDM_ADAPTER_FIRST && nId < IDM_ADAPTER_FIRST + MAX_ADAPTERS) {
        int nAdapter = (int)(nId - IDM_ADAPTER_FIRST);
        if (nAdapter == D3DFE.nAdapter)
            return 1;
        if (nAdapter >= nNumberOfAdapters)   // no such adapter on this machine
            return 1;
        // Stored in D3DFE and not in the request, because only D3DFE_RV_ADAPTER is named below. It
        // must come before the change, which checks the format together with the new adapter.
        D3DFE.dwDepthFormat = D3DFEPickDepthFormatFor(nAdapter, D3DFE.dwDeviceType);
        request.nAdapter = nAdapter;
        D3DFECommandDeviceChange(request, D3DFE_RV_ADAPTER, 0);
        return 1;
    }
    if (nId == IDM_MULTISAMPLE_NONE ||
        (nId >= IDM_MULTISAMPLE_NONE + 2 && nId <= IDM_MULTISAMPLE_NONE + 16)) {
        // The offset is itself the Direct3D value: IDM_MULTISAMPLE_NONE + 4 gives 4, which is four
        // samples. Offset 1 is left out of the test above and falls through to the later ones.
        request.dwMultiSampleType = (D3DMULTISAMPLE_TYPE)(nId - IDM_MULTISAMPLE_NONE);
        D3DFECommandDeviceChange(request, D3DFE_RV_MULTISAMPLE, 0);
        return 1;
    }
    // Zero means that the id is not a depth format command, and the search goes on.
    D3DFORMAT dwDepthFormat = D3DFEDepthFormatOfCommand(nId);
    if (dwDepthFormat != 0) {
        if (dwDepthFormat == D3DFE.dwDepthFormat)
            return 1;
        request.dwDepthFormat = dwDepthFormat;
        D3DFECommandDeviceChange(request, D3DFE_RV_DEPTHFORMAT, 0);
        return 1;
    }
    if (nId >= IDM_MODE_FIRST && nId < IDM_MODE_FIRST + MAX_DISPLAY_MODES) {
        int nMode = (int)(nId - IDM_MODE_FIRST);
        if (D3DFE.nAdapter < 0 || D3DFE.nAdapter >= nNumberOfAdapters ||
            nMode >= Adapter[D3DFE.nAdapter].nNumberOfModes)   // no such mode listed
            return 1;
        request.nMode = nMode;
        // The only change that passes 1 for bModeChosen: here the user picked the mode itself.
        D3DFECommandDeviceChange(request, D3DFE_RV_MODE, 1);
        return 1;
    }

    switch (nId) {
    case IDM_EXIT:
        // A WM_PAINT that arrives during the shutdown then draws the text screen instead of
        // presenting a frame.
        D3DFE.bFramePresented = 0;
        D3DFEShutdown();
        return 1;
    case IDM_SCREEN_CAPTURE:
        OutputDebugStringA("Tervane : Screen capture occuring\n");
        D3DFEScreenCapture(D3DFE.szCaptureDir);
        return 1;
    case IDM_SHOW_STATS:
        D3DFEShowStatistics();
        return 1;
    case IDM_HIDE_SHOW_MENU:
        if (D3DFE.b3DMenus)
            D3DFEToggle3DMenuVisibility();
        return 1;
    case IDM_DEVICE_HAL_TNL:      D3DFESelectDevice(D3DDEVTYPE_HAL, 1, 0); return 1;
    case IDM_DEVICE_HAL_TNL_PURE: D3DFESelectDevice(D3DDEVTYPE_HAL, 1, 1); return 1;
    case IDM_DEVICE_HAL:          D3DFESelectDevice(D3DDEVTYPE_HAL, 0, 0); return 1;
    case IDM_DEVICE_SW:           D3DFESelectDevice(D3DDEVTYPE_SW, 0, 0); return 1;
    case IDM_DEVICE_REF:          D3DFESelectDevice(D3DDEVTYPE_REF, 0, 0); return 1;
    case IDM_VSYNC:
        // Vsync is not one of the nine variables, so it is switched in D3DFE and the device is
        // rebuilt with an empty mask. The subtraction relies on the value being 0 or 1.
        D3DFE.bVSync = 1 - D3DFE.bVSync;
        D3DFECommandDeviceChange(request, 0, 0);
        return 1;
    case IDM_ZBUFFER:
        // Either flag pins the depth buffer setting, so the command is swallowed without effect.
        if (D3DFE.dwFlags & (PREF_FORCE_ZBUFFER | PREF_LOCK_ZBUFFER))
            return 1;
        D3DFE.dwDepthFormat = D3DFEPickDepthFormatFor(D3DFE.nAdapter, D3DFE.dwDeviceType);
        request.bZBuffer = !D3DFE.bZBuffer;
        D3DFECommandDeviceChange(request, D3DFE_RV_ZBUFFER, 0);
        return 1;
    case IDM_DOUBLE_BUFFER:
    case IDM_TRIPLE_BUFFER:
        if (nId - (IDM_DOUBLE_BUFFER - 1) == D3DFE.dwBackBufferCount)
            return 1;
        // IDM_DOUBLE_BUFFER gives 1. IDM_TRIPLE_BUFFER gives 2 as long as it is the next id, so
        // the two must stay consecutive.
        request.dwBackBufferCount = nId - (IDM_DOUBLE_BUFFER - 1);
        D3DFECommandDeviceChange(request, D3DFE_RV_BACKBUFFERS, 0);
        return 1;
    case IDM_CLEAR:
        if (D3DFE.dwFlags & (PREF_FORCE_CLEAR | PREF_FORCE_NOCLEAR))
            return 1;
        // Clearing is a plain switch that needs no new device; only the window's menus have to
        // show the new state.
        D3DFE.bClear = 1 - D3DFE.bClear;
        if (!D3DFE.b3DMenus)
            D3DFEUpdateMenus();
        return 1;
    case IDM_FULL_SCREEN:
        if (D3DFE.dwFlags & PREF_FORCE_FULLSCREEN)
            return 1;
        request.bFullScreen = D3DFE.bFullScreen != 1 ? 1 : 0;
        D3DFECommandDeviceChange(request, D3DFE_RV_FULLSCREEN, 0);
        return 1;
    }
    return 0;
}

static LRESULT D3DFESystemCommand(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Windows uses the low four bits of wParam internally, so they are masked off before the
    // comparison.
    switch (wParam & 0xFFF0) {
    case SC_MINIMIZE:
        // Set before the default handling minimises the window, so that the WM_MOVE this causes
        // does not replace the remembered window position.
        D3DFE.bMinimised = 1;
        D3DFE.bActive = 0;
        break;
    case SC_CLOSE:
        // The default handling that follows finds the window destroyed and does nothing.
        D3DFEShutdown();
        break;
    case SC_KEYMENU:
        // With 3D menus the key opens their bar, and returning here keeps Windows from entering
        // its own menu loop.
        if (D3DFE.b3DMenus) {
            D3DFEToggle3DMenuBar();
            return 1;
        }
        break;
    case SC_SCREENSAVE:
    // Returning without the default handling keeps the screen saver and monitor power saving from
    // starting.
    case SC_MONITORPOWER:
        return 1;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

// [SECTION] Size, paint and paused screen

// A failed rebuild after a size change: tell the user and end the program.
static void D3DFESizeRebuildFailed(HWND hWnd)
{
    OutputDebugStringA(
        "Tervane *ERROR* : D3DFEInitialiseDirect3D() failed in D3DFEHandleWM_SIZE().\n");
    D3DFEErrorBox(hWnd, "Failed to recreate Direct3D variables\n");
    D3DFEShutdown();
}

// Returns 1 on every path. *pResult is written only when the window is minimised or restored, so
// the caller must give it a value first.
BOOL D3DFEHandleWM_SIZE(LRESULT* pResult, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (wParam == SIZE_MINIMIZED) {
        D3DFE.bMinimised = 1;
        D3DFE.bFramePresented = 0;
        *pResult = DefWindowProcA(hWnd, uMsg, wParam, lParam);
        return 1;
    }
    // The first size message after a minimise is the restore. It returns before lParam is read, so
    // the remembered window size stays as it was.
    if (D3DFE.bMinimised) {
        *pResult = DefWindowProcA(hWnd, uMsg, wParam, lParam);
        D3DFE.bMinimised = 0;
        D3DFE.bActive = 1;
        // A window on a true-colour desktop keeps its device; a full-screen device, or
        // one on a palettised desktop, must be rebuilt.
        if (!D3DFE.bFullScreen && D3DFE.dwDesktopBPP != 8)
            return 1;
        // The empty mask has the check work directly on D3DFE, so any repair it makes is kept. A
        // refusal leaves the old device in place.
        if (D3DFEChangeDevice(D3DFECurrentVariables(), 0, 0) == D3DFE_CHANGE_FAILED)
            D3DFESizeRebuildFailed(hWnd);
        return 1;
    }
    // The size of a full-screen device comes from its display mode, not from the window.
    if (D3DFE.bFullScreen)
        return 1;

    // lParam carries the client area, which is the render size. The outer rectangle, frame
    // included, is fetched separately below.
    D3DFE.dwWindowWidth = LOWORD(lParam);
    D3DFE.dwWindowHeight = HIWORD(lParam);
    RECT rc;
    GetWindowRect(hWnd, &rc);
    D3DFE.nWindowRectX = rc.left;
    D3DFE.nWindowRectY = rc.top;
    D3DFE.nWindowRectWidth = rc.right - rc.left;
    D3DFE.nWindowRectHeight = rc.bottom - rc.top;
    // The new device has shown nothing yet, so until a frame is presented WM_PAINT draws the text
    // screen.
    D3DFE.bFramePresented = 0;
    D3DFEReleaseDirect3D();
    if (!D3DFEInitialiseDirect3D(D3DFE.nAdapter, D3DFE.bFullScreen, D3DFE.nMode,
                                 D3DFE.dwMultiSampleType, D3DFE.bZBuffer, D3DFE.dwBackBufferCount,
                                 D3DFE.dwDeviceType, D3DFE.bHardwareTnL, D3DFE.dwDepthFormat))
        D3DFESizeRebuildFailed(hWnd);
    return 1;
}

void D3DFEClampWindowSize(RECT* prc)
{
    // The client size is the outer size less the frame plus 1, and the last two lines reverse this
    // exactly. With a frame of 8, a rectangle from 0 to 107 gives 100; if the minimum is 200, the
    // right edge becomes 0 + 8 + 200 - 1 = 207. The left and top edges stay fixed whichever edge
    // is dragged.
    DWORD w = (DWORD)(prc->right - prc->left - D3DFE.nFrameWidth + 1);
    DWORD h = (DWORD)(prc->bottom - prc->top - D3DFE.nFrameHeight + 1);
    if (w < D3DFE.dwMinWindowWidth)
        w = D3DFE.dwMinWindowWidth;
    if (w > D3DFE.dwMaxWindowWidth)
        w = D3DFE.dwMaxWindowWidth;
    if (h < D3DFE.dwMinWindowHeight)
        h = D3DFE.dwMinWindowHeight;
    if (h > D3DFE.dwMaxWindowHeight)
        h = D3DFE.dwMaxWindowHeight;
    prc->right = prc->left + D3DFE.nFrameWidth + (LONG)w - 1;
    prc->bottom = prc->top + D3DFE.nFrameHeight + (LONG)h - 1;
}

// Paints rc black on hdc and centres szText on it in white.
static void D3DFEDrawTextScreen(HDC hdc, const RECT& rc, const char* szText)
{
    HGDIOBJ hOldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
    HGDIOBJ hOldBrush = SelectObject(hdc, GetStockObject(BLACK_BRUSH));
    int nOldMode = SetBkMode(hdc, TRANSPARENT);
    COLORREF dwOldColour = SetTextColor(hdc, 0xFFFFFF);
    // With the null pen GDI fills one pixel less to the right and at the bottom, hence the + 1.
    // The old pen, brush, mode and colour are put back at the end because the DC belongs to the
    // caller.
    Rectangle(hdc, rc.left, rc.top, rc.right + 1, rc.bottom + 1);
    int nLength = (int)strlen(szText);
    SIZE size = { 0, 0 };
    GetTextExtentPoint32A(hdc, szText, nLength, &size);
    TextOutA(hdc, (rc.right - size.cx) / 2, (rc.bottom - size.cy) / 2, szText, nLength);
    SetTextColor(hdc, dwOldColour);
    SetBkMode(hdc, nOldMode);
    SelectObject(hdc, hOldBrush);
    SelectObject(hdc, hOldPen);
}

void D3DFEPaintWindow(HWND hWnd)
{
    // Presenting again restores a window's picture without rendering. If there is no frame or
    // device, or Present fails, the text screen is drawn instead.
    if (D3DFE.bFramePresented && !D3DFE.bFullScreen && D3DFE.lpDev8 != NULL) {
        if (D3DFE.lpDev8->Present(NULL, NULL, hWnd, NULL) == D3D_OK) {
            D3DFE.dwPresentCount++;
            return;
        }
    }
    RECT rc;
    GetClientRect(hWnd, &rc);
    HDC hdc = GetDC(hWnd);
    D3DFEDrawTextScreen(hdc, rc, D3DFE.szPausedMessage);
    ReleaseDC(hWnd, hdc);
}

// Presents once; the result does not matter, only the count of flips.
static void D3DFEExtraFlip(void)
{
    if (D3DFE.lpDev8 != NULL)
        D3DFE.lpDev8->Present(NULL, NULL, NULL, NULL);
    D3DFE.dwPresentCount++;
}

void D3DFEShowPausedScreen(void)
{
    // Stays 0 when the adapter index is out of range, and the text is then drawn as for an adapter
    // without the capability.
    BOOL bCanRenderWindowed = 0;
    if (D3DFE.nAdapter >= 0 && D3DFE.nAdapter < nNumberOfAdapters)
        bCanRenderWindowed =
            (Adapter[D3DFE.nAdapter].D3DHALCaps.Caps2 & D3DCAPS2_CANRENDERWINDOWED) != 0;
    if (!bCanRenderWindowed) {
        RECT rc;
        GetClientRect(D3DFE.hWnd, &rc);
        POINT origin = { 0, 0 };
        ClientToScreen(D3DFE.hWnd, &origin);
        rc.left += origin.x;
        rc.right += origin.x;
        rc.top += origin.y;
        rc.bottom += origin.y;
        HDC hdc = GetWindowDC(D3DFE.hWnd);
        D3DFEDrawTextScreen(hdc, rc, "Paused");
        ReleaseDC(D3DFE.hWnd, hdc);
    }
    if (D3DFE.bFullScreen) {
        // Flip until GDI's surface is the one on screen.
        if (D3DFE.dwBackBufferCount == 1) {
            // Two surfaces take turns, so GDI's is on screen after an even number of flips: at 7
            // one extra flip makes 8.
            if (D3DFE.dwPresentCount % 2 != 0)
                D3DFEExtraFlip();
        } else if (D3DFE.dwPresentCount % 3 != 0) {
            // Three surfaces take turns, so the count must reach a multiple of 3. At 4 this test
            // adds one flip and the line after it another, giving 6; at 5 only the second is made.
            if ((D3DFE.dwPresentCount + 1) % 3 != 0)
                D3DFEExtraFlip();
            D3DFEExtraFlip();
        }
    }
    // The calls below can send WM_SIZE and WM_MOVE to the window procedure. The flag makes it
    // ignore them, so that no device is rebuilt and no position stored.
    D3DFE.bIgnoreSize = 1;
    DrawMenuBar(D3DFE.hWnd);
    ShowWindow(D3DFE.hWnd, SW_SHOW);
    D3DFE.bIgnoreSize = 0;
}

// [SECTION] Window procedure

// The pointer in 3D menu text units for the current render size, then the menus' handling.
static void D3DFERoute3DMenuMouse(HWND hWnd, UINT uMsg, LPARAM lParam)
{
    DWORD dwWidth, dwHeight;
    D3DFERenderSize(&dwWidth, &dwHeight);
    RECT rc;
    GetClientRect(hWnd, &rc);
    // An empty client area (minimised window) has no position to map.
    if (rc.right > 0 && rc.bottom > 0) {
        // These macros keep the sign. A pointer left of the client area gives -1, where LOWORD
        // would give 65535.
        int x = GET_X_LPARAM(lParam);
        int y = GET_Y_LPARAM(lParam);
        // Client pixels are scaled to the render size, then to text units: 0.15625 is 100 / 640.
        // With a render width of 640 and a client width of 800, x = 400 gives 100 * 400 / 800 =
        // 50. The vertical factor is 100 / 480.
        fMouseX3D = (float)dwWidth * 0.15625f * (float)x / (float)rc.right;
        fMouseY3D = (float)dwHeight * 0.20833333f * (float)y / (float)rc.bottom;
    }
    // Only the message is passed on, as the position is in the globals set above. The call is made
    // for an empty client area too, with the last position.
    D3DFE3DMenuMouse(uMsg);
}

LRESULT CALLBACK D3DFEWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // While the 3D menu bar is active the application gets no messages at all. Otherwise it sees
    // them first, but its result is dropped, so it cannot stop the handling below.
    if (!(D3DFE.b3DMenus && bBar3DActive))
        ApplicationMessage(hWnd, uMsg, wParam, lParam);

    switch (uMsg) {
    case WM_DESTROY:
        // The value becomes the exit code carried by WM_QUIT, so whoever started the program can
        // tell an automatic end from a normal one.
        PostQuitMessage(D3DFE.bAutoKilled ? D3DFE_AUTOKILL_EXIT_CODE : 0);
        return 0;
    case WM_MOVE:
        // Only a position that the user gave an ordinary window is remembered. Windows moves a
        // minimised window far off the screen, and that must not be stored.
        if (!D3DFE.bFullScreen && !D3DFE.bMinimised && !D3DFE.bIgnoreSize && D3DFE.bActive) {
            RECT rc;
            GetWindowRect(hWnd, &rc);
            D3DFE.nWindowRectX = rc.left;
            D3DFE.nWindowRectY = rc.top;
        }
        return 0;
    case WM_SIZE:
        if (!D3DFE.bIgnoreSize) {
            LRESULT nIgnored = 0;
            D3DFEHandleWM_SIZE(&nIgnored, hWnd, uMsg, wParam, lParam);
        }
        return 0;
    case WM_PAINT:
        // In the full-screen menu loop the paused screen is already up and must not be painted
        // over.
        if (!D3DFE.bInMenuLoop)
            D3DFEPaintWindow(hWnd);
        // D3DFEPaintWindow draws without BeginPaint, so the default handling has to validate the
        // window. Without it Windows would keep sending WM_PAINT.
        return DefWindowProcA(hWnd, uMsg, wParam, lParam);
    case WM_QUIT:
        OutputDebugStringA("Tervane : Exiting...\n");
        return 0;
    case WM_ACTIVATEAPP:
        D3DFE.bActive = wParam != 0 ? 1 : 0;
        return 0;
    case WM_DISPLAYCHANGE:
        OutputDebugStringA("WM_DISPLAYCHANGE\n");
        return DefWindowProcA(hWnd, uMsg, wParam, lParam);
    case WM_KEYDOWN:
        if (D3DFE.b3DMenus)
            D3DFE3DMenuKeyDown((DWORD)wParam);
        return 0;
    case WM_COMMAND:
        // Only ids that the shell does not know go on to the default handling.
        if (!D3DFECommand(LOWORD(wParam)))
            return DefWindowProcA(hWnd, uMsg, wParam, lParam);
        return 0;
    case WM_SYSCOMMAND:
        return D3DFESystemCommand(hWnd, uMsg, wParam, lParam);
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        if (D3DFE.b3DMenus)
            D3DFERoute3DMenuMouse(hWnd, uMsg, lParam);
        return 0;
    case WM_ENTERMENULOOP:
        // GDI menus are visible only on GDI's surface, so it is brought to the front before the
        // cursor is shown. 3D menus are drawn in the scene and need none of this.
        if (D3DFE.bFullScreen && !D3DFE.b3DMenus) {
            D3DFEShowPausedScreen();
            D3DFEShowCursor(1);
            D3DFE.bInMenuLoop = 1;
        }
        return 0;
    case WM_EXITMENULOOP:
        if (D3DFE.bFullScreen && !D3DFE.b3DMenus) {
            D3DFEShowCursor(0);
            D3DFE.bInMenuLoop = 0;
        }
        return 0;
    case WM_SIZING:
        // Writing the present rectangle over the proposed one cancels the drag, which holds a
        // fixed or full-screen window at its size.
        if ((D3DFE.dwFlags & PREF_FIXED_WINDOW) || D3DFE.bFullScreen)
            GetWindowRect(hWnd, (RECT*)lParam);
        else
            D3DFEClampWindowSize((RECT*)lParam);
        return 0;
    case WM_MOVING:
        if (D3DFE.bFullScreen)
            GetWindowRect(hWnd, (RECT*)lParam);
        return 0;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}
