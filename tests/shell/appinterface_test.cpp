// TervaneConfigure (keys and preference bits) and TervaneQuery.
#include "tests/shell/shell_fixture.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// Uses the short form of the call: a key or title, no handles, and the value last. Keys that take
// a text get its address through the same integer parameter, which is why it has to be as wide as
// a pointer.
void Configure(const char* szKey, DWORD_PTR dwValue)
{
    TervaneConfigure(szKey, NULL, NULL, NULL, dwValue);
}

// D3DFE is global and keeps what earlier tests stored, so each test starts from the defaults plus
// a known desktop. Tests that loop over cases call SetUp themselves to get the same fresh state
// for each row.
class ShellConfigure : public testing::Test {
protected:
    void SetUp() override
    {
        D3DFESetDefaults();
        D3DFE.dwDesktopBPP = 32;
        // The upper bounds for the window size keys; 819 is the height that a request for 5000 is
        // cut to.
        D3DFE.dwMaxWindowWidth = 1280;
        D3DFE.dwMaxWindowHeight = 819;
    }
};

}  // namespace

// Sizes are held between 128 and the maximum set by the fixture: 5000 becomes 1280 in width or 819
// in height, and 50 becomes 128. The side that was not named keeps its default, 640 or 480. A key
// is no title, so the caption has to stay as it was.
TEST_F(ShellConfigure, WindowSizeKeysAreBoundedAndMarkTheSizeAsSet)
{
    struct Case {
        const char* szKey;
        DWORD dwValue;
        DWORD dwWidth, dwHeight;
    } cases[] = {
        { "_DefaultWindowWidth", 5000, 1280, 480 },
        { "_DefaultWindowWidth", 50, 128, 480 },
        { "_DefaultWindowWidth", 800, 800, 480 },
        { "_DefaultWindowHeight", 5000, 640, 819 },
        { "_DefaultWindowHeight", 0, 640, 128 },
    };
    for (const Case& c : cases) {
        SetUp();
        Configure(c.szKey, c.dwValue);
        EXPECT_EQ(D3DFE.dwWindowWidth, c.dwWidth) << c.szKey << " " << c.dwValue;
        EXPECT_EQ(D3DFE.dwWindowHeight, c.dwHeight) << c.szKey << " " << c.dwValue;
        EXPECT_EQ(D3DFE.bWindowSizeSet, 1);
        EXPECT_STREQ(D3DFE.szCaption, "Tervane");
    }
}

TEST_F(ShellConfigure, PausedMessageIsCopiedWholeAndCutAt62Characters)
{
    Configure("_DefaultPausedMessage", (DWORD_PTR) "Wait");
    EXPECT_STREQ(D3DFE.szPausedMessage, "Wait");

    // A heap text, whose address needs the whole pointer width on 64-bit builds.
    std::string szLong(100, 'x');
    // Index 61 is the 62nd character and the last one kept. Had the cut come one earlier the 'y'
    // would be missing, and one later an 'x' would follow it.
    szLong[61] = 'y';
    Configure("_DefaultPausedMessage", (DWORD_PTR)szLong.c_str());
    EXPECT_EQ(std::string(D3DFE.szPausedMessage), std::string(61, 'x') + "y");
}

TEST_F(ShellConfigure, ClearColourKey)
{
    Configure("_DefaultClearColor", 0x00123456);
    EXPECT_EQ(D3DFE.dwClearColour, 0x00123456u);
}

