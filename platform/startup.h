// The process entry's platform part: the platform options of the command line and the
// start-up of the platform (backend, display model, clock, debugger log, scripted input).
//
// Platform options start with "--" and are removed before the rest of the command line
// reaches WinMain:
//   --headless              no window, even when a display is there
//   --desktop=WxHxBPP       the desktop's size and depth (BPP 8, 16, 24 or 32)
//   --answer=ok|cancel      the answer of headless message boxes that offer Cancel
//   --frame-time=MS         virtual clock: MS milliseconds per presented frame
//   --log=FILE              debugger output into FILE instead of stderr
//   --windowed-fullscreen   full-screen modes in a window of the mode's size
//   --input=SCRIPT          scripted key and mouse input (see video/script.h)
//   --help                  prints this list and exits
// Any other argument, including an unknown "--" word, is left for WinMain.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine.h"
#include "video/script.h"

struct PlatformOptions {
    bool headless = false;
    bool hasDesktop = false;            // --desktop given
    uint32_t desktopWidth = 0;          // pixels
    uint32_t desktopHeight = 0;         // pixels
    uint32_t desktopBitsPerPixel = 0;
    bool answerCancel = false;          // --answer=cancel
    uint32_t frameTimeMs = 0;           // 0: real clock
    std::string logFile;                // empty: stderr
    bool windowedFullscreen = false;
    std::vector<VideoScriptEvent> input;
    bool help = false;
};

// Splits argv (without the program name) into platform options and the rest, joined
// by single blanks. False with a message when a platform option is malformed.
bool platform_parse_args(int argc, const char* const* argv, PlatformOptions& options,
                         std::string& commandLine, std::string& error);

// The option list printed by --help.
const char* platform_usage(void);

// Starts the platform: chooses and starts the backend, builds the display model (or
// takes `model` when it is not NULL), sets the clock, the debugger log and the
// scripted input, and releases the input due before the first frame.
// False with a message when the log file cannot be opened.
bool platform_start(const PlatformOptions& options, const Machine* model, std::string& error);

// Closes what platform_start opened.
void platform_stop(void);
