// The message queue: posted messages, input turned into messages, WM_PAINT and
// WM_TIMER made on demand when nothing else is pending, the quit flag, timers, key
// translation and dispatch, and the short idle wait of a program that is not drawing.
//
// Index
//   [SECTION] Records
//   [SECTION] Input
//   [SECTION] Retrieval
//   [SECTION] Sending, posting, dispatching
//   [SECTION] Character translation
//   [SECTION] Timers
#include <algorithm>
#include <cctype>

#include "video/screen.h"
#include "win32/internal.h"
#include "win32/w32_state.h"

// [SECTION] Records

namespace {

struct W32Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT periodMs;
    TIMERPROC proc;
    uint64_t dueMs;                 // next WM_TIMER at or after this time
};

struct W32Queue {
    std::deque<MSG> posted;                 // PostMessageA, in order
    std::deque<MSG> input;                  // input already turned into messages
    std::deque<VideoEvent> rawInput;        // native and scripted events not yet read
    bool quitPosted = false;
    int quitCode = 0;
    std::vector<W32Timer> timers;
    std::vector<TIMERPROC> timerProcs;      // every TIMERPROC ever registered
    UINT_PTR nextThreadTimerId = 1;
    bool leftButtonDown = false;
    POINT cursor{0, 0};                     // last mouse position, screen pixels
};

W32Queue& q()
{
    static W32Queue queue;
    return queue;
}

bool w32_matches(const MSG& m, HWND hWnd, UINT first, UINT last)
{
    if (hWnd && m.hwnd != hWnd)
        return false;
    return (first == 0 && last == 0) || (m.message >= first && m.message <= last);
}

MSG w32_make_msg(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return MSG{hWnd, message, wParam, lParam, GetTickCount(), q().cursor};
}

}  // namespace

W32KeyState& w32_keys(void)
{
    static W32KeyState keys;
    return keys;
}

void w32_queue_forget_window(HWND hWnd)
{
    auto forget = [hWnd](const MSG& m) { return m.hwnd == hWnd; };
    std::erase_if(q().posted, forget);
    std::erase_if(q().input, forget);
}

// [SECTION] Input

void win32_queue_input(const VideoEvent& event)
{
    q().rawInput.push_back(event);
}

