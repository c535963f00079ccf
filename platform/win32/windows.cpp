// Window classes and windows: creation, showing, moving, sizing, activation and
// destruction, each sending its messages synchronously in the order Windows uses, and
// DefWindowProcA. The first top-level window is the program's window: it is bound to the
// video backend.
//
// Index
//   [SECTION] Records
//   [SECTION] Frame metrics
//   [SECTION] Size and move reports
//   [SECTION] Activation
//   [SECTION] Classes
//   [SECTION] Creation and destruction
//   [SECTION] Showing, minimising and restoring
//   [SECTION] Position, size, menu bar
//   [SECTION] Window data
//   [SECTION] Default window procedure
//   [SECTION] Hooks for the rest of the platform
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <windowsx.h>

#include "win32/internal.h"
#include "win32/w32_state.h"

// [SECTION] Records

namespace {

// The single record of window state that the functions here share. Its handles can outlive the
// windows they name, so they are checked through w32_window before use.
struct W32Windows {
    // Held by pointer so that a W32Window stays at its address when the list grows; it becomes
    // invalid only when its own entry is erased.
    std::vector<std::unique_ptr<W32Window>> windows;   // creation order
    // Set by CreateWindowExA for a top-level window when there is no main window, and cleared by
    // DestroyWindow, so a later top-level window can take the role.
    HWND mainWindow = nullptr;      // the window bound to the backend
    HWND activeWindow = nullptr;
    // Set when DefWindowProcA handles WM_ACTIVATE, not by w32_activate itself, so a window
    // procedure that keeps that message to itself leaves the focus alone.
    HWND focusWindow = nullptr;
    bool appActive = false;         // WM_ACTIVATEAPP(TRUE) sent and not yet taken back
};

W32Windows& w32w()
{
    static W32Windows state;
    return state;
}

// The window procedure runs inside this call and may destroy any window, including hWnd. A
// W32Window pointer obtained before a send must be looked up again afterwards; the repeated
// w32_window calls below exist for that.
LRESULT w32_send(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return SendMessageA(hWnd, msg, wParam, lParam);
}

int width_of(const RECT& r) { return r.right - r.left; }
int height_of(const RECT& r) { return r.bottom - r.top; }

// A coordinate held within the range of window edges.
LONG w32_coord(int64_t v)
{
    // The argument is 64 bits wide so that callers can add to a 32-bit coordinate without overflow
    // before the range is applied.
    return (LONG)std::clamp<int64_t>(v, -W32_COORD_MAX, W32_COORD_MAX);
}

// The window rectangle asked for by a position and a size, held within the coordinate
// range: a negative size is 0, a size is kept up to the range's width, and the position
// moves only as far as the range needs.
RECT w32_window_rect(int x, int y, int cx, int cy)
{
    // The size is settled first because the position's upper limit depends on it. With M for
    // W32_COORD_MAX, x = M and cx = 100 give left M - 100 and right M, so the width survives and
    // no sum can overflow.
    const LONG width = std::clamp(cx, 0, W32_COORD_MAX);
    const LONG height = std::clamp(cy, 0, W32_COORD_MAX);
    const LONG left = std::clamp(x, -W32_COORD_MAX, W32_COORD_MAX - width);
    const LONG top = std::clamp(y, -W32_COORD_MAX, W32_COORD_MAX - height);
    return RECT{left, top, left + width, top + height};
}

// A maximised window is larger than the screen, so that its frame lies outside and the client area
// fills it. With side frames of f pixels on a 1024-pixel screen, the width is 1024 + 2f and the
// left edge is at -f.
void w32_default_minmax(MINMAXINFO* info)
{
    const RECT frame = w32_frame_insets(WS_CAPTION | WS_THICKFRAME, false);
    const int cx = GetSystemMetrics(SM_CXSCREEN) + frame.left + frame.right;
    const int cy = GetSystemMetrics(SM_CYSCREEN) + frame.top + frame.bottom;
    *info = MINMAXINFO{};
    info->ptMaxSize = POINT{cx, cy};
    info->ptMaxPosition = POINT{-frame.left, -frame.top};
    info->ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    info->ptMaxTrackSize = POINT{cx, cy};
}

void w32_send_minmax(HWND hWnd)
{
    // The record lives on this stack frame, so the window procedure may use the pointer only while
    // it handles the message.
    MINMAXINFO info;
    w32_default_minmax(&info);
    w32_send(hWnd, WM_GETMINMAXINFO, 0, (LPARAM)&info);
}

// The client rectangle of a window rectangle, as the window procedure computes it.
void w32_recalc_client(HWND hWnd)
{
    W32Window* w = w32_window(hWnd);
    if (!w)
        return;
    // The procedure receives the window rectangle in a copy and shrinks it to the client
    // rectangle. DefWindowProcA does this by taking off the frame insets, but a program may answer
    // with a different rectangle.
    RECT r = w->rect;
    w32_send(hWnd, WM_NCCALCSIZE, FALSE, (LPARAM)&r);
    if ((w = w32_window(hWnd)) == nullptr)
        return;
    // A window smaller than its frame would turn inside out: from 0 to 10 with insets of 8 gives
    // left 8 and right 2. Moving right back to 8 makes the client empty instead of negative.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    // The old size is kept so that the backend and the menu bar hear only of a real change of
    // size; a mere move does not reach them from here.
    const SIZE before{width_of(w->client), height_of(w->client)};
    w->client = r;
    if (w32_is_main_window(hWnd) && (before.cx != width_of(r) || before.cy != height_of(r))) {
        video().set_client_size(width_of(r), height_of(r));
        w32_menu_bar_refresh(hWnd);
    }
}

// Place and size are filled in even when the flags say that neither changes, so a window procedure
// that reads them finds the current values.
WINDOWPOS w32_windowpos(const W32Window& w, UINT flags)
{
    return WINDOWPOS{w.handle,         nullptr,           w.rect.left, w.rect.top,
                     width_of(w.rect), height_of(w.rect), flags};
}

// The hiding step of a hide or a destruction: the window goes out of sight between
// WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED.
void w32_hide_between_position_messages(HWND hWnd)
{
    W32Window* w = w32_window(hWnd);
    if (!w)
        return;
    WINDOWPOS pos = w32_windowpos(*w, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
    w32_send(hWnd, WM_WINDOWPOSCHANGING, 0, (LPARAM)&pos);
    // Visibility changes between the two messages: the first still sees the window shown, the
    // second already sees it hidden.
    if ((w = w32_window(hWnd)) != nullptr)
        w->visible = false;
    if (w32_is_main_window(hWnd))
        video().set_visible(false);
    w32_send(hWnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&pos);
}

void w32_paint_frame(HWND hWnd)
{
    // The wParam of 1 stands for the whole frame. Frame first, then background, in the order a
    // Windows program expects.
    w32_send(hWnd, WM_NCPAINT, 1, 0);
    HDC hdc = GetDC(hWnd);
    w32_send(hWnd, WM_ERASEBKGND, (WPARAM)hdc, 0);
    ReleaseDC(hWnd, hdc);
}

}  // namespace

// Values only go up, in steps of 4 from 0x00200004, so a new window does not take the value of a
// destroyed one and a stale handle finds nothing. They also lie above the range of IS_INTRESOURCE
// and the small HWND_ markers.
uintptr_t w32_new_handle_value(void)
{
    static uintptr_t next = 0x00200000;
    next += 4;
    return next;
}

// The check behind nearly every call here: a null, unknown or destroyed handle gives nullptr. The
// pointer is borrowed and must not be kept across a message.
W32Window* w32_window(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    for (auto& w : w32w().windows)
        if (w->handle == hWnd)
            return w.get();
    return nullptr;
}

// Registering a class can move the elements of this vector, so a W32Class pointer should not be
// held across RegisterClassA. Windows store an index for that reason.
std::vector<W32Class>& w32_classes(void)
{
    static std::vector<W32Class> classes;
    return classes;
}

W32Class* w32_window_class(const W32Window& window)
{
    auto& classes = w32_classes();
    if (window.classIndex < 0 || window.classIndex >= (int)classes.size())
        return nullptr;
    return &classes[window.classIndex];
}

bool w32_is_main_window(HWND hWnd)
{
    // The first test matters when there is no main window: without it a null handle would equal
    // the null mainWindow and count as the main one.
    return hWnd && hWnd == w32w().mainWindow;
}

// Falls back to the main window when nothing has the focus or the focused window is gone; the
// result is null if there is no main window either.
HWND w32_focus_window(void)
{
    if (w32_window(w32w().focusWindow))
        return w32w().focusWindow;
    return win32_main_window();
}

// [SECTION] Frame metrics

RECT w32_frame_insets(DWORD style, bool hasMenu)
{
    // The kinds of frame exclude each other and the thickest style wins: a window with
    // WS_THICKFRAME and WS_CAPTION gets the W32_CX_FRAME width, although WS_CAPTION also contains
    // the two thinner styles.
    int frame = 0;
    if (style & WS_THICKFRAME)
        frame = W32_CX_FRAME;
    else if (style & WS_DLGFRAME)
        frame = W32_CX_DLGFRAME;
    else if (style & WS_BORDER)
        frame = W32_CX_BORDER;
    RECT insets{frame, frame, frame, frame};
    // Both caption bits are required; WS_BORDER or WS_DLGFRAME alone gives a frame without a title
    // bar. Caption and menu add to the top inset only.
    if ((style & WS_CAPTION) == WS_CAPTION)
        insets.top += W32_CY_CAPTION;
    if (hasMenu)
        insets.top += W32_CY_MENU;
    return insets;
}

// The reverse of the WM_NCCALCSIZE step in DefWindowProcA: it grows a client rectangle into a
// window rectangle with the same insets. With insets of 4, 23, 4 and 4, a client of 0, 0, 640, 480
// becomes -4, -23, 644, 484.
BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu)
{
    if (!lpRect)
        return FALSE;
    const RECT insets = w32_frame_insets(dwStyle, bMenu != FALSE);
    lpRect->left = w32_coord(int64_t(lpRect->left) - insets.left);
    lpRect->top = w32_coord(int64_t(lpRect->top) - insets.top);
    lpRect->right = w32_coord(int64_t(lpRect->right) + insets.right);
    lpRect->bottom = w32_coord(int64_t(lpRect->bottom) + insets.bottom);
    return TRUE;
}

