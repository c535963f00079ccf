// The process's spine: start-up, the main loop, orderly shutdown, and the small helpers
// around them (window rectangle, frame-rate timer, cursor, Windows version).
#include "shell/shell.h"

#include <cstdio>
#include <cstring>

#include "d3d/d3d.h"
#include "menus/menus.h"
#include "text/glyphon.h"

// Carries the process from WinMain to its exit code, with its progress kept in the shared D3DFE
// record. WinMain measures the desktop, creates the hidden window and the Direct3D8 object, lets
// the application and then the command line change the settings, and creates the device from the
// result. The main loop then alternates between emptying the message queue and rendering one
// frame. A failed render tears down the device and the window, but the loop runs on until WM_QUIT,
// where the exit path frees what is left.
BOOL D3DFECheckWindowsVersion(DWORD dwMajor, DWORD dwMinor, DWORD dwServicePack)
{
    OSVERSIONINFOA info;
    // Zeroed first, so a failed version query reads as 0.0 and fails WinMain's test for 4.0.
    memset(&info, 0, sizeof(info));
    info.dwOSVersionInfoSize = sizeof(info);
    GetVersionExA(&info);

    // The minor number counts only when the major numbers are equal: 5.1 passes a request for 4.10
    // although 1 is below 10.
    if (info.dwMajorVersion != dwMajor)
        return info.dwMajorVersion > dwMajor;
    if (info.dwMinorVersion != dwMinor)
        return info.dwMinorVersion > dwMinor;
    if (dwServicePack == 0 || info.dwPlatformId != VER_PLATFORM_WIN32_NT)
        return 1;

    HKEY hKey;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Windows", 0,
                      KEY_QUERY_VALUE, &hKey) != ERROR_SUCCESS)
        return 0;
    DWORD dwValue = 0;
    DWORD dwSize = sizeof(dwValue);
    LONG nResult = RegQueryValueExA(hKey, "CSDVersion", NULL, NULL, (LPBYTE)&dwValue, &dwSize);
    RegCloseKey(hKey);
    if (nResult != ERROR_SUCCESS)
        return 0;
    // The low word is compared as stored, where service pack 3 is 0x300, so the caller must pass
    // dwServicePack in that form. A key or value that cannot be read has already returned 0.
    return (dwValue & 0xFFFF) >= dwServicePack;
}

// Centres the client area on the desktop. A client larger than the desktop (the smallest
// window on a tiny desktop) starts at the desktop's edge: the unsigned difference would
// wrap round and place it near 2^31.
void D3DFEComputeWindowRect(void)
{
    DWORD x = 0;
    DWORD y = 0;
    if (D3DFE.dwDesktopWidth > D3DFE.dwWindowWidth)
        x = (D3DFE.dwDesktopWidth - D3DFE.dwWindowWidth) >> 1;
    if (D3DFE.dwDesktopHeight > D3DFE.dwWindowHeight)
        y = (D3DFE.dwDesktopHeight - D3DFE.dwWindowHeight) >> 1;
    // Leaves room above the client area for the caption and menu. On a 320x240 desktop the client
    // is 192 high, so centring gives 24 and this raises it to 38.
    if (y < D3DFE_MIN_WINDOW_TOP)
        y = D3DFE_MIN_WINDOW_TOP;

    RECT rc;
    rc.left = (LONG)x;
    rc.top = (LONG)y;
    // The corners are inclusive, hence the -1 here and the +1 when the outer size is read back. A
    // 640-wide client on a 1024-wide desktop runs from 192 to 831.
    rc.right = (LONG)(x + D3DFE.dwWindowWidth - 1);
    rc.bottom = (LONG)(y + D3DFE.dwWindowHeight - 1);
    // The last argument adds the height of a menu bar; 3D menus are drawn in the scene, so the
    // window then has none.
    AdjustWindowRect(&rc, D3DFE.dwWindowStyle, D3DFE.b3DMenus ? 0 : 1);

    D3DFE.nWindowRectX = rc.left;
    D3DFE.nWindowRectY = rc.top;
    D3DFE.nWindowRectWidth = rc.right - rc.left + 1;
    D3DFE.nWindowRectHeight = rc.bottom - rc.top + 1;
    D3DFE.nFrameWidth = D3DFE.nWindowRectWidth - (int)D3DFE.dwWindowWidth;
    D3DFE.nFrameHeight = D3DFE.nWindowRectHeight - (int)D3DFE.dwWindowHeight;
}

