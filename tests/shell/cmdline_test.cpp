// The two command-line passes: the application's copy and the shell's options.
#include "tests/shell/shell_fixture.h"

#include <string>

namespace {

// Returns what the shell wrote up to its terminator, so the tests can compare whole strings.
std::string ApplicationCopy(const std::string& szCommandLine)
{
    char szCopy[D3DFE_COMMAND_LINE_SIZE];
    // The buffer starts without a zero byte, so an empty result such as "" can only come from a
    // terminator the shell wrote itself.
    memset(szCopy, '#', sizeof(szCopy));
    D3DFEGetApplicationCommandLine(szCommandLine.c_str(), szCopy);
    return szCopy;
}

}  // namespace

TEST(ShellCommandLine, ApplicationCopyLosesTheShellsOptions)
{
    // -AUTOKILL is a prefix of -AUTOKILL_TIME, and -CAPTURE of -CAPTURE_DIR, so these pairs check
    // that removing the short word does not leave the tail of the long one behind. The autokill
    // pair is tried in both orders. A removed option takes the blank after it along, which is why
    // "-x" comes out as "-X" with nothing before it.
    struct Case {
        const char* szLine;
        const char* szExpected;
    } cases[] = {
        { "-FULLSCREEN -WIDTH=800 -HEIGHT=600 -BPP=32 -MyOption", "-MYOPTION" },
        { "fullscreen width=800", "FULLSCREEN WIDTH=800" },        // only hyphenated forms go
        { "-HALDEVICE -BUFFER=2", "-HALDEVICE -BUFFER=2" },        // acted on, not removed
        { "-AUTOKILL -AUTOKILL_TIME=50", "" },
        { "-AUTOKILL_TIME=50 -AUTOKILL", "" },
        { "-capture=100 -capture_dir=c:\\shots -x", "-X" },
        { "-CAPTURE_DIR=\"c:\\shots\" -x", "-X" },
        { "-SETTING=3 -REFDEVICE -SWDEVICE -NOMEMORYCHECK mine", "MINE" },
        { "-mine -SETTING=3", "-MINE " },                          // the blank before it stays
        { "", "" },
        { "--SETTING=4", "-" },                                    // "-SETTING=4" is removed
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplicationCopy(c.szLine), c.szExpected) << c.szLine;
}

TEST(ShellCommandLine, ApplicationCopyOfAnOverlongLineIsCut)
{
    // The line is cut to D3DFE_COMMAND_LINE_SIZE - 1 characters before the options are taken out.
    // "-WIDTH=800 " is 11 characters long, so the result is 11 shorter than the buffer allows;
    // removing first would have let 11 more letters in.
    std::string szLine = "-WIDTH=800 " + std::string(2000, 'a') + " -" + std::string(300, 'b');
    std::string szCopy = ApplicationCopy(szLine);
    EXPECT_EQ(szCopy.size(), (size_t)D3DFE_COMMAND_LINE_SIZE - 1 - 11);
    EXPECT_EQ(szCopy, std::string(D3DFE_COMMAND_LINE_SIZE - 1 - 11, 'A'));

    // Nothing is asserted after this call: the test passes when it returns.
    char* pszNull = nullptr;
    D3DFEGetApplicationCommandLine("-WIDTH=800", pszNull);   // nothing to write to
}

TEST(ShellCommandLine, RemoveOption)
{
    // One call removes only the first match, together with the blank after it: "-A -B -B" loses
    // "-B " and keeps the second -B. At the end of the text there is no blank to take, so "-A -B"
    // becomes "-A " with its own blank left.
    struct Case {
        const char* szText;
        const char* szOption;
        const char* szExpected;
    } cases[] = {
        { "-A -B -C", "-B", "-A -C" },
        { "-A -B", "-B", "-A " },
        { "-B", "-B", "" },
        { "-A -B -B", "-B", "-A -B" },
        { "-A", "-b", "-A" },       // case-sensitive
    };
    for (const Case& c : cases) {
        // The option is removed in place, so each row works on a writable copy of its literal.
        char szText[64];
        strcpy(szText, c.szText);
        D3DFERemoveOption(szText, c.szOption);
        EXPECT_STREQ(szText, c.szExpected) << c.szText << " minus " << c.szOption;
    }
}

// Prepares the global D3DFE for calling D3DFEProcessCommandLine() directly, without WinMain or a
// window. The platform has to run before the adapters can be enumerated, and the default mode is
// noted last because EnumerateAdapters() is what selects it.
class ShellOptions : public testing::Test {
protected:
    void SetUp() override
    {
        StartShellPlatform(ShellMachine());
        D3DFESetDefaults();
        EnumerateAdapters();
        nDefaultMode = D3DFE.nMode;
    }
    // Index in adapter 0's mode list, kept so a test can tell that the command line left the mode
    // alone.
    int nDefaultMode = -1;
};

