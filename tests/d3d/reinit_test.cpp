// Reinitialisation at the application's request: refusals leave the device alone,
// accepted requests rebuild it, a failed rebuild leaves nothing to draw with.
#include "tests/d3d/shell_fixture.h"

namespace {

// The eleven parameters of TervaneReinitialise.
struct Reinit {
    int adapter = 0;
    DWORD type = 0;
    BOOL full = 0;
    int backBuffers = 0;
    DWORD multiSample = 0;
    DWORD width = 0, height = 0;
    DWORD format = 0;
    BOOL tnl = 0, zbuffer = 0;
    DWORD depthFormat = 0;
};

// Passes the fields in the order the function takes them. Most are ints and DWORDs that convert
// silently, so two swapped arguments would still compile.
int Call(const Reinit& r)
{
    return TervaneReinitialise(r.adapter, r.type, r.full, r.backBuffers, r.multiSample, r.width,
                               r.height, r.format, r.tnl, r.zbuffer, r.depthFormat);
}

class ReinitTest : public ShellTest {
protected:
    // A running shell: full screen in 1024x768 X8R8G8B8 on adapter 0.
    void StartFullScreen()
    {
        Start();
        D3DFE.bFullScreen = 1;
        D3DFE.nMode = ModeIndex(0, 1024, 768, D3DFMT_X8R8G8B8);
        ASSERT_EQ(Initialise(), 1);
        // Initialise() has already logged an InitView; dropping it lets the tests compare events
        // with what the reinitialisation alone produced.
        testApp().events.clear();
    }
};

struct RefusalCase {
    const char* name;
    void (*prepare)(Reinit&);
    const char* line;
};

const RefusalCase kRefusals[] = {
    {"NarrowFullScreen", [](Reinit& r) { r.full = 1; r.width = 100; },
     "Tervane *WARNING* : Bad parameters in TervaneReinitialise()\n"},
    {"LowWindow", [](Reinit& r) { r.height = 100; },
     "Tervane *WARNING* : Bad parameters in TervaneReinitialise()\n"},
    {"ThreeBackBuffers", [](Reinit& r) { r.full = 1; r.backBuffers = 3; },
     "Tervane *WARNING* : Bad parameters in TervaneReinitialise()\n"},
    {"NegativeBackBuffers", [](Reinit& r) { r.full = 1; r.backBuffers = -1; },
     "Tervane *WARNING* : Bad parameters in TervaneReinitialise()\n"},
    {"WindowWiderThanAllowed", [](Reinit& r) { r.width = 2000; },
     "Tervane *WARNING* : Bad parameters in TervaneReinitialise()\n"},
    {"NoSuchAdapter", [](Reinit& r) { r.adapter = 2; },
     "Tervane *WARNING* : Bad parameters in TervaneReinitialise()\n"},
    {"FormatNotListedAtThatSize",
     [](Reinit& r) {
         // The adapter displays X1R5G5B5, but not at the current size.
         testkit_d3d_adapter(0).modes.push_back({640, 480, 60, D3DFMT_X1R5G5B5});
         // Width and height stay 0, so the size is the current 1024x768; the mode just added has
         // this format only at 640x480 and cannot match.
         r.full = 1;
         r.format = D3DFMT_X1R5G5B5;
     },
     "Tervane *WARNING* : Resolution not supported\n"},
    {"SizeNotListed", [](Reinit& r) { r.full = 1; r.width = 1000; r.height = 700; },
     "Tervane *WARNING* : Resolution not supported\n"},
    {"DeviceCheckFails",
     [](Reinit& r) {
         testkit_d3d_adapter(0).hasRef = false;
         r.type = D3DDEVTYPE_REF;
     },
     "Tervane *WARNING* : Invalid combination of parameters.\n"},
    {"ValidationRefused",
     [](Reinit& r) {
         r.full = 1;
         r.multiSample = D3DMULTISAMPLE_8_SAMPLES;
         // Eight samples are not supported here, so validation asks whether to go on without
         // multisampling. The Cancel must be queued before the call, and it turns the question
         // into a refusal.
         testkit_answer_message_boxes({IDCANCEL});
     },
     "Tervane *WARNING* : D3DFECheckRenderingVariables() failed\n"},
    {"NotYetInitialised", [](Reinit&) { D3DFE.lpD3D8 = NULL; },
     "Tervane *WARNING* : 3D has not been initialised yet\n"},
    {"FromInitView", [](Reinit&) { D3DFE.bViewInitialised = 0; },
     "Tervane *WARNING* : TervaneReinitialise() cannot be called from InitView()\n"},
};

// GoogleTest finds this overload through the type's namespace and prints the name instead of the
// raw bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one in ShellTest.
class RefusalTest : public ReinitTest, public ::testing::WithParamInterface<RefusalCase> {};

}  // namespace

