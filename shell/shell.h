// The Tervane shell: its process-wide state record D3DFE, the preference bits, the
// shell functions, and the contract with the one application linked into the program
// (six callbacks it supplies, TervaneConfigure and TervaneQuery it calls).
#pragma once

#include <windows.h>
#include <d3d8.h>

// ---------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------

#define D3DFE_CLASS_NAME            "TervaneClass"
#define D3DFE_SDK_VERSION           220      // Direct3DCreate8 argument
#define D3DFE_MIN_DESKTOP_BPP       16       // below this the program refuses to start
#define D3DFE_TIMER_ID              99       // frame-rate timer on the shell window
#define D3DFE_TIMER_PERIOD          2000     // ms between two frame-rate measurements
#define D3DFE_EXIT_SLEEP            100      // ms slept after WM_QUIT
#define D3DFE_AUTOKILL_EXIT_CODE    555      // process exit code after an autokill
#define D3DFE_MAX_HEIGHT_FACTOR     0.8f     // largest client height / desktop height
#define D3DFE_MIN_WINDOW_TOP        38       // client top never placed higher
#define D3DFE_COMMAND_LINE_SIZE     512      // application's copy and the word-cutting copies
#define D3DFE_REMOVE_OPTION_SIZE    300      // copy searched by D3DFERemoveOption
#define D3DFE_IGNORED_TEXT_SHOWN    400      // characters of a cut-off command line named
#define D3DFE_CAPTION_SIZE          128
#define D3DFE_CAPTURE_DIR_SIZE      256
#define D3DFE_PAUSED_MESSAGE_SIZE   64
#define D3DFE_PAUSED_MESSAGE_MAX    62       // characters kept from "_DefaultPausedMessage"
#define D3DFE_CAPTION_MAX           127      // characters kept from a title
#define D3DFE_NUM_QUERY_VARIABLES   10       // TervaneQuery numbers 1 to 10

#ifndef MAX_ACCELERATORS
#define MAX_ACCELERATORS            50       // shell's 8 entries, then up to 42 of the application
#endif

// TervaneQuery variable numbers.
#define TERVANE_QUERY_HINSTANCE       1
#define TERVANE_QUERY_HPREVINSTANCE   2
#define TERVANE_QUERY_HWND            3
#define TERVANE_QUERY_FULLSCREEN      4
#define TERVANE_QUERY_ZBUFFER_SURFACE 5
#define TERVANE_QUERY_DEVICE_TYPE     6
#define TERVANE_QUERY_BPP             7
#define TERVANE_QUERY_BACKBUFFERS     8
#define TERVANE_QUERY_FPS             9
#define TERVANE_QUERY_SETTING         10

// ---------------------------------------------------------------------------------------
// Preference bits (D3DFE.dwFlags)
// ---------------------------------------------------------------------------------------

#define PREF_REFDEVICE              0x00000001u
#define PREF_ZBUFFER                0x00000002u
#define PREF_TRIPLEBUFFER           0x00000004u
#define PREF_CLEAR                  0x00000008u
#define PREF_FULLSCREEN             0x00000010u
#define PREF_NOVSYNC                0x00000020u
#define PREF_HALDEVICE              0x00000040u
#define PREF_FORCE_ZBUFFER          0x00000080u
#define PREF_LOCK_ZBUFFER           0x00000100u
#define PREF_FORCE_DOUBLEBUFFER     0x00000200u
#define PREF_FORCE_TRIPLEBUFFER     0x00000400u
#define PREF_FORCE_CLEAR            0x00000800u
#define PREF_FORCE_NOCLEAR          0x00001000u
#define PREF_FORCE_FULLSCREEN       0x00002000u
#define PREF_NO_TRIPLEBUFFER        0x00004000u
#define PREF_MAX_WIDTH_1024         0x00008000u
#define PREF_FIXED_WINDOW           0x00010000u
#define PREF_NO_ZCLEAR              0x00020000u
#define PREF_NO_PUREDEVICE          0x00040000u
#define PREF_FPS_EVERY_FRAME        0x00080000u
#define PREF_STENCIL                0x00100000u
#define PREF_3DMENUS                0x00200000u
#define PREF_LOCKABLE_BACKBUFFER    0x00400000u
#define PREF_WINDOW_320X240         0x00800000u
#define PREF_3DMENU_KEY_HINTS       0x01000000u
#define PREF_NO_ERROR_BOXES         0x02000000u
#define PREF_NOMEMORYCHECK          0x80000000u

