// The shell state record and its defaults.
#include "shell/shell.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Load values: everything zero except bCursorVisible (its member initialiser).
D3DFEState D3DFE;

// Runs first in WinMain because error boxes read szCaption. Fields it leaves out, such as hWnd,
// nTotalFrames, bInMenuLoop and bCursorVisible, keep their load values. Several settings are
// provisional: WinMain replaces the window limits, the adapter and the device type once it has
// measured the desktop and read the adapters.
void D3DFESetDefaults(void)
{
    D3DFE.lpDDSZBuffer = NULL;
    D3DFE.lpD3D8 = NULL;
    D3DFE.lpDev8 = NULL;
    D3DFE.hIcon = NULL;
    D3DFE.dwWindowStyle = 0;
    D3DFE.dwWindowWidth = 640;
    D3DFE.dwWindowHeight = 480;
    D3DFE.dwMaxWindowWidth = 1024;
    D3DFE.dwMaxWindowHeight = 768;
    D3DFE.dwMinWindowWidth = 128;
    D3DFE.dwMinWindowHeight = 128;
    D3DFE.hMainMenu = NULL;
    D3DFE.hFileMenu = NULL;
    D3DFE.hDevicesMenu = NULL;
    D3DFE.hBufferingMenu = NULL;
    D3DFE.hModesMenu = NULL;
    D3DFE.hAppMenu = NULL;
    D3DFE.hAccel = NULL;
    D3DFE.bActive = 1;
    D3DFE.bMinimised = 0;
    D3DFE.bFramePresented = 0;
    // Marks size and move messages as ignored while WinMain creates the window; WinMain clears it
    // after re-applying an explicit size.
    D3DFE.bIgnoreSize = 1;
    D3DFE.bWindowSizeSet = 0;
    D3DFE.bFullScreen = 0;
    D3DFE.bZBuffer = 0;
    D3DFE.bClear = 0;
    D3DFE.bViewInitialised = 0;
    D3DFE.bAutoKill = 0;
    D3DFE.bAutoKilled = 0;
    D3DFE.bNoZClear = 0;
    D3DFE.b3DMenus = 0;
    D3DFE.b3DMenuKeyHints = 0;
    D3DFE.b3DMenusConverted = 0;
    D3DFE.bLockableBackBuffer = 0;
    D3DFE.dwBackBufferCount = 1;
    D3DFE.nAdapter = -1;
    D3DFE.nMode = -1;
    D3DFE.dwMultiSampleType = (D3DMULTISAMPLE_TYPE)0;
    D3DFE.dwDeviceType = D3DDEVTYPE_REF;
    D3DFE.dwDepthFormat = D3DFMT_D16;
    D3DFE.bHardwareTnL = 0;
    D3DFE.bPureDevice = 0;
    D3DFE.bVSync = 1;
    D3DFE.dwFPS = 0;
    D3DFE.dwFrameCount = 0;
    D3DFE.nCaptureFrame = -1;
    // A bare AUTOKILL switch keeps this count; AUTOKILL_TIME= overwrites it when its value parses.
    D3DFE.nAutoKillFrames = 20;
    D3DFE.dwClearColour = 0x969696;
    D3DFE.dwPresentCount = 0;
    D3DFE.nSetting = -1;
    D3DFE.dwFlags = 0;
    strcpy(D3DFE.szCaption, "Tervane");
    strcpy(D3DFE.szCaptureDir, "");
    strcpy(D3DFE.szPausedMessage, "Loading");
}

void D3DFEDebugPrintf(const char* szFormat, ...)
{
    char szLine[1024];
    va_list args;
    va_start(args, szFormat);
    // Keeps at most 1023 characters plus the terminator, so a cut line also loses its closing
    // newline.
    vsnprintf(szLine, sizeof(szLine), szFormat, args);
    va_end(args);
    OutputDebugStringA(szLine);
}

void D3DFEErrorBox(HWND hOwner, const char* szText)
{
    MessageBoxA(hOwner, szText, D3DFE.szCaption, MB_ICONERROR);
}