// Width, height and depth come in separate calls and are remembered between them. Each call looks
// for a listed mode with the values known so far, and if there is none the selected mode stays as
// it is.
TEST_F(ShellConfigure, ScreenKeysSelectAModeOnceWidthAndHeightAreKnown)
{
    StartShellPlatform(ShellMachine());
    EnumerateAdapters();
    const int nDefault = D3DFE.nMode;

    Configure("_DefaultScreenWidth", 800);
    EXPECT_EQ(D3DFE.nMode, nDefault);
    Configure("_DefaultScreenHeight", 600);
    EXPECT_EQ(D3DFE.nMode, ModeIndex(800, 600, 32));    // at the desktop's depth
    Configure("_DefaultScreenBPP", 16);
    EXPECT_EQ(D3DFE.nMode, ModeIndex(800, 600, 16));
    Configure("_DefaultScreenBPP", 15);                  // not a depth: keeps 16
    EXPECT_EQ(D3DFE.nMode, ModeIndex(800, 600, 16));
    // Puts the selection back by hand, so that a call which finds no mode can be told from one
    // that selects something. The remembered height of 600 and depth of 16 are not touched by
    // this.
    D3DFE.nMode = nDefault;
    Configure("_DefaultScreenWidth", 1024);     // 1024 x 600 is not listed
    EXPECT_EQ(D3DFE.nMode, nDefault);
    Configure("_DefaultScreenHeight", 768);
    // The depth of 16 from the earlier call still applies, although the desktop has 32.
    EXPECT_EQ(D3DFE.nMode, ModeIndex(1024, 768, 16));
}

// There is no rounding to a near mode: 1023 x 767 does not select 1024 x 768.
TEST_F(ShellConfigure, ScreenKeysIgnoreASizeTheAdapterDoesNotList)
{
    StartShellPlatform(ShellMachine());
    EnumerateAdapters();
    const int nDefault = D3DFE.nMode;
    Configure("_DefaultScreenWidth", 1023);
    Configure("_DefaultScreenHeight", 767);
    EXPECT_EQ(D3DFE.nMode, nDefault);
}

// Keys are matched with their case and over their whole length. A lower-case spelling or a
// trailing space turns the text into a caption, and the value is then not taken as a colour.
TEST_F(ShellConfigure, AnythingButAnExactKeyIsATitle)
{
    Configure("_defaultclearcolor", 0x123);
    EXPECT_STREQ(D3DFE.szCaption, "_defaultclearcolor");
    // The clear colour still has its default, so the 0x123 passed with the misspelt key was not
    // stored.
    EXPECT_EQ(D3DFE.dwClearColour, 0x969696u);

    Configure("_DefaultClearColor ", 0);
    EXPECT_STREQ(D3DFE.szCaption, "_DefaultClearColor ");

    std::string szLong(200, 'T');
    Configure(szLong.c_str(), 0);
    EXPECT_EQ(std::string(D3DFE.szCaption), std::string(127, 'T'));

    Configure(NULL, 0);     // no title: the caption stays
    EXPECT_EQ(std::string(D3DFE.szCaption), std::string(127, 'T'));
}

// A null handle means "leave as it is" and not "remove". The second call passes just the
// accelerator table, and the menu and icon of the first call have to remain.
TEST_F(ShellConfigure, GeneralFormStoresHandlesGivenAndKeepsOthers)
{
    StartShellPlatform(ShellMachine());
    HMENU hMenu = CreateMenu();
    HICON hIcon = LoadIconA(NULL, IDI_APPLICATION);
    TervaneConfigure("App", hMenu, NULL, hIcon, 0);
    EXPECT_EQ(D3DFE.hAppMenu, hMenu);
    EXPECT_EQ(D3DFE.hIcon, hIcon);
    EXPECT_EQ(D3DFE.hAccel, nullptr);

    ACCEL entry = { FVIRTKEY, VK_F7, 40000 };
    HACCEL hAccel = CreateAcceleratorTableA(&entry, 1);
    TervaneConfigure("App", NULL, hAccel, NULL, 0);
    EXPECT_EQ(D3DFE.hAppMenu, hMenu);
    EXPECT_EQ(D3DFE.hIcon, hIcon);
    EXPECT_EQ(D3DFE.hAccel, hAccel);
}

