// The desktop image and the frame counter: shared by GDI drawing, Direct3D presentation
// and the backends.
#pragma once

#include <cstdint>
#include <vector>

#include "video/backend.h"

// What a grab of the whole screen would show (XRGB8888, desktop size). Window-mode
// presents and GDI drawing write into it at the window's screen position; the rest is
// a fixed colour.
struct DesktopImage {
    std::vector<uint32_t> pixels;   // width * height, rows top to bottom
    int width = 0;                  // pixels
    int height = 0;                 // pixels
};

// Sized from machine().desktop on first use and whenever the desktop size changed.
DesktopImage& desktop_image();

// Shows the rectangle of the desktop image that holds the window's client area as the
// window's content (window mode). vsync: pace to the display (a presenting device asked
// for it).
void desktop_show_rect(int screenX, int screenY, int width, int height, bool vsync = false);

// Called by every Present: counts the frame, advances the virtual clock (--frame-time)
// and releases the scripted input (--input) due after this frame.
void platform_frame_presented();

// Called by PeekMessageA each time it finds nothing to return. A program that never
// presents must still get its script, so until the first present every such call after
// the first counts as a frame for the script. (A drawing program finds its queue empty
// once and then presents frame 1; its frames stay counted by presents alone.)
void platform_queue_found_empty();

// Called by the menu loop each time it finds no input: the wait counts as a frame for the
// script, or, without a script, waits briefly for a native event. False when nothing can
// arrive any more (headless, with the script used up): the menus then close.
bool platform_menu_loop_idle();

uint32_t platform_frames_presented();   // presents since start-up
void platform_frames_reset();           // start-up: frames count from 0 again