// [SECTION] Size and move reports
// WM_SIZE and WM_MOVE report a change of the client area against what was last
// reported, so a call that changes nothing sends neither.

namespace {

void w32_report_size(HWND hWnd)
{
    W32Window* w = w32_window(hWnd);
    if (!w)
        return;
    // What is about to be reported is stored before the message goes out. If the handler resizes
    // the window, the nested report compares with up-to-date values, and this call does not
    // overwrite the newer ones on return.
    w->sizeReported = true;
    w->reportedMinimized = w->minimized;
    w->reportedSize = SIZE{width_of(w->client), height_of(w->client)};
    if (w->minimized)
        w32_send(hWnd, WM_SIZE, SIZE_MINIMIZED, 0);
    else
        w32_send(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->reportedSize.cx, w->reportedSize.cy));
}

void w32_report_move(HWND hWnd)
{
    W32Window* w = w32_window(hWnd);
    if (!w)
        return;
    // Either report ends the first-time state, so w32_report_changes must read that flag before it
    // sends anything.
    w->sizeReported = true;
    w->reportedOrigin = POINT{w->client.left, w->client.top};
    // The position is that of the client area, not the frame. A left edge of -8 travels as 0xFFF8,
    // which the receiver must read as a signed 16-bit number.
    w32_send(hWnd, WM_MOVE, 0, MAKELPARAM((SHORT)w->client.left, (SHORT)w->client.top));
}

