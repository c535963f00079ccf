// The window's menu bar: layout, hit testing, drawing, the keys and clicks of the menu
// loop, and the messages one open, choose and close sends.
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "video/headless/headless.h"
#include "win32/w32_font.h"
#include "win32/w32_menu_loop.h"
#include "win32/w32_state.h"
#include "win32_test_support.h"

namespace {

// The ids are distinct across all the menus, so a chosen id names one item. None of them is 0,
// because the tracker reports 0 when nothing was chosen.
constexpr UINT kOpen = 101, kExit = 102, kDeep = 103, kHal = 201, kRef = 202, kSw = 203;

// File: Open (accelerator), separator, Exit (checked, accelerator), More (sub-menu with
// Deep). Devices: HAL, REF, SW (grayed).
struct TestBar {
    // The tests address items by position as well as by id. In file, Open is 0, the separator 1,
    // Exit 2 and More 3; in devices, HAL is 0, REF 1 and SW 2. Adding an item in the middle of a
    // menu shifts the indexes used below.
    HWND hwnd;
    HMENU bar, file, more, devices;
};

TestBar make_bar_window()
{
    TestBar b{make_active_window(), CreateMenu(), CreatePopupMenu(), CreatePopupMenu(),
              CreatePopupMenu()};
    AppendMenuA(b.file, MF_STRING, kOpen, "&Open\tCtrl+O");
    AppendMenuA(b.file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(b.file, MF_STRING | MF_CHECKED, kExit, "E&xit\tAlt+F4");
    AppendMenuA(b.more, MF_STRING, kDeep, "&Deep");
    // For an MF_POPUP item the third argument carries the sub-menu's handle instead of a command
    // id.
    AppendMenuA(b.file, MF_POPUP, (UINT_PTR)b.more, "&More");
    AppendMenuA(b.devices, MF_STRING, kHal, "&HAL");
    AppendMenuA(b.devices, MF_STRING, kRef, "&REF");
    AppendMenuA(b.devices, MF_STRING | MF_GRAYED, kSw, "&SW");
    AppendMenuA(b.bar, MF_POPUP, (UINT_PTR)b.file, "&File");
    AppendMenuA(b.bar, MF_POPUP, (UINT_PTR)b.devices, "&Devices");
    SetMenu(b.hwnd, b.bar);
    // Creating the window and attaching the menu may leave messages in the record. Dropping them
    // here lets the tests count only what their own input causes.
    testkit_clear_recorded();
    return b;
}

// Measures every character it is given, so callers pass the label as it appears on screen, without
// the "&" and without the tab and accelerator.
int text_width(const char* text)
{
    return w32_font_text_width(text, (int)strlen(text));
}

// Works for the bar's negative coordinates too: a strip from -20 to 0 gives -10. Division
// truncates toward zero, so a strip only one pixel high from -1 to 0 would give 0 and miss it.
POINT centre(const RECT& r)
{
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A picture stores its rows from its own top-left corner, which lies at p.x, p.y on the surface,
// so that origin is subtracted first. There is no bounds check: a point above the picture would
// turn into a huge index through the size_t cast.
uint32_t picture_at(const W32MenuPicture& p, int x, int y)   // surface coordinates
{
    return p.pixels[(size_t)(y - p.y) * p.width + (x - p.x)];
}

// Counts exact matches, with the right and bottom edges excluded as in any RECT. The rectangle
// must lie wholly inside the picture, since picture_at does not check.
int count_in(const W32MenuPicture& p, const RECT& r, uint32_t colour)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++)
            n += picture_at(p, x, y) == colour;
    return n;
}

}  // namespace

// [SECTION] Layout and hit testing

TEST(Win32MenuBar, BarKeepsTheClientSizeAndReachesTheBackend)
{
    const TestBar b = make_bar_window();
    RECT client;
    GetClientRect(b.hwnd, &client);
    const HeadlessState& hl = headless_state();
    // The bar must not take its height out of the client area: the backend gets the full client
    // size and the bar as a separate strip above it, at negative y.
    EXPECT_EQ(hl.clientWidth, client.right);
    EXPECT_EQ(hl.clientHeight, client.bottom);
    EXPECT_EQ(hl.menuBar.width, client.right);
    EXPECT_EQ(hl.menuBar.height, W32_CY_MENU);
    EXPECT_EQ(hl.menuBar.y, -W32_CY_MENU);
    // With no pop-up open in a window, the bar is shown by its own strip and needs no layer.
    EXPECT_TRUE(hl.layers.empty());
    SetMenu(b.hwnd, nullptr);
    EXPECT_EQ(headless_state().menuBar.height, 0);
}

