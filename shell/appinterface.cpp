// The interface offered to the application: TervaneConfigure and TervaneQuery.
#include "shell/shell.h"

#include <cstring>

#include "d3d/d3d.h"

// Full-screen size and depth asked for through the "_DefaultScreen*" keys. They may come
// in any order and in separate calls, so they are remembered across calls.
static DWORD dwConfigScreenWidth;
static DWORD dwConfigScreenHeight;
// Stays 0 until a supported depth is given; 0 makes the mode search use the desktop's depth.
static DWORD dwConfigScreenBPP;

// Selects the remembered full-screen size as the current mode once both sides are known.
static void D3DFEConfigureScreenMode(void)
{
    // A first call with only one dimension ends here and leaves D3DFE.nMode alone. With width 800
    // remembered, the search runs once the height key brings a non-zero value.
    if (dwConfigScreenWidth == 0 || dwConfigScreenHeight == 0)
        return;
    // The sizes stay remembered when the adapter index is out of range, but the search is repeated
    // only when another "_DefaultScreen*" key arrives.
    if (D3DFE.nAdapter < 0 || D3DFE.nAdapter >= nNumberOfAdapters)
        return;
    DWORD dwBPP = dwConfigScreenBPP ? dwConfigScreenBPP : D3DFE.dwDesktopBPP;
    // -1 means that no mode matched; the mode selected earlier then stays current.
    int nFound = D3DFEFindMode(D3DFE.nAdapter, (int)dwConfigScreenWidth, (int)dwConfigScreenHeight,
                               (int)dwBPP);
    if (nFound != -1)
        D3DFE.nMode = nFound;
}

// The upper limit is applied first, so the lower one wins if the two ever cross: value 150 with
// dwMax 100 and dwMin 200 becomes 100, then 200.
DWORD D3DFEClampClientSize(DWORD dwValue, DWORD dwMax, DWORD dwMin)
{
    if (dwValue > dwMax)
        dwValue = dwMax;
    if (dwValue < dwMin)
        dwValue = dwMin;
    return dwValue;
}

// Named-default form. Returns 0 when pszKey is none of the keys.
static BOOL D3DFEConfigureKey(const char* pszKey, DWORD_PTR dwValue)
{
    if (strcmp(pszKey, "_DefaultPausedMessage") == 0) {
        const char* pszText = (const char*)dwValue;
        if (pszText == NULL)
            pszText = "";
        // strncpy writes no terminator when the text fills the whole count, so the next line adds
        // it. The buffer therefore needs D3DFE_PAUSED_MESSAGE_MAX + 1 characters.
        strncpy(D3DFE.szPausedMessage, pszText, D3DFE_PAUSED_MESSAGE_MAX);
        D3DFE.szPausedMessage[D3DFE_PAUSED_MESSAGE_MAX] = 0;
    } else if (strcmp(pszKey, "_DefaultClearColor") == 0) {
        D3DFE.dwClearColour = (D3DCOLOR)dwValue;
    } else if (strcmp(pszKey, "_DefaultWindowWidth") == 0) {
        // The limits are those in force at this call; a later change to them does not adjust the
        // stored width here.
        D3DFE.dwWindowWidth = D3DFEClampClientSize((DWORD)dwValue, D3DFE.dwMaxWindowWidth,
                                                   D3DFE.dwMinWindowWidth);
        D3DFE.bWindowSizeSet = 1;
    } else if (strcmp(pszKey, "_DefaultWindowHeight") == 0) {
        D3DFE.dwWindowHeight = D3DFEClampClientSize((DWORD)dwValue, D3DFE.dwMaxWindowHeight,
                                                    D3DFE.dwMinWindowHeight);
        D3DFE.bWindowSizeSet = 1;
    } else if (strcmp(pszKey, "_DefaultScreenWidth") == 0) {
        dwConfigScreenWidth = (DWORD)dwValue;
        D3DFEConfigureScreenMode();
    } else if (strcmp(pszKey, "_DefaultScreenHeight") == 0) {
        dwConfigScreenHeight = (DWORD)dwValue;
        D3DFEConfigureScreenMode();
    } else if (strcmp(pszKey, "_DefaultScreenBPP") == 0) {
        // Any other depth is ignored and the earlier one kept, yet the key still counts as
        // handled, so its name never ends up as the caption.
        if (dwValue == 16 || dwValue == 24 || dwValue == 32)
            dwConfigScreenBPP = (DWORD)dwValue;
        D3DFEConfigureScreenMode();
    } else {
        // Tells TervaneConfigure to take the string as a window title.
        return 0;
    }
    return 1;
}

