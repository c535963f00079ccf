// The text-window pool and its operations (no device needed).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "text/glyphon_internal.h"

namespace {

std::vector<std::string> Lines(int nWin)
{
    const TextWindow& w = TextWindows[nWin];
    std::vector<std::string> lines;
    for (DWORD i = 0; i < w.dwLines; ++i)
        lines.emplace_back(w.pszText + i * w.dwLineSize);
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

TEST(GlyphonWindows, PoolHandsOutLowestFreeIndexAndOverflows)
{
    for (int i = 1; i < MAX_WINDOWS; ++i)
        ASSERT_EQ(GlyphonCreateWindow(10, 1), i);
    EXPECT_EQ(GlyphonCreateWindow(10, 1), 0);
    EXPECT_EQ(testkit_debug_lines().back(),
              "\nGlyphonCreateWindow WARNING: MAX_WINDOWS overflow.\n");
    GlyphonDeleteWindow(7);
    EXPECT_EQ(TextWindows[7].dwFlags, 0u);
    EXPECT_EQ(TextWindows[7].pszText, nullptr);
    EXPECT_EQ(GlyphonCreateWindow(10, 1), 7);
    GlyphonDeleteAllWindows();
    for (const TextWindow& w : TextWindows) {
        EXPECT_EQ(w.dwFlags, 0u);
        EXPECT_EQ(w.pszTitleLeft, nullptr);
    }
    EXPECT_EQ(GlyphonCreateWindow(10, 1), 1);
}

TEST(GlyphonWindows, NewWindowDefaults)
{
    int n = GlyphonCreateWindow(30, 4);
    const TextWindow& w = TextWindows[n];
    EXPECT_EQ(w.dwFlags, 0x07u);
    EXPECT_EQ(w.dwLineSize, 31u);
    EXPECT_EQ(w.dwLines, 4u);
    EXPECT_EQ(w.fWidth, 20.0f);
    EXPECT_EQ(w.fHeight, 20.0f);
    EXPECT_EQ(w.fTextScale, 0.5f);
    EXPECT_EQ(w.fTitleScale, 1.0f);
    EXPECT_EQ(w.dwTitleBarColour, 0xFF3030FFu);
    EXPECT_EQ(w.dwWindowColour, 0xFF8080FFu);
    EXPECT_EQ(w.dwTitleLeftColour, 0xFFFFFF00u);
    EXPECT_STREQ(w.pszTitleLeft, "");
    EXPECT_EQ(w.bNeedsUpdate, 1);
    // More lines than the line arrays hold are capped.
    EXPECT_EQ(TextWindows[GlyphonCreateWindow(5, 1000)].dwLines, DWORD(GLYPHON_MAX_LINES));
}

// A text buffer that the record's 32-bit line size and cursor cannot address is refused
// as one that cannot be allocated: no window, not one built on a wrapped size.
TEST(GlyphonWindows, HugeColumnCountsAreRefused)
{
    struct Case { DWORD cols, rows; };
    const Case cases[] = {
        {0xFFFFFFFF, 1},    // columns + 1 and columns + 2 wrap to 0 and 1
        {0xFFFFFFFE, 50},   // columns + 2 wraps to 0
        {0x80000000, 255},  // over 500 GiB of text
        {0x7FFFFFFF, 0},    // (columns + 2) x 2: one byte more than 4 GiB can address
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cols);
        EXPECT_EQ(GlyphonCreateWindow(c.cols, c.rows), 0);
    }
    EXPECT_EQ(GlyphonCreateTextWindow(0, 0, 0xFFFFFFFE, "Help", "Some text"), 0);
    const auto lines = testkit_debug_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "\nGlyphonCreateWindow : No memory enough for Text Buffer.\n"),
              5);
    // Each refused record stays in use without a text buffer until it is deleted.
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(TextWindows[n].dwFlags & GLYPHON_WF_IN_USE, GLYPHON_WF_IN_USE);
        EXPECT_EQ(TextWindows[n].pszText, nullptr);
    }
    GlyphonDeleteAllWindows();
}