void w32_report_changes(HWND hWnd)
{
    W32Window* w = w32_window(hWnd);
    if (!w)
        return;
    // Both decisions are taken before the first message, because w32_report_size and
    // w32_report_move change the stored values they depend on.
    const bool first = !w->sizeReported;
    // A window never reported counts as changed. While it is minimised the size is not compared,
    // so only the change into or out of that state produces WM_SIZE.
    const bool sized = first || w->minimized != w->reportedMinimized ||
                       (!w->minimized && (width_of(w->client) != w->reportedSize.cx ||
                                          height_of(w->client) != w->reportedSize.cy));
    const bool moved =
        first || w->client.left != w->reportedOrigin.x || w->client.top != w->reportedOrigin.y;
    // Minimising and restoring set this flag around their WM_WINDOWPOSCHANGED, because there
    // WM_MOVE comes first; elsewhere WM_SIZE does.
    if (w->moveBeforeSize) {
        if (moved)
            w32_report_move(hWnd);
        if (sized)
            w32_report_size(hWnd);
    } else {
        if (sized)
            w32_report_size(hWnd);
        if (moved)
            w32_report_move(hWnd);
    }
}

}  // namespace

// [SECTION] Activation

void w32_activate(HWND hWnd)
{
    W32Windows& s = w32w();
    // Asking again for the window that is already active sends nothing. Both conditions count,
    // since the program as a whole may have lost activation.
    if (!w32_window(hWnd) || (s.activeWindow == hWnd && s.appActive))
        return;
    if (!s.appActive) {
        // Set before the send so that a handler that activates a window does not cause a second
        // WM_ACTIVATEAPP.
        s.appActive = true;
        w32_send(hWnd, WM_ACTIVATEAPP, TRUE, 0);
    }
    W32Window* w = w32_window(hWnd);
    if (!w)
        return;
    s.activeWindow = hWnd;
    w32_send(hWnd, WM_NCACTIVATE, TRUE, 0);
    // The default handling of this message moves the keyboard focus and sends WM_SETFOCUS, so the
    // program sees activation first and focus second.
    if ((w = w32_window(hWnd)) != nullptr)
        w32_send(hWnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, w->minimized ? 1 : 0), 0);
}

void w32_deactivate(HWND hWnd)
{
    W32Windows& s = w32w();
    W32Window* w = w32_window(hWnd);
    if (!w)
        return;
    if (s.activeWindow == hWnd) {
        // Cleared before the messages, so a handler that asks for the same window to be activated
        // again is not turned away as already active.
        s.activeWindow = nullptr;
        w32_send(hWnd, WM_NCACTIVATE, FALSE, 0);
        if ((w = w32_window(hWnd)) != nullptr)
            w32_send(hWnd, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, w->minimized ? 1 : 0), 0);
    }
    // The program becomes inactive only if no window is active now; a handler of the messages
    // above may have activated another one, and then the program stays active.
    if (s.appActive && !s.activeWindow) {
        s.appActive = false;
        w32_send(hWnd, WM_ACTIVATEAPP, FALSE, 0);
    }
    // Independent of the activation test: a window can hold the focus without being the active
    // one, and must still be told that it lost it.
    if (s.focusWindow == hWnd) {
        s.focusWindow = nullptr;
        w32_send(hWnd, WM_KILLFOCUS, 0, 0);
    }
}

// [SECTION] Classes

ATOM RegisterClassA(const WNDCLASSA* lpWndClass)
{
    if (w32_should_fail(W32_FAIL_REGISTER_CLASS))
        return 0;
    // The class name must be text here, because a small number in its place would be an atom and
    // these are handed out only by this function.
    if (!lpWndClass || !lpWndClass->lpfnWndProc || !lpWndClass->lpszClassName ||
        IS_INTRESOURCE(lpWndClass->lpszClassName))
        return 0;
    auto& classes = w32_classes();
    // Names differ only if they differ beyond letter case: with "Main" registered, "MAIN" is
    // refused.
    for (const W32Class& c : classes)
        if (lstrcmpiA(c.name.c_str(), lpWndClass->lpszClassName) == 0)
            return 0;
    classes.push_back(W32Class{lpWndClass->lpszClassName, lpWndClass->style,
                               lpWndClass->lpfnWndProc, lpWndClass->hInstance, lpWndClass->hIcon,
                               lpWndClass->hCursor, lpWndClass->hbrBackground});
    // The atom encodes the position in the list: the first class is 0xC000, the third 0xC002.
    // w32_find_class undoes this, so classes must keep their order and may not be removed.
    return (ATOM)(0xC000 + classes.size() - 1);
}

static int w32_find_class(LPCSTR name)
{
    auto& classes = w32_classes();
    if (!name)
        return -1;
    // Null was turned away above, since it would pass this test too. Numbers below 0xC000 give a
    // negative index and those past the last class are out of range; both give -1.
    if (IS_INTRESOURCE(name)) {
        const int index = (int)(uintptr_t)name - 0xC000;
        return index >= 0 && index < (int)classes.size() ? index : -1;
    }
    for (size_t i = 0; i < classes.size(); i++)
        if (lstrcmpiA(classes[i].name.c_str(), name) == 0)
            return (int)i;
    return -1;
}

// [SECTION] Creation and destruction

HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                     int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                     HINSTANCE hInstance, LPVOID lpParam)
{
    if (w32_should_fail(W32_FAIL_CREATE_WINDOW))
        return nullptr;
    const int classIndex = w32_find_class(lpClassName);
    if (classIndex < 0 || (hWndParent && !w32_window(hWndParent)))
        return nullptr;
    // A default x makes y meaningless, so both are replaced. The same goes for the width and the
    // height below.
    if (x == CW_USEDEFAULT) {
        x = 0;
        y = 0;
    }
    if (nWidth == CW_USEDEFAULT) {
        nWidth = 640;
        nHeight = 480;
    }

    auto record = std::make_unique<W32Window>();
    W32Window& w = *record;
    w.handle = (HWND)w32_new_handle_value();
    w.classIndex = classIndex;
    w.proc = w32_classes()[classIndex].proc;
    w.text = lpWindowName ? lpWindowName : "";
    // Visibility and minimising live in their own fields of the record. Keeping the bits here as
    // well would let the two disagree; GetWindowLongA adds them back.
    w.style = dwStyle & ~(WS_VISIBLE | WS_MINIMIZE);
    w.exStyle = dwExStyle;
    w.parent = hWndParent;
    // For a child window this argument is an identifier in Windows, not a menu, so it is not
    // stored as one; the window procedure still sees it in the CREATESTRUCTA.
    w.menu = (!(dwStyle & WS_CHILD) && w32_menu(hMenu)) ? hMenu : nullptr;
    w.rect = w32_window_rect(x, y, nWidth, nHeight);
    w.client = w.rect;
    // Copied out because a handler may destroy the window, after which w must not be touched.
    const HWND hWnd = w.handle;
    const bool popupOrChild = (dwStyle & (WS_POPUP | WS_CHILD)) != 0;
    const bool topLevel = !(dwStyle & WS_CHILD);
    // Must come before the first message: handlers and w32_window find the window through this
    // list. The reference w stays valid because only the owning pointer moves.
    w32w().windows.push_back(std::move(record));

    if (dwStyle & WS_THICKFRAME)
        w32_send_minmax(hWnd);
    // Holds the arguments after the defaults are filled in but before the range limits, with the
    // full style including WS_VISIBLE.
    CREATESTRUCTA cs{lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, y, x, (LONG)dwStyle,
                     lpWindowName, lpClassName, dwExStyle};
    if (!w32_send(hWnd, WM_NCCREATE, 0, (LPARAM)&cs)) {
        // Refused before it existed for the program: only WM_NCDESTROY follows.
        w32_send(hWnd, WM_NCDESTROY, 0, 0);
        // The entry is erased directly instead of through DestroyWindow, which would also send
        // WM_DESTROY.
        std::erase_if(w32w().windows,
                      [hWnd](const std::unique_ptr<W32Window>& r) { return r->handle == hWnd; });
        return nullptr;
    }
    // Runs before the window can become the main one, so the backend is not asked to resize a
    // window that it has not created yet.
    w32_recalc_client(hWnd);

    W32Window* created = w32_window(hWnd);
    // The backend window is made with the client size and before WM_CREATE, so a handler of that
    // message can already use it.
    if (created && topLevel && !win32_main_window()) {
        w32w().mainWindow = hWnd;
        video().create_window(created->text.c_str(), width_of(created->client),
                              height_of(created->client));
        w32_bind_icon(hWnd);
        w32_menu_bar_refresh(hWnd);
    }
    // Covers a refusal with -1 and a handler that destroyed the window itself; in the second case
    // DestroyWindow finds nothing and returns at once.
    if (w32_send(hWnd, WM_CREATE, 0, (LPARAM)&cs) == -1 || !w32_window(hWnd)) {
        DestroyWindow(hWnd);
        return nullptr;
    }
    // Pop-up and child windows get their first size and move at creation; an
    // overlapped window gets them when it is first shown.
    if (popupOrChild) {
        w32_report_size(hWnd);
        w32_report_move(hWnd);
    }
    // Goes through ShowWindow so that a window created visible receives the same messages as one
    // shown later.
    if ((dwStyle & WS_VISIBLE) && w32_window(hWnd))
        ShowWindow(hWnd, SW_SHOW);
    return w32_window(hWnd) ? hWnd : nullptr;
}

BOOL DestroyWindow(HWND hWnd)
{
    W32Window* w = w32_window(hWnd);
    // The mark stops recursion: a WM_DESTROY handler that calls DestroyWindow for the same window
    // gets FALSE and no second round of messages.
    if (!w || w->destroying)
        return FALSE;
    w->destroying = true;

    // The handles are collected first because each destruction erases an entry from the list being
    // walked. Every child is gone before its parent receives WM_DESTROY.
    std::vector<HWND> children;
    for (auto& other : w32w().windows)
        if (other->parent == hWnd)
            children.push_back(other->handle);
    for (HWND child : children)
        DestroyWindow(child);

    if ((w = w32_window(hWnd)) != nullptr && w->visible)
        w32_hide_between_position_messages(hWnd);
    // Sent while the record still exists, so the loss of activation and focus is reported before
    // WM_DESTROY.
    w32_deactivate(hWnd);
    w32_send(hWnd, WM_DESTROY, 0, 0);
    w32_send(hWnd, WM_NCDESTROY, 0, 0);

    // Timers and queue come after the last message, so that what the handlers above started or
    // posted is covered too.
    w32_timers_forget_window(hWnd);
    w32_queue_forget_window(hWnd);
    // The attached menu goes with its window. A menu replaced earlier through SetMenu is no longer
    // attached and stays the caller's to destroy.
    if ((w = w32_window(hWnd)) != nullptr && w->menu && !(w->style & WS_CHILD))
        DestroyMenu(w->menu);
    W32Windows& s = w32w();
    if (s.mainWindow == hWnd) {
        video().destroy_window();
        s.mainWindow = nullptr;
    }
    // Cleared again because a handler may have set them after w32_deactivate; a destroyed handle
    // must not stay behind.
    if (s.focusWindow == hWnd)
        s.focusWindow = nullptr;
    if (s.activeWindow == hWnd)
        s.activeWindow = nullptr;
    std::erase_if(s.windows,
                  [hWnd](const std::unique_ptr<W32Window>& r) { return r->handle == hWnd; });
    return TRUE;
}

