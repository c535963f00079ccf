// Platform options, start-up, the frame counter and scripted input.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "startup.h"
#include "testkit/testkit_video.h"
#include "video/backend.h"
#include "video/screen.h"
#include "win32/win32.h"

namespace {

// The list holds no program name: its first string is already parsed as an argument. Line and
// error are the caller's, so a test can see what a second parse leaves in them.
bool parse(std::vector<const char*> args, PlatformOptions& options, std::string& line,
           std::string& error)
{
    return platform_parse_args(int(args.size()), args.data(), options, line, error);
}

// Writes each event as its frame, a kind and its key code or position, so one string comparison
// checks contents and order together. Alt going down at frame 3 becomes "3:d18 ".
std::string events_text(const std::vector<VideoScriptEvent>& events)
{
    std::string text;
    for (const VideoScriptEvent& s : events) {
        const VideoEvent& e = s.event;
        text += std::to_string(s.frame) + ":";
        switch (e.type) {
        case VIDEO_EVENT_KEY_DOWN: text += "d" + std::to_string(e.virtualKey); break;
        case VIDEO_EVENT_KEY_UP: text += "u" + std::to_string(e.virtualKey); break;
        case VIDEO_EVENT_MOUSE_MOVE: text += "move"; break;
        case VIDEO_EVENT_MOUSE_DOWN: text += "down"; break;
        case VIDEO_EVENT_MOUSE_UP: text += "up"; break;
        default: text += "?"; break;
        }
        // The range test relies on the mouse types lying together in the enum, with MOVE first and
        // UP last.
        if (e.type >= VIDEO_EVENT_MOUSE_MOVE && e.type <= VIDEO_EVENT_MOUSE_UP)
            text += "@" + std::to_string(e.x) + "," + std::to_string(e.y);
        text += " ";
    }
    return text;
}

} // namespace

TEST(VideoStartup, PlatformOptionsAreTakenAndTheRestJoined)
{
    PlatformOptions o;
    std::string line, error;
    ASSERT_TRUE(parse({"-AUTOKILL_TIME=30", "--headless", "--desktop=800x600x16", "-CAPTURE=20",
                       "--answer=cancel", "--frame-time=16", "--log=out.txt",
                       "--windowed-fullscreen", "--unknown", "x"},
                      o, line, error))
        << error;
    // What the platform does not know goes on in its original order, with one space between. An
    // unknown "--" option is passed along as well, not treated as an error.
    EXPECT_EQ(line, "-AUTOKILL_TIME=30 -CAPTURE=20 --unknown x");
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.hasDesktop);
    EXPECT_EQ(o.desktopWidth, 800u);
    EXPECT_EQ(o.desktopHeight, 600u);
    EXPECT_EQ(o.desktopBitsPerPixel, 16u);
    EXPECT_TRUE(o.answerCancel);
    EXPECT_EQ(o.frameTimeMs, 16u);
    EXPECT_EQ(o.logFile, "out.txt");
    EXPECT_TRUE(o.windowedFullscreen);
    EXPECT_FALSE(o.help);

    PlatformOptions none;
    // Line still holds the first parse's text here, so an empty result shows that the parser
    // clears it.
    ASSERT_TRUE(parse({}, none, line, error));
    EXPECT_EQ(line, "");
    EXPECT_FALSE(none.headless);
    EXPECT_EQ(none.frameTimeMs, 0u);
}

TEST(VideoStartup, MalformedOptionsAreErrorsNamingTheOption)
{
    // The list covers missing, extra and empty parts, signs where none are allowed, trailing
    // letters, and numbers out of range: 99999999999 does not fit 32 bits, and -32769 is one below
    // the smallest 16-bit coordinate. Options without a value, such as --headless, refuse one.
    const char* bad[] = {
        "--desktop=800x600",     "--desktop=800x600x15", "--desktop=0x600x32",
        "--desktop=800x600x32x", "--desktop=-8x6x32",    "--desktop=99999x600x32",
        "--answer=yes",          "--answer=",            "--frame-time=0",
        "--frame-time=abc",      "--frame-time=16ms",    "--frame-time=99999999999",
        "--log=",                "--input=5",            "--input=5:F13",
        "--input=x:F2",          "--input=5:ALT+TAB",    "--input=5:move:1",
        "--input=5:drag:1:2",    "--input=5:down:1:--2", "--input=1:F1,,2:F2",
        "--input=5:up:1:-32769", "--input=5:up:-:2",
        "--input=5:AB",          "--desktop",            "--input",
        "--headless=yes",        "--help=me",
    };
    for (const char* arg : bad) {
        PlatformOptions o;
        std::string line, error;
        EXPECT_FALSE(parse({arg}, o, line, error)) << arg;
        // The name is the text before '='. Without a '=', find() returns npos and substr() keeps
        // the whole argument.
        const std::string name = std::string(arg).substr(0, std::string(arg).find('='));
        EXPECT_NE(error.find(name), std::string::npos) << arg << ": " << error;
    }
}