TEST(Win32MenuBar, LayoutPlacesTitlesPopupsColumnsAndSubmenus)
{
    const TestBar b = make_bar_window();
    // Surface coordinates are client coordinates: y 0 is the first client row, and the bar
    // occupies the rows from -W32_CY_MENU up to 0. The first member is the bar's top, the second
    // the area the menus may cover.
    const W32MenuSurface surface{-W32_CY_MENU, RECT{0, -W32_CY_MENU, 640, 480}};
    const W32BarLayout bar = w32_layout_bar(b.bar, surface, 640);
    ASSERT_EQ(bar.titles.size(), 2u);
    EXPECT_EQ(bar.titles[0].left, 0);
    // The width is measured from "File", not "&File", because the mnemonic marker takes no room.
    // The padding counts once on each side.
    EXPECT_EQ(bar.titles[0].right - bar.titles[0].left, text_width("File") + 2 * W32_MENU_TITLE_PAD);
    // Titles touch with no gap, so a pointer moving along them never falls between two titles.
    EXPECT_EQ(bar.titles[1].left, bar.titles[0].right);
    EXPECT_EQ(bar.titles[1].top, -W32_CY_MENU);
    EXPECT_EQ(bar.titles[1].bottom, 0);

    const W32PopupLayout file = w32_layout_popup_below(b.file, bar.titles[0], surface);
    EXPECT_EQ(file.frame.left, 0);
    // The title's bottom edge is 0 and is excluded from the title, so the pop-up starts on the
    // very next row.
    EXPECT_EQ(file.frame.top, 0);
    ASSERT_EQ(file.items.size(), 4u);
    EXPECT_EQ(file.items[0].top, W32_MENU_BORDER);
    EXPECT_EQ(file.items[1].bottom - file.items[1].top, W32_MENU_SEPARATOR_HEIGHT);
    EXPECT_EQ(file.items[2].bottom - file.items[2].top, W32_MENU_ITEM_HEIGHT);
    // Open, Exit and More have the full item height and the separator its own, with a border above
    // and below.
    EXPECT_EQ(file.frame.bottom, 3 * W32_MENU_ITEM_HEIGHT + W32_MENU_SEPARATOR_HEIGHT + 2 * W32_MENU_BORDER);
    // The accelerator column ends after the widest label, the gap and the widest
    // accelerator; the arrow column and the border follow.
    EXPECT_EQ(file.textLeft, W32_MENU_BORDER + W32_MENU_CHECK_WIDTH);
    // Each column is as wide as its widest entry, whichever item that comes from: here the label
    // is Open's and the accelerator is Exit's.
    EXPECT_EQ(file.accelRight, file.textLeft + text_width("Open") + W32_MENU_ACCEL_GAP + text_width("Alt+F4"));
    EXPECT_EQ(file.frame.right, file.accelRight + W32_MENU_ARROW_WIDTH + W32_MENU_BORDER);
    const W32PopupLayout devices = w32_layout_popup_below(b.devices, bar.titles[1], surface);
    EXPECT_EQ(devices.frame.left, bar.titles[1].left);
    // No item of this menu has an accelerator, so the gap is left out as well and the column ends
    // right after the widest label.
    EXPECT_EQ(devices.accelRight, devices.textLeft + text_width("HAL"));

    // A sub-menu lines its first item up with its parent item, overlapping the frames;
    // without room on the right it opens on the left.
    const W32PopupLayout more = w32_layout_submenu(b.more, file, 3, surface);
    // The argument 3 is the position of More in its parent. The two frames share one border's
    // width, so no strip of client area shows between them.
    EXPECT_EQ(more.frame.left, file.frame.right - W32_MENU_BORDER);
    EXPECT_EQ(more.items[0].top, file.items[3].top);
    const RECT farTitle{400, -W32_CY_MENU, 440, 0};
    // The File pop-up starts at 0, so its right edge equals its width. Placed at 400 it ends 10
    // pixels before this surface does: it fits, but the sub-menu beside it does not.
    const W32MenuSurface narrow{-W32_CY_MENU, RECT{0, -W32_CY_MENU, 400 + file.frame.right + 10, 480}};
    const W32PopupLayout farFile = w32_layout_popup_below(b.file, farTitle, narrow);
    ASSERT_EQ(farFile.frame.left, 400);
    const W32PopupLayout left = w32_layout_submenu(b.more, farFile, 3, narrow);
    // The overlap is mirrored: the sub-menu's right border now lies on the parent's left border.
    EXPECT_EQ(left.frame.right, farFile.frame.left + W32_MENU_BORDER);
    EXPECT_EQ(left.items[0].top, farFile.items[3].top);

    // A pop-up that would leave the surface at the bottom moves up into it.
    const W32MenuSurface low{-W32_CY_MENU, RECT{0, -W32_CY_MENU, 640, 60}};
    const W32PopupLayout moved = w32_layout_popup_below(b.file, bar.titles[0], low);
    EXPECT_EQ(moved.frame.bottom, 60);
    // The item rectangles must move along with the frame, because hit testing and drawing both
    // read them.
    EXPECT_EQ(moved.items[0].top, moved.frame.top + W32_MENU_BORDER);
}

