// The headless backend: no screen, pixels in memory. Its window state and the last
// frame it was given stay readable for the test kit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "video/backend.h"

// A picture the backend was given, widened to 0x00RRGGBB.
struct HeadlessPicture {
    int x = 0, y = 0;               // where it is placed, client pixels
    int width = 0, height = 0;      // pixels
    std::vector<uint32_t> pixels;   // width * height
};

struct HeadlessState {
    bool hasWindow = false;
    std::string caption;
    int clientWidth = 0;            // pixels
    int clientHeight = 0;           // pixels
    bool visible = false;
    bool minimized = false;
    bool fullscreen = false;
    int modeWidth = 0;              // full-screen mode size, pixels
    int modeHeight = 0;
    bool cursorVisible = true;
    int iconWidth = 0;              // 0: no icon set
    int iconHeight = 0;
    int answer = 1;                 // IDOK or IDCANCEL for boxes with a Cancel button

    // The last frame shown, copied row by row without padding.
    std::vector<uint8_t> framePixels;
    int frameWidth = 0;
    int frameHeight = 0;
    VideoPixelFormat frameFormat = VIDEO_PIXELS_XRGB8888;
    uint32_t framesShown = 0;

    HeadlessPicture menuBar;                // height 0: no bar
    std::vector<HeadlessPicture> layers;    // what is drawn over the window, in order
};

HeadlessState& headless_state();

// The answer to boxes that offer Cancel (IDOK or IDCANCEL); boxes with OK only get IDOK.
void headless_set_answer(int answer);

// Writes the box's line to stderr and returns the answer, as the headless backend
// does; the sdl backend falls back to it when it cannot show a box.
int headless_message_box(const char* caption, const char* text, uint32_t style);
