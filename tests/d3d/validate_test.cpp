// Validation of the rendering variables: every question with OK and with Cancel, the
// desktop-mode fallbacks, and the silent repairs.
#include "tests/d3d/shell_fixture.h"

namespace {

// The nine variables and the mode-chosen flag, as one request.
struct Request {
    int A = 0;
    BOOL F = 0;
    int M = 0;
    D3DMULTISAMPLE_TYPE MS = D3DMULTISAMPLE_NONE;
    BOOL Z = 0;
    D3DFORMAT DF = D3DFMT_D16;
    DWORD BB = 1;
    D3DDEVTYPE T = D3DDEVTYPE_HAL;
    DWORD TnL = 0;
    BOOL chosen = 0;

    // Compares every field, new ones included, which is how the tests prove that a refusal changed
    // nothing.
    bool operator==(const Request&) const = default;
};

// The variables go in by address so that validation can repair them in place; chosen goes by value
// and cannot be altered.
int Check(Request& r)
{
    return D3DFECheckRenderingVariables(&r.A, &r.F, &r.M, &r.MS, &r.Z, &r.DF, &r.BB, &r.T, &r.TnL,
                                        r.chosen);
}

class ValidateTest : public ShellTest {
protected:
    // The shell's current variables as a request.
    Request Current()
    {
        // Fields not copied below keep their defaults, which agree with the depth format D16 and
        // the single back buffer set in Start().
        Request r;
        r.A = D3DFE.nAdapter;
        r.F = D3DFE.bFullScreen;
        r.M = D3DFE.nMode;
        r.T = D3DFE.dwDeviceType;
        r.TnL = D3DFE.bHardwareTnL;
        return r;
    }
};

// A question, its text and style, and what OK makes of the request.
struct QuestionCase {
    const char* name;
    void (*prepareModel)(Machine&);
    void (*prepare)(Request&);          // after start-up: the shell state and the request
    const char* text;
    UINT style;
    void (*checkConsent)(const Request& before, const Request& after);
};

// ModeIndex() is a protected member of ShellTest and out of reach of the capture-free lambdas
// below, so this repeats the search for adapter 0. A missing mode gives -1 without failing the
// test.
int Mode(UINT w, UINT h, D3DFORMAT f)
{
    for (int k = 0; k < Adapter[0].nNumberOfModes; k++)
        if (Adapter[0].Mode[k].Width == w && Adapter[0].Mode[k].Height == h &&
            Adapter[0].Mode[k].Format == f)
            return k;
    return -1;
}

void NoModelChange(Machine&) {}

const QuestionCase kQuestions[] = {
    {"GdiDepth", NoModelChange,
     [](Request& r) { r.M = Mode(800, 600, D3DFMT_R5G6B5); r.chosen = 1; },
     "Your current GDI colour depth is 32 bpp\nand does not correspond to the selected "
     "resolution.\nTherefore you can not set this resolution in Window Mode.\nSelect OK to set "
     "this resolution in FullScreen mode.",
     MB_OKCANCEL | MB_ICONWARNING,
     [](const Request& before, const Request& after) {
         // The mode is 16 bits deep and the desktop 32, so a window cannot use it; consent keeps
         // the mode and changes only to full screen.
         EXPECT_EQ(after.F, 1);
         EXPECT_EQ(after.M, before.M);
     }},
    {"WindowTooLarge", NoModelChange,
     [](Request& r) { r.M = Mode(1024, 768, D3DFMT_X8R8G8B8); r.chosen = 1; },
     "This new window size is too large for your desktop.\nSelect OK to go to FullScreen mode.",
     MB_OKCANCEL | MB_ICONWARNING,
     [](const Request& before, const Request& after) {
         // Start() limits a window to 768 * 0.8 = 614 lines: 768 is too many, while the 800x600 of
         // another test fits.
         EXPECT_EQ(after.F, 1);
         EXPECT_EQ(after.M, before.M);
         EXPECT_EQ(D3DFE.dwWindowWidth, 640u);   // the window was not resized
     }},
    {"DriverNeedsFullScreen",
     [](Machine& m) { m.d3d.adapters[0].halCaps.caps2 = 0; },
     [](Request&) {},
     "This display driver requires a FullScreen mode.\nPress OK to enter FullScreen mode\n",
     MB_OKCANCEL | MB_ICONINFORMATION,
     [](const Request&, const Request& after) {
         // With caps2 at 0 the adapter no longer reports windowed rendering. As this is adapter 0,
         // there is no primary to fall back on, so the user is asked.
         EXPECT_EQ(after.F, 1);
         EXPECT_EQ(after.A, 0);
     }},
    {"ColourDepth", NoModelChange,
     [](Request& r) {
         // Shell and request are both full screen; a switch from a window would pick its mode by
         // the window's size instead of keeping this one.
         D3DFE.bFullScreen = 1;
         r.F = 1;
         r.M = Mode(800, 600, D3DFMT_X8R8G8B8);
         testkit_d3d_check_answer(0, MACHINE_CHECK_DEVICE_TYPE, D3DFMT_X8R8G8B8,
                                  D3DERR_NOTAVAILABLE, D3DDEVTYPE_HAL);
     },
     "This 3D device does not support this color depth.\nPress OK to use safe mode (640*480*16)",
     MB_OKCANCEL | MB_ICONWARNING,
     [](const Request&, const Request& after) {
         EXPECT_EQ(after.F, 1);
         EXPECT_EQ(after.M, Adapter[0].nDefaultMode);
     }},
    {"MultiSample", NoModelChange, [](Request& r) { r.MS = D3DMULTISAMPLE_8_SAMPLES; },
     "This number of MultiSample is not supported by the current 3D configuration. \nPress OK "
     "to switch to NO MULTISAMPLE",
     MB_OKCANCEL | MB_ICONWARNING,
     [](const Request& before, const Request& after) {
         EXPECT_EQ(after.MS, D3DMULTISAMPLE_NONE);
         EXPECT_EQ(after.F, before.F);
     }},
};

void PrintTo(const QuestionCase& q, std::ostream* os)
{
    *os << q.name;
}

class QuestionTest : public ValidateTest,
                     public ::testing::WithParamInterface<std::tuple<QuestionCase, int>> {};

}  // namespace