TEST(Win32MenuBar, HitTestingFindsTitlesAndItems)
{
    const TestBar b = make_bar_window();
    const W32MenuSurface surface{-W32_CY_MENU, RECT{0, -W32_CY_MENU, 640, 480}};
    const W32BarLayout bar = w32_layout_bar(b.bar, surface, 640);
    const W32PopupLayout file = w32_layout_popup_below(b.file, bar.titles[0], surface);
    // Each point goes through both hit tests, and -1 means a miss. A point on the bar must
    // therefore also miss the pop-up, and the other way round, which catches edges that overlap by
    // a pixel.
    struct Case {
        POINT point;
        int title, item;
    } cases[] = {
        {{0, -W32_CY_MENU}, 0, -1},                             // the bar's first pixel
        {{bar.titles[1].left, -1}, 1, -1},                      // second title's first column
        {{bar.titles[1].right, -10}, -1, -1},                   // after the last title
        {{5, W32_MENU_BORDER}, -1, 0},                          // first item, inside the border
        {centre(file.items[1]), -1, 1},                         // the separator is an item
        {centre(file.items[3]), -1, 3},
        {{1, 1}, -1, -1},                                       // the pop-up's border
        {{file.frame.right, centre(file.items[0]).y}, -1, -1},  // beside the pop-up
    };
    for (const Case& c : cases) {
        EXPECT_EQ(w32_hit_bar(bar, c.point), c.title) << c.point.x << "," << c.point.y;
        EXPECT_EQ(w32_hit_popup(file, c.point), c.item) << c.point.x << "," << c.point.y;
    }
}

TEST(Win32MenuBar, ItemTextSplitsAtTheTabAndUnderlinesTheMnemonic)
{
    // The mnemonic is an index into the finished label, not into the raw text, and -1 means none.
    // In "&&&Both" the first two characters become one literal "&" and the third marks the B,
    // which is then at index 1 of "&Both". A marker with nothing after it stays as text.
    struct Case {
        const char* text;
        const char* label;
        int mnemonic;
        const char* accelerator;
    } cases[] = {
        {"E&xit\tAlt+F4", "Exit", 1, "Alt+F4"},
        {"Save && Quit", "Save & Quit", -1, ""},
        {"&&&Both", "&Both", 1, ""},
        {"Trailing&", "Trailing&", -1, ""},
    };
    for (const Case& c : cases) {
        const W32ItemText t = w32_item_text(c.text);
        EXPECT_EQ(t.label, c.label) << c.text;
        EXPECT_EQ(t.mnemonicIndex, c.mnemonic) << c.text;
        EXPECT_EQ(t.accelerator, c.accelerator) << c.text;
    }
}

// [SECTION] Drawing

