// Menus, accelerator tables, the application's resources (menus, accelerators and
// icons declared as data) and the cursor.
//
// Index
//   [SECTION] Records
//   [SECTION] Menu creation and destruction
//   [SECTION] Items
//   [SECTION] Queries
//   [SECTION] Check and enable
//   [SECTION] Accelerators
//   [SECTION] Resources
//   [SECTION] Cursor
#include <algorithm>
#include <cctype>
#include <cstring>

#include "win32/internal.h"
#include "win32/w32_state.h"

// [SECTION] Records

namespace {

// The handle is the lookup key and the entries are the table's own copy. Tables sit by value in
// the state's vector, so a pointer to one lasts only until a table is created or destroyed.
struct W32Accel {
    HACCEL handle;
    std::vector<ACCEL> entries;
};

// Ties an icon handle to its declared data. The pointer is borrowed from the registered resource
// tables and is not freed here.
struct W32LoadedIcon {
    HICON handle;
    const ResourceIcon* icon;       // NULL for the stock application icon
};

// Menus are held through unique_ptr, so a W32Menu pointer survives the creation of other menus and
// ends only when its own menu is destroyed. The items inside a menu are stored by value, so adding
// or removing one can invalidate pointers to its neighbours.
struct W32MenuState {
    std::vector<std::unique_ptr<W32Menu>> menus;
    std::vector<W32Accel> accels;
    const ResourceTables* resources = nullptr;
    std::vector<W32LoadedIcon> icons;
    HCURSOR arrow = nullptr;
};

// The state is built on the first call, so it is ready even when another file's static initialiser
// is the first to need it.
W32MenuState& ms()
{
    static W32MenuState state;
    return state;
}

// Statuses a menu item reports; MF_ENABLED, MF_STRING and MF_UNCHECKED are the absence
// of these.
constexpr UINT W32_ITEM_STATE_BITS = MF_CHECKED | MF_DISABLED | MF_GRAYED | MF_HILITE |
                                     MF_MENUBARBREAK | MF_MENUBREAK | MF_OWNERDRAW | MF_POPUP |
                                     MF_SEPARATOR;

}  // namespace

// A linear search by handle. Null comes back for a null, unknown or destroyed handle, so callers
// also use it to test whether a menu still exists, for example after a window procedure has run.
W32Menu* w32_menu(HMENU hMenu)
{
    if (!hMenu)
        return nullptr;
    for (auto& m : ms().menus)
        if (m->handle == hMenu)
            return m.get();
    return nullptr;
}

// [SECTION] Menu creation and destruction

HMENU w32_menu_create(bool isPopup)
{
    auto menu = std::make_unique<W32Menu>();
    menu->handle = (HMENU)w32_new_handle_value();
    menu->isPopup = isPopup;
    // Copied out first because the move below leaves the local pointer empty.
    const HMENU handle = menu->handle;
    ms().menus.push_back(std::move(menu));
    return handle;
}

// The failure switch is consulted here and not in w32_menu_create, so menus built from resources
// by w32_build_menu do not pass through it.
HMENU CreateMenu(void)
{
    if (w32_should_fail(W32_FAIL_CREATE_MENU))
        return nullptr;
    return w32_menu_create(false);
}

HMENU CreatePopupMenu(void)
{
    if (w32_should_fail(W32_FAIL_CREATE_POPUP_MENU))
        return nullptr;
    return w32_menu_create(true);
}

// Destroys a menu and the pop-ups beneath it. The record goes before its pop-ups are visited, so a
// pop-up reached a second time is no longer found and the recursion stops there; the depth limit
// bounds it as well.
static bool w32_destroy_menu(HMENU hMenu, int depth)
{
    W32Menu* menu = w32_menu(hMenu);
    if (!menu)
        return false;
    // The handles are copied because erasing the menu frees the items that hold them.
    std::vector<HMENU> popups;
    for (const W32MenuItem& item : menu->items)
        if (item.popup)
            popups.push_back(item.popup);
    std::erase_if(ms().menus,
                  [hMenu](const std::unique_ptr<W32Menu>& m) { return m->handle == hMenu; });
    if (depth < W32_MENU_DEPTH_MAX)
        for (HMENU popup : popups)
            w32_destroy_menu(popup, depth + 1);
    return true;
}

BOOL DestroyMenu(HMENU hMenu)
{
    return w32_destroy_menu(hMenu, 0) ? TRUE : FALSE;
}

// [SECTION] Items

BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem)
{
    W32Menu* menu = w32_menu(hMenu);
    if (!menu)
        return FALSE;
    // MF_BYPOSITION and MF_BYCOMMAND say how to address an item and are not part of its state, so
    // they are not stored.
    W32MenuItem item{uFlags & ~(MF_BYPOSITION | MF_BYCOMMAND), uIDNewItem, "", nullptr};
    if (uFlags & MF_POPUP) {
        item.popup = (HMENU)uIDNewItem;
        // The pop-up must already exist and may not be the menu itself. Longer loops are not
        // detected here; the recursive walks limit their depth instead.
        if (!w32_menu(item.popup) || item.popup == hMenu)
            return FALSE;
    }
    // For separators, bitmaps and owner-drawn items the last argument need not be a string, so it
    // is not read as one. A null string leaves the text empty.
    if (!(uFlags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && lpNewItem)
        item.text = lpNewItem;
    menu->items.push_back(std::move(item));
    return TRUE;
}

namespace {

// Searches depth first in item order and returns the first match, so of two items with the same
// command the earlier one wins, even when it lies inside an earlier pop-up. The owner is the menu
// that directly holds the item, which may differ from the one the search began in.
W32MenuItem* w32_find_by_command(HMENU hMenu, UINT id, HMENU* owner, int depth)
{
    W32Menu* menu = w32_menu(hMenu);
    if (!menu || depth > W32_MENU_DEPTH_MAX)
        return nullptr;
    for (W32MenuItem& item : menu->items) {
        if (item.popup) {
            // A pop-up item answers to its pop-up's handle as a command.
            if ((UINT)(uintptr_t)item.popup == id) {
                *owner = hMenu;
                return &item;
            }
            if (W32MenuItem* inner = w32_find_by_command(item.popup, id, owner, depth + 1))
                return inner;
        } else if ((UINT)item.id == id) {
            *owner = hMenu;
            return &item;
        }
    }
    return nullptr;
}

}  // namespace

// MF_BYCOMMAND is zero, so only MF_BYPOSITION can be tested and its absence means a search by
// command. A position is looked up in the given menu alone, while a command is also sought in its
// pop-ups. The owner is set to null when nothing is found, and the result holds only until the
// owner's items change.
W32MenuItem* w32_menu_find(HMENU hMenu, UINT item, UINT flags, HMENU* owner)
{
    HMENU found = nullptr;
    W32MenuItem* result = nullptr;
    if (flags & MF_BYPOSITION) {
        W32Menu* menu = w32_menu(hMenu);
        if (menu && item < menu->items.size()) {
            result = &menu->items[item];
            found = hMenu;
        }
    } else {
        result = w32_find_by_command(hMenu, item, &found, 0);
    }
    if (owner)
        *owner = found;
    return result;
}

static BOOL w32_remove_item(HMENU hMenu, UINT uPosition, UINT uFlags, bool destroyPopup)
{
    HMENU owner = nullptr;
    W32MenuItem* item = w32_menu_find(hMenu, uPosition, uFlags, &owner);
    if (!item)
        return FALSE;
    // Read before the erase, after which the item pointer no longer refers to this item.
    const HMENU popup = item->popup;
    W32Menu* menu = w32_menu(owner);
    // The pointer difference gives the index: an item at data() + 2 erases begin() + 2. It must be
    // taken in the owner's vector, since a search by command may have ended in a nested pop-up.
    menu->items.erase(menu->items.begin() + (item - menu->items.data()));
    if (destroyPopup && popup)
        DestroyMenu(popup);
    return TRUE;
}

// Only the item goes. A pop-up it held keeps its record and handle, so it can be appended again;
// DeleteMenu destroys it along with the pop-ups below it.
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
    return w32_remove_item(hMenu, uPosition, uFlags, false);
}

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
    return w32_remove_item(hMenu, uPosition, uFlags, true);
}

// [SECTION] Queries

int GetMenuItemCount(HMENU hMenu)
{
    W32Menu* menu = w32_menu(hMenu);
    return menu ? (int)menu->items.size() : -1;
}

// Without a usable buffer the result is the full length, not counting the terminator. Otherwise
// cchMax includes the terminator: "Open" with cchMax 3 copies min(4, 2) = 2 characters, stores
// "Op" and returns 2.
int GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags)
{
    const W32MenuItem* item = w32_menu_find(hMenu, uIDItem, flags, nullptr);
    if (!item) {
        if (lpString && cchMax > 0)
            lpString[0] = '\0';
        return 0;
    }
    const int length = (int)item->text.size();
    if (!lpString || cchMax <= 0)
        return length;
    const int copied = std::min(length, cchMax - 1);
    std::memcpy(lpString, item->text.data(), (size_t)copied);
    lpString[copied] = '\0';
    return copied;
}

