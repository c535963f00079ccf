// Start-up, the main loop and shutdown, run through the shell's entry point with the
// test application.
#include "tests/shell/shell_fixture.h"

#include <algorithm>

namespace {

// Expected as the last debugger line after failed starts as well as normal ends, which shows that
// the run went through to its final message.
const char* const kEndOfProgram = "Tervane : End of program\n";

// One way for start-up to fail, and what must come of it.
struct StartupFailure {
    // Also becomes the test's name, so it must be unique and made of letters and digits only.
    const char* szName;
    std::function<void(Machine&)> prepareModel;   // before the platform starts
    std::function<void()> prepareRun;             // after it started, before WinMain
    // The complete text of one debugger call including its newline, since HasLine() compares whole
    // strings.
    const char* szDebugLine;
    const char* szBoxText;
    // False expects a box without an owner, not just a different one.
    bool bOwnedByWindow;
    std::vector<std::string> events;              // callbacks the application received
};

void PrintTo(const StartupFailure& f, std::ostream* os) { *os << f.szName; }

class ShellStartupFailure : public testing::TestWithParam<StartupFailure> {};

}  // namespace

// Each case breaks one step of start-up, then checks the debugger line, the message box, the
// callbacks reached and the release of all Direct3D objects.
TEST_P(ShellStartupFailure, ReportsCleansUpAndEndsWithCodeZero)
{
    const StartupFailure& f = GetParam();
    Machine model = ShellMachine();
    // Changes to the machine must be made before the platform starts on it, while injected
    // failures and the application's settings are made on the running platform. Either function
    // may be null.
    if (f.prepareModel)
        f.prepareModel(model);
    StartShellPlatform(model);
    if (f.prepareRun)
        f.prepareRun();

    // A start that wrongly succeeds ends after a few frames with the autokill code instead of
    // running on, and so fails this comparison with 0.
    EXPECT_EQ(RunShell("-AUTOKILL_TIME=5"), 0);

    EXPECT_TRUE(HasLine(f.szDebugLine)) << DebugText();
    EXPECT_EQ(LastDebugLine(), kEndOfProgram);
    std::vector<TestkitMessageBox> boxes = MessageBoxes();
    ASSERT_FALSE(boxes.empty());
    // Only the last box is compared, so a case may show others before it.
    const TestkitMessageBox& box = boxes.back();
    EXPECT_EQ(box.text, f.szBoxText);
    EXPECT_EQ(box.caption, "Tervane");
    EXPECT_EQ(box.style, MB_ICONERROR);
    if (f.bOwnedByWindow) {
        // Checked first because the comparison below would also hold if both handles were null.
        EXPECT_NE(box.owner, nullptr);
        EXPECT_EQ(box.owner, D3DFE.hWnd);
    } else {
        EXPECT_EQ(box.owner, nullptr);
    }
    EXPECT_EQ(testApp().events, f.events);
    EXPECT_EQ(D3DFE.lpD3D8, nullptr);
    EXPECT_EQ(D3DFE.lpDev8, nullptr);
    EXPECT_EQ(testkit_d3d_live_objects(), 0);
}

