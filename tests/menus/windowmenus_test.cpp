// The window menu bar for a given adapter, preference bits and application menu, its
// check marks and grayed states, and the merged accelerator table.
#include "tests/d3d/shell_fixture.h"

namespace {

// One line per item: "-" for a separator, "text >" for a pop-up, "text #id" otherwise.
std::vector<std::string> Items(HMENU hMenu)
{
    std::vector<std::string> out;
    // GetMenuItemCount gives -1 for a handle that is not a menu, so the loop body does not run and
    // the result is an empty list.
    int n = GetMenuItemCount(hMenu);
    for (int i = 0; i < n; i++) {
        char szText[100] = "";
        GetMenuStringA(hMenu, (UINT)i, szText, sizeof(szText), MF_BYPOSITION);
        // The pop-up test has to come before the separator test. For a pop-up, GetMenuState puts
        // the number of its items in bits 8 to 15, so a pop-up of eight items yields 0x0800, which
        // is MF_SEPARATOR.
        if (GetSubMenu(hMenu, i) != NULL)
            out.push_back(std::string(szText) + " >");
        else if (GetMenuState(hMenu, (UINT)i, MF_BYPOSITION) & MF_SEPARATOR)
            out.push_back("-");
        else
            out.push_back(std::string(szText) + " #" + std::to_string(GetMenuItemID(hMenu, i)));
    }
    return out;
}

// State flags of an item by command; an item the menu does not hold has none.
UINT State(HMENU hMenu, UINT id)
{
    // GetMenuState answers (UINT)-1 for an unknown command. That value has all bits set, so
    // passing it on would make a missing item look both checked and grayed.
    UINT state = GetMenuState(hMenu, id, MF_BYCOMMAND);
    return state == (UINT)-1 ? 0 : state;
}

// Also false for an item the menu does not hold, so EXPECT_FALSE on this does not prove that the
// item exists.
bool Checked(HMENU hMenu, UINT id)
{
    return (State(hMenu, id) & MF_CHECKED) != 0;
}

// As with Checked, a missing item gives false; a true result therefore proves the item is there as
// well as grayed.
bool Grayed(HMENU hMenu, UINT id)
{
    return (State(hMenu, id) & MF_GRAYED) != 0;
}

using Lines = std::vector<std::string>;

// Adds nothing to ShellTest; it only gives these tests a suite name of their own.
class MenuTest : public ShellTest {};

}  // namespace

TEST_F(MenuTest, BarHoldsTheFourShellPopupsAndIsAttachedUnlessMenusAre3D)
{
    Start();
    for (BOOL b3D : {0, 1}) {
        D3DFE.b3DMenus = b3D;
        // Detaches whatever the previous round attached, so that GetMenu below reports the result
        // of this build alone.
        SetMenu(D3DFE.hWnd, NULL);
        EXPECT_EQ(D3DFEBuildMenus(), 1);
        EXPECT_EQ(Items(D3DFE.hMainMenu),
                  (Lines{"&File >", "&Devices >", "&Buffering >", "&Modes >"}));
        Lines file = {"&Screen capture\tF12 #19803", "-", "&Exit\tAlt+F4 #19802"};
        // With 3D menus the File menu grows from three entries to five: the hide/show item and a
        // separator go in front, and the rest keeps its order.
        if (b3D)
            file.insert(file.begin(), {"&Hide/Show menu\tF9 #19805", "-"});
        EXPECT_EQ(Items(D3DFE.hFileMenu), file);
        // The bar is built in both rounds, but with b3DMenus set it exists only in hMainMenu and
        // the window stays without a menu.
        EXPECT_EQ(GetMenu(D3DFE.hWnd), b3D ? (HMENU)NULL : D3DFE.hMainMenu);
        EXPECT_EQ(D3DFE.bIgnoreSize, 0);
    }
}

