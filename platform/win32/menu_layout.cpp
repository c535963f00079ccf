// Layout, hit testing and drawing of the menu bar and pop-ups in the classic look: a
// light face with a thin raised edge, dark text with the mnemonic underlined, check
// marks, grayed items, separators, sub-menu arrows and a dark highlight.
#include <algorithm>

#include "win32/w32_font.h"
#include "win32/w32_menu_layout.h"
#include "win32/w32_state.h"

namespace {

// The test masks one bit, so an item that combines MF_SEPARATOR with other flags still counts.
// Measuring and drawing both ask here, which keeps the row height and the painted line in
// agreement.
bool w32_is_separator(const W32MenuItem& item)
{
    return (item.flags & MF_SEPARATOR) != 0;
}

// Centres one font line in the cell: a cell from 10 to 30 with a 14-pixel line gives 10 + (20 -
// 14) / 2 = 13.
int w32_text_top(const RECT& cell)
{
    return (int)cell.top + ((int)(cell.bottom - cell.top) - w32_font_line_height()) / 2;
}

// A pop-up of the given size at (x, y), moved left and up as far as the surface needs.
RECT w32_place(int x, int y, int width, int height, const W32MenuSurface& surface)
{
    // The far edge is applied first and the near edge last, so a pop-up larger than the surface
    // keeps its left and top visible. With bounds 0 to 640, x = 600 and width 100 give 540, while
    // width 700 gives -60 and then 0.
    x = std::max<int>(std::min<int>(x, surface.bounds.right - width), surface.bounds.left);
    y = std::max<int>(std::min<int>(y, surface.bounds.bottom - height), surface.bounds.top);
    return RECT{x, y, x + width, y + height};
}

// The pop-up's size and item rectangles, with its top-left at the origin.
W32PopupLayout w32_measure_popup(HMENU menu)
{
    W32PopupLayout layout{menu, {0, 0, 0, 0}, {}, 0, 0};
    // An unknown menu is measured as one without items, which still yields a frame with borders
    // and the check and arrow columns.
    const W32Menu* m = w32_menu(menu);
    int labelWidth = 0, accelWidth = 0, height = W32_MENU_BORDER;
    std::vector<int> heights;
    // The conditional yields a temporary copy of the item list, which lives until the loop ends.
    for (const W32MenuItem& item : m ? m->items : std::vector<W32MenuItem>{}) {
        const int h = w32_is_separator(item) ? W32_MENU_SEPARATOR_HEIGHT : W32_MENU_ITEM_HEIGHT;
        const W32ItemText text = w32_item_text(item.text);
        labelWidth = std::max(labelWidth, w32_font_text_width(text.label.data(), (int)text.label.size()));
        accelWidth = std::max(accelWidth, w32_font_text_width(text.accelerator.data(),
                                                              (int)text.accelerator.size()));
        heights.push_back(h);
    }
    // Columns run from left to right: border, check marks, labels, accelerators, arrows, border.
    // The label and accelerator columns are as wide as their widest entry, and the gap between
    // them exists only when some item has an accelerator.
    layout.textLeft = W32_MENU_BORDER + W32_MENU_CHECK_WIDTH;
    layout.accelRight = layout.textLeft + labelWidth + (accelWidth ? W32_MENU_ACCEL_GAP + accelWidth : 0);
    const int width = layout.accelRight + W32_MENU_ARROW_WIDTH + W32_MENU_BORDER;
    // A second pass is needed because each row spans the full width, known only after every item
    // has been measured.
    for (int h : heights) {
        layout.items.push_back(RECT{W32_MENU_BORDER, height, width - W32_MENU_BORDER, height + h});
        height += h;
    }
    layout.frame = RECT{0, 0, width, height + W32_MENU_BORDER};
    return layout;
}

// Works on its own copy of the layout. The shift must be taken before the frame is overwritten, or
// it would be zero and the rows would stay at the origin.
W32PopupLayout w32_popup_at(W32PopupLayout layout, const RECT& frame)
{
    const int dx = frame.left - layout.frame.left, dy = frame.top - layout.frame.top;
    layout.frame = frame;
    for (RECT& r : layout.items)
        r = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    // Both are x positions, so they follow only the horizontal shift; drawing uses them as surface
    // coordinates.
    layout.textLeft += dx;
    layout.accelRight += dx;
    return layout;
}

// Right and bottom edges are outside, so a point on the line shared by two neighbouring rows
// belongs to the lower one only, and an empty rectangle contains nothing.
bool w32_inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

// Splits at the first tab and removes the '&' markers. "Save &As\tF12" gives label "Save As",
// mnemonicIndex 5 and accelerator "F12"; "R&&D" gives "R&D" and index -1.
W32ItemText w32_item_text(const std::string& text)
{
    W32ItemText result{"", -1, ""};
    const size_t tab = text.find('\t');
    const std::string label = text.substr(0, tab);
    if (tab != std::string::npos)
        result.accelerator = text.substr(tab + 1);
    for (size_t i = 0; i < label.size(); i++) {
        // A '&' at the very end has nothing to mark and stays in the label as a plain character.
        if (label[i] == '&' && i + 1 < label.size()) {
            i++;
            // The index is taken before the character is appended, so it counts positions in the
            // stripped label. Only the first marked character is kept; later markers are just
            // removed.
            if (label[i] != '&' && result.mnemonicIndex < 0)
                result.mnemonicIndex = (int)result.label.size();
        }
        result.label += label[i];
    }
    return result;
}

// [SECTION] Layout and hit testing

W32BarLayout w32_layout_bar(HMENU bar, const W32MenuSurface& surface, int width)
{
    W32BarLayout layout{RECT{0, surface.barTop, width, surface.barTop + W32_CY_MENU}, {}};
    const W32Menu* m = w32_menu(bar);
    int x = 0;
    for (const W32MenuItem& item : m ? m->items : std::vector<W32MenuItem>{}) {
        const W32ItemText text = w32_item_text(item.text);
        const int w = w32_font_text_width(text.label.data(), (int)text.label.size()) +
                      2 * W32_MENU_TITLE_PAD;
        // One title is pushed per item, so title indexes equal item indexes. Titles are not cut
        // off at the bar's width.
        layout.titles.push_back(RECT{x, layout.bar.top, x + w, layout.bar.bottom});
        x += w;
    }
    return layout;
}

// The measured frame starts at the origin, so its right and bottom are the size. Near the bottom
// of the surface the pop-up is moved up and may cover the title.
W32PopupLayout w32_layout_popup_below(HMENU menu, const RECT& title, const W32MenuSurface& surface)
{
    const W32PopupLayout measured = w32_measure_popup(menu);
    const int width = measured.frame.right, height = measured.frame.bottom;
    return w32_popup_at(measured, w32_place(title.left, title.bottom, width, height, surface));
}

// The item indexes the parent's rows without a check, so a -1 from w32_hit_popup must not be
// passed in.
W32PopupLayout w32_layout_submenu(HMENU menu, const W32PopupLayout& parent, int item,
                                  const W32MenuSurface& surface)
{
    const W32PopupLayout measured = w32_measure_popup(menu);
    const int width = measured.frame.right, height = measured.frame.bottom;
    const RECT& row = parent.items[(size_t)item];
    // The first item lines up with the parent's item; the frames overlap by the border.
    int x = parent.frame.right - W32_MENU_BORDER;
    // Without room on the right, the sub-menu opens on the parent's left with the same overlap.
    // With a parent from 500 to 600, width 120, border 3 and a right bound of 640, 597 + 120 is
    // too far, so x becomes 500 + 3 - 120 = 383.
    if (x + width > surface.bounds.right)
        x = parent.frame.left + W32_MENU_BORDER - width;
    return w32_popup_at(measured, w32_place(x, row.top - W32_MENU_BORDER, width, height, surface));
}

int w32_hit_bar(const W32BarLayout& layout, POINT point)
{
    for (size_t i = 0; i < layout.titles.size(); i++)
        if (w32_inside(layout.titles[i], point))
            return (int)i;
    return -1;
}

// Separators and grayed rows are reported like any other, so callers must check the item's flags.
// A point on the border gives -1.
int w32_hit_popup(const W32PopupLayout& layout, POINT point)
{
    for (size_t i = 0; i < layout.items.size(); i++)
        if (w32_inside(layout.items[i], point))
            return (int)i;
    return -1;
}

// [SECTION] Drawing

namespace {

// The canvas points into the picture's own pixels, so a copied painter would still draw into the
// original; the helpers take it by reference.
struct W32Painter {
    W32MenuPicture picture;
    W32Canvas canvas;

