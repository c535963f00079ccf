// Hooks of the Win32 personality for the rest of the platform (video backends,
// Direct3D, the process entry and the test kit). Not for the code above the platform.
#pragma once

#include <cstdint>
#include <cstdio>

#include "video/backend.h"
#include "win32/win32.h"

// Clocks: real monotonic time, or a virtual clock that starts at 3,600,000 ms and
// advances frameTimeMs at every present, and by the requested amount at every Sleep and
// every idle wait of PeekMessageA.
void win32_clock_use_virtual(uint32_t frameTimeMs);
void win32_clock_on_present();
void win32_clock_advance(uint32_t ms);        // test kit: step the virtual clock

// Input: a native or scripted event, turned into the messages Windows would deliver
// (WM_KEYDOWN/WM_SYSKEYDOWN with virtual-key codes, mouse messages in client
// coordinates, activation, minimise/restore, SC_CLOSE) when the queue is next read.
void win32_queue_input(const VideoEvent& event);

// The state Direct3D needs for lost devices and presentation.
HWND win32_main_window(void);                 // the first top-level window still alive, or NULL
bool win32_window_is_minimized(HWND hWnd);
bool win32_app_is_active(void);
// A display-mode change: WM_DISPLAYCHANGE(bits per pixel, MAKELPARAM(width, height)) is
// sent to every top-level window, as Windows does when a mode is set or restored.
void win32_broadcast_display_change(DWORD bitsPerPixel, int width, int height);

// Debugger output: stderr by default, or a file (--log). Every line is also recorded for
// the test kit, unless the process entry turned the record off: a program that runs for
// hours must not keep all it ever wrote.
void win32_set_debug_log(FILE* file);
void win32_record_debug_output(bool record);