// ShowCursor keeps a counter, so two hides would need two shows. Acting only on a change of
// bCursorVisible lets callers repeat a request freely.
void D3DFEShowCursor(BOOL bShow)
{
    if (bShow && !D3DFE.bCursorVisible) {
        ShowCursor(TRUE);
        D3DFE.bCursorVisible = 1;
    } else if (!bShow && D3DFE.bCursorVisible) {
        ShowCursor(FALSE);
        D3DFE.bCursorVisible = 0;
    }
}

void CALLBACK D3DFETimerProc(HWND, UINT, UINT_PTR, DWORD)
{
    // 120 frames in the 2000 ms period give 60; the division drops any fraction. The count is
    // reset on either branch, so frames from before a pause do not leak into the next measurement.
    if (D3DFE.bFramePresented && D3DFE.bActive && !D3DFE.bMinimised)
        D3DFE.dwFPS = D3DFE.dwFrameCount * 1000 / D3DFE_TIMER_PERIOD;
    else
        D3DFE.dwFPS = 0;
    D3DFE.dwFrameCount = 0;
}

// Posts no WM_QUIT itself, so the caller must keep pumping messages afterwards. The device goes
// before the window it draws into, and lpD3D8 is left for D3DFEExit.
void D3DFEShutdown(void)
{
    D3DFE.bFramePresented = 0;
    KillTimer(D3DFE.hWnd, D3DFE_TIMER_ID);
    D3DFEReleaseDirect3D();
    DestroyWindow(D3DFE.hWnd);
    D3DFERelease3DMenus();
    D3DFEFree3DMenus();
}

// [SECTION] Start-up and exit helpers

static void D3DFEReleaseD3DObject(void)
{
    // The helper clears the field, so a second call does nothing.
    D3DFEReleaseObject(D3DFE.lpD3D8, "D3DFE.lpD3D8");
}

// A start-up failure before the application was set up: report it and end with code 0.
static int D3DFEStartupFailure(const char* szDebugLine, const char* szBoxText)
{
    // Written before the box because the box blocks until the user closes it.
    OutputDebugStringA(szDebugLine);
    D3DFEErrorBox(NULL, szBoxText);
    OutputDebugStringA("Tervane : End of program\n");
    return 0;
}

// The exit path after WM_QUIT; returns the process exit code.
static int D3DFEExit(void)
{
    Sleep(D3DFE_EXIT_SLEEP);
    // Cursor confinement is a system-wide setting, so it is lifted before the process ends.
    ClipCursor(NULL);
    DestroyAcceleratorTable(D3DFE.hAccel);
    // The Direct3D8 object goes before ShutdownApplication here, the reverse of WinMain's failure
    // paths, so that callback cannot count on D3DFE.lpD3D8.
    D3DFEReleaseD3DObject();
    ShutdownApplication();
    D3DFEShowCursor(1);
    GlyphonDeleteAllWindows();
    OutputDebugStringA("Tervane : End of program\n");
    return (int)D3DFE.msg.wParam;
}

// [SECTION] Main loop

static int D3DFEMainLoop(void)
{
    for (;;) {
        // The queue is emptied before each frame. The NULL filter takes messages for any window of
        // the thread, and WM_QUIT as well.
        while (PeekMessageA(&D3DFE.msg, NULL, 0, 0, PM_REMOVE)) {
            if (D3DFE.msg.message == WM_QUIT)
                return D3DFEExit();
            // An open 3D menu bar takes its navigation keys before the accelerators do,
            // as a window menu's own loop would while it is open.
            if (D3DFEIs3DMenuNavigationKey(&D3DFE.msg) ||
                !TranslateAcceleratorA(D3DFE.hWnd, D3DFE.hAccel, &D3DFE.msg)) {
                // Reached only when no accelerator matched. A translated key has already been sent
                // as a command, and dispatching it too would handle it twice.
                TranslateMessage(&D3DFE.msg);
                DispatchMessageA(&D3DFE.msg);
            }
        }
        if (D3DFE.bMinimised || !D3DFE.bActive)
            continue;
        if (!D3DFERender()) {
            OutputDebugStringA("Tervane : D3DFERender() failed\n");
            // Cleared before the error box opens, because the box pumps messages of its own and
            // the timer may run meanwhile; it then reports 0 frames per second.
            D3DFE.bFramePresented = 0;
            D3DFEShowCursor(1);
            OutputDebugStringA("Tervane : D3DFERender() has failed! Aborting program\n");
            if (!(D3DFE.dwFlags & PREF_NO_ERROR_BOXES))
                D3DFEErrorBox(D3DFE.hWnd, "Rendering has failed\nAborting program");
            D3DFEShutdown();
        }
    }
}

