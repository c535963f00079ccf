// The window procedure: the shell's commands and their guards, system commands,
// resizing, painting, the full-screen menu loop and the routing of input.
//
// Index
//   [SECTION] Commands and their guards
//   [SECTION] Ending the program
//   [SECTION] Statistics, capture and system commands
//   [SECTION] Size and position
//   [SECTION] Painting and the menu loop
//   [SECTION] Input for the 3D menus, diagnostics
#include "tests/shell/shell_fixture.h"

#include <algorithm>
#include <filesystem>

// [SECTION] Commands and their guards

namespace {

// One command sent at frame 1 and what frame 2 must find.
struct CommandCase {
    // Also becomes the test's name suffix, so it must be unique in the list and hold only letters,
    // digits and underscores.
    const char* szName;
    const char* szCommandLine;
    // With 0 no configuration entry is added at all.
    DWORD dwFlags;                      // configured by the application
    UINT nCommand;
    bool bRebuilds;                     // the device was created again
    // Runs inside the shell's frame, while the device and window still exist, so it may look at
    // live state.
    std::function<void()> check;        // further checks at frame 2 (may be NULL)
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CommandCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.szName; }

class ShellCommand : public testing::TestWithParam<CommandCase> {};

}  // namespace

// InitView is called once at start-up and once more after a rebuild, so its call count tells
// whether the command got past its guard: 2 for a rebuild, 1 for none. The command, the check and
// the exit each have a frame of their own, so the command is handled before its effect is read.
TEST_P(ShellCommand, RebuildsOrNotAsItsGuardSays)
{
    const CommandCase& c = GetParam();
    StartShellPlatform(ShellMachine());
    if (c.dwFlags)
        testApp().configure.push_back({ nullptr, c.dwFlags, false, false, false });
    AtFrame(1, [&c] { PostCommand(c.nCommand); });
    // If frame 2 is never reached this stays -1, which matches neither expected count.
    int nInitViews = -1;
    AtFrame(2, [&] {
        // Read in the frame itself, so nothing that happens during shutdown can alter the result.
        nInitViews = testApp().nInitViewCalls;
        if (c.check)
            c.check();
    });
    AtFrame(3, [] { PostCommand(IDM_EXIT); });
    EXPECT_EQ(RunShell(c.szCommandLine), 0);
    EXPECT_EQ(nInitViews, c.bRebuilds ? 2 : 1);
    // A rebuild that needed the user's consent would have raised a box, so this also shows that
    // the new settings were accepted as they are.
    EXPECT_TRUE(MessageBoxes().empty());
}