namespace {

// Set-1 scan codes (bits 16-23 of a key message) and the extended-key flag (bit 24).
struct W32ScanCode {
    UINT vk;
    UINT scan;
    bool extended;
};

const W32ScanCode kScanCodes[] = {
    {VK_ESCAPE, 0x01, false}, {VK_BACK, 0x0E, false},   {VK_TAB, 0x0F, false},
    {VK_RETURN, 0x1C, false}, {VK_CONTROL, 0x1D, false}, {VK_SHIFT, 0x2A, false},
    {VK_MENU, 0x38, false},   {VK_SPACE, 0x39, false},   {VK_CAPITAL, 0x3A, false},
    {VK_F11, 0x57, false},    {VK_F12, 0x58, false},     {VK_HOME, 0x47, true},
    {VK_UP, 0x48, true},      {VK_PRIOR, 0x49, true},    {VK_LEFT, 0x4B, true},
    {VK_RIGHT, 0x4D, true},   {VK_END, 0x4F, true},      {VK_DOWN, 0x50, true},
    {VK_NEXT, 0x51, true},    {VK_INSERT, 0x52, true},   {VK_DELETE, 0x53, true},
};

const char kLetterRows[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";

LPARAM w32_key_scan_bits(UINT vk)
{
    UINT scan = 0;
    bool extended = false;
    if (vk >= '1' && vk <= '9')
        scan = 0x02 + (vk - '1');
    else if (vk == '0')
        scan = 0x0B;
    else if (vk >= VK_F1 && vk <= VK_F10)
        scan = 0x3B + (vk - VK_F1);
    else if (vk >= 'A' && vk <= 'Z') {
        for (size_t i = 0; i < sizeof(kLetterRows); i++)
            if ((UINT)(unsigned char)kLetterRows[i] == vk)
                scan = 0x10 + (UINT)i;
    } else {
        for (const W32ScanCode& code : kScanCodes)
            if (code.vk == vk) {
                scan = code.scan;
                extended = code.extended;
            }
    }
    return (LPARAM)((scan << 16) | (extended ? 1u << 24 : 0u));
}

bool w32_shift_down()
{
    return w32_keys().down[VK_SHIFT] || w32_keys().down[VK_LSHIFT] || w32_keys().down[VK_RSHIFT];
}
bool w32_ctrl_down()
{
    return w32_keys().down[VK_CONTROL] || w32_keys().down[VK_LCONTROL] ||
           w32_keys().down[VK_RCONTROL];
}
bool w32_alt_down()
{
    return w32_keys().down[VK_MENU] || w32_keys().down[VK_LMENU] || w32_keys().down[VK_RMENU];
}

WPARAM w32_mouse_flags()
{
    WPARAM flags = 0;
    if (q().leftButtonDown)
        flags |= MK_LBUTTON;
    if (w32_shift_down())
        flags |= MK_SHIFT;
    if (w32_ctrl_down())
        flags |= MK_CONTROL;
    return flags;
}

void w32_key_event(const VideoEvent& e)
{
    W32KeyState& keys = w32_keys();
    const UINT vk = e.virtualKey & 0xFF;
    const bool press = e.type == VIDEO_EVENT_KEY_DOWN;
    const bool wasDown = keys.down[vk] || (press && e.repeat);
    const bool isAlt = vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU;
    // Any new key-down ends an Alt or F10 tap; DefWindowProcA arms it again when it
    // handles the Alt or F10 key-down itself (a key-down that an accelerator took arms
    // nothing).
    if (press && !e.repeat)
        keys.menuKeyArmed = 0;
    keys.down[vk] = press;

    // Alt held (and not Ctrl), Alt itself and F10 make system key messages; the
    // context bit says whether Alt is down.
    const bool altHeld = w32_alt_down();
    const bool system = isAlt || vk == VK_F10 || (altHeld && !w32_ctrl_down());
    UINT message;
    if (press)
        message = system ? WM_SYSKEYDOWN : WM_KEYDOWN;
    else
        message = system ? WM_SYSKEYUP : WM_KEYUP;
    LPARAM lParam = 1 | w32_key_scan_bits(vk);
    if (altHeld && system)
        lParam |= (LPARAM)1 << 29;
    if (wasDown || !press)
        lParam |= (LPARAM)1 << 30;
    if (!press)
        lParam |= (LPARAM)1 << 31;
    const HWND target = w32_focus_window();
    if (target)
        q().input.push_back(w32_make_msg(target, message, vk, lParam));
}

void w32_mouse_event(const VideoEvent& e)
{
    UINT message = WM_MOUSEMOVE;
    if (e.type == VIDEO_EVENT_MOUSE_DOWN) {
        message = WM_LBUTTONDOWN;
        q().leftButtonDown = true;
        w32_keys().menuKeyArmed = 0;
    } else if (e.type == VIDEO_EVENT_MOUSE_UP) {
        message = WM_LBUTTONUP;
        q().leftButtonDown = false;
    }
    const HWND target = win32_main_window();
    if (!target)
        return;
    POINT screen{e.x, e.y};
    if (ClientToScreen(target, &screen))
        q().cursor = screen;
    // The menu bar lies above the client area: its messages are the non-client ones,
    // with the point in screen pixels.
    RECT bar;
    if (w32_menu_bar_rect(target, &bar) && e.x >= bar.left && e.x < bar.right && e.y >= bar.top &&
        e.y < bar.bottom) {
        const UINT nonClient = message == WM_LBUTTONDOWN ? WM_NCLBUTTONDOWN
                               : message == WM_LBUTTONUP ? WM_NCLBUTTONUP
                                                         : WM_NCMOUSEMOVE;
        q().input.push_back(w32_make_msg(target, nonClient, HTMENU,
                                         MAKELPARAM((SHORT)screen.x, (SHORT)screen.y)));
        return;
    }
    // Over the client area the window may set the cursor shape first; its default
    // handling puts the class cursor back. A drag that left the client area asks nothing.
    RECT client;
    if (GetClientRect(target, &client) && e.x >= 0 && e.y >= 0 && e.x < client.right &&
        e.y < client.bottom)
        SendMessageA(target, WM_SETCURSOR, (WPARAM)target, MAKELPARAM(HTCLIENT, message));
    if (w32_window(target))
        q().input.push_back(
            w32_make_msg(target, message, w32_mouse_flags(), MAKELPARAM((SHORT)e.x, (SHORT)e.y)));
}

// Reads one raw event: keys and mouse become queued input messages; activation,
// minimise, restore and close are carried out at once, as Windows does when the user
// acts on the window.
void w32_read_raw_event()
{
    const VideoEvent e = q().rawInput.front();
    q().rawInput.pop_front();
    const HWND main = win32_main_window();
    switch (e.type) {
    case VIDEO_EVENT_KEY_DOWN:
    case VIDEO_EVENT_KEY_UP:
        w32_key_event(e);
        break;
    case VIDEO_EVENT_MOUSE_MOVE:
        // Only the latest position of a run of moves is reported.
        if (!q().rawInput.empty() && q().rawInput.front().type == VIDEO_EVENT_MOUSE_MOVE)
            break;
        w32_mouse_event(e);
        break;
    case VIDEO_EVENT_MOUSE_DOWN:
    case VIDEO_EVENT_MOUSE_UP:
        w32_mouse_event(e);
        break;
    case VIDEO_EVENT_FOCUS_GAINED:
        if (main && w32_window(main)->visible)
            w32_activate(main);
        break;
    case VIDEO_EVENT_FOCUS_LOST:
        std::fill(std::begin(w32_keys().down), std::end(w32_keys().down), false);
        w32_keys().menuKeyArmed = 0;
        q().leftButtonDown = false;
        if (main)
            w32_deactivate(main);
        break;
    case VIDEO_EVENT_MINIMIZED:
        if (main && !win32_window_is_minimized(main))
            SendMessageA(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        break;
    case VIDEO_EVENT_RESTORED:
        if (main && win32_window_is_minimized(main))
            SendMessageA(main, WM_SYSCOMMAND, SC_RESTORE, 0);
        break;
    case VIDEO_EVENT_CLOSE:
        if (main)
            SendMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
}

void w32_poll_backend()
{
    VideoEvent e;
    while (video().poll_event && video().poll_event(&e))
        q().rawInput.push_back(e);
}

}  // namespace

bool w32_take_raw_event(VideoEvent* event)
{
    if (q().rawInput.empty())
        w32_poll_backend();
    if (q().rawInput.empty())
        return false;
    const VideoEvent e = q().rawInput.front();
    q().rawInput.pop_front();
    if (e.type == VIDEO_EVENT_KEY_DOWN || e.type == VIDEO_EVENT_KEY_UP) {
        w32_keys().down[e.virtualKey & 0xFF] = e.type == VIDEO_EVENT_KEY_DOWN;
        w32_keys().menuKeyArmed = 0;
    } else if (e.type == VIDEO_EVENT_MOUSE_DOWN || e.type == VIDEO_EVENT_MOUSE_UP ||
               e.type == VIDEO_EVENT_MOUSE_MOVE) {
        if (e.type != VIDEO_EVENT_MOUSE_MOVE)
            q().leftButtonDown = e.type == VIDEO_EVENT_MOUSE_DOWN;
        POINT screen{e.x, e.y};
        if (ClientToScreen(win32_main_window(), &screen))
            q().cursor = screen;
    }
    *event = e;
    return true;
}

void w32_return_raw_event(const VideoEvent& event)
{
    q().rawInput.push_front(event);
}

// [SECTION] Retrieval

namespace {

bool w32_take(std::deque<MSG>& from, LPMSG lpMsg, HWND hWnd, UINT first, UINT last, bool remove)
{
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (!w32_matches(*it, hWnd, first, last))
            continue;
        *lpMsg = *it;
        if (remove)
            from.erase(it);
        return true;
    }
    return false;
}

// The WM_TIMER of the first timer that is due, if any.
bool w32_take_due_timer(LPMSG lpMsg, HWND hWnd, UINT first, UINT last, bool remove)
{
    const uint64_t now = w32_now_ms();
    for (W32Timer& t : q().timers) {
        MSG timer = w32_make_msg(t.hwnd, WM_TIMER, t.id, (LPARAM)t.proc);
        if (t.dueMs > now || !w32_matches(timer, hWnd, first, last))
            continue;
        // Missed periods coalesce into this one message.
        if (remove)
            t.dueMs = now + t.periodMs;
        *lpMsg = timer;
        return true;
    }
    return false;
}

bool w32_idle_allowed()
{
    const HWND main = win32_main_window();
    return !main || !w32_window(main)->visible || win32_window_is_minimized(main) ||
           !win32_app_is_active();
}

uint64_t w32_ms_to_next_timer()
{
    uint64_t wait = W32_IDLE_WAIT_MS;
    const uint64_t now = w32_now_ms();
    for (const W32Timer& t : q().timers)
        wait = std::min<uint64_t>(wait, t.dueMs > now ? t.dueMs - now : 0);
    return wait;
}

}  // namespace

BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    if (!lpMsg)
        return FALSE;
    const bool remove = (wRemoveMsg & PM_REMOVE) != 0;
    bool foundEmpty = false;                // nothing to return was found once
    bool waited = false;
    for (;;) {
        if (w32_take(q().posted, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove))
            return TRUE;
        if (q().quitPosted) {
            *lpMsg = w32_make_msg(nullptr, WM_QUIT, (WPARAM)q().quitCode, 0);
            if (remove)
                q().quitPosted = false;
            return TRUE;
        }
        if (w32_take(q().input, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove))
            return TRUE;
        if (q().rawInput.empty())
            w32_poll_backend();
        if (!q().rawInput.empty()) {
            w32_read_raw_event();
            continue;
        }
        const bool paintWanted = (wMsgFilterMin == 0 && wMsgFilterMax == 0) ||
                                 (WM_PAINT >= wMsgFilterMin && WM_PAINT <= wMsgFilterMax);
        if (paintWanted) {
            if (HWND paint = w32_paint_candidate(hWnd)) {
                *lpMsg = w32_make_msg(paint, WM_PAINT, 0, 0);
                return TRUE;
            }
        }
        if (w32_take_due_timer(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove))
            return TRUE;
        if (!foundEmpty) {
            foundEmpty = true;
            platform_queue_found_empty();
            if (!q().rawInput.empty())
                continue;                   // scripted input released just now
        }
        if (waited || !w32_idle_allowed())
            return FALSE;
        waited = true;
        const uint64_t wait = w32_ms_to_next_timer();
        if (wait > 0 && video().wait_event)
            video().wait_event((uint32_t)wait);
        // On a virtual clock the wait is time passing, as a Sleep is: otherwise a program
        // that draws no frames would wait forever for its timers.
        win32_clock_advance((uint32_t)wait);
    }
}

// [SECTION] Sending, posting, dispatching

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd && !w32_window(hWnd))
        return FALSE;
    q().posted.push_back(w32_make_msg(hWnd, Msg, wParam, lParam));
    return TRUE;
}

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    W32Window* w = w32_window(hWnd);
    if (!w || !w->proc)
        return 0;
    return w->proc(hWnd, Msg, wParam, lParam);
}

