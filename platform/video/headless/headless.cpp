// The headless backend: a complete backend without a screen. Frames are kept in
// memory, message boxes are answered by policy, and no native event ever arrives.
#include "video/headless/headless.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "video/pixels.h"
#include "win32/win32.h"

namespace {

// Implements every entry of the backend table by recording its arguments in one global state
// object, which headless_state hands out to readers. Pictures are copied during the call, so
// nothing kept here points into the caller's buffers. The window's frame stays in its own pixel
// format, while the menu bar and the layers are widened to 32 bits. Polling finds nothing and
// waiting only sleeps. Message boxes take the stored answer or IDOK and log one line to stderr.
HeadlessState g_headless;

bool hl_init(int* screenWidth, int* screenHeight)
{
    *screenWidth = 0;
    *screenHeight = 0;
    return true;
}

void hl_shutdown(void)
{
    g_headless.hasWindow = false;
}

bool hl_create_window(const char* caption, int clientWidth, int clientHeight)
{
    g_headless.hasWindow = true;
    // A null caption is stored as empty text, because a std::string must not be assigned a null
    // pointer.
    g_headless.caption = caption ? caption : "";
    g_headless.clientWidth = clientWidth;
    g_headless.clientHeight = clientHeight;
    g_headless.visible = false;
    g_headless.minimized = false;
    g_headless.fullscreen = false;
    g_headless.menuBar = HeadlessPicture{};
    g_headless.layers.clear();
    return true;
}

// The last frame, its counter and the caption are left alone, so they can still be read once the
// window is gone.
void hl_destroy_window(void)
{
    g_headless.hasWindow = false;
    g_headless.visible = false;
    g_headless.menuBar = HeadlessPicture{};
    g_headless.layers.clear();
}

void hl_set_caption(const char* caption)
{
    g_headless.caption = caption ? caption : "";
}

void hl_set_icon(const uint32_t*, int width, int height)
{
    // Only the size is recorded; the pixel pointer is never read.
    g_headless.iconWidth = width;
    g_headless.iconHeight = height;
}

void hl_set_client_size(int clientWidth, int clientHeight)
{
    g_headless.clientWidth = clientWidth;
    g_headless.clientHeight = clientHeight;
}

void hl_set_visible(bool visible)
{
    g_headless.visible = visible;
}

void hl_set_minimized(bool minimized)
{
    g_headless.minimized = minimized;
}

void hl_set_fullscreen(bool fullscreen, int modeWidth, int modeHeight)
{
    g_headless.fullscreen = fullscreen;
    // Leaving full screen zeroes the mode size, whatever size the caller passed.
    g_headless.modeWidth = fullscreen ? modeWidth : 0;
    g_headless.modeHeight = fullscreen ? modeHeight : 0;
}

void hl_show_frame(const VideoFrame* frame, bool)
{
    // Rows are packed on copying. A 3 x 2 RGB565 frame with a pitch of 8 has 6 bytes per row: rows
    // are read at 0 and 8, stored at 0 and 6, and the padding is dropped.
    const size_t rowBytes = size_t(frame->width) * video_bytes_per_pixel(frame->format);
    g_headless.framePixels.resize(rowBytes * frame->height);
    const auto* src = static_cast<const uint8_t*>(frame->pixels);
    for (int y = 0; y < frame->height; ++y)
        std::memcpy(&g_headless.framePixels[rowBytes * y], src + ptrdiff_t(frame->pitch) * y,
                    rowBytes);
    g_headless.frameWidth = frame->width;
    g_headless.frameHeight = frame->height;
    g_headless.frameFormat = frame->format;
    ++g_headless.framesShown;
}

HeadlessPicture hl_picture(int x, int y, const VideoFrame& frame)
{
    HeadlessPicture picture{x, y, frame.width, frame.height, {}};
    // The buffer must have its full size before the conversion, which writes through a raw
    // pointer. The default pitch of 0 packs the rows.
    picture.pixels.resize(size_t(frame.width) * frame.height);
    video_frame_to_xrgb8888(frame, picture.pixels.data());
    return picture;
}

void hl_set_menu_bar(const VideoFrame* bar)
{
    // A bar 20 pixels high is placed at y = -20, so its last row is y = -1, just above the client
    // area.
    g_headless.menuBar = bar ? hl_picture(0, -bar->height, *bar) : HeadlessPicture{};
}

void hl_show_layers(const VideoLayer* layers, int count)
{
    // Each call replaces the whole list. With a count of 0 the array is not read.
    g_headless.layers.clear();
    for (int i = 0; i < count; ++i)
        g_headless.layers.push_back(hl_picture(layers[i].x, layers[i].y, layers[i].picture));
}

bool hl_poll_event(VideoEvent*)
{
    // The event is left unwritten, so callers must go by the return value.
    return false;
}

// Nothing can arrive, so waiting is sleeping: an idle program does not spin a core.
void hl_wait_event(uint32_t timeoutMs)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
}

void hl_show_cursor(bool visible)
{
    g_headless.cursorVisible = visible;
}

// Writes text with each line end spelled out, so a box stays one line of the log.
void hl_write_escaped(const char* text)
{
    for (const char* p = text; *p; ++p) {
        if (*p == '\n')
            std::fputs("\\n", stderr);
        else if (*p == '\r')
            std::fputs("\\r", stderr);
        else
            std::fputc(*p, stderr);
    }
}

} // namespace

HeadlessState& headless_state() { return g_headless; }

void headless_set_answer(int answer) { g_headless.answer = answer; }

int headless_message_box(const char* caption, const char* text, uint32_t style)
{
    // The low four bits of the style select the buttons. Icon flags lie above them, so 0x31 still
    // counts as OK and Cancel.
    const bool hasCancel = (style & 0xF) == MB_OKCANCEL;
    const int answer = hasCancel ? g_headless.answer : IDOK;
    std::fputs("[MessageBox] ", stderr);
    // A box without a caption is titled "Error", as the system titles it.
    hl_write_escaped(caption ? caption : "Error");
    std::fputs(": ", stderr);
    hl_write_escaped(text ? text : "");
    std::fputs(answer == IDCANCEL ? " -> IDCANCEL\n" : " -> IDOK\n", stderr);
    std::fflush(stderr);
    return answer;
}

// The entries are positional and must follow the member order of VideoBackend. Neighbours such as
// set_visible and set_minimized share a signature, so swapping them would still compile.
const VideoBackend video_backend_headless = {
    "headless",
    hl_init,
    hl_shutdown,
    hl_create_window,
    hl_destroy_window,
    hl_set_caption,
    hl_set_icon,
    hl_set_client_size,
    hl_set_visible,
    hl_set_minimized,
    hl_set_fullscreen,
    hl_show_frame,
    hl_poll_event,
    hl_wait_event,
    headless_message_box,
    hl_show_cursor,
    hl_set_menu_bar,
    hl_show_layers,
};
