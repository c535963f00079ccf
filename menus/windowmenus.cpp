// The window menu bar (File, Devices, Buffering, Modes, then the application's pop-ups),
// its check marks and grayed states, and the merged accelerator table.
#include "menus/menus.h"

#include <cstdio>

#include "d3d/d3d.h"

// Builds the shell's pop-ups as Win32 menus and later brings their check marks and grayed states
// in line with the device state held in the global D3DFE. D3DFEBuildMenus fills the pop-ups
// according to what the adapter supports and what the preference flags allow. D3DFEUpdateMenus
// then addresses entries by command id through the handles stored in D3DFE, so building has to
// come first. One table of depth formats serves the Buffering entries, their check marks and the
// mapping from a command id back to a format. D3DFEBuildAccelerators works independently of the
// menus and joins the shell's shortcuts with the application's.
struct DepthFormatItem {
    UINT        uId;
    D3DFORMAT   Format;
    const char* szText;
};

// In the order the Buffering pop-up lists them.
static const DepthFormatItem DepthFormatItems[] = {
    { IDM_ZBUFFER_D16_LOCKABLE, D3DFMT_D16_LOCKABLE, "Z-Buffer Z:16 (L)" },
    { IDM_ZBUFFER_D16,          D3DFMT_D16,          "Z-Buffer Z:16" },
    { IDM_ZBUFFER_D15S1,        D3DFMT_D15S1,        "Z-Buffer Z:15 S:1" },
    { IDM_ZBUFFER_D24X8,        D3DFMT_D24X8,        "Z-Buffer Z:24" },
    { IDM_ZBUFFER_D24X4S4,      D3DFMT_D24X4S4,      "Z-Buffer Z:24 S:4" },
    { IDM_ZBUFFER_D24S8,        D3DFMT_D24S8,        "Z-Buffer Z:24 S:8" },
    { IDM_ZBUFFER_D32,          D3DFMT_D32,          "Z-Buffer Z:32" },
};

D3DFORMAT D3DFEDepthFormatOfCommand(UINT uId)
{
    for (const DepthFormatItem& item : DepthFormatItems)
        if (item.uId == uId)
            return item.Format;
    // 0 is D3DFMT_UNKNOWN, so it cannot be confused with a table entry. IDM_ZBUFFER, the on/off
    // switch, is not in the table and also ends here.
    return (D3DFORMAT)0;
}

// Must list exactly D3DFE_SHELL_ACCELERATORS entries: a missing one would be zero-filled and still
// copied into the merged table. FALT on the first entry limits it to Alt+Enter, which leaves plain
// Enter free for menu navigation.
static const ACCEL ShellAccelerators[D3DFE_SHELL_ACCELERATORS] = {
    { FALT | FVIRTKEY, VK_RETURN, IDM_FULL_SCREEN },
    { FVIRTKEY,        VK_ESCAPE, IDM_EXIT },
    { FVIRTKEY,        VK_TAB,    IDM_SHOW_STATS },
    { FVIRTKEY,        VK_F9,     IDM_HIDE_SHOW_MENU },
    { FVIRTKEY,        VK_F4,     IDM_VSYNC },
    { FVIRTKEY,        VK_F5,     IDM_ZBUFFER },
    { FVIRTKEY,        VK_F6,     IDM_CLEAR },
    { FVIRTKEY,        VK_F12,    IDM_SCREEN_CAPTURE },
};

bool D3DFEIsFileMenuText(const char* szText)
{
    // The whole string is compared, so "FILE" and "&file" match, but a title with a tab and
    // shortcut text, or with the ampersand elsewhere, does not.
    return lstrcmpiA(szText, "File") == 0 || lstrcmpiA(szText, "&File") == 0;
}

// With MF_POPUP the id parameter carries the pop-up's handle. The pop-up then belongs to hMenu and
// is destroyed along with it.
static void D3DFEAppendPopup(HMENU hMenu, HMENU hPopup, const char* szText)
{
    AppendMenuA(hMenu, MF_POPUP, (UINT_PTR)hPopup, szText);
}

