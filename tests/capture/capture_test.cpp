// Screen capture on the reference device: file layout, numbering, pixels and failures.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "capture/capture.h"
#include "d3d/d3d.h"
#include "testkit/testkit.h"
#include "win32/win32.h"

namespace {

constexpr D3DCOLOR kBackground = 0xFF102030;
constexpr D3DCOLOR kMarker = 0xFFC08040;
const D3DRECT kMarkerRect = {10, 5, 30, 12};   // near the top left: shows the row order

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

uint32_t U16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A device on D3DFE as the shell would hold it, in a fresh working directory that has
// an empty "shots" folder.
class Capture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/capture_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        ASSERT_EQ(mkdir("shots", 0755), 0);
        ASSERT_TRUE(testkit_start_platform(machine_default(1024, 768, 32)));
    }

    void TearDown() override
    {
        if (D3DFE.lpDev8)
            D3DFE.lpDev8->Release();
        if (lpD3D)
            lpD3D->Release();
        std::system(("rm -rf " + dir).c_str());
    }

    // Full screen 640 x 480 in mode 0 of adapter 0, or a window whose client area is
    // width x height at (50, 60) on the desktop.
    void CreateDevice(bool bFullScreen, UINT width, UINT height)
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "CaptureTest";
        RegisterClassA(&wc);
        D3DFE.hWnd = CreateWindowExA(0, "CaptureTest", "Capture", WS_POPUP | WS_VISIBLE, 50, 60,
                                     width, height, NULL, NULL, NULL, NULL);
        ASSERT_NE(D3DFE.hWnd, (HWND)NULL);
        lpD3D = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(lpD3D, nullptr);
        D3DPRESENT_PARAMETERS pp = {};
        pp.BackBufferWidth = width;
        pp.BackBufferHeight = height;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = bFullScreen ? D3DSWAPEFFECT_DISCARD : D3DSWAPEFFECT_COPY;
        pp.hDeviceWindow = D3DFE.hWnd;
        pp.Windowed = bFullScreen ? FALSE : TRUE;
        pp.FullScreen_RefreshRateInHz = bFullScreen ? 60 : 0;
        ASSERT_EQ(lpD3D->CreateDevice(0, D3DDEVTYPE_REF, D3DFE.hWnd,
                                      D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &D3DFE.lpDev8),
                  D3D_OK);
        D3DFE.bFullScreen = bFullScreen;
        D3DFE.nAdapter = 0;
        D3DFE.nMode = 0;
        Adapter[0].nNumberOfModes = 1;
        Adapter[0].Mode[0] = DisplayMode{width, height, 60, D3DFMT_X8R8G8B8};
        D3DFE.dwDesktopWidth = 1024;
        D3DFE.dwDesktopHeight = 768;
        D3DFE.dwWindowWidth = width;
        D3DFE.dwWindowHeight = height;

        IDirect3DDevice8* lpDev = D3DFE.lpDev8;
        ASSERT_EQ(lpDev->Clear(0, NULL, D3DCLEAR_TARGET, kBackground, 1.0f, 0), D3D_OK);
        ASSERT_EQ(lpDev->Clear(1, &kMarkerRect, D3DCLEAR_TARGET, kMarker, 1.0f, 0), D3D_OK);
        ASSERT_EQ(lpDev->Present(NULL, NULL, NULL, NULL), D3D_OK);
    }

    // One capture into SHOTS\ while the process may write no file larger than nBytes: to
    // the capture, a disk that fills up.
    int CaptureWithFileLimit(rlim_t nBytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit old;
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit small = {nBytes, old.rlim_max};
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const int nResult = D3DFEScreenCapture("SHOTS\\");
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
        return nResult;
    }

    // A child process that makes nCaptures captures into SHOTS\ and exits with the number
    // that succeeded. Given a pipe, it starts once every write end is closed; with
    // bUnprivileged it gives up root first, so that file permissions apply to it.
    pid_t StartCapturing(int nCaptures, const int* pGoPipe, bool bUnprivileged)
    {
        chmod(dir.c_str(), 0755);
        chmod("shots", 0777);
        const pid_t pid = fork();
        if (pid != 0)
            return pid;
        if (pGoPipe) {
            char c;
            close(pGoPipe[1]);
            while (read(pGoPipe[0], &c, 1) > 0) {
            }
        }
        if (bUnprivileged && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(255);
        int nDone = 0;
        for (int i = 0; i < nCaptures; ++i)
            nDone += D3DFEScreenCapture("SHOTS\\");
        _exit(nDone);
    }

    static int Finish(pid_t pid)
    {
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status));
        return WEXITSTATUS(status);
    }

    std::string dir;
    IDirect3D8* lpD3D = nullptr;
};