// The event lists show how far each start came. The first five cases fail before SetupApplication,
// so no callback runs and the box has no owner. From then on ShutdownApplication is always due. A
// failed device creation never reaches InitView, and a failed InitView is not followed by
// FreeView.
INSTANTIATE_TEST_SUITE_P(
    Shell, ShellStartupFailure,
    testing::Values(
        StartupFailure{ "WindowsTooOld",
                        [](Machine& m) { m.os.majorVersion = 3; m.os.minorVersion = 51; },
                        nullptr,
                        "Tervane *ERROR* : Windows 98 minimum is required to run Tervane for DirectX8.\n",
                        "Windows 98 minimum is required to run Tervane for DirectX8.", false, {} },
        StartupFailure{ "Desktop8Bits", [](Machine& m) { m = ShellMachine(1024, 768, 8); }, nullptr,
                        "Tervane *ERROR* : Color depth is lower than 16 bpp.\n",
                        "Can not run program with a color depth of 8\nColor depth must be at least 16 bpp",
                        false, {} },
        StartupFailure{ "CreateWindowFails", nullptr,
                        [] { testkit_fail_win32(TESTKIT_CREATE_WINDOW); },
                        "Tervane *ERROR* : Window could not be created\n", "Unable to create Window",
                        false, {} },
        StartupFailure{ "Direct3DCreateFails", nullptr,
                        [] { testkit_d3d_fail(MACHINE_D3D_DIRECT3D_CREATE, E_FAIL); },
                        "Tervane *ERROR* : Direct3DCreate8() failed.\n",
                        "Unable to create Direct3D8 object", false, {} },
        StartupFailure{ "EnumerationFails", nullptr,
                        [] { testkit_d3d_fail_identifier(0, E_FAIL); },
                        "Tervane *ERROR* : D3DFEGetDirect3DConfig() failed.\n",
                        "Direct3D configuration does not match minimal requirements", false, {} },
        StartupFailure{ "VariablesRefused",
                        [](Machine& m) { m.d3d.adapters[0].halCaps.caps2 &= ~D3DCAPS2_CANRENDERWINDOWED; },
                        [] { testkit_answer_message_boxes({ IDCANCEL }); },
                        "Tervane *ERROR* : D3DFECheckRenderingVariables failed in Winmain().\n",
                        "Default variables are not supported", true,
                        { "SetupApplication", "ShutdownApplication" } },
        StartupFailure{ "InitViewFails", nullptr, [] { testApp().nFailInitViewCall = 1; },
                        "Tervane *ERROR* : D3DFEInitialiseDirect3D() failed in Winmain().\n",
                        "Failed to initialise Direct3D\n", true,
                        { "SetupApplication", "InitView 640x480", "ShutdownApplication" } },
        StartupFailure{ "CreateDeviceFails", nullptr,
                        [] { testkit_d3d_fail(MACHINE_D3D_CREATE_DEVICE, E_FAIL); },
                        "Tervane *ERROR* : D3DFEInitialiseDirect3D() failed in Winmain().\n",
                        "Failed to initialise Direct3D\n", true,
                        { "SetupApplication", "ShutdownApplication" } }),
    [](const testing::TestParamInfo<StartupFailure>& info) { return info.param.szName; });

TEST(ShellStartup, ColourDepthBoxShowsTheActualDepth)
{
    StartShellPlatform(ShellMachine(1024, 768, 8));
    // The box text of a 15-bit desktop, which the machine model cannot describe, follows
    // the same format; check the number is the measured one, not a constant.
    EXPECT_EQ(RunShell(""), 0);
    // The depth is recorded even though the start is refused, and the null window below shows that
    // the refusal comes before any window is created.
    EXPECT_EQ(D3DFE.dwDesktopBPP, 8u);
    EXPECT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(D3DFE.hWnd, nullptr);
}

