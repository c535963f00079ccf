// The message queue: what comes out of PeekMessageA and in which order, key and mouse
// messages made from input, character translation, accelerators, timers and the idle
// wait.
#include <gtest/gtest.h>
#include <windowsx.h>

#include "video/headless/headless.h"
#include "win32_test_support.h"

namespace {

TEST(Win32Queue, PaintComesAfterPostedMessagesAndStaysUntilValidated)
{
    HWND hWnd = make_recorded_window();
    ShowWindow(hWnd, SW_SHOW);          // leaves the window needing paint
    // Posted after the window already needs painting, yet both must come out first and in the
    // order posted.
    PostMessageA(hWnd, WM_USER + 1, 0, 0);
    PostMessageA(hWnd, WM_USER + 2, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_USER + 1);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_USER + 2);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_PAINT);
    // WM_PAINT is made from the window's state and not stored in the queue, so taking it out
    // leaves the reason for it in place and it comes back. A loop that never validates would not
    // run dry.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_PAINT) << "removing WM_PAINT does not validate the window";
    DispatchMessageA(&msg);             // DefWindowProcA validates
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(Win32Queue, QuitComesAfterPostedMessagesAndNoRemoveKeepsIt)
{
    HWND hWnd = make_recorded_window();
    // Quit is requested before WM_USER is posted, so the order below shows it is held back until
    // the posted messages are gone.
    PostQuitMessage(555);
    PostMessageA(hWnd, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_USER);
    // PM_NOREMOVE must leave WM_QUIT for the next call, which then takes it with its exit code.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_QUIT);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_QUIT);
    EXPECT_EQ(msg.wParam, (WPARAM)555);
    // Other messages may still turn up for the window; what must not happen is a second WM_QUIT.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_QUIT);
}

// A TIMERPROC is a plain function with no user data, so it reports its calls through these two
// globals.
int g_timerCalls = 0;
DWORD g_timerTick = 0;

// Accepts only timer 99. A test using it for another id would fail inside the callback.
void CALLBACK count_timer(HWND, UINT msg, UINT_PTR id, DWORD tick)
{
    EXPECT_EQ(msg, (UINT)WM_TIMER);
    EXPECT_EQ(id, (UINT_PTR)99);
    g_timerCalls++;
    g_timerTick = tick;
}

TEST(Win32Timers, TimerProcRunsOnlyFromDispatchWhenDueAndMissedPeriodsCoalesce)
{
    testkit_use_virtual_clock(16);
    // The window is active, so an empty PeekMessageA adds no idle wait that would move the clock
    // and blur the exact times below.
    HWND hWnd = make_active_window();
    // Clears set-up messages, so the first PeekMessageA can be expected to find nothing.
    testkit_pump();
    testkit_clear_recorded();
    ASSERT_NE(SetTimer(hWnd, 99, 2000, count_timer), 0u);
    MSG msg;
    // One millisecond short of the 2000 ms period. The next step of 1 makes the timer due exactly.
    testkit_advance_clock(1999);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

    testkit_advance_clock(1);
    PostMessageA(hWnd, WM_USER, 0, 0);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_USER) << "a due timer waits for the posted messages";
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    ASSERT_EQ(msg.message, (UINT)WM_TIMER);
    EXPECT_EQ(msg.wParam, (WPARAM)99);
    // The message carries the procedure's address in lParam, and DispatchMessageA calls it from
    // there.
    EXPECT_EQ(msg.lParam, (LPARAM)count_timer);
    EXPECT_EQ(g_timerCalls, 0) << "retrieving the message does not run the procedure";
    DispatchMessageA(&msg);
    EXPECT_EQ(g_timerCalls, 1);
    EXPECT_EQ(g_timerTick, GetTickCount());
    EXPECT_TRUE(recorded(WM_TIMER).empty()) << "the TIMERPROC replaces the window procedure";

    // 10000 ms covers five periods of 2000 ms, but being due is a state and not a count, so the
    // total rises from 1 to 2.
    testkit_advance_clock(10000);
    testkit_pump();
    EXPECT_EQ(g_timerCalls, 2) << "five missed periods give one WM_TIMER";

    ASSERT_TRUE(KillTimer(hWnd, 99));
    testkit_advance_clock(10000);
    testkit_pump();
    EXPECT_EQ(g_timerCalls, 2);
    // The timer is already gone, so killing it again reports failure.
    EXPECT_FALSE(KillTimer(hWnd, 99));

    // A WM_TIMER whose lParam is not a registered procedure is never called through.
    msg = MSG{hWnd, WM_TIMER, 7, (LPARAM)0x1234, 0, {0, 0}};
    // Calling through such an address would crash, so getting 0 back shows that the procedure was
    // looked up first.
    EXPECT_EQ(DispatchMessageA(&msg), 0);
}