void PostQuitMessage(int nExitCode)
{
    q().quitPosted = true;
    q().quitCode = nExitCode;
}

LRESULT DispatchMessageA(const MSG* lpMsg)
{
    if (!lpMsg)
        return 0;
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        // Only a procedure that SetTimer was given is ever called.
        const TIMERPROC proc = (TIMERPROC)lpMsg->lParam;
        const auto& known = q().timerProcs;
        if (std::find(known.begin(), known.end(), proc) != known.end())
            proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
        return 0;
    }
    return SendMessageA(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

// [SECTION] Character translation

namespace {

UINT w32_key_character(UINT vk)
{
    const bool shift = w32_shift_down();
    const bool ctrl = w32_ctrl_down() && !w32_alt_down();
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl)
            return vk - 'A' + 1;
        return shift ? vk : (UINT)std::tolower((int)vk);
    }
    if (vk >= '0' && vk <= '9')
        return vk;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_ESCAPE:
        return 0x1B;
    case VK_BACK:
        return 0x08;
    case VK_TAB:
        return 0x09;
    default:
        return 0;
    }
}

}  // namespace

BOOL TranslateMessage(const MSG* lpMsg)
{
    if (!lpMsg)
        return FALSE;
    switch (lpMsg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const UINT ch = w32_key_character((UINT)lpMsg->wParam);
        if (ch)
            PostMessageA(lpMsg->hwnd, lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch,
                         lpMsg->lParam);
        return TRUE;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return TRUE;
    default:
        return FALSE;
    }
}

