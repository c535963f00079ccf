// Windows of the Win32 personality: the messages that creation, showing, moving, sizing,
// menu bars, minimising and destruction send, their order and their being sent inside
// the call; the frame metrics; what DefWindowProcA does for the keys and commands the
// program relies on; the binding of the program's window to the backend.
#include <climits>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "video/headless/headless.h"
#include "win32_test_support.h"

namespace {

// The cases fix the metrics behind all other numbers in these tests: a sizing frame is 4 pixels on
// each side, a fixed frame 3, a plain border 1, and the caption and the menu bar 19 each. For the
// first case the top is 100 - 4 - 19 - 19 = 58 and the bottom is 580 + 4 = 584; without the menu
// the top is 77.
TEST(Win32Frame, AdjustWindowRectAddsFrameCaptionAndMenu)
{
    struct Case {
        DWORD style;
        BOOL menu;
        RECT expected;              // for the client rectangle (100, 100) - (740, 580)
    };
    const Case cases[] = {
        {kProgramStyle, TRUE, {96, 58, 744, 584}},                   // +8 wide, +46 high
        {kProgramStyle, FALSE, {96, 77, 744, 584}},
        {kProgramStyle & ~WS_THICKFRAME, TRUE, {97, 59, 743, 583}},   // fixed frame
        {WS_POPUP | WS_BORDER, FALSE, {99, 99, 741, 581}},
        {WS_POPUP, FALSE, {100, 100, 740, 580}},
    };
    for (const Case& c : cases) {
        RECT r{100, 100, 740, 580};
        ASSERT_TRUE(AdjustWindowRect(&r, c.style, c.menu));
        EXPECT_EQ(r.left, c.expected.left) << std::hex << c.style;
        EXPECT_EQ(r.top, c.expected.top) << std::hex << c.style;
        EXPECT_EQ(r.right, c.expected.right) << std::hex << c.style;
        EXPECT_EQ(r.bottom, c.expected.bottom) << std::hex << c.style;
    }
}

// The recorded lists are compared without pumping the queue first, so a message that was posted
// instead of sent would be missing from them. The whole list has to match, which means an extra
// message fails the test just as a missing one does.
TEST(Win32Windows, CreationAndFirstShowSendTheirMessagesInOrder)
{
    struct Case {
        const char* name;
        DWORD style;
        std::vector<UINT> creation;
        std::vector<UINT> show;
    };
    // Showing the window also activates it, so the activation and focus messages sit between
    // WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED.
    const std::vector<UINT> activation = {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_ACTIVATEAPP,
                                          WM_NCACTIVATE, WM_ACTIVATE,          WM_SETFOCUS,
                                          WM_NCPAINT,    WM_ERASEBKGND,        WM_WINDOWPOSCHANGED};
    // A pop-up reports its size and position while it is being created. An overlapped window holds
    // both reports back until it is first shown, so they are expected here, after
    // WM_WINDOWPOSCHANGED.
    std::vector<UINT> overlappedShow = activation;
    overlappedShow.push_back(WM_SIZE);
    overlappedShow.push_back(WM_MOVE);
    // WM_GETMINMAXINFO is expected for the two styles that have a sizing frame; the fixed pop-up
    // lacks WS_THICKFRAME and starts with WM_NCCREATE.
    const Case cases[] = {
        {"pop-up",
         kProgramStyle,
         {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE},
         activation},
        {"overlapped",
         WS_OVERLAPPEDWINDOW,
         {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE},
         overlappedShow},
        {"fixed pop-up",
         WS_POPUP | WS_CAPTION,
         {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE},
         activation},
    };
    for (const Case& c : cases) {
        testkit_clear_recorded();
        HWND hWnd = make_recorded_window(c.style);
        ASSERT_NE(hWnd, nullptr) << c.name;
        EXPECT_EQ(testkit_recorded_ids(), c.creation) << c.name;
        // Drops the creation messages, so that the next comparison sees what ShowWindow sent and
        // nothing else.
        testkit_clear_recorded();
        // ShowWindow returns the earlier visibility, not success: FALSE for the hidden window
        // here, TRUE for the repeated call below.
        EXPECT_FALSE(ShowWindow(hWnd, SW_SHOW)) << c.name << ": it was hidden";
        EXPECT_EQ(testkit_recorded_ids(), c.show) << c.name;
        testkit_clear_recorded();
        EXPECT_TRUE(ShowWindow(hWnd, SW_SHOW)) << c.name;
        EXPECT_TRUE(testkit_recorded_ids().empty())
            << c.name << ": showing a shown window sends nothing";
        // The messages sent by the destruction are dropped by the clear at the top of the next
        // round.
        DestroyWindow(hWnd);
    }
}

// With the window at (100, 100) and 648 x 526 in size, the client width is 648 - 2 * 4 = 640 and
// the height 526 - 2 * 4 - 19 = 499. Its origin is (100 + 4, 100 + 4 + 19) = (104, 123). The
// messages, GetClientRect and ClientToScreen must all agree on these numbers.
TEST(Win32Windows, CreationReportsTheClientAreaOfTheFrame)
{
    HWND hWnd = make_recorded_window();
    const auto sizes = recorded(WM_SIZE);
    const auto moves = recorded(WM_MOVE);
    // These stop the test when a report is missing, because the lines below index the first
    // element.
    ASSERT_EQ(sizes.size(), 1u);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, (WPARAM)SIZE_RESTORED);
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(640, 499));   // 648 x 526 less frame and caption
    EXPECT_EQ(moves[0].lParam, MAKELPARAM(104, 123));
    RECT client;
    ASSERT_TRUE(GetClientRect(hWnd, &client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 499);
    POINT origin{0, 0};
    ClientToScreen(hWnd, &origin);
    EXPECT_EQ(origin.x, 104);
    EXPECT_EQ(origin.y, 123);
}

