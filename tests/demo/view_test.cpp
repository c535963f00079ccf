// InitView: the split of the screen into two views with the bar between them, the
// adapter line's identifier, and the bar as page 1 draws it.
#include "tests/demo/demo_fixture.h"

namespace {

struct SplitCase {
    int nWidth;  // render size, pixels
    int nHeight;
    DWORD dwSplit;  // x of the split: half the width down to a multiple of 64
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.nWidth << "x" << c.nHeight;
}

class DemoSplitTest : public ::testing::TestWithParam<SplitCase> {};

void ExpectViewport(const D3DVIEWPORT8& vp, DWORD x, DWORD width, DWORD height)
{
    EXPECT_EQ(vp.X, x);
    EXPECT_EQ(vp.Y, 0u);
    EXPECT_EQ(vp.Width, width);
    EXPECT_EQ(vp.Height, height);
    EXPECT_EQ(vp.MinZ, 0.0f);
    EXPECT_EQ(vp.MaxZ, 1.0f);
}

TEST_P(DemoSplitTest, ViewsAndBarMeetAtTheSplit)
{
    const SplitCase c = GetParam();
    const DWORD W = (DWORD)c.nWidth, H = (DWORD)c.nHeight, S = c.dwSplit;
    StartDemoPlatform();
    OwnDevice device = CreateOwnDevice(c.nWidth, c.nHeight);
    ASSERT_NE(device.lpDev8, nullptr);
    ASSERT_EQ(InitView(device.lpD3D8, device.lpDev8, W, H), 1);

    EXPECT_EQ(dwViewWidth, W);
    EXPECT_EQ(dwViewHeight, H);
    ExpectViewport(vpFull, 0, W, H);
    ExpectViewport(vpLeft, 0, S, H);
    ExpectViewport(vpRight, S, W - S, H);
    const float fBar[4][2] = {
        {(float)S, 0}, {(float)S + 3, 0}, {(float)S, (float)H}, {(float)S + 3, (float)H}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(DividerVertices[i].x, fBar[i][0]) << "corner " << i;
        EXPECT_EQ(DividerVertices[i].y, fBar[i][1]) << "corner " << i;
    }

    // Drawn on the split page, the bar is the only white there is: exactly the three
    // columns from the split on, over every row above the text lines.
    nPage = 1;
    bShowHelp = 0;
    ASSERT_EQ(RenderScene(device.lpDev8), 1);
    device.lpDev8->Present(NULL, NULL, NULL, NULL);
    TestkitFrame frame;
    ASSERT_TRUE(testkit_last_frame(frame));
    for (int y = 0; y < c.nHeight * 85 / 100; y++)
        for (int x = (int)S - 1; x <= (int)S + 3; x++)
            ASSERT_EQ(frame.at(x, y) == 0xFFFFFF, x >= (int)S && x < (int)S + 3)
                << "pixel " << x << "," << y;

    FreeView();
    ReleaseOwnDevice(device);
}

INSTANTIATE_TEST_SUITE_P(Widths, DemoSplitTest,
                         ::testing::Values(SplitCase{640, 480, 320}, SplitCase{800, 600, 384},
                                           SplitCase{1024, 768, 512}, SplitCase{320, 240, 128}),
                         [](const ::testing::TestParamInfo<SplitCase>& info) {
                             return std::to_string(info.param.nWidth);
                         });

TEST(DemoView, AdapterLineNamesAdapterZero)
{
    StartDemoPlatform();
    OwnDevice device = CreateOwnDevice(640, 480, 1);
    ASSERT_NE(device.lpDev8, nullptr);
    D3DADAPTER_IDENTIFIER8 adapter0, adapter1;
    ASSERT_EQ(device.lpD3D8->GetAdapterIdentifier(0, 0, &adapter0), D3D_OK);
    ASSERT_EQ(device.lpD3D8->GetAdapterIdentifier(1, 0, &adapter1), D3D_OK);
    ASSERT_STRNE(adapter0.Description, adapter1.Description);

    // The device draws on adapter 1; the line still names adapter 0.
    ASSERT_EQ(InitView(device.lpD3D8, device.lpDev8, 640, 480), 1);
    EXPECT_STREQ(AdapterIdentifier.Description, adapter0.Description);
    FreeView();
    ReleaseOwnDevice(device);
}

}  // namespace