// The stored colour of picture pixel (x, y) of a bottom-up 24-bit BMP, as 0xRRGGBB.
uint32_t BmpPixel(const std::vector<uint8_t>& bmp, int x, int y)
{
    const uint32_t W = U32(bmp, 18), H = U32(bmp, 22);
    const size_t S = 3 * W + (W % 4);
    const size_t at = 54 + (H - 1 - y) * S + 3 * x;
    return (bmp[at + 2] << 16) | (bmp[at + 1] << 8) | bmp[at];
}

TEST_F(Capture, FullScreenFileHasTheHeadersAndThePresentedPixels)
{
    CreateDevice(true, 640, 480);
    ASSERT_EQ(D3DFEScreenCapture("SHOTS\\"), 1);
    auto bmp = ReadFile(dir + "/shots/Screen0000.bmp");
    ASSERT_EQ(bmp.size(), 921654u);
    const struct { size_t at; int size; uint32_t value; } fields[] = {
        {0, 2, 0x4D42}, {2, 4, 921654}, {6, 2, 0}, {8, 2, 0}, {10, 4, 54},
        {14, 4, 40}, {18, 4, 640}, {22, 4, 480}, {26, 2, 1}, {28, 2, 24}, {30, 4, 0},
        {34, 4, 921600}, {38, 4, 0}, {42, 4, 0}, {46, 4, 0}, {50, 4, 0},
    };
    for (const auto& f : fields)
        EXPECT_EQ(f.size == 2 ? U16(bmp, f.at) : U32(bmp, f.at), f.value) << "offset " << f.at;

    TestkitFrame frame;
    ASSERT_TRUE(testkit_last_frame(frame));
    ASSERT_EQ(frame.width, 640);
    int nDifferent = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            nDifferent += BmpPixel(bmp, x, y) != (frame.at(x, y) & 0xFFFFFF);
    EXPECT_EQ(nDifferent, 0);
    EXPECT_EQ(BmpPixel(bmp, 10, 5), kMarker & 0xFFFFFF);
    EXPECT_EQ(BmpPixel(bmp, 30, 12), kBackground & 0xFFFFFF);
    EXPECT_EQ(testkit_message_beeps(), 1);
    const std::string log = testkit_debug_text();
    EXPECT_NE(log.find("Tervane : Saving SHOTS\\Screen0000.bmp... Done!\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("lpD3DSImageSurface released. Ref count=0\n"), std::string::npos);
    EXPECT_NE(log.find("Tervane : Screen capture successful\n"), std::string::npos);
}

TEST_F(Capture, WindowModeSavesTheClientAreaWithPaddedRows)
{
    CreateDevice(false, 301, 200);
    ASSERT_EQ(D3DFEScreenCapture(""), 1);   // an empty directory: the current one
    auto bmp = ReadFile(dir + "/Screen0000.bmp");
    ASSERT_EQ(bmp.size(), 180854u);
    EXPECT_EQ(U32(bmp, 2), 180854u);
    EXPECT_EQ(U32(bmp, 18), 301u);
    EXPECT_EQ(U32(bmp, 22), 200u);
    EXPECT_EQ(U32(bmp, 34), 200u * 904u);
    for (int row = 0; row < 200; ++row)
        ASSERT_EQ(bmp[54 + row * 904 + 903], 0) << "padding of row " << row;
    EXPECT_EQ(BmpPixel(bmp, 10, 5), kMarker & 0xFFFFFF);
    EXPECT_EQ(BmpPixel(bmp, 9, 5), kBackground & 0xFFFFFF);
    EXPECT_EQ(BmpPixel(bmp, 300, 199), kBackground & 0xFFFFFF);
    // The desktop copy and the client copy each have their release line.
    auto lines = testkit_debug_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "lpD3DSImageSurface released. Ref count=0\n"),
              2);
}

