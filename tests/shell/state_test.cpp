// The state record's defaults and the small helpers of start-up: window rectangle,
// cursor switch, frame-rate timer, Windows version test, WM_SIZING clamp.
#include "tests/shell/shell_fixture.h"

// Two fields are read before D3DFESetDefaults() because the call changes one of them: bActive goes
// from 0 to 1. Moving those checks below the call would lose that difference.
TEST(ShellState, DefaultsBeforeAnythingElse)
{
    EXPECT_EQ(D3DFE.bCursorVisible, 1);     // load value
    EXPECT_EQ(D3DFE.bActive, 0);
    D3DFESetDefaults();
    // The index fields start at -1 because 0 is a real choice: adapter 0 and mode 0 can both be
    // selected by a command.
    EXPECT_EQ(D3DFE.nAdapter, -1);
    EXPECT_EQ(D3DFE.nMode, -1);
    EXPECT_EQ(D3DFE.nCaptureFrame, -1);
    EXPECT_EQ(D3DFE.nSetting, -1);
    EXPECT_EQ(D3DFE.dwDeviceType, D3DDEVTYPE_REF);
    EXPECT_EQ(D3DFE.dwDepthFormat, D3DFMT_D16);
    EXPECT_EQ(D3DFE.bVSync, 1);
    EXPECT_EQ(D3DFE.bActive, 1);
    EXPECT_EQ(D3DFE.bIgnoreSize, 1);
    EXPECT_EQ(D3DFE.dwWindowWidth, 640u);
    EXPECT_EQ(D3DFE.dwWindowHeight, 480u);
    // The bounds from here to the minimum height limit the client area, not the outer window.
    // D3DFEClampWindowSize() adds the frame to them.
    EXPECT_EQ(D3DFE.dwMaxWindowWidth, 1024u);
    EXPECT_EQ(D3DFE.dwMaxWindowHeight, 768u);
    EXPECT_EQ(D3DFE.dwMinWindowWidth, 128u);
    EXPECT_EQ(D3DFE.dwMinWindowHeight, 128u);
    EXPECT_EQ(D3DFE.dwBackBufferCount, 1u);
    EXPECT_EQ(D3DFE.nAutoKillFrames, 20);
    EXPECT_EQ(D3DFE.dwClearColour, 0x969696u);
    EXPECT_STREQ(D3DFE.szCaption, "Tervane");
    EXPECT_STREQ(D3DFE.szCaptureDir, "");
    EXPECT_STREQ(D3DFE.szPausedMessage, "Loading");
}

// Each expected client corner is (desktop - window) / 2, held to at least 0 across and 38 down.
// For 640x480 on 1024x768 that gives (1024 - 640) / 2 = 192 and (768 - 480) / 2 = 144.
TEST(ShellState, ComputeWindowRectCentresTheClientAndKeepsItsTopAt38)
{
    StartShellPlatform(ShellMachine());
    D3DFESetDefaults();
    D3DFE.dwWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
    struct Case {
        // These sizes are DWORDs, so a window larger than the desktop is a case of its own: 100 -
        // 128 wraps to a huge number in unsigned arithmetic, yet the expected corner is 0.
        DWORD dwDesktopW, dwDesktopH, dwWindowW, dwWindowH;
        BOOL b3DMenus;
        LONG nClientLeft, nClientTop;   // before the frame is added
    } cases[] = {
        { 1024, 768, 640, 480, 0, 192, 144 },
        { 1024, 768, 640, 480, 1, 192, 144 },   // no menu bar in the frame
        { 1024, 768, 1000, 740, 0, 12, 38 },    // (768 - 740) / 2 = 14 is too high
        { 1024, 768, 1024, 768, 0, 0, 38 },
        { 100, 100, 128, 128, 0, 0, 38 },       // larger than the desktop: at its edges
        { 1, 16384, 128, 128, 0, 0, 8128 },
    };
    for (const Case& c : cases) {
        D3DFE.dwDesktopWidth = c.dwDesktopW;
        D3DFE.dwDesktopHeight = c.dwDesktopH;
        D3DFE.dwWindowWidth = c.dwWindowW;
        D3DFE.dwWindowHeight = c.dwWindowH;
        D3DFE.b3DMenus = c.b3DMenus;
        D3DFEComputeWindowRect();

        // Right and bottom are the last pixels inside the client, hence the - 1: a 640 wide client
        // at 192 ends at 831. The width and height checks below add the 1 back.
        RECT expected = { c.nClientLeft, c.nClientTop, c.nClientLeft + (LONG)c.dwWindowW - 1,
                          c.nClientTop + (LONG)c.dwWindowH - 1 };
        // The third argument says whether the frame includes a menu bar. It is the inverse of
        // b3DMenus, because 3D menus replace the bar.
        AdjustWindowRect(&expected, D3DFE.dwWindowStyle, !c.b3DMenus);
        SCOPED_TRACE(testing::Message() << c.dwWindowW << "x" << c.dwWindowH << " menus3d "
                                        << c.b3DMenus);
        EXPECT_EQ(D3DFE.nWindowRectX, expected.left);
        EXPECT_EQ(D3DFE.nWindowRectY, expected.top);
        EXPECT_EQ(D3DFE.nWindowRectWidth, expected.right - expected.left + 1);
        EXPECT_EQ(D3DFE.nWindowRectHeight, expected.bottom - expected.top + 1);
        // The frame size is the outer size less the client size, both sides together. The
        // WM_SIZING clamp relies on it.
        EXPECT_EQ(D3DFE.nFrameWidth, D3DFE.nWindowRectWidth - (int)c.dwWindowW);
        EXPECT_EQ(D3DFE.nFrameHeight, D3DFE.nWindowRectHeight - (int)c.dwWindowH);
    }
    // The menu bar makes the frame taller.
    D3DFE.dwWindowWidth = 640;
    // The last case left a 128x128 window behind, so the size is set again. Both calls below then
    // differ in b3DMenus alone.
    D3DFE.dwWindowHeight = 480;
    D3DFE.b3DMenus = 0;
    D3DFEComputeWindowRect();
    // Saved now because the next D3DFEComputeWindowRect() overwrites nFrameHeight.
    int nWithMenu = D3DFE.nFrameHeight;
    D3DFE.b3DMenus = 1;
    D3DFEComputeWindowRect();
    EXPECT_GT(nWithMenu, D3DFE.nFrameHeight);
}