// Two rules for merging hAppMenu: the entries of its File pop-up move into the shell's File menu,
// and its other pop-ups are appended to the bar after the shell's four.
TEST_F(MenuTest, ApplicationPopupsFollowAndItsFileEntriesLeadTheFileMenu)
{
    Start();
    HMENU hApp = CreateMenu();
    HMENU hFile = CreatePopupMenu();
    HMENU hRecent = CreatePopupMenu();
    AppendMenuA(hRecent, MF_STRING, 40100, "One");
    AppendMenuA(hFile, MF_POPUP, (UINT_PTR)hRecent, "&Recent");
    AppendMenuA(hFile, MF_SEPARATOR, 0, NULL);
    AppendMenuA(hFile, MF_STRING | MF_GRAYED, 40101, "&Open");
    HMENU hOptions = CreatePopupMenu();
    // The title has neither the ampersand nor the case of "&File", yet it must be taken for the
    // File menu; otherwise the bar below would end up with two of them.
    AppendMenuA(hApp, MF_POPUP, (UINT_PTR)hFile, "fILE");
    AppendMenuA(hApp, MF_POPUP, (UINT_PTR)hOptions, "&Options");
    D3DFE.hAppMenu = hApp;

    D3DFEBuildMenus();
    EXPECT_EQ(Items(D3DFE.hMainMenu),
              (Lines{"&File >", "&Devices >", "&Buffering >", "&Modes >", "&Options >"}));
    // Position 4 follows the shell's pop-ups at 0 to 3. The handle itself is compared, so the
    // application's own pop-up must be in the bar and not a copy of it.
    EXPECT_EQ(GetSubMenu(D3DFE.hMainMenu, 4), hOptions);
    // The application's own separator is kept at position 1, and a further one at position 3
    // divides its entries from the shell's.
    EXPECT_EQ(Items(D3DFE.hFileMenu),
              (Lines{"&Recent >", "-", "&Open #40101", "-", "&Screen capture\tF12 #19803", "-",
                     "&Exit\tAlt+F4 #19802"}));
    EXPECT_EQ(GetSubMenu(D3DFE.hFileMenu, 0), hRecent);
    // The grayed state has to move along with the item, not just its text and command.
    EXPECT_TRUE(Grayed(D3DFE.hFileMenu, 40101));
}

TEST_F(MenuTest, DevicesMenuOffersWhatTheAdapterCanDo)
{
    struct Case {
        const char* name;
        int adapter;            // 0 offers a pure device, 1 does not
        DWORD prefs;
        bool hal;               // the HAL check succeeds
        Lines devices;          // the items after the adapters and their separator
    };
    // The command numbers are fixed per device kind: when the pure entry 29821 drops out, HAL
    // stays 29822 and does not move up. Without HAL support only the reference device is left.
    const Case cases[] = {
        {"pure", 0, 0, true,
         {"HAL TnL #29820", "HAL TnL (PURE) #29821", "HAL #29822", "REF #29824"}},
        {"no pure caps", 1, 0, true, {"HAL TnL #29820", "HAL #29822", "REF #29824"}},
        {"pure refused", 0, PREF_NO_PUREDEVICE, true,
         {"HAL TnL #29820", "HAL #29822", "REF #29824"}},
        {"no HAL", 0, 0, false, {"REF #29824"}},
    };
    Start();
    for (const Case& c : cases) {
        testkit_d3d_adapter(c.adapter).hasHal = c.hal;
        D3DFE.nAdapter = c.adapter;
        // nMode is an index into the mode list of one adapter, so it has to change together with
        // nAdapter.
        D3DFE.nMode = Adapter[c.adapter].nDefaultMode;
        D3DFE.dwFlags = c.prefs;
        D3DFEBuildMenus();
        // Both adapters are listed whichever of them is current; only the device entries after the
        // separator depend on c.adapter.
        Lines expected = {"Lumavane tile renderer #29810", "Lumavane immediate renderer #29811",
                          "-"};
        expected.insert(expected.end(), c.devices.begin(), c.devices.end());
        EXPECT_EQ(Items(D3DFE.hDevicesMenu), expected) << c.name;
        D3DFEReleaseDirect3D();
        // Undoes the change to the model, since later cases may use the same adapter and expect
        // HAL to work.
        testkit_d3d_adapter(c.adapter).hasHal = true;
    }
}