TEST_F(ShellOptions, SwitchesSetTheirBits)
{
    // Unlike the application's copy, this pass also accepts a word without its hyphen, and in any
    // mix of case. The exact comparison below shows that -SWDEVICE and the unknown -other add no
    // bit.
    D3DFEProcessCommandLine("-autokill fullscreen -NOMEMORYCHECK -RefDevice -HALDEVICE -SWDEVICE -other");
    EXPECT_EQ(D3DFE.bAutoKill, 1);
    EXPECT_EQ(D3DFE.dwFlags,
              PREF_FULLSCREEN | PREF_NOMEMORYCHECK | PREF_REFDEVICE | PREF_HALDEVICE);
    EXPECT_EQ(D3DFE.dwDeviceType, D3DDEVTYPE_REF);      // applied later, at start-up
}

TEST_F(ShellOptions, BufferAcceptsOneToThreeAndUnlocksBuffering)
{
    // An accepted count clears all three of these bits, while a refused one (4, 0 or a word)
    // leaves both them and the count as they were. PREF_ZBUFFER is set in each row to show that
    // unrelated bits survive. The last row ends at 1 with the bits cleared, so 1 is a valid count
    // and the later word wins.
    const DWORD dwLocks = PREF_FORCE_DOUBLEBUFFER | PREF_FORCE_TRIPLEBUFFER | PREF_NO_TRIPLEBUFFER;
    struct Case {
        const char* szLine;
        DWORD dwCount;
        DWORD dwFlags;
    } cases[] = {
        { "-BUFFER=2", 2, PREF_ZBUFFER },
        { "-BUFFER=3", 3, PREF_ZBUFFER },
        { "-BUFFER=4", 1, dwLocks | PREF_ZBUFFER },
        { "-BUFFER=0", 1, dwLocks | PREF_ZBUFFER },
        { "-BUFFER=two", 1, dwLocks | PREF_ZBUFFER },
        { "-BUFFER=2 -BUFFER=1", 1, PREF_ZBUFFER },
    };
    for (const Case& c : cases) {
        // D3DFE is global, so each row first puts back the count and bits that the row before may
        // have changed.
        D3DFE.dwBackBufferCount = 1;
        D3DFE.dwFlags = dwLocks | PREF_ZBUFFER;
        D3DFEProcessCommandLine(c.szLine);
        EXPECT_EQ(D3DFE.dwBackBufferCount, c.dwCount) << c.szLine;
        EXPECT_EQ(D3DFE.dwFlags, c.dwFlags) << c.szLine;
    }
}

// The requested size is remembered across calls within a process, so every case of
// this table runs in a process of its own.
struct FullScreenSizeCase {
    const char* szLine;
    DWORD dwFlags;                  // preference bits before the command line
    UINT nWidth, nHeight, nBPP;     // mode expected; 0: the default mode stays
};

// Google Test prints a failing parameter through this overload, which shows the command line
// instead of raw bytes.
void PrintTo(const FullScreenSizeCase& c, std::ostream* os) { *os << c.szLine; }

class ShellFullScreenSize : public ShellOptions,
                            public testing::WithParamInterface<FullScreenSizeCase> {};

TEST_P(ShellFullScreenSize, SelectsAListedMode)
{
    const FullScreenSizeCase& c = GetParam();
    D3DFE.dwFlags = c.dwFlags;
    D3DFEProcessCommandLine(c.szLine);
    // ModeIndex() reads the adapter table, so it relies on SetUp() having enumerated the adapters.
    int nExpected = c.nWidth ? ModeIndex(c.nWidth, c.nHeight, c.nBPP) : nDefaultMode;
    EXPECT_EQ(D3DFE.nMode, nExpected);
    // In full screen the size picks a mode only; the window keeps its defaults and is not marked
    // as set.
    EXPECT_EQ(D3DFE.dwWindowWidth, 640u);
    EXPECT_EQ(D3DFE.dwWindowHeight, 480u);
    EXPECT_EQ(D3DFE.bWindowSizeSet, 0);
}