TEST_P(QuestionTest, OnlyOkRepairsTheRequest)
{
    const auto& [q, answer] = GetParam();
    // The order is fixed: the model before Start(), which hands it to the platform, and the
    // request after it, because prepare() looks modes up in the adapter table.
    q.prepareModel(model);
    Start();
    Request request = Current();
    q.prepare(request);
    // Taken after prepare(), so a difference can only come from validation.
    const Request before = request;

    testkit_answer_message_boxes({answer});
    int result = Check(request);

    std::vector<TestkitMessageBox> boxes = testkit_message_boxes();
    // Fatal, because boxes[0] below needs an entry.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, q.text);
    EXPECT_EQ(boxes[0].style, q.style);
    EXPECT_EQ(boxes[0].caption, "Tervane");
    EXPECT_EQ(boxes[0].owner, D3DFE.hWnd);
    if (answer == IDOK) {
        EXPECT_EQ(result, 1);
        q.checkConsent(before, request);
    } else {
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(request == before);
    }
}

// Each question runs with both answers: 5 x 2 = 10 tests, named like GdiDepthOk and
// GdiDepthCancel.
INSTANTIATE_TEST_SUITE_P(
    Questions, QuestionTest,
    ::testing::Combine(::testing::ValuesIn(kQuestions), ::testing::Values(IDOK, IDCANCEL)),
    [](const ::testing::TestParamInfo<QuestionTest::ParamType>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == IDOK ? "Ok" : "Cancel");
    });

TEST_F(ValidateTest, ListedDesktopWindowOnlyShrinksToTheDesktop)
{
    Start();
    D3DFE.dwWindowWidth = 2000;
    D3DFE.dwWindowHeight = 1500;
    Request r = Current();
    const Request before = r;
    EXPECT_EQ(Check(r), 1);
    EXPECT_TRUE(r == before);
    // The bound is the desktop's 1024x768, not the 614 lines in dwMaxWindowHeight. Only the
    // shell's window size is repaired; the request stays as it was.
    EXPECT_EQ(D3DFE.dwWindowWidth, 1024u);
    EXPECT_EQ(D3DFE.dwWindowHeight, 768u);
    EXPECT_TRUE(testkit_message_boxes().empty());
}

TEST_F(ValidateTest, UnlistedDesktopMovesAWindowToTheSafeFullScreenMode)
{
    model = DefaultModel(1024, 768, 24);
    Start();
    Request r = Current();
    r.M = 0;
    EXPECT_EQ(Check(r), 1);
    EXPECT_EQ(r.F, 1);
    EXPECT_EQ(r.M, Adapter[0].nDefaultMode);
    EXPECT_EQ(r.T, D3DDEVTYPE_HAL);
    ASSERT_EQ(testkit_message_boxes().size(), 1u);
    EXPECT_EQ(testkit_message_boxes()[0].text,
              "This desktop mode is not supported by any 3D device.\nSwitching to safe mode "
              "(Fullscreen 640x480x16).");
    // Without MB_OKCANCEL the box only informs: no answer is queued and the change is made
    // regardless.
    EXPECT_EQ(testkit_message_boxes()[0].style, (UINT)MB_ICONWARNING);
}