TEST_F(MenuTest, BufferingMenuListsSupportedSamplesAndDepthFormatsInItsOrder)
{
    // Samples and depth formats are given in a different order from the one expected in the menu,
    // so a build that merely copied the adapter's order would fail. The model is set up before
    // Start.
    model.d3d.adapters[0].multiSampleTypes = {4, 2};
    model.d3d.adapters[0].depthFormats = {D3DFMT_D24S8, D3DFMT_D16, D3DFMT_D16_LOCKABLE};
    Start();
    D3DFEBuildMenus();
    // A multisample command is 39810 plus the sample count, so 2 samples give 39812 and 4 give
    // 39814. Depth formats have fixed commands that do not ascend in menu order: 39861, 39865,
    // 39864.
    EXPECT_EQ(Items(D3DFE.hBufferingMenu),
              (Lines{"&VSync\tF4 #39805", "-", "No MultiSample #39810",
                     "MultiSample: 2 Samples #39812", "MultiSample: 4 Samples #39814", "-",
                     "&Z Buffer\tF5 #39860", "Z-Buffer Z:16 (L) #39861", "Z-Buffer Z:16 #39865",
                     "Z-Buffer Z:24 S:8 #39864", "-", "&Double Buffer #39870",
                     "&Triple Buffer #39871", "-", "&Clear\tF6 #39872"}));
}

