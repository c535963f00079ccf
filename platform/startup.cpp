// The process entry's platform part: platform options and start-up.
#include "startup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "video/backend.h"
#include "video/headless/headless.h"
#include "video/screen.h"
#include "video/sdl/sdl.h"
#include "win32/internal.h"

namespace {

// Turns the command line into a running platform and takes it down again. platform_parse_args
// passes each argument to startup_option, which stores it in PlatformOptions, rejects it with a
// message or leaves it for the program. platform_start then works from those options: log first,
// then backend, display model, clock and scripted input. Two globals remember what was opened, so
// that platform_stop closes just that.
constexpr uint32_t kStartupMaxDesktopSide = 16384;     // pixels
constexpr uint32_t kStartupMaxFrameTimeMs = 60000;

FILE* g_startupLog = nullptr;                // --log file, owned here
// Set by platform_start once a backend is selected; platform_stop shuts a backend down only while
// this is true.
bool g_startupBackendStarted = false;

bool startup_desktop(const char* value, PlatformOptions& options)
{
    const char* p;
    uint32_t w, h, bpp;
    // Each call leaves p on the character after its number, so p + 1 starts the next one: for
    // "800x600x16", w is 800 and p is at "x600x16".
    if (!video_parse_number(value, 1, kStartupMaxDesktopSide, &w, &p) || *p != 'x')
        return false;
    if (!video_parse_number(p + 1, 1, kStartupMaxDesktopSide, &h, &p) || *p != 'x')
        return false;
    if (!video_parse_number(p + 1, 8, 32, &bpp))
        return false;
    // The range 8..32 still admits depths such as 15, so the four accepted ones are checked by
    // name.
    if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;
    // Written only after all three parts passed, so a malformed value changes none of these
    // fields.
    options.hasDesktop = true;
    options.desktopWidth = w;
    options.desktopHeight = h;
    options.desktopBitsPerPixel = bpp;
    return true;
}

// A platform option's name with its value missing, or with a value it does not take.
bool startup_misspelt(const char* arg, std::string& error)
{
    static const char* const kFlags[] = {"--headless", "--windowed-fullscreen", "--help"};
    static const char* const kValued[] = {"--desktop", "--answer", "--frame-time", "--log",
                                          "--input"};
    for (const char* name : kFlags) {
        const size_t n = std::strlen(name);
        // A match of n characters proves that arg reaches at least to index n, so arg[n] can be
        // read. "--headless=1" is refused here, while "--headlessly" is not and goes to the
        // program.
        if (std::strncmp(arg, name, n) == 0 && arg[n] == '=') {
            error = std::string(name) + " takes no value";
            return true;
        }
    }
    // Only the bare name is caught here; a value that is present but wrong was already refused in
    // startup_option.
    for (const char* name : kValued) {
        if (std::strcmp(arg, name) == 0) {
            error = std::string(name) + " wants a value: " + name + "=...";
            return true;
        }
    }
    return false;
}

enum StartupOption { STARTUP_TAKEN, STARTUP_NOT_OURS, STARTUP_BAD };

// Takes one argument if it is a platform option; STARTUP_BAD sets the message.
StartupOption startup_option(const char* arg, PlatformOptions& options, std::string& error)
{
    // Gives the text after "name=", pointing into arg itself: for "--log=a.txt", n is 5 and the
    // result is arg + 6. An empty value gives a pointer to the terminator, not null, so "--log="
    // still reaches its own branch.
    auto valueOf = [arg](const char* name) -> const char* {
        const size_t n = std::strlen(name);
        return std::strncmp(arg, name, n) == 0 && arg[n] == '=' ? arg + n + 1 : nullptr;
    };
    const char* v;

    if (std::strcmp(arg, "--headless") == 0) {
        options.headless = true;
    } else if (std::strcmp(arg, "--windowed-fullscreen") == 0) {
        options.windowedFullscreen = true;
    } else if (std::strcmp(arg, "--help") == 0) {
        options.help = true;
    } else if ((v = valueOf("--desktop"))) {
        if (!startup_desktop(v, options)) {
            error = "--desktop wants WIDTHxHEIGHTxBPP (sides 1.." +
                    std::to_string(kStartupMaxDesktopSide) + ", BPP 8, 16, 24 or 32), not \"" +
                    v + "\"";
            return STARTUP_BAD;
        }
    } else if ((v = valueOf("--answer"))) {
        if (std::strcmp(v, "ok") != 0 && std::strcmp(v, "cancel") != 0) {
            error = std::string("--answer wants ok or cancel, not \"") + v + "\"";
            return STARTUP_BAD;
        }
        // Only the two accepted words get this far. Both store a result, so a later --answer=ok
        // overrides an earlier --answer=cancel.
        options.answerCancel = std::strcmp(v, "cancel") == 0;
    } else if ((v = valueOf("--frame-time"))) {
        // The lower limit of 1 keeps 0 free to mean that no virtual clock was asked for.
        if (!video_parse_number(v, 1, kStartupMaxFrameTimeMs, &options.frameTimeMs)) {
            error = "--frame-time wants milliseconds 1.." + std::to_string(kStartupMaxFrameTimeMs) +
                    ", not \"" + v + "\"";
            return STARTUP_BAD;
        }
    } else if ((v = valueOf("--log"))) {
        if (!*v) {
            error = "--log wants a file name";
            return STARTUP_BAD;
        }
        options.logFile = v;
    } else if ((v = valueOf("--input"))) {
        std::string message;
        if (!video_script_parse(v, options.input, message)) {
            error = "--input: " + message;
            return STARTUP_BAD;
        }
    } else {
        // A valued option without its "=" also lands here, because valueOf did not match it;
        // without this check "--desktop" would pass silently to the program.
        return startup_misspelt(arg, error) ? STARTUP_BAD : STARTUP_NOT_OURS;
    }
    return STARTUP_TAKEN;
}

// The sdl backend when a display is there and it starts; headless otherwise.
const VideoBackend& startup_backend(const PlatformOptions& options, int* screenWidth,
                                    int* screenHeight)
{
    if (!options.headless) {
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        // A variable that is set but empty counts as no display.
        const bool hasDisplay = (x11 && *x11) || (wayland && *wayland);
        // The sdl backend is tried only when a display is announced. If its init fails, control
        // goes on to the message and the headless backend, so the caller gets a backend either
        // way.
        if (hasDisplay && video_backend_sdl.init(screenWidth, screenHeight))
            return video_backend_sdl;
        std::fputs(hasDisplay ? "platform: the display cannot be opened; running headless\n"
                              : "platform: no display; running headless\n",
                   stderr);
    }
    video_backend_headless.init(screenWidth, screenHeight);
    return video_backend_headless;
}

} // namespace