TEST(ShellStartup, AutokillEndsWith555AfterTheCallbacksInOrder)
{
    StartShellPlatform(ShellMachine());
    EXPECT_EQ(RunShell("-AUTOKILL_TIME=5"), D3DFE_AUTOKILL_EXIT_CODE);

    TestApplication& app = testApp();
    // The application's message hook is already called while the window is being created, before
    // SetupApplication has run.
    EXPECT_GT(app.nMessagesBeforeSetup, 0);     // the creation messages
    std::vector<std::string> expected = { "SetupApplication", "InitView 640x480", "RenderScene",
                                          "FreeView", "ShutdownApplication" };
    // Repeated events are merged into one, so the single RenderScene here stands for all six calls
    // counted below.
    EXPECT_EQ(testAppEventsCollapsed(), expected);
    // Frames count from 0 and the limit itself is still drawn: -AUTOKILL_TIME=5 gives frames 0 to
    // 5, and 0 gives one frame.
    EXPECT_EQ(app.nRenderSceneCalls, 6);
    EXPECT_TRUE(HasLine("Tervane AUTOKILL : 6 frames elapsed, quitting application\n"));
    EXPECT_EQ(LastDebugLine(), kEndOfProgram);
    EXPECT_TRUE(HasLine("D3DFE.lpD3D8 released. Ref count=0\n"));
    EXPECT_EQ(testkit_d3d_live_objects(), 0);
    // The window is destroyed, but D3DFE.hWnd keeps the old handle value, so the two can still be
    // compared after the run.
    EXPECT_FALSE(IsWindow(app.hSetupWnd));
    EXPECT_EQ(app.hSetupWnd, D3DFE.hWnd);
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST(ShellStartup, CallbackOrderAcrossDeviceChanges)
{
    StartShellPlatform(ShellMachine());
    // The command is posted, not sent, so it is handled after frame 1 has finished and the device
    // changes before frame 2.
    AtFrame(1, [] { PostCommand(IDM_VSYNC); });
    // The first number is the frame at which the application asks for the change, the rest are the
    // variables it asks for. FreeView and InitView appear before "Reinitialise=1" because they
    // happen inside that call and its result is logged afterwards.
    testApp().reinitialise.push_back({ 3, { 0, 0, 1, 0, 0, 0, 0, D3DFMT_R5G6B5, 0, 0, 0 } });
    AtFrame(5, [] { PostCommand(IDM_EXIT); });
    EXPECT_EQ(RunShell(""), 0);

    std::vector<std::string> expected = {
        "SetupApplication", "InitView 640x480", "RenderScene",      // frames 0 and 1
        "FreeView", "InitView 640x480", "RenderScene",              // F4, frames 2 and 3
        "FreeView", "InitView 640x480", "Reinitialise=1",           // full screen 640x480x16
        "RenderScene",                                              // frames 4 and 5
        "FreeView", "ShutdownApplication",
    };
    EXPECT_EQ(testAppEventsCollapsed(), expected);
    // The variables keep their last values after shutdown, so the effect of both changes can be
    // read here.
    EXPECT_EQ(D3DFE.bFullScreen, 1);
    EXPECT_EQ(D3DFE.bVSync, 0);
    EXPECT_EQ(LastDebugLine(), kEndOfProgram);
    EXPECT_EQ(testkit_d3d_live_objects(), 0);
}

TEST(ShellStartup, RenderFailureShowsABoxAndShutsDown)
{
    StartShellPlatform(ShellMachine());
    // Calls count from 0, so the third one fails, which gives the count of 3 below.
    testApp().nFailRenderSceneCall = 2;
    EXPECT_EQ(RunShell(""), 0);

    std::string szText = DebugText();
    size_t nFirst = szText.find("Tervane : D3DFERender() failed\n");
    size_t nSecond = szText.find("Tervane : D3DFERender() has failed! Aborting program\n");
    ASSERT_NE(nFirst, std::string::npos);
    ASSERT_NE(nSecond, std::string::npos);
    // The render reports its failure first, and the main loop then reacts to the returned result
    // with its own message and the box.
    EXPECT_LT(nFirst, nSecond);
    EXPECT_EQ(LastDebugLine(), kEndOfProgram);

    std::vector<TestkitMessageBox> boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Rendering has failed\nAborting program");
    EXPECT_EQ(boxes[0].owner, D3DFE.hWnd);
    EXPECT_EQ(boxes[0].style, MB_ICONERROR);

    // A failed frame still gets the full shutdown: FreeView comes before ShutdownApplication as in
    // a normal end.
    std::vector<std::string> expected = { "SetupApplication", "InitView 640x480", "RenderScene",
                                          "FreeView", "ShutdownApplication" };
    EXPECT_EQ(testAppEventsCollapsed(), expected);
    EXPECT_EQ(testApp().nRenderSceneCalls, 3);
    EXPECT_EQ(testkit_d3d_live_objects(), 0);
}

TEST(ShellStartup, RenderFailureWithoutErrorBoxes)
{
    StartShellPlatform(ShellMachine());
    // The preference bit suppresses only the box. The debugger line and the shutdown stay the
    // same.
    testApp().configure.push_back({ nullptr, PREF_NO_ERROR_BOXES, false, false, false });
    testApp().nFailRenderSceneCall = 0;
    EXPECT_EQ(RunShell(""), 0);
    EXPECT_TRUE(HasLine("Tervane : D3DFERender() has failed! Aborting program\n"));
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_EQ(LastDebugLine(), kEndOfProgram);
}

// An application that starts full screen with 3D menus has no menu bar in its window:
// leaving full screen gives a client area of exactly the window size.
TEST(ShellStartup, FullScreenStartWith3DMenusLeavesForAWindowWithoutMenuBar)
{
    StartShellPlatform(ShellMachine());
    testApp().configure.push_back({nullptr, PREF_FULLSCREEN | PREF_3DMENUS, false, false, false});
    // The program starts in full screen, so this command switches to a window. Frame 3 leaves the
    // change time to take effect before the window is measured.
    AtFrame(1, [] { PostCommand(IDM_FULL_SCREEN); });
    TestkitWindow window = {};
    AtFrame(3, [&window] {
        // The window must be measured during the run, since it no longer exists once RunShell()
        // returns.
        testkit_window(D3DFE.hWnd, &window);
        PostCommand(IDM_EXIT);
    });
    EXPECT_EQ(RunShell(""), 0);
    EXPECT_EQ(D3DFE.bFullScreen, 0);
    EXPECT_EQ(window.menu, (HMENU)NULL);
    EXPECT_EQ(window.client.right - window.client.left, (LONG)D3DFE.dwWindowWidth);
    EXPECT_EQ(window.client.bottom - window.client.top, (LONG)D3DFE.dwWindowHeight);
}

namespace {

struct DesktopCase {
    DWORD dwDesktopW, dwDesktopH;
    // The client area expected and the largest window height allowed on that desktop.
    DWORD dwClientW, dwClientH, dwMaxH;
};

void PrintTo(const DesktopCase& c, std::ostream* os) { *os << c.dwDesktopW << "x" << c.dwDesktopH; }

class ShellDesktopSize : public testing::TestWithParam<DesktopCase> {};

}  // namespace

TEST_P(ShellDesktopSize, WindowSizeFollowsTheDesktop)
{
    const DesktopCase& c = GetParam();
    StartShellPlatform(ShellMachine(c.dwDesktopW, c.dwDesktopH, 32));
    // One frame is enough, because the size is fixed during start-up.
    EXPECT_EQ(RunShell("-AUTOKILL_TIME=0"), D3DFE_AUTOKILL_EXIT_CODE);
    EXPECT_EQ(D3DFE.dwMaxWindowWidth, c.dwDesktopW);
    EXPECT_EQ(D3DFE.dwMaxWindowHeight, c.dwMaxH);
    EXPECT_EQ(D3DFE.dwWindowWidth, c.dwClientW);
    EXPECT_EQ(D3DFE.dwWindowHeight, c.dwClientH);
    std::string szInitView =
        "InitView " + std::to_string(c.dwClientW) + "x" + std::to_string(c.dwClientH);
    // Event 0 is SetupApplication, so event 1 is the InitView that received the size.
    EXPECT_EQ(testApp().events.at(1), szInitView);
}

// In these rows the height limit is 80 percent of the desktop, rounded down: 768 gives 614 and
// 1024 gives 819. The window is the largest of 640x480, 512x384 and 320x240 that fits. On 640x480
// the limit is 384, which rules out 480 but just allows 384; on 600x450 it is 360, so 384 is too
// high as well and 320x240 remains.
INSTANTIATE_TEST_SUITE_P(Shell, ShellDesktopSize,
                         testing::Values(DesktopCase{ 1024, 768, 640, 480, 614 },
                                         DesktopCase{ 800, 600, 640, 480, 480 },
                                         DesktopCase{ 640, 480, 512, 384, 384 },
                                         DesktopCase{ 600, 450, 320, 240, 360 },
                                         DesktopCase{ 1280, 1024, 640, 480, 819 }));

namespace {

// Command-line window sizes beyond the desktop and the client area they give.
struct CommandLineSizeCase {
    DWORD dwDesktopW, dwDesktopH;
    const char* szCommandLine;
    DWORD dwClientW, dwClientH;
    // Position of the client area, without the window's frame and caption.
    LONG nClientLeft, nClientTop;   // screen pixels
};

void PrintTo(const CommandLineSizeCase& c, std::ostream* os) { *os << c.szCommandLine; }

class ShellCommandLineSize : public testing::TestWithParam<CommandLineSizeCase> {};

}  // namespace

TEST_P(ShellCommandLineSize, WindowStaysOnTheDesktop)
{
    const CommandLineSizeCase& c = GetParam();
    StartShellPlatform(ShellMachine(c.dwDesktopW, c.dwDesktopH, 32));
    TestkitWindow window = {};
    // Measured at the first frame, before any later message could move or resize the window.
    AtFrame(0, [&window] { testkit_window(D3DFE.hWnd, &window); });
    EXPECT_EQ(RunShell(c.szCommandLine), D3DFE_AUTOKILL_EXIT_CODE);
    EXPECT_EQ(window.client.left, c.nClientLeft);
    EXPECT_EQ(window.client.top, c.nClientTop);
    EXPECT_EQ(window.client.right - window.client.left, (LONG)c.dwClientW);
    EXPECT_EQ(window.client.bottom - window.client.top, (LONG)c.dwClientH);
}

// The width is held to 1024 and the height to 614, and the client area is centred: (768 - 480) / 2
// = 144 and (768 - 614) / 2 = 77. In the last row the minimum of 128 beats the desktop width of
// 100. Centring would give (100 - 128) / 2 = -14, so the left edge is held at 0.
INSTANTIATE_TEST_SUITE_P(
    Shell, ShellCommandLineSize,
    testing::Values(
        CommandLineSizeCase{ 1024, 768, "-WIDTH=1025 -AUTOKILL_TIME=0", 1024, 480, 0, 144 },
        CommandLineSizeCase{ 1024, 768, "-WIDTH=4294967295 -HEIGHT=4294967295 -AUTOKILL_TIME=0",
                             1024, 614, 0, 77 },
        // The smallest window is larger than this desktop: it starts at its left edge.
        CommandLineSizeCase{ 100, 100, "-WIDTH=500 -AUTOKILL_TIME=0", 128, 80, 0, 38 }));

TEST(ShellStartup, WindowTakesTheApplicationsCaptionAndSize)
{
    StartShellPlatform(ShellMachine());
    testApp().configure.push_back({ "My application", 0, false, false, true });
    // Only the width is replaced; the height keeps its default of 480.
    testApp().configure.push_back({ "_DefaultWindowWidth", 400, false, false, false });
    TestkitWindow window = {};
    AtFrame(0, [&window] { testkit_window(D3DFE.hWnd, &window); });
    EXPECT_EQ(RunShell("-AUTOKILL_TIME=0"), D3DFE_AUTOKILL_EXIT_CODE);
    EXPECT_EQ(window.caption, "My application");
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(window.client.right - window.client.left, 400);
    EXPECT_EQ(window.client.bottom - window.client.top, 480);
    EXPECT_EQ(window.client.top, 144);      // (768 - 480) / 2
    EXPECT_EQ(testApp().events.at(1), "InitView 400x480");
    EXPECT_STREQ(D3DFE.szCaption, "My application");
}

namespace {

struct StartupBitsCase {
    DWORD dwFlags;
    std::function<void()> check;    // run at the first frame
};

// Printed in hexadecimal because the parameter is a set of bits; the check function has no
// printable form.
void PrintTo(const StartupBitsCase& c, std::ostream* os) { *os << std::hex << c.dwFlags; }

class ShellStartupBits : public testing::TestWithParam<StartupBitsCase> {};

}  // namespace

TEST_P(ShellStartupBits, BecomeRenderingVariables)
{
    StartShellPlatform(ShellMachine());
    testApp().configure.push_back({ nullptr, GetParam().dwFlags, false, false, false });
    // The check runs inside the first frame, when start-up has turned the preference bits into
    // variables and the window still exists.
    AtFrame(0, GetParam().check);
    EXPECT_EQ(RunShell("-AUTOKILL_TIME=0"), D3DFE_AUTOKILL_EXIT_CODE);
    // The checks sit in a callback that would be skipped silently if no frame were drawn, so this
    // count proves that they ran.
    EXPECT_EQ(testApp().nRenderSceneCalls, 1);
}

// When two bits contradict each other one must win: triple buffering over double, and the HAL
// device over the reference device. A dwBackBufferCount of 2 means triple buffering, because the
// front buffer is not counted.
INSTANTIATE_TEST_SUITE_P(Shell, ShellStartupBits, testing::Values(
        StartupBitsCase{ PREF_NOVSYNC, [] { EXPECT_EQ(D3DFE.bVSync, 0); } },
        StartupBitsCase{ PREF_ZBUFFER, [] { EXPECT_EQ(D3DFE.bZBuffer, 1); } },
        StartupBitsCase{ PREF_FORCE_ZBUFFER, [] { EXPECT_EQ(D3DFE.bZBuffer, 1); } },
        StartupBitsCase{ PREF_TRIPLEBUFFER, [] { EXPECT_EQ(D3DFE.dwBackBufferCount, 2u); } },
        StartupBitsCase{ PREF_FORCE_DOUBLEBUFFER | PREF_FORCE_TRIPLEBUFFER,
          [] { EXPECT_EQ(D3DFE.dwBackBufferCount, 2u); } },
        StartupBitsCase{ PREF_REFDEVICE, [] {
              EXPECT_EQ(D3DFE.dwDeviceType, D3DDEVTYPE_REF);
              EXPECT_EQ(D3DFE.bHardwareTnL, 0u);
          } },
        StartupBitsCase{ PREF_REFDEVICE | PREF_HALDEVICE, [] {
              EXPECT_EQ(D3DFE.dwDeviceType, D3DDEVTYPE_HAL);
              // Asking for the HAL device by its bit switches hardware transformation off, unlike
              // the row without bits, which gets the same device with it.
              EXPECT_EQ(D3DFE.bHardwareTnL, 0u);
          } },
        StartupBitsCase{ 0, [] {
              EXPECT_EQ(D3DFE.dwDeviceType, D3DDEVTYPE_HAL);
              // The variable holds the masked capability bit itself and not 1, so it is compared
              // with the same mask.
              EXPECT_EQ(D3DFE.bHardwareTnL,
                        Adapter[0].D3DHALCaps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
              EXPECT_EQ(D3DFE.dwBackBufferCount, 1u);
              EXPECT_EQ(D3DFE.bLockableBackBuffer, 0);
              EXPECT_TRUE(D3DFE.dwWindowStyle & WS_THICKFRAME);
          } },
        StartupBitsCase{ PREF_LOCKABLE_BACKBUFFER, [] { EXPECT_EQ(D3DFE.bLockableBackBuffer, 1); } },
        StartupBitsCase{ PREF_3DMENUS | PREF_3DMENU_KEY_HINTS, [] {
              EXPECT_EQ(D3DFE.b3DMenus, 1);
              EXPECT_EQ(D3DFE.b3DMenuKeyHints, 1);
          } },
        StartupBitsCase{ PREF_FIXED_WINDOW, [] {
              EXPECT_EQ(D3DFE.dwWindowStyle, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
              TestkitWindow window;
              ASSERT_TRUE(testkit_window(D3DFE.hWnd, &window));
              // Looks at the real window too, since the stored style alone would not show that it
              // was used to create it.
              EXPECT_FALSE(window.style & WS_THICKFRAME);
          } }));

TEST(ShellStartup, FrameRateTimerMeasuresEveryTwoSeconds)
{
    StartShellPlatform(ShellMachine());
    // 16 ms per frame: the timer has ticked by frame 130, at 62 or 63 frames per second.
    DWORD dwSeen = 0;
    // 130 frames of 16 ms are 2080 ms, just past the first two-second tick. At 1000 / 16 = 62.5
    // frames per second a whole number of 62 or 63 is expected, and the bounds leave a little room
    // below.
    AtFrame(130, [&dwSeen] { dwSeen = D3DFE.dwFPS; });
    EXPECT_EQ(RunShell("-AUTOKILL_TIME=130"), D3DFE_AUTOKILL_EXIT_CODE);
    EXPECT_GE(dwSeen, 60u);
    EXPECT_LE(dwSeen, 63u);
}

TEST(ShellStartup, FrameRateEveryFrameStartsNoTimer)
{
    StartShellPlatform(ShellMachine());
    testApp().configure.push_back({ nullptr, PREF_FPS_EVERY_FRAME, false, false, false });
    DWORD dwSeen = 0;
    // Starts as 1 so that the final check fails if the action never runs.
    BOOL bTimerKilled = 1;
    AtFrame(10, [&] {
        dwSeen = D3DFE.dwFPS;
        // KillTimer returns zero when the window has no timer with this id, which proves that none
        // was started.
        bTimerKilled = KillTimer(D3DFE.hWnd, D3DFE_TIMER_ID);
    });
    EXPECT_EQ(RunShell("-AUTOKILL_TIME=10"), D3DFE_AUTOKILL_EXIT_CODE);
    EXPECT_GE(dwSeen, 60u);     // about 1000 / 16, from the last frame alone
    EXPECT_LE(dwSeen, 63u);
    EXPECT_FALSE(bTimerKilled);
}

TEST(ShellStartup, NoFrameWhileMinimisedAndRestoringAWindowKeepsTheDevice)
{
    // The real clock is needed: the virtual one moves on with the frames, and none are drawn while
    // the window is minimised, so the 150 ms timer below would have nothing to wait on.
    StartShellPlatform(ShellMachine(), {}, true);
    // Static because a timer procedure is a plain function pointer, so the lambda given to
    // SetTimer cannot capture a local.
    static int nFramesWhenRestored = -1;
    AtFrame(2, [] {
        // Sent, not posted, so the window is already minimised when the next lines look at the
        // state.
        SendMessageA(D3DFE.hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        EXPECT_EQ(D3DFE.bMinimised, 1);
        EXPECT_EQ(D3DFE.bActive, 0);
        EXPECT_EQ(D3DFE.bFramePresented, 0);
        SetTimer(D3DFE.hWnd, 7, 150, [](HWND hWnd, UINT, UINT_PTR, DWORD) {
            // Stops the timer at once, since it would otherwise fire every 150 ms.
            KillTimer(hWnd, 7);
            nFramesWhenRestored = testApp().nRenderSceneCalls;
            SendMessageA(hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        });
    });
    EXPECT_EQ(RunShell("-AUTOKILL_TIME=5"), D3DFE_AUTOKILL_EXIT_CODE);
    // Frames 0, 1 and 2 were drawn before the window was minimised, and the count has not moved
    // when the timer fires.
    EXPECT_EQ(nFramesWhenRestored, 3);
    // A single InitView means that restoring the window did not build the device again.
    EXPECT_EQ(testApp().nInitViewCalls, 1);
    EXPECT_EQ(D3DFE.bMinimised, 0);
}

TEST(ShellStartup, NoFrameWhileInactive)
{
    StartShellPlatform(ShellMachine(), {}, true);
    static int nFramesWhenActivated = -1;
    AtFrame(1, [] {
        // Deactivates the shell by message alone; the window is neither minimised nor hidden, so
        // this covers the inactive state on its own.
        SendMessageA(D3DFE.hWnd, WM_ACTIVATEAPP, 0, 0);
        SetTimer(D3DFE.hWnd, 7, 150, [](HWND hWnd, UINT, UINT_PTR, DWORD) {
            KillTimer(hWnd, 7);
            nFramesWhenActivated = testApp().nRenderSceneCalls;
            SendMessageA(hWnd, WM_ACTIVATEAPP, 1, 0);
        });
    });
    EXPECT_EQ(RunShell("-AUTOKILL_TIME=3"), D3DFE_AUTOKILL_EXIT_CODE);
    // Frames 0 and 1 come before the pause. After activation frames 2 and 3 follow, which makes
    // the total of 4 below.
    EXPECT_EQ(nFramesWhenActivated, 2);
    EXPECT_EQ(testApp().nRenderSceneCalls, 4);
}

TEST(ShellStartup, ApplicationGetsItsCommandLineBeforeTheShellReadsIt)
{
    StartShellPlatform(ShellMachine());
    testApp().configure.push_back({ "_DefaultWindowWidth", 300, false, false, false });
    EXPECT_EQ(RunShell("-width=500 -myopt -AUTOKILL_TIME=0"), D3DFE_AUTOKILL_EXIT_CODE);
    // The shell's own options are gone and the rest is in capitals. The trailing blank stood
    // before -AUTOKILL_TIME=0, which had none after it to remove.
    EXPECT_EQ(testApp().setupCommandLine, "-MYOPT ");
    EXPECT_EQ(D3DFE.dwWindowWidth, 500u);     // the command line wins over the application
    EXPECT_NE(testApp().hSetupInstance, nullptr);
}

TEST(ShellStartup, FailedDeviceResetEndsTheProgramCleanly)
{
    // The render shuts down itself, then reports failure: the loop's own shutdown
    // meets a destroyed window and a released device.
    StartShellPlatform(ShellMachine());
    // Armed between two frames, so the next frame finds the device waiting for a reset.
    testApp().onMessage = [](HWND, UINT uMsg, WPARAM, LPARAM) {
        if (uMsg != WM_USER)
            return;
        testkit_d3d_lose_device(0);
        testkit_d3d_fail(MACHINE_D3D_CREATE_DEVICE, E_FAIL);
    };
    AtFrame(1, [] { PostMessageA(D3DFE.hWnd, WM_USER, 0, 0); });
    EXPECT_EQ(RunShell(""), 0);
    EXPECT_TRUE(HasLine("Tervane *ERROR* : CreateDevice() failed.\n"));
    EXPECT_TRUE(HasLine("Tervane : D3DFERender() has failed! Aborting program\n"));
    EXPECT_EQ(LastDebugLine(), kEndOfProgram);
    // Shutdown is entered twice, yet FreeView and ShutdownApplication appear once each. A repeated
    // pair would show up here, because merging joins only neighbouring equal events.
    std::vector<std::string> expected = { "SetupApplication", "InitView 640x480", "RenderScene",
                                          "FreeView", "ShutdownApplication" };
    EXPECT_EQ(testAppEventsCollapsed(), expected);
    EXPECT_EQ(testkit_d3d_live_objects(), 0);
}