// A plain item has a null pop-up, so it gives the same result as a position out of range.
HMENU GetSubMenu(HMENU hMenu, int nPos)
{
    W32Menu* menu = w32_menu(hMenu);
    if (!menu || nPos < 0 || nPos >= (int)menu->items.size())
        return nullptr;
    return menu->items[(size_t)nPos].popup;
}

// A pop-up item reports its item count in bits 8-15 over its own flags.
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags)
{
    const W32MenuItem* item = w32_menu_find(hMenu, uId, uFlags, nullptr);
    if (!item)
        return (UINT)-1;
    const UINT state = item->flags & W32_ITEM_STATE_BITS;
    if (item->popup) {
        // GetMenuItemCount gives -1 for a pop-up that has been destroyed, which counts as 0 here.
        // A greyed pop-up item with five entries reports 0x0511: 5 in the high byte, MF_POPUP
        // (0x10) and MF_GRAYED (0x01) in the low one.
        const int count = std::max(GetMenuItemCount(item->popup), 0);
        return ((UINT)(count & 0xFF) << 8) | ((state | MF_POPUP) & 0xFF);
    }
    return state;
}

UINT GetMenuItemID(HMENU hMenu, int nPos)
{
    W32Menu* menu = w32_menu(hMenu);
    if (!menu || nPos < 0 || nPos >= (int)menu->items.size())
        return 0xFFFFFFFFu;
    const W32MenuItem& item = menu->items[(size_t)nPos];
    return item.popup ? 0xFFFFFFFFu : (UINT)item.id;
}

// [SECTION] Check and enable

DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck)
{
    // The one argument carries both the way to find the item and its new state, so MF_BYPOSITION |
    // MF_CHECKED checks the item at a position.
    W32MenuItem* item = w32_menu_find(hMenu, uIDCheckItem, uCheck, nullptr);
    if (!item)
        return (DWORD)-1;
    const DWORD previous = item->flags & MF_CHECKED;
    item->flags = (item->flags & ~MF_CHECKED) | (uCheck & MF_CHECKED);
    return previous;
}

BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable)
{
    W32MenuItem* item = w32_menu_find(hMenu, uIDEnableItem, uEnable, nullptr);
    if (!item)
        return -1;
    // Both bits are replaced together, so MF_ENABLED, which is zero, clears them both. A greyed
    // item set to MF_DISABLED returns MF_GRAYED and then holds MF_DISABLED alone.
    const UINT mask = MF_GRAYED | MF_DISABLED;
    const BOOL previous = (BOOL)(item->flags & mask);
    item->flags = (item->flags & ~mask) | (uEnable & mask);
    return previous;
}

// [SECTION] Accelerators

namespace {

W32Accel* w32_accel(HACCEL hAccel)
{
    if (!hAccel)
        return nullptr;
    for (W32Accel& a : ms().accels)
        if (a.handle == hAccel)
            return &a;
    return nullptr;
}

}  // namespace

HACCEL w32_accel_create(const ACCEL* entries, int count)
{
    if (!entries || count <= 0)
        return nullptr;
    // The entries are copied, so the caller's array need not outlive the call.
    W32Accel table{(HACCEL)w32_new_handle_value(), std::vector<ACCEL>(entries, entries + count)};
    ms().accels.push_back(table);
    return table.handle;
}

HACCEL CreateAcceleratorTableA(LPACCEL paccel, int cAccel)
{
    if (w32_should_fail(W32_FAIL_CREATE_ACCELERATOR_TABLE))
        return nullptr;
    return w32_accel_create(paccel, cAccel);
}

int CopyAcceleratorTableA(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries)
{
    W32Accel* table = w32_accel(hAccelSrc);
    if (!table)
        return 0;
    // A null destination asks for the number of entries. Otherwise the clamp below copies nothing
    // for a negative count and never reads past the table.
    if (!lpAccelDst)
        return (int)table->entries.size();
    const int copied = std::clamp(cAccelEntries, 0, (int)table->entries.size());
    std::copy_n(table->entries.begin(), copied, lpAccelDst);
    return copied;
}

BOOL DestroyAcceleratorTable(HACCEL hAccel)
{
    return std::erase_if(ms().accels, [hAccel](const W32Accel& a) { return a.handle == hAccel; })
               ? TRUE
               : FALSE;
}