// Each row starts from the defaults and makes one call, so the flags show the effect of that
// combination alone. When a clear bit and PREF_FORCE_NOCLEAR come together, the latter wins.
TEST_F(ShellConfigure, PreferenceBitsSetTheirFlags)
{
    struct Case {
        DWORD dwFlags;
        BOOL bZBuffer, bClear, bFullScreen, bNoZClear, b3DMenus;
    } cases[] = {
        { PREF_ZBUFFER, 1, 0, 0, 0, 0 },
        { PREF_CLEAR, 0, 1, 0, 0, 0 },
        { PREF_FORCE_CLEAR, 0, 1, 0, 0, 0 },
        { PREF_CLEAR | PREF_FORCE_NOCLEAR, 0, 0, 0, 0, 0 },
        { PREF_FORCE_CLEAR | PREF_FORCE_NOCLEAR, 0, 0, 0, 0, 0 },
        { PREF_FULLSCREEN, 0, 0, 1, 0, 0 },
        { PREF_FORCE_FULLSCREEN, 0, 0, 1, 0, 0 },
        { PREF_NO_ZCLEAR, 0, 0, 0, 1, 0 },
        { PREF_3DMENUS, 0, 0, 0, 0, 1 },
        // start-up bits only change dwFlags here
        { PREF_FORCE_ZBUFFER | PREF_TRIPLEBUFFER | PREF_NOVSYNC, 0, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SetUp();
        Configure("App", c.dwFlags);
        SCOPED_TRACE(testing::Message() << std::hex << c.dwFlags);
        EXPECT_EQ(D3DFE.dwFlags, c.dwFlags);
        EXPECT_EQ(D3DFE.bZBuffer, c.bZBuffer);
        EXPECT_EQ(D3DFE.bClear, c.bClear);
        EXPECT_EQ(D3DFE.bFullScreen, c.bFullScreen);
        EXPECT_EQ(D3DFE.bNoZClear, c.bNoZClear);
        EXPECT_EQ(D3DFE.b3DMenus, c.b3DMenus);
        // One back buffer and vertical sync are the defaults. They must hold even in the last row,
        // which passes PREF_TRIPLEBUFFER and PREF_NOVSYNC.
        EXPECT_EQ(D3DFE.dwBackBufferCount, 1u);
        EXPECT_EQ(D3DFE.bVSync, 1);
    }
}

// Bits add up over the calls, so PREF_FORCE_NOCLEAR is still set during the third call and
// outweighs the new PREF_FORCE_CLEAR.
TEST_F(ShellConfigure, ClearCanBeForcedOffByALaterCall)
{
    Configure("App", PREF_CLEAR);
    EXPECT_EQ(D3DFE.bClear, 1);
    Configure("App", PREF_FORCE_NOCLEAR);
    EXPECT_EQ(D3DFE.bClear, 0);
    Configure("App", PREF_FORCE_CLEAR);     // the earlier bit still wins
    EXPECT_EQ(D3DFE.bClear, 0);
}

TEST_F(ShellConfigure, SmallWindowBitGivesWayToFullScreen)
{
    Configure("App", PREF_WINDOW_320X240);
    EXPECT_EQ(D3DFE.dwWindowWidth, 320u);
    EXPECT_EQ(D3DFE.dwWindowHeight, 240u);
    EXPECT_EQ(D3DFE.bWindowSizeSet, 1);
    EXPECT_TRUE(D3DFE.dwFlags & PREF_WINDOW_320X240);

    Configure("App", PREF_FULLSCREEN);      // a later call removes the bit, not the size
    EXPECT_FALSE(D3DFE.dwFlags & PREF_WINDOW_320X240);
    EXPECT_EQ(D3DFE.dwWindowWidth, 320u);

    for (DWORD dwFullScreen : { PREF_FULLSCREEN, PREF_FORCE_FULLSCREEN }) {
        SetUp();
        Configure("App", PREF_WINDOW_320X240 | dwFullScreen);
        // An exact comparison, so it also shows that PREF_WINDOW_320X240 was taken out. With both
        // bits in one call the small size is never applied, whereas above the size had been stored
        // before full screen was asked for.
        EXPECT_EQ(D3DFE.dwFlags, dwFullScreen);
        EXPECT_EQ(D3DFE.dwWindowWidth, 640u);
        EXPECT_EQ(D3DFE.dwWindowHeight, 480u);
        EXPECT_EQ(D3DFE.bWindowSizeSet, 0);
    }
}

// Fills the fields with values that all differ from their neighbours, so a mixed-up variable
// number shows. The handles are made-up numbers that are compared and not used; on a 64-bit build,
// passing one through 32 bits would lose its upper part.
TEST(ShellQuery, VariablesOneToTen)
{
    StartShellPlatform(ShellMachine());
    D3DFESetDefaults();
    EnumerateAdapters();
    // Handles whose values need all 64 bits on a 64-bit build.
    D3DFE.wndClass.hInstance = (HINSTANCE)(uintptr_t)0x123456789A0ull;
    D3DFE.hPrevInstance = NULL;
    D3DFE.hWnd = (HWND)(uintptr_t)0x7FFF00001230ull;
    D3DFE.lpDDSZBuffer = (IDirect3DSurface8*)(uintptr_t)0x555500004440ull;
    D3DFE.dwDeviceType = D3DDEVTYPE_HAL;
    D3DFE.dwDesktopBPP = 24;
    D3DFE.dwBackBufferCount = 2;
    D3DFE.dwFPS = 75;
    D3DFE.nSetting = 9;
    D3DFE.bFullScreen = 0;
    struct Case {
        int nVariable;
        DWORD_PTR dwExpected;
    } windowed[] = {
        { 1, (DWORD_PTR)0x123456789A0ull },
        { 2, 0 },
        { 3, (DWORD_PTR)0x7FFF00001230ull },
        { 4, 0 },
        { 5, (DWORD_PTR)0x555500004440ull },
        { 6, D3DDEVTYPE_HAL },
        { 7, 24 },
        { 8, 1 },   // window mode: double buffering whatever is selected
        { 9, 75 },
        { 10, 9 },
    };
    for (const Case& c : windowed) {
        // A value that no variable is expected to have, so a query that writes nothing is noticed.
        DWORD_PTR dwValue = 0xDEAD;
        TervaneQuery(c.nVariable, &dwValue);
        EXPECT_EQ(dwValue, c.dwExpected) << "variable " << c.nVariable;
    }

    D3DFE.bFullScreen = 1;
    // In full screen the depth comes from the selected mode, 16, and no longer from the desktop's
    // 24, and the chosen 2 back buffers are reported instead of 1.
    D3DFE.nMode = ModeIndex(800, 600, 16);
    DWORD_PTR dwValue = 0;
    TervaneQuery(TERVANE_QUERY_FULLSCREEN, &dwValue);
    EXPECT_EQ(dwValue, 1u);
    TervaneQuery(TERVANE_QUERY_BPP, &dwValue);
    EXPECT_EQ(dwValue, 16u);
    TervaneQuery(TERVANE_QUERY_BACKBUFFERS, &dwValue);
    EXPECT_EQ(dwValue, 2u);

    D3DFE.nSetting = -1;
    TervaneQuery(TERVANE_QUERY_SETTING, &dwValue);
    // Compared as an int, because -1 looks different in a 64-bit DWORD_PTR depending on how it was
    // widened.
    EXPECT_EQ((int)dwValue, -1);
}

// None of the four numbers may write to the target, which keeps its 0xBEEF. The warning is
// expected for two of them, not for all four.
TEST(ShellQuery, NumbersOutsideTheRangeLeaveTheTarget)
{
    StartShellPlatform(ShellMachine());
    D3DFESetDefaults();
    const char* szWarning = "Tervane *WARNING* : Invalid variable name.\n";
    for (int nVariable : { 0, -1, 11, 1000 }) {
        DWORD_PTR dwValue = 0xBEEF;
        TervaneQuery(nVariable, &dwValue);
        EXPECT_EQ(dwValue, 0xBEEFu) << nVariable;
    }
    std::vector<std::string> lines = testkit_debug_lines();
    // Whole lines are compared, so the text has to match up to and including its line break.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), szWarning), 2);
}
