// Private records of the Win32 personality, shared by its modules (windows, queue,
// menus, GDI, kernel) and its test-kit section. Nothing outside platform/win32 and the
// test kit includes this.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "video/backend.h"
#include "win32/resources.h"
#include "win32/win32.h"

// [SECTION] Capacities and frame metrics
// One set of frame metrics, used by AdjustWindowRect, WM_NCCALCSIZE and GetSystemMetrics
// so that window and client rectangles always agree.
constexpr int W32_CX_FRAME = 4;           // sizing frame, each side
constexpr int W32_CX_DLGFRAME = 3;        // fixed frame, each side
constexpr int W32_CX_BORDER = 1;          // thin border, each side
constexpr int W32_CY_CAPTION = 19;        // caption bar height
constexpr int W32_CY_MENU = 19;           // one line of menu bar
constexpr int W32_MINIMIZED_POS = -32000; // where a minimised window sits
constexpr int W32_MINIMIZED_CX = 160;     // size of a minimised window
constexpr int W32_MINIMIZED_CY = 24;
constexpr int W32_COORD_MAX = 0x3FFFFFFF; // window edges lie within +-this, so any width,
                                          // height or move between two edges fits an int
constexpr uint32_t W32_IDLE_WAIT_MS = 10; // longest idle wait of an empty PeekMessageA
constexpr int W32_MENU_DEPTH_MAX = 16;    // deepest pop-up nesting searched or destroyed

// [SECTION] Handles
// Every handle the personality gives out is a distinct small number, never reused, kept
// apart from command ids (below 0x10000) and from the predefined registry keys.
uintptr_t w32_new_handle_value(void);

// [SECTION] Windows
struct W32Class {
    std::string name;
    UINT style;                     // CS_*
    WNDPROC proc;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
};

struct W32Window {
    HWND handle;
    int classIndex;                 // into w32_classes()
    WNDPROC proc;
    std::string text;               // caption
    DWORD style;                    // WS_*
    DWORD exStyle;
    HWND parent;
    HMENU menu;                     // menu bar, NULL for none
    LONG_PTR userData;              // GWL_USERDATA
    RECT rect;                      // window rectangle, screen pixels
    RECT client;                    // client rectangle, screen pixels
    RECT restoreRect;               // window rectangle before minimising
    bool visible;
    bool minimized;
    bool destroying;                // DestroyWindow has started
    bool needsPaint;                // non-empty update region: WM_PAINT is owed
    bool sizeReported;              // a WM_SIZE/WM_MOVE pair has been sent once
    bool moveBeforeSize;            // minimise/restore: WM_MOVE comes before WM_SIZE
    bool reportedMinimized;         // state last reported by WM_SIZE
    POINT reportedOrigin;           // client origin last reported by WM_MOVE
    SIZE reportedSize;              // client size last reported by WM_SIZE
};

std::vector<W32Class>& w32_classes(void);
W32Window* w32_window(HWND hWnd);   // NULL for a handle that is not a live window
W32Class* w32_window_class(const W32Window& window);
bool w32_is_main_window(HWND hWnd);
HWND w32_focus_window(void);        // the window that receives keys, or NULL
void w32_activate(HWND hWnd);       // activation sequence; WM_ACTIVATEAPP(TRUE) when needed
void w32_deactivate(HWND hWnd);     // loss of activation; WM_ACTIVATEAPP(FALSE)
void w32_bind_icon(HWND hWnd);      // gives the class icon to the backend for the main window

// The frame around the client area that a style and a menu bar give.
RECT w32_frame_insets(DWORD style, bool hasMenu);
// The menu bar's strip in client pixels (above the client area, so at negative y);
// false when the window shows none (no bar, minimised, full screen).
bool w32_menu_bar_rect(HWND hWnd, RECT* bar);
// The first window (creation order) that owes a WM_PAINT, or NULL.
HWND w32_paint_candidate(HWND filter);