TEST(Win32MenuBar, PopupShowsChecksGrayedItemsSeparatorsArrowsAndTheHighlight)
{
    const TestBar b = make_bar_window();
    const W32MenuSurface surface{-W32_CY_MENU, RECT{0, -W32_CY_MENU, 640, 480}};
    const W32BarLayout bar = w32_layout_bar(b.bar, surface, 640);
    const W32PopupLayout file = w32_layout_popup_below(b.file, bar.titles[0], surface);
    // The second argument is the position of the highlighted item, here Open; -1 highlights none.
    const W32MenuPicture p = w32_draw_popup(file, 0);
    ASSERT_EQ(p.width, file.frame.right - file.frame.left);

    // Keeps the item's rows and replaces its horizontal range, so that one column of one item can
    // be counted alone.
    auto column = [](const RECT& item, int left, int right) {
        return RECT{left, item.top, right, item.bottom};
    };
    // Only left and right are used; the rows come from the item given to column.
    const RECT checkColumn{W32_MENU_BORDER, 0, file.textLeft, 0};
    // The raised edge: lit inside the top-left, dark outside the bottom-right.
    EXPECT_EQ(picture_at(p, 1, 1), W32_MENU_LIGHT);
    // The picture's size serves as a surface coordinate here, which holds only because the File
    // pop-up's frame starts at 0, 0.
    EXPECT_EQ(picture_at(p, p.width - 1, p.height - 1), W32_MENU_DARK);
    // Highlighted item: the dark band with light text; the others on the face.
    EXPECT_GT(count_in(p, file.items[0], W32_MENU_HIGHLIGHT), 100);
    // The text counts are lower bounds, not exact figures, so they do not depend on the precise
    // shape of the glyphs.
    EXPECT_GT(count_in(p, file.items[0], W32_MENU_HIGHLIGHT_TEXT), 5);
    // A check mark only beside the checked item.
    EXPECT_GT(count_in(p, column(file.items[2], checkColumn.left, checkColumn.right), W32_MENU_TEXT), 10);
    // More is neither checked nor highlighted, so a single text-coloured pixel in this column
    // would be a stray mark.
    EXPECT_EQ(count_in(p, column(file.items[3], checkColumn.left, checkColumn.right), W32_MENU_TEXT), 0);
    // The accelerator ends at its column's right edge; the arrow only on the sub-menu item.
    EXPECT_GT(count_in(p, column(file.items[2], file.accelRight - 3, file.accelRight), W32_MENU_TEXT), 0);
    // Exit has no sub-menu, so this strip must be empty. It also shows that the accelerator text
    // does not run past its column.
    EXPECT_EQ(count_in(p, column(file.items[2], file.accelRight, file.frame.right - W32_MENU_BORDER), W32_MENU_TEXT), 0);
    EXPECT_GT(count_in(p, column(file.items[3], file.accelRight, file.frame.right - W32_MENU_BORDER), W32_MENU_TEXT), 5);
    // The separator: a shaded line over a lit one.
    EXPECT_GT(count_in(p, file.items[1], W32_MENU_SHADOW), 20);
    EXPECT_GT(count_in(p, file.items[1], W32_MENU_LIGHT), 20);

    // A grayed item: shaded text over a lit copy, no dark text.
    const W32PopupLayout devices = w32_layout_popup_below(b.devices, bar.titles[1], surface);
    // Nothing is highlighted, so the colours counted in SW's row come from the grayed drawing
    // alone.
    const W32MenuPicture d = w32_draw_popup(devices, -1);
    EXPECT_EQ(count_in(d, devices.items[2], W32_MENU_TEXT), 0);
    EXPECT_GT(count_in(d, devices.items[2], W32_MENU_SHADOW), 5);
    EXPECT_GT(count_in(d, devices.items[2], W32_MENU_LIGHT), 5);
    // REF is enabled and serves as the comparison: dark text does appear in this same picture.
    EXPECT_GT(count_in(d, devices.items[1], W32_MENU_TEXT), 5);

    // The bar highlights a title the same way.
    const W32MenuPicture lit = w32_draw_bar(b.bar, bar, 1);
    EXPECT_EQ(count_in(lit, bar.titles[0], W32_MENU_HIGHLIGHT), 0);
    EXPECT_GT(count_in(lit, bar.titles[1], W32_MENU_HIGHLIGHT), 100);
}

// [SECTION] Keys and clicks

