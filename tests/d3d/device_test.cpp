// Device creation and release: presentation parameters, behaviour flags, the depth
// buffer, the failure table with its release lines, the 3D-menu block, and the
// application's menus surviving a release.
#include "tests/d3d/shell_fixture.h"

#include "testkit/testkit_d3d8.h"

namespace {

// What CreateDevice was given, as the Direct3D personality accepted it.
TestkitDeviceCreation CreatedDevice()
{
    // The settings are looked up through the live device pointer, so this must be called between a
    // successful initialisation and the release.
    return testkit_d3d_device_creation(D3DFE.lpDev8);
}

class DeviceTest : public ShellTest {};

// One row of the presentation table. The fields down to alphaOverXrgb are inputs and the rest are
// expected results. A windowed row's width, height and modeFormat are never read, because the test
// looks up a mode for full-screen rows only.
struct PresentCase {
    const char* name;
    BOOL full;
    UINT width, height;         // full screen: the mode
    D3DFORMAT modeFormat;       // full screen: the mode's format
    // The requested count, which need not be what the device gets: WindowNoVSyncOneBuffer asks for
    // 2 and expects 1.
    DWORD backBuffers;
    BOOL vsync;
    D3DMULTISAMPLE_TYPE multiSample;
    BOOL lockable;
    bool alphaOverXrgb;         // the adapter offers A8R8G8B8 back buffers over X8R8G8B8
    D3DFORMAT format;           // expected back-buffer format
    UINT count;                 // expected back-buffer count
    D3DSWAPEFFECT swap;
    UINT interval;
};

// The swap effect follows from three inputs. Multisampling gives DISCARD in either display mode,
// since Direct3D 8 accepts no other effect with it. Otherwise full screen gives FLIP, and a window
// gives COPY_VSYNC or COPY depending on bVSync. The interval carries the vsync choice in full
// screen only; Direct3D 8 wants the default interval, 0, in a window. Alpha is added only over
// X8R8G8B8, so FullKeeps16Bits stays R5G6B5 although the adapter offers alpha.
const PresentCase kPresentCases[] = {
    {"FullAlphaOverXrgb", 1, 640, 480, D3DFMT_X8R8G8B8, 1, 1, D3DMULTISAMPLE_NONE, 0, true,
     D3DFMT_A8R8G8B8, 1, D3DSWAPEFFECT_FLIP, D3DPRESENT_INTERVAL_ONE},
    {"FullKeeps16Bits", 1, 640, 480, D3DFMT_R5G6B5, 1, 1, D3DMULTISAMPLE_NONE, 0, true,
     D3DFMT_R5G6B5, 1, D3DSWAPEFFECT_FLIP, D3DPRESENT_INTERVAL_ONE},
    {"FullTripleNoAlpha", 1, 800, 600, D3DFMT_X8R8G8B8, 2, 1, D3DMULTISAMPLE_NONE, 0, false,
     D3DFMT_X8R8G8B8, 2, D3DSWAPEFFECT_FLIP, D3DPRESENT_INTERVAL_ONE},
    {"FullMultiSampleNoVSync", 1, 640, 480, D3DFMT_R5G6B5, 1, 0, D3DMULTISAMPLE_2_SAMPLES, 0, true,
     D3DFMT_R5G6B5, 1, D3DSWAPEFFECT_DISCARD, D3DPRESENT_INTERVAL_IMMEDIATE},
    {"WindowNoVSyncOneBuffer", 0, 640, 480, D3DFMT_R5G6B5, 2, 0, D3DMULTISAMPLE_NONE, 0, true,
     D3DFMT_A8R8G8B8, 1, D3DSWAPEFFECT_COPY, 0},
    {"WindowVSyncLockable", 0, 640, 480, D3DFMT_R5G6B5, 1, 1, D3DMULTISAMPLE_NONE, 1, false,
     D3DFMT_X8R8G8B8, 1, D3DSWAPEFFECT_COPY_VSYNC, 0},
    {"WindowMultiSample", 0, 640, 480, D3DFMT_R5G6B5, 1, 1, D3DMULTISAMPLE_4_SAMPLES, 0, true,
     D3DFMT_A8R8G8B8, 1, D3DSWAPEFFECT_DISCARD, 0},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PresentCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PresentCase& c, std::ostream* os)
{
    *os << c.name;
}

// ShellTest already brings in the GoogleTest base class, so the parameter comes from
// WithParamInterface; TestWithParam would add that base a second time.
class PresentTest : public DeviceTest, public ::testing::WithParamInterface<PresentCase> {};

}  // namespace

