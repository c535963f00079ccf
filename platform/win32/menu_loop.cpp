// The modal menu loop of a window's menu bar. DefWindowProcA enters it for Alt, F10,
// Alt+letter and a click on the bar. It sends the messages Windows sends, in its order:
// WM_ENTERMENULOOP, WM_INITMENU, then WM_INITMENUPOPUP before each pop-up opens and
// WM_MENUSELECT for each highlight, then WM_MENUSELECT(0xFFFF), WM_EXITMENULOOP, and
// posts the chosen command's WM_COMMAND. While open it reads the raw input itself, so
// keys and clicks reach the menus and not the program.
//
// Index
//   [SECTION] Helpers
//   [SECTION] Opening, highlighting, choosing
//   [SECTION] Keys
//   [SECTION] Mouse
//   [SECTION] Commands chosen ahead
//   [SECTION] Showing
//   [SECTION] The loop
#include "win32/w32_menu_loop.h"

#include <cctype>

#include "video/screen.h"
#include "win32/internal.h"
#include "win32/w32_state.h"

// [SECTION] Helpers

namespace {

const W32MenuItem* w32_item(HMENU menu, int index)
{
    const W32Menu* m = w32_menu(menu);
    return m && index >= 0 && index < (int)m->items.size() ? &m->items[(size_t)index] : nullptr;
}

int w32_item_count(HMENU menu)
{
    const W32Menu* m = w32_menu(menu);
    return m ? (int)m->items.size() : 0;
}

bool w32_selectable(const W32MenuItem* item)
{
    return item && !(item->flags & MF_SEPARATOR);
}

bool w32_enabled(const W32MenuItem* item)
{
    return item && !(item->flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR));
}

// The next selectable item from `from` in steps of `step`, wrapping; -1 when none.
int w32_next_selectable(HMENU menu, int from, int step)
{
    const int count = w32_item_count(menu);
    for (int n = 1; n <= count; n++) {
        const int i = ((from + step * n) % count + count) % count;
        if (w32_selectable(w32_item(menu, i)))
            return i;
    }
    return -1;
}

// The items of a menu whose mnemonic is `key`, in order.
std::vector<int> w32_mnemonic_items(HMENU menu, UINT key)
{
    std::vector<int> found;
    for (int i = 0; i < w32_item_count(menu); i++) {
        const W32ItemText text = w32_item_text(w32_item(menu, i)->text);
        if (text.mnemonicIndex >= 0 &&
            std::tolower((unsigned char)text.label[(size_t)text.mnemonicIndex]) ==
                std::tolower((int)(key & 0xFF)))
            found.push_back(i);
    }
    return found;
}

W32MenuSurface w32_surface_of(const W32Window& w)
{
    int modeWidth, modeHeight;
    if (video_fullscreen(&modeWidth, &modeHeight))
        return W32MenuSurface{0, RECT{0, 0, modeWidth, modeHeight}};
    return W32MenuSurface{-W32_CY_MENU, RECT{0, -W32_CY_MENU, w.client.right - w.client.left,
                                              w.client.bottom - w.client.top}};
}

void w32_menu_select(const W32MenuTracker& t, HMENU menu, int index)
{
    const W32MenuItem* item = w32_item(menu, index);
    if (!item)
        return;
    UINT flags = (item->flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED)) | MF_HILITE;
    if (item->popup)
        flags |= MF_POPUP;
    if (t.byMouse)
        flags |= MF_MOUSESELECT;
    // A pop-up item is named by its position, any other item by its command.
    const UINT id = item->popup ? (UINT)index : (UINT)item->id;
    SendMessageA(t.hwnd, WM_MENUSELECT, MAKEWPARAM(id, flags), (LPARAM)menu);
}

}  // namespace

// [SECTION] Opening, highlighting, choosing