TEST(Win32Timers, TimerWithoutProcedureReachesTheWindowAndResetReplaces)
{
    testkit_use_virtual_clock(16);
    HWND hWnd = make_active_window();
    SetTimer(hWnd, 5, 100, nullptr);
    // 60 ms pass, the timer is set again, and 60 more pass. Without the restart it would be due at
    // 100 of these 120 ms. With it only 60 count, and the 40 added later complete the period.
    testkit_advance_clock(60);
    SetTimer(hWnd, 5, 100, nullptr);    // restarts the period
    testkit_advance_clock(60);
    testkit_pump();
    EXPECT_TRUE(recorded(WM_TIMER).empty());
    testkit_advance_clock(40);
    testkit_pump();
    // Exactly one message: setting the same id again replaced the timer and did not add a second
    // one.
    ASSERT_EQ(recorded(WM_TIMER).size(), 1u);
    EXPECT_EQ(recorded(WM_TIMER)[0].wParam, (WPARAM)5);
}

// A backend that records its idle waits.
std::vector<uint32_t> g_waits;

TEST(Win32Queue, IdleWaitOnlyWhenNotDrawingAndNeverPastTheNextTimer)
{
    // A copy of the headless backend in which only the wait differs. The lambda captures nothing,
    // so the waits go to a global.
    VideoBackend recordingBackend = video_backend_headless;
    recordingBackend.wait_event = [](uint32_t ms) { g_waits.push_back(ms); };
    video_select(recordingBackend);
    testkit_use_virtual_clock(16);
    HWND hWnd = make_active_window();
    MSG msg;

    // Cleared before each PeekMessageA under test, so waits made during set-up or pumping do not
    // count.
    g_waits.clear();
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(g_waits.empty()) << "an active, visible window is drawing: no wait";

    ShowWindow(hWnd, SW_MINIMIZE);
    testkit_pump();
    g_waits.clear();
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    ASSERT_EQ(g_waits.size(), 1u);
    // With no timer running, an idle PeekMessageA waits 10 ms.
    EXPECT_EQ(g_waits[0], 10u);

    SetTimer(hWnd, 1, 1000, nullptr);
    // 3 ms remain of the 1000, less than the usual 10, so the wait must shrink to 3.
    testkit_advance_clock(997);
    g_waits.clear();
    // One call does it all: it finds nothing, waits 3 ms, sees the clock reach 1000 and returns
    // the timer message.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_TIMER)
        << "the virtual clock passed the wait, so the timer is due";
    ASSERT_EQ(g_waits.size(), 1u);
    EXPECT_EQ(g_waits[0], 3u);
    // Puts the plain backend back so that later tests do not use this one.
    video_select(video_backend_headless);
}

TEST(Win32Queue, IdleWaitOnAVirtualClockLetsTimeRunForAProgramThatDrawsNothing)
{
    VideoBackend quickBackend = video_backend_headless;
    // This wait returns at once and moves no clock, so any progress of virtual time must come from
    // the queue code.
    quickBackend.wait_event = [](uint32_t) {};
    video_select(quickBackend);
    testkit_use_virtual_clock(16);
    HWND hWnd = make_active_window();
    ShowWindow(hWnd, SW_MINIMIZE);
    testkit_pump();
    SetTimer(hWnd, 1, 1000, nullptr);
    const DWORD start = GetTickCount();
    // A minimised program presents nothing, so only its idle waits move the clock on.
    MSG msg{};
    // At 10 ms a wait, 1000 ms takes about 100 calls. The limit of 1000 is only there to end the
    // loop if the clock stands still.
    int peeks = 0;
    while (!(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_TIMER) &&
           peeks < 1000)
        peeks++;
    EXPECT_EQ(msg.message, (UINT)WM_TIMER) << "the timer never came due";
    // Time stops exactly at the timer's due moment, which also shows that each wait was added to
    // the clock in full.
    EXPECT_EQ(GetTickCount() - start, 1000u) << "the idle waits never go past the timer";
    video_select(video_backend_headless);
}

// [SECTION] Keys and mouse