    W32Painter(const RECT& r)
        : picture{(int)r.left, (int)r.top, (int)(r.right - r.left), (int)(r.bottom - r.top), {}},
          canvas{}
    {
        picture.pixels.assign((size_t)picture.width * picture.height, W32_MENU_FACE);
        // Set only after the pixels are allocated, since the canvas keeps their address.
        canvas = W32Canvas{picture.pixels.data(), picture.width, picture.height,
                           RECT{0, 0, picture.width, picture.height}};
    }

    // Fills a rectangle given in surface coordinates.
    void fill(int64_t left, int64_t top, int64_t right, int64_t bottom, uint32_t xrgb)
    {
        w32_canvas_fill(canvas, left - picture.x, top - picture.y, right - picture.x,
                        bottom - picture.y, xrgb);
    }

    // A label with its mnemonic underlined, its line's top-left at (x, y).
    void label(const W32ItemText& text, int x, int y, uint32_t xrgb)
    {
        w32_font_draw(canvas, x - picture.x, y - picture.y, text.label.data(),
                      (int)text.label.size(), xrgb);
        if (text.mnemonicIndex < 0)
            return;
        // The width of the text before the mnemonic gives the underline's start.
        const int left = x + w32_font_text_width(text.label.data(), text.mnemonicIndex);
        const int width = w32_font_text_width(text.label.data() + text.mnemonicIndex, 1);
        const int underline = y + w32_font_ascent() + 1;
        fill(left, underline, left + width, underline + 1, xrgb);
    }