namespace {

void w32_close_from(W32MenuTracker& t, size_t level)
{
    if (t.open.size() > level) {
        t.open.resize(level);
        t.highlight.resize(level);
    }
}

void w32_open_submenu(W32MenuTracker& t, size_t level, int index, bool selectFirst)
{
    const W32MenuItem* item = w32_item(t.open[level].menu, index);
    if (!item || !item->popup || !w32_enabled(item))
        return;
    const HMENU popup = item->popup;
    SendMessageA(t.hwnd, WM_INITMENUPOPUP, (WPARAM)popup, MAKELPARAM(index, 0));
    if (!w32_window(t.hwnd) || !w32_menu(popup) || level >= t.open.size())
        return;
    t.open.push_back(w32_layout_submenu(popup, t.open[level], index, t.surface));
    t.highlight.push_back(-1);
    if (selectFirst) {
        t.highlight.back() = w32_next_selectable(popup, -1, 1);
        w32_menu_select(t, popup, t.highlight.back());
    }
}

void w32_highlight(W32MenuTracker& t, size_t level, int index)
{
    w32_close_from(t, level + 1);
    if (t.highlight[level] == index)
        return;
    t.highlight[level] = index;
    w32_menu_select(t, t.open[level].menu, index);
}

void w32_choose(W32MenuTracker& t, size_t level, int index)
{
    const W32MenuItem* item = w32_item(t.open[level].menu, index);
    if (!w32_enabled(item))
        return;
    if (item->popup) {
        if (t.open.size() == level + 1)
            w32_open_submenu(t, level, index, true);
        return;
    }
    t.chosen = (UINT)item->id;
    t.done = true;
}

// A command straight on the bar (a title without pop-up) is carried out like an item.
void w32_choose_title(W32MenuTracker& t, int title)
{
    const W32MenuItem* item = w32_item(t.bar, title);
    if (item && !item->popup && w32_enabled(item)) {
        t.chosen = (UINT)item->id;
        t.done = true;
    }
}

}  // namespace

bool w32_tracker_begin(W32MenuTracker& t, HWND hWnd)
{
    const W32Window* w = w32_window(hWnd);
    if (!w || !w32_menu(w->menu))
        return false;
    t = W32MenuTracker{hWnd, w->menu, w32_surface_of(*w), {}, -1, {}, {}, false, false, 0};
    t.barLayout = w32_layout_bar(t.bar, t.surface, (int)t.surface.bounds.right);
    return true;
}

void w32_tracker_open_title(W32MenuTracker& t, int title, bool selectFirst)
{
    w32_close_from(t, 0);
    const W32MenuItem* item = w32_item(t.bar, title);
    if (!item)
        return;
    t.title = title;
    const HMENU popup = item->popup;
    if (popup && w32_enabled(item)) {
        SendMessageA(t.hwnd, WM_INITMENUPOPUP, (WPARAM)popup, MAKELPARAM(title, 0));
        if (!w32_window(t.hwnd) || !w32_menu(popup))
            return;
        // The procedure may have changed the bar: lay it out again.
        t.barLayout = w32_layout_bar(t.bar, t.surface, (int)t.surface.bounds.right);
        if ((size_t)title >= t.barLayout.titles.size())
            return;
        t.open.push_back(w32_layout_popup_below(popup, t.barLayout.titles[(size_t)title], t.surface));
        t.highlight.push_back(-1);
    }
    w32_menu_select(t, t.bar, title);
    if (selectFirst && !t.open.empty()) {
        t.highlight[0] = w32_next_selectable(popup, -1, 1);
        w32_menu_select(t, popup, t.highlight[0]);
    }
}

// [SECTION] Keys

