// One frame: autokill and capture over whole runs, lost and resettable devices, the
// clear flags, failing scenes and presents, and the per-frame rate.
#include "tests/d3d/shell_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "tests/shell/shell_fixture.h"

namespace {

class RenderTest : public ShellTest {
protected:
    // Adapter 1 writes every clear to the frame buffer at once, so stored pixels show it.
    void StartOnImmediateAdapter()
    {
        Start();
        // nMode is an index into one adapter's own list, so it has to change together with
        // nAdapter; Start() set both for adapter 0.
        D3DFE.nAdapter = 1;
        D3DFE.nMode = Adapter[1].nDefaultMode;
    }
};

// Whether a directory holds a file of this name, letter case aside.
bool HasFile(const std::filesystem::path& dir, const std::string& name)
{
    auto lower = [](std::string s) {
        // tolower() is undefined for negative values other than EOF, hence the unsigned char
        // parameter.
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (lower(entry.path().filename().string()) == lower(name))
            return true;
    return false;
}

// Not derived from ShellTest: the test starts the platform itself and lets RunShell() run the
// shell from a command line.
class AutokillTest : public ::testing::TestWithParam<int> {};

}  // namespace

// The limit is the last frame number to present, counting from 0: a limit of 20 gives 21 scene
// calls and 21 counted frames.
TEST_P(AutokillTest, PresentsOneFrameMoreThanTheLimitThenQuitsWith555)
{
    int nLimit = GetParam();
    StartShellPlatform(ShellMachine());
    std::string line = "-AUTOKILL_TIME=" + std::to_string(nLimit);
    EXPECT_EQ(RunShell(line.c_str()), 555);
    EXPECT_EQ(testApp().nRenderSceneCalls, nLimit + 1);
    EXPECT_EQ(D3DFE.nTotalFrames, nLimit + 1);
    EXPECT_EQ(D3DFE.bAutoKilled, 1);
    EXPECT_EQ(CountOf(DebugText(), "Tervane AUTOKILL : " + std::to_string(nLimit + 1) +
                                       " frames elapsed, quitting application\n"),
              1);
}

// A limit of 0 still ends the run after one frame; it does not switch autokill off.
INSTANTIATE_TEST_SUITE_P(Render, AutokillTest, ::testing::Values(20, 0));

struct CaptureCase {
    const char* options;
    bool captured;
};

void PrintTo(const CaptureCase& c, std::ostream* os)
{
    *os << c.options;
}

class CaptureTest : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(CaptureTest, CapturesTheFrameOfTheGivenNumberOnlyIfItIsPresented)
{
    const CaptureCase& c = GetParam();
    // The process id keeps parallel test processes apart. Both cases may run in one process and
    // share the name, so the directory is removed at the end; the checks are EXPECT, not ASSERT,
    // so that a failed one still reaches the removal.
    std::string dir = "captures" + std::to_string(getpid());
    std::filesystem::create_directory(dir);
    StartShellPlatform(ShellMachine());
    std::string line = std::string(c.options) + " -CAPTURE_DIR=" + dir;
    EXPECT_EQ(RunShell(line.c_str()), 555);
    EXPECT_EQ(HasFile(dir, "Screen0000.bmp"), c.captured);
    std::filesystem::remove_all(dir);
}

// With a limit of 3, four frames are presented, 0 to 3, so frame 0 is captured and frame 5 is
// never reached.
INSTANTIATE_TEST_SUITE_P(Render, CaptureTest,
                         ::testing::Values(CaptureCase{"-AUTOKILL_TIME=3 -CAPTURE=0", true},
                                           CaptureCase{"-AUTOKILL_TIME=3 -CAPTURE=5", false}));

TEST_F(RenderTest, LostDeviceIsWaitedForThenRebuilt)
{
    Start();
    ASSERT_EQ(Initialise(), 1);
    // The next three passes find the device lost, and the fourth finds it ready to be reset.
    testkit_d3d_lose_device(3);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(D3DFERender(), 1);
    EXPECT_EQ(CountOf(testkit_debug_text(),
                      "Tervane *WARNING* : Device Lost - waiting for cooperative level\n"),
              3);
    // Waiting returns 1 so that the loop goes on, but it draws and counts nothing.
    EXPECT_EQ(D3DFE.nTotalFrames, 0);
    EXPECT_EQ(testApp().nRenderSceneCalls, 0);

    // The device can be reset now: it is rebuilt, and this pass draws nothing.
    EXPECT_EQ(D3DFERender(), 1);
    EXPECT_EQ(testApp().nRenderSceneCalls, 0);
    EXPECT_EQ(testApp().events,
              (std::vector<std::string>{"InitView 640x480", "FreeView", "InitView 640x480"}));
    EXPECT_NE(D3DFE.lpDev8, nullptr);

    EXPECT_EQ(D3DFERender(), 1);
    EXPECT_EQ(D3DFE.nTotalFrames, 1);
    EXPECT_EQ(D3DFE.dwFrameCount, 1u);
    EXPECT_EQ(D3DFE.dwPresentCount, 1u);
    EXPECT_EQ(D3DFE.bFramePresented, 1);
}

TEST_F(RenderTest, ResettableDeviceRefusedByTheUserStopsTheLoop)
{
    Start();
    ASSERT_EQ(Initialise(), 1);
    // Changed only after the device was made, so the bad value is met by the validation that
    // precedes the rebuild, and the queued Cancel refuses it.
    D3DFE.dwMultiSampleType = D3DMULTISAMPLE_8_SAMPLES;     // not supported
    testkit_d3d_lose_device(0);
    testkit_answer_message_boxes({IDCANCEL});
    EXPECT_EQ(D3DFERender(), 0);
    // No FreeView follows: the refusal comes before the old view is torn down.
    EXPECT_EQ(testApp().events, (std::vector<std::string>{"InitView 640x480"}));
}

TEST_F(RenderTest, ResettableDeviceThatCannotBeRebuiltShutsDown)
{
    Start();
    ASSERT_EQ(Initialise(), 1);
    testkit_d3d_lose_device(0);
    // Validation passes this time and the creation itself fails, which takes the window down as
    // well as the device.
    testkit_d3d_fail(MACHINE_D3D_CREATE_DEVICE, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(D3DFERender(), 0);
    EXPECT_FALSE(IsWindow(D3DFE.hWnd));
    EXPECT_EQ(D3DFE.lpDev8, nullptr);
}

TEST_F(RenderTest, ClearsTheTargetAndTheDepthBufferAsConfigured)
{
    struct Case {
        BOOL clear, zbuffer, noZClear;
        bool targetCleared, depthCleared;
    };
    // The third row shows bNoZClear overriding bZBuffer: a depth buffer exists but keeps its
    // contents.
    const Case cases[] = {
        {1, 0, 0, true, false},
        {0, 1, 0, false, true},
        {1, 1, 1, true, false},
        {1, 1, 0, true, true},
    };
    StartOnImmediateAdapter();
    D3DFE.dwClearColour = 0x00123456;
    int i = 0;
    for (const Case& c : cases) {
        D3DFE.bClear = c.clear;
        D3DFE.bZBuffer = c.zbuffer;
        D3DFE.bNoZClear = c.noZClear;
        // A D16 buffer cleared to the far plane stores 0xFFFF, the value compared below.
        D3DFE.dwDepthFormat = D3DFMT_D16;
        ASSERT_EQ(Initialise(), 1);
        ASSERT_EQ(D3DFERender(), 1);
        IDirect3DSurface8* pBack = nullptr;
        D3DFE.lpDev8->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack);
        // Comparing two booleans makes a clear that should not have happened fail as well. The
        // mask leaves out the top byte and compares red, green and blue.
        EXPECT_EQ((testkit_d3d_stored_pixel(pBack, 5, 5) & 0xFFFFFF) == 0x123456, c.targetCleared)
            << "case " << i;
        // GetBackBuffer() added a reference, which must go before the device is released.
        pBack->Release();
        if (c.zbuffer) {
            EXPECT_EQ(testkit_d3d_stored_pixel(D3DFE.lpDDSZBuffer, 5, 5) == 0xFFFF, c.depthCleared)
                << "case " << i;
        }
        D3DFEReleaseDirect3D();
        i++;
    }
}

TEST_F(RenderTest, NothingToClearMeansNoClearCallAndAFailedClearOnlyWarns)
{
    const char kWarning[] = "Tervane *WARNING* : Viewport clear failed in D3DFERender()\n";
    Start();
    ASSERT_EQ(Initialise(), 1);
    // With no clear flag set, this failure can only show if Clear is called; the missing warning
    // proves that it is not.
    testkit_d3d_fail(MACHINE_D3D_CLEAR, D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DFERender(), 1);
    EXPECT_EQ(CountOf(testkit_debug_text(), kWarning), 0);

    D3DFE.bClear = 1;
    EXPECT_EQ(D3DFERender(), 1);
    EXPECT_EQ(CountOf(testkit_debug_text(), kWarning), 1);
    EXPECT_EQ(D3DFE.nTotalFrames, 2);
}

TEST_F(RenderTest, FailingSceneOrPresentFailsTheFrameAndCountsNothing)
{
    Start();
    ASSERT_EQ(Initialise(), 1);
    testApp().nFailRenderSceneCall = 0;
    EXPECT_EQ(D3DFERender(), 0);
    EXPECT_EQ(CountOf(testkit_debug_text(),
                      "Tervane *ERROR* : RenderScene failed in D3DFERender()\n"), 1);

    // The failure is used up by one Present, since the third frame below succeeds. Neither failed
    // frame may move a counter, whether it stopped in the scene or at the present.
    testkit_d3d_fail(MACHINE_D3D_PRESENT, D3DERR_DRIVERINTERNALERROR, 0, 1);
    EXPECT_EQ(D3DFERender(), 0);
    EXPECT_EQ(CountOf(testkit_debug_text(),
                      "Tervane *ERROR* : Present() failed in D3DFERender()\n"), 1);
    EXPECT_EQ(D3DFE.nTotalFrames, 0);
    EXPECT_EQ(D3DFE.dwFrameCount, 0u);
    EXPECT_EQ(D3DFE.dwPresentCount, 0u);
    EXPECT_EQ(D3DFE.bFramePresented, 0);

    EXPECT_EQ(D3DFERender(), 1);
    EXPECT_EQ(D3DFE.nTotalFrames, 1);
}

TEST_F(RenderTest, WithoutADeviceOrAViewNothingIsDrawnAndTheFrameFails)
{
    Start();
    EXPECT_EQ(D3DFERender(), 0);
    // With 3D menus on, the failing texture creation makes initialisation stop after the device
    // was created but before a view exists.
    D3DFE.b3DMenus = 1;
    testkit_d3d_fail(MACHINE_D3D_CREATE_TEXTURE, D3DERR_OUTOFVIDEOMEMORY);
    ASSERT_EQ(Initialise(), 0);         // a device is left, without a view
    ASSERT_NE(D3DFE.lpDev8, nullptr);
    EXPECT_EQ(D3DFERender(), 0);
    EXPECT_EQ(testApp().nRenderSceneCalls, 0);
    // The missing device and the missing view both give this same line, hence 2.
    EXPECT_EQ(CountOf(testkit_debug_text(),
                      "Tervane *ERROR* : No Direct3D device to render with in D3DFERender()\n"),
              2);
}

TEST_F(RenderTest, FrameRateIsTheCounterFrequencyOverTheLastFrame)
{
    Start({"--frame-time=16"});
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // No time has passed, so the delta of 0 counts as 1, which avoids a division by zero and gives
    // the full frequency.
    EXPECT_EQ(D3DFEComputeFrameRate(), (DWORD)frequency.QuadPart);   // same tick: delta 1
    testkit_advance_clock(10);
    EXPECT_EQ(D3DFEComputeFrameRate(), 100u);
    // The rate covers only the time since the last call: 1000 / 40 = 25, whereas the 50 ms since
    // the start would give 20.
    testkit_advance_clock(40);
    EXPECT_EQ(D3DFEComputeFrameRate(), 25u);
}

TEST_F(RenderTest, ResetAfterTheDesktopLeftTheAdaptersModesGoesToTheSafeMode)
{
    Start();
    ASSERT_EQ(Initialise(), 1);
    // Changed while the shell is running; the rebuild has to measure the desktop again to notice,
    // as dwDesktopBPP shows below.
    machine().desktop.bitsPerPixel = 24;        // a depth the adapter does not list
    testkit_d3d_lose_device(0);
    EXPECT_EQ(D3DFERender(), 1);
    EXPECT_EQ(D3DFE.bFullScreen, 1);
    EXPECT_EQ(D3DFE.nMode, Adapter[0].nDefaultMode);
    EXPECT_EQ(D3DFE.dwDesktopBPP, 24u);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              "This desktop mode is not supported by any 3D device.\nSwitching to "
                              "safe mode (Fullscreen 640x480x16)."}));
    EXPECT_EQ(testApp().events.back(), "InitView 640x480");
}
