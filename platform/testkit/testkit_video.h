// Test kit, video part: start the platform headless on a chosen display model, and
// read what it showed (the last presented frame, the desktop image, the present count).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine.h"
#include "video/backend.h"
#include "video/screen.h"

// Starts the platform as the process entry does, but always headless and on `model`,
// with platform options such as "--answer=cancel", "--frame-time=16" or "--input=0:F2"
// ("--desktop" is ignored: the model gives the desktop). False, with the message in
// `error` when given, for a malformed option or an argument that is not a platform option.
bool testkit_start_platform(const Machine& model, const std::vector<std::string>& options = {},
                            std::string* error = nullptr);

// The last frame shown, with every pixel widened to 0x00RRGGBB.
struct TestkitFrame {
    int width = 0;                      // pixels
    int height = 0;                     // pixels
    VideoPixelFormat format = VIDEO_PIXELS_XRGB8888;   // as it was shown
    std::vector<uint32_t> pixels;       // width * height, rows top to bottom

    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// False when nothing was shown yet.
bool testkit_last_frame(TestkitFrame& frame);

// What a grab of the whole screen would show.
const DesktopImage& testkit_desktop_image(void);

// Presents since start-up.
uint32_t testkit_presents(void);