TEST_F(Capture, NextFreeNumberAndLongDirectories)
{
    CreateDevice(false, 64, 48);
    for (const char* name : {"shots/Screen0000.bmp", "shots/Screen0002.bmp"})
        std::ofstream(name) << "x";
    ASSERT_EQ(D3DFEScreenCapture("SHOTS\\"), 1);
    EXPECT_EQ(ReadFile(dir + "/shots/Screen0001.bmp").size(), 54u + 48 * 192);
    ASSERT_EQ(D3DFEScreenCapture("SHOTS\\"), 1);
    EXPECT_TRUE(Exists(dir + "/shots/Screen0003.bmp"));
    EXPECT_EQ(ReadFile(dir + "/shots/Screen0000.bmp").size(), 1u);   // never overwritten

    // A directory far longer than 17 characters.
    const std::string longName(200, 'd');
    ASSERT_EQ(mkdir(longName.c_str(), 0755), 0);
    ASSERT_EQ(D3DFEScreenCapture((longName + "\\").c_str()), 1);
    EXPECT_TRUE(Exists(dir + "/" + longName + "/Screen0000.bmp"));
}

// With Screen0000 to Screen9998 all present the first name is written over; the number
// 9999 is never used.
TEST_F(Capture, AllNumbersTakenOverwritesTheFirst)
{
    CreateDevice(false, 8, 4);
    char szName[32];
    for (int n = 0; n <= 9998; ++n) {
        std::snprintf(szName, sizeof szName, "shots/Screen%04d.bmp", n);
        std::ofstream(szName) << "x";
    }
    ASSERT_EQ(D3DFEScreenCapture("shots\\"), 1);
    EXPECT_EQ(ReadFile(dir + "/shots/Screen0000.bmp").size(), 54u + 4 * 24);
    EXPECT_EQ(ReadFile(dir + "/shots/Screen9998.bmp").size(), 1u);
    EXPECT_FALSE(Exists(dir + "/shots/Screen9999.bmp"));
    EXPECT_NE(testkit_debug_text().find("Tervane *WARNING* : Overwriting Screen0000.bmp\n"
                                        "Tervane : Saving shots\\Screen0000.bmp... Done!\n"),
              std::string::npos);
}

TEST_F(Capture, FailuresWriteNothingAndReturnZero)
{
    // Without a device there is nothing to capture.
    ASSERT_EQ(D3DFEScreenCapture("SHOTS\\"), 0);
    EXPECT_EQ(testkit_debug_lines().back(),
              "Tervane *ERROR* : CreateImageSurface() failed in D3DFEScreenCapture\n");

    CreateDevice(false, 64, 48);
    // A folder that does not exist, and one whose path runs through a regular file: the
    // file cannot be created, whoever runs the program.
    std::ofstream("blocker") << "x";
    for (const char* folder : {"MISSING", "BLOCKER"}) {
        SCOPED_TRACE(folder);
        ASSERT_EQ(D3DFEScreenCapture((std::string(folder) + "\\").c_str()), 0);
        EXPECT_NE(testkit_debug_text().find(std::string("\nTervane *WARNING* : Unable to write ") +
                                            folder + "\\Screen0000.bmp.\n"),
                  std::string::npos);
    }
    EXPECT_EQ(testkit_message_beeps(), 0);
    EXPECT_FALSE(Exists(dir + "/MISSING"));
    EXPECT_EQ(ReadFile(dir + "/blocker").size(), 1u);

    struct Case { MachineD3DCall call; const char* message; };
    const Case cases[] = {
        {MACHINE_D3D_CREATE_IMAGE_SURFACE,
         "Tervane *ERROR* : CreateImageSurface() failed in D3DFEScreenCapture\n"},
        {MACHINE_D3D_GET_FRONT_BUFFER,
         "Tervane *ERROR* : GetFrontBuffer() failed in D3DFEScreenCapture\n"},
        {MACHINE_D3D_LOCK_RECT, "Tervane *WARNING* : LockRect() failed in D3DFEScreenCapture().\n"},
    };
    const int nObjects = testkit_d3d_live_objects();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        testkit_d3d_fail(c.call, D3DERR_INVALIDCALL, 0, 1);
        EXPECT_EQ(D3DFEScreenCapture("SHOTS\\"), 0);
        EXPECT_NE(testkit_debug_text().find(c.message), std::string::npos);
        EXPECT_FALSE(Exists(dir + "/shots/Screen0000.bmp"));   // a half-written file is deleted
        EXPECT_EQ(testkit_d3d_live_objects(), nObjects);       // both surfaces released
    }
    EXPECT_EQ(testkit_message_beeps(), 0);
}