// The guards differ by command. Picking the present sample type or display mode still rebuilds,
// while picking the present adapter, device, depth format or buffering does nothing. The clear
// setting changes without a rebuild, and a locked or forced preference makes its command
// ineffective.
INSTANTIATE_TEST_SUITE_P(
    Shell, ShellCommand,
    testing::Values(
        CommandCase{ "VSync", "", 0, IDM_VSYNC, true, [] { EXPECT_EQ(D3DFE.bVSync, 0); } },
        CommandCase{ "SameMultiSample", "", 0, IDM_MULTISAMPLE_NONE, true, nullptr },
        CommandCase{ "NoMultiSampleOfOne", "", 0, IDM_MULTISAMPLE_NONE + 1, false, nullptr },
        CommandCase{ "OtherMode", "-FULLSCREEN", 0, IDM_MODE_FIRST + 0, true, [] {
                         // The mode's index is the command id less IDM_MODE_FIRST, so this id
                         // selects mode 0.
                         EXPECT_EQ(D3DFE.nMode, 0);
                         EXPECT_EQ(D3DFE.bFullScreen, 1);
                     } },
        CommandCase{ "UnlistedMode", "", 0, IDM_MODE_FIRST + MAX_DISPLAY_MODES - 1, false, nullptr },
        CommandCase{ "SameAdapter", "", 0, IDM_ADAPTER_FIRST, false, nullptr },
        CommandCase{ "OtherAdapter", "", 0, IDM_ADAPTER_FIRST + 1, true,
                     [] { EXPECT_EQ(D3DFE.nAdapter, 1); } },
        CommandCase{ "MissingAdapter", "", 0, IDM_ADAPTER_FIRST + MAX_ADAPTERS - 1, false,
                     [] { EXPECT_EQ(D3DFE.nAdapter, 0); } },
        CommandCase{ "RefDevice", "", 0, IDM_DEVICE_REF, true, [] {
                         EXPECT_EQ(D3DFE.dwDeviceType, D3DDEVTYPE_REF);
                         // The reference device goes with software vertex processing, so the
                         // start-up capability bit must be gone as well.
                         EXPECT_EQ(D3DFE.bHardwareTnL, 0u);
                     } },
        CommandCase{ "SameDeviceTriple", "-HALDEVICE", 0, IDM_DEVICE_HAL, false, nullptr },
        // Start-up stores the raw capability bit (0x10000), which is not the 1 of the command.
        CommandCase{ "HalTnlAfterTheCapabilityBit", "", 0, IDM_DEVICE_HAL_TNL, true, [] {
                         EXPECT_EQ(D3DFE.dwDeviceType, D3DDEVTYPE_HAL);
                         EXPECT_EQ(D3DFE.bHardwareTnL, 1u);
                     } },
        CommandCase{ "HalAfterRef", "-REFDEVICE", 0, IDM_DEVICE_HAL, true, [] {
                         EXPECT_EQ(D3DFE.dwDeviceType, D3DDEVTYPE_HAL);
                         EXPECT_EQ(D3DFE.bHardwareTnL, 0u);
                         EXPECT_EQ(D3DFE.bPureDevice, 0);
                     } },
        CommandCase{ "ZBuffer", "", 0, IDM_ZBUFFER, true, [] { EXPECT_EQ(D3DFE.bZBuffer, 1); } },
        CommandCase{ "ZBufferLocked", "", PREF_LOCK_ZBUFFER, IDM_ZBUFFER, false,
                     [] { EXPECT_EQ(D3DFE.bZBuffer, 0); } },
        CommandCase{ "ZBufferForced", "", PREF_FORCE_ZBUFFER, IDM_ZBUFFER, false,
                     [] { EXPECT_EQ(D3DFE.bZBuffer, 1); } },
        CommandCase{ "OtherDepthFormat", "", PREF_ZBUFFER, IDM_ZBUFFER_D24X8, true, [] {
                         EXPECT_EQ(D3DFE.dwDepthFormat, D3DFMT_D24X8);
                         // Changing the format must leave the depth buffer switched on.
                         EXPECT_EQ(D3DFE.bZBuffer, 1);
                     } },
        CommandCase{ "SameBuffering", "", 0, IDM_DOUBLE_BUFFER, false, nullptr },
        CommandCase{ "TripleBuffering", "", 0, IDM_TRIPLE_BUFFER, true,
                     [] { EXPECT_EQ(D3DFE.dwBackBufferCount, 2u); } },
        CommandCase{ "Clear", "", 0, IDM_CLEAR, false, [] { EXPECT_EQ(D3DFE.bClear, 1); } },
        CommandCase{ "ClearForcedOff", "", PREF_FORCE_NOCLEAR, IDM_CLEAR, false,
                     [] { EXPECT_EQ(D3DFE.bClear, 0); } },
        CommandCase{ "ClearForcedOn", "", PREF_FORCE_CLEAR, IDM_CLEAR, false,
                     [] { EXPECT_EQ(D3DFE.bClear, 1); } },
        CommandCase{ "FullScreen", "", 0, IDM_FULL_SCREEN, true,
                     [] { EXPECT_EQ(D3DFE.bFullScreen, 1); } },
        CommandCase{ "BackToWindow", "-FULLSCREEN", 0, IDM_FULL_SCREEN, true,
                     [] { EXPECT_EQ(D3DFE.bFullScreen, 0); } },
        CommandCase{ "FullScreenForced", "", PREF_FORCE_FULLSCREEN, IDM_FULL_SCREEN, false,
                     [] { EXPECT_EQ(D3DFE.bFullScreen, 1); } },
        CommandCase{ "ApplicationCommand", "", 0, IDM_TESTAPP_SCENE_ONE, false, [] {
                         // The recorder holds other window messages too, so the test searches for
                         // WM_COMMAND and does not expect it at a fixed place.
                         const std::vector<UINT>& m = testApp().messages;
                         EXPECT_NE(std::find(m.begin(), m.end(), (UINT)WM_COMMAND), m.end());
                     } }),
    [](const testing::TestParamInfo<CommandCase>& info) { return info.param.szName; });

