// Shared fixture of the Win32 personality tests: a class whose procedure records every
// message, and windows made from it.
#pragma once

#include <algorithm>
#include <vector>

#include "testkit/testkit_win32.h"
#include "win32/internal.h"
#include "win32/win32.h"

// The style of the program's window: a pop-up with caption, sizing frame and window menu.
constexpr DWORD kProgramStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;

inline HWND make_recorded_window(DWORD style = kProgramStyle, int x = 100, int y = 100,
                                 int width = 648, int height = 526)
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = testkit_recording_wndproc;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = "RecordedClass";
        registered = RegisterClassA(&wc) != 0;
    }
    return CreateWindowExA(0, "RecordedClass", "Recorded", style, x, y, width, height, nullptr,
                           nullptr, nullptr, nullptr);
}

// A shown, active window of the program's style with nothing recorded yet.
inline HWND make_active_window()
{
    HWND hWnd = make_recorded_window();
    ShowWindow(hWnd, SW_SHOW);
    testkit_pump();
    testkit_clear_recorded();
    return hWnd;
}

// The recorded messages with the given number, in order.
inline std::vector<TestkitMessage> recorded(UINT message)
{
    std::vector<TestkitMessage> found;
    for (const TestkitMessage& m : testkit_recorded_messages())
        if (m.message == message)
            found.push_back(m);
    return found;
}

// The recorded message numbers restricted to those in `interesting`.
inline std::vector<UINT> recorded_among(const std::vector<UINT>& interesting)
{
    std::vector<UINT> ids;
    for (UINT id : testkit_recorded_ids())
        if (std::find(interesting.begin(), interesting.end(), id) != interesting.end())
            ids.push_back(id);
    return ids;
}