TEST(GlyphonWindows, PrintingWrapsCutsAndScrolls)
{
    struct Case {
        DWORD cols, rows;
        std::vector<const char*> prints;
        std::vector<std::string> lines;
        DWORD cursor;
    };
    const Case cases[] = {
        {10, 3, {"hello world foo"}, {"hello", "world foo"}, 11 + 9},  // space before world dropped
        {5, 3, {"abcdefgh"}, {"abcde", "fgh"}, 6 + 3},                 // long word cut at line end
        {10, 1, {"first\nsecond"}, {"second"}, 6},                     // one line shows the newest
        {10, 3, {"a\n", "a\n"}, {"a", "a"}, 2 * 11},                   // cursor starts line 2
        {5, 2, {"one\ntwo\nthree"}, {"two", "three"}, 6 + 5},          // scrolls for a new line
        {10, 2, {"ab", "cd"}, {"abcd"}, 4},                            // prints go on at the cursor
        {3, 1, {"abcdefghijklmnop"}, {"j"}, 1},                        // cut to the capacity
        {10, 3, {"a  b"}, {"a  b"}, 4},                                // spaces that fit stay
        {0, 3, {"abc"}, {}, 0},                                        // no columns: nothing stored
        {4, 0, {"abc"}, {}, 0},                                        // no lines: nothing stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prints[0]);
        int n = GlyphonCreateWindow(c.cols, c.rows);
        for (const char* text : c.prints)
            GlyphonWindowPrint(n, "%s", text);
        EXPECT_EQ(Lines(n), c.lines);
        EXPECT_EQ(TextWindows[n].dwCursor, c.cursor);
        GlyphonDeleteWindow(n);
    }
}

TEST(GlyphonWindows, PrintFormatsButLiteralTextsStayLiteral)
{
    int n = GlyphonCreateWindow(40, 3);
    GlyphonWindowPrint(n, "%d-%s", 5, "x");
    EXPECT_EQ(Lines(n), std::vector<std::string>{"5-x"});
    GlyphonClearWindow(n);
    EXPECT_EQ(TextWindows[n].dwCursor, 0u);
    EXPECT_TRUE(Lines(n).empty());
    GlyphonWindowWrite(n, "50% %s %d");
    EXPECT_EQ(Lines(n), std::vector<std::string>{"50% %s %d"});

    int t = GlyphonCreateTextWindow(10, 10, 40, "100% %s", "Body %d%%");
    EXPECT_STREQ(TextWindows[t].pszTitleLeft, "100% %s");
    EXPECT_EQ(Lines(t), std::vector<std::string>{"Body %d%%"});
    // Printing into a free record does nothing.
    GlyphonDeleteWindow(t);
    GlyphonWindowPrint(t, "x");
    EXPECT_EQ(TextWindows[t].pszText, nullptr);
}