TEST(Win32MenuBar, KeysMoveOpenAndChoose)
{
    // A row's title, depth and highlighted are compared only when done is false. In the rows that
    // end the menu these three values are not read.
    struct Case {
        const char* name;
        std::vector<UINT> keys;     // after Alt: the first title highlighted, nothing open
        int title;
        size_t depth;               // open pop-ups
        int highlighted;            // in the innermost pop-up, -1 none
        bool done;
        UINT chosen;
    } cases[] = {
        {"Alt alone", {}, 0, 0, -1, false, 0},
        {"Right moves along the bar", {VK_RIGHT}, 1, 0, -1, false, 0},
        {"Left wraps to the last title", {VK_LEFT}, 1, 0, -1, false, 0},
        {"Down opens on the first item", {VK_DOWN}, 0, 1, 0, false, 0},
        {"Up opens on the last item", {VK_UP}, 0, 1, 3, false, 0},
        {"Down skips the separator", {VK_DOWN, VK_DOWN}, 0, 1, 2, false, 0},
        {"Up wraps", {VK_DOWN, VK_UP}, 0, 1, 3, false, 0},
        {"Right with a pop-up open moves it", {VK_DOWN, VK_RIGHT}, 1, 1, 0, false, 0},
        {"Right opens a sub-menu", {VK_UP, VK_RIGHT}, 0, 2, 0, false, 0},
        {"Left closes the sub-menu", {VK_UP, VK_RIGHT, VK_LEFT}, 0, 1, 3, false, 0},
        {"Enter opens, Enter chooses", {VK_RETURN, VK_RETURN}, 0, 0, -1, true, kOpen},
        {"Enter in a sub-menu chooses", {VK_UP, VK_RIGHT, VK_RETURN}, 0, 0, -1, true, kDeep},
        {"a grayed item is not chosen", {VK_RIGHT, VK_DOWN, VK_UP, VK_RETURN}, 1, 1, 2, false, 0},
        {"Esc closes the pop-up, then the menu", {VK_DOWN, VK_ESCAPE}, 0, 0, -1, false, 0},
        {"Esc at the bar ends", {VK_DOWN, VK_ESCAPE, VK_ESCAPE}, 0, 0, -1, true, 0},
        {"Alt again ends", {VK_DOWN, VK_MENU}, 0, 1, 0, true, 0},
        {"a title's mnemonic opens it", {'D'}, 1, 1, 0, false, 0},
        {"an item's mnemonic chooses it", {'D', 'R'}, 1, 0, -1, true, kRef},
        {"a mnemonic opens a sub-menu", {'F', 'M'}, 0, 2, 0, false, 0},
        {"a grayed mnemonic only highlights", {'D', 'S'}, 1, 1, 2, false, 0},
    };
    // A new window and tracker for each row, so no highlight or open pop-up carries over from the
    // row before.
    for (const Case& c : cases) {
        const TestBar b = make_bar_window();
        W32MenuTracker t;
        ASSERT_TRUE(w32_tracker_begin(t, b.hwnd));
        // Puts the tracker in the state the rows start from, the first title highlighted with no
        // pop-up open, without sending a key.
        t.title = 0;
        for (UINT vk : c.keys)
            if (!t.done)
                w32_tracker_key(t, vk);
        EXPECT_EQ(t.done, c.done) << c.name;
        EXPECT_EQ(t.chosen, c.chosen) << c.name;
        if (!c.done) {
            EXPECT_EQ(t.title, c.title) << c.name;
            EXPECT_EQ(t.open.size(), c.depth) << c.name;
            // The highlight list runs parallel to the open pop-ups, its last entry belonging to
            // the innermost one. Calling back() with nothing open would be undefined, hence the
            // test for empty.
            EXPECT_EQ(t.open.empty() ? -1 : t.highlight.back(), c.highlighted) << c.name;
        }
        DestroyWindow(b.hwnd);
    }
}