// Virtual-key entries match key-downs with exactly their Shift, Ctrl and Alt states (Alt
// is the message's context bit, so FALT entries match system key-downs only); character
// entries match WM_CHAR/WM_SYSCHAR. A match sends WM_COMMAND with HIWORD 1.
int TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg)
{
    W32Accel* table = w32_accel(hAccTable);
    if (!table || !lpMsg || !w32_window(hWnd))
        return 0;
    const UINT m = lpMsg->message;
    const bool keyMessage = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
    const bool charMessage = m == WM_CHAR || m == WM_SYSCHAR;
    if (!keyMessage && !charMessage)
        return 0;
    const W32KeyState& keys = w32_keys();
    // Bit 29 of a keystroke message's lParam is the context code, set while Alt is held.
    const bool alt = (lpMsg->lParam & ((LPARAM)1 << 29)) != 0;
    const bool shift = keys.down[VK_SHIFT] || keys.down[VK_LSHIFT] || keys.down[VK_RSHIFT];
    const bool ctrl = keys.down[VK_CONTROL] || keys.down[VK_LCONTROL] || keys.down[VK_RCONTROL];
    const ACCEL* match = nullptr;
    for (const ACCEL& entry : table->entries) {
        // The Alt state has to agree for character entries too, not only for virtual keys.
        if (entry.key != (WORD)lpMsg->wParam || ((entry.fVirt & FALT) != 0) != alt)
            continue;
        if (entry.fVirt & FVIRTKEY) {
            // Shift and Ctrl must match both ways: an entry for Ctrl+S is skipped while
            // Ctrl+Shift+S is held, because it lacks FSHIFT.
            if (!keyMessage || ((entry.fVirt & FSHIFT) != 0) != shift ||
                ((entry.fVirt & FCONTROL) != 0) != ctrl)
                continue;
        } else if (!charMessage) {
            continue;
        }
        // The first matching entry wins, so the order of the table decides between duplicates.
        match = &entry;
        break;
    }
    if (!match)
        return 0;
    // Copied before any message is sent: the window procedure could destroy the table that the
    // match points into.
    const WORD command = match->cmd;
    W32Window* w = w32_window(hWnd);
    HMENU owner = nullptr;
    // A command with no item in the window's menu skips the menu steps and goes straight to
    // WM_COMMAND.
    const W32MenuItem* item =
        w->menu ? w32_menu_find(w->menu, command, MF_BYCOMMAND, &owner) : nullptr;
    if (item) {
        // A key naming a menu item of a minimised window is swallowed; otherwise the
        // menu is initialised as if it were opened.
        if (w->minimized)
            return 1;
        if (!(item->flags & (MF_GRAYED | MF_DISABLED)) && !(w->style & WS_DISABLED)) {
            const HMENU bar = w->menu;
            SendMessageA(hWnd, WM_INITMENU, (WPARAM)bar, 0);
            // Looked up only after WM_INITMENU returns, since its handler may have destroyed the
            // bar; a null result then skips the loop.
            const W32Menu* barMenu = w32_menu(bar);
            // WM_INITMENUPOPUP is sent only when the owner hangs directly from the bar, with the
            // title's position in the low word, such as 2 for the third title. An owner nested
            // deeper matches no title.
            for (size_t pos = 0; barMenu && owner != bar && pos < barMenu->items.size(); pos++)
                if (barMenu->items[pos].popup == owner)
                    SendMessageA(hWnd, WM_INITMENUPOPUP, (WPARAM)owner, MAKELPARAM(pos, 0));
        }
    }
    SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(command, 1), 0);
    return 1;
}

// [SECTION] Resources

void win32_register_resources(const ResourceTables* tables)
{
    // The tables are kept by pointer, and loaded icons point into them, so they must outlive their
    // use. With null registered, lookups find no resource.
    ms().resources = tables;
}

