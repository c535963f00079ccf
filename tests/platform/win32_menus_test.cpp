// Menus, accelerator tables, resources declared as data, the cursor, and the Win32
// failures a test injects.
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "video/headless/headless.h"
#include "win32/resources.h"
#include "win32_test_support.h"

namespace {

// A bar like the program's: File (Open, separator, Exit checked) and Devices, whose
// nine items push its count past the low nibble of the high byte.
struct TestMenus {
    // The bar owns both pop-ups once make_menus has attached them, so destroying the bar destroys
    // file and devices too, unless a test removes them first.
    HMENU bar;
    HMENU file;
    HMENU devices;
};

// Each call builds a fresh tree, so a test may change or destroy its menus freely. File uses ids 1
// and 2 and Devices 29810 to 29818, which lets tests search by command from the bar down.
TestMenus make_menus()
{
    TestMenus m{CreateMenu(), CreatePopupMenu(), CreatePopupMenu()};
    AppendMenuA(m.file, MF_STRING, 1, "&Open\tCtrl+O");
    AppendMenuA(m.file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(m.file, MF_STRING | MF_CHECKED, 2, "E&xit\tEsc");
    // Only i == 4 is grayed, giving id 29814 at position 4. The count of nine matters: 9 << 8 is
    // 0x900, which contains the 0x800 bit of MF_SEPARATOR, while three items give 0x300 and do
    // not.
    for (UINT i = 0; i < 9; i++)
        AppendMenuA(m.devices, MF_STRING | (i == 4 ? MF_GRAYED : 0), 29810 + i, "Device");
    // With MF_POPUP the third argument is a menu handle, not a command id. The order of these two
    // appends fixes File at position 0 and Devices at position 1, which the tests rely on.
    AppendMenuA(m.bar, MF_POPUP, (UINT_PTR)m.file, "&File");
    AppendMenuA(m.bar, MF_POPUP, (UINT_PTR)m.devices, "&Devices");
    return m;
}

TEST(Win32Menus, StructureQueries)
{
    const TestMenus m = make_menus();
    EXPECT_EQ(GetMenuItemCount(m.bar), 2);
    EXPECT_EQ(GetMenuItemCount(m.file), 3);
    // A bad handle gives -1, which keeps it apart from a valid menu with no items, whose count is
    // 0.
    EXPECT_EQ(GetMenuItemCount(nullptr), -1);
    EXPECT_EQ(GetSubMenu(m.bar, 0), m.file);
    EXPECT_EQ(GetSubMenu(m.bar, 1), m.devices);
    // Position 0 of File exists but opens nothing, while position 2 of the bar is past its end.
    // Both answer null.
    EXPECT_EQ(GetSubMenu(m.file, 0), nullptr);
    EXPECT_EQ(GetSubMenu(m.bar, 2), nullptr);

    struct IdCase {
        HMENU menu;
        int pos;
        UINT id;
    };
    // A pop-up item has no command id and answers 0xFFFFFFFF, the same value as a position past
    // the end. A separator does exist, so it answers its stored id, 0.
    const IdCase ids[] = {
        {m.bar, 0, 0xFFFFFFFFu}, {m.file, 0, 1},           {m.file, 1, 0},
        {m.file, 2, 2},          {m.file, 3, 0xFFFFFFFFu},
    };
    for (const IdCase& c : ids)
        EXPECT_EQ(GetMenuItemID(c.menu, c.pos), c.id) << c.pos;

    struct StateCase {
        HMENU menu;
        UINT item;
        UINT flags;
        UINT state;
    };
    // For a pop-up the item count sits in the high byte and the flags in the low byte: File gives
    // 0x300 | 0x10 = 0x310. An ordinary item gives flags alone, and a missing one gives all bits
    // set, so 0 means present with no flags.
    const StateCase states[] = {
        {m.bar, 0, MF_BYPOSITION, (3u << 8) | MF_POPUP},
        {m.bar, 1, MF_BYPOSITION, (9u << 8) | MF_POPUP},    // shows as MF_SEPARATOR too
        {m.file, 0, MF_BYPOSITION, 0},
        {m.file, 1, MF_BYPOSITION, MF_SEPARATOR},
        {m.file, 2, MF_BYPOSITION, MF_CHECKED},
        {m.bar, 29814, MF_BYCOMMAND, MF_GRAYED},          // found inside a pop-up
        {m.bar, 2, MF_BYPOSITION, 0xFFFFFFFFu},
        {m.bar, 77, MF_BYCOMMAND, 0xFFFFFFFFu},
    };
    for (const StateCase& c : states)
        EXPECT_EQ(GetMenuState(c.menu, c.item, c.flags), c.state) << c.item;
}

TEST(Win32Menus, GetMenuStringCopiesTruncatesAndMeasures)
{
    const TestMenus m = make_menus();
    char buffer[100];
    // The result counts characters without the terminator and includes the ampersand, so "&File"
    // is 5.
    EXPECT_EQ(GetMenuStringA(m.bar, 0, buffer, 100, MF_BYPOSITION), 5);
    EXPECT_STREQ(buffer, "&File");
    EXPECT_EQ(GetMenuStringA(m.file, 0, buffer, 100, MF_BYPOSITION), 12);
    EXPECT_STREQ(buffer, "&Open\tCtrl+O");
    // The size includes the terminator: room for 4 leaves 3 characters, and the result is the
    // number copied, not the full length of 12.
    EXPECT_EQ(GetMenuStringA(m.file, 0, buffer, 4, MF_BYPOSITION), 3);
    EXPECT_STREQ(buffer, "&Op");
    // A null buffer of size 0 asks for the length alone. The search starts at the bar and finds
    // the item inside File: "E&xit" is 5, the tab 1 and "Esc" 3.
    EXPECT_EQ(GetMenuStringA(m.bar, 2, nullptr, 0, MF_BYCOMMAND), 9)
        << "by command: item 2 is Exit";
    EXPECT_EQ(GetMenuStringA(m.file, 1, buffer, 100, MF_BYPOSITION), 0);
    EXPECT_STREQ(buffer, "");
    // The separator has just left the buffer empty, so it is filled again to prove that a failed
    // lookup writes an empty string itself.
    std::strcpy(buffer, "untouched?");
    EXPECT_EQ(GetMenuStringA(m.file, 9, buffer, 100, MF_BYPOSITION), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(Win32Menus, CheckAndEnableReturnThePreviousStateAndIgnoreAbsentItems)
{
    const TestMenus m = make_menus();
    // Exit starts checked, so the first call reports MF_CHECKED and the second, undoing it,
    // reports the unchecked state that the first one left.
    EXPECT_EQ(CheckMenuItem(m.bar, 2, MF_UNCHECKED), (DWORD)MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(m.bar, 2, MF_CHECKED), (DWORD)MF_UNCHECKED);
    // MF_BYCOMMAND is 0, so calls without a position flag search by id. Position 0 holds id 1,
    // which is how the next line finds the same item by command.
    EXPECT_EQ(CheckMenuItem(m.file, 0, MF_CHECKED | MF_BYPOSITION), (DWORD)MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(m.file, 1, MF_BYCOMMAND), (UINT)MF_CHECKED);
    // An absent item gives -1, since 0 already means "was unchecked".
    EXPECT_EQ(CheckMenuItem(m.file, 12345, MF_CHECKED), (DWORD)-1);
    EXPECT_EQ(EnableMenuItem(m.devices, 29814, MF_ENABLED), (BOOL)MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(m.devices, 29814, MF_GRAYED), (BOOL)MF_ENABLED);
    // Graying twice shows that the result is the state before the call and not a sign that
    // something changed.
    EXPECT_EQ(EnableMenuItem(m.devices, 29814, MF_GRAYED), (BOOL)MF_GRAYED);
    // Item 29814 lives in Devices. A search goes down from the given menu and not across to its
    // siblings, so File does not find it.
    EXPECT_EQ(EnableMenuItem(m.file, 29814, MF_GRAYED), -1);
    EXPECT_EQ(GetMenuState(m.devices, 4, MF_BYPOSITION), (UINT)MF_GRAYED);
}

TEST(Win32Menus, RemoveKeepsThePopupDeleteAndDestroyDestroyIt)
{
    TestMenus m = make_menus();
    // A pop-up item answers to its pop-up handle as a command id.
    ASSERT_TRUE(RemoveMenu(m.bar, (UINT)(uintptr_t)m.file, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(m.bar), 1);
    EXPECT_EQ(GetMenuItemCount(m.file), 3) << "a removed pop-up stays usable";
    // File goes back on at the end, so the bar now holds Devices at position 0 and File at
    // position 1. The deletion by position that follows depends on this.
    ASSERT_TRUE(AppendMenuA(m.bar, MF_POPUP, (UINT_PTR)m.file, "&File"));

    ASSERT_TRUE(DeleteMenu(m.bar, 0, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(m.devices), -1) << "a deleted pop-up is destroyed";
    EXPECT_FALSE(DeleteMenu(m.bar, 5, MF_BYPOSITION));

    // This adds a third level, bar to File to Nested, so destroying the bar has to recurse and not
    // just visit its direct pop-ups.
    HMENU nested = CreatePopupMenu();
    AppendMenuA(nested, MF_STRING, 7, "Inner");
    AppendMenuA(m.file, MF_POPUP, (UINT_PTR)nested, "Nested");
    // Never attached to the bar, this menu must survive the bar's destruction. Its count of 0
    // means alive and empty, against -1 for a destroyed one.
    HMENU detached = CreatePopupMenu();
    ASSERT_TRUE(DestroyMenu(m.bar));
    EXPECT_EQ(GetMenuItemCount(m.file), -1);
    EXPECT_EQ(GetMenuItemCount(nested), -1) << "destruction goes through every level";
    EXPECT_EQ(GetMenuItemCount(detached), 0);
    EXPECT_FALSE(DestroyMenu(m.bar)) << "a second destruction is refused, not a crash";
    // A destroyed handle is refused both as the menu to append to and, in the next call, as the
    // pop-up being appended to a live menu.
    EXPECT_FALSE(AppendMenuA(m.bar, MF_STRING, 1, "x"));
    EXPECT_FALSE(AppendMenuA(detached, MF_POPUP, (UINT_PTR)m.file, "dead pop-up"));
}

TEST(Win32Accelerators, TablesCopyAndDestroy)
{
    ACCEL entries[] = {
        {FALT | FVIRTKEY, VK_RETURN, 49809}, {FVIRTKEY, VK_ESCAPE, 19802}, {FVIRTKEY, VK_F2, 1}};
    HACCEL table = CreateAcceleratorTableA(entries, 3);
    ASSERT_NE(table, nullptr);
    // With a null destination the result is the size of the table. With a buffer it is the number
    // of entries copied.
    EXPECT_EQ(CopyAcceleratorTableA(table, nullptr, 0), 3);
    // Zeroed so that the third entry shows whether a request for two wrote past its count.
    ACCEL copy[3] = {};
    EXPECT_EQ(CopyAcceleratorTableA(table, copy, 2), 2);
    EXPECT_EQ(copy[0].fVirt, FALT | FVIRTKEY);
    EXPECT_EQ(copy[1].cmd, 19802);
    EXPECT_EQ(copy[2].cmd, 0) << "only the asked-for entries are written";
    EXPECT_EQ(CreateAcceleratorTableA(entries, 0), nullptr);
    EXPECT_EQ(CreateAcceleratorTableA(nullptr, 3), nullptr);
    EXPECT_TRUE(DestroyAcceleratorTable(table));
    EXPECT_FALSE(DestroyAcceleratorTable(table));
    // A destroyed table reports 0 entries, which no live table does here, because creating an
    // empty one is refused.
    EXPECT_EQ(CopyAcceleratorTableA(table, nullptr, 0), 0);
}

TEST(Win32Accelerators, MenuCommandsInitialiseTheMenuAndAreSwallowedWhenMinimised)
{
    HWND hWnd = make_active_window();
    const TestMenus m = make_menus();
    SetMenu(hWnd, m.bar);
    // 29811 belongs to an item in Devices and 600 to no menu item at all. That difference decides
    // which messages go with the command and whether a minimised window gets it.
    ACCEL entries[] = {{FVIRTKEY, VK_F2, 29811}, {FVIRTKEY, VK_F3, 600}};
    HACCEL table = CreateAcceleratorTableA(entries, 2);
    // Drops what creating the window recorded, so only messages caused by the key press are
    // compared.
    testkit_clear_recorded();
    testkit_key(VK_F2);
    testkit_pump(table, hWnd);
    EXPECT_EQ(recorded_among({WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND}),
              (std::vector<UINT>{WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND}));
    // wParam names the pop-up holding the item and lParam its position on the bar, where Devices
    // is at 1.
    EXPECT_EQ(recorded(WM_INITMENUPOPUP)[0].wParam, (WPARAM)m.devices);
    EXPECT_EQ(recorded(WM_INITMENUPOPUP)[0].lParam, 1);

    // Minimising sends messages of its own. They are pumped and cleared before the keys are
    // pressed.
    ShowWindow(hWnd, SW_MINIMIZE);
    testkit_pump();
    testkit_clear_recorded();
    testkit_key(VK_F2);
    testkit_key(VK_F3);
    testkit_pump(table, hWnd);
    const auto commands = recorded(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u) << "only the key without a menu item reaches a minimised window";
    EXPECT_EQ(LOWORD(commands[0].wParam), 600);
}

// [SECTION] Resources

const ResourceMenuItem kFileItems[] = {
    {MF_STRING, 19803, "&Capture\tF12", nullptr, 0},
    {MF_SEPARATOR, 0, nullptr, nullptr, 0},
    {MF_STRING | MF_GRAYED, 19802, "E&xit\tEsc", nullptr, 0},
};
// The last field is the length of the child array, written by hand here and in the tables below.
// Adding an item means raising the count with it, or the new item is left out.
const ResourceMenuItem kBarItems[] = {
    {MF_POPUP, 0, "&File", kFileItems, 3},
    {MF_STRING, 5, "&Help", nullptr, 0},
};
const ResourceMenu kMenus[] = {{"MENU", kBarItems, 2}};
const ACCEL kAccel[] = {{FVIRTKEY, VK_F12, 19803}, {FVIRTKEY, VK_ESCAPE, 19802}};
// Both tables share kAccel, but the second stops after one entry and is found by the number 7
// instead of a name.
const ResourceAccelTable kAccelTables[] = {{"ACCEL", kAccel, 2}, {MAKEINTRESOURCEA(7), kAccel, 1}};
// Only the first pixel is set and the rest are zero. The tests look at picture sizes, not at their
// contents.
const uint32_t kSmall[16 * 16] = {0xFF112233};
const uint32_t kLarge[32 * 32] = {0xFF445566};
const ResourceIconImage kIconImages[] = {{16, 16, kSmall}, {32, 32, kLarge}};
const ResourceIcon kIcons[] = {{"ICON", kIconImages, 2}};
const ResourceTables kResources = {kMenus, 1, kAccelTables, 2, kIcons, 1};

TEST(Win32Resources, LoadsTablesDeclaredAsData)
{
    win32_register_resources(&kResources);
    // The table says "MENU", so this lookup also shows that resource names match without regard to
    // case.
    HMENU bar = LoadMenuA(nullptr, "menu");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_NE(file, nullptr);
    // The loaded menu answers like one built by hand: three children and a pop-up flag, 0x310.
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), (3u << 8) | MF_POPUP);
    EXPECT_EQ(GetMenuItemID(file, 0), 19803u);
    EXPECT_EQ(GetMenuState(file, 19802, MF_BYCOMMAND), (UINT)MF_GRAYED);
    char text[100];
    GetMenuStringA(file, 2, text, 100, MF_BYPOSITION);
    EXPECT_STREQ(text, "E&xit\tEsc");
    EXPECT_EQ(GetMenuItemID(bar, 1), 5u);

    HACCEL accel = LoadAcceleratorsA(nullptr, "ACCEL");
    EXPECT_EQ(CopyAcceleratorTableA(accel, nullptr, 0), 2);
    EXPECT_EQ(CopyAcceleratorTableA(LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(7)), nullptr, 0),
              1);

    HICON icon = LoadIconA(nullptr, "ICON");
    ASSERT_NE(icon, nullptr);
    // A second load, in another case, must give the same handle and not a new icon.
    EXPECT_EQ(LoadIconA(nullptr, "icon"), icon);
    ASSERT_NE(win32_icon_resource(icon), nullptr);
    EXPECT_EQ(win32_icon_resource(icon)->count, 2);

    EXPECT_EQ(LoadMenuA(nullptr, "NOPE"), nullptr);
    EXPECT_EQ(LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(8)), nullptr);
    EXPECT_EQ(LoadIconA(nullptr, "NOPE"), nullptr);
}

TEST(Win32Resources, ClassIconReachesTheBackend)
{
    win32_register_resources(&kResources);
    HWND hWnd = make_recorded_window();
    EXPECT_EQ(headless_state().iconWidth, 0);
    // The result is the class's previous icon, 0 because none was set. The call itself must carry
    // the new icon to the backend, since nothing is pumped before the width is read.
    EXPECT_EQ(SetClassLongPtrA(hWnd, GCLP_HICON, (LONG_PTR)LoadIconA(nullptr, "ICON")), 0u);
    EXPECT_EQ(headless_state().iconWidth, 32) << "the picture nearest 32 pixels is chosen";
}

// [SECTION] Cursor

TEST(Win32Cursor, DisplayCounterDecidesVisibility)
{
    struct Step {
        BOOL show;
        int count;
        bool visible;
    };
    // The cursor shows while the counter is 0 or more. After two hides one show only reaches -1
    // and stays hidden; the next reaches 0. From 1, a single hide returns to 0 and the cursor is
    // still visible.
    const Step steps[] = {
        {FALSE, -1, false}, {FALSE, -2, false}, {TRUE, -1, false},
        {TRUE, 0, true},    {TRUE, 1, true},    {FALSE, 0, true},
    };
    EXPECT_EQ(testkit_cursor_display_count(), 0);
    for (const Step& s : steps) {
        EXPECT_EQ(ShowCursor(s.show), s.count);
        EXPECT_EQ(headless_state().cursorVisible, s.visible) << s.count;
    }
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
    // SetCursor answers the cursor it replaces: null at first, then the arrow when null is set.
    EXPECT_EQ(SetCursor(arrow), nullptr);
    EXPECT_EQ(SetCursor(nullptr), arrow);
    RECT clip{0, 0, 10, 10};
    ClipCursor(&clip);
    EXPECT_TRUE(testkit_cursor_clipped());
    ClipCursor(nullptr);
    EXPECT_FALSE(testkit_cursor_clipped());
}

// [SECTION] Injected failures

TEST(Win32Failures, EachInjectableCallFailsAsPlanned)
{
    // succeeds makes one attempt and tells whether it worked. It runs seven times for each case,
    // so it must be repeatable and clean up what would spoil the next attempt.
    struct Case {
        const char* name;
        TestkitWin32Call call;
        std::function<bool()> succeeds;
    };
    // Static, so the lambda that uses it needs no capture.
    static const ACCEL entry = {FVIRTKEY, VK_F2, 1};
    const Case cases[] = {
        {"RegisterClassA", TESTKIT_REGISTER_CLASS,
         [] {
             // Each attempt registers a new name, FailClass0, FailClass1 and so on, because
             // registering a name twice would fail for a reason of its own.
             static int n = 0;
             static std::string name;
             name = "FailClass" + std::to_string(n++);
             WNDCLASSA wc{};
             wc.lpfnWndProc = DefWindowProcA;
             wc.lpszClassName = name.c_str();
             return RegisterClassA(&wc) != 0;
         }},
        {"CreateWindowExA", TESTKIT_CREATE_WINDOW,
         [] { return make_recorded_window() != nullptr; }},
        {"CreateMenu", TESTKIT_CREATE_MENU, [] { return CreateMenu() != nullptr; }},
        {"CreatePopupMenu", TESTKIT_CREATE_POPUP_MENU, [] { return CreatePopupMenu() != nullptr; }},
        {"SetTimer", TESTKIT_SET_TIMER,
         [] { return SetTimer(win32_main_window(), 3, 100, nullptr) != 0; }},
        {"CreateAcceleratorTableA", TESTKIT_CREATE_ACCELERATOR_TABLE,
         [] { return CreateAcceleratorTableA(const_cast<ACCEL*>(&entry), 1) != nullptr; }},
        {"RegOpenKeyExA", TESTKIT_REG_OPEN_KEY,
         [] {
             HKEY key;
             const bool ok =
                 RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Windows", 0,
                               KEY_QUERY_VALUE, &key) == ERROR_SUCCESS;
             // A failed open yields no key to close.
             if (ok)
                 RegCloseKey(key);
             return ok;
         }},
        {"RegQueryValueExA", TESTKIT_REG_QUERY_VALUE,
         [] {
             HKEY key;
             // Opening is a different injectable call and still works here, so only the query
             // fails. The key is closed whatever the query answers, which the count at the end of
             // the test depends on.
             RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Windows", 0,
                           KEY_QUERY_VALUE, &key);
             DWORD value = 0, size = sizeof(value), type = 0;
             const bool ok = RegQueryValueExA(key, "CSDVersion", nullptr, &type, (LPBYTE)&value,
                                              &size) == ERROR_SUCCESS;
             RegCloseKey(key);
             return ok;
         }},
        {"GetVersionExA", TESTKIT_GET_VERSION,
         [] {
             OSVERSIONINFOA info{};
             // GetVersionExA reads this size to know which structure it was given, so it is set
             // before the call.
             info.dwOSVersionInfoSize = sizeof(info);
             return GetVersionExA(&info) != 0;
         }},
    };
    // The SetTimer case asks for the main window, so one is created before any failure is planned.
    make_recorded_window();
    for (const Case& c : cases) {
        testkit_fail_win32(c.call, 1, 2);   // one success, two failures, then success again
        EXPECT_TRUE(c.succeeds()) << c.name;
        EXPECT_FALSE(c.succeeds()) << c.name;
        EXPECT_FALSE(c.succeeds()) << c.name;
        EXPECT_TRUE(c.succeeds()) << c.name;
        // Without counts the failure starts at once and does not end by itself. Two attempts show
        // that it is not a single failure.
        testkit_fail_win32(c.call);
        EXPECT_FALSE(c.succeeds()) << c.name;
        EXPECT_FALSE(c.succeeds()) << c.name;
        // Zero failures cancels the plan. Left in place, a failing RegOpenKeyExA would spoil the
        // next case, which opens a key before it queries.
        testkit_fail_win32(c.call, 0, 0);
        EXPECT_TRUE(c.succeeds()) << c.name;
    }
    // Keys opened by the attempts whose query failed must have been closed as well.
    EXPECT_EQ(testkit_open_registry_keys(), 0);
}

}  // namespace