// [SECTION] Timers

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    if (w32_should_fail(W32_FAIL_SET_TIMER))
        return 0;
    if (hWnd && !w32_window(hWnd))
        return 0;
    if (!hWnd)
        nIDEvent = q().nextThreadTimerId++;
    const UINT period = std::max<UINT>(uElapse, 10);   // the shortest period Windows allows
    const W32Timer timer{hWnd, nIDEvent, period, lpTimerFunc, w32_now_ms() + period};
    auto& timers = q().timers;
    auto same = std::find_if(timers.begin(), timers.end(),
                             [&](const W32Timer& t) { return t.hwnd == hWnd && t.id == nIDEvent; });
    if (same != timers.end())
        *same = timer;
    else
        timers.push_back(timer);
    auto& procs = q().timerProcs;
    if (lpTimerFunc && std::find(procs.begin(), procs.end(), lpTimerFunc) == procs.end())
        procs.push_back(lpTimerFunc);
    return nIDEvent ? nIDEvent : 1;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
    const size_t removed = std::erase_if(q().timers, [&](const W32Timer& t) {
        return t.hwnd == hWnd && t.id == uIDEvent;
    });
    return removed ? TRUE : FALSE;
}

void w32_timers_forget_window(HWND hWnd)
{
    std::erase_if(q().timers, [hWnd](const W32Timer& t) { return t.hwnd == hWnd; });
}

void w32_dispatch_idle_messages(void)
{
    if (HWND paint = w32_paint_candidate(nullptr))
        SendMessageA(paint, WM_PAINT, 0, 0);
    MSG timer;
    while (w32_take_due_timer(&timer, nullptr, WM_TIMER, WM_TIMER, true))
        DispatchMessageA(&timer);
}