TEST(ShellState, ShowCursorMovesTheDisplayCountAtMostOnceEachWay)
{
    StartShellPlatform(ShellMachine());
    // Windows keeps a counter here, not a flag, and each ShowCursor() call moves it by one. The
    // checks are relative to this starting value, and a repeated request must not count twice, or
    // one opposite call would no longer undo it.
    int nStart = testkit_cursor_display_count();
    D3DFEShowCursor(1);
    D3DFEShowCursor(1);
    EXPECT_EQ(testkit_cursor_display_count(), nStart);    // already shown at process start
    D3DFEShowCursor(0);
    D3DFEShowCursor(0);
    EXPECT_EQ(testkit_cursor_display_count(), nStart - 1);
    D3DFEShowCursor(1);
    D3DFEShowCursor(1);
    EXPECT_EQ(testkit_cursor_display_count(), nStart);
}

TEST(ShellState, TimerReportsFramesPerSecondOnlyWhileRendering)
{
    // The last three cases have 100 frames, which would give 50 over the 2 s period. The expected
    // 0 therefore comes from the flags and not from the division.
    struct Case {
        BOOL bFramePresented, bActive, bMinimised;
        DWORD dwFrames, dwExpectedFPS;
    } cases[] = {
        { 1, 1, 0, 121, 60 },   // 121 frames in 2 s, truncated
        { 1, 1, 0, 1, 0 },
        { 0, 1, 0, 100, 0 },
        { 1, 0, 0, 100, 0 },
        { 1, 1, 1, 100, 0 },
    };
    for (const Case& c : cases) {
        D3DFE.bFramePresented = c.bFramePresented;
        D3DFE.bActive = c.bActive;
        D3DFE.bMinimised = c.bMinimised;
        D3DFE.dwFrameCount = c.dwFrames;
        // A value no case expects, so a rate of 0 proves that the timer wrote it and did not
        // merely leave the field alone.
        D3DFE.dwFPS = 999;
        D3DFETimerProc(NULL, WM_TIMER, D3DFE_TIMER_ID, 0);
        EXPECT_EQ(D3DFE.dwFPS, c.dwExpectedFPS) << c.dwFrames << " frames";
        // The count restarts even when no rate is reported, so frames from a paused period do not
        // leak into the next one.
        EXPECT_EQ(D3DFE.dwFrameCount, 0u);
    }
}