TEST_P(PresentTest, ParametersFollowTheRenderingVariables)
{
    const PresentCase& c = GetParam();
    // The model has to be complete before Start(), which fills the adapter table from it. The
    // D3DFE variables are set after Start() and before Initialise().
    model.d3d.adapters[0].alphaBackBufferOverXrgb = c.alphaOverXrgb;
    // These are the sample counts used by FullMultiSampleNoVSync (2) and WindowMultiSample (4).
    model.d3d.adapters[0].multiSampleTypes = {2, 4};
    Start();
    D3DFE.bFullScreen = c.full;
    if (c.full)
        D3DFE.nMode = ModeIndex(0, c.width, c.height, c.modeFormat);
    D3DFE.dwBackBufferCount = c.backBuffers;
    D3DFE.bVSync = c.vsync;
    D3DFE.dwMultiSampleType = c.multiSample;
    D3DFE.bLockableBackBuffer = c.lockable;
    // A failure has to stop the test here, since the checks below read the settings of a device
    // that would not exist.
    ASSERT_EQ(Initialise(), 1) << testkit_debug_text();

    const D3DPRESENT_PARAMETERS p = CreatedDevice().params;
    // In a window the back buffer takes its size from the window variables, not from the row.
    EXPECT_EQ(p.BackBufferWidth, c.full ? c.width : D3DFE.dwWindowWidth);
    EXPECT_EQ(p.BackBufferHeight, c.full ? c.height : D3DFE.dwWindowHeight);
    EXPECT_EQ(p.BackBufferFormat, c.format);
    EXPECT_EQ(p.BackBufferCount, c.count);
    EXPECT_EQ(p.MultiSampleType, c.multiSample);
    EXPECT_EQ(p.SwapEffect, c.swap);
    EXPECT_EQ(p.hDeviceWindow, D3DFE.hWnd);
    EXPECT_EQ(p.Windowed, c.full ? FALSE : TRUE);
    // The automatic depth buffer stays off because initialisation makes its own surface and
    // attaches it with SetRenderTarget(), the two steps that the failure table below breaks one at
    // a time.
    EXPECT_EQ(p.EnableAutoDepthStencil, FALSE);
    EXPECT_EQ(p.Flags, c.lockable ? (DWORD)D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0u);
    // A rate of 0 leaves the choice to Direct3D, so the refresh rate stored with the mode is not
    // requested.
    EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(p.FullScreen_PresentationInterval, c.interval);
    EXPECT_EQ(CreatedDevice().focusWindow, D3DFE.hWnd);
}