TEST(Win32Input, KeyMessagesCarryTheirKindAndLParamBits)
{
    struct Expected {
        UINT message;
        WPARAM key;
        bool context;               // bit 29: Alt down
        bool previous;              // bit 30: key was down
        bool released;              // bit 31
    };
    HWND hWnd = make_active_window();
    testkit_key_down(VK_F2);
    // The second argument marks an auto-repeat: another key-down without a release, told apart by
    // bit 30.
    testkit_key_down(VK_F2, true);
    testkit_key_up(VK_F2);
    testkit_key(VK_F10);
    // Gives four messages: Alt down, Enter down, Enter up, Alt up. Alt's own release has bit 29
    // clear because Alt is no longer down by then. F10 is a system key even without Alt, so its
    // bit 29 is clear too.
    testkit_alt_key(VK_RETURN);
    const Expected expected[] = {
        {WM_KEYDOWN, VK_F2, false, false, false},   {WM_KEYDOWN, VK_F2, false, true, false},
        {WM_KEYUP, VK_F2, false, true, true},       {WM_SYSKEYDOWN, VK_F10, false, false, false},
        {WM_SYSKEYUP, VK_F10, false, true, true},   {WM_SYSKEYDOWN, VK_MENU, true, false, false},
        {WM_SYSKEYDOWN, VK_RETURN, true, false, false}, {WM_SYSKEYUP, VK_RETURN, true, true, true},
        {WM_SYSKEYUP, VK_MENU, false, true, true},
    };
    std::vector<MSG> keys;
    MSG msg;
    // The range leaves out paint and other messages but includes the character messages, which are
    // dropped so that only presses and releases are compared.
    while (PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
        if (msg.message != WM_CHAR && msg.message != WM_SYSCHAR)
            keys.push_back(msg);
    // Stops the test on a mismatch, because the loop below uses the same index for both lists.
    ASSERT_EQ(keys.size(), std::size(expected));
    for (size_t i = 0; i < keys.size(); i++) {
        // Cut to 32 unsigned bits, so that bit 31 is an ordinary bit and not a sign.
        const DWORD bits = (DWORD)keys[i].lParam;
        EXPECT_EQ(keys[i].hwnd, hWnd);
        EXPECT_EQ(keys[i].message, expected[i].message) << i;
        EXPECT_EQ(keys[i].wParam, expected[i].key) << i;
        EXPECT_EQ(LOWORD(bits), 1) << i << ": repeat count";
        EXPECT_EQ((bits >> 29) & 1, (DWORD)expected[i].context) << i;
        EXPECT_EQ((bits >> 30) & 1, (DWORD)expected[i].previous) << i;
        EXPECT_EQ((bits >> 31) & 1, (DWORD)expected[i].released) << i;
    }
}

TEST(Win32Input, TranslateMessagePostsCharactersAfterWhatIsQueued)
{
    struct Case {
        const char* name;
        std::vector<UINT> held;     // modifier keys held during the press
        UINT key;
        UINT charMessage;           // 0: no character
        WPARAM character;
    };
    // With Control a letter gives its place in the alphabet, so C is 3. With Alt the character
    // arrives as WM_SYSCHAR, in lower case because Shift is up.
    const Case cases[] = {
        {"letter", {}, 'Q', WM_CHAR, 'q'},
        {"shifted letter", {VK_SHIFT}, 'Q', WM_CHAR, 'Q'},
        {"control letter", {VK_CONTROL}, 'C', WM_CHAR, 3},
        {"digit", {}, '7', WM_CHAR, '7'},
        {"enter", {}, VK_RETURN, WM_CHAR, '\r'},
        {"escape", {}, VK_ESCAPE, WM_CHAR, 0x1B},
        {"function key", {}, VK_F2, 0, 0},
        {"arrow", {}, VK_LEFT, 0, 0},
        {"alt letter", {VK_MENU}, 'F', WM_SYSCHAR, 'f'},
    };
    HWND hWnd = make_active_window();
    for (const Case& c : cases) {
        for (UINT held : c.held)
            testkit_key_down(held);
        testkit_key_down(c.key);
        MSG msg;
        // Passes over the presses of the held modifiers until the tested key comes out, then stops
        // so that what was posted stays queued for the checks below.
        while (PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
            if (msg.wParam == c.key &&
                (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)) {
                // Posted between taking the key and translating it, so it must come out ahead of
                // the character.
                PostMessageA(hWnd, WM_USER, 0, 0);
                // True for any key message, even for F2 and the arrow, which produce no character.
                // The result cannot be used to tell whether one was posted.
                EXPECT_TRUE(TranslateMessage(&msg)) << c.name;
                break;
            }
        }
        PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
        EXPECT_EQ(msg.message, (UINT)WM_USER)
            << c.name << ": the character comes after messages already posted";
        // These stay 0 when no character arrives, matching the zeros in the table.
        UINT charMessage = 0;
        WPARAM character = 0;
        while (PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
            if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
                charMessage = msg.message;
                character = msg.wParam;
            }
        EXPECT_EQ(charMessage, c.charMessage) << c.name;
        EXPECT_EQ(character, c.character) << c.name;
        // Keys are released and the queue drained, or a held Shift or Alt would change the next
        // case.
        testkit_key_up(c.key);
        for (UINT held : c.held)
            testkit_key_up(held);
        testkit_pump();
    }
}

TEST(Win32Input, MouseMessagesUseClientCoordinatesAndMovesCoalesce)
{
    HWND hWnd = make_active_window();
    // Takes the cursor away, so finding the arrow at the end proves that the WM_SETCURSOR handling
    // put it back.
    SetCursor(nullptr);
    // Three moves with nothing between them become one at the last position, (30, -4). The moves
    // before and after the button press stay apart, so order around clicks is kept.
    testkit_mouse(VIDEO_EVENT_MOUSE_MOVE, 1, 1);
    testkit_mouse(VIDEO_EVENT_MOUSE_MOVE, 2, 2);
    testkit_mouse(VIDEO_EVENT_MOUSE_MOVE, 30, -4);
    testkit_mouse(VIDEO_EVENT_MOUSE_DOWN, 30, 40);
    testkit_mouse(VIDEO_EVENT_MOUSE_MOVE, 31, 41);
    testkit_mouse(VIDEO_EVENT_MOUSE_UP, 31, 41);
    for (const MSG& msg : testkit_pump())
        if (msg.message == WM_LBUTTONDOWN) {
            // The client point (30, 40) is reported as (134, 163) on the screen, while lParam
            // keeps client coordinates.
            EXPECT_EQ(msg.pt.x, 104 + 30) << "the message's cursor position is in screen pixels";
            EXPECT_EQ(msg.pt.y, 123 + 40);
        }
    std::vector<std::tuple<UINT, WPARAM, int, int>> got;
    // GET_X_LPARAM and GET_Y_LPARAM keep the sign. A plain HIWORD would turn -4 into 65532.
    for (const TestkitMessage& m : testkit_recorded_messages())
        if (m.message >= WM_MOUSEFIRST && m.message <= WM_LBUTTONUP)
            got.emplace_back(m.message, m.wParam, GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam));
    // wParam shows the buttons after the event: set on the press and the move while held, already
    // 0 on the release.
    const std::vector<std::tuple<UINT, WPARAM, int, int>> expected = {
        {WM_MOUSEMOVE, 0, 30, -4},
        {WM_LBUTTONDOWN, MK_LBUTTON, 30, 40},
        {WM_MOUSEMOVE, MK_LBUTTON, 31, 41},
        {WM_LBUTTONUP, 0, 31, 41},
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(testkit_recorded_messages().front().hwnd, hWnd);

    // Each mouse message inside the client area is preceded by WM_SETCURSOR, whose default
    // handling restores the class cursor.
    std::vector<std::pair<UINT, LPARAM>> cursorAsks;
    // Keeps lParam only for WM_SETCURSOR, where it holds the hit code and the mouse message about
    // to follow. Positions were compared above, so the others get 0.
    for (const TestkitMessage& m : testkit_recorded_messages())
        if (m.message == WM_SETCURSOR || (m.message >= WM_MOUSEFIRST && m.message <= WM_LBUTTONUP))
            cursorAsks.emplace_back(m.message, m.message == WM_SETCURSOR ? m.lParam : 0);
    // The first move is at y = -4, outside the client area, so no WM_SETCURSOR for it appears
    // here.
    const std::vector<std::pair<UINT, LPARAM>> expectedAsks = {
        {WM_MOUSEMOVE, 0},
        {WM_SETCURSOR, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)}, {WM_LBUTTONDOWN, 0},
        {WM_SETCURSOR, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)},   {WM_MOUSEMOVE, 0},
        {WM_SETCURSOR, MAKELPARAM(HTCLIENT, WM_LBUTTONUP)},   {WM_LBUTTONUP, 0},
    };
    EXPECT_EQ(cursorAsks, expectedAsks);
    EXPECT_EQ(testkit_cursor_shape(), LoadCursorA(nullptr, IDC_ARROW));
}