namespace {

bool w32_resource_name_is(const char* declared, LPCSTR wanted)
{
    if (!declared || !wanted)
        return false;
    // An integer name is a small number in a pointer's place, so it is compared by value and must
    // not reach lstrcmpiA, which would read it as an address. String names match without regard to
    // case.
    if (IS_INTRESOURCE(declared) || IS_INTRESOURCE(wanted))
        return declared == wanted;
    return lstrcmpiA(declared, wanted) == 0;
}

HMENU w32_build_menu(const ResourceMenuItem* items, int count, bool isPopup, int depth)
{
    const HMENU menu = w32_menu_create(isPopup);
    for (int i = 0; i < count; i++) {
        const ResourceMenuItem& item = items[i];
        // The pop-up is built first because AppendMenuA refuses a handle that names no existing
        // menu. At the depth limit the item is added as a plain command instead.
        if ((item.flags & MF_POPUP) && depth < W32_MENU_DEPTH_MAX) {
            const HMENU popup = w32_build_menu(item.popupItems, item.popupCount, true, depth + 1);
            AppendMenuA(menu, item.flags, (UINT_PTR)popup, item.text);
        } else {
            AppendMenuA(menu, item.flags & ~MF_POPUP, item.id, item.text);
        }
    }
    return menu;
}

}  // namespace

// Each load builds a new menu, so changing or destroying one copy leaves the others alone.
HMENU LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName)
{
    (void)hInstance;
    const ResourceTables* r = ms().resources;
    for (int i = 0; r && i < r->menuCount; i++)
        if (w32_resource_name_is(r->menus[i].name, lpMenuName))
            return w32_build_menu(r->menus[i].items, r->menus[i].count, false, 0);
    return nullptr;
}

HACCEL LoadAcceleratorsA(HINSTANCE hInstance, LPCSTR lpTableName)
{
    (void)hInstance;
    const ResourceTables* r = ms().resources;
    for (int i = 0; r && i < r->accelTableCount; i++)
        if (w32_resource_name_is(r->accelTables[i].name, lpTableName))
            return w32_accel_create(r->accelTables[i].entries, r->accelTables[i].count);
    return nullptr;
}

// An icon resource is loaded once; every later load gives the same handle.
HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName)
{
    const ResourceIcon* found = nullptr;
    const ResourceTables* r = ms().resources;
    for (int i = 0; r && i < r->iconCount && !found; i++)
        if (w32_resource_name_is(r->icons[i].name, lpIconName))
            found = &r->icons[i];
    // The stock icon needs a null instance and IDI_APPLICATION. It goes on with a null resource,
    // and the cache below matches it by that null like any other icon.
    if (!found && !(hInstance == nullptr && lpIconName == IDI_APPLICATION))
        return nullptr;
    for (const W32LoadedIcon& loaded : ms().icons)
        if (loaded.icon == found)
            return loaded.handle;
    const HICON handle = (HICON)w32_new_handle_value();
    ms().icons.push_back(W32LoadedIcon{handle, found});
    return handle;
}

// The result tells a known handle from an unknown one: the stock icon gives true with a null
// resource, while an unknown handle gives false and leaves the output untouched.
// win32_icon_resource returns null for both.
bool w32_icon_pictures(HICON hIcon, const ResourceIcon** icon)
{
    for (const W32LoadedIcon& loaded : ms().icons)
        if (hIcon && loaded.handle == hIcon) {
            *icon = loaded.icon;
            return true;
        }
    return false;
}

const ResourceIcon* win32_icon_resource(HICON hIcon)
{
    const ResourceIcon* icon = nullptr;
    return w32_icon_pictures(hIcon, &icon) ? icon : nullptr;
}

// [SECTION] Cursor

W32Cursor& w32_cursor(void)
{
    static W32Cursor cursor{0, nullptr, false};
    return cursor;
}

HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName)
{
    // Only the system arrow can be loaded. Its handle is made on the first request and reused
    // afterwards.
    if (hInstance || lpCursorName != IDC_ARROW)
        return nullptr;
    if (!ms().arrow)
        ms().arrow = (HCURSOR)w32_new_handle_value();
    return ms().arrow;
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    const HCURSOR previous = w32_cursor().current;
    w32_cursor().current = hCursor;
    return previous;
}

BOOL ClipCursor(const RECT* lpRect)
{
    // Only whether clipping is on is recorded; the rectangle itself is not kept.
    w32_cursor().clipped = lpRect != nullptr;
    return TRUE;
}

// The cursor shows while the display counter is at least 0; the backend hears of each
// change of visibility.
int ShowCursor(BOOL bShow)
{
    W32Cursor& cursor = w32_cursor();
    const bool wasVisible = cursor.displayCount >= 0;
    cursor.displayCount += bShow ? 1 : -1;
    const bool visible = cursor.displayCount >= 0;
    // Only crossing between -1 and 0 reaches the backend. From 0, two hides give -1 and -2 with
    // one call; the next show gives -1 with none, and the one after gives 0 and shows the cursor
    // again.
    if (visible != wasVisible && video().show_cursor)
        video().show_cursor(visible);
    return cursor.displayCount;
}