bool platform_parse_args(int argc, const char* const* argv, PlatformOptions& options,
                         std::string& commandLine, std::string& error)
{
    // Only the command line is cleared; options keeps what the caller put there unless an argument
    // overwrites it.
    commandLine.clear();
    for (int i = 0; i < argc; ++i) {
        switch (startup_option(argv[i], options, error)) {
        case STARTUP_TAKEN:
            break;
        // Parsing ends at the first bad argument, with the options before it already stored and
        // commandLine holding only the part gathered so far.
        case STARTUP_BAD:
            return false;
        case STARTUP_NOT_OURS:
            // The blank goes in only when something precedes it, so {"-a", "--headless", "b"}
            // becomes "-a b" with no gap for the removed option.
            if (!commandLine.empty())
                commandLine += ' ';
            commandLine += argv[i];
            break;
        }
    }
    return true;
}

const char* platform_usage(void)
{
    // One string literal, so the caller must not free it. It is not built from the parser's
    // tables: a new option needs a line here as well as in startup_option and startup_misspelt.
    return "Platform options (removed before the program's own options):\n"
           "  --headless             no window, even when a display is there\n"
           "  --desktop=WxHxBPP      desktop size and depth (BPP 8, 16, 24 or 32)\n"
           "  --answer=ok|cancel     answer of headless message boxes that offer Cancel\n"
           "  --frame-time=MS        virtual clock: MS milliseconds per presented frame\n"
           "  --log=FILE             debugger output into FILE instead of stderr\n"
           "  --windowed-fullscreen  full-screen modes in a window of the mode's size\n"
           "  --input=SCRIPT         scripted input, comma separated items:\n"
           "                           FRAME:KEY  (F1..F12, SPACE, RETURN, ESCAPE, TAB, LEFT,\n"
           "                           UP, RIGHT, DOWN, ALT, ALT+RETURN, ALT+F4, A..Z, 0..9)\n"
           "                           FRAME:move:X:Y, FRAME:down:X:Y, FRAME:up:X:Y\n"
           "                         (client pixels; frames counted from 0 by presents, or\n"
           "                         by empty message queues until the first present)\n"
           "  --help                 this list\n";
}

