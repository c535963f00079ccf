// Kernel and system services: files by Windows-style paths, the version and service-pack
// value, debugger output, message boxes, clocks, metrics and display settings, strings,
// and GDI drawing into the desktop image.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "machine.h"
#include "video/headless/headless.h"
#include "video/screen.h"
#include "win32_test_support.h"

namespace fs = std::filesystem;

namespace {

// [SECTION] Files

class Win32Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root_ = fs::temp_directory_path() / ("win32_files_" + std::to_string(::getpid()));
        fs::create_directories(root_ / "shots");
        // The mixed case on disk differs from the "DATA.txt" opened later, so a plain
        // case-sensitive lookup would miss it.
        std::ofstream(root_ / "Data.TXT") << "data";
        previous_ = fs::current_path();
        // The working folder belongs to the whole process. The tests use relative paths, so it is
        // moved here after the old one has been saved, and TearDown() puts it back.
        fs::current_path(root_);
    }
    void TearDown() override
    {
        // Leaves the folder before removing it, so that the process is not left with a working
        // folder that no longer exists.
        fs::current_path(previous_);
        fs::remove_all(root_);
    }
    fs::path root_;
    fs::path previous_;
};

TEST_F(Win32Files, WindowsPathsFindExistingFoldersInAnyCase)
{
    struct Case {
        const char* windowsPath;
        const char* created;        // relative to the working folder
    };
    // The folder part is matched to the existing "shots" in any case, while a new file keeps the
    // case it was given. "C:\" leads to the working folder, and a doubled backslash counts as one
    // separator.
    const Case cases[] = {
        {"SHOTS\\Screen0000.bmp", "shots/Screen0000.bmp"},
        {"C:\\SHOTS\\Screen0001.bmp", "shots/Screen0001.bmp"},
        {"shots/Screen0002.bmp", "shots/Screen0002.bmp"},
        {".\\Shots\\\\Screen0003.bmp", "shots/Screen0003.bmp"},
    };
    for (const Case& c : cases) {
        FILE* f = std::fopen(c.windowsPath, "wb");
        ASSERT_NE(f, nullptr) << c.windowsPath;
        std::fputs("x", f);
        EXPECT_EQ(std::fclose(f), 0);
        EXPECT_TRUE(fs::exists(root_ / c.created)) << c.windowsPath;
    }
    FILE* f = std::fopen("DATA.txt", "rb");
    ASSERT_NE(f, nullptr) << "an existing file is found in any case";
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, 4, f), 4u);
    std::fclose(f);
    EXPECT_STREQ(text, "data");

    // A host path with a Windows tail: the absolute part must survive while SHOTS and the
    // backslash are translated.
    const std::string absolute = (root_ / "SHOTS").string() + "\\Abs.bmp";
    f = std::fopen(absolute.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(fs::exists(root_ / "shots" / "Abs.bmp"));
}