// A file that cannot be written completely, here because the process may not write
// files larger than 2000 bytes, is reported and deleted.
TEST_F(Capture, FileThatCannotBeWrittenCompletelyIsDeleted)
{
    CreateDevice(true, 640, 480);   // a file far larger than any stream buffer
    const int nObjects = testkit_d3d_live_objects();
    EXPECT_EQ(CaptureWithFileLimit(2000), 0);
    const std::string log = testkit_debug_text();
    EXPECT_NE(log.find("Tervane : Saving SHOTS\\Screen0000.bmp... \n"
                       "Tervane *WARNING* : Error in writing SHOTS\\Screen0000.bmp.\n"),
              std::string::npos)
        << log;
    EXPECT_FALSE(Exists(dir + "/shots/Screen0000.bmp"));
    EXPECT_EQ(testkit_message_beeps(), 0);
    EXPECT_EQ(testkit_d3d_live_objects(), nObjects);
}

// A file small enough to stay in the stream buffer until the close: every write succeeds,
// and the close, which must put the bytes on the full disk, fails. The capture has failed.
TEST_F(Capture, FileWhoseCloseFailsIsDeleted)
{
    CreateDevice(false, 8, 4);   // a file of 150 bytes
    const int nObjects = testkit_d3d_live_objects();
    EXPECT_EQ(CaptureWithFileLimit(100), 0);
    const std::string log = testkit_debug_text();
    EXPECT_NE(log.find("Tervane : Saving SHOTS\\Screen0000.bmp... \n"
                       "Tervane *WARNING* : Error in closing SHOTS\\Screen0000.bmp.\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Done!"), std::string::npos);
    EXPECT_EQ(log.find("Screen capture successful"), std::string::npos);
    EXPECT_FALSE(Exists(dir + "/shots/Screen0000.bmp"));
    EXPECT_EQ(testkit_message_beeps(), 0);
    EXPECT_EQ(testkit_d3d_live_objects(), nObjects);
}

// Whatever already bears the next name, even something this user cannot open, is left
// alone, and the capture takes the next number.
TEST_F(Capture, ExistingNamesAreNeverWrittenThrough)
{
    CreateDevice(false, 8, 4);
    struct Case { const char* what; mode_t mode; bool bLink; };
    const Case cases[] = {
        {"a file that may be written but not read", 0222, false},
        {"a file that may not be opened at all", 0000, false},
        {"a link to a file that does not exist", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::system("rm -f shots/*");
        if (c.bLink) {
            ASSERT_EQ(symlink("target.bmp", "shots/Screen0000.bmp"), 0);
        } else {
            std::ofstream("shots/Screen0000.bmp") << "x";
            ASSERT_EQ(chmod("shots/Screen0000.bmp", c.mode), 0);
        }
        EXPECT_EQ(Finish(StartCapturing(1, nullptr, true)), 1);
        EXPECT_EQ(ReadFile(dir + "/shots/Screen0001.bmp").size(), 54u + 4 * 24);
        EXPECT_FALSE(Exists(dir + "/shots/target.bmp"));
        if (!c.bLink) {
            EXPECT_EQ(ReadFile(dir + "/shots/Screen0000.bmp").size(), 1u);
        }
    }
}

// Two programs capturing into one folder at the same time never take the same number.
TEST_F(Capture, ConcurrentProgramsNeverShareANumber)
{
    CreateDevice(false, 8, 4);
    constexpr int kEach = 120;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const pid_t a = StartCapturing(kEach, go, false);
    const pid_t b = StartCapturing(kEach, go, false);
    close(go[0]);
    close(go[1]);   // both start now
    EXPECT_EQ(Finish(a) + Finish(b), 2 * kEach);
    char szName[32];
    for (int n = 0; n < 2 * kEach; ++n) {
        std::snprintf(szName, sizeof szName, "/shots/Screen%04d.bmp", n);
        EXPECT_EQ(ReadFile(dir + szName).size(), 54u + 4 * 24) << szName;
    }
}

TEST_F(Capture, WindowModeCopyFailureReleasesBothSurfaces)
{
    CreateDevice(false, 120, 90);
    const int nObjects = testkit_d3d_live_objects();
    testkit_d3d_fail(MACHINE_D3D_COPY_RECTS, D3DERR_INVALIDCALL, 0, 1);
    EXPECT_EQ(D3DFEScreenCapture(""), 0);
    const std::string log = testkit_debug_text();
    EXPECT_NE(log.find("Tervane *ERROR* : CopyRects() failed in D3DFEScreenCapture\n"
                       "lpD3DSTmp released. Ref count=0\n"
                       "lpD3DSImageSurface released. Ref count=0\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(testkit_d3d_live_objects(), nObjects);
}

}   // namespace