static void D3DFEAppendSeparator(HMENU hMenu)
{
    AppendMenuA(hMenu, MF_SEPARATOR, 0, NULL);
}

// The flags imply MF_BYCOMMAND, so the entry is found by id wherever it stands. An id that is not
// in the menu changes nothing, which lets D3DFEUpdateMenus name entries that the build left out.
static void D3DFECheck(HMENU hMenu, UINT uId, bool bCheck)
{
    CheckMenuItem(hMenu, uId, bCheck ? MF_CHECKED : MF_UNCHECKED);
}

static void D3DFEEnable(HMENU hMenu, UINT uId, bool bEnable)
{
    EnableMenuItem(hMenu, uId, bEnable ? MF_ENABLED : MF_GRAYED);
}

// The entries of the application's File pop-ups come first in the shell's File pop-up;
// its sub-menus are shared, its plain items copied.
static void D3DFEMergeApplicationFileMenus(void)
{
    int nItems = GetMenuItemCount(D3DFE.hAppMenu);
    for (int i = 0; i < nItems; i++) {
        char szText[D3DFE_MENU_TEXT_SIZE];
        GetMenuStringA(D3DFE.hAppMenu, (UINT)i, szText, sizeof(szText), MF_BYPOSITION);
        if (!D3DFEIsFileMenuText(szText))
            continue;
        HMENU hAppFile = GetSubMenu(D3DFE.hAppMenu, i);
        // A plain item titled File has no sub-menu; the count is then -1 and the inner loop does
        // not run.
        int nFileItems = GetMenuItemCount(hAppFile);
        for (int k = 0; k < nFileItems; k++) {
            char szItem[D3DFE_MENU_TEXT_SIZE];
            GetMenuStringA(hAppFile, (UINT)k, szItem, sizeof(szItem), MF_BYPOSITION);
            HMENU hSub = GetSubMenu(hAppFile, k);
            // For a plain item the state word is reused as the append flags, so check marks,
            // graying and separators carry over together with the command id.
            if (hSub != NULL)
                D3DFEAppendPopup(D3DFE.hFileMenu, hSub, szItem);
            else
                AppendMenuA(D3DFE.hFileMenu, GetMenuState(hAppFile, (UINT)k, MF_BYPOSITION),
                            GetMenuItemID(hAppFile, k), szItem);
        }
        // Sets the merged entries apart from the shell's own, which D3DFEBuildMenus appends
        // afterwards.
        D3DFEAppendSeparator(D3DFE.hFileMenu);
    }
}

// Lists the adapters first, then the device types of the current adapter only. An adapter's id is
// its ordinal added to IDM_ADAPTER_FIRST, so adapter 1 gets 29811.
static void D3DFEBuildDevicesMenu(D3DFORMAT Format, BOOL bWindowed)
{
    D3DFE.hDevicesMenu = CreatePopupMenu();
    if (D3DFE.hDevicesMenu == NULL)
        OutputDebugStringA(
            "Tervane *WARNING* : Failed to create Devices menu in D3DFEBuildMenus().\n");
    D3DFEAppendPopup(D3DFE.hMainMenu, D3DFE.hDevicesMenu, "&Devices");
    for (int a = 0; a < nNumberOfAdapters; a++)
        AppendMenuA(D3DFE.hDevicesMenu, MF_STRING, IDM_ADAPTER_FIRST + a,
                    Adapter[a].D3DAdapterIdentifier.Description);
    D3DFEAppendSeparator(D3DFE.hDevicesMenu);

    UINT uAdapter = (UINT)D3DFE.nAdapter;
    if (D3DFE.lpD3D8->CheckDeviceType(uAdapter, D3DDEVTYPE_HAL, Format, Format, bWindowed) ==
        D3D_OK) {
        DWORD dwDevCaps = Adapter[D3DFE.nAdapter].D3DHALCaps.DevCaps;
        // A pure device needs hardware vertex processing, so its entry is nested in the TnL test
        // and can also be removed by preference. Plain HAL is listed whenever the HAL check
        // passes.
        if (dwDevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
            AppendMenuA(D3DFE.hDevicesMenu, MF_STRING, IDM_DEVICE_HAL_TNL, "HAL TnL");
            if ((dwDevCaps & D3DDEVCAPS_PUREDEVICE) && !(D3DFE.dwFlags & PREF_NO_PUREDEVICE))
                AppendMenuA(D3DFE.hDevicesMenu, MF_STRING, IDM_DEVICE_HAL_TNL_PURE,
                            "HAL TnL (PURE)");
        }
        AppendMenuA(D3DFE.hDevicesMenu, MF_STRING, IDM_DEVICE_HAL, "HAL");
    }
    if (D3DFE.lpD3D8->CheckDeviceType(uAdapter, D3DDEVTYPE_SW, Format, Format, bWindowed) ==
        D3D_OK)
        AppendMenuA(D3DFE.hDevicesMenu, MF_STRING, IDM_DEVICE_SW, "SW");
    if (D3DFE.lpD3D8->CheckDeviceType(uAdapter, D3DDEVTYPE_REF, Format, Format, bWindowed) ==
        D3D_OK)
        AppendMenuA(D3DFE.hDevicesMenu, MF_STRING, IDM_DEVICE_REF, "REF");
}

