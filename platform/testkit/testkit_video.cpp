// Test kit, video part.
#include "testkit/testkit_video.h"

#include "startup.h"
#include "video/headless/headless.h"
#include "video/pixels.h"

// Starts the platform for tests through the same parse and start functions as the process entry,
// then reads back what the headless backend kept. Arguments that the parser leaves for the program
// count as errors here.
bool testkit_start_platform(const Machine& model, const std::vector<std::string>& options,
                            std::string* error)
{
    std::vector<const char*> argv;
    for (const std::string& o : options)
        argv.push_back(o.c_str());

    PlatformOptions parsed;
    std::string rest, message;
    bool ok = platform_parse_args(int(argv.size()), argv.data(), parsed, rest, message);
    if (ok && !rest.empty()) {
        message = "not a platform option: " + rest;
        ok = false;
    }
    // Set after parsing, so it holds whatever the options said.
    parsed.headless = true;
    if (ok)
        ok = platform_start(parsed, &model, message);
    if (!ok && error)
        *error = message;
    return ok;
}

bool testkit_last_frame(TestkitFrame& frame)
{
    const HeadlessState& hl = headless_state();
    // frame is left untouched when nothing was shown.
    if (hl.framesShown == 0)
        return false;
    frame.width = hl.frameWidth;
    frame.height = hl.frameHeight;
    frame.format = hl.frameFormat;
    frame.pixels.resize(size_t(hl.frameWidth) * hl.frameHeight);
    // The stored rows have no padding, so the pitch is width times pixel size: 640 pixels of 2
    // bytes give 1280.
    const VideoFrame shown = {hl.framePixels.data(), hl.frameWidth, hl.frameHeight,
                              hl.frameWidth * video_bytes_per_pixel(hl.frameFormat),
                              hl.frameFormat};
    video_frame_to_xrgb8888(shown, frame.pixels.data());
    return true;
}

const DesktopImage& testkit_desktop_image(void) { return desktop_image(); }

uint32_t testkit_presents(void) { return platform_frames_presented(); }