// Works in two forms: a known key consumes dwValue and ignores the handles, while any other
// string, or NULL, makes this a general setup call in which dwValue holds PREF_ bits. NULL
// arguments leave the corresponding setting as it was.
void TervaneConfigure(const char* pszTitleOrKey, HMENU hMenu, HACCEL hAccel, HICON hIcon,
                      DWORD_PTR dwValue)
{
    if (pszTitleOrKey != NULL && D3DFEConfigureKey(pszTitleOrKey, dwValue))
        return;

    if (pszTitleOrKey != NULL) {
        strncpy(D3DFE.szCaption, pszTitleOrKey, D3DFE_CAPTION_MAX);
        D3DFE.szCaption[D3DFE_CAPTION_MAX] = 0;
    }
    if (hMenu != NULL)
        D3DFE.hAppMenu = hMenu;
    if (hAccel != NULL)
        D3DFE.hAccel = hAccel;
    if (hIcon != NULL)
        D3DFE.hIcon = hIcon;

    // Bits accumulate over calls, and the tests below run on the whole set, so a later call with
    // dwValue 0 applies all the remembered preferences again.
    D3DFE.dwFlags |= (DWORD)dwValue;
    DWORD dwFlags = D3DFE.dwFlags;
    if (dwFlags & PREF_ZBUFFER)
        D3DFE.bZBuffer = 1;
    if (dwFlags & PREF_CLEAR)
        D3DFE.bClear = 1;
    if (dwFlags & PREF_FULLSCREEN)
        D3DFE.bFullScreen = 1;
    if (dwFlags & PREF_FORCE_FULLSCREEN)
        D3DFE.bFullScreen = 1;
    if (dwFlags & PREF_FORCE_CLEAR)
        D3DFE.bClear = 1;
    // Tested after the other clear bits, so it wins when they are combined: PREF_CLEAR with
    // PREF_FORCE_NOCLEAR sets bClear to 1, then to 0.
    if (dwFlags & PREF_FORCE_NOCLEAR)
        D3DFE.bClear = 0;
    if (dwFlags & PREF_WINDOW_320X240) {
        // A fixed small window makes no sense for a full-screen application: drop the bit.
        if (dwFlags & (PREF_FULLSCREEN | PREF_FORCE_FULLSCREEN)) {
            // Only the stored flags lose the bit; a window size set by an earlier call is kept.
            D3DFE.dwFlags &= ~PREF_WINDOW_320X240;
        } else {
            // While the bit stays stored, each further setup call restores 320 by 240, replacing a
            // size given through the window keys in between. This size does not pass through
            // D3DFEClampClientSize.
            D3DFE.dwWindowWidth = 320;
            D3DFE.dwWindowHeight = 240;
            D3DFE.bWindowSizeSet = 1;
        }
    }
    if (dwFlags & PREF_NO_ZCLEAR)
        D3DFE.bNoZClear = 1;
    if (dwFlags & PREF_3DMENUS)
        D3DFE.b3DMenus = 1;
}

// Bits per pixel of the current render target: the current mode's in full screen, the
// desktop's in a window. 0 while no valid mode is selected.
static DWORD D3DFECurrentBitDepth(void)
{
    if (!D3DFE.bFullScreen)
        return D3DFE.dwDesktopBPP;
    const DisplayMode* pMode = D3DFECurrentMode();
    return pMode ? (DWORD)D3DFEFormatBitDepth(pMode->Format) : 0;
}

// Pointers and handles come back as integers of pointer size, which the caller casts back. On an
// early return *pdwValue is not written.
void TervaneQuery(int nVariable, DWORD_PTR* pdwValue)
{
    // Valid numbers start at 1. Only one that is too high gives a debug message; zero, negative
    // numbers and a NULL pointer return silently below.
    if (nVariable > D3DFE_NUM_QUERY_VARIABLES) {
        OutputDebugStringA("Tervane *WARNING* : Invalid variable name.\n");
        return;
    }
    if (nVariable <= 0 || pdwValue == NULL)
        return;
    switch (nVariable) {
    case TERVANE_QUERY_HINSTANCE:       *pdwValue = (DWORD_PTR)D3DFE.wndClass.hInstance; break;
    case TERVANE_QUERY_HPREVINSTANCE:   *pdwValue = (DWORD_PTR)D3DFE.hPrevInstance; break;
    case TERVANE_QUERY_HWND:            *pdwValue = (DWORD_PTR)D3DFE.hWnd; break;
    case TERVANE_QUERY_FULLSCREEN:      *pdwValue = (DWORD_PTR)D3DFE.bFullScreen; break;
    case TERVANE_QUERY_ZBUFFER_SURFACE: *pdwValue = (DWORD_PTR)D3DFE.lpDDSZBuffer; break;
    case TERVANE_QUERY_DEVICE_TYPE:     *pdwValue = (DWORD_PTR)D3DFE.dwDeviceType; break;
    case TERVANE_QUERY_BPP:             *pdwValue = D3DFECurrentBitDepth(); break;
    case TERVANE_QUERY_BACKBUFFERS:
        *pdwValue = D3DFE.bFullScreen ? D3DFE.dwBackBufferCount : 1;
        break;
    case TERVANE_QUERY_FPS:             *pdwValue = D3DFE.dwFPS; break;
    case TERVANE_QUERY_SETTING:         *pdwValue = (DWORD_PTR)(LONG_PTR)D3DFE.nSetting; break;
    }
}