static void D3DFEBuildBufferingMenu(D3DFORMAT Format, BOOL bWindowed)
{
    HMENU hMenu = D3DFE.hBufferingMenu = CreatePopupMenu();
    if (hMenu == NULL)
        OutputDebugStringA(
            "Tervane *WARNING* : Failed to create Buffering menu in D3DFEBuildMenus().\n");
    D3DFEAppendPopup(D3DFE.hMainMenu, hMenu, "&Buffering");
    AppendMenuA(hMenu, MF_STRING, IDM_VSYNC, "&VSync\tF4");
    D3DFEAppendSeparator(hMenu);
    AppendMenuA(hMenu, MF_STRING, IDM_MULTISAMPLE_NONE, "No MultiSample");
    UINT uAdapter = (UINT)D3DFE.nAdapter;
    // Direct3D 8 numbers its multisample types by sample count, so n serves as type, label and id
    // offset alike: 4 samples gives id 39814. The highest id, 39826, stays below IDM_ZBUFFER.
    for (int n = 2; n <= 16; n++) {
        if (D3DFE.lpD3D8->CheckDeviceMultiSampleType(uAdapter, D3DFE.dwDeviceType, Format,
                                                     bWindowed, (D3DMULTISAMPLE_TYPE)n) != D3D_OK)
            continue;
        char szText[D3DFE_MENU_TEXT_SIZE];
        snprintf(szText, sizeof(szText), "MultiSample: %d Samples", n);
        AppendMenuA(hMenu, MF_STRING, IDM_MULTISAMPLE_NONE + n, szText);
    }
    D3DFEAppendSeparator(hMenu);

    DWORD dwFlags = D3DFE.dwFlags;
    // Either flag of a pair settles that choice in advance, so a group is offered only when both
    // of its flags are clear.
    bool bDepthGroup = !(dwFlags & (PREF_FORCE_ZBUFFER | PREF_LOCK_ZBUFFER));
    bool bCountGroup = !(dwFlags & (PREF_FORCE_DOUBLEBUFFER | PREF_FORCE_TRIPLEBUFFER));
    bool bClearGroup = !(dwFlags & (PREF_FORCE_CLEAR | PREF_FORCE_NOCLEAR));
    if (bDepthGroup) {
        AppendMenuA(hMenu, MF_STRING, IDM_ZBUFFER, "&Z Buffer\tF5");
        // Only formats usable as a depth-stencil surface with the current display format are
        // listed, so the entries can differ between adapters and display formats.
        for (const DepthFormatItem& item : DepthFormatItems)
            if (D3DFE.lpD3D8->CheckDeviceFormat(uAdapter, D3DFE.dwDeviceType, Format,
                                                D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                                item.Format) == D3D_OK)
                AppendMenuA(hMenu, MF_STRING, item.uId, item.szText);
    }
    if (bCountGroup) {
        D3DFEAppendSeparator(hMenu);
        AppendMenuA(hMenu, MF_STRING, IDM_DOUBLE_BUFFER, "&Double Buffer");
        if (!(dwFlags & PREF_NO_TRIPLEBUFFER))
            AppendMenuA(hMenu, MF_STRING, IDM_TRIPLE_BUFFER, "&Triple Buffer");
    }
    if (bClearGroup) {
        D3DFEAppendSeparator(hMenu);
        AppendMenuA(hMenu, MF_STRING, IDM_CLEAR, "&Clear\tF6");
    }
    // Nothing left to choose: the whole pop-up goes, VSync and multisampling included.
    if (!bDepthGroup && !bCountGroup && !bClearGroup) {
        // The pop-up was appended with its handle as id, so the handle finds it by command.
        // DeleteMenu also destroys the pop-up; the stored handle has to be cleared because
        // D3DFEUpdateMenus tests it before use.
        DeleteMenu(D3DFE.hMainMenu, (UINT)(UINT_PTR)hMenu, MF_BYCOMMAND);
        D3DFE.hBufferingMenu = NULL;
    }
}