// [SECTION] Entry point

// Turns the start-up preference bits into rendering variables.
static void D3DFEApplyStartupFlags(void)
{
    // Runs after SetupApplication and the command line have set their bits. Triple buffering is
    // tested after forced double buffering, so it wins if both are set; with none of those bits,
    // the existing count stands.
    DWORD dwFlags = D3DFE.dwFlags;
    if (dwFlags & (PREF_FULLSCREEN | PREF_FORCE_FULLSCREEN))
        D3DFE.bFullScreen = 1;
    if (dwFlags & PREF_NOVSYNC)
        D3DFE.bVSync = 0;
    if (dwFlags & (PREF_ZBUFFER | PREF_FORCE_ZBUFFER))
        D3DFE.bZBuffer = 1;
    if (dwFlags & PREF_FORCE_DOUBLEBUFFER)
        D3DFE.dwBackBufferCount = 1;
    if (dwFlags & (PREF_TRIPLEBUFFER | PREF_FORCE_TRIPLEBUFFER))
        D3DFE.dwBackBufferCount = 2;
    if (dwFlags & PREF_REFDEVICE) {
        D3DFE.dwDeviceType = D3DDEVTYPE_REF;
        D3DFE.bHardwareTnL = 0;
    }
    if (dwFlags & PREF_LOCKABLE_BACKBUFFER)
        D3DFE.bLockableBackBuffer = 1;
}