namespace {

// Left and Right: the next title on the bar, its pop-up open when one was open.
void w32_step_title(W32MenuTracker& t, int step)
{
    const int count = w32_item_count(t.bar);
    if (count == 0)
        return;
    const int title = ((t.title < 0 ? 0 : t.title) + step + count) % count;
    if (t.open.empty()) {
        t.title = title;
        w32_menu_select(t, t.bar, title);
    } else {
        w32_tracker_open_title(t, title, true);
    }
}

void w32_mnemonic(W32MenuTracker& t, UINT key)
{
    if (t.open.empty()) {
        const std::vector<int> titles = w32_mnemonic_items(t.bar, key);
        if (titles.empty()) {
            MessageBeep(MB_OK);
            return;
        }
        w32_tracker_open_title(t, titles[0], true);
        if (t.open.empty())
            w32_choose_title(t, titles[0]);
        return;
    }
    const size_t level = t.open.size() - 1;
    const std::vector<int> items = w32_mnemonic_items(t.open[level].menu, key);
    if (items.empty()) {
        MessageBeep(MB_OK);
        return;
    }
    // Several items with one mnemonic: each press highlights the next of them.
    if (items.size() > 1) {
        int next = items[0];
        for (int i : items)
            if (i > t.highlight[level]) {
                next = i;
                break;
            }
        w32_highlight(t, level, next);
        return;
    }
    w32_highlight(t, level, items[0]);
    w32_choose(t, level, items[0]);
}

}  // namespace

void w32_tracker_key(W32MenuTracker& t, UINT vk)
{
    const size_t depth = t.open.size();
    if (vk != VK_ESCAPE)
        t.byMouse = false;
    switch (vk) {
    case VK_ESCAPE:
        if (depth > 1)
            w32_close_from(t, depth - 1);
        else if (depth == 1 && !t.byMouse)
            w32_close_from(t, 0);
        else
            t.done = true;
        return;
    case VK_MENU:
    case VK_F10:
        t.done = true;
        return;
    case VK_LEFT:
        if (depth > 1)
            w32_close_from(t, depth - 1);
        else
            w32_step_title(t, -1);
        return;
    case VK_RIGHT:
        if (depth > 0) {
            const W32MenuItem* item = w32_item(t.open.back().menu, t.highlight.back());
            if (item && item->popup && w32_enabled(item)) {
                w32_open_submenu(t, depth - 1, t.highlight.back(), true);
                return;
            }
        }
        w32_step_title(t, 1);
        return;
    case VK_UP:
    case VK_DOWN:
        if (depth == 0) {
            w32_tracker_open_title(t, t.title < 0 ? 0 : t.title, true);
            if (vk == VK_UP && !t.open.empty())
                w32_highlight(t, 0, w32_next_selectable(t.open[0].menu, 0, -1));
            return;
        }
        w32_highlight(t, depth - 1,
                      w32_next_selectable(t.open.back().menu, t.highlight.back(),
                                          vk == VK_DOWN ? 1 : -1));
        return;
    case VK_RETURN:
        if (depth == 0) {
            const int title = t.title < 0 ? 0 : t.title;
            w32_tracker_open_title(t, title, true);
            if (t.open.empty())
                w32_choose_title(t, title);
        } else if (t.highlight.back() >= 0) {
            w32_choose(t, depth - 1, t.highlight.back());
        }
        return;
    default:
        if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
            w32_mnemonic(t, vk);
        return;
    }
}

// [SECTION] Mouse

void w32_tracker_mouse(W32MenuTracker& t, VideoEventType type, POINT point)
{
    const int title = w32_hit_bar(t.barLayout, point);
    int level = -1, item = -1;
    for (int l = (int)t.open.size() - 1; l >= 0 && level < 0; l--) {
        const RECT& f = t.open[(size_t)l].frame;
        if (point.x >= f.left && point.x < f.right && point.y >= f.top && point.y < f.bottom) {
            level = l;
            item = w32_hit_popup(t.open[(size_t)l], point);
        }
    }
    switch (type) {
    case VIDEO_EVENT_MOUSE_MOVE:
        if (title >= 0 && title != t.title) {
            // Across the titles: the open pop-up follows; with none open, the highlight.
            if (!t.open.empty())
                w32_tracker_open_title(t, title, false);
            else if (t.byMouse || t.title >= 0) {
                t.title = title;
                w32_menu_select(t, t.bar, title);
            }
        } else if (level >= 0 && w32_selectable(w32_item(t.open[(size_t)level].menu, item))) {
            w32_highlight(t, (size_t)level, item);
            if (t.open.size() == (size_t)level + 1)
                w32_open_submenu(t, (size_t)level, item, false);
        }
        return;
    case VIDEO_EVENT_MOUSE_DOWN:
        t.byMouse = true;
        if (title >= 0) {
            if (title == t.title && !t.open.empty())
                t.done = true;          // a click on the open title closes the menu
            else {
                w32_tracker_open_title(t, title, false);
                if (t.open.empty())
                    w32_choose_title(t, title);
            }
        } else if (level < 0) {
            t.done = true;              // a click outside the menus closes them
        }
        return;
    case VIDEO_EVENT_MOUSE_UP:
        if (level >= 0 && item >= 0)
            w32_choose(t, (size_t)level, item);
        return;
    default:
        return;
    }
}