// [SECTION] Queue and clock
uint64_t w32_now_ms(void);          // GetTickCount without the 32-bit wrap
// Drops every queued message of a window that is being destroyed.
void w32_queue_forget_window(HWND hWnd);
void w32_timers_forget_window(HWND hWnd);
// Sends the first owed WM_PAINT and dispatches the WM_TIMER of every timer that is due:
// the menu loop keeps them going while it waits for input.
void w32_dispatch_idle_messages(void);
// DefWindowProcA for SC_KEYMENU and SC_MOUSEMENU; key: the character typed with Alt, or
// 0; click: where the bar was clicked (client pixels, the bar at negative y), or NULL.
void w32_menu_loop(HWND hWnd, UINT key, const POINT* click);
// Shows the window's menu bar, nothing highlighted, through the backend (main window only).
void w32_menu_bar_refresh(HWND hWnd);
// The next raw input event for the menu loop, not turned into messages (the key and
// button state is kept); false when none is pending. A returned event is read next.
bool w32_take_raw_event(VideoEvent* event);
void w32_return_raw_event(const VideoEvent& event);

// Raw key state kept from the input as it is read.
struct W32KeyState {
    bool down[256];                 // by virtual key
    UINT menuKeyArmed;              // VK_MENU or VK_F10 down, no key or click since; 0 none
};
W32KeyState& w32_keys(void);

// [SECTION] Menus and accelerators
struct W32MenuItem {
    UINT flags;                     // MF_ type and state bits
    UINT_PTR id;                    // command id, or the pop-up's handle for MF_POPUP
    std::string text;
    HMENU popup;                    // pop-up opened by the item, NULL for none
};

struct W32Menu {
    HMENU handle;
    bool isPopup;
    std::vector<W32MenuItem> items;
};

W32Menu* w32_menu(HMENU hMenu);
// Finds an item by command (depth first through pop-ups) or by position.
W32MenuItem* w32_menu_find(HMENU hMenu, UINT item, UINT flags, HMENU* owner);
HMENU w32_menu_create(bool isPopup);    // no failure injection: used by LoadMenuA
HACCEL w32_accel_create(const ACCEL* entries, int count);
bool w32_icon_pictures(HICON hIcon, const ResourceIcon** icon);

// [SECTION] Cursor
struct W32Cursor {
    int displayCount;               // ShowCursor counter; visible while >= 0
    HCURSOR current;                // SetCursor shape
    bool clipped;                   // ClipCursor with a rectangle in force
};
W32Cursor& w32_cursor(void);

// [SECTION] Failures a test can inject
enum W32FailCall {
    W32_FAIL_REGISTER_CLASS,
    W32_FAIL_CREATE_WINDOW,
    W32_FAIL_CREATE_MENU,
    W32_FAIL_CREATE_POPUP_MENU,
    W32_FAIL_SET_TIMER,
    W32_FAIL_CREATE_ACCELERATOR_TABLE,
    W32_FAIL_REG_OPEN_KEY,
    W32_FAIL_REG_QUERY_VALUE,
    W32_FAIL_GET_VERSION,
    W32_FAIL_HEAP_ALLOC,
    W32_FAIL_COUNT
};
// True when this call of `call` must fail (consumes one step of the injected plan).
bool w32_should_fail(W32FailCall call);
void w32_fail_plan(W32FailCall call, int successesFirst, int failures);

// [SECTION] Records for the test kit
struct W32MessageBoxRecord {
    HWND owner;
    std::string caption;
    std::string text;
    UINT style;
    int answer;                     // what MessageBoxA returned
};

struct W32Records {
    std::string debugText;                  // every OutputDebugStringA, concatenated
    std::vector<std::string> debugLines;    // one entry per call
    std::vector<W32MessageBoxRecord> messageBoxes;
    std::deque<int> scriptedAnswers;        // consumed by MessageBoxA in order
    int messageBeeps;
    std::deque<UINT> menuChoices;           // commands chosen by the next menu loops
    int openRegistryKeys;
};
W32Records& w32_records(void);
