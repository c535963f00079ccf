// The pages and the colour depth each asks for, through the whole program: keys go
// through the accelerators to the demonstration, which asks the shell for a new mode
// when the page's depth differs from the current one.
#include "menus/menus.h"
#include "tests/demo/demo_fixture.h"

namespace {

// What the shell built last: the display mode and how the device was created.
struct DeviceSeen {
    int nPage = -1;
    D3DFORMAT ModeFormat = D3DFMT_UNKNOWN;
    TestkitDeviceCreation creation = {};
};

// Runs the program headless with this input script, ending by autokill so that no
// command of its own comes last; returns what the device was once the script was done.
DeviceSeen RunPages(const std::string& szScript, int nLookAtFrame)
{
    DeviceSeen seen;
    StartDemoPlatform(szScript.empty() ? std::vector<std::string>{}
                                       : std::vector<std::string>{"--input=" + szScript});
    AfterFrames(nLookAtFrame, [&seen] {
        seen.nPage = nPage;
        seen.ModeFormat = D3DFECurrentMode()->Format;
        seen.creation = testkit_d3d_device_creation(D3DFE.lpDev8);
    });
    EXPECT_EQ(RunDemo("-AUTOKILL_TIME=30"), D3DFE_AUTOKILL_EXIT_CODE);
    return seen;
}

struct PageCase {
    const char* szName;
    const char* szScript;    // --input items
    int nPage;               // page shown at the end
    D3DFORMAT Format;        // of the full-screen display mode, 640 x 480
    int nReinitialisations;  // device rebuilt at the demonstration's request
};

void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << c.szName;
}

class DemoPagesTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(DemoPagesTest, PageChoosesItsColourDepth)
{
    const PageCase c = GetParam();
    DeviceSeen seen = RunPages(c.szScript, 20);

    EXPECT_EQ(seen.nPage, c.nPage);
    const D3DPRESENT_PARAMETERS& params = seen.creation.params;
    EXPECT_EQ(seen.ModeFormat, c.Format);
    EXPECT_EQ(D3DFEFormatBitDepth(params.BackBufferFormat), D3DFEFormatBitDepth(c.Format));
    EXPECT_FALSE(params.Windowed);
    EXPECT_EQ(params.BackBufferWidth, 640u);
    EXPECT_EQ(params.BackBufferHeight, 480u);
    EXPECT_EQ(params.BackBufferCount, 2u);  // triple buffering, kept
    EXPECT_EQ(params.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(seen.creation.deviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(CountDebugLines("Reinitialising Direct3D"), c.nReinitialisations);
    if (c.nReinitialisations > 0) {
        // The request turns the depth buffer and hardware vertex processing off.
        EXPECT_EQ(D3DFE.bZBuffer, 0);
        EXPECT_EQ(D3DFE.bHardwareTnL, 0u);
        EXPECT_EQ(seen.creation.behaviorFlags, (DWORD)D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    } else {
        EXPECT_EQ(D3DFE.bZBuffer, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DemoPagesTest,
    ::testing::Values(PageCase{"Start", "", 0, D3DFMT_R5G6B5, 0},
                      PageCase{"F2", "3:F2", 1, D3DFMT_R5G6B5, 0},
                      PageCase{"F2F2", "3:F2,6:F2", 2, D3DFMT_X8R8G8B8, 1},
                      PageCase{"F2F2F2", "3:F2,6:F2,9:F2", 3, D3DFMT_R5G6B5, 2},
                      PageCase{"F2x4", "3:F2,6:F2,9:F2,12:F2", 0, D3DFMT_R5G6B5, 2},
                      PageCase{"F1", "3:F1", 3, D3DFMT_R5G6B5, 0},
                      PageCase{"F1F1", "3:F1,6:F1", 2, D3DFMT_X8R8G8B8, 1},
                      PageCase{"F1x4", "3:F1,6:F1,9:F1,12:F1", 0, D3DFMT_R5G6B5, 2},
                      // A window shows the 32-bit desktop: the next command of any kind, here the
                      // help key, takes page 0 back to full screen at 16 bits.
                      PageCase{"WindowThenCommand", "3:ALT+RETURN,6:F3", 0, D3DFMT_R5G6B5, 1}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return info.param.szName; });

// The demonstration asks for adapter 0 whichever adapter the user chose.
TEST(DemoPages, DepthChangeAsksForAdapterZero)
{
    StartDemoPlatform({"--input=6:F2,9:F2"});
    int nAdapterBefore = -1;
    AfterFrames(2, [] { PostMessageA(D3DFE.hWnd, WM_COMMAND, IDM_ADAPTER_FIRST + 1, 0); });
    AfterFrames(8, [&] { nAdapterBefore = D3DFE.nAdapter; });
    ASSERT_EQ(RunDemo("-AUTOKILL_TIME=15"), D3DFE_AUTOKILL_EXIT_CODE);
    EXPECT_EQ(nAdapterBefore, 1);
    EXPECT_EQ(CountDebugLines("Reinitialising Direct3D"), 1);
    EXPECT_EQ(D3DFE.nAdapter, 0);
}

}  // namespace