// [SECTION] Commands chosen ahead

namespace {

// The positions leading from `menu` to the item with command `id`, outermost first.
bool w32_path_to(HMENU menu, UINT id, std::vector<int>& path, int depth)
{
    for (int i = 0; depth <= W32_MENU_DEPTH_MAX && i < w32_item_count(menu); i++) {
        const W32MenuItem* item = w32_item(menu, i);
        path.push_back(i);
        if (item->popup ? w32_path_to(item->popup, id, path, depth + 1) : (UINT)item->id == id)
            return true;
        path.pop_back();
    }
    return false;
}

}  // namespace

bool w32_tracker_choose_command(W32MenuTracker& t, UINT id)
{
    HMENU owner = nullptr;
    const W32MenuItem* target = w32_menu_find(t.bar, id, MF_BYCOMMAND, &owner);
    std::vector<int> path;
    if (!target || target->popup || !w32_enabled(target) || !w32_path_to(t.bar, id, path, 0))
        return false;
    if (path.size() == 1) {
        w32_choose_title(t, path[0]);
        return true;
    }
    if (t.title != path[0] || t.open.empty())
        w32_tracker_open_title(t, path[0], false);
    for (size_t level = 0; level + 1 < path.size() && level < t.open.size(); level++) {
        w32_highlight(t, level, path[level + 1]);
        w32_choose(t, level, path[level + 1]);
    }
    return true;
}

// [SECTION] Showing

namespace {

VideoFrame w32_frame_of(const W32MenuPicture& picture)
{
    return VideoFrame{picture.pixels.data(), picture.width, picture.height, picture.width * 4,
                      VIDEO_PIXELS_XRGB8888};
}

}  // namespace

void w32_tracker_show(const W32MenuTracker& t)
{
    if (!w32_is_main_window(t.hwnd))
        return;
    const W32MenuPicture bar = w32_draw_bar(t.bar, t.barLayout, t.title);
    std::vector<W32MenuPicture> pictures;
    int modeWidth, modeHeight;
    const bool fullscreen = video_fullscreen(&modeWidth, &modeHeight);
    // On a full screen there is no strip for the bar: it opens over the picture with the
    // menus and goes with them.
    if (fullscreen)
        pictures.push_back(bar);
    for (size_t i = 0; i < t.open.size(); i++)
        pictures.push_back(w32_draw_popup(t.open[i], t.highlight[i]));
    std::vector<VideoLayer> layers;
    for (const W32MenuPicture& p : pictures)
        layers.push_back(VideoLayer{p.x, p.y, w32_frame_of(p)});
    if (!fullscreen && video().set_menu_bar) {
        const VideoFrame frame = w32_frame_of(bar);
        video().set_menu_bar(&frame);
    }
    if (video().show_layers)
        video().show_layers(layers.data(), (int)layers.size());
}