bool platform_start(const PlatformOptions& options, const Machine* model, std::string& error)
{
    FILE* log = nullptr;
    // The log is opened before anything else is touched, so a failure returns with no backend
    // started and the model unchanged. Mode "w" empties an existing file.
    if (!options.logFile.empty()) {
        log = std::fopen(options.logFile.c_str(), "w");
        if (!log) {
            error = "cannot open the log file \"" + options.logFile + "\": " + std::strerror(errno);
            return false;
        }
    }
    g_startupLog = log;
    win32_set_debug_log(log);

    // Zero means that the size is unknown; a backend that does not set a side leaves it to the
    // defaults below.
    int screenWidth = 0, screenHeight = 0;
    const VideoBackend& backend = startup_backend(options, &screenWidth, &screenHeight);
    video_select(backend);
    g_startupBackendStarted = true;
    headless_set_answer(options.answerCancel ? IDCANCEL : IDOK);
    sdl_set_windowed_fullscreen(options.windowedFullscreen);

    if (model) {
        // The model is copied, so later changes through machine() do not reach the caller's
        // object. Neither --desktop nor the screen size is used in this case.
        machine() = *model;
    } else {
        // Each side falls back separately. A 1920x1080 screen gives 1920x1080 at 32 bits, and
        // --desktop=800x600x16 then replaces all three values.
        uint32_t w = screenWidth > 0 ? uint32_t(screenWidth) : 1024;
        uint32_t h = screenHeight > 0 ? uint32_t(screenHeight) : 768;
        uint32_t bpp = 32;
        if (options.hasDesktop) {
            w = options.desktopWidth;
            h = options.desktopHeight;
            bpp = options.desktopBitsPerPixel;
        }
        machine() = machine_default(w, h, bpp);
    }

    if (options.frameTimeMs)
        win32_clock_use_virtual(options.frameTimeMs);

    // The frame count restarts before the script is installed, since script frames are counted
    // from 0. Releasing frame 0 comes last because it needs the script in place; with --input=0:F2
    // the key is due here, before any present.
    platform_frames_reset();
    video_script_set(options.input);
    video_script_release(0);
    return true;
}

void platform_stop(void)
{
    // The flag makes a second call, or one without a started backend, skip this part. Headless is
    // selected after the shutdown so that video() no longer refers to the closed backend.
    if (g_startupBackendStarted) {
        video().shutdown();
        video_select(video_backend_headless);
        g_startupBackendStarted = false;
    }
    // The debug log is detached before the file is closed; in the other order, later debugger
    // output could go to a closed FILE.
    win32_set_debug_log(nullptr);
    if (g_startupLog) {
        std::fclose(g_startupLog);
        g_startupLog = nullptr;
    }
}