TEST(VideoStartup, InputScriptsBecomeKeyPressesAndMouseEvents)
{
    PlatformOptions o;
    std::string line, error;
    // Key names are read in any case, and entries keep the order they are written in: 2:ALT stays
    // behind 7:7. The last entry uses both ends of the 16-bit coordinate range.
    ASSERT_TRUE(parse({"--input=0:F2,3:alt+f4,3:q,7:7,2:ALT,9:move:10:20,9:down:10:20,"
                       "10:UP:0:5,11:Space,12:down:30:-10,12:up:-32768:32767"},
                      o, line, error))
        << error;
    // A key is a press: down then up; Alt combinations wrap the key in Alt.
    EXPECT_EQ(events_text(o.input),
              "0:d113 0:u113 3:d18 3:d115 3:u115 3:u18 3:d81 3:u81 7:d55 7:u55 2:d18 2:u18 "
              "9:move@10,20 9:down@10,20 10:up@0,5 11:d32 11:u32 12:down@30,-10 "
              "12:up@-32768,32767 ");
}

TEST(VideoStartup, FrameTimeDrivesTheVirtualClockAtEveryPresent)
{
    ASSERT_TRUE(testkit_start_platform(machine_default(640, 480, 32), {"--frame-time=16"}));
    EXPECT_EQ(machine().desktop.width, 640u);
    // The virtual clock starts at one hour, 3600 x 1000 ms, so exact values can be compared.
    EXPECT_EQ(GetTickCount(), 3600000u);
    EXPECT_EQ(testkit_presents(), 0u);
    platform_frame_presented();
    platform_frame_presented();
    EXPECT_EQ(testkit_presents(), 2u);
    // Two presents of 16 ms each: 3600000 + 32.
    EXPECT_EQ(GetTickCount(), 3600032u);
}

TEST(VideoStartup, TestKitRefusesWhatIsNotAPlatformOption)
{
    std::string error;
    // The parser alone would accept this and put it on the program's line; the test kit turns such
    // a leftover into an error.
    EXPECT_FALSE(testkit_start_platform(machine_default(640, 480, 32), {"-FULLSCREEN"}, &error));
    EXPECT_NE(error.find("-FULLSCREEN"), std::string::npos) << error;
    EXPECT_FALSE(testkit_start_platform(machine_default(640, 480, 32), {"--answer=no"}, &error));
    EXPECT_NE(error.find("--answer"), std::string::npos) << error;
}

