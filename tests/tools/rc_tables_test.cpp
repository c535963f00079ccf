// The resource-script reader: the fixture script (compiled into this test by the build)
// gives the menus, accelerators and icon it describes; scripts it cannot read fully are
// refused with the file and line, and leave no output behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "win32/resources.h"

namespace fs = std::filesystem;

namespace {

// Looks the item up by position, so pop-ups and separators, which have no command id to search
// for, can be read too. The buffer starts zeroed, so an item without text gives an empty string.
std::string MenuText(HMENU menu, UINT position)
{
    char text[100] = {};
    GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    return text;
}

TEST(RcTables, FixtureScriptGivesItsMenusAcceleratorsAndIcon)
{
    HMENU bar = LoadMenuA(nullptr, "MENU");
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(MenuText(bar, 0), "&File");
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(MenuText(file, 0), "&First\tF1");
    // The ids checked here are the values in data/ids.h: 100 is IDM_FIRST in decimal and 0x65,
    // further down, is IDM_SECOND in hexadecimal, so both spellings of a number are covered.
    EXPECT_EQ(GetMenuItemID(file, 0), 100u);
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, (UINT)MF_SEPARATOR);
    EXPECT_EQ(MenuText(file, 2), "Say \"hi\"\\now");
    EXPECT_EQ(GetMenuItemID(file, 2), 0x65u);
    // The whole state is compared without a mask, so an additional flag such as MF_CHECKED on the
    // grayed item would fail the test as well.
    EXPECT_EQ(GetMenuState(file, 0x65, MF_BYCOMMAND), (UINT)MF_GRAYED);
    EXPECT_EQ(GetMenuState(GetSubMenu(bar, 1), 102, MF_BYCOMMAND), (UINT)MF_CHECKED);

    // A menu named by a number, 7 as in IDR_NUMBERED, is asked for through MAKEINTRESOURCEA
    // instead of a string.
    HMENU numbered = LoadMenuA(nullptr, MAKEINTRESOURCEA(7));
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(GetMenuItemID(numbered, 0), 103u);

    HACCEL keys = LoadAcceleratorsA(nullptr, "KEYS");
    ACCEL entries[4] = {};
    ASSERT_EQ(CopyAcceleratorTableA(keys, entries, 4), 4);
    // Entries with FVIRTKEY hold virtual-key codes, the others character codes. 'S' - '@' is 0x53
    // - 0x40 = 19, the character that Ctrl+S produces, so that entry needs no FCONTROL flag.
    const ACCEL want[4] = {{FVIRTKEY | FNOINVERT, VK_F1, 100},
                           {0, 'q', 0x65},
                           {0, 'S' - '@', 102},
                           {FVIRTKEY | FALT | FSHIFT | FCONTROL, VK_RETURN, 103}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(entries[i].fVirt, want[i].fVirt) << i;
        EXPECT_EQ(entries[i].key, want[i].key) << i;
        EXPECT_EQ(entries[i].cmd, want[i].cmd) << i;
    }

    // The 2 x 3 picture comes out top row first, as the tables hold it.
    const ResourceIcon* icon = win32_icon_resource(LoadIconA(nullptr, "ICON"));
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->count, 1);
    EXPECT_EQ(icon->images[0].width, 2);
    EXPECT_EQ(icon->images[0].height, 3);
    // Pixels are 0xAARRGGBB, two to a row. The differing alpha values (0xFF, 0x80, 0x11, 0) show
    // that transparency is carried over and not replaced by opaque.
    const uint32_t pixels[6] = {0xFF102030, 0x80405060, 0x00000000,
                                0xFF708090, 0x11223344, 0xFFA0B0C0};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(icon->images[0].argb[i], pixels[i]) << i;
}

// Runs the tool on a script in a fresh folder; returns its exit code and what it said.
struct ToolRun {
    // The exit code, or -1 when the tool did not end by itself, for example when a signal killed
    // it.
    int status;
    // Only the first line of the tool's standard error.
    std::string message;
    bool outputLeft;
};