TEST(GlyphonWindows, CreateTextWindowShowsWhatItWasGiven)
{
    struct Case {
        const char* title;
        const char* text;
        int result;
        DWORD lines, shown;
        D3DCOLOR window;
    };
    const Case cases[] = {
        {"Help", "Some text", 1, 50, GLYPHON_WF_BODY | GLYPHON_WF_TITLE, 0xE02030FF},
        {"Help", nullptr, 1, 50, GLYPHON_WF_TITLE, 0xE02030FF},
        {nullptr, "Some text", 1, 1, GLYPHON_WF_BODY, 0xE02020B0},
        {nullptr, nullptr, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int n = GlyphonCreateTextWindow(10, 20, 30, c.title, c.text);
        if (c.result < 0) {
            EXPECT_EQ(n, -1);
            continue;
        }
        const TextWindow& w = TextWindows[n];
        EXPECT_EQ(w.dwLines, c.lines);
        EXPECT_EQ(w.dwFlags & (GLYPHON_WF_BODY | GLYPHON_WF_TITLE), c.shown);
        EXPECT_TRUE(w.dwFlags & GLYPHON_WF_AUTO_SIZE);
        EXPECT_EQ(w.dwWindowColour, c.window);
        EXPECT_FLOAT_EQ(w.fPosX, 64.0f);
        EXPECT_FLOAT_EQ(w.fPosY, 96.0f);
        if (c.title) {
            EXPECT_EQ(w.fTitleScale, 0.6f);
            EXPECT_EQ(w.dwTitleBarColour, 0xE02020B0u);
        }
        GlyphonDeleteWindow(n);
    }
}

TEST(GlyphonWindows, AutoSizeFollowsTitleAndText)
{
    int n = GlyphonCreateWindow(20, 5);
    // Ten spaces at title scale 1 measure exactly 100.
    GlyphonSetWindowTitle(n, 0xFF000000, 1.0f, 0xFFFFFFFF, "          ", 0xFFFFFFFF, "");
    GlyphonSetWindowFlags(n, GLYPHON_AUTO_SIZE);
    EXPECT_FLOAT_EQ(TextWindows[n].fWidth, 126.0f);
    EXPECT_FLOAT_EQ(TextWindows[n].fHeight, 16 + 29 * 0.5f);

    GlyphonWindowPrint(n, "a\nb");   // two lines now, and auto-size follows every print
    EXPECT_FLOAT_EQ(TextWindows[n].fHeight, 2 * 29 * 0.5f + 16);
    GlyphonSetWindowFlags(n, GLYPHON_HIDE_TITLE);
    GlyphonAdjustWindowSize(n, GLYPHON_ADJUST_WIDTH);
    // The wider line sets the width.
    EXPECT_FLOAT_EQ(TextWindows[n].fWidth, 0.5f * 255 * GlyphonLargeFont.w['b'] + 14);
    GlyphonSetWindow(n, 0, 0, -1.0f, 0, 0, 1, 1);
    GlyphonAdjustWindowSize(n, GLYPHON_ADJUST_HEIGHT);
    EXPECT_FLOAT_EQ(TextWindows[n].fHeight, 2 * 12 + 16.0f);
    EXPECT_FLOAT_EQ(TextWindows[n].fWidth, 6.4f);   // width untouched in height mode
}

TEST(GlyphonWindows, SetWindowMarksOnlyRealChanges)
{
    int n = GlyphonCreateWindow(10, 1);
    auto set = [n](D3DCOLOR wc, D3DCOLOR tc, float s, float x, float y, float w, float h) {
        TextWindows[n].bNeedsUpdate = 0;
        GlyphonSetWindow(n, wc, tc, s, x, y, w, h);
        return TextWindows[n].bNeedsUpdate;
    };
    set(1, 2, 0.5f, 10, 20, 30, 40);
    EXPECT_EQ(set(1, 2, 0.5f, 10, 20, 30, 40), 0);
    EXPECT_EQ(set(9, 2, 0.5f, 10, 20, 30, 40), 1);
    EXPECT_EQ(set(9, 9, 0.5f, 10, 20, 30, 40), 1);
    EXPECT_EQ(set(9, 9, 0.6f, 10, 20, 30, 40), 1);
    EXPECT_EQ(set(9, 9, 0.6f, 11, 20, 30, 40), 1);
    EXPECT_EQ(set(9, 9, 0.6f, 11, 21, 30, 40), 1);
    EXPECT_EQ(set(9, 9, 0.6f, 11, 21, 31, 40), 1);
    EXPECT_EQ(set(9, 9, 0.6f, 11, 21, 31, 41), 1);
    EXPECT_FLOAT_EQ(TextWindows[n].fHeight, 41 * 4.8f);
}

TEST(GlyphonWindows, FlagCommands)
{
    int n = GlyphonCreateWindow(10, 1);
    GlyphonSetWindowFlags(n, GLYPHON_SHOW_BODY | GLYPHON_HIDE_BODY | GLYPHON_PLAIN_FRAME);
    EXPECT_EQ(TextWindows[n].dwFlags, 0x01u | 0x04u | 0x80u);   // hide wins over show
    GlyphonSetWindowFlags(n, GLYPHON_OPAQUE | GLYPHON_NO_FRAME | GLYPHON_HIDE_TITLE);
    EXPECT_EQ(TextWindows[n].dwFlags, 0x01u | 0x10u | 0x20u | 0x80u);
    TextWindows[n].bNeedsUpdate = 0;
    GlyphonSetWindowFlags(n, GLYPHON_SHOW_BODY);   // body visibility needs no rebuild
    EXPECT_EQ(TextWindows[n].bNeedsUpdate, 0);
    GlyphonSetWindowFlags(n, GLYPHON_SHOW_TITLE);
    EXPECT_EQ(TextWindows[n].bNeedsUpdate, 1);
    // Indices outside the pool are ignored.
    GlyphonSetWindowFlags(MAX_WINDOWS, GLYPHON_SHOW_BODY);
    GlyphonSetWindow(-1, 0, 0, 1, 0, 0, 0, 0);
    GlyphonWindowPrint(MAX_WINDOWS, "x");
    GlyphonDeleteWindow(-1);
}

}   // namespace