// Without -BPP the 16-bit mode is chosen even though the desktop has 32 bits, and a depth of 15
// also ends at the 16-bit mode. A missing height or an unlisted size such as 1000x700 keeps the
// default mode. The last row has no -FULLSCREEN: the preference bit alone makes the size a mode
// request.
INSTANTIATE_TEST_SUITE_P(
    Shell, ShellFullScreenSize,
    testing::Values(
        FullScreenSizeCase{ "-FULLSCREEN -WIDTH=800 -HEIGHT=600 -BPP=32", 0, 800, 600, 32 },
        FullScreenSizeCase{ "-FULLSCREEN -WIDTH=800 -HEIGHT=600", 0, 800, 600, 16 },
        FullScreenSizeCase{ "-FULLSCREEN -WIDTH=640 -HEIGHT=480 -BPP=15", 0, 640, 480, 16 },
        FullScreenSizeCase{ "-FULLSCREEN -WIDTH=1024", 0, 0, 0, 0 },              // no height
        FullScreenSizeCase{ "-FULLSCREEN -WIDTH=1000 -HEIGHT=700 -BPP=32", 0, 0, 0, 0 },
        FullScreenSizeCase{ "-WIDTH=1024 -HEIGHT=768 -BPP=32", PREF_FORCE_FULLSCREEN, 1024, 768, 32 }));

TEST_F(ShellOptions, WindowWidthAloneKeepsTheHeight)
{
    // The depth matters only in full screen, so -BPP=16 leaves the mode untouched here.
    D3DFEProcessCommandLine("-WIDTH=1024 -BPP=16");
    EXPECT_EQ(D3DFE.dwWindowWidth, 1024u);
    EXPECT_EQ(D3DFE.dwWindowHeight, 480u);
    EXPECT_EQ(D3DFE.bWindowSizeSet, 1);
    EXPECT_EQ(D3DFE.nMode, nDefaultMode);
}

TEST_F(ShellOptions, WindowSizesAreBoundedLikeTheApplicationsDefaults)
{
    // Bounds of the defaults: 128 x 128 up to 1024 x 768. The requested sizes are
    // remembered across calls, so every case gives both.
    struct Case {
        const char* szLine;
        DWORD dwWidth, dwHeight;
    } cases[] = {
        { "-WIDTH=1024 -HEIGHT=768", 1024, 768 },
        { "-WIDTH=1025 -HEIGHT=769", 1024, 768 },
        { "-WIDTH=4294967295 -HEIGHT=4294967295", 1024, 768 },
        { "-WIDTH=99999999999999999999 -HEIGHT=+2147483647", 1024, 768 },
        { "-WIDTH=128 -HEIGHT=128", 128, 128 },
        { "-WIDTH=50 -HEIGHT=1", 128, 128 },
        { "-WIDTH=0 -HEIGHT=0", 640, 480 },             // 0: no size given
    };
    for (const Case& c : cases) {
        // The row with zeros expects the size from before the call, so the 128x128 of the previous
        // row must not remain.
        D3DFE.dwWindowWidth = 640;
        D3DFE.dwWindowHeight = 480;
        D3DFEProcessCommandLine(c.szLine);
        EXPECT_EQ(D3DFE.dwWindowWidth, c.dwWidth) << c.szLine;
        EXPECT_EQ(D3DFE.dwWindowHeight, c.dwHeight) << c.szLine;
    }
}

TEST_F(ShellOptions, WordsBeyondTheBufferAreNamedInOneWarning)
{
    const std::string szWarning = "Tervane *WARNING* : Command line longer than 511 characters, "
                                  "ignored in D3DFEProcessCommandLine(): ";
    const std::string szAutokill = "-AUTOKILL_TIME=25";
    std::string szManySettings;
    // 300 times 11 characters plus the 17 of the last option make 3317, well past the 400 that the
    // warning quotes from both ends.
    for (int i = 0; i < 300; i++)
        szManySettings += "-SETTING=3 ";
    szManySettings += szAutokill;
    // The limit is 511 characters: 493 + 1 + 17 fits exactly, while 494 + 1 + 17 = 512 cuts the
    // last word. A cut word is dropped as a whole and named in full, so a shortened
    // "-AUTOKILL_TIME=2" is never applied. Blanks beyond the limit lose nothing and give no
    // warning.
    struct Case {
        const char* szName;
        std::string szLine;
        std::string szWritten;      // debugger output
        int nAutoKillFrames;        // 20: the option was not applied
    } cases[] = {
        { "fits exactly", std::string(493, 'a') + " " + szAutokill, "", 25 },
        { "cut inside the last word", std::string(494, 'a') + " " + szAutokill,
          szWarning + "-AUTOKILL_TIME=25\n", 20 },
        { "after a full buffer", std::string(511, 'a') + " " + szAutokill + " -SETTING=3",
          szWarning + "-AUTOKILL_TIME=25 -SETTING=3\n", 20 },
        { "only blanks after a full buffer", std::string(511, 'a') + std::string(100, ' '), "",
          20 },
        { "long remainder, named by its ends", std::string(511, 'a') + " " + szManySettings,
          szWarning + szManySettings.substr(0, 200) + " ... " +
              szManySettings.substr(szManySettings.size() - 200) + "\n",
          20 },
    };
    for (const Case& c : cases) {
        D3DFE.bAutoKill = 0;
        D3DFE.nAutoKillFrames = 20;
        // The debugger text grows through the whole test, so only the part added by this row is
        // compared.
        size_t nBefore = DebugText().size();
        D3DFEProcessCommandLine(c.szLine.c_str());
        EXPECT_EQ(DebugText().substr(nBefore), c.szWritten) << c.szName;
        EXPECT_EQ(D3DFE.nAutoKillFrames, c.nAutoKillFrames) << c.szName;
        EXPECT_EQ(D3DFE.bAutoKill, c.nAutoKillFrames != 20) << c.szName;
    }
}