ToolRun RunTool(const std::string& script, const std::string& extraFile,
                const std::string& extraText)
{
    // The process id keeps test processes that run side by side apart. Runs within one process
    // share the name, so the folder is emptied before use.
    const fs::path folder = fs::temp_directory_path() /
                            ("rc_tables_test_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The temporary stream is closed at the end of the statement, so the script is completely on
    // disk before the tool starts.
    std::ofstream(folder / "bad.rc") << script;
    if (!extraFile.empty())
        std::ofstream(folder / extraFile, std::ios::binary) << extraText;
    const fs::path output = folder / "out.cpp", said = folder / "said.txt";
    const std::string command = std::string(RC_TABLES) + " -I " + PLATFORM_DIR + "/include -I " +
                                PLATFORM_DIR + " " + (folder / "bad.rc").string() + " " +
                                output.string() + " 2>" + said.string();
    const int raw = std::system(command.c_str());
    // std::system returns a wait status that must be unpacked first. The output file is looked for
    // here because the folder is deleted before returning.
    ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, "", fs::exists(output)};
    std::ifstream in(said);
    std::getline(in, run.message);
    fs::remove_all(folder);
    return run;
}

TEST(RcTables, RefusesWhatItCannotReadAndSaysWhere)
{
    struct Case {
        const char* script;
        const char* said;           // part of the message
        const char* extraFile = "";  // a file written beside the script
        // A std::string and not a C string, because the bytes of an icon file contain zeros.
        std::string extraText = {};
    };
    const Case cases[] = {
        {"M MENU\nBEGIN\n  MENUITEM \"a\", IDM_NOWHERE\nEND\n", "bad.rc:3: IDM_NOWHERE is not defined"},
        {"M MENU\nBEGIN\n  MENUITEM \"a\" 1\nEND\n", "bad.rc:3: expected ','"},
        {"M MENU\nBEGIN\n  MENUITEM \"a, 1\nEND\n", "bad.rc:3: unterminated string"},
        {"M MENU\nBEGIN\n  MENUITEM \"a\", 1, MENUBREAK\nEND\n", "option MENUBREAK is not supported"},
        {"M MENU\nBEGIN\n  MENUITEM \"a\", 1\n", "the script ends too early"},
        {"M MENU\nBEGIN\nEND\n", "an empty menu"},
        {"M MENU\nBEGIN\n POPUP \"p\"\n BEGIN\n  POPUP \"q\"\n  BEGIN\n   MENUITEM \"a\", 1\n"
         "  END\n END\nEND\n", "bad.rc:5: nested pop-ups are not supported"},
        {"A ACCELERATORS\nBEGIN\n  \"ab\", 1\nEND\n", "bad.rc:3: a key in quotes"},
        {"A ACCELERATORS\nBEGIN\n  \"a\", 1, SHIFT\nEND\n", "SHIFT and CONTROL need VIRTKEY"},
        {"A ACCELERATORS\nBEGIN\n  65, 1, VIRTKEY, ASCII\nEND\n", "VIRTKEY or ASCII"},
        {"D DIALOG 0, 0, 10, 10\n", "bad.rc:1: resource type DIALOG is not supported"},
        {"#include \"missing.h\"\n", "bad.rc:1: missing.h is not found"},
        {"#ifdef X\n", "bad.rc:1: #ifdef is not supported"},
        {"#define N x\n", "bad.rc:1: #define N needs a number"},
        {"I ICON \"nowhere.ico\"\n", "icon file nowhere.ico is not found"},
        {"I ICON \"x.ico\"\n", "x.ico: not an icon file", "x.ico", "GIF89a"},
        {"I ICON \"x.ico\"\n", "x.ico: the icon directory is truncated", "x.ico",
         std::string("\0\0\1\0\2\0", 6)},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool(c.script, c.extraFile, c.extraText);
        // Exactly 1 is required, so a crash, which RunTool reports as -1, does not pass for a
        // refusal.
        EXPECT_EQ(run.status, 1) << c.script;
        EXPECT_NE(run.message.find(c.said), std::string::npos) << c.script << "\nsaid: " << run.message;
        EXPECT_FALSE(run.outputLeft) << c.script;
    }
}

}  // namespace