BOOL IsWindow(HWND hWnd)
{
    return w32_window(hWnd) ? TRUE : FALSE;
}

// [SECTION] Showing, minimising and restoring

namespace {

void w32_show(HWND hWnd, bool activate)
{
    W32Window* w = w32_window(hWnd);
    if (!w || w->visible)
        return;
    w32_send(hWnd, WM_SHOWWINDOW, TRUE, 0);
    if ((w = w32_window(hWnd)) == nullptr)
        return;
    // Set before the position messages, so handlers that ask for the style already see WS_VISIBLE.
    w->visible = true;
    if (w32_is_main_window(hWnd))
        video().set_visible(true);
    WINDOWPOS pos = w32_windowpos(*w, SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
    w32_send(hWnd, WM_WINDOWPOSCHANGING, 0, (LPARAM)&pos);
    if (activate)
        w32_activate(hWnd);
    w32_paint_frame(hWnd);
    // The default handling compares the client area with the last report, which is how an
    // overlapped window gets its first WM_SIZE and WM_MOVE.
    w32_send(hWnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&pos);
    // Marked only at the end. WM_PAINT is not sent from here; UpdateWindow sends it at once, or
    // the queue finds the window through w32_paint_candidate.
    if ((w = w32_window(hWnd)) != nullptr)
        w->needsPaint = true;
}

void w32_hide(HWND hWnd)
{
    W32Window* w = w32_window(hWnd);
    if (!w || !w->visible)
        return;
    w32_send(hWnd, WM_SHOWWINDOW, FALSE, 0);
    if (!w32_window(hWnd))
        return;
    // Out of sight first, then inactive: WM_ACTIVATE arrives when the window is already hidden.
    w32_hide_between_position_messages(hWnd);
    w32_deactivate(hWnd);
}

void w32_minimize(HWND hWnd)
{
    W32Window* w = w32_window(hWnd);
    if (!w || w->minimized)
        return;
    // Minimising a hidden window also makes it count as visible, so GetWindowLongA then reports
    // both bits.
    if (!w->visible) {
        w->visible = true;
        if (w32_is_main_window(hWnd))
            video().set_visible(true);
    }
    WINDOWPOS pos = w32_windowpos(*w, SWP_NOZORDER | SWP_FRAMECHANGED);
    w32_send(hWnd, WM_WINDOWPOSCHANGING, 0, (LPARAM)&pos);
    if ((w = w32_window(hWnd)) == nullptr)
        return;
    // Taken after WM_WINDOWPOSCHANGING so that a move made by the handler is kept. SetWindowPos
    // updates this rectangle while the window is minimised.
    w->restoreRect = w->rect;
    w->minimized = true;
    // The window is parked at a fixed place with a small frame, and its client area is an empty
    // rectangle at the same corner, so GetClientRect gives 0 by 0.
    w->rect = RECT{W32_MINIMIZED_POS, W32_MINIMIZED_POS, W32_MINIMIZED_POS + W32_MINIMIZED_CX,
                   W32_MINIMIZED_POS + W32_MINIMIZED_CY};
    w->client = RECT{W32_MINIMIZED_POS, W32_MINIMIZED_POS, W32_MINIMIZED_POS, W32_MINIMIZED_POS};
    // The message goes out with a copy, since the client rectangle of a minimised window is
    // already settled above.
    RECT frame = w->rect;
    w32_send(hWnd, WM_NCCALCSIZE, FALSE, (LPARAM)&frame);
    if (w32_is_main_window(hWnd))
        video().set_minimized(true);
    // Built a second time so that WM_WINDOWPOSCHANGED carries the parked place rather than the old
    // one.
    pos = w32_windowpos(*w, SWP_NOZORDER | SWP_FRAMECHANGED);
    // Raised only around the next message: it makes w32_report_changes send WM_MOVE before
    // WM_SIZE.
    if ((w = w32_window(hWnd)) != nullptr)
        w->moveBeforeSize = true;
    w32_send(hWnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&pos);
    if ((w = w32_window(hWnd)) != nullptr)
        w->moveBeforeSize = false;
    w32_deactivate(hWnd);
}

void w32_restore(HWND hWnd)
{
    W32Window* w = w32_window(hWnd);
    if (!w || !w->minimized)
        return;
    WINDOWPOS pos = w32_windowpos(*w, SWP_NOZORDER | SWP_FRAMECHANGED);
    w32_send(hWnd, WM_WINDOWPOSCHANGING, 0, (LPARAM)&pos);
    if ((w = w32_window(hWnd)) == nullptr)
        return;
    // The state changes before the client area is recomputed, so handlers of the messages that
    // follow see a normal window at its old place.
    w->minimized = false;
    w->rect = w->restoreRect;
    w->visible = true;
    w32_send_minmax(hWnd);
    w32_recalc_client(hWnd);
    if (w32_is_main_window(hWnd)) {
        video().set_minimized(false);
        video().set_visible(true);
    }
    if ((w = w32_window(hWnd)) == nullptr)
        return;
    pos = w32_windowpos(*w, SWP_NOZORDER | SWP_FRAMECHANGED);
    w->moveBeforeSize = true;
    w32_send(hWnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&pos);
    if ((w = w32_window(hWnd)) != nullptr)
        w->moveBeforeSize = false;
    // Activation comes after the size reports, so a program knows its new client size when it gets
    // WM_ACTIVATE.
    w32_activate(hWnd);
    if ((w = w32_window(hWnd)) != nullptr)
        w->needsPaint = true;
}

}  // namespace

BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    W32Window* w = w32_window(hWnd);
    if (!w)
        return FALSE;
    // The result says whether the window was visible before the call, not whether the call worked:
    // the first successful show returns FALSE.
    const BOOL wasVisible = w->visible ? TRUE : FALSE;
    switch (nCmdShow) {
    case SW_HIDE:
        w32_hide(hWnd);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        w32_minimize(hWnd);
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
    case SW_SHOWMAXIMIZED:
        // A minimised window still counts as visible, so w32_show would return without doing
        // anything; it has to go through w32_restore.
        if (w->minimized)
            w32_restore(hWnd);
        else
            w32_show(hWnd, true);
        break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
        w32_show(hWnd, false);
        break;
    // SW_SHOW arrives here. It leaves a minimised window minimised, because that window is already
    // marked visible.
    default:
        w32_show(hWnd, true);
        break;
    }
    return wasVisible;
}