TEST_P(RefusalTest, LeavesTheDeviceAsItWas)
{
    StartFullScreen();
    // The copies are taken before prepare() runs, because NotYetInitialised clears lpD3D8 and the
    // result has to be compared with the state before it.
    IDirect3DDevice8* pDevice = D3DFE.lpDev8;
    IDirect3D8* pD3D = D3DFE.lpD3D8;
    int nMode = D3DFE.nMode;
    Reinit r;
    GetParam().prepare(r);
    EXPECT_EQ(Call(r), 0);
    EXPECT_EQ(CountOf(testkit_debug_text(), GetParam().line), 1) << testkit_debug_text();
    EXPECT_EQ(D3DFE.lpDev8, pDevice);
    EXPECT_EQ(D3DFE.nMode, nMode);
    EXPECT_EQ(D3DFE.bFullScreen, 1);
    EXPECT_TRUE(testApp().events.empty());
    // Puts back the pointer that NotYetInitialised set to NULL.
    D3DFE.lpD3D8 = pD3D;
}

// Test names may hold only letters, digits and underscores and must be unique, so the name of a
// new refusal has to follow that too.
INSTANTIATE_TEST_SUITE_P(Reinit, RefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                             return std::string(info.param.name);
                         });

// Width and height of 0 keep 1024x768 while the format changes, so the result must be the R5G6B5
// entry of the same size. The old view is freed before the new one is initialised.
TEST_F(ReinitTest, FullScreenAtAnotherDepthKeepsTheSize)
{
    StartFullScreen();
    Reinit r;
    r.full = 1;
    r.format = D3DFMT_R5G6B5;
    EXPECT_EQ(Call(r), 1);
    EXPECT_EQ(D3DFE.nMode, ModeIndex(0, 1024, 768, D3DFMT_R5G6B5));
    EXPECT_EQ(D3DFE.bFullScreen, 1);
    EXPECT_EQ(testApp().events, (std::vector<std::string>{"FreeView", "InitView 1024x768"}));
    EXPECT_EQ(CountOf(testkit_debug_text(), "\nTervane : Reinitialising Direct3D...\n\n\n"), 1);
}

TEST_F(ReinitTest, ZeroMeansKeepForTypeBuffersAndDepthFormatButOffForTheFlags)
{
    StartFullScreen();
    // Written straight into D3DFE after the device exists, so these are values the rebuild must
    // take from the shell, not from the request.
    D3DFE.dwBackBufferCount = 2;
    D3DFE.dwDepthFormat = D3DFMT_D24X8;
    D3DFE.dwDeviceType = D3DDEVTYPE_REF;
    D3DFE.bHardwareTnL = 0;
    Reinit r;
    r.full = 1;
    r.width = 800;
    r.height = 600;
    // A flag of 0 would switch the depth buffer off, so it is asked for here, while depthFormat
    // stays 0 and keeps D24X8.
    r.zbuffer = 1;
    EXPECT_EQ(Call(r), 1);
    EXPECT_EQ(D3DFE.nMode, ModeIndex(0, 800, 600, D3DFMT_X8R8G8B8));   // the desktop's format
    EXPECT_EQ(D3DFE.dwBackBufferCount, 2u);
    EXPECT_EQ(D3DFE.dwDeviceType, D3DDEVTYPE_REF);
    EXPECT_EQ(D3DFE.dwDepthFormat, D3DFMT_D24X8);
    EXPECT_EQ(D3DFE.bZBuffer, 1);
    EXPECT_EQ(D3DFE.bHardwareTnL, 0u);
    EXPECT_EQ(D3DFE.dwMultiSampleType, D3DMULTISAMPLE_NONE);
}