static void D3DFEBuildModesMenu(void)
{
    D3DFE.hModesMenu = CreatePopupMenu();
    if (D3DFE.hModesMenu == NULL)
        OutputDebugStringA(
            "Tervane *WARNING* : Failed to create Modes menu in D3DFEBuildMenus().\n");
    D3DFEAppendPopup(D3DFE.hMainMenu, D3DFE.hModesMenu, "&Modes");
    // When full screen is forced there is nothing to toggle, so the entry and its separator are
    // left out.
    if (!(D3DFE.dwFlags & PREF_FORCE_FULLSCREEN)) {
        AppendMenuA(D3DFE.hModesMenu, MF_STRING, IDM_FULL_SCREEN, "&Full Screen\tAlt+Enter");
        D3DFEAppendSeparator(D3DFE.hModesMenu);
    }
    const AdapterInfo& info = Adapter[D3DFE.nAdapter];
    for (int m = 0; m < info.nNumberOfModes; m++) {
        const DisplayMode& mode = info.Mode[m];
        if ((D3DFE.dwFlags & PREF_MAX_WIDTH_1024) && mode.Width > 1024)
            continue;
        char szText[D3DFE_MENU_TEXT_SIZE];
        snprintf(szText, sizeof(szText), "%ux%ux%u", mode.Width, mode.Height,
                 (UINT)D3DFEFormatBitDepth(mode.Format));
        // The id holds the index in the adapter's mode list, not the position in the pop-up. If
        // mode 1 is skipped as too wide, modes 0 and 2 still get 49810 and 49812, and
        // D3DFEUpdateMenus can check them by the same index.
        AppendMenuA(D3DFE.hModesMenu, MF_STRING, IDM_MODE_FIRST + m, szText);
    }
}

static void D3DFEAppendApplicationMenus(void)
{
    int nItems = GetMenuItemCount(D3DFE.hAppMenu);
    for (int i = 0; i < nItems; i++) {
        char szText[D3DFE_MENU_TEXT_SIZE];
        GetMenuStringA(D3DFE.hAppMenu, (UINT)i, szText, sizeof(szText), MF_BYPOSITION);
        // The same test as in D3DFEMergeApplicationFileMenus, negated, so a pop-up goes either
        // into the shell's File menu or onto the bar, not both.
        if (!D3DFEIsFileMenuText(szText))
            D3DFEAppendPopup(D3DFE.hMainMenu, GetSubMenu(D3DFE.hAppMenu, i), szText);
    }
}