    // Text right-aligned so that it ends at `right`.
    void right_aligned(const std::string& text, int right, int y, uint32_t xrgb)
    {
        const int width = w32_font_text_width(text.data(), (int)text.size());
        w32_font_draw(canvas, right - width - picture.x, y - picture.y, text.data(),
                      (int)text.size(), xrgb);
    }
};

// A tick 7 pixels wide and 7 high whose top-left is (x, y): each column is 3 pixels
// tall, stepping down along the short stroke, then up along the long one.
void w32_draw_check(W32Painter& p, int x, int y, uint32_t xrgb)
{
    static const int kColumnTops[7] = {2, 3, 4, 3, 2, 1, 0};
    // Column 2 fills rows 4 to 6, the lowest point, and column 6 fills rows 0 to 2.
    for (int c = 0; c < 7; c++)
        p.fill(x + c, y + kColumnTops[c], x + c + 1, y + kColumnTops[c] + 3, xrgb);
}

// A solid triangle pointing right, 4 wide and 7 high, whose top-left is (x, y).
void w32_draw_arrow(W32Painter& p, int x, int y, uint32_t xrgb)
{
    // Each column loses a pixel at both ends: column 0 covers rows 0 to 6, column 3 only row 3.
    for (int c = 0; c < 4; c++)
        p.fill(x + c, y + c, x + c + 1, y + 7 - c, xrgb);
}

// Grayed text: shaded, over a lit copy one pixel down and right.
template <typename Draw>
void w32_draw_grayed(Draw draw, bool highlighted)
{
    // The lit copy must come first so that the shaded text lies on top; on a highlight it is left
    // out.
    if (!highlighted)
        draw(1, W32_MENU_LIGHT);
    draw(0, W32_MENU_SHADOW);
}

}  // namespace

W32MenuPicture w32_draw_bar(HMENU bar, const W32BarLayout& layout, int highlighted)
{
    W32Painter p(layout.bar);
    const W32Menu* m = w32_menu(bar);
    // Stops at the shorter list, in case the menu's item count no longer matches the layout.
    for (size_t i = 0; m && i < layout.titles.size() && i < m->items.size(); i++) {
        const RECT& r = layout.titles[i];
        const bool lit = (int)i == highlighted;
        if (lit)
            p.fill(r.left, r.top, r.right, r.bottom, W32_MENU_HIGHLIGHT);
        const W32ItemText text = w32_item_text(m->items[i].text);
        const int x = r.left + W32_MENU_TITLE_PAD, y = w32_text_top(r);
        if (m->items[i].flags & (MF_GRAYED | MF_DISABLED))
            w32_draw_grayed([&](int d, uint32_t c) { p.label(text, x + d, y + d, c); }, lit);
        else
            p.label(text, x, y, lit ? W32_MENU_HIGHLIGHT_TEXT : W32_MENU_TEXT);
    }
    return p.picture;
}

W32MenuPicture w32_draw_popup(const W32PopupLayout& layout, int highlighted)
{
    W32Painter p(layout.frame);
    const RECT& f = layout.frame;
    // The raised edge: lit top and left inside a face-coloured line, shaded bottom and
    // right inside a dark line.
    p.fill(f.left, f.top, f.right, f.top + 1, W32_MENU_FACE);
    p.fill(f.left, f.top, f.left + 1, f.bottom, W32_MENU_FACE);
    p.fill(f.left + 1, f.top + 1, f.right - 1, f.top + 2, W32_MENU_LIGHT);
    p.fill(f.left + 1, f.top + 1, f.left + 2, f.bottom - 1, W32_MENU_LIGHT);
    // Drawn after the face-coloured lines, so the top-right and bottom-left corner pixels end up
    // dark.
    p.fill(f.left, f.bottom - 1, f.right, f.bottom, W32_MENU_DARK);
    p.fill(f.right - 1, f.top, f.right, f.bottom, W32_MENU_DARK);
    p.fill(f.left + 1, f.bottom - 2, f.right - 1, f.bottom - 1, W32_MENU_SHADOW);
    p.fill(f.right - 2, f.top + 1, f.right - 1, f.bottom - 1, W32_MENU_SHADOW);

    const W32Menu* m = w32_menu(layout.menu);
    for (size_t i = 0; m && i < layout.items.size() && i < m->items.size(); i++) {
        const W32MenuItem& item = m->items[i];
        const RECT& r = layout.items[i];
        if (w32_is_separator(item)) {
            // The two lines meet at the row's middle: a row from 10 to 18 gets shadow at 13 and
            // light at 14. The continue below keeps a separator from ever being highlighted.
            const int y = (r.top + r.bottom) / 2 - 1;
            p.fill(r.left + 1, y, r.right - 1, y + 1, W32_MENU_SHADOW);
            p.fill(r.left + 1, y + 1, r.right - 1, y + 2, W32_MENU_LIGHT);
            continue;
        }
        const bool lit = (int)i == highlighted;
        if (lit)
            p.fill(r.left, r.top, r.right, r.bottom, W32_MENU_HIGHLIGHT);
        const bool grayed = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        const W32ItemText text = w32_item_text(item.text);
        const int y = w32_text_top(r);
        // Centres the 7-pixel marks: a row from 0 to 20 gives 6, so they cover rows 6 to 12.
        const int markTop = (r.top + r.bottom) / 2 - 4;
        // Paints the whole row's content shifted by d, because grayed items may need two passes in
        // which text, accelerator and marks move together.
        auto draw = [&](int d, uint32_t c) {
            p.label(text, layout.textLeft + d, y + d, c);
            if (!text.accelerator.empty())
                p.right_aligned(text.accelerator, layout.accelRight + d, y + d, c);
            if (item.flags & MF_CHECKED)
                w32_draw_check(p, r.left + 6 + d, markTop + d, c);
            if (item.popup)
                w32_draw_arrow(p, r.right - W32_MENU_ARROW_WIDTH / 2 - 2 + d, markTop + d, c);
        };
        if (grayed)
            w32_draw_grayed(draw, lit);
        else
            draw(0, lit ? W32_MENU_HIGHLIGHT_TEXT : W32_MENU_TEXT);
    }
    return p.picture;
}