// [SECTION] Accelerators

TEST(Win32Accelerators, VirtualKeyEntriesMatchExactModifiers)
{
    // An entry without a modifier flag asks for that modifier to be up, so Alt+F2 and Ctrl+F2 must
    // not match the F2 entry.
    ACCEL table[] = {
        {FALT | FVIRTKEY, VK_RETURN, 100},
        {FVIRTKEY, VK_F2, 200},
        {FVIRTKEY | FSHIFT, VK_F3, 300},
        {FVIRTKEY, VK_ESCAPE, 400},
        {FVIRTKEY, VK_F10, 500},
    };
    struct Case {
        const char* name;
        std::vector<UINT> held;
        UINT key;
        int command;                // 0: not translated
    };
    const Case cases[] = {
        {"Alt+Enter", {VK_MENU}, VK_RETURN, 100},
        {"Enter alone", {}, VK_RETURN, 0},
        {"F2", {}, VK_F2, 200},
        {"Alt+F2", {VK_MENU}, VK_F2, 0},
        {"Ctrl+F2", {VK_CONTROL}, VK_F2, 0},
        {"Shift+F3", {VK_SHIFT}, VK_F3, 300},
        {"F3", {}, VK_F3, 0},
        {"Escape", {}, VK_ESCAPE, 400},
        {"F10, a system key without Alt", {}, VK_F10, 500},
    };
    make_active_window();
    // A second window takes the commands, which separates the target passed to
    // TranslateAcceleratorA from the window that receives the keys.
    HWND other = make_recorded_window();
    HACCEL accel = CreateAcceleratorTableA(table, (int)std::size(table));
    ASSERT_NE(accel, nullptr);
    for (const Case& c : cases) {
        for (UINT held : c.held)
            testkit_key_down(held);
        testkit_key_down(c.key);
        // Starts each case with an empty record, so the single WM_COMMAND counted below belongs to
        // this key press.
        testkit_clear_recorded();
        int translated = 0;
        bool dispatchedKey = false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Painting is dispatched apart, since WM_PAINT would keep coming back until the window
            // is validated and the loop would not end.
            if (msg.message == WM_PAINT) {
                DispatchMessageA(&msg);
                continue;
            }
            // The command goes to the window given, not to the key's window.
            if (TranslateAcceleratorA(other, accel, &msg)) {
                translated++;
                const auto commands = recorded(WM_COMMAND);
                ASSERT_EQ(commands.size(), 1u)
                    << c.name << ": sent before TranslateAcceleratorA returns";
                EXPECT_EQ(commands[0].hwnd, other) << c.name;
                // The high word is 1 for a command that comes from an accelerator. The low word is
                // the command id.
                EXPECT_EQ(commands[0].wParam, MAKEWPARAM(c.command, 1)) << c.name;
                continue;
            }
            // Compares with the tested key alone, so the press of a held modifier reaching the
            // window does not count.
            dispatchedKey = dispatchedKey || msg.wParam == c.key;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        EXPECT_EQ(translated, c.command ? 1 : 0) << c.name;
        // A key is either translated or dispatched, not both: with command 200 it must not reach
        // the window, with 0 it must.
        EXPECT_NE(dispatchedKey, c.command != 0) << c.name;
        testkit_key_up(c.key);
        for (UINT held : c.held)
            testkit_key_up(held);
        testkit_pump();
        // Checked after the release, because letting go of Alt is what would open the menu. In the
        // Alt+Enter case the accelerator used the key in between.
        EXPECT_TRUE(recorded(WM_SYSCOMMAND).empty())
            << c.name << ": a key taken by an accelerator opens no menu";
    }
}