TEST(ShellState, WindowsVersionTest)
{
    StartShellPlatform(ShellMachine());
    struct Case {
        DWORD dwMajor, dwMinor, dwPlatform, dwRegistryValue;
        // Tells a stored value of 0 apart from a value that does not exist.
        bool bHasValue;
        DWORD dwWantMajor, dwWantMinor, dwWantServicePack;
        BOOL bExpected;
    } cases[] = {
        { 4, 0, VER_PLATFORM_WIN32_WINDOWS, 0, false, 4, 0, 0, 1 },   // 95
        { 4, 0, VER_PLATFORM_WIN32_NT, 0, false, 4, 0, 0, 1 },        // NT 4.0
        { 3, 51, VER_PLATFORM_WIN32_NT, 0, false, 4, 0, 0, 0 },
        { 5, 0, VER_PLATFORM_WIN32_NT, 0, false, 4, 10, 0, 1 },       // major decides
        { 4, 10, VER_PLATFORM_WIN32_WINDOWS, 0, false, 4, 90, 0, 0 }, // minor decides
        // the registry value is compared as it is stored (0x300 for service pack 3)
        { 5, 1, VER_PLATFORM_WIN32_NT, 0x300, true, 5, 1, 0x300, 1 },
        { 5, 1, VER_PLATFORM_WIN32_NT, 0x200, true, 5, 1, 0x300, 0 },
        { 5, 1, VER_PLATFORM_WIN32_NT, 0x10200, true, 5, 1, 0x300, 0 },  // low word only
        { 5, 1, VER_PLATFORM_WIN32_NT, 0, false, 5, 1, 1, 0 },           // no value to read
        { 5, 1, VER_PLATFORM_WIN32_WINDOWS, 0, false, 5, 1, 0x300, 1 },  // service packs are NT's
    };
    for (const Case& c : cases) {
        // A reference into the running machine model: the assignments below take effect for the
        // next call without starting the platform again.
        MachineOs& os = machine().os;
        os.majorVersion = c.dwMajor;
        os.minorVersion = c.dwMinor;
        os.platformId = c.dwPlatform;
        os.servicePackRegistryValue = c.dwRegistryValue;
        os.hasServicePackValue = c.bHasValue;
        EXPECT_EQ(D3DFECheckWindowsVersion(c.dwWantMajor, c.dwWantMinor, c.dwWantServicePack),
                  c.bExpected)
            << c.dwMajor << "." << c.dwMinor << " value " << c.dwRegistryValue << " against "
            << c.dwWantMajor << "." << c.dwWantMinor << " SP" << c.dwWantServicePack;
        // Checked after each case, since the paths that read a value, find none or skip the
        // service pack must all leave no key open.
        EXPECT_EQ(testkit_open_registry_keys(), 0);
    }
}

TEST(ShellState, WindowsVersionTestFailsWhenTheRegistryKeyCannotBeOpened)
{
    Machine model = ShellMachine();
    model.os.majorVersion = 5;
    model.os.minorVersion = 1;
    StartShellPlatform(model);
    testkit_fail_win32(TESTKIT_REG_OPEN_KEY);
    // Major and minor are equal here, so the service pack has to decide. A key that cannot be
    // opened counts as not having it.
    EXPECT_EQ(D3DFECheckWindowsVersion(5, 1, 1), 0);
    EXPECT_EQ(D3DFECheckWindowsVersion(5, 0, 1), 1);    // no registry needed
}

TEST(ShellState, ClampWindowSizeAnchorsTheTopLeftCorner)
{
    D3DFESetDefaults();
    // The frame is set by hand, so the sums in the table do not depend on a platform's real border
    // sizes.
    D3DFE.nFrameWidth = 8;
    D3DFE.nFrameHeight = 46;
    D3DFE.dwMaxWindowWidth = 1024;
    D3DFE.dwMaxWindowHeight = 614;
    // Each limit is left + frame + bound - 1. Too small gives 100 + 8 + 128 - 1 = 235 on the
    // right, and too large gives 0 + 8 + 1024 - 1 = 1031.
    struct Case {
        RECT proposed;
        LONG nRight, nBottom;
    } cases[] = {
        // client + 1 within the bounds: unchanged
        { { 100, 50, 100 + 8 + 400 - 1, 50 + 46 + 300 - 1 }, 100 + 8 + 400 - 1, 50 + 46 + 300 - 1 },
        // dragged too small: the client becomes one less than the minimum
        { { 100, 50, 100 + 8 + 50, 50 + 46 + 20 }, 100 + 8 + 128 - 1, 50 + 46 + 128 - 1 },
        // too large
        { { 0, 0, 3000, 2000 }, 8 + 1024 - 1, 46 + 614 - 1 },
        // dragged past the left edge: right < left gives a huge unsigned width
        { { 500, 500, 400, 400 }, 500 + 8 + 1024 - 1, 500 + 46 + 614 - 1 },
    };
    for (const Case& c : cases) {
        // The clamp edits the rectangle in place, so it works on a copy and the proposal stays
        // available for comparison.
        RECT rc = c.proposed;
        D3DFEClampWindowSize(&rc);
        EXPECT_EQ(rc.left, c.proposed.left);
        EXPECT_EQ(rc.top, c.proposed.top);
        EXPECT_EQ(rc.right, c.nRight);
        EXPECT_EQ(rc.bottom, c.nBottom);
    }
}