TEST_F(ShellOptions, LaterWordsOverrideEarlierOnes)
{
    // WIDTH=400 replaces the 300, and the height given between the two is kept.
    D3DFEProcessCommandLine("WIDTH=300 HEIGHT=200 WIDTH=400");
    EXPECT_EQ(D3DFE.dwWindowWidth, 400u);
    EXPECT_EQ(D3DFE.dwWindowHeight, 200u);
}

TEST_F(ShellOptions, EmptyLineOnlyMarksTheWindowSizeAsSet)
{
    // An empty line still counts as processed and sets bWindowSizeSet, whereas the null pointer in
    // the next test returns before that.
    D3DFEProcessCommandLine("");
    EXPECT_EQ(D3DFE.dwWindowWidth, 640u);
    EXPECT_EQ(D3DFE.bWindowSizeSet, 1);
}

TEST_F(ShellOptions, NoLineDoesNothing)
{
    D3DFEProcessCommandLine(nullptr);
    EXPECT_EQ(D3DFE.bWindowSizeSet, 0);
}

TEST_F(ShellOptions, CaptureAutokillAndSetting)
{
    // The directory comes out in capitals because the line is upper-cased before it is read.
    D3DFEProcessCommandLine("-CAPTURE=100 -CAPTURE_DIR=c:\\shots -AUTOKILL_TIME=500 -SETTING=7");
    EXPECT_EQ(D3DFE.nCaptureFrame, 100);
    EXPECT_STREQ(D3DFE.szCaptureDir, "C:\\SHOTS\\");
    EXPECT_EQ(D3DFE.bAutoKill, 1);
    EXPECT_EQ(D3DFE.nAutoKillFrames, 500);
    EXPECT_EQ(D3DFE.nSetting, 7);
}

TEST_F(ShellOptions, QuotedDirectoryAndValuesThatAreNotNumbers)
{
    // The quotes are stripped. A value that is not a number leaves the field at its default, here
    // -1 or 20.
    D3DFEProcessCommandLine("-CAPTURE_DIR=\"c:\\shots\" -CAPTURE=x -SETTING=none -AUTOKILL_TIME=soon");
    EXPECT_STREQ(D3DFE.szCaptureDir, "C:\\SHOTS\\");
    EXPECT_EQ(D3DFE.nCaptureFrame, -1);
    EXPECT_EQ(D3DFE.nSetting, -1);
    EXPECT_EQ(D3DFE.bAutoKill, 1);          // even without a number
    EXPECT_EQ(D3DFE.nAutoKillFrames, 20);
}

TEST_F(ShellOptions, CaptureDirectoryAlwaysGetsABackslash)
{
    // The backslash is added without looking at the last character, so a directory that already
    // ends in one gets two.
    D3DFEProcessCommandLine("-CAPTURE_DIR=shots\\");
    EXPECT_STREQ(D3DFE.szCaptureDir, "SHOTS\\\\");
}

TEST_F(ShellOptions, OverlongCaptureDirectoryIsCutToFitWithItsBackslash)
{
    std::string szLine = "-CAPTURE_DIR=" + std::string(400, 'd') + " -SETTING=5";
    D3DFEProcessCommandLine(szLine.c_str());
    // 254 letters and the backslash make 255 characters. The option after the long word must still
    // be read.
    EXPECT_EQ(std::string(D3DFE.szCaptureDir), std::string(254, 'D') + "\\");
    EXPECT_EQ(D3DFE.nSetting, 5);
}

TEST_F(ShellOptions, HugeNumbersDoNotWrap)
{
    // 2147483648 is one more than INT32_MAX. Both values stop at the maximum and do not turn
    // negative.
    D3DFEProcessCommandLine("-AUTOKILL_TIME=99999999999999999999 -SETTING=2147483648");
    EXPECT_EQ(D3DFE.nAutoKillFrames, INT32_MAX);
    EXPECT_EQ(D3DFE.nSetting, INT32_MAX);
}
