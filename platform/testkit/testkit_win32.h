// Test kit, Win32 part: read the debugger output, the message boxes and beeps; script
// message-box answers, input and menu choices; inspect windows and record the messages
// a window procedure receives; step the virtual clock; make Win32 calls fail.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "video/backend.h"
#include "win32/win32.h"

// [SECTION] Debugger output
std::string testkit_debug_text(void);                   // everything written, in order
std::vector<std::string> testkit_debug_lines(void);     // one entry per OutputDebugStringA
// The record behind the two above is on by default; a long run that never reads it turns
// it off, so it does not grow with every line.
void testkit_record_debug_output(bool record);

// [SECTION] Message boxes and beeps
struct TestkitMessageBox {
    HWND owner;
    std::string caption;
    std::string text;
    UINT style;                     // MB_* as passed
    int answer;                     // what MessageBoxA returned
};
std::vector<TestkitMessageBox> testkit_message_boxes(void);
// Answers for the next message boxes, used in order; after them the backend answers.
void testkit_answer_message_boxes(const std::vector<int>& answers);
int testkit_message_beeps(void);

// [SECTION] Input
void testkit_input(const VideoEvent& event);            // as if the backend delivered it
void testkit_key_down(UINT virtualKey, bool repeat = false);
void testkit_key_up(UINT virtualKey);
void testkit_key(UINT virtualKey);                      // press and release
void testkit_alt_key(UINT virtualKey);                  // Alt down, key, Alt up
void testkit_mouse(VideoEventType type, int x, int y);  // client pixels
// The command that the next menu loop (Alt, F10, SC_KEYMENU) chooses.
void testkit_choose_menu_command(UINT id);

// [SECTION] Windows
struct TestkitWindow {
    RECT rect;                      // window rectangle, screen pixels
    RECT client;                    // client rectangle, screen pixels
    DWORD style;                    // as GetWindowLongA(GWL_STYLE) gives it
    bool visible;
    bool minimized;
    bool active;                    // the active window of an active application
    std::string caption;
    HMENU menu;
};
bool testkit_window(HWND hWnd, TestkitWindow* info);    // false for a dead handle

// A window procedure that records every message, then hands it to the procedure set
// with testkit_record_forward (DefWindowProcA when none).
struct TestkitMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
LRESULT CALLBACK testkit_recording_wndproc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
void testkit_record_forward(WNDPROC next);
const std::vector<TestkitMessage>& testkit_recorded_messages(void);
std::vector<UINT> testkit_recorded_ids(void);           // just the message numbers
void testkit_clear_recorded(void);

// Drains the queue as the program's loop does (translate, dispatch); returns the
// messages it retrieved. Stops at WM_QUIT (which is returned too).
std::vector<MSG> testkit_pump(HACCEL accelerators = nullptr, HWND accelWindow = nullptr);

// [SECTION] Cursor
int testkit_cursor_display_count(void);
HCURSOR testkit_cursor_shape(void);
bool testkit_cursor_clipped(void);

// [SECTION] Clock
void testkit_use_virtual_clock(uint32_t frameTimeMs);
void testkit_advance_clock(uint32_t ms);

// [SECTION] Failures
enum TestkitWin32Call {
    TESTKIT_REGISTER_CLASS,
    TESTKIT_CREATE_WINDOW,
    TESTKIT_CREATE_MENU,
    TESTKIT_CREATE_POPUP_MENU,
    TESTKIT_SET_TIMER,
    TESTKIT_CREATE_ACCELERATOR_TABLE,
    TESTKIT_REG_OPEN_KEY,
    TESTKIT_REG_QUERY_VALUE,
    TESTKIT_GET_VERSION,
    TESTKIT_HEAP_ALLOC,
};
// The next `successesFirst` calls succeed, then `failures` calls fail (-1: all later calls).
void testkit_fail_win32(TestkitWin32Call call, int successesFirst = 0, int failures = -1);
int testkit_open_registry_keys(void);                   // opened and not yet closed