TEST_F(Win32Files, MissingFolderFailsCleanlyAndDeleteFileTranslatesToo)
{
    // Cleared first, so that ENOENT can only come from the call below.
    errno = 0;
    EXPECT_EQ(std::fopen("NOPE\\Screen0000.bmp", "wb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    // A failed open must not create the folder as a side effect.
    EXPECT_FALSE(fs::exists(root_ / "NOPE"));
    EXPECT_EQ(std::fopen("", "wb"), nullptr);

    std::ofstream(root_ / "shots" / "Screen0000.bmp") << "x";
    EXPECT_TRUE(DeleteFileA("SHOTS\\SCREEN0000.BMP"));
    EXPECT_FALSE(fs::exists(root_ / "shots" / "Screen0000.bmp"));
    // The same name again: the first call removed the file, so there is nothing left to match.
    EXPECT_FALSE(DeleteFileA("SHOTS\\SCREEN0000.BMP"));
    EXPECT_FALSE(DeleteFileA("NOPE\\x.bmp"));
}

// Exclusive creation refuses a name that exists in any case and in any form, and does not
// follow a dangling link.
TEST_F(Win32Files, ExclusiveCreateRefusesEveryExistingName)
{
    std::ofstream(root_ / "shots" / "Screen0000.BMP") << "x";
    fs::create_symlink("gone.bmp", root_ / "shots" / "Screen0001.bmp");
    // Three ways for a name to be taken: a file that differs in case, a link whose target is
    // absent, and a folder.
    for (const char* name : {"SHOTS\\SCREEN0000.bmp", "shots\\Screen0001.bmp", "Shots"}) {
        errno = 0;
        EXPECT_EQ(std::fopen(name, "wbx"), nullptr) << name;
        EXPECT_EQ(errno, EEXIST) << name;
    }
    // Still one byte, so the refused open did not truncate the file.
    EXPECT_EQ(fs::file_size(root_ / "shots" / "Screen0000.BMP"), 1u);
    // Following the link would have created its target.
    EXPECT_FALSE(fs::exists(root_ / "shots" / "gone.bmp"));
    FILE* f = std::fopen("SHOTS\\Screen0002.bmp", "wbx");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fclose(f), 0);
    EXPECT_TRUE(fs::exists(root_ / "shots" / "Screen0002.bmp"));
}

// [SECTION] Version and registry

TEST(Win32Version, VersionAndServicePackValueComeFromTheMachine)
{
    machine().os.majorVersion = 4;
    machine().os.minorVersion = 10;
    machine().os.platformId = VER_PLATFORM_WIN32_WINDOWS;
    // Longer than the 128-byte field, which also needs room for the terminator: 127 characters
    // remain.
    machine().os.csdVersion = std::string(200, 'A');
    OSVERSIONINFOA info{};
    EXPECT_FALSE(GetVersionExA(&info)) << "the size must be set first";
    // The structure's size: five DWORDs, 20 bytes, and 128 bytes of text.
    info.dwOSVersionInfoSize = 148;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwMajorVersion, 4u);
    EXPECT_EQ(info.dwMinorVersion, 10u);
    EXPECT_EQ(info.dwPlatformId, (DWORD)VER_PLATFORM_WIN32_WINDOWS);
    EXPECT_EQ(std::strlen(info.szCSDVersion), 127u) << "a long text is cut to fit";

    struct Case {
        const char* name;
        bool hasValue;
        DWORD bufferSize;
        LONG result;
        DWORD sizeAfter;
    };
    // With a buffer of 2 bytes the call fails but writes back 4, the size needed, so a caller can
    // retry. For an absent value the size comes back as it went in.
    const Case cases[] = {
        {"value read", true, 4, ERROR_SUCCESS, 4},
        {"buffer too small", true, 2, ERROR_MORE_DATA, 4},
        {"no value", false, 4, ERROR_FILE_NOT_FOUND, 4},
    };
    for (const Case& c : cases) {
        machine().os.hasServicePackValue = c.hasValue;
        machine().os.servicePackRegistryValue = 0x200;
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Windows",
                                0, KEY_QUERY_VALUE, &key),
                  ERROR_SUCCESS);
        // Size goes in as the buffer's capacity and comes out as the value's length, so it is set
        // afresh for each case.
        DWORD value = 0, type = 0, size = c.bufferSize;
        EXPECT_EQ(RegQueryValueExA(key, "CSDVersion", nullptr, &type, (LPBYTE)&value, &size),
                  c.result)
            << c.name;
        EXPECT_EQ(size, c.sizeAfter) << c.name;
        if (c.result == ERROR_SUCCESS) {
            EXPECT_EQ(value, 0x200u);
            EXPECT_EQ(type, (DWORD)REG_DWORD);
        }
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
        EXPECT_NE(RegCloseKey(key), ERROR_SUCCESS) << "a closed key cannot be closed again";
    }
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Other", 0, KEY_QUERY_VALUE, &key),
              ERROR_FILE_NOT_FOUND);
    // A failed open hands out no key, so there is nothing to close.
    EXPECT_EQ(key, nullptr);
    // Three opens were matched by three successful closes; neither the failed open nor the refused
    // second close upsets the count.
    EXPECT_EQ(testkit_open_registry_keys(), 0);
}

// [SECTION] Debugger output and message boxes