TEST(Win32MenuBar, PointerSwitchesPopupsOpensSubmenusAndChooses)
{
    const TestBar b = make_bar_window();
    W32MenuTracker t;
    ASSERT_TRUE(w32_tracker_begin(t, b.hwnd));
    const POINT file = centre(t.barLayout.titles[0]), devices = centre(t.barLayout.titles[1]);
    w32_tracker_mouse(t, VIDEO_EVENT_MOUSE_DOWN, file);
    // Releasing the button on the title that was just pressed must leave its pop-up open, so that
    // a plain click opens a menu.
    w32_tracker_mouse(t, VIDEO_EVENT_MOUSE_UP, file);
    ASSERT_EQ(t.open.size(), 1u);
    EXPECT_EQ(t.open[0].menu, b.file);
    // Moving across the titles switches pop-ups; hovering a sub-menu item opens it.
    w32_tracker_mouse(t, VIDEO_EVENT_MOUSE_MOVE, devices);
    // The size stays 1: the Devices pop-up replaces the File one and is not stacked on it. No
    // button is held during the move.
    ASSERT_EQ(t.open.size(), 1u);
    EXPECT_EQ(t.open[0].menu, b.devices);
    // File has to be open again before the next line, which takes the More item from open[0].
    w32_tracker_mouse(t, VIDEO_EVENT_MOUSE_MOVE, file);
    w32_tracker_mouse(t, VIDEO_EVENT_MOUSE_MOVE, centre(t.open[0].items[3]));
    ASSERT_EQ(t.open.size(), 2u);
    EXPECT_EQ(t.open[1].menu, b.more);
    // Back on another item of the parent: the sub-menu closes.
    w32_tracker_mouse(t, VIDEO_EVENT_MOUSE_MOVE, centre(t.open[0].items[0]));
    EXPECT_EQ(t.open.size(), 1u);
    // The parent's highlight follows the pointer from More to Open when the sub-menu closes.
    EXPECT_EQ(t.highlight[0], 0);
    // A click on a separator or the border does nothing; on an item it chooses.
    w32_tracker_mouse(t, VIDEO_EVENT_MOUSE_UP, centre(t.open[0].items[1]));
    // The File pop-up starts at 0, 0, so this point falls on its border, inside the frame but on
    // no item.
    w32_tracker_mouse(t, VIDEO_EVENT_MOUSE_UP, POINT{1, 1});
    EXPECT_FALSE(t.done);
    // More closed when the pointer went to Open, so it is hovered again; otherwise there would be
    // no open[1] for the next line.
    w32_tracker_mouse(t, VIDEO_EVENT_MOUSE_MOVE, centre(t.open[0].items[3]));
    // The release alone chooses the item; no press came before it in the sub-menu.
    w32_tracker_mouse(t, VIDEO_EVENT_MOUSE_UP, centre(t.open[1].items[0]));
    EXPECT_TRUE(t.done);
    EXPECT_EQ(t.chosen, kDeep);

    // A click outside the menus, or on the open title, closes without a command.
    for (POINT closing : {POINT{600, 400}, file}) {
        // Beginning again must reset the tracker: done was true and chosen held kDeep from the
        // steps above, and both are checked again below.
        ASSERT_TRUE(w32_tracker_begin(t, b.hwnd));
        w32_tracker_mouse(t, VIDEO_EVENT_MOUSE_DOWN, file);
        // The press itself closes the menu, without waiting for the release.
        w32_tracker_mouse(t, VIDEO_EVENT_MOUSE_DOWN, closing);
        EXPECT_TRUE(t.done);
        EXPECT_EQ(t.chosen, 0u);
    }
    // Esc after a click closes everything at once.
    ASSERT_TRUE(w32_tracker_begin(t, b.hwnd));
    w32_tracker_mouse(t, VIDEO_EVENT_MOUSE_DOWN, devices);
    w32_tracker_key(t, VK_ESCAPE);
    // A menu opened by key needs two presses of Esc, the first only returning to the bar. After a
    // click one is enough.
    EXPECT_TRUE(t.done);
}

// [SECTION] The loop and its messages

TEST(Win32MenuBar, OneOpenChooseAndCloseSendsTheMessagesInOrder)
{
    const TestBar b = make_bar_window();
    // Serves only to find out where the titles and items will be. It receives no input, and it
    // must send no menu messages either, since exactly one WM_ENTERMENULOOP is expected below.
    W32MenuTracker layout;
    ASSERT_TRUE(w32_tracker_begin(layout, b.hwnd));
    const POINT devices = centre(layout.barLayout.titles[1]);
    const W32PopupLayout popup = w32_layout_popup_below(b.devices, layout.barLayout.titles[1], layout.surface);
    const POINT ref = centre(popup.items[1]);
    // All the input is queued before the pump, because the menu loop runs inside testkit_pump and
    // the test gets no turn until that returns.
    testkit_mouse(VIDEO_EVENT_MOUSE_DOWN, devices.x, devices.y);
    testkit_mouse(VIDEO_EVENT_MOUSE_UP, devices.x, devices.y);
    testkit_mouse(VIDEO_EVENT_MOUSE_MOVE, ref.x, ref.y);
    testkit_mouse(VIDEO_EVENT_MOUSE_DOWN, ref.x, ref.y);
    testkit_mouse(VIDEO_EVENT_MOUSE_UP, ref.x, ref.y);
    testkit_pump();

    // Keeps the first occurrence of each message. WM_MENUSELECT arrives several times, and without
    // this its repeats would blur the order being checked.
    std::vector<UINT> firsts;
    for (UINT id : recorded_among({WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT,
                                   WM_EXITMENULOOP, WM_COMMAND}))
        if (std::find(firsts.begin(), firsts.end(), id) == firsts.end())
            firsts.push_back(id);
    EXPECT_EQ(firsts, (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP,
                                         WM_MENUSELECT, WM_EXITMENULOOP, WM_COMMAND}));
    EXPECT_EQ(recorded(WM_ENTERMENULOOP).size(), 1u);
    const auto popups = recorded(WM_INITMENUPOPUP);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].wParam, (WPARAM)b.devices);
    // The low word is the position of Devices on the bar; the high word is 0 because this is not
    // the window menu.
    EXPECT_EQ(popups[0].lParam, MAKELPARAM(1, 0));
    // The title, then the item under the pointer, then the close.
    const auto selects = recorded(WM_MENUSELECT);
    // Pressing and releasing on REF sends no further selection, because the move had already
    // highlighted it.
    ASSERT_EQ(selects.size(), 3u);
    // An entry that opens a pop-up is reported by its position, here 1, while a plain item such as
    // REF below is reported by its command id. The lParam is the menu that contains the entry.
    EXPECT_EQ(selects[0].wParam, MAKEWPARAM(1, MF_POPUP | MF_HILITE | MF_MOUSESELECT));
    EXPECT_EQ(selects[0].lParam, (LPARAM)b.bar);
    EXPECT_EQ(selects[1].wParam, MAKEWPARAM(kRef, MF_HILITE | MF_MOUSESELECT));
    EXPECT_EQ(selects[1].lParam, (LPARAM)b.devices);
    // Flags of 0xFFFF together with a null menu are how Windows reports that the menu has closed.
    EXPECT_EQ(selects[2].wParam, MAKEWPARAM(0, 0xFFFF));
    EXPECT_EQ(selects[2].lParam, 0);
    const auto commands = recorded(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    // A high word of 0 marks a command from a menu; an accelerator would give 1.
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(kRef, 0));
    // The clicks went to the menus, not to the client area; nothing stays drawn over it.
    EXPECT_TRUE(recorded(WM_LBUTTONDOWN).empty());
    EXPECT_TRUE(headless_state().layers.empty());
}