TEST(VideoStartup, AnswerPolicyReachesMessageBoxes)
{
    ASSERT_TRUE(testkit_start_platform(machine_default(640, 480, 32), {"--answer=cancel"}));
    testing::internal::CaptureStderr();
    // Goes through the Win32 call, so the whole way from option to answer is covered, not just the
    // backend's policy.
    EXPECT_EQ(MessageBoxA(nullptr, "Repair?", "Lumavane", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[MessageBox] Lumavane: Repair? -> IDCANCEL\n");
}

TEST(VideoStartup, LogOptionSendsDebuggerOutputToTheFile)
{
    const std::string path = testing::TempDir() + "video_startup_log.txt";
    PlatformOptions o;
    o.headless = true;
    o.logFile = path;
    std::string error;
    ASSERT_TRUE(platform_start(o, nullptr, error)) << error;
    // The empty capture shows that a log file replaces stderr instead of being written beside it.
    testing::internal::CaptureStderr();
    OutputDebugStringA("Tervane : first\n");
    OutputDebugStringA("second");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Stopping comes before reading, because text still buffered for the log might otherwise be
    // absent from the file.
    platform_stop();

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // The two calls are joined as they stand: no line end is added after "second".
    EXPECT_EQ(text.str(), "Tervane : first\nsecond");
    std::remove(path.c_str());

    o.logFile = testing::TempDir() + "no-such-folder/log.txt";
    // The folder is not created for the log, so the start fails and the error names the path.
    EXPECT_FALSE(platform_start(o, nullptr, error));
    EXPECT_NE(error.find("no-such-folder/log.txt"), std::string::npos) << error;
}

namespace {

std::vector<std::string> g_seen;   // messages the test window received

// Keys come as WM_SYSKEYDOWN when Alt is held or for F10, so both messages are recorded alike. Key
// releases are left to DefWindowProcA and do not show up in g_seen.
LRESULT CALLBACK startup_test_proc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        g_seen.push_back("key " + std::to_string(wParam));
        return 0;
    case WM_LBUTTONDOWN:
        // Each half of lParam is a signed 16-bit coordinate. Without the cast to short, -10 would
        // be recorded as 65526.
        g_seen.push_back("click " + std::to_string(short(lParam & 0xFFFF)) + "," +
                         std::to_string(short((lParam >> 16) & 0xFFFF)));
        return 0;
    default:
        return DefWindowProcA(hWnd, msg, wParam, lParam);
    }
}

// Runs until the queue is found empty. That last, empty look matters to the script: before the
// first present it can advance the frame count.
void pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// A shown, active window whose procedure records keys and clicks into g_seen.
HWND make_script_window()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = startup_test_proc;
    wc.lpszClassName = "VideoStartupTest";
    RegisterClassA(&wc);
    // A pop-up without border or caption has its client area at the window's own corner, here (0,
    // 0) on the screen, so a scripted point of 30:40 arrives as 30,40.
    return CreateWindowExA(0, "VideoStartupTest", "Test", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240,
                           nullptr, nullptr, nullptr, nullptr);
}

} // namespace

TEST(VideoStartup, ScriptedInputArrivesAfterItsFrame)
{
    // 1:B stands last but is due before the entries of frame 2, so delivery has to go by frame
    // number and not by position in the script.
    ASSERT_TRUE(testkit_start_platform(machine_default(640, 480, 32),
                                       {"--input=0:A,2:F2,2:down:30:40,1:B"}));
    HWND hWnd = make_script_window();
    ASSERT_NE(hWnd, nullptr);

    // Frame 0 is due before any present, and its key still reaches a window created after
    // start-up.
    pump();
    EXPECT_EQ(g_seen, (std::vector<std::string>{"key 65"}));
    platform_frame_presented();
    pump();
    EXPECT_EQ(g_seen, (std::vector<std::string>{"key 65", "key 66"}));
    platform_frame_presented();
    pump();
    // Both entries of frame 2 arrive in one pump, in script order.
    EXPECT_EQ(g_seen, (std::vector<std::string>{"key 65", "key 66", "key 113", "click 30,40"}));
    DestroyWindow(hWnd);
}

TEST(VideoStartup, ScriptReachesAProgramThatNeverPresents)
{
    ASSERT_TRUE(testkit_start_platform(machine_default(640, 480, 32),
                                       {"--input=0:A,1:B,3:C,7:D"}));
    HWND hWnd = make_script_window();
    ASSERT_NE(hWnd, nullptr);

    // Each pump ends at a queue found empty; every such look but the first is a frame.
    pump();
    EXPECT_EQ(g_seen, (std::vector<std::string>{"key 65"}));
    pump();             // frame 1, then frame 2 ends the pump
    EXPECT_EQ(g_seen, (std::vector<std::string>{"key 65", "key 66"}));
    pump();             // frames 3 and 4
    EXPECT_EQ(g_seen, (std::vector<std::string>{"key 65", "key 66", "key 67"}));

    // From the first present on, only presents count: 5 and 6 after frame 4.
    platform_frame_presented();
    platform_frame_presented();
    // These pumps find the queue empty again and again. If such looks still counted, frame 7 would
    // be reached and D would arrive as a fourth message.
    for (int i = 0; i < 5; i++)
        pump();
    EXPECT_EQ(g_seen.size(), 3u);
    // The frames made by empty looks are not counted as presents.
    EXPECT_EQ(testkit_presents(), 2u);
    // This is the third present, frame 7, the one D waits for.
    platform_frame_presented();
    pump();
    EXPECT_EQ(g_seen, (std::vector<std::string>{"key 65", "key 66", "key 67", "key 68"}));
    DestroyWindow(hWnd);
}