TEST(Win32DebugOutput, WrittenAsGivenAndRecordedPerCall)
{
    std::FILE* log = std::tmpfile();
    win32_set_debug_log(log);
    OutputDebugStringA("Tervane : first ");
    OutputDebugStringA("part\n");
    // A null string is accepted but leaves no entry: the list below has three lines for four
    // calls.
    OutputDebugStringA(nullptr);
    OutputDebugStringA("Tervane : End of program\n");
    // Detached before the file is read and closed, so that later output cannot reach a closed
    // stream.
    win32_set_debug_log(nullptr);
    EXPECT_EQ(testkit_debug_lines(), (std::vector<std::string>{"Tervane : first ", "part\n",
                                                               "Tervane : End of program\n"}));
    EXPECT_EQ(testkit_debug_text(), "Tervane : first part\nTervane : End of program\n");
    // Reading a stream just written to needs a reposition in between; this also goes back to the
    // start.
    std::rewind(log);
    char written[128] = {};
    // One byte of the zeroed buffer is left unread, so the text stays terminated for the
    // comparison below.
    EXPECT_EQ(std::fread(written, 1, sizeof(written) - 1, log), testkit_debug_text().size());
    EXPECT_EQ(testkit_debug_text(), written);
    std::fclose(log);
}

// A program's own run keeps no record: it is written out and forgotten.
TEST(Win32DebugOutput, WithoutTheRecordLinesAreOnlyWritten)
{
    std::FILE* log = std::tmpfile();
    win32_set_debug_log(log);
    OutputDebugStringA("kept\n");
    testkit_record_debug_output(false);
    OutputDebugStringA("written only\n");
    // Recording is a shared setting, so it is switched on again before the lines are checked.
    testkit_record_debug_output(true);
    win32_set_debug_log(nullptr);
    EXPECT_EQ(testkit_debug_lines(), (std::vector<std::string>{"kept\n"}));
    std::rewind(log);
    char written[64] = {};
    // 5 bytes for the recorded line and 13 for the other: switching the record off does not stop
    // the writing.
    EXPECT_EQ(std::fread(written, 1, sizeof(written) - 1, log), 18u);
    EXPECT_STREQ(written, "kept\nwritten only\n");
    std::fclose(log);
}

TEST(Win32MessageBox, ScriptedAnswersThenTheHeadlessPolicyWithItsLine)
{
    HWND hWnd = make_recorded_window();
    headless_set_answer(IDCANCEL);
    // Boxes take these answers in turn. The second box uses up IDCANCEL although it can only
    // return IDOK, so the third finds the script empty and falls back to the policy set above.
    testkit_answer_message_boxes({IDOK, IDCANCEL});
    EXPECT_EQ(MessageBoxA(hWnd, "first", "Caption", MB_OKCANCEL), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "only OK", "Caption", MB_ICONERROR), IDOK)
        << "a box with only OK answers IDOK whatever was scripted";
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(hWnd, "Rendering has failed\nAborting program", "Lumavane",
                          MB_OKCANCEL | MB_ICONERROR),
              IDCANCEL);
    EXPECT_EQ(MessageBoxA(hWnd, "plain", nullptr, MB_OK), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[MessageBox] Lumavane: Rendering has failed\\nAborting program -> IDCANCEL\n"
              "[MessageBox] Error: plain -> IDOK\n");

    // Scripted and policy answers land in one record, in call order. It keeps the text with its
    // real line break; the escaped "\n" belongs to the printed line.
    const auto boxes = testkit_message_boxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].owner, hWnd);
    EXPECT_EQ(boxes[1].owner, nullptr);
    EXPECT_EQ(boxes[1].style, (UINT)MB_ICONERROR);
    EXPECT_EQ(boxes[2].text, "Rendering has failed\nAborting program");
    EXPECT_EQ(boxes[2].caption, "Lumavane");
    EXPECT_EQ(boxes[2].answer, IDCANCEL);

    EXPECT_EQ(testkit_message_beeps(), 0);
    EXPECT_TRUE(MessageBeep(MB_OK));
    EXPECT_EQ(testkit_message_beeps(), 1);
}

// [SECTION] Clocks