void w32_menu_bar_refresh(HWND hWnd)
{
    const W32Window* w = w32_window(hWnd);
    if (!w || !w32_is_main_window(hWnd) || !video().set_menu_bar)
        return;
    W32MenuTracker t;
    if (w->style & WS_CHILD || !w32_tracker_begin(t, hWnd)) {
        video().set_menu_bar(nullptr);
        return;
    }
    int modeWidth, modeHeight;
    if (video_fullscreen(&modeWidth, &modeHeight))
        return;
    const W32MenuPicture bar = w32_draw_bar(t.bar, t.barLayout, -1);
    const VideoFrame frame = w32_frame_of(bar);
    video().set_menu_bar(&frame);
}

// [SECTION] The loop

namespace {

// Feeds one raw event to the tracker; false when the event ends the loop unread (it is
// put back for the program's own loop).
bool w32_menu_event(W32MenuTracker& t, const VideoEvent& e)
{
    switch (e.type) {
    case VIDEO_EVENT_KEY_DOWN:
        w32_tracker_key(t, e.virtualKey);
        return true;
    case VIDEO_EVENT_KEY_UP:
        return true;
    case VIDEO_EVENT_MOUSE_MOVE:
    case VIDEO_EVENT_MOUSE_DOWN:
    case VIDEO_EVENT_MOUSE_UP:
        w32_tracker_mouse(t, e.type, POINT{e.x, e.y});
        return true;
    default:
        // Focus, minimise, restore and close end the menus and reach the window as usual.
        w32_return_raw_event(e);
        t.done = true;
        return false;
    }
}

}  // namespace

void w32_menu_loop(HWND hWnd, UINT key, const POINT* click)
{
    // A minimised window shows no bar to open.
    W32MenuTracker t;
    if (win32_window_is_minimized(hWnd) || !w32_tracker_begin(t, hWnd))
        return;
    if (key && w32_mnemonic_items(t.bar, key).empty()) {
        MessageBeep(MB_OK);
        return;
    }
    SendMessageA(hWnd, WM_ENTERMENULOOP, FALSE, 0);
    SendMessageA(hWnd, WM_INITMENU, (WPARAM)t.bar, 0);
    // The procedure may have changed or removed the bar.
    if (!w32_tracker_begin(t, hWnd)) {
        SendMessageA(hWnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        SendMessageA(hWnd, WM_EXITMENULOOP, FALSE, 0);
        return;
    }
    auto& choices = w32_records().menuChoices;
    if (!choices.empty()) {
        // A command chosen ahead by a test is carried out without reading input.
        const UINT id = choices.front();
        choices.pop_front();
        if (key) {
            const std::vector<int> titles = w32_mnemonic_items(t.bar, key);
            if (!titles.empty())
                w32_tracker_open_title(t, titles[0], false);
        }
        w32_tracker_choose_command(t, id);
        t.done = true;
    } else if (key) {
        w32_mnemonic(t, key);
    } else if (click) {
        w32_tracker_mouse(t, VIDEO_EVENT_MOUSE_DOWN, *click);
    } else {
        t.title = 0;
        w32_menu_select(t, t.bar, 0);
    }

    // The highlighted title and the highlight of each open pop-up name what is shown:
    // it is drawn again only when they change.
    std::vector<int> shown;
    while (!t.done && w32_window(hWnd)) {
        std::vector<int> now{t.title};
        now.insert(now.end(), t.highlight.begin(), t.highlight.end());
        if (now != shown) {
            w32_tracker_show(t);
            shown = now;
        }
        VideoEvent e;
        if (w32_take_raw_event(&e)) {
            w32_menu_event(t, e);
            continue;
        }
        // Painting and timers keep reaching the window while the menus wait for input.
        w32_dispatch_idle_messages();
        if (!platform_menu_loop_idle())
            t.done = true;              // nothing can arrive any more: do not hang
    }
    if (w32_is_main_window(hWnd) && video().show_layers)
        video().show_layers(nullptr, 0);
    w32_menu_bar_refresh(hWnd);
    SendMessageA(hWnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessageA(hWnd, WM_EXITMENULOOP, FALSE, 0);
    if (t.chosen)
        PostMessageA(hWnd, WM_COMMAND, MAKEWPARAM(t.chosen, 0), 0);
}