TEST_F(ReinitTest, WindowModeTakesTheGivenSizeOrKeepsTheWindowSize)
{
    StartFullScreen();
    Reinit r;
    EXPECT_EQ(Call(r), 1);
    EXPECT_EQ(D3DFE.bFullScreen, 0);
    EXPECT_EQ(D3DFE.dwWindowWidth, 640u);
    EXPECT_EQ(D3DFE.dwWindowHeight, 480u);
    // The same request with a size only. 800x500 lies within the limits from Start(): 1024 wide
    // and 768 * 0.8 = 614 high.
    r.width = 800;
    r.height = 500;
    EXPECT_EQ(Call(r), 1);
    EXPECT_EQ(testApp().events, (std::vector<std::string>{"FreeView", "InitView 640x480",
                                                          "FreeView", "InitView 800x500"}));
}

TEST_F(ReinitTest, DesktopModeMissingFromTheAdapterCannotServeAWindow)
{
    // Must precede Start(), which hands the model to the platform. The desktop is 1024x768, so
    // this list leaves adapter 1 without the desktop mode a window would need.
    model.d3d.adapters[1].modes = {{800, 600, 60, D3DFMT_X8R8G8B8}};
    StartFullScreen();
    Reinit r;
    r.adapter = 1;
    EXPECT_EQ(Call(r), 0);
    EXPECT_EQ(CountOf(testkit_debug_text(), "The desktop mode is not listed by adapter #1"), 1);
    r.full = 1;
    r.width = 800;
    r.height = 600;
    r.format = D3DFMT_X8R8G8B8;
    EXPECT_EQ(Call(r), 1);          // a full-screen request names its own format
    EXPECT_EQ(D3DFE.nAdapter, 1);
}

TEST_F(ReinitTest, FailedRebuildLeavesNothingToRenderWith)
{
    StartFullScreen();
    // Injected after the first device was created, so only the rebuild fails.
    testkit_d3d_fail(MACHINE_D3D_CREATE_DEVICE, D3DERR_OUTOFVIDEOMEMORY);
    Reinit r;
    r.full = 1;
    EXPECT_EQ(Call(r), 0);
    EXPECT_EQ(CountOf(testkit_debug_text(), "Tervane *ERROR* : Failed to reinitialise D3D\n"), 1);
    EXPECT_EQ(D3DFE.lpDev8, nullptr);
    EXPECT_EQ(D3DFERender(), 0);
    EXPECT_EQ(testApp().nRenderSceneCalls, 0);
}

TEST_F(ReinitTest, FailedRebuildFromTheSceneFailsTheFrameWithoutPresenting)
{
    StartFullScreen();
    // The inner list follows the parameter order of TervaneReinitialise: full is 1, the format is
    // R5G6B5, and the zeros keep or switch off the rest.
    testApp().reinitialise.push_back({0, {0, 0, 1, 0, 0, 0, 0, D3DFMT_R5G6B5, 0, 0, 0}});
    testkit_d3d_fail(MACHINE_D3D_CREATE_DEVICE, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(D3DFERender(), 0);
    EXPECT_EQ(testApp().events.back(), "Reinitialise=0");
    EXPECT_EQ(D3DFE.nTotalFrames, 0);
}