// Client size limits and the default size for the desktop just measured.
static void D3DFEApplyWindowSizeRules(void)
{
    D3DFE.dwMaxWindowWidth = D3DFE.dwDesktopWidth;
    // A 768-line desktop allows 614 lines, the fraction being dropped. The float 0.8f lies
    // slightly above 0.8, so 480 lines give 384 and not 383.
    D3DFE.dwMaxWindowHeight =
        (DWORD)((long double)D3DFE.dwDesktopHeight * (long double)D3DFE_MAX_HEIGHT_FACTOR);
    if (D3DFE.dwDesktopWidth < 800) {
        D3DFE.dwWindowWidth = 512;
        D3DFE.dwWindowHeight = 384;
    }
    // Must follow the test for 800, which is also true below 640 and would otherwise leave 512x384
    // in place.
    if (D3DFE.dwDesktopWidth < 640) {
        D3DFE.dwWindowWidth = 320;
        D3DFE.dwWindowHeight = 240;
    }
    if (D3DFE.dwWindowWidth > D3DFE.dwDesktopWidth)
        D3DFE.dwWindowWidth = D3DFE.dwDesktopWidth;
    if (D3DFE.dwWindowHeight > D3DFE.dwMaxWindowHeight)
        D3DFE.dwWindowHeight = D3DFE.dwMaxWindowHeight;
    D3DFEComputeWindowRect();
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    D3DFESetDefaults();

    if (!D3DFECheckWindowsVersion(4, 0, 0))
        return D3DFEStartupFailure(
            "Tervane *ERROR* : Windows 98 minimum is required to run Tervane for DirectX8.\n",
            "Windows 98 minimum is required to run Tervane for DirectX8.");

    // Win32 passes NULL here, so the class is registered on each start.
    if (hPrevInstance == NULL) {
        D3DFE.wndClass.style = CS_HREDRAW | CS_VREDRAW;
        D3DFE.wndClass.lpfnWndProc = D3DFEWndProc;
        D3DFE.wndClass.cbClsExtra = 0;
        D3DFE.wndClass.cbWndExtra = 0;
        D3DFE.wndClass.hInstance = hInstance;
        D3DFE.wndClass.hIcon = NULL;
        D3DFE.wndClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
        // Without a background brush Windows does not erase the client area before painting.
        D3DFE.wndClass.hbrBackground = NULL;
        D3DFE.wndClass.lpszMenuName = NULL;
        D3DFE.wndClass.lpszClassName = D3DFE_CLASS_NAME;
        RegisterClassA(&D3DFE.wndClass);
    }
    D3DFE.hPrevInstance = hPrevInstance;
    // Lacks WS_VISIBLE, so the window stays hidden until its settings are final.
    D3DFE.dwWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;

    D3DFE.dwDesktopWidth = (DWORD)GetSystemMetrics(SM_CXSCREEN);
    D3DFE.dwDesktopHeight = (DWORD)GetSystemMetrics(SM_CYSCREEN);
    HDC hdc = GetDC(NULL);
    D3DFE.dwDesktopBPP = (DWORD)GetDeviceCaps(hdc, BITSPIXEL);
    ReleaseDC(NULL, hdc);

    if (D3DFE.dwDesktopBPP < D3DFE_MIN_DESKTOP_BPP) {
        char szText[128];
        snprintf(szText, sizeof(szText),
                 "Can not run program with a color depth of %u\nColor depth must be at least 16 bpp",
                 (unsigned)D3DFE.dwDesktopBPP);
        return D3DFEStartupFailure("Tervane *ERROR* : Color depth is lower than 16 bpp.\n", szText);
    }

    D3DFEApplyWindowSizeRules();

    D3DFE.hWnd = CreateWindowExA(0, D3DFE_CLASS_NAME, D3DFE.szCaption, D3DFE.dwWindowStyle,
                                 D3DFE.nWindowRectX, D3DFE.nWindowRectY, D3DFE.nWindowRectWidth,
                                 D3DFE.nWindowRectHeight, NULL, NULL, hInstance, NULL);
    if (D3DFE.hWnd == NULL)
        return D3DFEStartupFailure("Tervane *ERROR* : Window could not be created\n",
                                   "Unable to create Window");

    D3DFE.lpD3D8 = Direct3DCreate8(D3DFE_SDK_VERSION);
    if (D3DFE.lpD3D8 == NULL)
        return D3DFEStartupFailure("Tervane *ERROR* : Direct3DCreate8() failed.\n",
                                   "Unable to create Direct3D8 object");

    if (!D3DFEGetDirect3DConfig()) {
        OutputDebugStringA("Tervane *ERROR* : D3DFEGetDirect3DConfig() failed.\n");
        D3DFEErrorBox(NULL, "Direct3D configuration does not match minimal requirements");
        D3DFEReleaseD3DObject();
        OutputDebugStringA("Tervane : End of program\n");
        return 0;
    }

    // Baseline that SetupApplication and the command line may override. Adapter[0] can be read
    // only after D3DFEGetDirect3DConfig has succeeded.
    D3DFE.nAdapter = 0;
    D3DFE.bFullScreen = 0;
    D3DFE.nMode = Adapter[0].nDefaultMode;
    D3DFE.bVSync = 1;
    D3DFE.bZBuffer = 0;
    D3DFE.dwDepthFormat = D3DFMT_D16;
    D3DFE.dwBackBufferCount = 1;
    D3DFE.dwDeviceType = D3DDEVTYPE_HAL;
    D3DFE.bHardwareTnL = 1;

    char szApplicationCommandLine[D3DFE_COMMAND_LINE_SIZE];
    // Works on copies, so lpCmdLine is still whole for D3DFEProcessCommandLine. That call comes
    // after SetupApplication to let the user's sizes and numbers replace the application's, and
    // after nAdapter is set because the full-screen mode search needs a valid adapter.
    D3DFEGetApplicationCommandLine(lpCmdLine, szApplicationCommandLine);
    SetupApplication(D3DFE.wndClass.hInstance, D3DFE.hWnd, szApplicationCommandLine);
    D3DFEProcessCommandLine(lpCmdLine);

    D3DFEApplyStartupFlags();
    D3DFE.dwDeviceType = D3DFECheckDeviceType(D3DFE.nAdapter, D3DFE.dwDeviceType, D3DFE.bFullScreen);
    if (D3DFE.dwDeviceType == D3DDEVTYPE_HAL)
        D3DFE.bHardwareTnL =
            Adapter[D3DFE.nAdapter].D3DHALCaps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    // Applied after the device check and the capability test so that neither overrides it. It also
    // wins over PREF_REFDEVICE and turns hardware vertex processing off.
    if (D3DFE.dwFlags & PREF_HALDEVICE) {
        D3DFE.bHardwareTnL = 0;
        D3DFE.dwDeviceType = D3DDEVTYPE_HAL;
    }
    // Waits for the final device type and screen mode, since the choice of format takes both.
    D3DFE.dwDepthFormat = D3DFEPickDepthBufferFormat(D3DFE.nAdapter, D3DFE.dwDeviceType,
                                                     D3DFE.dwFlags & PREF_STENCIL,
                                                     D3DFE.bFullScreen, (D3DFORMAT)0);

    SetWindowTextA(D3DFE.hWnd, D3DFE.szCaption);
    SetClassLongPtrA(D3DFE.hWnd, GCLP_HICON, (LONG_PTR)D3DFE.hIcon);

    if (D3DFE.dwFlags & PREF_FIXED_WINDOW) {
        // The toggle removes the sizing border only because the style set above contains it; a
        // second pass would put it back. It precedes the rectangle computation, which reads the
        // style.
        D3DFE.dwWindowStyle ^= WS_THICKFRAME;
        SetWindowLongA(D3DFE.hWnd, GWL_STYLE, (LONG)D3DFE.dwWindowStyle);
    }
    if (D3DFE.bWindowSizeSet) {
        D3DFEComputeWindowRect();
        // SetWindowPos sends size and move messages before it returns; the flag keeps the shell
        // from treating its own call as a resize by the user.
        D3DFE.bIgnoreSize = 1;
        SetWindowPos(D3DFE.hWnd, NULL, D3DFE.nWindowRectX, D3DFE.nWindowRectY,
                     D3DFE.nWindowRectWidth, D3DFE.nWindowRectHeight,
                     SWP_SHOWWINDOW | SWP_NOZORDER);
        D3DFE.bIgnoreSize = 0;
    }

    SetCursor(D3DFE.wndClass.hCursor);
    D3DFEShowCursor(1);
    D3DFEBuildAccelerators();
    if (D3DFE.dwFlags & PREF_3DMENUS)
        D3DFE.b3DMenus = 1;
    if (D3DFE.dwFlags & PREF_3DMENU_KEY_HINTS)
        D3DFE.b3DMenuKeyHints = 1;
    // The rectangle measured before the application chose 3D menus counts a menu bar
    // that the window will never have.
    if (D3DFE.b3DMenus)
        D3DFEComputeWindowRect();

    // The first paint happens before a device has been created, so the window procedure must cope
    // without one.
    ShowWindow(D3DFE.hWnd, nCmdShow);
    UpdateWindow(D3DFE.hWnd);

    // Takes addresses, so D3DFEInitialiseDirect3D below receives whatever values this check leaves
    // in the record.
    if (!D3DFECheckRenderingVariables(&D3DFE.nAdapter, &D3DFE.bFullScreen, &D3DFE.nMode,
                                      &D3DFE.dwMultiSampleType, &D3DFE.bZBuffer,
                                      &D3DFE.dwDepthFormat, &D3DFE.dwBackBufferCount,
                                      &D3DFE.dwDeviceType, &D3DFE.bHardwareTnL, 0)) {
        OutputDebugStringA(
            "Tervane *ERROR* : D3DFECheckRenderingVariables failed in Winmain().\n");
        D3DFEErrorBox(D3DFE.hWnd, "Default variables are not supported");
        // From SetupApplication onwards a failure must also call ShutdownApplication; the earlier
        // exits do not.
        ShutdownApplication();
        D3DFEReleaseD3DObject();
        OutputDebugStringA("Tervane : End of program\n");
        return 0;
    }

    if (!D3DFEInitialiseDirect3D(D3DFE.nAdapter, D3DFE.bFullScreen, D3DFE.nMode,
                                 D3DFE.dwMultiSampleType, D3DFE.bZBuffer, D3DFE.dwBackBufferCount,
                                 D3DFE.dwDeviceType, D3DFE.bHardwareTnL, D3DFE.dwDepthFormat)) {
        OutputDebugStringA("Tervane *ERROR* : D3DFEInitialiseDirect3D() failed in Winmain().\n");
        D3DFEErrorBox(D3DFE.hWnd, "Failed to initialise Direct3D\n");
        ShutdownApplication();
        // Initialisation may have stopped partway, so this path releases the device side before
        // the Direct3D8 object.
        D3DFEReleaseDirect3D();
        D3DFEReleaseD3DObject();
        OutputDebugStringA("Tervane : End of program\n");
        return 0;
    }

    // The callback is run by DispatchMessageA in the main loop, so it needs no locking against
    // rendering.
    if (!(D3DFE.dwFlags & PREF_FPS_EVERY_FRAME))
        SetTimer(D3DFE.hWnd, D3DFE_TIMER_ID, D3DFE_TIMER_PERIOD, D3DFETimerProc);

    return D3DFEMainLoop();
}
