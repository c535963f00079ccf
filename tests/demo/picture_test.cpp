// The presented pictures against the scene computed here from the drawing rules alone:
// pixel centres at integer coordinates, corners snapped to 1/256 pixel, the top-left fill
// rule, counter-clockwise triangles culled, and colours added per channel up to 255; with
// 4 samples per pixel, the same at each sample of a rotated grid, then averaged.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "menus/menus.h"
#include "tests/demo/demo_fixture.h"
#include "tests/platform/raster_test_support.h"

namespace {

struct Corner {
    int64_t x, y;  // 1/256 pixel
};

Corner Snap(long double x, long double y)
{
    float fx = (float)x, fy = (float)y;  // the vertex holds single-precision floats
    return {(int64_t)std::floor((double)fx * 256.0 + 0.5),
            (int64_t)std::floor((double)fy * 256.0 + 0.5)};
}

// Whether the pixel centre p lies inside the edge a -> b of a clockwise triangle; centres
// exactly on the edge count only for a top edge (running right) or a left edge (running up).
bool InsideEdge(Corner a, Corner b, Corner p)
{
    int64_t dx = b.x - a.x, dy = b.y - a.y;
    int64_t e = dx * (p.y - a.y) - dy * (p.x - a.x);
    if (e != 0)
        return e > 0;
    return dy < 0 || (dy == 0 && dx > 0);
}

// Sample offsets from the pixel centre in 1/256 pixel: one sample, or 4 on a rotated grid.
const Corner kCentre[1] = {{0, 0}};
const Corner kRotatedGrid[4] = {{-32, -96}, {96, -32}, {-96, 32}, {32, 96}};

// The scene at animation time t on a W x H screen at 8 bits per channel, 0x00RRGGBB: per
// sample the sum of the covering triangles' colours up to 255, then the rounded average
// of a pixel's samples.
std::vector<uint32_t> PlainScene(float t, int W, int H, const Corner* samples = kCentre, int nSamples = 1)
{
    std::vector<int> sum(size_t(W) * H * 3 * nSamples, 0);
    const long double hw = W >> 1, hh = H >> 1;
    const long double kOffset[3] = {0.0L, 3.8397245f, 3.2288592f};
    for (int n = 1; n < LUMAVANE_TRIANGLES; n++) {
        Corner c[3];
        for (int k = 0; k < 3; k++) {
            long double b = (long double)t * std::log10((long double)n) + kOffset[k];
            c[k] = Snap(hw * (1 + std::sin(b)), hh * (1 + std::cos(b)));
        }
        int64_t area =
            (c[1].x - c[0].x) * (c[2].y - c[0].y) - (c[2].x - c[0].x) * (c[1].y - c[0].y);
        if (area <= 0)
            continue;
        for (int py = 0; py < H; py++)
            for (int px = 0; px < W; px++)
                for (int k = 0; k < nSamples; k++) {
                    Corner p = {int64_t(px) * 256 + samples[k].x, int64_t(py) * 256 + samples[k].y};
                    if (!InsideEdge(c[0], c[1], p) || !InsideEdge(c[1], c[2], p) ||
                        !InsideEdge(c[2], c[0], p))
                        continue;
                    int* s = &sum[((size_t(py) * W + px) * nSamples + k) * 3];
                    s[0] += 15;
                    s[1] += 9;
                    s[2] += 31;
                }
    }
    std::vector<uint32_t> picture(size_t(W) * H);
    for (size_t i = 0; i < picture.size(); i++) {
        uint32_t rgb = 0;
        for (int ch = 0; ch < 3; ch++) {
            int total = nSamples / 2;
            for (int k = 0; k < nSamples; k++)
                total += std::min(sum[(i * nSamples + k) * 3 + ch], 255);
            rgb = (rgb << 8) | (uint32_t)(total / nSamples);
        }
        picture[i] = rgb;
    }
    return picture;
}

// Rows of the text lines at 90% of the height (the depth and the adapter's name).
bool InTextRows(int y, int H)
{
    return y >= H * 88 / 100 && y < H * 97 / 100;
}

// The columns [x0, x1) of the first nRows rows of a picture, as a surface of its own.
TestSurface Region(const std::vector<uint32_t>& pixels, int W, int nRows, int x0, int x1)
{
    TestSurface region(x1 - x0, nRows, RASTER_FMT_X8R8G8B8);
    for (int y = 0; y < nRows; y++)
        std::memcpy(region.memory.data() + size_t(y) * region.surface.pitch,
                    &pixels[size_t(y) * W + x0], size_t(x1 - x0) * 4);
    return region;
}

void WritePictures(const char* szName, const std::vector<uint32_t>& presented,
                   const std::vector<uint32_t>& expected, int W, int H)
{
    test_write_bmp((std::string(szName) + "_presented.bmp").c_str(), Region(presented, W, H, 0, W));
    test_write_bmp((std::string(szName) + "_expected.bmp").c_str(), Region(expected, W, H, 0, W));
}

// Runs the program with this input script and returns the frame presented after
// `nFrames` frames, with the animation time it shows; `before` runs after frame 20.
std::vector<uint32_t> PresentedFrame(const std::string& szScript, int nFrames, int* pnWidth,
                                     int* pnHeight, float* pfTime, std::function<void()> before = nullptr)
{
    StartDemoPlatform({"--input=" + szScript});
    if (before)
        AfterFrames(20, before);
    TestkitFrame frame;
    AfterFrames(nFrames, [&] {
        testkit_last_frame(frame);
        *pfTime = fTime;
    });
    EXPECT_EQ(RunDemo(("-AUTOKILL_TIME=" + std::to_string(nFrames)).c_str()),
              D3DFE_AUTOKILL_EXIT_CODE);
    *pnWidth = frame.width;
    *pnHeight = frame.height;
    for (uint32_t& p : frame.pixels)
        p &= 0xFFFFFF;
    return frame.pixels;
}

// Page 2 at 32 bits, paused, without help window and menus: every pixel outside the
// text rows is the scene as computed here.
TEST(DemoPicture, ThirtyTwoBitPageIsTheExactSum)
{
    int W = 0, H = 0;
    float t = 0;
    std::vector<uint32_t> presented =
        PresentedFrame("3:F2,6:F2,40:SPACE,43:F3,46:F9", 50, &W, &H, &t);
    ASSERT_EQ(W, 640);
    ASSERT_EQ(H, 480);
    ASSERT_EQ(nPage, 2);
    ASSERT_EQ(dwDemoFlags & LUMAVANE_FLAG_PAUSED, LUMAVANE_FLAG_PAUSED);
    std::vector<uint32_t> expected = PlainScene(t, W, H);

    int nLit = 0, nWrong = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W && !InTextRows(y, H); x++) {
            size_t i = size_t(y) * W + x;
            nLit += expected[i] != 0;
            nWrong += presented[i] != expected[i];
        }
    EXPECT_GT(nLit, W * H / 4);
    EXPECT_EQ(nWrong, 0);
    if (nWrong)
        WritePictures("lumavane_page2", presented, expected, W, H);
}