TEST_F(MenuTest, LockedChoicesLeaveTheirGroupsOut)
{
    struct Case {
        DWORD prefs;
        Lines tail;             // the items after the multisample separator
    };
    // A group disappears together with its separator. In the second case the double buffer item
    // stays although it is the only one of its group; in the third the forced triple buffer
    // removes the group altogether.
    const Case cases[] = {
        {PREF_LOCK_ZBUFFER,
         {"-", "&Double Buffer #39870", "&Triple Buffer #39871", "-", "&Clear\tF6 #39872"}},
        {PREF_FORCE_ZBUFFER | PREF_NO_TRIPLEBUFFER,
         {"-", "&Double Buffer #39870", "-", "&Clear\tF6 #39872"}},
        {PREF_FORCE_ZBUFFER | PREF_FORCE_TRIPLEBUFFER, {"-", "&Clear\tF6 #39872"}},
        {PREF_FORCE_ZBUFFER | PREF_FORCE_DOUBLEBUFFER | PREF_FORCE_CLEAR, {}},
    };
    model.d3d.adapters[0].depthFormats.clear();
    Start();
    for (const Case& c : cases) {
        D3DFE.dwFlags = c.prefs;
        D3DFEBuildMenus();
        Lines expected = {"&VSync\tF4 #39805", "-", "No MultiSample #39810", "MultiSample: 2 Samples #39812",
                          "MultiSample: 4 Samples #39814", "-"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        // An empty tail stands for no pop-up at all, so the common start in expected is not
        // compared in that case, even though the adapter still supports 2 and 4 samples.
        if (c.tail.empty()) {
            // Nothing left to choose: the whole pop-up is gone, VSync included.
            EXPECT_EQ(D3DFE.hBufferingMenu, (HMENU)NULL);
            EXPECT_EQ(Items(D3DFE.hMainMenu), (Lines{"&File >", "&Devices >", "&Modes >"}));
        } else {
            EXPECT_EQ(Items(D3DFE.hBufferingMenu), expected) << c.prefs;
        }
        D3DFEReleaseDirect3D();
    }
}

TEST_F(MenuTest, ModesMenuKeepsModeIndicesAsIdsAndHonoursTheWidthLimit)
{
    // The two lists run in opposite directions. The menu is expected in the order of the desktop
    // list, with depths of 32 and 16 bits matching the X8R8G8B8 and R5G6B5 modes of the adapter.
    model.desktop.modes = {{1280, 1024, 32, 60}, {1024, 768, 32, 60}, {640, 480, 16, 60}};
    model.d3d.adapters[0].modes = {{640, 480, 60, D3DFMT_R5G6B5},
                                   {1024, 768, 60, D3DFMT_X8R8G8B8},
                                   {1280, 1024, 60, D3DFMT_X8R8G8B8}};
    Start();
    D3DFEBuildMenus();
    EXPECT_EQ(Items(D3DFE.hModesMenu),
              (Lines{"&Full Screen\tAlt+Enter #49809", "-", "1280x1024x32 #49810",
                     "1024x768x32 #49811", "640x480x16 #49812"}));
    D3DFEReleaseDirect3D();
    // The width limit takes out 1280x1024, and forced full screen takes out the switch with its
    // separator. The remaining modes keep 49811 and 49812, so command minus 49810 is still the
    // mode index after filtering.
    D3DFE.dwFlags = PREF_MAX_WIDTH_1024 | PREF_FORCE_FULLSCREEN;
    D3DFEBuildMenus();
    EXPECT_EQ(Items(D3DFE.hModesMenu), (Lines{"1024x768x32 #49811", "640x480x16 #49812"}));
}

TEST_F(MenuTest, UpdateMarksTheDeviceKind)
{
    struct Case {
        D3DDEVTYPE type;
        DWORD tnl;
        BOOL pure;
        UINT checked;
    };
    // Any nonzero bHardwareTnL counts, as the plain 1 in the second case shows. The third case has
    // bPureDevice set without hardware TnL and must be marked as plain HAL.
    const Case cases[] = {
        {D3DDEVTYPE_HAL, D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0, IDM_DEVICE_HAL_TNL},
        {D3DDEVTYPE_HAL, 1, 1, IDM_DEVICE_HAL_TNL_PURE},
        {D3DDEVTYPE_HAL, 0, 1, IDM_DEVICE_HAL},
        {D3DDEVTYPE_REF, 0, 0, IDM_DEVICE_REF},
    };
    Start();
    D3DFEBuildMenus();
    // The menus are built once and updated four times, so each update must also clear the mark
    // left by the one before; hence all four items are checked in every round.
    for (const Case& c : cases) {
        D3DFE.dwDeviceType = c.type;
        D3DFE.bHardwareTnL = c.tnl;
        D3DFE.bPureDevice = c.pure;
        D3DFEUpdateMenus();
        for (UINT id :
             {IDM_DEVICE_HAL_TNL, IDM_DEVICE_HAL_TNL_PURE, IDM_DEVICE_HAL, IDM_DEVICE_REF})
            EXPECT_EQ(Checked(D3DFE.hDevicesMenu, id), id == c.checked)
                << id << " for " << c.checked;
        EXPECT_TRUE(Checked(D3DFE.hDevicesMenu, IDM_ADAPTER_FIRST));
        EXPECT_FALSE(Checked(D3DFE.hDevicesMenu, IDM_ADAPTER_FIRST + 1));
    }
}

TEST_F(MenuTest, UpdateInWindowModeGraysBufferingAndChecksNoMode)
{
    Start();
    D3DFE.bVSync = 0;
    D3DFE.bClear = 1;
    // Two back buffers mean triple buffering in full screen, but in a window neither buffer item
    // may carry a mark.
    D3DFE.dwBackBufferCount = 2;
    D3DFEBuildMenus();
    D3DFEUpdateMenus();
    HMENU hBuf = D3DFE.hBufferingMenu;
    EXPECT_FALSE(Checked(hBuf, IDM_VSYNC));
    EXPECT_TRUE(Checked(hBuf, IDM_MULTISAMPLE_NONE));
    EXPECT_TRUE(Checked(hBuf, IDM_CLEAR));
    EXPECT_FALSE(Checked(hBuf, IDM_ZBUFFER));
    for (UINT id : {IDM_DOUBLE_BUFFER, IDM_TRIPLE_BUFFER}) {
        EXPECT_TRUE(Grayed(hBuf, id));
        EXPECT_FALSE(Checked(hBuf, id));
    }
    // The formats the default adapter supports.
    for (UINT id : {IDM_ZBUFFER_D16_LOCKABLE, IDM_ZBUFFER_D32, IDM_ZBUFFER_D24S8, IDM_ZBUFFER_D16,
                    IDM_ZBUFFER_D24X8})
        EXPECT_TRUE(Grayed(hBuf, id)) << id;
    EXPECT_FALSE(Checked(D3DFE.hModesMenu, IDM_FULL_SCREEN));
    for (int m = 0; m < Adapter[0].nNumberOfModes; m++)
        EXPECT_FALSE(Checked(D3DFE.hModesMenu, IDM_MODE_FIRST + m)) << m;
}

TEST_F(MenuTest, UpdateInFullScreenChecksBufferingModeAndDepthFormat)
{
    model.d3d.adapters[0].multiSampleTypes = {2, 4};
    Start();
    D3DFE.bFullScreen = 1;
    D3DFE.dwBackBufferCount = 2;
    // D3DMULTISAMPLE_4_SAMPLES has the value 4, which added to IDM_MULTISAMPLE_NONE gives the item
    // expected to be checked below.
    D3DFE.dwMultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
    D3DFE.bZBuffer = 1;
    D3DFE.dwDepthFormat = D3DFMT_D24X8;
    D3DFEBuildMenus();
    D3DFEUpdateMenus();
    HMENU hBuf = D3DFE.hBufferingMenu;
    EXPECT_TRUE(Checked(hBuf, IDM_VSYNC));
    EXPECT_FALSE(Checked(hBuf, IDM_MULTISAMPLE_NONE));
    EXPECT_FALSE(Checked(hBuf, IDM_MULTISAMPLE_NONE + 2));
    EXPECT_TRUE(Checked(hBuf, IDM_MULTISAMPLE_NONE + 4));
    EXPECT_TRUE(Checked(hBuf, IDM_ZBUFFER));
    EXPECT_TRUE(Checked(hBuf, IDM_ZBUFFER_D24X8));
    EXPECT_FALSE(Checked(hBuf, IDM_ZBUFFER_D16));
    EXPECT_FALSE(Grayed(hBuf, IDM_ZBUFFER_D16));
    EXPECT_FALSE(Checked(hBuf, IDM_DOUBLE_BUFFER));
    EXPECT_TRUE(Checked(hBuf, IDM_TRIPLE_BUFFER));
    EXPECT_FALSE(Grayed(hBuf, IDM_DOUBLE_BUFFER));
    EXPECT_TRUE(Checked(D3DFE.hModesMenu, IDM_FULL_SCREEN));
    // Exactly one mode may be marked, the one whose index is nMode.
    for (int m = 0; m < Adapter[0].nNumberOfModes; m++)
        EXPECT_EQ(Checked(D3DFE.hModesMenu, IDM_MODE_FIRST + m), m == D3DFE.nMode) << m;

    // A depth format outside the seven leaves every format item unchecked.
    D3DFE.dwDepthFormat = (D3DFORMAT)82;      // a depth format without a menu item
    // Runs on the same menus, so the mark that D3DFMT_D24X8 received above has to be removed
    // again.
    D3DFEUpdateMenus();
    for (UINT id = IDM_ZBUFFER_D16_LOCKABLE; id <= IDM_ZBUFFER_D24X4S4; id++)
        EXPECT_FALSE(Checked(hBuf, id)) << id;
}

// With every CreatePopupMenu call failing, the build still returns 1 and warns exactly once for
// each of the four pop-ups.
TEST_F(MenuTest, FailedPopupsAreReportedAndBuildingGoesOn)
{
    Start();
    testkit_fail_win32(TESTKIT_CREATE_POPUP_MENU);
    EXPECT_EQ(D3DFEBuildMenus(), 1);
    std::string text = testkit_debug_text();
    for (const char* line :
         {"Tervane *WARNING* : Failed to create System menu in BuildMenus().\n",
          "Tervane *WARNING* : Failed to create Devices menu in D3DFEBuildMenus().\n",
          "Tervane *WARNING* : Failed to create Buffering menu in D3DFEBuildMenus().\n",
          "Tervane *WARNING* : Failed to create Modes menu in D3DFEBuildMenus().\n"})
        EXPECT_EQ(CountOf(text, line), 1) << line;
    // There is nothing to compare here: updating and releasing just have to get through without
    // the pop-ups.
    D3DFEUpdateMenus();
    D3DFEReleaseDirect3D();
}

namespace {

// The accelerator table of the running shell.
std::vector<ACCEL> AccelEntries()
{
    // Called with a NULL buffer, CopyAcceleratorTableA returns the number of entries, which sizes
    // the vector for the second call. Without a valid table the count is 0 and the vector is
    // empty.
    int n = CopyAcceleratorTableA(D3DFE.hAccel, NULL, 0);
    std::vector<ACCEL> entries((size_t)n);
    CopyAcceleratorTableA(D3DFE.hAccel, entries.data(), n);
    return entries;
}

}  // namespace

TEST_F(MenuTest, AcceleratorsAreTheShellsEightThenTheApplications)
{
    struct Case {
        int appEntries;         // -1: no application table
        int total;
        bool warning;
    };
    const char kWarning[] =
        "Tervane *WARNING* : Number of accelerators is too high : disabling user accelerators\n";
    Start();
    // The cases sit on both sides of the limit of 50 entries: 8 + 42 = 50 still fits, while 8 + 43
    // = 51 drops the whole application table and leaves the shell's 8.
    for (const Case& c : {Case{-1, 8, false}, Case{42, 50, false}, Case{43, 8, true}}) {
        // The debug text grows from round to round; its length so far marks where this round's
        // output begins.
        std::string before = testkit_debug_text();
        // hAccel is input and output at once: the application's table goes in, or NULL for none,
        // and the merged table is read back from it.
        D3DFE.hAccel = NULL;
        if (c.appEntries >= 0) {
            std::vector<ACCEL> app;
            // Keys repeat after 26 entries, but the commands 40000 + i are unique, so an entry can
            // be identified by its command.
            for (int i = 0; i < c.appEntries; i++)
                app.push_back({FVIRTKEY, (WORD)('A' + i % 26), (WORD)(40000 + i)});
            D3DFE.hAccel = CreateAcceleratorTableA(app.data(), c.appEntries);
        }
        D3DFEBuildAccelerators();
        std::vector<ACCEL> entries = AccelEntries();
        // This has to be an ASSERT, because the loop below indexes entries 0 to 7 without a check
        // of its own.
        ASSERT_EQ((int)entries.size(), c.total) << c.appEntries;
        const ACCEL shell[8] = {
            {FALT | FVIRTKEY, VK_RETURN, IDM_FULL_SCREEN}, {FVIRTKEY, VK_ESCAPE, IDM_EXIT},
            {FVIRTKEY, VK_TAB, IDM_SHOW_STATS},            {FVIRTKEY, VK_F9, IDM_HIDE_SHOW_MENU},
            {FVIRTKEY, VK_F4, IDM_VSYNC},                  {FVIRTKEY, VK_F5, IDM_ZBUFFER},
            {FVIRTKEY, VK_F6, IDM_CLEAR},                  {FVIRTKEY, VK_F12, IDM_SCREEN_CAPTURE},
        };
        for (int i = 0; i < 8; i++) {
            EXPECT_EQ(entries[i].fVirt, shell[i].fVirt) << i;
            EXPECT_EQ(entries[i].key, shell[i].key) << i;
            EXPECT_EQ(entries[i].cmd, shell[i].cmd) << i;
        }
        if (c.total > 8) {
            // Index 8 is the first entry after the shell's; index 49 is the last of 42, with
            // command 40000 + 41.
            EXPECT_EQ(entries[8].cmd, 40000);
            EXPECT_EQ(entries[49].cmd, 40041);
        }
        EXPECT_EQ(CountOf(testkit_debug_text().substr(before.size()), kWarning), c.warning ? 1 : 0);
    }
}

TEST_F(MenuTest, WindowOnAnUnlistedDesktopOffersWhatTheSafeModeOffers)
{
    model = DefaultModel(1024, 768, 24);        // the adapters list 16 and 32 bits only
    Start();
    EXPECT_EQ(D3DFEBuildMenus(), 1);
    EXPECT_EQ(Items(D3DFE.hDevicesMenu),
              (Lines{"Lumavane tile renderer #29810", "Lumavane immediate renderer #29811", "-",
                     "HAL TnL #29820", "HAL TnL (PURE) #29821", "HAL #29822", "REF #29824"}));
    // Asks only whether the item exists; its state does not matter, since in a window the format
    // items are grayed.
    EXPECT_NE(GetMenuState(D3DFE.hBufferingMenu, IDM_ZBUFFER_D16, MF_BYCOMMAND), (UINT)-1);
}
