// Layout, hit testing and drawing of the window's menu bar and its pop-ups. Positions
// are in the coordinates of mouse events: client pixels in a window (the bar lies above
// the client area, at negative y), mode pixels on a full screen (the bar lies over the
// top of the picture).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win32/win32.h"

// [SECTION] Metrics
constexpr int W32_MENU_TITLE_PAD = 6;       // each side of a bar title's text
constexpr int W32_MENU_BORDER = 3;          // pop-up frame: a 2-pixel raised edge and a margin
constexpr int W32_MENU_ITEM_HEIGHT = 18;    // one text item of a pop-up
constexpr int W32_MENU_SEPARATOR_HEIGHT = 8;
constexpr int W32_MENU_CHECK_WIDTH = 18;    // check-mark column, left of the text
constexpr int W32_MENU_ARROW_WIDTH = 18;    // sub-menu arrow column, right of everything
constexpr int W32_MENU_ACCEL_GAP = 24;      // between the text and the accelerator column

constexpr uint32_t W32_MENU_FACE = 0xC0C0C0;        // classic face colour
constexpr uint32_t W32_MENU_LIGHT = 0xFFFFFF;       // lit edge, grayed text's emboss
constexpr uint32_t W32_MENU_SHADOW = 0x808080;      // shaded edge, grayed text
constexpr uint32_t W32_MENU_DARK = 0x000000;        // outer shaded edge
constexpr uint32_t W32_MENU_TEXT = 0x000000;
constexpr uint32_t W32_MENU_HIGHLIGHT = 0x000080;   // item under the pointer or the keys
constexpr uint32_t W32_MENU_HIGHLIGHT_TEXT = 0xFFFFFF;

// Where menus may be drawn.
struct W32MenuSurface {
    int barTop;                     // the bar's top edge
    RECT bounds;                    // pop-ups are kept inside when they fit
};

struct W32BarLayout {
    RECT bar;                       // the whole bar
    std::vector<RECT> titles;       // one per item of the bar
};

struct W32PopupLayout {
    HMENU menu;
    RECT frame;                     // the pop-up with its border
    std::vector<RECT> items;        // one per item
    int textLeft;                   // where the item text starts
    int accelRight;                 // where the right-aligned accelerator column ends
};

// An item's text split at its tab, with the mnemonic: the label with "&x" shown as an
// underlined x and "&&" as "&".
struct W32ItemText {
    std::string label;              // without ampersands
    int mnemonicIndex;              // index into label of the underlined character, -1 none
    std::string accelerator;        // after the tab, "" for none
};
W32ItemText w32_item_text(const std::string& text);

// [SECTION] Layout and hit testing
W32BarLayout w32_layout_bar(HMENU bar, const W32MenuSurface& surface, int width);
// A pop-up opened below a bar title, kept inside the surface.
W32PopupLayout w32_layout_popup_below(HMENU menu, const RECT& title, const W32MenuSurface& surface);
// A sub-menu beside item `item` of `parent`: to its right, or to its left when it would
// leave the surface on the right.
W32PopupLayout w32_layout_submenu(HMENU menu, const W32PopupLayout& parent, int item,
                                  const W32MenuSurface& surface);
// The title or item under a point, or -1.
int w32_hit_bar(const W32BarLayout& layout, POINT point);
int w32_hit_popup(const W32PopupLayout& layout, POINT point);

// [SECTION] Drawing
struct W32MenuPicture {
    int x, y;                       // top-left, in surface coordinates
    int width, height;              // pixels
    std::vector<uint32_t> pixels;   // XRGB8888, width * height
};
// highlighted: the highlighted title or item, -1 none.
W32MenuPicture w32_draw_bar(HMENU bar, const W32BarLayout& layout, int highlighted);
W32MenuPicture w32_draw_popup(const W32PopupLayout& layout, int highlighted);