// The Buffering menu lists the sample counts the adapter offers. Choosing one from the menu
// rebuilds the device multisampled with a discarded chain; "No MultiSample" goes back.
TEST(ShellWindow, MultiSampleMenuChoicesRebuildTheDevice)
{
    StartShellPlatform(ShellMachine());
    // One entry per device in order of creation: the first device, the multisampled one and the
    // one after going back.
    std::vector<TestkitDeviceCreation> created;
    // Reads the parameters of the device in use now. It has to run before choose(), whose rebuild
    // replaces that device.
    auto note = [&created] { created.push_back(testkit_d3d_device_creation(D3DFE.lpDev8)); };
    auto choose = [](UINT nId) {
        // The choice is laid down first, then F10 opens the menu bar that will use it. This drives
        // the real menu, unlike PostCommand(), which skips it.
        testkit_choose_menu_command(nId);
        testkit_key(VK_F10);
    };
    // The id's distance from IDM_MULTISAMPLE_NONE is the number of samples, here 4. The steps use
    // frames 1, 3 and 5, which leaves a frame between them for the rebuild.
    AtFrame(1, [&] { note(); choose(IDM_MULTISAMPLE_NONE + 4); });
    AtFrame(3, [&] { note(); choose(IDM_MULTISAMPLE_NONE); });
    AtFrame(5, [&] { note(); PostCommand(IDM_EXIT); });
    EXPECT_EQ(RunShell(""), 0);
    // An ASSERT, because the lines below index three entries.
    ASSERT_EQ(created.size(), 3u);
    EXPECT_EQ(created[0].params.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(created[1].params.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    // Direct3D 8 accepts multisampling only with the discard swap effect, so the rebuild has to
    // switch to it.
    EXPECT_EQ(created[1].params.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(created[2].params.MultiSampleType, D3DMULTISAMPLE_NONE);
    // Compared with the first device and not with a fixed constant: going back must restore
    // whatever start-up chose.
    EXPECT_EQ(created[2].params.SwapEffect, created[0].params.SwapEffect);
    EXPECT_EQ(testApp().nInitViewCalls, 3);
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST(ShellWindow, PickingTheCurrentModeRebuildsAnyway)
{
    StartShellPlatform(ShellMachine());
    int nMode = -1;
    // Start-up picks the mode, so its index is known only once the shell runs.
    AtFrame(1, [&nMode] {
        nMode = D3DFE.nMode;
        PostCommand(IDM_MODE_FIRST + nMode);
    });
    AtFrame(2, [] { PostCommand(IDM_EXIT); });
    EXPECT_EQ(RunShell("-FULLSCREEN"), 0);
    // The mode command has no test for the same mode, so the view is set up a second time even
    // though nMode ends unchanged.
    EXPECT_EQ(testApp().nInitViewCalls, 2);
    EXPECT_EQ(D3DFE.nMode, nMode);
}

TEST(ShellWindow, PickingTheCurrentDepthFormatDoesNothing)
{
    StartShellPlatform(ShellMachine());
    // The depth buffer is requested so that the device has a depth format to pick again.
    testApp().configure.push_back({ nullptr, PREF_ZBUFFER, false, false, false });
    AtFrame(1, [] {
        // The command ids in order of their formats.
        const D3DFORMAT formats[] = { D3DFMT_D16_LOCKABLE, D3DFMT_D32, D3DFMT_D15S1, D3DFMT_D24S8,
                                      D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24X4S4 };
        // Stays 0 if the current format is not in the table. Otherwise the index is added to the
        // first id: D3DFMT_D16 at index 4 gives IDM_ZBUFFER_D16_LOCKABLE + 4.
        UINT nId = 0;
        for (UINT n = 0; n < 7; n++)
            if (formats[n] == D3DFE.dwDepthFormat)
                nId = IDM_ZBUFFER_D16_LOCKABLE + n;
        // A failing ASSERT leaves only this lambda. Frame 2 still posts the exit, so the run ends
        // either way.
        ASSERT_NE(nId, 0u);
        PostCommand(nId);
    });
    AtFrame(2, [] { PostCommand(IDM_EXIT); });
    EXPECT_EQ(RunShell(""), 0);
    EXPECT_EQ(testApp().nInitViewCalls, 1);
}

TEST(ShellWindow, RefusedChangeKeepsTheDevice)
{
    // Eight samples are not supported: the user refuses to drop them.
    StartShellPlatform(ShellMachine());
    AtFrame(1, [] {
        // The answer is queued before the command is posted, because the box comes up while the
        // command is being handled.
        testkit_answer_message_boxes({ IDCANCEL });
        PostCommand(IDM_MULTISAMPLE_NONE + 8);
    });
    AtFrame(2, [] { PostCommand(IDM_EXIT); });
    EXPECT_EQ(RunShell(""), 0);
    EXPECT_EQ(testApp().nInitViewCalls, 1);
    // The refused sample count must not stay in the record, or the next rebuild would ask for it
    // again.
    EXPECT_EQ(D3DFE.dwMultiSampleType, D3DMULTISAMPLE_NONE);
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(MessageBoxes()[0].answer, IDCANCEL);
}

// [SECTION] Ending the program

TEST(ShellWindow, FailedRebuildEndsTheProgram)
{
    StartShellPlatform(ShellMachine());
    AtFrame(1, [] {
        // The failure is armed in frame 1, after start-up has created its device, so it hits the
        // rebuild alone.
        testkit_d3d_fail(MACHINE_D3D_CREATE_DEVICE, E_FAIL);
        PostCommand(IDM_VSYNC);
    });
    EXPECT_EQ(RunShell(""), 0);
    // Runs of RenderScene appear once in this list. InitView is there only once because the
    // rebuild fails before reaching it, and the view was already freed by then.
    std::vector<std::string> expected = { "SetupApplication", "InitView 640x480", "RenderScene",
                                          "FreeView", "ShutdownApplication" };
    EXPECT_EQ(testAppEventsCollapsed(), expected);
    // Frames count from 0, so frames 0 and 1 were drawn and nothing after the failure.
    EXPECT_EQ(testApp().nRenderSceneCalls, 2);
    // The handle was saved during setup, so it can still be tested after the shell has ended.
    EXPECT_FALSE(IsWindow(testApp().hSetupWnd));
    EXPECT_EQ(testkit_d3d_live_objects(), 0);
}

TEST(ShellWindow, EscapeEndsTheProgramWithCodeZero)
{
    StartShellPlatform(ShellMachine());
    AtFrame(2, [] { testkit_key(VK_ESCAPE); });
    EXPECT_EQ(RunShell(""), 0);
    // The key arrives in frame 2, which makes three scenes: frames 0, 1 and 2.
    EXPECT_EQ(testApp().nRenderSceneCalls, 3);
    EXPECT_EQ(testApp().events.back(), "ShutdownApplication");
}

TEST(ShellWindow, AltF4ShutsDownBeforeTheDefaultCloseHandling)
{
    StartShellPlatform(ShellMachine());
    AtFrame(2, [] { testkit_alt_key(VK_F4); });
    EXPECT_EQ(RunShell(""), 0);
    // The same order as any orderly end: the view is freed while its device still exists, and the
    // application is shut down last.
    std::vector<std::string> expected = { "SetupApplication", "InitView 640x480", "RenderScene",
                                          "FreeView", "ShutdownApplication" };
    EXPECT_EQ(testAppEventsCollapsed(), expected);
    EXPECT_EQ(LastDebugLine(), "Tervane : End of program\n");
    EXPECT_EQ(testkit_d3d_live_objects(), 0);
}

// [SECTION] Statistics, capture and system commands

TEST(ShellWindow, StatisticsLineInAWindow)
{
    StartShellPlatform(ShellMachine());
    AtFrame(1, [] { testkit_key(VK_TAB); });
    AtFrame(2, [] { PostCommand(IDM_EXIT); });
    EXPECT_EQ(RunShell(""), 0);
    // The text is width x height x depth followed by the rate. The debug output is attached so
    // that a failure shows what was written instead.
    EXPECT_TRUE(HasLine("640x480x32        0 fps\n")) << DebugText();
}

TEST(ShellWindow, StatisticsLineInFullScreen)
{
    StartShellPlatform(ShellMachine());
    testApp().configure.push_back({ nullptr, PREF_ZBUFFER, false, false, false });
    AtFrame(1, [] {
        // Set by hand, since a run of a few frames gives no predictable rate. It must precede the
        // command that prints the line.
        D3DFE.dwFPS = 59;
        PostCommand(IDM_SHOW_STATS);
    });
    AtFrame(2, [] { PostCommand(IDM_EXIT); });
    // Size and depth are given explicitly so the mode in the line is known. The second back buffer
    // produces the TB mark and the configured depth buffer the Z.
    EXPECT_EQ(RunShell("-FULLSCREEN -WIDTH=800 -HEIGHT=600 -BPP=32 -BUFFER=2"), 0);
    EXPECT_TRUE(HasLine("800x600x32  Z  TB   59 fps\n")) << DebugText();
}

TEST(ShellWindow, ScreenCaptureGoesToTheCaptureDirectory)
{
    // A file left by an earlier run would satisfy the check below by itself, so the directory
    // starts out empty.
    std::filesystem::remove_all("shellcapture");
    std::filesystem::create_directory("shellcapture");
    StartShellPlatform(ShellMachine());
    AtFrame(1, [] { testkit_key(VK_F12); });
    AtFrame(2, [] { PostCommand(IDM_EXIT); });
    EXPECT_EQ(RunShell("-CAPTURE_DIR=shellcapture"), 0);
    EXPECT_TRUE(HasLine("Tervane : Screen capture occuring\n"));
    // The first capture of a run is numbered 0000.
    EXPECT_TRUE(std::filesystem::exists("shellcapture/Screen0000.bmp"));
    std::filesystem::remove_all("shellcapture");
}

TEST(ShellWindow, MenuKeyGoesToThe3DMenusInsteadOfTheMenuBar)
{
    StartShellPlatform(ShellMachine());
    testApp().configure.push_back({ nullptr, PREF_3DMENUS, false, false, false });
    AtFrame(1, [] {
        // A result of 1 means the shell handled the message itself. Passed on to the default
        // procedure, it would start the menu bar's modal loop inside this call.
        EXPECT_EQ(SendMessageA(D3DFE.hWnd, WM_SYSCOMMAND, SC_KEYMENU, 0), 1);
        const std::vector<UINT>& m = testApp().messages;
        // Windows announces that loop with WM_ENTERMENULOOP, so its absence from the record proves
        // the bar was never opened.
        EXPECT_EQ(std::find(m.begin(), m.end(), (UINT)WM_ENTERMENULOOP), m.end());
    });
    AtFrame(2, [] { PostCommand(IDM_EXIT); });
    EXPECT_EQ(RunShell(""), 0);
}

TEST(ShellWindow, ScreenSaverAndMonitorPowerAreRefused)
{
    StartShellPlatform(ShellMachine());
    AtFrame(1, [] {
        EXPECT_EQ(SendMessageA(D3DFE.hWnd, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 1);
        // Windows uses the low four bits of the command itself, so the shell must mask them off
        // before comparing. The 2 here checks that.
        EXPECT_EQ(SendMessageA(D3DFE.hWnd, WM_SYSCOMMAND, SC_MONITORPOWER | 2, 2), 1);
        EXPECT_TRUE(IsWindow(D3DFE.hWnd));
        PostCommand(IDM_EXIT);
    });
    EXPECT_EQ(RunShell(""), 0);
    // The exit is posted in frame 1, so a count of two shows that neither system command stopped
    // the rendering.
    EXPECT_EQ(testApp().nRenderSceneCalls, 2);
}

// [SECTION] Size and position

TEST(ShellWindow, ResizingAWindowRebuildsTheDeviceAtTheNewSize)
{
    StartShellPlatform(ShellMachine());
    AtFrame(1, [] {
        // Sent and not posted, so the handler has finished when the next line reads the fields.
        // The width is in the low word and the height in the high word.
        SendMessageA(D3DFE.hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 500));
        EXPECT_EQ(D3DFE.dwWindowWidth, 800u);
        EXPECT_EQ(D3DFE.dwWindowHeight, 500u);
        RECT rc;
        GetWindowRect(D3DFE.hWnd, &rc);
        EXPECT_EQ(D3DFE.nWindowRectX, rc.left);
        EXPECT_EQ(D3DFE.nWindowRectY, rc.top);
        // The size is right - left without the + 1 of D3DFEComputeWindowRect(), because
        // GetWindowRect() returns right and bottom edges that lie just outside the window.
        EXPECT_EQ(D3DFE.nWindowRectWidth, rc.right - rc.left);
        EXPECT_EQ(D3DFE.nWindowRectHeight, rc.bottom - rc.top);

        // The shell's own calls raise bIgnoreSize: their size messages change nothing.
        D3DFE.bIgnoreSize = 1;
        SendMessageA(D3DFE.hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 300));
        // Lowered again so that genuine size messages are handled for the rest of the run.
        D3DFE.bIgnoreSize = 0;
        EXPECT_EQ(D3DFE.dwWindowWidth, 800u);
    });
    AtFrame(2, [] { PostCommand(IDM_EXIT); });
    EXPECT_EQ(RunShell(""), 0);
    // One setup at start-up and one for 800x500. The ignored 300x300 message adds none.
    EXPECT_EQ(testApp().nInitViewCalls, 2);
    // Entries 0 to 3 are SetupApplication, InitView 640x480, RenderScene and FreeView, so the new
    // view comes fifth.
    EXPECT_EQ(testAppEventsCollapsed().at(4), "InitView 800x500");
}

TEST(ShellWindow, FailedRebuildAfterResizeIsReported)
{
    StartShellPlatform(ShellMachine());
    AtFrame(1, [] {
        testkit_d3d_fail(MACHINE_D3D_CREATE_DEVICE, E_FAIL);
        // Posted, so the failure is met in the shell's own message loop and not inside this frame
        // callback.
        PostMessageA(D3DFE.hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 500));
    });
    EXPECT_EQ(RunShell(""), 0);
    EXPECT_TRUE(HasLine(
        "Tervane *ERROR* : D3DFEInitialiseDirect3D() failed in D3DFEHandleWM_SIZE().\n"));
    std::vector<TestkitMessageBox> boxes = MessageBoxes();
    // back() on an empty vector is undefined, hence the ASSERT first.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Failed to recreate Direct3D variables\n");
    EXPECT_EQ(boxes.back().owner, testApp().hSetupWnd);
    EXPECT_EQ(boxes.back().style, MB_ICONERROR);
    // Even after a fatal error the application gets its shutdown call, and the next check shows
    // that no Direct3D object is left.
    EXPECT_EQ(testApp().events.back(), "ShutdownApplication");
    EXPECT_EQ(testkit_d3d_live_objects(), 0);
}

TEST(ShellWindow, MinimiseAndRestoreInFullScreenRebuildsTheDevice)
{
    StartShellPlatform(ShellMachine());
    AtFrame(1, [] {
        SendMessageA(D3DFE.hWnd, WM_SIZE, SIZE_MINIMIZED, 0);
        EXPECT_EQ(D3DFE.bMinimised, 1);
        // Minimising drops the stored frame, so a later paint shows the paused message and does
        // not present old contents.
        EXPECT_EQ(D3DFE.bFramePresented, 0);
        // Cleared by hand to show that restoring sets it again without a WM_ACTIVATEAPP.
        D3DFE.bActive = 0;
        SendMessageA(D3DFE.hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
        EXPECT_EQ(D3DFE.bMinimised, 0);
        EXPECT_EQ(D3DFE.bActive, 1);
        // Other sizes change nothing in full screen.
        SendMessageA(D3DFE.hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
        EXPECT_EQ(D3DFE.dwWindowWidth, 640u);
    });
    AtFrame(2, [] { PostCommand(IDM_EXIT); });
    EXPECT_EQ(RunShell("-FULLSCREEN"), 0);
    // Only the restore rebuilds. Neither minimising nor the 300x200 message adds a second one.
    EXPECT_EQ(testApp().nInitViewCalls, 2);
}

TEST(ShellWindow, RestoringAWindowOnAPalettisedDesktopRebuildsTheDevice)
{
    StartShellPlatform(ShellMachine());
    AtFrame(1, [] {
        D3DFE.dwDesktopBPP = 8;     // the desktop was switched to 256 colours meanwhile
        SendMessageA(D3DFE.hWnd, WM_SIZE, SIZE_MINIMIZED, 0);
        // The size equals the present one, so the rebuild cannot come from a change of size. The 8
        // bit desktop is what calls for it.
        SendMessageA(D3DFE.hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
        PostCommand(IDM_EXIT);
    });
    EXPECT_EQ(RunShell(""), 0);
    EXPECT_EQ(testApp().nInitViewCalls, 2);
}

TEST(ShellWindow, SizingIsClampedInAWindow)
{
    StartShellPlatform(ShellMachine());
    AtFrame(1, [] {
        RECT rc = { 10, 20, 3000, 2000 };
        EXPECT_EQ(SendMessageA(D3DFE.hWnd, WM_SIZING, WMSZ_BOTTOMRIGHT, (LPARAM)&rc), 0);
        EXPECT_EQ(rc.left, 10);
        EXPECT_EQ(rc.top, 20);
        // The limit is left + frame + maximum client - 1. The running shell holds a maximum height
        // of 614 here, lower than the default 768.
        EXPECT_EQ(rc.right, 10 + D3DFE.nFrameWidth + 1024 - 1);
        EXPECT_EQ(rc.bottom, 20 + D3DFE.nFrameHeight + 614 - 1);

        // A window may be moved.
        RECT moved = { 5, 6, 7, 8 };
        SendMessageA(D3DFE.hWnd, WM_MOVING, WMSZ_LEFT, (LPARAM)&moved);
        // WM_MOVING passes through a rectangle of any size: the clamp applies to WM_SIZING alone.
        EXPECT_EQ(moved.left, 5);
        EXPECT_EQ(moved.bottom, 8);
        PostCommand(IDM_EXIT);
    });
    EXPECT_EQ(RunShell(""), 0);
}

TEST(ShellWindow, FixedWindowKeepsItsRectangleWhenSized)
{
    StartShellPlatform(ShellMachine());
    testApp().configure.push_back({ nullptr, PREF_FIXED_WINDOW, false, false, false });
    AtFrame(1, [] {
        // Differs from the real window on all four sides, so each check below shows that a side
        // was overwritten. Windows uses the rectangle as the handler leaves it, which is how the
        // drag is cancelled.
        RECT rc = { 10, 20, 30, 40 };
        SendMessageA(D3DFE.hWnd, WM_SIZING, WMSZ_BOTTOMRIGHT, (LPARAM)&rc);
        RECT window;
        GetWindowRect(D3DFE.hWnd, &window);
        EXPECT_EQ(rc.left, window.left);
        EXPECT_EQ(rc.top, window.top);
        EXPECT_EQ(rc.right, window.right);
        EXPECT_EQ(rc.bottom, window.bottom);
        PostCommand(IDM_EXIT);
    });
    EXPECT_EQ(RunShell(""), 0);
}

TEST(ShellWindow, FullScreenWindowNeitherMovesNorResizes)
{
    StartShellPlatform(ShellMachine());
    AtFrame(1, [] {
        RECT window;
        GetWindowRect(D3DFE.hWnd, &window);
        // The casts give both constants one type, which the braced list needs for deduction.
        for (UINT uMsg : { (UINT)WM_SIZING, (UINT)WM_MOVING }) {
            // Made afresh for each message, because the handler writes the window's rectangle into
            // it.
            RECT rc = { 10, 20, 30, 40 };
            EXPECT_EQ(SendMessageA(D3DFE.hWnd, uMsg, WMSZ_LEFT, (LPARAM)&rc), 0);
            EXPECT_EQ(rc.left, window.left);
            EXPECT_EQ(rc.top, window.top);
            EXPECT_EQ(rc.right, window.right);
            EXPECT_EQ(rc.bottom, window.bottom);
        }
        int nX = D3DFE.nWindowRectX;
        SendMessageA(D3DFE.hWnd, WM_MOVE, 0, MAKELPARAM(3, 3));
        // The record keeps its position although the message reports 3, 3.
        EXPECT_EQ(D3DFE.nWindowRectX, nX);
        PostCommand(IDM_EXIT);
    });
    EXPECT_EQ(RunShell("-FULLSCREEN"), 0);
}

TEST(ShellWindow, MoveFollowsTheWindowOnlyWhileActive)
{
    StartShellPlatform(ShellMachine());
    AtFrame(1, [] {
        // SetWindowPos() sends WM_MOVE before it returns, so the fields can be checked at once.
        // The zero sizes are ignored because of SWP_NOSIZE.
        SetWindowPos(D3DFE.hWnd, NULL, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        EXPECT_EQ(D3DFE.nWindowRectX, 50);
        EXPECT_EQ(D3DFE.nWindowRectY, 60);
        D3DFE.bActive = 0;
        SetWindowPos(D3DFE.hWnd, NULL, 70, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // The window really is at 70 now, but an inactive shell keeps the last position it had
        // while active.
        EXPECT_EQ(D3DFE.nWindowRectX, 50);
        D3DFE.bActive = 1;
        PostCommand(IDM_EXIT);
    });
    EXPECT_EQ(RunShell(""), 0);
}

// [SECTION] Painting and the menu loop

TEST(ShellWindow, PaintShowsThePausedMessageUntilAFrameExists)
{
    StartShellPlatform(ShellMachine());
    // A named entry carries a value, here the text's address as an integer. Entries with a null
    // name carry preference flags.
    testApp().configure.push_back({ "_DefaultPausedMessage", (DWORD_PTR) "WAIT", false, false, false });
    AtFrame(1, [] {
        // A frame exists: painting presents it again.
        D3DFE.bFramePresented = 1;
        DWORD dwPresents = D3DFE.dwPresentCount;
        // Two counters are followed: the shell's own record and the presents that reached the
        // platform. They must advance together.
        uint32_t nPlatformPresents = testkit_presents();
        SendMessageA(D3DFE.hWnd, WM_PAINT, 0, 0);
        EXPECT_EQ(D3DFE.dwPresentCount, dwPresents + 1);
        EXPECT_EQ(testkit_presents(), nPlatformPresents + 1);

        // No frame: black client area with the message in white in its middle.
        D3DFE.bFramePresented = 0;
        SendMessageA(D3DFE.hWnd, WM_PAINT, 0, 0);
        // Without a frame the message is drawn but nothing is presented, so the count stays at its
        // earlier step.
        EXPECT_EQ(D3DFE.dwPresentCount, dwPresents + 1);
        TestkitWindow window;
        ASSERT_TRUE(testkit_window(D3DFE.hWnd, &window));
        const DesktopImage& image = testkit_desktop_image();
        // The image is stored row by row. The mask drops the top byte, so only the colour is
        // compared.
        auto at = [&image](int x, int y) { return image.pixels[(size_t)y * image.width + x] & 0xFFFFFF; };
        // Two pixels inside opposite corners stand for the background, well away from the text.
        EXPECT_EQ(at(window.client.left + 2, window.client.top + 2), 0u);
        EXPECT_EQ(at(window.client.right - 2, window.client.bottom - 2), 0u);
        int nWhite = 0;
        int nCentreX = (window.client.left + window.client.right) / 2;
        int nCentreY = (window.client.top + window.client.bottom) / 2;
        // Counts white pixels in a box of 120 by 40 around the centre. Only a low threshold is
        // asked for, since the exact number depends on the font.
        for (int y = nCentreY - 20; y < nCentreY + 20; y++)
            for (int x = nCentreX - 60; x < nCentreX + 60; x++)
                nWhite += at(x, y) == 0xFFFFFF;
        EXPECT_GT(nWhite, 10);
        PostCommand(IDM_EXIT);
    });
    EXPECT_EQ(RunShell(""), 0);
}

namespace {

// A text screen drawn partly or wholly outside the area its DC may draw on.
struct ClippedTextCase {
    const char* szName;
    uint32_t dwDesktopW, dwDesktopH;
    // Passed on as a bare pointer, so the text must outlive the run.
    const char* szPausedMessage;        // NULL: "Loading"
    const char* szCommandLine;
    bool bPausedScreen;                 // draw "Paused" over the whole window at frame 1
};

void PrintTo(const ClippedTextCase& c, std::ostream* os) { *os << c.szName; }

class ShellClippedText : public testing::TestWithParam<ClippedTextCase> {};

// The case list holds this string's c_str(), so it lives at namespace scope and stays valid while
// the tests run.
const std::string szLongMessage(62, 'W');

}  // namespace

// Takes the desktop before and after a whole run and counts changed pixels outside the window's
// rectangle. Any text that escapes its clipping area shows up there, whatever it looks like.
TEST_P(ShellClippedText, DrawsOnlyInsideTheWindow)
{
    const ClippedTextCase& c = GetParam();
    StartShellPlatform(ShellMachine(c.dwDesktopW, c.dwDesktopH, 32));
    if (c.szPausedMessage)
        testApp().configure.push_back(
            { "_DefaultPausedMessage", (DWORD_PTR)c.szPausedMessage, false, false, false });
    if (c.bPausedScreen)
        AtFrame(1, [] {
            // Changed inside the frame, because nAdapter and the capabilities are filled in by
            // start-up. The paused screen then has to deal with a device that cannot render in a
            // window.
            Adapter[D3DFE.nAdapter].D3DHALCaps.Caps2 &= ~D3DCAPS2_CANRENDERWINDOWED;
            D3DFEShowPausedScreen();
        });
    // A copy, not a reference: the image itself changes during the run.
    const std::vector<uint32_t> before = testkit_desktop_image().pixels;
    // Starts empty, so if frame 1 never comes, each changed pixel counts as outside and the test
    // fails.
    RECT rcWindow = {};
    // The rectangle is read while the window exists, since it is gone once RunShell() returns.
    AtFrame(1, [&rcWindow] { GetWindowRect(D3DFE.hWnd, &rcWindow); });
    // No exit command is posted here. The -AUTOKILL_TIME=2 in each command line ends the run, with
    // its own exit code.
    EXPECT_EQ(RunShell(c.szCommandLine), D3DFE_AUTOKILL_EXIT_CODE);

    const DesktopImage& image = testkit_desktop_image();
    int nChangedOutside = 0;
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++) {
            size_t i = (size_t)y * image.width + x;
            // Left and top belong to the window, right and bottom do not, as GetWindowRect()
            // defines them.
            bool bInside = x >= rcWindow.left && x < rcWindow.right && y >= rcWindow.top &&
                           y < rcWindow.bottom;
            nChangedOutside += !bInside && image.pixels[i] != before[i];
        }
    EXPECT_EQ(nChangedOutside, 0);
}

// The three cases overflow in different ways: 62 wide letters in a normal window, a short text on
// a desktop only 40 pixels wide, and the paused screen beside a window 128 pixels wide.
INSTANTIATE_TEST_SUITE_P(
    Shell, ShellClippedText,
    testing::Values(
        ClippedTextCase{ "MessageWiderThanTheWindow", 1024, 768, szLongMessage.c_str(),
                         "-AUTOKILL_TIME=2", false },
        ClippedTextCase{ "LoadingWiderThanTheDesktop", 40, 480, nullptr, "-AUTOKILL_TIME=2",
                         false },
        ClippedTextCase{ "PausedScreenBesideASmallWindow", 1024, 768, nullptr,
                         "-WIDTH=128 -HEIGHT=600 -AUTOKILL_TIME=2", true }),
    [](const testing::TestParamInfo<ClippedTextCase>& info) { return info.param.szName; });

TEST(ShellWindow, MenuLoopInFullScreenFlipsToTheGdiSurface)
{
    StartShellPlatform(ShellMachine());
    AtFrame(1, [] {
        // Hidden first, so that opening the menu can be seen to raise the count by one and closing
        // it to lower it again.
        D3DFEShowCursor(0);
        int nCursor = testkit_cursor_display_count();
        D3DFE.dwPresentCount = 5;   // odd: the surface GDI draws on is the back buffer
        uint32_t nPresents = testkit_presents();
        SendMessageA(D3DFE.hWnd, WM_ENTERMENULOOP, 0, 0);
        // With two surfaces one flip is enough: 5 becomes 6, and an even count means GDI's surface
        // is the visible one.
        EXPECT_EQ(testkit_presents(), nPresents + 1);
        EXPECT_EQ(D3DFE.dwPresentCount, 6u);
        EXPECT_EQ(D3DFE.bInMenuLoop, 1);
        EXPECT_EQ(testkit_cursor_display_count(), nCursor + 1);

        // No painting while the menu is open.
        SendMessageA(D3DFE.hWnd, WM_PAINT, 0, 0);
        // A present here would flip GDI's surface, and the open menu with it, off the screen.
        EXPECT_EQ(testkit_presents(), nPresents + 1);

        SendMessageA(D3DFE.hWnd, WM_EXITMENULOOP, 0, 0);
        EXPECT_EQ(D3DFE.bInMenuLoop, 0);
        EXPECT_EQ(testkit_cursor_display_count(), nCursor);

        SendMessageA(D3DFE.hWnd, WM_ENTERMENULOOP, 0, 0);     // even count: no flip
        EXPECT_EQ(testkit_presents(), nPresents + 1);
        SendMessageA(D3DFE.hWnd, WM_EXITMENULOOP, 0, 0);
        PostCommand(IDM_EXIT);
    });
    EXPECT_EQ(RunShell("-FULLSCREEN"), 0);
}

TEST(ShellWindow, PausedScreenWithTripleBuffering)
{
    StartShellPlatform(ShellMachine());
    AtFrame(1, [] {
        struct Case {
            // With three surfaces the count must reach a multiple of 3 before GDI's drawing is
            // visible: 3 needs no flip, 4 needs two and 5 needs one, both ending at 6.
            DWORD dwCount, dwFlips;
        } cases[] = { { 3, 0 }, { 4, 2 }, { 5, 1 } };
        for (const Case& c : cases) {
            D3DFE.dwPresentCount = c.dwCount;
            D3DFEShowPausedScreen();
            EXPECT_EQ(D3DFE.dwPresentCount, c.dwCount + c.dwFlips) << c.dwCount;
            // The flag is lowered again on return, or later size messages would be ignored.
            EXPECT_EQ(D3DFE.bIgnoreSize, 0);
        }
        PostCommand(IDM_EXIT);
    });
    EXPECT_EQ(RunShell("-FULLSCREEN -BUFFER=2"), 0);
}

TEST(ShellWindow, MenuLoopInAWindowChangesNothing)
{
    StartShellPlatform(ShellMachine());
    AtFrame(1, [] {
        uint32_t nPresents = testkit_presents();
        // Odd, the value that causes a flip in full screen, so the unchanged present count is due
        // to the window alone.
        D3DFE.dwPresentCount = 5;
        SendMessageA(D3DFE.hWnd, WM_ENTERMENULOOP, 0, 0);
        EXPECT_EQ(D3DFE.bInMenuLoop, 0);
        EXPECT_EQ(testkit_presents(), nPresents);
        PostCommand(IDM_EXIT);
    });
    EXPECT_EQ(RunShell(""), 0);
}

// [SECTION] Input for the 3D menus, diagnostics

TEST(ShellWindow, MouseReachesThe3DMenusInTextUnits)
{
    StartShellPlatform(ShellMachine());
    testApp().configure.push_back({ nullptr, PREF_3DMENUS, false, false, false });
    AtFrame(1, [] {
        SendMessageA(D3DFE.hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(320, 240));
        // Text units run from 0 to 100 across the client whatever its size: 320 / 640 * 100 = 50
        // and 240 / 480 * 100 = 50.
        EXPECT_FLOAT_EQ(fMouseX3D, 50.0f);
        EXPECT_NEAR(fMouseY3D, 50.0f, 1e-4f);
        // One pixel past the last column, 639, which gives exactly 100.
        SendMessageA(D3DFE.hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(640, 0));
        EXPECT_FLOAT_EQ(fMouseX3D, 100.0f);
        EXPECT_FLOAT_EQ(fMouseY3D, 0.0f);
        PostCommand(IDM_EXIT);
    });
    EXPECT_EQ(RunShell(""), 0);
}

TEST(ShellWindow, MouseIsNotMappedWithoutMenus3D)
{
    StartShellPlatform(ShellMachine());
    AtFrame(1, [] {
        // A mark the mapping would replace with 50 for this position, so finding it unchanged
        // shows that no mapping took place.
        fMouseX3D = -7.0f;
        EXPECT_EQ(SendMessageA(D3DFE.hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(320, 240)), 0);
        EXPECT_EQ(fMouseX3D, -7.0f);
        PostCommand(IDM_EXIT);
    });
    EXPECT_EQ(RunShell(""), 0);
}

TEST(ShellWindow, ApplicationIsSkippedWhileThe3DMenuBarHasTheFocus)
{
    StartShellPlatform(ShellMachine());
    testApp().configure.push_back({ nullptr, PREF_3DMENUS, false, false, false });
    AtFrame(1, [] {
        bBar3DActive = 1;
        // Taken just before the message, because start-up has already recorded others.
        size_t nSeen = testApp().messages.size();
        SendMessageA(D3DFE.hWnd, WM_ACTIVATEAPP, 0, 0);
        EXPECT_EQ(testApp().messages.size(), nSeen);
        EXPECT_EQ(D3DFE.bActive, 0);      // the shell still handles it
        // Lowered before the second message so that the same kind of message now reaches the
        // application, exactly once.
        bBar3DActive = 0;
        SendMessageA(D3DFE.hWnd, WM_ACTIVATEAPP, 1, 0);
        EXPECT_EQ(testApp().messages.size(), nSeen + 1);
        EXPECT_EQ(D3DFE.bActive, 1);
        PostCommand(IDM_EXIT);
    });
    EXPECT_EQ(RunShell(""), 0);
}

TEST(ShellWindow, DiagnosticMessages)
{
    StartShellPlatform(ShellMachine());
    AtFrame(1, [] {
        SendMessageA(D3DFE.hWnd, WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
        // A posted WM_QUIT ends the message loop and never reaches a window. Sent directly it
        // arrives at the window procedure, which only logs it, so the exit command below is still
        // needed.
        SendMessageA(D3DFE.hWnd, WM_QUIT, 0, 0);
        PostCommand(IDM_EXIT);
    });
    EXPECT_EQ(RunShell(""), 0);
    EXPECT_TRUE(HasLine("WM_DISPLAYCHANGE\n"));
    EXPECT_TRUE(HasLine("Tervane : Exiting...\n"));
}