TEST(Win32MenuBar, ClosingEndsTheLoopAndKeepsWhatTheWindowHad)
{
    // The input function only queues events; the menu loop consumes them later, in testkit_pump.
    struct Case {
        const char* name;
        std::function<void(const TestBar&)> input;
    } cases[] = {
        {"Esc twice after Alt and Down",
         [](const TestBar&) {
             testkit_key(VK_MENU);
             testkit_key(VK_DOWN);
             testkit_key(VK_ESCAPE);
             // The first Esc closes the pop-up that Down opened, and only the second leaves the
             // bar.
             testkit_key(VK_ESCAPE);
         }},
        {"Esc after a click on a title",
         [](const TestBar&) {
             // The negative y is in the bar's strip above the client area, and x 10 is in the
             // first title, which starts at 0.
             testkit_mouse(VIDEO_EVENT_MOUSE_DOWN, 10, -10);
             testkit_key(VK_ESCAPE);
         }},
        {"no more input can arrive", [](const TestBar&) { testkit_key(VK_F10); }},
        {"the window loses the focus",
         [](const TestBar&) {
             testkit_key(VK_MENU);
             // The loop must end without any key or click, because a window that has lost the
             // focus gets no more keys.
             testkit_input(VideoEvent{VIDEO_EVENT_FOCUS_LOST, 0, false, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        const TestBar b = make_bar_window();
        RECT before;
        GetClientRect(b.hwnd, &before);
        c.input(b);
        // Returns only once the menu loop has ended, so a case that fails to close would hang here
        // and not reach the checks.
        testkit_pump();
        EXPECT_EQ(recorded(WM_ENTERMENULOOP).size(), 1u) << c.name;
        // Paired with the check above: a program that pauses on entry relies on exactly one exit
        // to resume.
        EXPECT_EQ(recorded(WM_EXITMENULOOP).size(), 1u) << c.name;
        EXPECT_TRUE(recorded(WM_COMMAND).empty()) << c.name;
        EXPECT_TRUE(recorded(WM_KEYDOWN).empty()) << c.name << ": a key reached the program";
        EXPECT_TRUE(IsWindow(b.hwnd)) << c.name;
        RECT after;
        GetClientRect(b.hwnd, &after);
        // Closing the menu must leave the bar in place and the client height as it was; the next
        // check covers the bar itself.
        EXPECT_EQ(after.bottom, before.bottom) << c.name;
        EXPECT_EQ(headless_state().menuBar.height, W32_CY_MENU) << c.name;
        EXPECT_TRUE(headless_state().layers.empty()) << c.name;
        DestroyWindow(b.hwnd);
        // Drops the messages of the destroyed window, so that the counts of 1 hold for the next
        // case.
        testkit_clear_recorded();
    }
}

TEST(Win32MenuBar, PaintingAndTimersKeepReachingTheWindowWhileTheMenusWait)
{
    // With a virtual clock the test decides when the timer falls due, whatever the speed of the
    // machine.
    testkit_use_virtual_clock(16);
    const TestBar b = make_bar_window();
    ASSERT_TRUE(SetTimer(b.hwnd, 7, 100, nullptr));
    // More than one interval of 100 but less than two, so the timer is already due when the menu
    // opens.
    testkit_advance_clock(150);
    SetWindowPos(b.hwnd, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);  // owes a paint
    // Drops the messages the resize sent at once. The paint and the timer message are still owed
    // and should arrive during the menu loop.
    testkit_clear_recorded();
    testkit_key(VK_MENU);
    testkit_pump();
    // The whole list is compared, so the paint and the timer must each arrive exactly once, in
    // this order, and between entering and leaving the loop.
    EXPECT_EQ(recorded_among({WM_ENTERMENULOOP, WM_PAINT, WM_TIMER, WM_EXITMENULOOP}),
              (std::vector<UINT>{WM_ENTERMENULOOP, WM_PAINT, WM_TIMER, WM_EXITMENULOOP}));
}

TEST(Win32MenuBar, OpenMenusReachTheBackendInAWindowAndOverAFullScreen)
{
    const TestBar b = make_bar_window();
    // The tracker is driven directly, without the menu loop, so the pictures can be examined while
    // the menu is still open.
    W32MenuTracker t;
    ASSERT_TRUE(w32_tracker_begin(t, b.hwnd));
    w32_tracker_open_title(t, 1, true);
    // Opening a title changes the tracker; this call is what brings its pictures to the backend.
    w32_tracker_show(t);
    const HeadlessState& hl = headless_state();
    // In a window the bar keeps its strip, with the title highlighted; the pop-up hangs
    // below it over the client area.
    ASSERT_EQ(hl.layers.size(), 1u);
    EXPECT_EQ(hl.layers[0].x, t.barLayout.titles[1].left);
    EXPECT_EQ(hl.layers[0].y, 0);
    // The index is within the bar's own picture: row 5 from its top, one pixel in from the title's
    // left edge.
    EXPECT_EQ(hl.menuBar.pixels[(size_t)5 * hl.menuBar.width + t.barLayout.titles[1].left + 1],
              W32_MENU_HIGHLIGHT);

    // On a full screen the bar lies over the top of the mode's picture, with the pop-up
    // below it.
    video_set_fullscreen(true, 800, 600);
    // The bar's place and the menu area are worked out when tracking begins, so it has to begin
    // again after the change of mode. The bar's top goes from -W32_CY_MENU to 0.
    ASSERT_TRUE(w32_tracker_begin(t, b.hwnd));
    EXPECT_EQ(t.surface.barTop, 0);
    EXPECT_EQ(t.surface.bounds.right, 800);
    w32_tracker_open_title(t, 1, true);
    w32_tracker_show(t);
    // One layer more than in a window, because the bar now needs a layer as well. It comes first
    // and the pop-up second.
    ASSERT_EQ(hl.layers.size(), 2u);
    EXPECT_EQ(hl.layers[0].y, 0);
    EXPECT_EQ(hl.layers[0].width, 800);
    EXPECT_EQ(hl.layers[0].height, W32_CY_MENU);
    // The pop-up starts below the bar, which now covers the top rows of the picture, so its y is
    // no longer 0.
    EXPECT_EQ(hl.layers[1].y, W32_CY_MENU);
    // The mode belongs to the backend and not to this window, so it is put back for whatever test
    // runs next.
    video_set_fullscreen(false, 0, 0);
}

TEST(Win32MenuBar, AMinimisedWindowOpensNoMenu)
{
    const TestBar b = make_bar_window();
    ShowWindow(b.hwnd, SW_MINIMIZE);
    testkit_clear_recorded();
    // SC_KEYMENU with 0 is what Alt alone produces; with a letter it stands for Alt and that
    // letter, and 'd' would otherwise open Devices. SendMessageA returns after the message is
    // handled, so no pump is needed before the check.
    SendMessageA(b.hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
    SendMessageA(b.hwnd, WM_SYSCOMMAND, SC_KEYMENU, 'd');
    EXPECT_TRUE(recorded(WM_ENTERMENULOOP).empty());
}