TEST_F(ValidateTest, UnlistedDesktopKeepsTheCurrentFullScreenMode)
{
    Start();
    // The shell already runs full screen, so unlike the test above there is a mode to keep, and
    // the request for a window is refused.
    D3DFE.bFullScreen = 1;
    D3DFE.dwDesktopBPP = 24;        // stored desktop values are not measured in full screen
    Request r = Current();
    r.F = 0;
    const Request before = r;
    EXPECT_EQ(Check(r), 0);
    EXPECT_TRUE(r == before);
    ASSERT_EQ(testkit_message_boxes().size(), 1u);
    EXPECT_EQ(testkit_message_boxes()[0].text,
              "This desktop mode is not supported by any 3D device. Keeping current mode.");
}

TEST_F(ValidateTest, FittingModePickedInAWindowResizesTheWindow)
{
    Start();
    Request r = Current();
    r.M = ModeIndex(0, 800, 600, D3DFMT_X8R8G8B8);
    r.chosen = 1;
    // 800x600 is within 1024x614 and has the desktop's format, so no question is needed.
    EXPECT_EQ(Check(r), 1);
    EXPECT_EQ(r.F, 0);
    EXPECT_EQ(r.M, ModeIndex(0, 800, 600, D3DFMT_X8R8G8B8));
    EXPECT_EQ(D3DFE.dwWindowWidth, 800u);
    EXPECT_EQ(D3DFE.dwWindowHeight, 600u);
    EXPECT_TRUE(testkit_message_boxes().empty());
}

TEST_F(ValidateTest, FullScreenFromAWindowTakesTheWindowSizeOrTheSafeMode)
{
    Start();
    struct Case {
        DWORD w, h;
        int expected;
    };
    // Built after Start(), since both expected indices come from the adapter table. No mode is
    // 700x500, so that size leads to the default mode.
    for (const Case& c : {Case{800, 600, ModeIndex(0, 800, 600, D3DFMT_X8R8G8B8)},
                          Case{700, 500, Adapter[0].nDefaultMode}}) {
        D3DFE.dwWindowWidth = c.w;
        D3DFE.dwWindowHeight = c.h;
        // A fresh request for each size, since Check() writes its repairs into the one it is
        // given.
        Request r = Current();
        r.F = 1;
        EXPECT_EQ(Check(r), 1);
        EXPECT_EQ(r.M, c.expected) << c.w << "x" << c.h;
    }
}

TEST_F(ValidateTest, SecondaryAdapterThatCannotRenderAWindowGivesWayToThePrimary)
{
    // Takes windowed rendering from adapter 1 only. Its list below includes the desktop's
    // 1024x768, so an unlisted desktop cannot be the cause of the fallback.
    model.d3d.adapters[1].halCaps.caps2 = 0;
    model.d3d.adapters[1].halCaps.devCaps = 0;
    model.d3d.adapters[1].modes = {{800, 600, 60, D3DFMT_X8R8G8B8},
                                   {1024, 768, 60, D3DFMT_X8R8G8B8}};
    Start();
    D3DFE.nAdapter = 1;
    D3DFE.bFullScreen = 1;
    D3DFE.nMode = 0;
    Request r = Current();
    r.F = 0;
    EXPECT_EQ(Check(r), 1);
    EXPECT_EQ(r.A, 0);
    EXPECT_EQ(r.F, 0);
    EXPECT_EQ(r.M, Adapter[0].nDefaultMode);
    EXPECT_EQ(r.T, D3DDEVTYPE_HAL);
    EXPECT_EQ(r.TnL, (DWORD)D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    // The move to adapter 0 happens silently, unlike DriverNeedsFullScreen, where adapter 0 itself
    // is the one that cannot render a window.
    EXPECT_TRUE(testkit_message_boxes().empty());
}

TEST_F(ValidateTest, ChangeOfAdapterTakesItsSafeModeAndRetestsTheDeviceType)
{
    model.d3d.adapters[1].hasHal = false;
    Start();
    Request r = Current();
    r.A = 1;
    r.F = 1;
    D3DFE.bFullScreen = 1;
    EXPECT_EQ(Check(r), 1);
    EXPECT_EQ(r.A, 1);
    // The old index belongs to adapter 0's list, so it cannot be carried over.
    EXPECT_EQ(r.M, Adapter[1].nDefaultMode);
    EXPECT_EQ(r.T, D3DDEVTYPE_REF);
    // Current() brought the flag over from adapter 0's capabilities; with HAL gone it has to be
    // cleared.
    EXPECT_EQ(r.TnL, 0u);
}

TEST_F(ValidateTest, AdapterWithoutModesIsRefused)
{
    model.d3d.adapters[1].modes.clear();
    Start();
    D3DFE.bFullScreen = 1;
    Request r = Current();
    r.A = 1;
    const Request before = r;
    // Without a list there is not even a default mode to fall back on, so the call fails, leaves
    // the request alone and reports to the debugger output.
    EXPECT_EQ(Check(r), 0);
    EXPECT_TRUE(r == before);
    EXPECT_NE(testkit_debug_text().find("No usable display mode on adapter #1"), std::string::npos);
}