TEST(Win32Clock, VirtualClockStartsAnHourAfterBootAndMovesOnlyWhenTold)
{
    testkit_use_virtual_clock(16);
    EXPECT_EQ(GetTickCount(), 3600000u);
    LARGE_INTEGER frequency, counter;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    ASSERT_TRUE(QueryPerformanceCounter(&counter));
    // One hour in counter units, which ties both clocks to the same start without assuming a
    // frequency.
    EXPECT_EQ(counter.QuadPart, frequency.QuadPart * 3600);
    win32_clock_on_present();
    EXPECT_EQ(GetTickCount(), 3600016u);
    // On the virtual clock this adds exactly 100 ms, so the total is 3600000 + 16 + 100.
    Sleep(100);
    EXPECT_EQ(GetTickCount(), 3600116u);
    ASSERT_TRUE(QueryPerformanceCounter(&counter));
    // Multiplies before dividing: 3600116 / 1000 on its own would be cut to 3600 and lose the 116
    // ms.
    EXPECT_EQ(counter.QuadPart, frequency.QuadPart * 3600116 / 1000);
}

TEST(Win32Clock, RealClockIsMonotonic)
{
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    const DWORD before = GetTickCount();
    Sleep(2);
    QueryPerformanceCounter(&b);
    // The counter must have moved after a 2 ms sleep, while the coarser tick count may still show
    // the same value.
    EXPECT_GT(b.QuadPart, a.QuadPart);
    EXPECT_GE(GetTickCount(), before);
}

// [SECTION] Metrics and display settings

TEST(Win32Display, MetricsAndModesComeFromTheMachine)
{
    machine().desktop.width = 1280;
    machine().desktop.height = 1024;
    machine().desktop.bitsPerPixel = 16;
    // Two entries differ in refresh rate alone, so merging modes by size and depth would be
    // noticed.
    machine().desktop.modes = {{1280, 1024, 16, 60}, {640, 480, 16, 60}, {640, 480, 16, 75}};
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);

    DEVMODEA mode{};
    mode.dmSize = 148;
    std::vector<std::tuple<DWORD, DWORD, DWORD, DWORD>> listed;
    // Indexes run from 0 until the call returns FALSE, here at 3, one past the last mode.
    for (DWORD i = 0; EnumDisplaySettingsA(nullptr, i, &mode); i++)
        listed.emplace_back(mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel,
                            mode.dmDisplayFrequency);
    EXPECT_EQ(listed, (std::vector<std::tuple<DWORD, DWORD, DWORD, DWORD>>{
                          {1280, 1024, 16, 60}, {640, 480, 16, 60}, {640, 480, 16, 75}}));
    EXPECT_EQ(mode.dmSize, 148) << "the caller's size is left alone";
    // This special index asks for the desktop's own settings, not for an entry of the list.
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmPelsWidth, 1280u);
    EXPECT_EQ(mode.dmBitsPerPel, 16u);
    // The mask ignores further flags; it asks just that these three fields are marked as filled
    // in.
    EXPECT_EQ(mode.dmFields & (DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL),
              DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL);
}

// [SECTION] Strings