typedef DWORD PreferenceFlags;

// ---------------------------------------------------------------------------------------
// The shell state record
// ---------------------------------------------------------------------------------------

struct D3DFEState {
    IDirect3DSurface8*  lpDDSZBuffer;       // depth-stencil surface, NULL without one
    IDirect3D8*         lpD3D8;
    IDirect3DDevice8*   lpDev8;
    MSG                 msg;                // main loop message; WM_QUIT's wParam is the exit code
    HWND                hWnd;
    WNDCLASSA           wndClass;           // hInstance and hCursor are used after start-up
    HINSTANCE           hPrevInstance;
    HICON               hIcon;              // application icon, installed as the class icon
    DWORD               dwDesktopWidth;     // pixels
    DWORD               dwDesktopHeight;    // pixels
    DWORD               dwDesktopBPP;       // bits per pixel of the desktop
    DWORD               dwWindowStyle;
    DWORD               dwWindowWidth;      // client width in window mode
    DWORD               dwWindowHeight;     // client height in window mode
    int                 nWindowRectX;       // outer window rectangle in window mode
    int                 nWindowRectY;
    int                 nWindowRectWidth;
    int                 nWindowRectHeight;
    int                 nFrameWidth;        // outer width minus client width
    int                 nFrameHeight;       // outer height minus client height
    DWORD               dwMaxWindowWidth;   // client size bounds in window mode
    DWORD               dwMaxWindowHeight;
    DWORD               dwMinWindowWidth;
    DWORD               dwMinWindowHeight;
    HMENU               hMainMenu;          // window menu bar built by the shell
    HMENU               hFileMenu;
    HMENU               hDevicesMenu;
    HMENU               hBufferingMenu;     // NULL when the shell deleted it
    HMENU               hModesMenu;
    HMENU               hAppMenu;           // application's menu; its pop-ups join the bar
    ACCEL               AccelTable[MAX_ACCELERATORS];  // shell entries, then the application's
    HACCEL              hAccel;             // application's table, then the merged one
    BOOL                bActive;            // last WM_ACTIVATEAPP
    BOOL                bMinimised;
    BOOL                bFramePresented;    // a frame was presented since the last (re)initialisation
    BOOL                bIgnoreSize;        // WM_SIZE/WM_MOVE ignored around the shell's own calls
    BOOL                bWindowSizeSet;     // client size set explicitly; re-applied at start
    BOOL                bFullScreen;
    BOOL                bZBuffer;
    BOOL                bClear;             // clear the target to dwClearColour every frame
    BOOL                bViewInitialised;   // InitView succeeded and FreeView is owed
    BOOL                bAutoKill;
    BOOL                bAutoKilled;        // ending by autokill: exit code 555
    BOOL                bNoZClear;
    BOOL                b3DMenus;           // menus drawn inside the scene
    BOOL                b3DMenuKeyHints;
    BOOL                b3DMenusConverted;
    BOOL                bLockableBackBuffer;
    DWORD               dwBackBufferCount;  // 1 double, 2 triple buffering
    int                 nAdapter;           // index in the adapter table, -1 before enumeration
    int                 nMode;              // index in the adapter's mode list
    D3DMULTISAMPLE_TYPE dwMultiSampleType;
    D3DDEVTYPE          dwDeviceType;
    D3DFORMAT           dwDepthFormat;
    DWORD               bHardwareTnL;       // nonzero: hardware vertex processing (may hold 0x10000)
    BOOL                bPureDevice;
    BOOL                bVSync;
    DWORD               dwFPS;              // last measured frame rate
    DWORD               dwFrameCount;       // frames since the last timer tick
    int                 nCaptureFrame;      // frame (nTotalFrames) to capture, -1 none
    int                 nAutoKillFrames;
    D3DCOLOR            dwClearColour;
    DWORD               dwPresentCount;     // Present calls since the last (re)initialisation
    int                 nSetting;           // command-line SETTING, -1 when not given
    PreferenceFlags     dwFlags;
    char                szCaption[D3DFE_CAPTION_SIZE];        // window and message-box title
    char                szCaptureDir[D3DFE_CAPTURE_DIR_SIZE]; // "" or a path ending in '\'
    char                szPausedMessage[D3DFE_PAUSED_MESSAGE_SIZE];
    int                 nTotalFrames;       // frames presented since process start
    BOOL                bInMenuLoop;        // a window menu is open in full-screen mode
    BOOL                bCursorVisible = 1; // the shell's view of the cursor; shown at process start
};