TEST(Win32Accelerators, AutoRepeatTranslatesAgainAndOtherMessagesAreIgnored)
{
    ACCEL table[] = {{FVIRTKEY, VK_F2, 200}};
    HWND hWnd = make_active_window();
    HACCEL accel = CreateAcceleratorTableA(table, 1);
    testkit_key_down(VK_F2);
    testkit_key_down(VK_F2, true);
    testkit_key_up(VK_F2);
    // The result lists the messages the accelerator took as well as those dispatched: press,
    // repeat and release make 3. Both presses become commands, and only the release reaches the
    // window.
    const auto retrieved = testkit_pump(accel, hWnd);
    EXPECT_EQ(recorded(WM_COMMAND).size(), 2u);
    EXPECT_EQ(recorded(WM_KEYUP).size(), 1u);
    EXPECT_EQ(retrieved.size(), 3u);
    // wParam holds VK_F2 on purpose. Only the check on the message type keeps this from matching
    // the table's entry.
    MSG paint{hWnd, WM_PAINT, VK_F2, 0, 0, {0, 0}};
    EXPECT_EQ(TranslateAcceleratorA(hWnd, accel, &paint), 0);
    // A null table translates nothing and gives 0.
    EXPECT_EQ(TranslateAcceleratorA(hWnd, nullptr, &paint), 0);
}

}  // namespace