INSTANTIATE_TEST_SUITE_P(Device, PresentTest, ::testing::ValuesIn(kPresentCases),
                         [](const ::testing::TestParamInfo<PresentCase>& info) {
                             // The row name becomes the end of the test name, so it must be unique
                             // in the table and hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// With a non-zero tnl the result is 0x80, unless bPureDevice is set, the adapter offers a pure
// device and PREF_NO_PUREDEVICE is absent, which gives 0x50. Rows two to four show this by
// removing one condition at a time. With tnl 0 the result is 0x20, even when a pure device is
// requested.
TEST_F(DeviceTest, BehaviourFlagsAskForMixedPureOrSoftwareProcessing)
{
    struct Case {
        int adapter;            // 0 offers a pure device, 1 does not
        D3DDEVTYPE type;
        // Tested as zero or non-zero: the rows pass both the capability bit and a plain 1.
        DWORD tnl;
        BOOL pure;
        DWORD prefs;
        DWORD expected;
    };
    const Case cases[] = {
        {0, D3DDEVTYPE_HAL, D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0, 0, 0x80},
        {0, D3DDEVTYPE_HAL, D3DDEVCAPS_HWTRANSFORMANDLIGHT, 1, 0, 0x50},
        {0, D3DDEVTYPE_HAL, 1, 1, PREF_NO_PUREDEVICE, 0x80},
        {1, D3DDEVTYPE_HAL, 1, 1, 0, 0x80},
        {0, D3DDEVTYPE_HAL, 0, 1, 0, 0x20},
        {0, D3DDEVTYPE_REF, 0, 0, 0, 0x20},
    };
    Start();
    int i = 0;
    for (const Case& c : cases) {
        // The pure-device wish and the preference flags reach initialisation through D3DFE, while
        // the device type and tnl are passed as arguments.
        D3DFE.bPureDevice = c.pure;
        D3DFE.dwFlags = c.prefs;
        // Mode indices belong to one adapter's table, so the index has to change along with the
        // adapter.
        D3DFE.nMode = Adapter[c.adapter].nDefaultMode;
        ASSERT_EQ(D3DFEInitialiseDirect3D(c.adapter, 0, D3DFE.nMode, D3DMULTISAMPLE_NONE, 0, 1,
                                          c.type, c.tnl, D3DFMT_D16), 1)
            << "case " << i;
        EXPECT_EQ(CreatedDevice().behaviorFlags, c.expected) << "case " << i;
        EXPECT_EQ(CreatedDevice().deviceType, c.type) << "case " << i;
        // Each case starts without a device, so the flags read back are those of its own
        // CreateDevice call.
        D3DFEReleaseDirect3D();
        i++;
    }
}

TEST_F(DeviceTest, DepthBufferIsCreatedAttachedAndEnabledOnlyWhenAsked)
{
    Start();
    D3DFE.bZBuffer = 1;
    D3DFE.dwDepthFormat = D3DFMT_D24X8;
    ASSERT_EQ(Initialise(), 1);
    ASSERT_NE(D3DFE.lpDDSZBuffer, nullptr);
    // GetDepthStencilSurface() adds a reference to the surface it returns. Without the matching
    // Release() the surface would outlive the shell's own release.
    IDirect3DSurface8* pAttached = nullptr;
    ASSERT_EQ(D3DFE.lpDev8->GetDepthStencilSurface(&pAttached), D3D_OK);
    EXPECT_EQ(pAttached, D3DFE.lpDDSZBuffer);
    pAttached->Release();
    D3DSURFACE_DESC desc;
    D3DFE.lpDDSZBuffer->GetDesc(&desc);
    EXPECT_EQ(desc.Format, D3DFMT_D24X8);
    EXPECT_EQ(desc.Width, 640u);
    EXPECT_EQ(desc.Height, 480u);
    // Starting from 0 means that a call which writes nothing cannot pass for D3DZB_TRUE. The
    // second half gains the same from the value left here, which differs from D3DZB_FALSE.
    DWORD dwZEnable = 0;
    D3DFE.lpDev8->GetRenderState(D3DRS_ZENABLE, &dwZEnable);
    EXPECT_EQ(dwZEnable, (DWORD)D3DZB_TRUE);
    D3DVIEWPORT8 vp;
    D3DFE.lpDev8->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 640u);
    EXPECT_EQ(vp.Height, 480u);
    EXPECT_EQ(vp.MaxZ, 1.0f);

    // The second half runs in the same session, so it also shows that no depth buffer or enabled Z
    // state is carried over from the first device.
    D3DFEReleaseDirect3D();
    D3DFE.bZBuffer = 0;
    ASSERT_EQ(Initialise(), 1);
    EXPECT_EQ(D3DFE.lpDDSZBuffer, nullptr);
    D3DFE.lpDev8->GetRenderState(D3DRS_ZENABLE, &dwZEnable);
    EXPECT_EQ(dwZEnable, (DWORD)D3DZB_FALSE);
}

TEST_F(DeviceTest, SuccessCallsInitViewWithTheRenderSizeAndPlacesTheWindow)
{
    Start();
    D3DFE.dwWindowWidth = 320;
    D3DFE.dwWindowHeight = 240;
    // The window rectangle is derived from the size variables, so it is recomputed once they
    // change and before the window is placed.
    D3DFEComputeWindowRect();
    // Any non-zero value would do: it shows that initialisation resets the counter.
    D3DFE.dwPresentCount = 7;
    ASSERT_EQ(Initialise(), 1);
    EXPECT_EQ(D3DFE.bViewInitialised, 1);
    EXPECT_EQ(D3DFE.dwPresentCount, 0u);
    TestkitWindow w;
    ASSERT_TRUE(testkit_window(D3DFE.hWnd, &w));
    EXPECT_TRUE(w.visible);
    EXPECT_EQ(w.rect.left, D3DFE.nWindowRectX);
    // The client area must be 320 wide; the outer rectangle includes the frame, so its width is
    // not compared.
    EXPECT_EQ(w.client.right - w.client.left, 320);
    D3DFEReleaseDirect3D();
    EXPECT_EQ(D3DFE.bViewInitialised, 0);
    D3DFEReleaseDirect3D();         // a second release finds nothing to release

    D3DFE.bFullScreen = 1;
    D3DFE.nMode = ModeIndex(0, 800, 600, D3DFMT_R5G6B5);
    ASSERT_EQ(Initialise(), 1);
    // The single FreeView shows that the second release did not call the application again. The
    // last entry has the size of the full-screen mode, although the window variables still say
    // 320x240.
    EXPECT_EQ(testApp().events,
              (std::vector<std::string>{"InitView 320x240", "FreeView", "InitView 800x600"}));
    EXPECT_EQ(CountOf(testkit_debug_text(), "** Tervane Initialising D3D **\n"), 2);
}

namespace {

// A failing step of the initialisation: how to provoke it and what must follow.
struct FailureCase {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture and act on global state only. It
    // runs after Start() and before Initialise().
    void (*provoke)();
    // Compared with a complete debug line, so the text must include its newline.
    const char* line;               // the error line
    const char* box;                // the message box text, or NULL for none
    std::vector<std::string> releases;  // release lines, in order
    bool deviceLeft;                // lpDev8 still set afterwards
};

// The release lines show how far initialisation got. A depth buffer that was never attached drops
// to 0 when released. After a successful attach the device holds a reference too, so the InitView
// rows expect 1 for the surface, and it goes when the device reaches 0. TextTextures differs from
// the others: initialisation fails but leaves the device for the caller's release.
const FailureCase kFailures[] = {
    {"CreateDevice", [] { testkit_d3d_fail(MACHINE_D3D_CREATE_DEVICE, D3DERR_NOTAVAILABLE); },
     "Tervane *ERROR* : CreateDevice() failed.\n",
     "Failed to create Direct3D device\nExiting program", {}, false},
    {"DepthBuffer",
     [] { testkit_d3d_fail(MACHINE_D3D_CREATE_DEPTH_STENCIL_SURFACE, D3DERR_OUTOFVIDEOMEMORY); },
     "Tervane *ERROR* : CreateDepthStencilSurface() failed.\n",
     "Failed to create Z-Buffer surface\nExiting program",
     {"D3DFE.lpDev8 released. Ref count=0\n"}, false},
    {"AttachDepthBuffer",
     [] { testkit_d3d_fail(MACHINE_D3D_SET_RENDER_TARGET, D3DERR_INVALIDCALL); },
     "Tervane *ERROR* : SetRenderTarget() failed.\n",
     "Unable to attach depth buffer to back buffer\nExiting program",
     {"D3DFE.lpDDSZBuffer released. Ref count=0\n", "D3DFE.lpDev8 released. Ref count=0\n"},
     false},
    {"InitView", [] { testApp().nFailInitViewCall = 1; }, "Tervane *ERROR* : InitView() failed.\n",
     "The InitView() function has failed\nExiting program",
     {"D3DFE.lpDDSZBuffer released. Ref count=1\n", "D3DFE.lpDev8 released. Ref count=0\n"},
     false},
    {"InitViewWithoutBoxes",
     [] {
         testApp().nFailInitViewCall = 1;
         D3DFE.dwFlags |= PREF_NO_ERROR_BOXES;
     },
     "Tervane *ERROR* : InitView() failed.\n", nullptr,
     {"D3DFE.lpDDSZBuffer released. Ref count=1\n", "D3DFE.lpDev8 released. Ref count=0\n"},
     false},
    {"TextTextures",
     [] {
         D3DFE.b3DMenus = 1;
         testkit_d3d_fail(MACHINE_D3D_CREATE_TEXTURE, D3DERR_OUTOFVIDEOMEMORY);
     },
     "Failed to initialise text textures.\n", nullptr, {}, true},
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class FailureTest : public DeviceTest, public ::testing::WithParamInterface<FailureCase> {};

}  // namespace

TEST_P(FailureTest, ReportsReleasesAndFails)
{
    const FailureCase& c = GetParam();
    Start();
    // The depth-buffer rows need this to reach their failing step, and the InitView rows need it
    // for their lpDDSZBuffer line.
    D3DFE.bZBuffer = 1;
    c.provoke();
    EXPECT_EQ(Initialise(), 0);

    std::vector<std::string> lines = testkit_debug_lines();
    auto at = std::find(lines.begin(), lines.end(), c.line);
    ASSERT_NE(at, lines.end()) << testkit_debug_text();
    // Comparing the whole filtered list checks the order and also that nothing else was released.
    std::vector<std::string> releases;
    for (const std::string& l : lines)
        if (l.find(" released. Ref count=") != std::string::npos)
            releases.push_back(l);
    EXPECT_EQ(releases, c.releases);
    if (!c.releases.empty()) {
        // Both iterators point into the same unchanged vector, so comparing them compares log
        // order: the error is reported before anything is released.
        EXPECT_LT(at, std::find(lines.begin(), lines.end(), c.releases[0]));
    }

    std::vector<TestkitMessageBox> boxes = testkit_message_boxes();
    if (c.box) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.box);
        EXPECT_EQ(boxes[0].style, (UINT)MB_ICONERROR);
        EXPECT_EQ(boxes[0].owner, D3DFE.hWnd);
    } else {
        EXPECT_TRUE(boxes.empty());
    }
    EXPECT_EQ(D3DFE.lpDev8 != nullptr, c.deviceLeft);
    EXPECT_EQ(D3DFE.bViewInitialised, 0);
    EXPECT_EQ(D3DFE.bZBuffer, 1);   // the variables stay stored
    EXPECT_NE(D3DFE.hMainMenu, (HMENU)NULL);

    // The release that follows a failure releases what is left and the menu bar.
    HMENU hBar = D3DFE.hMainMenu;
    // In all rows but TextTextures the device is already gone, so this also shows that a release
    // after a failed start copes with null pointers.
    D3DFEReleaseDirect3D();
    EXPECT_EQ(D3DFE.lpDev8, nullptr);
    EXPECT_EQ(D3DFE.lpDDSZBuffer, nullptr);
    // GetMenuItemCount() gives -1 for a handle that is no longer a menu, so this shows the bar was
    // destroyed and not just forgotten.
    EXPECT_EQ(GetMenuItemCount(hBar), -1);
}