extern D3DFEState D3DFE;

// ---------------------------------------------------------------------------------------
// Shell functions
// ---------------------------------------------------------------------------------------

// State
void D3DFESetDefaults(void);

// Formats a line and writes it to the debugger output (lines longer than 1 KB are cut).
void D3DFEDebugPrintf(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));

// Shows an error box titled with the caption (hOwner NULL: no owner).
void D3DFEErrorBox(HWND hOwner, const char* szText);

// Releases a Direct3D object held in a shell field, writes "<szName> released. Ref
// count=<n>" with the count that Release returned, and clears the field; a NULL field is
// left alone.
template <typename T>
void D3DFEReleaseObject(T*& lpObject, const char* szName)
{
    if (lpObject == NULL)
        return;
    ULONG nCount = lpObject->Release();
    D3DFEDebugPrintf("%s released. Ref count=%d\n", szName, (int)nCount);
    lpObject = NULL;
}

// Start-up, main loop and shutdown
BOOL D3DFECheckWindowsVersion(DWORD dwMajor, DWORD dwMinor, DWORD dwServicePack);
void D3DFEComputeWindowRect(void);
void D3DFEShowCursor(BOOL bShow);
void CALLBACK D3DFETimerProc(HWND hWnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);
void D3DFEShutdown(void);

// Window messages
LRESULT CALLBACK D3DFEWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
BOOL D3DFEHandleWM_SIZE(LRESULT* pResult, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
void D3DFEClampWindowSize(RECT* prc);
void D3DFEPaintWindow(HWND hWnd);
void D3DFEShowPausedScreen(void);

// Command line. The destination of D3DFEGetApplicationCommandLine holds
// D3DFE_COMMAND_LINE_SIZE characters; longer command lines are cut. D3DFEProcessCommandLine
// applies the whole words that fit as many characters and names the rest in one warning.
void D3DFEGetApplicationCommandLine(const char* pszSource, char* pszDest);
void D3DFEProcessCommandLine(const char* pszSource);
void D3DFERemoveOption(char* pszText, const char* pszOption);

// Application interface. dwValue and the query target are pointer-sized so that a
// text pointer ("_DefaultPausedMessage") and the handles of variables 1, 3 and 5 fit.
void TervaneConfigure(const char* pszTitleOrKey, HMENU hMenu, HACCEL hAccel, HICON hIcon,
                      DWORD_PTR dwValue);
void TervaneQuery(int nVariable, DWORD_PTR* pdwValue);

// Applies a client width or height bound: at most the maximum, then at least the minimum.
// Every client size asked for before start-up (configured defaults, command line) goes
// through it.
DWORD D3DFEClampClientSize(DWORD dwValue, DWORD dwMax, DWORD dwMin);

// ---------------------------------------------------------------------------------------
// Callbacks supplied by the application
// ---------------------------------------------------------------------------------------

void SetupApplication(HINSTANCE hInstance, HWND hWnd, char* pszCommandLine);
void ShutdownApplication(void);
void ApplicationMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
BOOL InitView(IDirect3D8* lpD3D8, IDirect3DDevice8* lpDev8, DWORD dwWidth, DWORD dwHeight);
void FreeView(void);
BOOL RenderScene(IDirect3DDevice8* lpDev8);