TEST(Win32Strings, CaseInsensitiveCompareAndUpperCase)
{
    struct Case {
        const char* a;
        const char* b;
        int result;
    };
    // Results are compared as exactly -1, 0 or 1, not by sign. A string that is the start of a
    // longer one sorts before it.
    const Case cases[] = {
        {"&Devices", "&DEVICES", 0}, {"abc", "abd", -1}, {"b", "A", 1},
        {"ab", "abc", -1},           {"", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lstrcmpiA(c.a, c.b), c.result) << c.a << " / " << c.b;
    // An array, not a pointer to a literal, because the text is changed in place. Digits and
    // punctuation stay as they are.
    char text[] = "-capture_dir=shots\\x1";
    EXPECT_EQ(_strupr(text), text);
    EXPECT_STREQ(text, "-CAPTURE_DIR=SHOTS\\X1");
}

// [SECTION] GDI

TEST(Win32Gdi, PausedScreenPaintsTheClientBlackWithCentredWhiteText)
{
    HWND hWnd = make_active_window();
    RECT client;
    GetClientRect(hWnd, &client);
    // The image is indexed by screen pixels, so the client's (0, 0) is converted once and added to
    // positions below.
    POINT origin{0, 0};
    ClientToScreen(hWnd, &origin);
    DesktopImage& image = desktop_image();
    // This filler is neither black nor grey, so a pixel that was not painted cannot pass for
    // background or text.
    std::fill(image.pixels.begin(), image.pixels.end(), 0x00123456u);
    const uint32_t framesBefore = headless_state().framesShown;

    HDC hdc = GetDC(hWnd);
    // Selecting an object returns the one it replaces, so the first selections reveal the defaults
    // of a fresh DC.
    HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(oldPen, GetStockObject(BLACK_PEN));
    EXPECT_EQ(oldBrush, GetStockObject(WHITE_BRUSH));
    // Transparent mode leaves the black between the letters alone; the default, opaque, would fill
    // the text's cell with the background colour.
    EXPECT_EQ(SetBkMode(hdc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetTextColor(hdc, 0xFFFFFF), 0u);
    // With a null pen the fill ends one pixel short of the right and bottom edges. Passing right +
    // 1 and bottom + 1 therefore reaches the last client row and column.
    ASSERT_TRUE(Rectangle(hdc, client.left, client.top, client.right + 1, client.bottom + 1));
    SIZE extent;
    ASSERT_TRUE(GetTextExtentPoint32A(hdc, "Loading", 7, &extent));
    const int tx = (client.right - extent.cx) / 2;
    const int ty = (client.bottom - extent.cy) / 2;
    ASSERT_TRUE(TextOutA(hdc, tx, ty, "Loading", 7));
    ReleaseDC(hWnd, hdc);

    auto at = [&](int x, int y) { return image.pixels[(size_t)y * image.width + x]; };
    // The null-pen rectangle covers exactly the client area.
    EXPECT_EQ(at(origin.x, origin.y), 0u);
    EXPECT_EQ(at(origin.x + client.right - 1, origin.y + client.bottom - 1), 0u);
    // The next pixels to the left, right and below still hold the filler, so the fill did not
    // spill over.
    EXPECT_EQ(at(origin.x - 1, origin.y), 0x00123456u);
    EXPECT_EQ(at(origin.x + client.right, origin.y + client.bottom - 1), 0x00123456u);
    EXPECT_EQ(at(origin.x, origin.y + client.bottom), 0x00123456u);
    // Anti-aliased white text (grey levels, some fully white) inside its extent and
    // nowhere else.
    int inked = 0, white = 0, inkedOutside = 0;
    for (int y = origin.y; y < origin.y + client.bottom; y++)
        for (int x = origin.x; x < origin.x + client.right; x++) {
            const uint32_t p = at(x, y);
            if (p == 0u)
                continue;
            // Blue must equal green and also p >> 16, which covers red and requires the top byte
            // to be zero.
            EXPECT_TRUE((p & 0xFF) == ((p >> 8) & 0xFF) && (p & 0xFF) == (p >> 16)) << "grey";
            inked++;
            white += p == 0x00FFFFFFu;
            const bool inside = x >= origin.x + tx && x < origin.x + tx + extent.cx &&
                                y >= origin.y + ty && y < origin.y + ty + extent.cy;
            inkedOutside += !inside;
        }
    EXPECT_GT(inked, 100);
    EXPECT_GT(white, 0);
    EXPECT_EQ(inkedOutside, 0);
    // Several drawing calls were made, but the count rises by one in all.
    EXPECT_EQ(headless_state().framesShown, framesBefore + 1)
        << "releasing the DC shows the client area";
}

TEST(Win32Gdi, EachKindOfDcDrawsFromItsOwnOrigin)
{
    HWND hWnd = make_active_window();   // window at (100, 100), client at (104, 123)
    struct Case {
        const char* name;
        HDC hdc;
        POINT origin;               // screen pixel of the DC's (0, 0)
    };
    // The three DCs are taken while the table is built and live side by side until their case
    // releases them.
    const Case cases[] = {
        {"screen", GetDC(nullptr), {0, 0}},
        {"client", GetDC(hWnd), {104, 123}},
        {"whole window", GetWindowDC(hWnd), {100, 100}},
    };
    DesktopImage& image = desktop_image();
    for (const Case& c : cases) {
        // Clears the previous case's white pixels, which would otherwise be counted again.
        std::fill(image.pixels.begin(), image.pixels.end(), 0u);
        SelectObject(c.hdc, GetStockObject(NULL_PEN));
        SelectObject(c.hdc, GetStockObject(WHITE_BRUSH));
        // The null pen makes this fill -5 to 1 in both directions. Clipped at the DC's origin, 0
        // and 1 remain, so 2 x 2 = 4 pixels; (1, 1) is painted and (2, 2) is not.
        Rectangle(c.hdc, -5, -5, 3, 3);
        int count = 0;
        for (uint32_t p : image.pixels)
            count += p != 0;
        EXPECT_EQ(count, 4) << c.name << ": drawing is clipped to the DC's area";
        EXPECT_EQ(image.pixels[(size_t)(c.origin.y + 1) * image.width + c.origin.x + 1],
                  0x00FFFFFFu)
            << c.name;
        EXPECT_EQ(image.pixels[(size_t)(c.origin.y + 2) * image.width + c.origin.x + 2], 0u)
            << c.name;
        // A DC goes back with the window it was taken from, and the screen's with null.
        ReleaseDC(c.name == std::string("screen") ? nullptr : hWnd, c.hdc);
    }
}

// Draws with `draw` on a client DC of a fresh window with a 640 x 480 client area and
// counts the pixels it changed inside the client area and outside it.
struct GdiChange {
    int inside = 0;
    int outside = 0;
};

GdiChange gdi_change(const std::function<void(HDC)>& draw)
{
    // The frame takes 8 pixels of the width and 27 of the height: 648 - 8 = 640 and 507 - 27 =
    // 480. The checks below guard this, as the expected counts depend on it.
    HWND hWnd = make_recorded_window(kProgramStyle, 100, 100, 648, 507);
    ShowWindow(hWnd, SW_SHOW);
    RECT client;
    GetClientRect(hWnd, &client);
    POINT origin{0, 0};
    ClientToScreen(hWnd, &origin);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    DesktopImage& image = desktop_image();
    // Cleared after the window is shown, so that showing it adds nothing to the count. A changed
    // pixel is one that is not zero, so callers must draw in colours other than black.
    std::fill(image.pixels.begin(), image.pixels.end(), 0u);
    HDC hdc = GetDC(hWnd);
    draw(hdc);
    ReleaseDC(hWnd, hdc);
    // The pixels are counted after the window is gone, which relies on DestroyWindow() leaving the
    // desktop image as drawn.
    DestroyWindow(hWnd);
    GdiChange change;
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++) {
            if (image.pixels[(size_t)y * image.width + x] == 0u)
                continue;
            const bool inside = x >= origin.x && x < origin.x + client.right &&
                                y >= origin.y && y < origin.y + client.bottom;
            (inside ? change.inside : change.outside)++;
        }
    return change;
}

TEST(Win32Gdi, DrawingIsClippedToTheDcAreaWhereverItLies)
{
    // Counts follow from the null pen and the clipping. From -10 to 11 the fill covers -10 to 9,
    // of which columns 0 to 9 are inside; rows 10 to 19 make 10 x 10. The huge cases span more
    // than an int can hold, so a width computed as right - left in int would overflow.
    struct RectangleCase {
        const char* name;
        int left, top, right, bottom;   // Rectangle's arguments, client coordinates
        int filled;                     // pixels of the 640 x 480 client area filled
    } rectangles[] = {
        {"left of", -100, 10, -20, 50, 0},
        {"right of", 700, 10, 800, 50, 0},
        {"above", 10, -60, 50, -10, 0},
        {"below", 10, 500, 50, 560, 0},
        {"over the left edge", -10, 10, 11, 21, 10 * 10},
        {"over the bottom right corner", 630, 470, 651, 491, 10 * 10},
        {"zero size", 20, 20, 20, 40, 0},
        {"huge", INT_MIN, INT_MIN, INT_MAX, INT_MAX, 640 * 480},
        {"huge, right of and below", INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX, 0},
        {"huge, zero size", INT_MIN, INT_MIN, INT_MIN, INT_MIN, 0},
    };
    for (const RectangleCase& c : rectangles) {
        const GdiChange change = gdi_change([&c](HDC hdc) {
            SelectObject(hdc, GetStockObject(NULL_PEN));
            SelectObject(hdc, GetStockObject(WHITE_BRUSH));
            // Drawing that is clipped away entirely still succeeds.
            EXPECT_TRUE(Rectangle(hdc, c.left, c.top, c.right, c.bottom));
        });
        EXPECT_EQ(change.inside, c.filled) << "rectangle " << c.name;
        EXPECT_EQ(change.outside, 0) << "rectangle " << c.name;
    }

    const std::string wide(62, 'W');    // wider than the client area
    struct TextCase {
        const char* name;
        int x, y;
        std::string text;
        // Whether anything shows, not how much: the number of pixels depends on the font.
        bool drawsInside;
    } texts[] = {
        {"left of", -100, 10, "W", false},
        {"right of", 700, 10, "W", false},
        {"above", 10, -60, "W", false},
        {"below", 10, 500, "W", false},
        {"over the right edge", 635, 10, "W", true},
        {"wider than the area, centred", -200, 10, wide, true},
        {"empty", 10, 10, "", false},
        {"huge", INT_MAX - 1, INT_MAX - 1, "W", false},
        {"huge negative", INT_MIN, INT_MIN, "W", false},
    };
    for (const TextCase& c : texts) {
        const GdiChange change = gdi_change([&c](HDC hdc) {
            // Red and white are both non-zero, so the cell counts even where the letter's own
            // strokes are cut off, as at x = 635 with 5 columns left.
            SetTextColor(hdc, RGB(255, 0, 0));     // on the opaque mode's white cell
            EXPECT_TRUE(TextOutA(hdc, c.x, c.y, c.text.c_str(), (int)c.text.size()));
        });
        EXPECT_EQ(change.inside > 0, c.drawsInside) << "text " << c.name;
        EXPECT_EQ(change.outside, 0) << "text " << c.name;
    }
}

TEST(Win32Gdi, FontIsProportionalAndRectangleOutlinesWithAPen)
{
    HDC hdc = GetDC(nullptr);
    SIZE i, w, iw;
    GetTextExtentPoint32A(hdc, "i", 1, &i);
    GetTextExtentPoint32A(hdc, "W", 1, &w);
    GetTextExtentPoint32A(hdc, "iW", 2, &iw);
    EXPECT_LT(i.cx, w.cx);
    // Widths simply add up, without kerning, so a text's width can be summed from its letters.
    EXPECT_EQ(iw.cx, i.cx + w.cx);
    EXPECT_EQ(i.cy, w.cy);
    // A null string with a length other than zero is refused.
    EXPECT_FALSE(GetTextExtentPoint32A(hdc, nullptr, 3, &i));

    DesktopImage& image = desktop_image();
    std::fill(image.pixels.begin(), image.pixels.end(), 0u);
    SelectObject(hdc, GetStockObject(WHITE_PEN));
    SelectObject(hdc, GetStockObject(GRAY_BRUSH));
    // Right and bottom are exclusive: the shape covers columns 10 to 13 and rows 10 to 12. The pen
    // takes its outer ring, which leaves (11, 11) and (12, 11) to the brush.
    Rectangle(hdc, 10, 10, 14, 13);
    auto at = [&](int x, int y) { return image.pixels[(size_t)y * image.width + x]; };
    EXPECT_EQ(at(10, 10), 0x00FFFFFFu);
    EXPECT_EQ(at(13, 12), 0x00FFFFFFu);
    EXPECT_EQ(at(11, 11), 0x00808080u);
    EXPECT_EQ(at(14, 12), 0u);
    EXPECT_EQ(at(13, 13), 0u);
    // A handle that names no object is refused with null.
    EXPECT_EQ(SelectObject(hdc, (HGDIOBJ)0x1234), nullptr);
    ReleaseDC(nullptr, hdc);
    EXPECT_EQ(GetDeviceCaps(hdc, BITSPIXEL), 0) << "a released DC is no longer valid";
}

}  // namespace