BOOL UpdateWindow(HWND hWnd)
{
    W32Window* w = w32_window(hWnd);
    if (!w)
        return FALSE;
    // Sends WM_PAINT directly, past the queue, and only if painting is due. The default handling
    // of the message clears needsPaint, so a second call sends nothing.
    if (w->visible && !w->minimized && w->needsPaint)
        w32_send(hWnd, WM_PAINT, 0, 0);
    return TRUE;
}

// [SECTION] Position, size, menu bar

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    W32Window* w = w32_window(hWnd);
    if (!w)
        return FALSE;
    // The rectangle of a minimised window is only its parking place, so parts the caller leaves
    // unchanged are taken from where it will restore to.
    const RECT current = w->minimized ? w->restoreRect : w->rect;
    WINDOWPOS pos{hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags};
    if (uFlags & SWP_NOMOVE) {
        pos.x = current.left;
        pos.y = current.top;
    }
    if (uFlags & SWP_NOSIZE) {
        pos.cx = width_of(current);
        pos.cy = height_of(current);
    }
    // The handler may change both numbers and flags, so from here on the code reads pos, not the
    // arguments.
    if (!(uFlags & SWP_NOSENDCHANGING))
        w32_send(hWnd, WM_WINDOWPOSCHANGING, 0, (LPARAM)&pos);
    if ((w = w32_window(hWnd)) == nullptr)
        return FALSE;
    const RECT wanted = w32_window_rect(pos.x, pos.y, pos.cx, pos.cy);
    if (w->minimized) {
        // A minimised window keeps its place; the new rectangle is where it restores to.
        w->restoreRect = wanted;
        w32_send(hWnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&pos);
        return TRUE;
    }
    const bool sized =
        width_of(wanted) != width_of(w->rect) || height_of(wanted) != height_of(w->rect);
    // Measured before the rectangle is overwritten; the shift of the client area below needs the
    // difference.
    const int dx = wanted.left - w->rect.left;
    const int dy = wanted.top - w->rect.top;
    if (sized)
        w32_send_minmax(hWnd);
    if ((w = w32_window(hWnd)) == nullptr)
        return FALSE;
    w->rect = wanted;
    // A pure move shifts the client with the frame and sends no WM_NCCALCSIZE: from x = 10 to x =
    // 30, 20 is added to both left and right.
    if (sized || (pos.flags & SWP_FRAMECHANGED)) {
        w32_recalc_client(hWnd);
    } else {
        w->client.left += dx;
        w->client.right += dx;
        w->client.top += dy;
        w->client.bottom += dy;
    }
    if ((w = w32_window(hWnd)) == nullptr)
        return FALSE;
    const bool showing = (pos.flags & SWP_SHOWWINDOW) && !w->visible;
    if (showing) {
        w->visible = true;
        if (w32_is_main_window(hWnd))
            video().set_visible(true);
        if (!(pos.flags & SWP_NOACTIVATE))
            w32_activate(hWnd);
    } else if ((pos.flags & SWP_HIDEWINDOW) && w->visible) {
        w->visible = false;
        if (w32_is_main_window(hWnd))
            video().set_visible(false);
        w32_deactivate(hWnd);
    }
    // A move alone needs no repainting; only a window that has just appeared or changed size does.
    if ((w = w32_window(hWnd)) != nullptr && w->visible && (showing || sized)) {
        w32_paint_frame(hWnd);
        if ((w = w32_window(hWnd)) != nullptr)
            w->needsPaint = true;
    }
    // Sent last, so the size and move reports that the default handling derives from it describe
    // the final state.
    w32_send(hWnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&pos);
    return TRUE;
}

BOOL SetMenu(HWND hWnd, HMENU hMenu)
{
    W32Window* w = w32_window(hWnd);
    // A null menu is allowed and removes the bar; a handle that is not a known menu is refused, as
    // is a child window.
    if (!w || (w->style & WS_CHILD) || (hMenu && !w32_menu(hMenu)))
        return FALSE;
    w->menu = hMenu;
    WINDOWPOS pos = w32_windowpos(*w, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                                          SWP_FRAMECHANGED);
    w32_send(hWnd, WM_WINDOWPOSCHANGING, 0, (LPARAM)&pos);
    if ((w = w32_window(hWnd)) == nullptr)
        return TRUE;
    w32_menu_bar_refresh(hWnd);
    if (!w->minimized) {
        w32_recalc_client(hWnd);
        // The bar takes its height from the client area: only the size is reported,
        // although the client's top edge moves with it.
        if ((w = w32_window(hWnd)) != nullptr && w->sizeReported)
            w->reportedOrigin = POINT{w->client.left, w->client.top};
    }
    w32_send(hWnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&pos);
    return TRUE;
}

