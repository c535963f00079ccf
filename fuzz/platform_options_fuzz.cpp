// Fuzz target: the platform options of the process entry and the --input script.
//
// Input: arguments separated by zero bytes, parsed as the process entry parses argv; the
// first argument is also parsed as a script on its own, to reach deep into its grammar.
//
// Beyond the sanitizers it checks that whatever is accepted is in range (desktop sizes
// and depths, frame time, keys and mouse positions), that a failure says why, and that
// words which are not platform options reach the program unchanged and in order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "startup.h"

namespace {

constexpr int kMaxMousePixel = 32767;

// Items of a script: a key press is two or four events, a mouse item one.
size_t ScriptItems(const std::string& script)
{
    size_t n = 1;
    for (char c : script)
        n += c == ',';
    return n;
}

void CheckEvents(const std::vector<VideoScriptEvent>& events)
{
    for (const VideoScriptEvent& e : events) {
        switch (e.event.type) {
        case VIDEO_EVENT_KEY_DOWN:
        case VIDEO_EVENT_KEY_UP:
            FUZZ_CHECK(e.event.virtualKey > 0 && e.event.virtualKey < 256, "key %u",
                       e.event.virtualKey);
            break;
        case VIDEO_EVENT_MOUSE_MOVE:
        case VIDEO_EVENT_MOUSE_DOWN:
        case VIDEO_EVENT_MOUSE_UP:
            FUZZ_CHECK(e.event.x >= 0 && e.event.x <= kMaxMousePixel && e.event.y >= 0 &&
                           e.event.y <= kMaxMousePixel,
                       "mouse at %d, %d", e.event.x, e.event.y);
            break;
        default:
            FUZZ_CHECK(false, "a script gave event type %d", int(e.event.type));
        }
    }
}

void CheckScript(const std::string& script)
{
    std::vector<VideoScriptEvent> events;
    std::string error;
    if (!video_script_parse(script, events, error)) {
        FUZZ_CHECK(!error.empty() && events.empty(), "a refused script without a reason");
        return;
    }
    const size_t nItems = ScriptItems(script);
    FUZZ_CHECK(events.size() >= nItems && events.size() <= 4 * nItems,
               "%zu events from %zu items", events.size(), nItems);
    CheckEvents(events);
}

void CheckArguments(const std::vector<std::string>& args)
{
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    PlatformOptions options;
    std::string commandLine, error;
    if (!platform_parse_args(int(argv.size()), argv.data(), options, commandLine, error)) {
        FUZZ_CHECK(!error.empty(), "a refused option without a reason");
        return;
    }
    if (options.hasDesktop) {
        FUZZ_CHECK(options.desktopWidth >= 1 && options.desktopWidth <= 16384 &&
                       options.desktopHeight >= 1 && options.desktopHeight <= 16384,
                   "desktop %ux%u", options.desktopWidth, options.desktopHeight);
        const uint32_t bpp = options.desktopBitsPerPixel;
        FUZZ_CHECK(bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32, "desktop depth %u", bpp);
    }
    FUZZ_CHECK(options.frameTimeMs <= 60000, "frame time %u", options.frameTimeMs);
    CheckEvents(options.input);

    // Without "--" words every argument is the program's, joined by single blanks.
    std::string joined;
    bool bPlatformWords = false;
    for (const std::string& a : args) {
        bPlatformWords |= a.compare(0, 2, "--") == 0;
        if (!joined.empty())
            joined += ' ';
        joined += a;
    }
    FUZZ_CHECK(bPlatformWords || commandLine == joined, "command line \"%s\", not \"%s\"",
               commandLine.c_str(), joined.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    size_t start = 0;
    for (;;) {
        const size_t end = input.find('\0', start);
        args.push_back(input.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    CheckArguments(args);
    CheckScript(args.front());
    return 0;
}