// Page 2 at 32 bits, then 4 samples per pixel as the Buffering menu chooses them (after the
// page has set its colour depth, which drops multisampling): every pixel outside the text
// rows is the rounded average of the scene at its four samples, and the triangles' edges
// show intermediate levels.
TEST(DemoPicture, FourSamplePageIsTheAverageOfItsSamples)
{
    int W = 0, H = 0;
    float t = 0;
    std::vector<uint32_t> presented =
        PresentedFrame("3:F2,6:F2,40:SPACE,43:F3,46:F9", 50, &W, &H, &t, [] {
            PostMessageA(D3DFE.hWnd, WM_COMMAND, MAKEWPARAM(IDM_MULTISAMPLE_NONE + 4, 0), 0);
        });
    ASSERT_EQ(W, 640);
    ASSERT_EQ(H, 480);
    ASSERT_EQ(nPage, 2);
    ASSERT_EQ(D3DFE.dwMultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    std::vector<uint32_t> expected = PlainScene(t, W, H, kRotatedGrid, 4);
    std::vector<uint32_t> aliased = PlainScene(t, W, H);

    int nWrong = 0, nSmoothed = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W && !InTextRows(y, H); x++) {
            size_t i = size_t(y) * W + x;
            nWrong += presented[i] != expected[i];
            nSmoothed += expected[i] != aliased[i];
        }
    EXPECT_GT(nSmoothed, W);
    EXPECT_EQ(nWrong, 0);
    if (nWrong)
        WritePictures("lumavane_page2_4x", presented, expected, W, H);
}

// Pixels of the columns [x0, x1) of the first nRows rows that differ from the expected
// picture by more than one step of a 16-bit pixel (8 levels of red or blue, 4 of green):
// more than rounding the exact sum once can explain.
int PixelsBeyondOneStep(const std::vector<uint32_t>& presented,
                        const std::vector<uint32_t>& expected, int W, int nRows, int x0, int x1)
{
    const int kStep[3] = {8, 4, 8};  // blue, green, red
    int n = 0;
    for (int y = 0; y < nRows; y++)
        for (int x = x0; x < x1; x++) {
            uint32_t a = presented[size_t(y) * W + x], b = expected[size_t(y) * W + x];
            bool bBeyond = false;
            for (int k = 0; k < 3; k++)
                bBeyond |=
                    std::abs(int((a >> (8 * k)) & 255) - int((b >> (8 * k)) & 255)) > kStep[k];
            n += bBeyond;
        }
    return n;
}

// Page 1 at 16 bits on the tile adapter: the right half, drawn in one scene, is the exact
// sum rounded once; the left half, rounded after every triangle, strays further: at least
// twice the right half's mean error, and beyond one step at many pixels.
TEST(DemoPicture, SplitPageRoundsLeftHalfAfterEveryTriangle)
{
    int W = 0, H = 0;
    float t = 0;
    std::vector<uint32_t> presented = PresentedFrame("3:F2,40:SPACE,43:F3,46:F9", 50, &W, &H, &t);
    ASSERT_EQ(nPage, 1);
    ASSERT_EQ(D3DFE.nAdapter, 0);
    ASSERT_EQ(D3DFECurrentMode()->Format, D3DFMT_R5G6B5);
    std::vector<uint32_t> expected = PlainScene(t, W, H);

    const int S = (int)vpRight.X;
    const int nRows = H * 88 / 100;  // above the text lines
    double fLeft = test_mean_abs_error(Region(presented, W, nRows, 0, S).surface,
                                       Region(expected, W, nRows, 0, S).surface);
    double fRight = test_mean_abs_error(Region(presented, W, nRows, S + 3, W).surface,
                                        Region(expected, W, nRows, S + 3, W).surface);
    int nLeftBeyond = PixelsBeyondOneStep(presented, expected, W, nRows, 0, S);
    int nRightBeyond = PixelsBeyondOneStep(presented, expected, W, nRows, S + 3, W);
    EXPECT_GT(fRight, 0.0);
    EXPECT_GE(fLeft, 2 * fRight) << "left " << fLeft << ", right " << fRight;
    EXPECT_EQ(nRightBeyond, 0);
    EXPECT_GT(nLeftBeyond, S * nRows / 100);
    if (fLeft < 2 * fRight || nRightBeyond != 0 || nLeftBeyond <= S * nRows / 100)
        WritePictures("lumavane_page1", presented, expected, W, H);
}

}  // namespace
