// The modal loop of a window's menu bar: what is open and highlighted, how keys and the
// mouse change it, and the messages each change sends. The loop itself (w32_menu_loop in
// w32_state.h) feeds it the raw input until it is done.
#pragma once

#include <vector>

#include "video/backend.h"
#include "win32/w32_menu_layout.h"

struct W32MenuTracker {
    HWND hwnd;
    HMENU bar;
    W32MenuSurface surface;
    W32BarLayout barLayout;
    int title;                          // highlighted bar title, -1 none
    std::vector<W32PopupLayout> open;   // open pop-ups, the bar's first
    std::vector<int> highlight;         // highlighted item of each open pop-up, -1 none
    bool byMouse;                       // opened by a click: Esc closes everything
    bool done;                          // the loop ends
    UINT chosen;                        // command to post when it ends, 0 none
};

// A tracker for the window's bar, nothing open yet; false when the window has no bar.
bool w32_tracker_begin(W32MenuTracker& t, HWND hWnd);
// Opens the pop-up of a bar title (or only highlights a title without one), with its
// first item highlighted when `selectFirst`.
void w32_tracker_open_title(W32MenuTracker& t, int title, bool selectFirst);
// A key-down (virtual key) or a mouse event in surface coordinates.
void w32_tracker_key(W32MenuTracker& t, UINT vk);
void w32_tracker_mouse(W32MenuTracker& t, VideoEventType type, POINT point);
// Carries out a command chosen ahead by the test kit: opens the pop-ups that hold it and
// chooses it; false, with nothing opened, when the bar has no such item that can be chosen.
bool w32_tracker_choose_command(W32MenuTracker& t, UINT id);
// Shows the bar with its highlight and the open pop-ups through the backend.
void w32_tracker_show(const W32MenuTracker& t);