// The order of the calls is the order on the bar and within the File pop-up, so moving a call
// moves its entries. An application menu is optional.
int D3DFEBuildMenus(void)
{
    // Capability checks use the display format the device is being created for.
    BOOL bWindowed;
    D3DFORMAT Format = D3DFEDisplayFormat(D3DFE.nAdapter, D3DFE.bFullScreen, &bWindowed);

    D3DFE.hMainMenu = CreateMenu();
    if (D3DFE.hMainMenu == NULL)
        OutputDebugStringA("Tervane *WARNING* : Failed to create main menu in BuildMenus().\n");
    D3DFE.hFileMenu = CreatePopupMenu();
    if (D3DFE.hFileMenu == NULL)
        OutputDebugStringA("Tervane *WARNING* : Failed to create System menu in BuildMenus().\n");
    D3DFEAppendPopup(D3DFE.hMainMenu, D3DFE.hFileMenu, "&File");

    if (D3DFE.hAppMenu != NULL)
        D3DFEMergeApplicationFileMenus();
    if (D3DFE.b3DMenus) {
        AppendMenuA(D3DFE.hFileMenu, MF_STRING, IDM_HIDE_SHOW_MENU, "&Hide/Show menu\tF9");
        D3DFEAppendSeparator(D3DFE.hFileMenu);
    }
    AppendMenuA(D3DFE.hFileMenu, MF_STRING, IDM_SCREEN_CAPTURE, "&Screen capture\tF12");
    D3DFEAppendSeparator(D3DFE.hFileMenu);
    AppendMenuA(D3DFE.hFileMenu, MF_STRING, IDM_EXIT, "&Exit\tAlt+F4");

    D3DFEBuildDevicesMenu(Format, bWindowed);
    D3DFEBuildBufferingMenu(Format, bWindowed);
    D3DFEBuildModesMenu();
    if (D3DFE.hAppMenu != NULL)
        D3DFEAppendApplicationMenus();

    // With 3D menus the bar is built but not attached to the window. Otherwise SetMenu changes the
    // client area, which can send WM_SIZE during the call; bIgnoreSize is raised for just that
    // span and must drop again afterwards.
    if (!D3DFE.b3DMenus) {
        D3DFE.bIgnoreSize = 1;
        SetMenu(D3DFE.hWnd, D3DFE.hMainMenu);
        DrawMenuBar(D3DFE.hWnd);
        D3DFE.bIgnoreSize = 0;
    }
    return 1;
}