HMENU GetMenu(HWND hWnd)
{
    W32Window* w = w32_window(hWnd);
    return w ? w->menu : nullptr;
}

BOOL DrawMenuBar(HWND hWnd)
{
    if (!w32_window(hWnd))
        return FALSE;
    w32_menu_bar_refresh(hWnd);
    return TRUE;
}

bool w32_menu_bar_rect(HWND hWnd, RECT* bar)
{
    const W32Window* w = w32_window(hWnd);
    int modeWidth, modeHeight;
    if (!w || !w->menu || (w->style & WS_CHILD) || w->minimized ||
        video_fullscreen(&modeWidth, &modeHeight))
        return false;
    *bar = RECT{0, -W32_CY_MENU, width_of(w->client), 0};
    return true;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    W32Window* w = w32_window(hWnd);
    if (!w || !lpRect)
        return FALSE;
    *lpRect = w->rect;
    return TRUE;
}

// Client coordinates start at 0, 0, so right and bottom are the width and height themselves.
BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
    W32Window* w = w32_window(hWnd);
    if (!w || !lpRect)
        return FALSE;
    *lpRect = RECT{0, 0, width_of(w->client), height_of(w->client)};
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    W32Window* w = w32_window(hWnd);
    if (!w || !lpPoint)
        return FALSE;
    // The client origin is kept in screen coordinates: the point 5, 7 in a client at 100, 80
    // becomes 105, 87.
    lpPoint->x += w->client.left;
    lpPoint->y += w->client.top;
    return TRUE;
}

// [SECTION] Window data

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString)
{
    W32Window* w = w32_window(hWnd);
    if (!w)
        return FALSE;
    w->text = lpString ? lpString : "";
    if (w32_is_main_window(hWnd))
        video().set_caption(w->text.c_str());
    return TRUE;
}

LONG GetWindowLongA(HWND hWnd, int nIndex)
{
    W32Window* w = w32_window(hWnd);
    if (!w)
        return 0;
    switch (nIndex) {
    case GWL_STYLE:
        // Visible and minimised are joined in from their own fields, because the stored style does
        // not contain them.
        return (LONG)(w->style | (w->visible ? WS_VISIBLE : 0) | (w->minimized ? WS_MINIMIZE : 0));
    case GWL_EXSTYLE:
        return (LONG)w->exStyle;
    case GWL_USERDATA:
        return (LONG)w->userData;
    default:
        return 0;
    }
}

// The style is stored at once; the frame follows at the next SetWindowPos that
// recomputes the client area (a size change or SWP_FRAMECHANGED).
LONG SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong)
{
    W32Window* w = w32_window(hWnd);
    if (!w)
        return 0;
    // Read before the change and through GetWindowLongA, so the returned style includes the
    // visible and minimised bits.
    const LONG previous = GetWindowLongA(hWnd, nIndex);
    switch (nIndex) {
    case GWL_STYLE:
        // Those two bits cannot be changed this way; ShowWindow does that and sends the messages
        // that go with it.
        w->style = (DWORD)dwNewLong & ~(WS_VISIBLE | WS_MINIMIZE);
        return previous;
    case GWL_EXSTYLE:
        w->exStyle = (DWORD)dwNewLong;
        return previous;
    case GWL_USERDATA:
        w->userData = dwNewLong;
        return previous;
    default:
        return 0;
    }
}

// Changes the class, so the new value holds for every window of it. A result of 0 can mean failure
// or simply that nothing was set before.
ULONG_PTR SetClassLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    W32Window* w = w32_window(hWnd);
    W32Class* c = w ? w32_window_class(*w) : nullptr;
    if (!c)
        return 0;
    ULONG_PTR previous = 0;
    switch (nIndex) {
    case GCLP_HICON:
        previous = (ULONG_PTR)c->hIcon;
        c->hIcon = (HICON)dwNewLong;
        // The class may have several windows, but only the main one has a backend window whose
        // icon needs renewing.
        for (auto& other : w32w().windows)
            if (other->classIndex == w->classIndex && w32_is_main_window(other->handle))
                w32_bind_icon(other->handle);
        return previous;
    case GCLP_HCURSOR:
        previous = (ULONG_PTR)c->hCursor;
        c->hCursor = (HCURSOR)dwNewLong;
        return previous;
    case GCL_STYLE:
        previous = c->style;
        c->style = (UINT)dwNewLong;
        return previous;
    default:
        return 0;
    }
}

void w32_bind_icon(HWND hWnd)
{
    W32Window* w = w32_window(hWnd);
    W32Class* c = w ? w32_window_class(*w) : nullptr;
    const ResourceIcon* icon = nullptr;
    // The backend's icon function is optional, so the pointer is tested before anything is looked
    // up.
    if (!c || !w32_is_main_window(hWnd) || !video().set_icon ||
        !w32_icon_pictures(c->hIcon, &icon) || !icon)
        return;
    // The picture nearest to 32 pixels wide suits every window manager.
    const ResourceIconImage* best = nullptr;
    for (int i = 0; i < icon->count; i++) {
        const ResourceIconImage& image = icon->images[i];
        // Only a strictly smaller distance replaces the choice, so the earlier picture wins a tie:
        // of 16 and 48 pixels, both 16 away, the first listed is kept.
        if (!best || std::abs(image.width - 32) < std::abs(best->width - 32))
            best = &image;
    }
    if (best && best->argb)
        video().set_icon(best->argb, best->width, best->height);
}

// [SECTION] Default window procedure

LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // May be null, since the handle can be stale; the cases that use the record test it first.
    W32Window* w = w32_window(hWnd);
    switch (Msg) {
    case WM_NCCREATE:
        // CreateWindowExA takes 0 as a refusal, so without this answer no window that relies on
        // the default procedure could be created.
        return TRUE;
    case WM_NCCALCSIZE:
        if (w && lParam && !wParam) {
            RECT* r = (RECT*)lParam;
            const RECT insets =
                w32_frame_insets(w->style, w->menu != nullptr && !(w->style & WS_CHILD));
            r->left += insets.left;
            r->top += insets.top;
            r->right -= insets.right;
            r->bottom -= insets.bottom;
        }
        return 0;
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_PAINT:
        if (w)
            w->needsPaint = false;
        return 0;
    case WM_ERASEBKGND:
        // Nonzero tells the sender that the background is dealt with, which holds only for a class
        // that has a background brush.
        return (w && w32_window_class(*w) && w32_window_class(*w)->hbrBackground) ? 1 : 0;
    case WM_SETCURSOR:
        // Over the client area the class cursor is set; TRUE reports that the cursor is settled,
        // FALSE leaves it to others.
        if (w && LOWORD(lParam) == HTCLIENT && w32_window_class(*w) &&
            w32_window_class(*w)->hCursor) {
            SetCursor(w32_window_class(*w)->hCursor);
            return TRUE;
        }
        return FALSE;
    case WM_WINDOWPOSCHANGED:
        // After creation WM_SIZE and WM_MOVE come from here, so a window procedure that does not
        // pass this message on receives neither.
        w32_report_changes(hWnd);
        return 0;
    case WM_ACTIVATE:
        if (w && LOWORD(wParam) != WA_INACTIVE && w32w().focusWindow != hWnd) {
            const HWND previous = w32w().focusWindow;
            // Stored before WM_SETFOCUS so that the handler, and any message it causes, already
            // sees the new focus; the old one travels in wParam.
            w32w().focusWindow = hWnd;
            w32_send(hWnd, WM_SETFOCUS, (WPARAM)previous, 0);
        }
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 30 of lParam is set when the key was already down, so auto-repeat while Alt is held
        // does not arm the key again.
        if (w && (wParam == VK_MENU || wParam == VK_F10) && !(lParam & (1 << 30)))
            w32_keys().menuKeyArmed = (UINT)wParam;
        // Alt+F4 closes the top-level window through its system command.
        if (w && wParam == VK_F4 && (lParam & (1 << 29))) {
            HWND top = hWnd;
            // Climbs from a child to the window that can be closed; it ends at the first window
            // that is not a child or has no parent.
            while (W32Window* p = w32_window(top)) {
                if (!(p->style & WS_CHILD) || !p->parent)
                    break;
                top = p->parent;
            }
            PostMessageA(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    // Both messages are needed: Alt released alone arrives as one or the other depending on what
    // happened while it was down.
    case WM_SYSKEYUP:
    case WM_KEYUP:
        // Alt or F10 tapped with no other key or click in between opens the menu.
        if (w && (wParam == VK_MENU || wParam == VK_F10) && w32_keys().menuKeyArmed == wParam) {
            // Disarmed before the send, since the menu loop handles further keys and must not find
            // the key still armed.
            w32_keys().menuKeyArmed = 0;
            w32_send(hWnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    case WM_SYSCHAR:
        if (w)
            w32_send(hWnd, WM_SYSCOMMAND, SC_KEYMENU, (LPARAM)wParam);
        return 0;
    case WM_NCLBUTTONDOWN:
        if (w && wParam == HTMENU)
            w32_send(hWnd, WM_SYSCOMMAND, SC_MOUSEMENU, lParam);
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            w32_send(hWnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(hWnd, SW_MINIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(hWnd, SW_RESTORE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(hWnd, SW_MAXIMIZE);
            break;
        case SC_KEYMENU:
            // Alt+Space asks for the window menu, which this layer does not draw.
            if (lParam != ' ')
                w32_menu_loop(hWnd, (UINT)lParam, nullptr);
            break;
        case SC_MOUSEMENU:
            if (w) {
                // lParam holds screen coordinates, turned here into client ones. They are read as
                // signed numbers, and a click on the bar gives a negative y, matching
                // w32_menu_bar_rect.
                const POINT click{GET_X_LPARAM(lParam) - w->client.left,
                                  GET_Y_LPARAM(lParam) - w->client.top};
                w32_menu_loop(hWnd, 0, &click);
            }
            break;
        default:
            break;
        }
        return 0;
    default:
        return 0;
    }
}

// [SECTION] Hooks for the rest of the platform

HWND win32_main_window(void)
{
    // The stored handle is checked against the list, so callers get null rather than a window that
    // no longer exists.
    return w32_window(w32w().mainWindow) ? w32w().mainWindow : nullptr;
}

bool win32_window_is_minimized(HWND hWnd)
{
    W32Window* w = w32_window(hWnd);
    return w && w->minimized;
}

bool win32_app_is_active(void)
{
    return w32w().appActive;
}

void win32_broadcast_display_change(DWORD bitsPerPixel, int width, int height)
{
    // A window procedure may create or destroy windows: the handles are taken first.
    std::vector<HWND> topLevel;
    for (auto& w : w32w().windows)
        if (!(w->style & WS_CHILD) && !w->destroying)
            topLevel.push_back(w->handle);
    for (HWND hWnd : topLevel)
        if (w32_window(hWnd))
            SendMessageA(hWnd, WM_DISPLAYCHANGE, bitsPerPixel, MAKELPARAM(width, height));
}

// Painting and the idle rule read these through the queue module.
HWND w32_paint_candidate(HWND filter)
{
    // Takes the first window in creation order; a null filter accepts any. The mark is not cleared
    // here, so the same window is found again until its WM_PAINT reaches the default handling.
    for (auto& w : w32w().windows)
        if (w->needsPaint && w->visible && !w->minimized && (!filter || w->handle == filter))
            return w->handle;
    return nullptr;
}
