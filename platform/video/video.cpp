// Backend selection and the pixel conversion shared by the backends.
#include "video/pixels.h"

namespace {
// Holds the current backend and the full-screen state, and does the pixel and coordinate
// arithmetic that backends share. Calls reach a backend through video(), which is the headless one
// until video_select replaces it. Frames are converted row by row into XRGB8888, while
// video_fit_rect and video_unfit_point map between a mode's pixels and a larger or smaller output.
const VideoBackend* g_videoBackend = &video_backend_headless;
bool g_fullscreen = false;
int g_modeWidth = 0, g_modeHeight = 0;     // the full-screen mode, pixels
}

const VideoBackend& video() { return *g_videoBackend; }

// Only the address is kept, so the backend object must outlive its use. The new backend is not
// told of a full-screen mode set earlier.
void video_select(const VideoBackend& backend) { g_videoBackend = &backend; }

void video_set_fullscreen(bool fullscreen, int modeWidth, int modeHeight)
{
    g_fullscreen = fullscreen;
    g_modeWidth = fullscreen ? modeWidth : 0;
    g_modeHeight = fullscreen ? modeHeight : 0;
    video().set_fullscreen(fullscreen, modeWidth, modeHeight);
}

// Answers from the copy kept here without asking the backend; outside full screen both sizes are
// 0.
bool video_fullscreen(int* modeWidth, int* modeHeight)
{
    *modeWidth = g_modeWidth;
    *modeHeight = g_modeHeight;
    return g_fullscreen;
}

int video_bytes_per_pixel(VideoPixelFormat format)
{
    return format == VIDEO_PIXELS_XRGB8888 ? 4 : 2;
}

// Reads 4 or 2 bytes according to the format and returns a value whose top byte is 0. For RGB565,
// 0xF800 has red 31, which widens to 248 | 7 = 255, giving 0xFF0000.
uint32_t video_pixel_to_xrgb8888(const void* pixel, VideoPixelFormat format)
{
    if (format == VIDEO_PIXELS_XRGB8888)
        return *static_cast<const uint32_t*>(pixel) & 0x00FFFFFFu;

    // 16-bit channels widen by bit replication, so full intensity stays full intensity.
    uint32_t p = *static_cast<const uint16_t*>(pixel);
    uint32_t r, g, b;
    if (format == VIDEO_PIXELS_RGB565) {
        r = (p >> 11) & 0x1F;
        g = (p >> 5) & 0x3F;
        b = p & 0x1F;
        // Green has six bits here, so it shifts by 2 and refills from its top two bits: 32 becomes
        // 128 | 2 = 130.
        g = (g << 2) | (g >> 4);
    } else {
        r = (p >> 10) & 0x1F;
        g = (p >> 5) & 0x1F;
        b = p & 0x1F;
        g = (g << 3) | (g >> 2);
    }
    r = (r << 3) | (r >> 2);
    b = (b << 3) | (b >> 2);
    return (r << 16) | (g << 8) | b;
}

static void video_row_to_xrgb8888(const void* src, VideoPixelFormat format, int count, uint32_t* dst)
{
    // One loop per format, so the per-pixel conversion is inlined without a branch.
    const auto* p = static_cast<const uint8_t*>(src);
    switch (format) {
    case VIDEO_PIXELS_XRGB8888:
        for (int x = 0; x < count; ++x)
            dst[x] = video_pixel_to_xrgb8888(p + 4 * x, VIDEO_PIXELS_XRGB8888);
        return;
    case VIDEO_PIXELS_RGB565:
        for (int x = 0; x < count; ++x)
            dst[x] = video_pixel_to_xrgb8888(p + 2 * x, VIDEO_PIXELS_RGB565);
        return;
    // Any format not named above is read as XRGB1555, matching the else branch of
    // video_pixel_to_xrgb8888.
    default:
        for (int x = 0; x < count; ++x)
            dst[x] = video_pixel_to_xrgb8888(p + 2 * x, VIDEO_PIXELS_XRGB1555);
        return;
    }
}

void video_frame_to_xrgb8888(const VideoFrame& frame, uint32_t* dst, int dstPitch)
{
    const auto* row = static_cast<const uint8_t*>(frame.pixels);
    auto* out = reinterpret_cast<uint8_t*>(dst);
    // Pitches are in bytes, and 0 means tightly packed rows. A locked texture passes its own
    // pitch, which may exceed width * 4.
    if (dstPitch == 0)
        dstPitch = frame.width * 4;
    for (int y = 0; y < frame.height; ++y, row += frame.pitch, out += dstPitch)
        video_row_to_xrgb8888(row, frame.format, frame.width, reinterpret_cast<uint32_t*>(out));
}

VideoRect video_fit_rect(int srcWidth, int srcHeight, int dstWidth, int dstHeight)
{
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0)
        return {0, 0, 0, 0};
    // Compare the two aspect ratios in integers: the wider one limits the scale.
    VideoRect r;
    // For 640x480 in 1920x1080, 1920 * 480 exceeds 1080 * 640, so the height limits: the result is
    // 1440x1080 with x = 240. The 64-bit products keep large sizes from overflowing.
    if (int64_t(dstWidth) * srcHeight > int64_t(dstHeight) * srcWidth) {
        r.height = dstHeight;
        r.width = int(int64_t(srcWidth) * dstHeight / srcHeight);
    } else {
        r.width = dstWidth;
        r.height = int(int64_t(srcHeight) * dstWidth / srcWidth);
    }
    r.x = (dstWidth - r.width) / 2;
    r.y = (dstHeight - r.height) / 2;
    return r;
}

// Reverses video_fit_rect for a point: with that 1440-wide picture at x = 240, output x 960
// becomes (960 - 240) * 640 / 1440 = 320. An empty rectangle leaves the point unchanged.
void video_unfit_point(const VideoRect& fit, int srcWidth, int srcHeight, int* x, int* y)
{
    if (fit.width <= 0 || fit.height <= 0)
        return;
    // Points in the black bars land on the nearest edge pixel of the picture.
    int64_t px = (int64_t(*x) - fit.x) * srcWidth / fit.width;
    int64_t py = (int64_t(*y) - fit.y) * srcHeight / fit.height;
    *x = int(px < 0 ? 0 : px >= srcWidth ? srcWidth - 1 : px);
    *y = int(py < 0 ? 0 : py >= srcHeight ? srcHeight - 1 : py);
}
