// Test kit, Win32 part: reads and scripts the personality's records.
#include "testkit/testkit_win32.h"

#include "win32/internal.h"
#include "win32/w32_state.h"

namespace {

// Scripts the Win32 layer and reads its records for tests. Input helpers queue events,
// testkit_pump runs the resulting messages through the usual loop, and testkit_recording_wndproc
// keeps what a window receives. That procedure and the functions that read or clear its messages
// share one recorder for the whole process, so messages pile up across windows until cleared.
struct TestkitRecorder {
    std::vector<TestkitMessage> messages;
    WNDPROC forward = nullptr;
};

TestkitRecorder& recorder()
{
    // Created on first use and kept until the process ends.
    static TestkitRecorder r;
    return r;
}

constexpr size_t TESTKIT_PUMP_LIMIT = 1000;   // a window that never validates stops here

}  // namespace

std::string testkit_debug_text(void)
{
    return w32_records().debugText;
}

std::vector<std::string> testkit_debug_lines(void)
{
    return w32_records().debugLines;
}

void testkit_record_debug_output(bool record)
{
    win32_record_debug_output(record);
}

std::vector<TestkitMessageBox> testkit_message_boxes(void)
{
    std::vector<TestkitMessageBox> boxes;
    for (const W32MessageBoxRecord& r : w32_records().messageBoxes)
        boxes.push_back(TestkitMessageBox{r.owner, r.caption, r.text, r.style, r.answer});
    return boxes;
}

void testkit_answer_message_boxes(const std::vector<int>& answers)
{
    auto& queue = w32_records().scriptedAnswers;
    // Appended, so answers left over from an earlier call are still used first.
    queue.insert(queue.end(), answers.begin(), answers.end());
}

int testkit_message_beeps(void)
{
    return w32_records().messageBeeps;
}

void testkit_input(const VideoEvent& event)
{
    win32_queue_input(event);
}

void testkit_key_down(UINT virtualKey, bool repeat)
{
    win32_queue_input(VideoEvent{VIDEO_EVENT_KEY_DOWN, virtualKey, repeat, 0, 0});
}

void testkit_key_up(UINT virtualKey)
{
    win32_queue_input(VideoEvent{VIDEO_EVENT_KEY_UP, virtualKey, false, 0, 0});
}

void testkit_key(UINT virtualKey)
{
    testkit_key_down(virtualKey);
    testkit_key_up(virtualKey);
}

void testkit_alt_key(UINT virtualKey)
{
    // The key's press and release must both lie between Alt down and Alt up; the queue gets four
    // events in that order.
    testkit_key_down(VK_MENU);
    testkit_key(virtualKey);
    testkit_key_up(VK_MENU);
}

void testkit_mouse(VideoEventType type, int x, int y)
{
    win32_queue_input(VideoEvent{type, 0, false, x, y});
}

void testkit_choose_menu_command(UINT id)
{
    w32_records().menuChoices.push_back(id);
}

bool testkit_window(HWND hWnd, TestkitWindow* info)
{
    const W32Window* w = w32_window(hWnd);
    if (!w || !info)
        return false;
    // Both tests are needed: a window can still be the focus window while the application is
    // inactive, and it is then reported as not active.
    const bool active = win32_app_is_active() && w32_focus_window() == hWnd;
    *info = TestkitWindow{w->rect,    w->client, (DWORD)GetWindowLongA(hWnd, GWL_STYLE),
                          w->visible, w->minimized, active, w->text, w->menu};
    return true;
}

LRESULT CALLBACK testkit_recording_wndproc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Recorded before it is handled, so messages sent from inside the handler come after the one
    // that caused them.
    recorder().messages.push_back(TestkitMessage{hWnd, msg, wParam, lParam});
    if (recorder().forward)
        return recorder().forward(hWnd, msg, wParam, lParam);
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

void testkit_record_forward(WNDPROC next)
{
    recorder().forward = next;
}

const std::vector<TestkitMessage>& testkit_recorded_messages(void)
{
    // A reference to the live list: it grows with further messages and is emptied by
    // testkit_clear_recorded. testkit_recorded_ids returns a separate copy.
    return recorder().messages;
}

std::vector<UINT> testkit_recorded_ids(void)
{
    std::vector<UINT> ids;
    for (const TestkitMessage& m : recorder().messages)
        ids.push_back(m.message);
    return ids;
}

void testkit_clear_recorded(void)
{
    // The forward procedure stays set; only the messages go.
    recorder().messages.clear();
}

std::vector<MSG> testkit_pump(HACCEL accelerators, HWND accelWindow)
{
    std::vector<MSG> retrieved;
    MSG msg;
    // The size is tested first, so at the limit no further message is taken off the queue and
    // lost.
    while (retrieved.size() < TESTKIT_PUMP_LIMIT && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        retrieved.push_back(msg);
        // WM_QUIT is in the result but is neither translated nor dispatched.
        if (msg.message == WM_QUIT)
            break;
        // A message used up by an accelerator must not be dispatched as well, or the key would act
        // twice. It still counts among the retrieved ones.
        if (accelerators && TranslateAcceleratorA(accelWindow, accelerators, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return retrieved;
}

int testkit_cursor_display_count(void)
{
    return w32_cursor().displayCount;
}

HCURSOR testkit_cursor_shape(void)
{
    return w32_cursor().current;
}

bool testkit_cursor_clipped(void)
{
    return w32_cursor().clipped;
}

void testkit_use_virtual_clock(uint32_t frameTimeMs)
{
    win32_clock_use_virtual(frameTimeMs);
}

void testkit_advance_clock(uint32_t ms)
{
    win32_clock_advance(ms);
}

void testkit_fail_win32(TestkitWin32Call call, int successesFirst, int failures)
{
    // Indexed by TestkitWin32Call, so the order must match that enum exactly: TESTKIT_SET_TIMER is
    // 4 and picks W32_FAIL_SET_TIMER. A new value needs its entry at the same position.
    static const W32FailCall kCalls[] = {
        W32_FAIL_REGISTER_CLASS,       W32_FAIL_CREATE_WINDOW, W32_FAIL_CREATE_MENU,
        W32_FAIL_CREATE_POPUP_MENU,    W32_FAIL_SET_TIMER,     W32_FAIL_CREATE_ACCELERATOR_TABLE,
        W32_FAIL_REG_OPEN_KEY,         W32_FAIL_REG_QUERY_VALUE, W32_FAIL_GET_VERSION,
        W32_FAIL_HEAP_ALLOC,
    };
    w32_fail_plan(kCalls[call], successesFirst, failures);
}

int testkit_open_registry_keys(void)
{
    return w32_records().openRegistryKeys;
}
