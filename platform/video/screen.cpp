// The desktop image and the frame counter.
#include "video/screen.h"

#include <algorithm>

#include "machine.h"
#include "video/script.h"
#include "win32/internal.h"

namespace {

// What the desktop shows where no window has drawn.
constexpr uint32_t kDesktopColour = 0x00204060;
// Longest wait for a native event while a menu is open.
constexpr uint32_t kMenuIdleWaitMs = 10;

DesktopImage g_desktop;
std::vector<uint32_t> g_desktopScratch;   // one client rectangle, handed to the backend
uint32_t g_framesPresented = 0;
uint32_t g_idleFrames = 0;        // frames counted by empty queues before the first present
bool g_queueFoundEmpty = false;   // the queue was found empty before the first present

} // namespace

DesktopImage& desktop_image()
{
    const MachineDesktop& d = machine().desktop;
    if (g_desktop.width != int(d.width) || g_desktop.height != int(d.height)) {
        g_desktop.width = int(d.width);
        g_desktop.height = int(d.height);
        g_desktop.pixels.assign(size_t(d.width) * d.height, kDesktopColour);
    }
    return g_desktop;
}

void desktop_show_rect(int screenX, int screenY, int width, int height, bool vsync)
{
    if (width <= 0 || height <= 0)
        return;
    const DesktopImage& desk = desktop_image();

    // A window inside the desktop is shown straight from the desktop image.
    if (screenX >= 0 && screenY >= 0 && screenX + width <= desk.width && screenY + height <= desk.height) {
        const VideoFrame frame = {&desk.pixels[size_t(screenY) * desk.width + screenX], width, height,
                                  desk.width * 4, VIDEO_PIXELS_XRGB8888};
        video().show_frame(&frame, vsync);
        return;
    }
    // One that hangs over the desktop's edges shows the desktop colour there.
    g_desktopScratch.assign(size_t(width) * height, kDesktopColour);
    const int x0 = std::max(screenX, 0), x1 = std::min(screenX + width, desk.width);
    const int y0 = std::max(screenY, 0), y1 = std::min(screenY + height, desk.height);
    for (int y = y0; y < y1 && x0 < x1; ++y)
        std::copy_n(&desk.pixels[size_t(y) * desk.width + x0], x1 - x0,
                    &g_desktopScratch[size_t(y - screenY) * width + (x0 - screenX)]);

    const VideoFrame frame = {g_desktopScratch.data(), width, height, width * 4,
                              VIDEO_PIXELS_XRGB8888};
    video().show_frame(&frame, vsync);
}

void platform_frame_presented()
{
    ++g_framesPresented;
    win32_clock_on_present();
    video_script_release(g_framesPresented + g_idleFrames);
}

void platform_queue_found_empty()
{
    if (g_framesPresented != 0)
        return;
    if (g_queueFoundEmpty)
        video_script_release(++g_idleFrames);
    g_queueFoundEmpty = true;
}

bool platform_menu_loop_idle()
{
    if (video_script_pending()) {
        video_script_release(g_framesPresented + ++g_idleFrames);
        return true;
    }
    if (&video() == &video_backend_headless || !video().wait_event)
        return false;
    video().wait_event(kMenuIdleWaitMs);
    return true;
}

uint32_t platform_frames_presented() { return g_framesPresented; }

void platform_frames_reset()
{
    g_framesPresented = 0;
    g_idleFrames = 0;
    g_queueFoundEmpty = false;
}