INSTANTIATE_TEST_SUITE_P(Device, FailureTest, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DeviceTest, ThreeDMenuResourcesAreMadeOncePerProcess)
{
    Start();
    D3DFE.b3DMenus = 1;
    ASSERT_EQ(Initialise(), 1);
    EXPECT_EQ(b3DMenusCreated, 1);
    EXPECT_EQ(D3DFE.b3DMenusConverted, 1);
    EXPECT_EQ(GetMenu(D3DFE.hWnd), (HMENU)NULL);     // the bar is built but not attached
    D3DFEReleaseDirect3D();
    // Texture creation would fail now; a second initialisation does not try it.
    testkit_d3d_fail(MACHINE_D3D_CREATE_TEXTURE, D3DERR_OUTOFVIDEOMEMORY);
    // The TextTextures row shows the same failure making Initialise() return 0, so a result of 1
    // here means no text texture was requested again.
    EXPECT_EQ(Initialise(), 1);
}

// DestroyMenu() also destroys the submenus still attached to a menu. The bar borrows the
// application's popups, so they have to be detached before the bar is destroyed.
TEST_F(DeviceTest, ReleaseLeavesTheApplicationMenuWholeForTheNextBar)
{
    Start();
    HMENU hApp = CreateMenu();
    HMENU hFile = CreatePopupMenu();
    HMENU hRecent = CreatePopupMenu();
    AppendMenuA(hRecent, MF_STRING, 40100, "One");
    AppendMenuA(hFile, MF_POPUP, (UINT_PTR)hRecent, "&Recent");
    AppendMenuA(hFile, MF_STRING, 40101, "&Open");
    HMENU hOptions = CreatePopupMenu();
    AppendMenuA(hOptions, MF_STRING, 40102, "&Fast");
    AppendMenuA(hApp, MF_POPUP, (UINT_PTR)hFile, "&File");
    AppendMenuA(hApp, MF_POPUP, (UINT_PTR)hOptions, "&Options");
    D3DFE.hAppMenu = hApp;

    // The second pass builds a new bar from the same handles, which works only if the first
    // release left them alive and in place.
    for (int pass = 0; pass < 2; pass++) {
        ASSERT_EQ(Initialise(), 1);
        int nBar = GetMenuItemCount(D3DFE.hMainMenu);
        // The popups must be the application's own handles, not copies. Options ends up last on
        // the bar, while the contents of File go into the shell's file menu with Recent at
        // position 0.
        EXPECT_EQ(GetSubMenu(D3DFE.hMainMenu, nBar - 1), hOptions) << "pass " << pass;
        EXPECT_EQ(GetSubMenu(D3DFE.hFileMenu, 0), hRecent) << "pass " << pass;
        D3DFEReleaseDirect3D();
        // The counts match the tree built above: Fast in Options, One in Recent, Recent and Open
        // in File, File and Options at the top. A destroyed menu would give -1, and an item
        // removed without being put back would give one less.
        EXPECT_EQ(GetMenuItemCount(hOptions), 1);
        EXPECT_EQ(GetMenuItemCount(hRecent), 1);
        EXPECT_EQ(GetMenuItemCount(hFile), 2);
        EXPECT_EQ(GetMenuItemCount(hApp), 2);
    }
}
