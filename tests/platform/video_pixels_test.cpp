// Pixel widening and the fitting of a mode's picture into a screen.
#include <gtest/gtest.h>

#include "video/pixels.h"

TEST(VideoPixels, SixteenBitChannelsWidenByBitReplication)
{
    struct Case {
        uint16_t pixel;
        VideoPixelFormat format;
        uint32_t expected;
    };
    const Case cases[] = {
        {0xFFFF, VIDEO_PIXELS_RGB565, 0x00FFFFFF},
        {0xF800, VIDEO_PIXELS_RGB565, 0x00FF0000},
        {0x07E0, VIDEO_PIXELS_RGB565, 0x0000FF00},
        {0x001F, VIDEO_PIXELS_RGB565, 0x000000FF},
        {0x0821, VIDEO_PIXELS_RGB565, 0x00080408},   // r=1, g=1, b=1
        {0x7FFF, VIDEO_PIXELS_XRGB1555, 0x00FFFFFF},
        {0xFC00, VIDEO_PIXELS_XRGB1555, 0x00FF0000}, // the top bit is not colour
        {0x03E0, VIDEO_PIXELS_XRGB1555, 0x0000FF00},
        {0x0421, VIDEO_PIXELS_XRGB1555, 0x00080808},
    };
    for (const Case& c : cases)
        EXPECT_EQ(video_pixel_to_xrgb8888(&c.pixel, c.format), c.expected) << std::hex << c.pixel;

    const uint32_t withAlpha = 0xAB123456;
    EXPECT_EQ(video_pixel_to_xrgb8888(&withAlpha, VIDEO_PIXELS_XRGB8888), 0x00123456u);
}

TEST(VideoPixels, FrameConversionFollowsThePitch)
{
    // 2 x 2 pixels in rows of 3, the third pixel of each row being padding.
    const uint16_t rows[] = {0xF800, 0x07E0, 0x1234, 0x001F, 0xFFFF, 0x1234};
    const VideoFrame frame = {rows, 2, 2, 6, VIDEO_PIXELS_RGB565};
    uint32_t out[4] = {};
    video_frame_to_xrgb8888(frame, out);
    EXPECT_EQ(out[0], 0x00FF0000u);
    EXPECT_EQ(out[1], 0x0000FF00u);
    EXPECT_EQ(out[2], 0x000000FFu);
    EXPECT_EQ(out[3], 0x00FFFFFFu);
}

TEST(VideoPixels, FitKeepsTheAspectRatioAndCentres)
{
    struct Case {
        int sw, sh, dw, dh;
        VideoRect expected;
    };
    const Case cases[] = {
        {640, 480, 1920, 1080, {240, 0, 1440, 1080}},   // pillar-boxed
        {1280, 720, 1024, 768, {0, 96, 1024, 576}},     // letter-boxed
        {800, 600, 1600, 1200, {0, 0, 1600, 1200}},     // same shape
        {640, 480, 640, 480, {0, 0, 640, 480}},
        {0, 480, 640, 480, {0, 0, 0, 0}},
        {640, 480, 0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const VideoRect r = video_fit_rect(c.sw, c.sh, c.dw, c.dh);
        EXPECT_EQ(r.x, c.expected.x) << c.sw << "x" << c.sh << " in " << c.dw << "x" << c.dh;
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
}

TEST(VideoPixels, ScreenPointsMapBackIntoModePixels)
{
    // 640 x 480 shown pillar-boxed on a 1920 x 1080 screen.
    const VideoRect fit = video_fit_rect(640, 480, 1920, 1080);
    struct Case {
        int x, y, ex, ey;
    };
    const Case cases[] = {
        {240, 0, 0, 0},          // the picture's top-left corner
        {960, 540, 320, 240},    // the centre
        {1679, 1079, 639, 479},  // the last pixel
        {10, 500, 0, 222},       // left bar: nearest edge
        {1900, 5, 639, 2},       // right bar
    };
    for (const Case& c : cases) {
        int x = c.x, y = c.y;
        video_unfit_point(fit, 640, 480, &x, &y);
        EXPECT_EQ(x, c.ex) << c.x << "," << c.y;
        EXPECT_EQ(y, c.ey) << c.x << "," << c.y;
    }
}