// Covers three ways for creation to fail: an unknown class, a procedure that answers -1 to
// WM_CREATE and one that answers FALSE to WM_NCCREATE. In each case the caller gets a null handle,
// and the two refusals also show how much of the normal teardown a half-made window goes through.
TEST(Win32Windows, CreationFailsCleanly)
{
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    // A procedure that refuses WM_CREATE destroys the window before CreateWindowExA returns.
    testkit_record_forward([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        return m == WM_CREATE ? -1 : DefWindowProcA(h, m, w, l);
    });
    EXPECT_EQ(make_recorded_window(), nullptr);
    // The window had passed WM_NCCREATE by the time it was refused, so it receives both teardown
    // messages, as a finished window would.
    EXPECT_EQ(recorded_among({WM_CREATE, WM_DESTROY, WM_NCDESTROY}),
              (std::vector<UINT>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
    // A failed window must not stay behind as the main window, or a later one could not take its
    // place.
    EXPECT_EQ(win32_main_window(), nullptr);

    // Without this the teardown messages of the first refusal would show up in the second
    // comparison.
    testkit_clear_recorded();
    testkit_record_forward([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        return m == WM_NCCREATE ? FALSE : DefWindowProcA(h, m, w, l);
    });
    EXPECT_EQ(make_recorded_window(), nullptr);
    // Refusing WM_NCCREATE ends creation before WM_CREATE is sent. WM_DESTROY is left out as well,
    // and WM_NCDESTROY is the single teardown message.
    EXPECT_EQ(recorded_among({WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}),
              (std::vector<UINT>{WM_NCCREATE, WM_NCDESTROY}));
    EXPECT_FALSE(headless_state().hasWindow);
}

// The shell raises a guard flag around its own SetWindowPos, SetMenu and ShowWindow
// calls; that only works when their WM_SIZE and WM_MOVE arrive inside the call.
bool g_guard = false;
// Each WM_SIZE or WM_MOVE together with the value g_guard had when the message reached the
// procedure.
std::vector<std::pair<TestkitMessage, bool>> g_reports;

// Copies the guard at the moment of arrival, since by the time the test looks at the reports the
// flag is down again. The default handling still runs for each message, so the window behaves
// normally.
LRESULT CALLBACK guarded_forward(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SIZE || msg == WM_MOVE)
        g_reports.push_back({TestkitMessage{hWnd, msg, wParam, lParam}, g_guard});
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

// Each case runs one call with the guard raised, then lowers it and pumps. A report sent inside
// the call carries true; one that was merely queued would arrive during the pump and carry false.
TEST(Win32Windows, SizeAndMoveArriveInsideTheCallThatCausedThem)
{
    struct Report {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    struct Case {
        const char* name;
        DWORD style;
        std::function<void(HWND, HMENU)> call;
        std::vector<Report> expected;
    };
    // The expected values follow from the frame: 808 - 8 = 800 by 627 - 27 = 600 for the resize,
    // (10 + 4, 20 + 23) = (14, 43) for the move, and 499 - 19 = 480 once a menu bar is set. The
    // order counts too: a resize reports WM_SIZE before WM_MOVE, minimising the other way round. A
    // call that changes nothing reports nothing.
    const Case cases[] = {
        {"SetWindowPos resize and move",
         kProgramStyle,
         [](HWND h, HMENU) {
             SetWindowPos(h, nullptr, 10, 20, 808, 627, SWP_SHOWWINDOW | SWP_NOZORDER);
         },
         {{WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600)}, {WM_MOVE, 0, MAKELPARAM(14, 43)}}},
        {"SetWindowPos move only",
         kProgramStyle,
         [](HWND h, HMENU) { SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
         {{WM_MOVE, 0, MAKELPARAM(4, 23)}}},
        {"SetWindowPos to the same rectangle",
         kProgramStyle,
         [](HWND h, HMENU) {
             SetWindowPos(h, nullptr, 100, 100, 648, 526, SWP_SHOWWINDOW | SWP_NOZORDER);
         },
         {}},
        {"SetMenu",
         kProgramStyle,
         [](HWND h, HMENU m) { SetMenu(h, m); },
         {{WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480)}}},
        {"first ShowWindow of an overlapped window",
         WS_OVERLAPPEDWINDOW,
         [](HWND h, HMENU) { ShowWindow(h, SW_SHOW); },
         {{WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 499)}, {WM_MOVE, 0, MAKELPARAM(104, 123)}}},
        {"ShowWindow minimise",
         kProgramStyle,
         [](HWND h, HMENU) { ShowWindow(h, SW_MINIMIZE); },
         {{WM_MOVE, 0, MAKELPARAM(-32000, -32000)}, {WM_SIZE, SIZE_MINIMIZED, 0}}},
    };
    testkit_record_forward(guarded_forward);
    for (const Case& c : cases) {
        HWND hWnd = make_recorded_window(c.style);
        // The bar is handed to each case so that the calls share one signature; the SetMenu case
        // is the one that uses it.
        HMENU bar = CreateMenu();
        AppendMenuA(bar, MF_STRING, 1, "&File");
        // Creating a pop-up has already reported a size and a move, which must not count towards
        // the call under test.
        g_reports.clear();
        g_guard = true;
        c.call(hWnd, bar);
        g_guard = false;
        // Pumped after the guard is lowered, so that a late report is still collected and then
        // fails both the count and the flag check.
        testkit_pump();
        // Has to stop the test on a mismatch, because the loop below indexes g_reports by the
        // length of the expected list.
        ASSERT_EQ(g_reports.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < c.expected.size(); i++) {
            EXPECT_TRUE(g_reports[i].second)
                << c.name << ": report " << i << " came after the call";
            EXPECT_EQ(g_reports[i].first.message, c.expected[i].message) << c.name << " " << i;
            EXPECT_EQ(g_reports[i].first.wParam, c.expected[i].wParam) << c.name << " " << i;
            EXPECT_EQ(g_reports[i].first.lParam, c.expected[i].lParam) << c.name << " " << i;
        }
        DestroyWindow(hWnd);
    }
}

// The menu bar takes its 19 pixels from the client area: the height goes from 499 to 480 and back
// to 499 when the bar is removed, while the outer rectangle stays the same.
TEST(Win32Windows, SetMenuChangesTheClientAreaNotTheWindow)
{
    HWND hWnd = make_active_window();
    HMENU bar = CreateMenu();
    RECT before, after, client;
    GetWindowRect(hWnd, &before);
    ASSERT_TRUE(SetMenu(hWnd, bar));
    GetWindowRect(hWnd, &after);
    GetClientRect(hWnd, &client);
    // RECT has no comparison operator, so the four edges are compared as vectors.
    EXPECT_EQ(std::vector<LONG>({after.left, after.top, after.right, after.bottom}),
              std::vector<LONG>({before.left, before.top, before.right, before.bottom}));
    EXPECT_EQ(client.bottom, 499 - 19);
    ASSERT_TRUE(SetMenu(hWnd, nullptr));
    GetClientRect(hWnd, &client);
    EXPECT_EQ(client.bottom, 499);
    // A count of 0 means that the menu still exists and is empty; a destroyed menu gives -1, as
    // the test of DestroyWindow expects.
    EXPECT_EQ(GetMenuItemCount(bar), 0) << "SetMenu(NULL) detaches the bar without destroying it";
}

// Sends the commands that the window menu would send and leaves the work to the default procedure.
// Minimising has to reach the window, the backend and the active state of the application
// together, and restoring has to undo all three.
TEST(Win32Windows, MinimiseAndRestoreThroughSystemCommands)
{
    HWND hWnd = make_active_window();
    SendMessageA(hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    TestkitWindow info;
    ASSERT_TRUE(testkit_window(hWnd, &info));
    EXPECT_TRUE(info.minimized);
    EXPECT_TRUE(headless_state().minimized);
    EXPECT_FALSE(win32_app_is_active());
    ASSERT_EQ(recorded(WM_ACTIVATEAPP).size(), 1u);
    EXPECT_EQ(recorded(WM_ACTIVATEAPP)[0].wParam, (WPARAM)FALSE);

    testkit_clear_recorded();
    SendMessageA(hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    // On restoring, the position and size are reported before the application is told that it is
    // active again, so a handler of WM_ACTIVATEAPP already finds the restored client area.
    EXPECT_EQ(recorded_among({WM_MOVE, WM_SIZE, WM_ACTIVATEAPP}),
              (std::vector<UINT>{WM_MOVE, WM_SIZE, WM_ACTIVATEAPP}));
    // The window returns to its old rectangle, so these are the same numbers that its creation
    // reported.
    EXPECT_EQ(recorded(WM_SIZE)[0].lParam, MAKELPARAM(640, 499));
    EXPECT_EQ(recorded(WM_MOVE)[0].lParam, MAKELPARAM(104, 123));
    EXPECT_EQ(recorded(WM_ACTIVATEAPP)[0].wParam, (WPARAM)TRUE);
    EXPECT_FALSE(headless_state().minimized);
    // The restored window is painted again.
    const auto msgs = testkit_pump();
    ASSERT_FALSE(msgs.empty());
    EXPECT_EQ(msgs.back().message, (UINT)WM_PAINT);
}

// Gives the window one of each thing that could outlive it: a menu with a pop-up, a running timer
// and a posted message. All of them have to be gone after DestroyWindow, and the dead handle has
// to be refused without a crash.
TEST(Win32Windows, DestroyWindowTearsEverythingDown)
{
    HWND hWnd = make_active_window();
    HMENU bar = CreateMenu();
    HMENU popup = CreatePopupMenu();
    AppendMenuA(bar, MF_POPUP, (UINT_PTR)popup, "&File");
    SetMenu(hWnd, bar);
    SetTimer(hWnd, 99, 10, nullptr);
    PostMessageA(hWnd, WM_USER, 0, 0);
    // SetMenu has just sent messages of its own, which would otherwise come before the teardown
    // sequence.
    testkit_clear_recorded();

    ASSERT_TRUE(DestroyWindow(hWnd));
    // The window is hidden and deactivated and loses the focus while it is still whole; WM_DESTROY
    // follows, and WM_NCDESTROY is the last message it gets.
    EXPECT_EQ(testkit_recorded_ids(), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED,
                                                         WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP,
                                                         WM_KILLFOCUS, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(GetMenuItemCount(bar), -1) << "the window's menu goes with it";
    EXPECT_EQ(GetMenuItemCount(popup), -1) << "and so do its pop-ups";
    EXPECT_FALSE(headless_state().hasWindow);
    // The clock is moved far beyond the timer's interval of 10, so a timer that was still alive
    // would be due when the queue is pumped.
    testkit_use_virtual_clock(0);
    testkit_advance_clock(1000);
    EXPECT_TRUE(testkit_pump().empty()) << "no queued message or timer outlives the window";
    // Calls on the stale handle fail quietly: DestroyWindow returns FALSE and SendMessageA returns
    // 0.
    EXPECT_FALSE(DestroyWindow(hWnd));
    EXPECT_EQ(SendMessageA(hWnd, WM_CLOSE, 0, 0), 0);
}

// The backend window exists from creation on but stays invisible until the window is shown. It
// follows the client area and not the outer size, so 328 x 266 becomes 328 - 8 = 320 by 266 - 27 =
// 239.
TEST(Win32Windows, ProgramWindowDrivesTheBackend)
{
    HWND hWnd = make_recorded_window();
    EXPECT_TRUE(headless_state().hasWindow);
    EXPECT_EQ(headless_state().clientWidth, 640);
    EXPECT_EQ(headless_state().clientHeight, 499);
    EXPECT_FALSE(headless_state().visible);
    HWND second = make_recorded_window();
    EXPECT_EQ(win32_main_window(), hWnd) << "only the first top-level window is bound";

    SetWindowTextA(hWnd, "New caption");
    EXPECT_EQ(headless_state().caption, "New caption");
    SetWindowPos(hWnd, nullptr, 0, 0, 328, 266, SWP_SHOWWINDOW | SWP_NOZORDER);
    EXPECT_TRUE(headless_state().visible);
    EXPECT_EQ(headless_state().clientWidth, 320);
    EXPECT_EQ(headless_state().clientHeight, 239);
    // Destroying a window that is not bound must leave the backend window of the first one alone.
    DestroyWindow(second);
    EXPECT_TRUE(headless_state().hasWindow);
}

// A left edge plus a width can pass the int range: INT_MAX - 10 + 100 does not fit. The test asks
// for rectangles that still have their edges in order and a client area that matches the frame,
// whether the window is created there, resized there or moved there from elsewhere. It doesn't fix
// the exact position that results.
TEST(Win32Windows, PositionsAndSizesNearTheIntLimitsGiveWellFormedRectangles)
{
    struct Case {
        const char* name;
        int x, y, cx, cy;
        bool keepsSize;             // the size is small enough to be kept as asked
    };
    const Case cases[] = {
        {"near the largest position", INT_MAX - 10, INT_MAX - 10, 100, 100, true},
        {"at the smallest position", INT_MIN, INT_MIN, 100, 100, true},
        {"int-sized at the smallest position", INT_MIN, INT_MIN, INT_MAX, INT_MAX, false},
        {"int-sized", 10, 10, INT_MAX, INT_MAX, false},
    };
    // An ASSERT that fails in here leaves the lambda and not the test, so the remaining cases
    // still run. The `how` text tells in the output which of the three paths failed.
    auto check = [](HWND hWnd, const Case& c, const char* how) {
        RECT window, client;
        ASSERT_TRUE(GetWindowRect(hWnd, &window));
        ASSERT_TRUE(GetClientRect(hWnd, &client));
        EXPECT_LE(window.left, window.right) << how << c.name;
        EXPECT_LE(window.top, window.bottom) << how << c.name;
        // A size of 100 must survive even when the position has to give way. An int-sized request
        // may be cut, so for it just the order of the edges and the client area are checked.
        if (c.keepsSize) {
            EXPECT_EQ(window.right - window.left, c.cx) << how << c.name;
            EXPECT_EQ(window.bottom - window.top, c.cy) << how << c.name;
        }
        // The client area is the window less its frame and caption.
        EXPECT_EQ(client.right, window.right - window.left - 8) << how << c.name;
        EXPECT_EQ(client.bottom, window.bottom - window.top - 27) << how << c.name;
    };
    // One window goes through all the cases, so each resize starts from the extreme rectangle that
    // the case before it left behind.
    HWND moved = make_recorded_window();
    for (const Case& c : cases) {
        HWND created = make_recorded_window(kProgramStyle, c.x, c.y, c.cx, c.cy);
        ASSERT_NE(created, nullptr) << c.name;
        check(created, c, "created ");
        DestroyWindow(created);
        ASSERT_TRUE(SetWindowPos(moved, nullptr, c.x, c.y, c.cx, c.cy, SWP_NOZORDER)) << c.name;
        check(moved, c, "sized ");
        // From one end of the range to the other without a size change.
        ASSERT_TRUE(SetWindowPos(moved, nullptr, c.x == INT_MIN ? INT_MAX : INT_MIN, c.y, 0, 0,
                                 SWP_NOZORDER | SWP_NOSIZE))
            << c.name;
        check(moved, c, "moved ");
    }

    RECT r{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    // Growing this rectangle without a limit would wrap: INT_MIN - 4 turns positive and INT_MAX +
    // 4 negative. The sign of each edge is therefore enough to show that no edge wrapped.
    ASSERT_TRUE(AdjustWindowRect(&r, kProgramStyle, TRUE));
    EXPECT_LT(r.left, 0);
    EXPECT_LT(r.top, 0);
    EXPECT_GT(r.right, 0);
    EXPECT_GT(r.bottom, 0);
}

TEST(Win32Windows, StyleIsStoredAtOnceAndTheFrameFollowsTheNextResize)
{
    HWND hWnd = make_active_window();
    // The new style is passed without WS_VISIBLE, yet the style read back below still has it: the
    // bit follows the real visibility of the window and not the value stored here. The returned
    // old style has it too, since the window was shown.
    const LONG previous = SetWindowLongA(hWnd, GWL_STYLE, (LONG)(kProgramStyle & ~WS_THICKFRAME));
    EXPECT_EQ((DWORD)previous, kProgramStyle | WS_VISIBLE);
    EXPECT_EQ((DWORD)GetWindowLongA(hWnd, GWL_STYLE),
              (kProgramStyle & ~WS_THICKFRAME) | WS_VISIBLE);
    RECT client;
    GetClientRect(hWnd, &client);
    EXPECT_EQ(client.right, 640) << "the frame is not recomputed yet";
    // Position, size and order are all excluded, so SWP_FRAMECHANGED alone makes the window
    // recompute its frame.
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    GetClientRect(hWnd, &client);
    // The fixed frame is 3 pixels instead of 4, so the client area grows to 648 - 6 = 642 by 526 -
    // 6 - 19 = 501 inside the same window.
    EXPECT_EQ(client.right, 642);
    EXPECT_EQ(client.bottom, 501);
}

// [SECTION] Default handling of keys and system commands

struct KeyCase {
    const char* name;
    std::function<void()> input;
    int keyMenus;                   // WM_SYSCOMMAND(SC_KEYMENU) expected
    bool closes;                    // the window is destroyed
};

// Releasing Alt asks for the menu only if nothing else happened while it was held: another key or
// a click cancels the request, but the auto-repeat of Alt itself does not. F10 does the same with
// a single tap. Alt+F4 goes through WM_SYSCOMMAND and WM_CLOSE to the destruction of the window,
// whereas F4 alone does nothing.
TEST(Win32DefWindowProc, AltF10AndAltF4)
{
    const KeyCase cases[] = {
        {"Alt tap", [] { testkit_key(VK_MENU); }, 1, false},
        {"F10 tap", [] { testkit_key(VK_F10); }, 1, false},
        {"Alt+Enter", [] { testkit_alt_key(VK_RETURN); }, 0, false},
        {"Alt with a click in between",
         [] {
             testkit_key_down(VK_MENU);
             testkit_mouse(VIDEO_EVENT_MOUSE_DOWN, 5, 5);
             testkit_mouse(VIDEO_EVENT_MOUSE_UP, 5, 5);
             testkit_key_up(VK_MENU);
         },
         0, false},
        {"Alt held with auto-repeat",
         [] {
             testkit_key_down(VK_MENU);
             testkit_key_down(VK_MENU, true);
             testkit_key_up(VK_MENU);
         },
         1, false},
        {"plain F4", [] { testkit_key(VK_F4); }, 0, false},
        {"Alt+F4", [] { testkit_alt_key(VK_F4); }, 0, true},
    };
    for (const KeyCase& c : cases) {
        HWND hWnd = make_active_window();
        c.input();
        testkit_pump();
        int keyMenus = 0;
        // The low four bits of a WM_SYSCOMMAND wParam belong to the system and are masked off
        // before comparing. An lParam of 0 means that no letter came with the request.
        for (const TestkitMessage& m : recorded(WM_SYSCOMMAND))
            keyMenus += (m.wParam & 0xFFF0) == SC_KEYMENU && m.lParam == 0;
        EXPECT_EQ(keyMenus, c.keyMenus) << c.name;
        EXPECT_EQ(!IsWindow(hWnd), c.closes) << c.name;
        if (c.closes) {
            EXPECT_EQ(recorded_among({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}),
                      (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}))
                << c.name;
        }
        // After Alt+F4 the window is already gone and this call just returns FALSE, so its result
        // is not checked.
        DestroyWindow(hWnd);
        testkit_clear_recorded();
    }
}

// Runs the menu loop twice, once through Alt and once through F10. The grayed command can't be
// taken, so the first loop is entered and left without opening a pop-up. In the second loop the
// pop-up that holds the command is initialised, and WM_COMMAND arrives after WM_EXITMENULOOP.
TEST(Win32DefWindowProc, KeyMenuRunsTheMenuLoopOnAWindowWithABar)
{
    HWND hWnd = make_active_window();
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 19802, "E&xit");
    AppendMenuA(file, MF_STRING | MF_GRAYED, 19803, "&Capture");
    AppendMenuA(bar, MF_POPUP, (UINT_PTR)file, "&File");
    SetMenu(hWnd, bar);
    testkit_clear_recorded();

    testkit_choose_menu_command(19803);   // grayed: cannot be chosen
    testkit_key(VK_MENU);
    testkit_choose_menu_command(19802);
    testkit_key(VK_F10);
    testkit_pump();
    EXPECT_EQ(recorded_among(
                  {WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_EXITMENULOOP, WM_COMMAND}),
              (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_EXITMENULOOP, WM_ENTERMENULOOP,
                                 WM_INITMENU, WM_INITMENUPOPUP, WM_EXITMENULOOP, WM_COMMAND}));
    const auto commands = recorded(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    // A high word of 0 marks a command that came from a menu; an accelerator would put 1 there.
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(19802, 0));
}

// The letter is looked up among the items of the bar alone. 'R' finds nothing, although
// "&Reference" sits in the second pop-up and "R&&D" on the bar, because the doubled ampersand is a
// literal one. A letter without a match beeps once and never enters the menu loop.
TEST(Win32DefWindowProc, AltWithALetterOpensThePopupOfThatMnemonic)
{
    struct MnemonicCase {
        const char* name;
        UINT key;
        int openedPosition;         // bar position of the WM_INITMENUPOPUP, -1 for none
        bool loop;                  // the menu loop ran
        int beeps;
    };
    const MnemonicCase cases[] = {
        {"first pop-up", 'F', 0, true, 0},
        {"second pop-up", 'D', 1, true, 0},
        {"no item has it", 'Q', -1, false, 1},
        {"a literal ampersand is no mnemonic", 'R', -1, false, 1},
    };
    for (const MnemonicCase& c : cases) {
        HWND hWnd = make_active_window();
        HMENU bar = CreateMenu();
        HMENU file = CreatePopupMenu();
        HMENU devices = CreatePopupMenu();
        AppendMenuA(file, MF_STRING, 19802, "E&xit");
        AppendMenuA(devices, MF_STRING, 19900, "&Reference");
        AppendMenuA(bar, MF_POPUP, (UINT_PTR)file, "&File");
        AppendMenuA(bar, MF_POPUP, (UINT_PTR)devices, "&Devices");
        AppendMenuA(bar, MF_STRING, 19901, "R&&D");
        SetMenu(hWnd, bar);
        // The difference is compared later, because beeps from earlier cases are still in the
        // counter.
        const int beepsBefore = testkit_message_beeps();
        testkit_clear_recorded();

        testkit_alt_key(c.key);
        testkit_pump();
        EXPECT_EQ(recorded(WM_ENTERMENULOOP).size(), c.loop ? 1u : 0u) << c.name;
        const auto popups = recorded(WM_INITMENUPOPUP);
        if (c.openedPosition < 0) {
            EXPECT_TRUE(popups.empty()) << c.name;
        } else {
            ASSERT_EQ(popups.size(), 1u) << c.name;
            // WM_INITMENUPOPUP carries the handle of the pop-up in wParam and its position on the
            // bar in the low word of lParam.
            EXPECT_EQ(popups[0].wParam, (WPARAM)GetSubMenu(bar, c.openedPosition)) << c.name;
            EXPECT_EQ(LOWORD(popups[0].lParam), c.openedPosition) << c.name;
        }
        EXPECT_EQ(testkit_message_beeps() - beepsBefore, c.beeps) << c.name;
        // The mnemonic opens the pop-up and chooses nothing in it.
        EXPECT_TRUE(recorded(WM_COMMAND).empty()) << c.name;
        DestroyWindow(hWnd);
    }
}

TEST(Win32DefWindowProc, CloseCommandOnAWindowAlreadyDestroyedIsHarmless)
{
    // The program's own SC_CLOSE handling destroys the window, then asks for the default.
    testkit_record_forward([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // DefWindowProcA is then called with a handle that is no longer valid. It must neither
        // destroy a second time nor send WM_CLOSE, which the counts below check.
        if (m == WM_SYSCOMMAND && (w & 0xFFF0) == SC_CLOSE)
            DestroyWindow(h);
        return DefWindowProcA(h, m, w, l);
    });
    HWND hWnd = make_active_window();
    SendMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(recorded(WM_DESTROY).size(), 1u);
    EXPECT_TRUE(recorded(WM_CLOSE).empty());

    testkit_record_forward(nullptr);
    HWND other = make_active_window();
    EXPECT_EQ(DefWindowProcA(other, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(IsWindow(other)) << "WM_CLOSE's default destroys the window";
}

// Events from the backend have to take the same path as a user action in the window. Minimising
// and restoring therefore go through WM_SYSCOMMAND, where the program can step in, before the size
// and the active state change; a mere change of focus sends WM_ACTIVATEAPP without a command.
TEST(Win32DefWindowProc, NativeEventsBecomeWhatTheUserActionWouldSend)
{
    HWND hWnd = make_active_window();
    testkit_input(VideoEvent{VIDEO_EVENT_FOCUS_LOST, 0, false, 0, 0});
    testkit_input(VideoEvent{VIDEO_EVENT_FOCUS_GAINED, 0, false, 0, 0});
    testkit_input(VideoEvent{VIDEO_EVENT_MINIMIZED, 0, false, 0, 0});
    testkit_input(VideoEvent{VIDEO_EVENT_RESTORED, 0, false, 0, 0});
    testkit_pump();
    std::vector<std::pair<UINT, WPARAM>> got;
    // Keeps three kinds of message in the order of arrival, with the system bits of the commands
    // masked off, so that the order across the kinds can be compared too.
    for (const TestkitMessage& m : testkit_recorded_messages())
        if (m.message == WM_ACTIVATEAPP || m.message == WM_SYSCOMMAND || m.message == WM_SIZE)
            got.push_back({m.message, m.message == WM_SYSCOMMAND ? (m.wParam & 0xFFF0) : m.wParam});
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_ACTIVATEAPP, FALSE}, {WM_ACTIVATEAPP, TRUE},          {WM_SYSCOMMAND, SC_MINIMIZE},
        {WM_SIZE, SIZE_MINIMIZED}, {WM_ACTIVATEAPP, FALSE},       {WM_SYSCOMMAND, SC_RESTORE},
        {WM_SIZE, SIZE_RESTORED}, {WM_ACTIVATEAPP, TRUE},
    };
    EXPECT_EQ(got, expected);

    testkit_input(VideoEvent{VIDEO_EVENT_CLOSE, 0, false, 0, 0});
    testkit_pump();
    EXPECT_FALSE(IsWindow(hWnd)) << "the close button closes through SC_CLOSE";
}

}  // namespace