// Recomputes each state from D3DFE instead of tracking changes. CheckMenuItem does not clear
// neighbouring entries, so within a group of alternatives the unselected ones are unchecked
// explicitly.
void D3DFEUpdateMenus(void)
{
    HMENU hDevices = D3DFE.hDevicesMenu;
    for (int a = 0; a < nNumberOfAdapters; a++)
        D3DFECheck(hDevices, IDM_ADAPTER_FIRST + a, false);
    D3DFECheck(hDevices, IDM_ADAPTER_FIRST + D3DFE.nAdapter, true);
    bool bHal = D3DFE.dwDeviceType == D3DDEVTYPE_HAL;
    bool bTnL = D3DFE.bHardwareTnL != 0;
    bool bPure = D3DFE.bPureDevice != 0;
    // The three HAL conditions exclude one another: a pure TnL device checks only the PURE entry,
    // and a HAL device without TnL checks only plain HAL.
    D3DFECheck(hDevices, IDM_DEVICE_HAL_TNL, bHal && bTnL && !bPure);
    D3DFECheck(hDevices, IDM_DEVICE_HAL_TNL_PURE, bHal && bTnL && bPure);
    D3DFECheck(hDevices, IDM_DEVICE_HAL, bHal && !bTnL);
    D3DFECheck(hDevices, IDM_DEVICE_SW, D3DFE.dwDeviceType == D3DDEVTYPE_SW);
    D3DFECheck(hDevices, IDM_DEVICE_REF, D3DFE.dwDeviceType == D3DDEVTYPE_REF);

    HMENU hBuffering = D3DFE.hBufferingMenu;
    // NULL when the build removed the pop-up because the preferences left no group to choose from.
    if (hBuffering != NULL) {
        D3DFECheck(hBuffering, IDM_VSYNC, D3DFE.bVSync != 0);
        D3DFECheck(hBuffering, IDM_MULTISAMPLE_NONE, D3DFE.dwMultiSampleType == 0);
        for (int n = 2; n <= 16; n++)
            D3DFECheck(hBuffering, IDM_MULTISAMPLE_NONE + n, D3DFE.dwMultiSampleType == n);

        // The switch stays enabled even while the Z-buffer is off, since it is the way to turn it
        // back on. The format entries below are then unchecked and grayed, whatever dwDepthFormat
        // still holds.
        D3DFEEnable(hBuffering, IDM_ZBUFFER, true);
        D3DFECheck(hBuffering, IDM_ZBUFFER, D3DFE.bZBuffer != 0);
        for (const DepthFormatItem& item : DepthFormatItems) {
            D3DFECheck(hBuffering, item.uId, D3DFE.bZBuffer && item.Format == D3DFE.dwDepthFormat);
            D3DFEEnable(hBuffering, item.uId, D3DFE.bZBuffer != 0);
        }

        // Buffer counts only apply to full screen: a window always has one back buffer.
        bool bFull = D3DFE.bFullScreen != 0;
        D3DFEEnable(hBuffering, IDM_DOUBLE_BUFFER, bFull);
        D3DFEEnable(hBuffering, IDM_TRIPLE_BUFFER, bFull);
        // The names count the front buffer too: one back buffer is double buffering, two are
        // triple.
        D3DFECheck(hBuffering, IDM_DOUBLE_BUFFER, bFull && D3DFE.dwBackBufferCount == 1);
        D3DFECheck(hBuffering, IDM_TRIPLE_BUFFER, bFull && D3DFE.dwBackBufferCount == 2);

        D3DFECheck(hBuffering, IDM_CLEAR, D3DFE.bClear != 0);
    }

    HMENU hModes = D3DFE.hModesMenu;
    // The previously checked mode is not remembered, so all are cleared first. In a window none is
    // checked again.
    for (int m = 0; m < Adapter[D3DFE.nAdapter].nNumberOfModes; m++)
        D3DFECheck(hModes, IDM_MODE_FIRST + m, false);
    D3DFECheck(hModes, IDM_FULL_SCREEN, D3DFE.bFullScreen != 0);
    if (D3DFE.bFullScreen)
        D3DFECheck(hModes, IDM_MODE_FIRST + D3DFE.nMode, true);
}

// The shell's entries fill the first eight slots of AccelTable and the application's follow from
// index 8, so five application entries make a table of 13.
void D3DFEBuildAccelerators(void)
{
    for (int i = 0; i < D3DFE_SHELL_ACCELERATORS; i++)
        D3DFE.AccelTable[i] = ShellAccelerators[i];
    int n = 0;
    if (D3DFE.hAccel != NULL) {
        // With a NULL destination the call copies nothing and returns the number of entries.
        n = CopyAcceleratorTableA(D3DFE.hAccel, NULL, 0);
        // The limit covers both sets together. Past it the application's entries are dropped as a
        // whole, not just the surplus; a sum equal to the limit still fits.
        if (n + D3DFE_SHELL_ACCELERATORS > MAX_ACCELERATORS) {
            OutputDebugStringA("Tervane *WARNING* : Number of accelerators is too high : "
                               "disabling user accelerators\n");
            n = 0;
        } else if (n > 0) {
            n = CopyAcceleratorTableA(D3DFE.hAccel, &D3DFE.AccelTable[D3DFE_SHELL_ACCELERATORS], n);
        }
        if (n < 0)
            n = 0;
    }
    // The merged table takes the place of the application's handle. A further call would read it
    // as the application's own and add the shell's entries again, so hAccel must hold the
    // application's table on entry.
    D3DFE.hAccel = CreateAcceleratorTableA(D3DFE.AccelTable, D3DFE_SHELL_ACCELERATORS + n);
}
