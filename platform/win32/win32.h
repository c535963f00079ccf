// The Win32 personality: the types, constants and functions of the Windows user
// interface, GDI and kernel subset that the program calls, declared for Linux with
// the 64-bit Windows type model (DWORD/UINT/LONG are 32-bit; WPARAM, LPARAM,
// LRESULT, the *_PTR types and handles are pointer-sized).
//
// Index
//   [SECTION] Basic types
//   [SECTION] Handles
//   [SECTION] Structures
//   [SECTION] Helper macros
//   [SECTION] Window messages and their small enumerations
//   [SECTION] System commands
//   [SECTION] Window and class styles
//   [SECTION] SetWindowPos and ShowWindow
//   [SECTION] Window data, metrics, device caps, PeekMessage
//   [SECTION] Message boxes
//   [SECTION] Menus and accelerators
//   [SECTION] Virtual keys
//   [SECTION] GDI
//   [SECTION] Version, registry, results
//   [SECTION] Cursors, icons, display settings
//   [SECTION] Functions
#pragma once

#include <cstddef>
#include <cstdint>

// [SECTION] Basic types

#define WINAPI
#define CALLBACK
#define APIENTRY

// A plain int, so a true answer can be any nonzero value. Test it against FALSE or zero, as
// AdjustWindowRect does with bMenu != FALSE; comparing with TRUE would miss a 2.
typedef int BOOL;
typedef char CHAR;
typedef uint8_t BYTE;
typedef uint16_t WORD;
// Built on a fixed-width type because unsigned long has 64 bits on 64-bit Linux; with that, the
// 148-byte records below would grow and their size assertions would fail.
typedef uint32_t DWORD;
typedef uint32_t UINT;
// Signed and 32-bit for the same reason: four of these make a RECT of 16 bytes, and screen
// coordinates can be negative.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef float FLOAT;
typedef void VOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
// Signed on purpose: failure codes have the top bit set, so they read as negative numbers and
// SUCCEEDED and FAILED need only test the sign.
typedef LONG HRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;
typedef DWORD REGSAM;

typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef uintptr_t SIZE_T;
// Wide enough for a handle: w32_paint_frame passes a device context to WM_ERASEBKGND in this
// parameter.
typedef UINT_PTR WPARAM;
// Pointer-sized because many messages pass the address of a structure here, such as the RECT of
// WM_NCCALCSIZE or the CREATESTRUCTA of WM_CREATE.
typedef LONG_PTR LPARAM;
// Signed, since a window procedure can answer with a negative number: -1 from WM_CREATE stops the
// creation.
typedef LONG_PTR LRESULT;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Size of a path buffer in characters, with the terminating zero included, so the longest path
// that fits has 259.
#define MAX_PATH 260

// [SECTION] Handles
// Opaque pointer-sized values; the personality keeps the records behind them in its
// own tables, so a stale handle is recognised instead of followed.

struct Win32WindowHandle;
struct Win32MenuHandle;
struct Win32AccelHandle;
struct Win32IconHandle;
struct Win32CursorHandle;
struct Win32BrushHandle;
struct Win32PenHandle;
struct Win32FontHandle;
struct Win32DcHandle;
struct Win32InstanceHandle;
struct Win32KeyHandle;

// Each handle points to its own incomplete structure. The compiler therefore rejects a menu passed
// as a window, and code cannot follow the pointer by accident because the structure has no visible
// contents.
typedef Win32WindowHandle* HWND;
typedef Win32MenuHandle* HMENU;
typedef Win32AccelHandle* HACCEL;
typedef Win32IconHandle* HICON;
typedef Win32CursorHandle* HCURSOR;
typedef Win32BrushHandle* HBRUSH;
typedef Win32PenHandle* HPEN;
typedef Win32FontHandle* HFONT;
typedef Win32DcHandle* HDC;
typedef Win32InstanceHandle* HINSTANCE;
// The same type as HINSTANCE, so the two can be exchanged without a cast.
typedef HINSTANCE HMODULE;
typedef Win32KeyHandle* HKEY;
typedef HKEY* PHKEY;
// An untyped pointer, so a brush, pen or font converts to it without a cast; a result from
// SelectObject or GetStockObject must be cast back to its own type.
typedef void* HGDIOBJ;
typedef void* HANDLE;

// [SECTION] Structures

struct RECT {
    // The half-open form makes a width simply right - left: a rectangle from 0 to 640 is 640
    // pixels wide and its last column is 639.
    LONG left;
    LONG top;
    LONG right;                     // exclusive
    LONG bottom;                    // exclusive
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct POINT {
    LONG x;
    LONG y;
};
typedef POINT* LPPOINT;

struct SIZE {
    LONG cx;
    LONG cy;
};
typedef SIZE* LPSIZE;

// One queued message. PeekMessageA fills it, and the program's loop then hands the same record to
// TranslateAcceleratorA, TranslateMessage and DispatchMessageA.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;                     // GetTickCount when the message was made
    POINT pt;                       // cursor position, screen pixels
};
typedef MSG* LPMSG;

// The meaning of both parameters and of the result depends on the message number. A result of 0
// accepts WM_CREATE but refuses WM_NCCREATE.
typedef LRESULT (CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (CALLBACK* TIMERPROC)(HWND hwnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);

// What a program supplies to RegisterClassA. The procedure and a textual class name are required
// there; the name is copied into the class record, so the caller's string need not outlive the
// call.
struct WNDCLASSA {
    UINT style;                     // CS_*
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// Sent by address with WM_NCCREATE and WM_CREATE. The fields run in the reverse order of the
// CreateWindowExA arguments, with cy before cx and y before x, and CreateWindowExA fills the
// record by position, so reordering them would swap values silently.
struct CREATESTRUCTA {
    // The last argument of CreateWindowExA, passed through untouched so that a program can hand
    // its own data to the window procedure.
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

// Describes a change of place, size or visibility. With WM_WINDOWPOSCHANGING the window procedure
// may edit the record, and SetWindowPos goes on with the edited values; WM_WINDOWPOSCHANGED then
// carries the outcome.
struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;                     // SWP_*
};

// Sent by address with WM_GETMINMAXINFO, already filled with default limits that the window
// procedure may replace.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// Six bytes in memory: one flag byte, one byte of padding that aligns key, and two words. A table
// is a plain array of these.
struct ACCEL {
    BYTE fVirt;                     // FVIRTKEY, FSHIFT, FCONTROL, FALT
    WORD key;                       // virtual key, or character code without FVIRTKEY
    WORD cmd;                       // WM_COMMAND id
};
typedef ACCEL* LPACCEL;

// The caller must set the size field before calling GetVersionExA, because that field tells the
// function which form of the record it was given.
struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;      // 148, set by the caller
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;             // VER_PLATFORM_*
    CHAR szCSDVersion[128];         // service pack text, e.g. "Service Pack 3"
};
typedef OSVERSIONINFOA* LPOSVERSIONINFOA;
// Five 4-byte fields and 128 characters: 20 + 128 = 148.
static_assert(sizeof(OSVERSIONINFOA) == 148);

// The display-settings record in its 148-byte form. Only the fields a display
// enumeration reads are named; the printer and form fields are kept as reserved bytes
// so the named fields sit at their usual offsets.
struct DEVMODEA {
    // Offsets follow from the sizes: 32 name bytes and two words put dmSize at 36, dmFields lands
    // at 40, and 44 + 60 reserved bytes put dmBitsPerPel at 104. Changing a reserved size moves
    // every field after it.
    BYTE dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;                    // 148, set by the caller
    WORD dmDriverExtra;
    DWORD dmFields;                 // DM_* bits of the fields filled in
    BYTE dmPrinterFields[60];       // unused by displays
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;       // Hz
    DWORD dmReservedTail[6];
};
// These checks stop the build when a type or a reserved array changes the layout, instead of
// letting display values be read from the wrong place.
static_assert(sizeof(DEVMODEA) == 148);
static_assert(offsetof(DEVMODEA, dmSize) == 36);
static_assert(offsetof(DEVMODEA, dmBitsPerPel) == 104);
static_assert(offsetof(DEVMODEA, dmDisplayFrequency) == 120);

// Two views of one 64-bit number. On a little-endian machine LowPart overlays the low half, so a
// QuadPart of 0x100000002 shows LowPart 2 and HighPart 1.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    int64_t QuadPart;
};

// [SECTION] Helper macros

#define MAKEWORD(lo, hi) \
    ((WORD)(((BYTE)((DWORD_PTR)(lo) & 0xFF)) | ((WORD)((BYTE)((DWORD_PTR)(hi) & 0xFF))) << 8))
// Both halves are cut to 16 bits before they are joined, so a negative low part cannot spill into
// the high one. MAKELONG(0x5678, 0x1234) is 0x12345678.
#define MAKELONG(lo, hi) \
    ((LONG)(((WORD)((DWORD_PTR)(lo) & 0xFFFF)) | \
            ((DWORD)((WORD)((DWORD_PTR)(hi) & 0xFFFF))) << 16))
// The result is unsigned: a coordinate of -8 packed in a message comes out as 65528. Signed
// coordinates need GET_X_LPARAM and GET_Y_LPARAM from windowsx.h.
#define LOWORD(v) ((WORD)((DWORD_PTR)(v) & 0xFFFF))
#define HIWORD(v) ((WORD)(((DWORD_PTR)(v) >> 16) & 0xFFFF))
#define LOBYTE(v) ((BYTE)((DWORD_PTR)(v) & 0xFF))
#define HIBYTE(v) ((BYTE)(((DWORD_PTR)(v) >> 8) & 0xFF))
// The step through DWORD keeps the upper 32 bits zero. Without it a high word of 0x8000 would make
// the LONG negative, and widening would fill the upper half with ones.
#define MAKEWPARAM(lo, hi) ((WPARAM)(DWORD)MAKELONG(lo, hi))
#define MAKELPARAM(lo, hi) ((LPARAM)(DWORD)MAKELONG(lo, hi))
#define MAKELRESULT(lo, hi) ((LRESULT)(DWORD)MAKELONG(lo, hi))
// Carries a 16-bit number in a string parameter. The result is not an address, so a receiver must
// test it with IS_INTRESOURCE before reading it as text.
#define MAKEINTRESOURCEA(i) ((LPSTR)(ULONG_PTR)((WORD)(i)))
// True for values below 65536. A null pointer passes as well, so code that treats null differently
// must test for it first, as w32_find_class does.
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)

// [SECTION] Window messages and their small enumerations

#define WM_NULL 0x0000
// The window already has its handle and client rectangle here; an answer of -1 makes
// CreateWindowExA destroy it and return null.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
// Sent before a change, while the values can still be edited; its partner WM_WINDOWPOSCHANGED
// follows once the change is made. DefWindowProcA derives WM_SIZE and WM_MOVE from the latter.
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_DISPLAYCHANGE 0x007E
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
// Comes before WM_CREATE and must be answered with a nonzero value, or the window is refused.
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
// Turns a window rectangle into its client rectangle in place, through the pointer in lParam.
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
// Shares its number with WM_KEYDOWN because it marks the start of the keyboard range; with
// WM_KEYLAST it bounds a PeekMessageA filter. A switch cannot list both names.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_KEYLAST 0x0108
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MBUTTONDOWN 0x0207
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_SIZING 0x0214
#define WM_CAPTURECHANGED 0x0215
#define WM_MOVING 0x0216
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
// First number left to programs for their own messages; lower ones belong to the system.
#define WM_USER 0x0400

// The reason in the wParam of WM_SIZE. w32_report_size sends SIZE_MINIMIZED with a zero size, or
// SIZE_RESTORED with the client width and height.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
#define SIZE_MAXSHOW 3
#define SIZE_MAXHIDE 4

// Found in the low word of WM_ACTIVATE's wParam. The high word is nonzero for a minimised window,
// so comparing the whole parameter with these gives wrong answers.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// A corner is the sum of its two sides: WMSZ_TOP 3 plus WMSZ_LEFT 1 is WMSZ_TOPLEFT 4, and
// WMSZ_BOTTOM 6 plus WMSZ_RIGHT 2 is WMSZ_BOTTOMRIGHT 8.
#define WMSZ_LEFT 1
#define WMSZ_RIGHT 2
#define WMSZ_TOP 3
#define WMSZ_TOPLEFT 4
#define WMSZ_TOPRIGHT 5
#define WMSZ_BOTTOM 6
#define WMSZ_BOTTOMLEFT 7
#define WMSZ_BOTTOMRIGHT 8

#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTMENU 5

// [SECTION] System commands (compare wParam & 0xFFF0)

#define SC_SIZE 0xF000
// The low four bits of the parameter are for the system's own use: a received 0xF012 masks to
// 0xF010 and is still this command.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_VSCROLL 0xF070
#define SC_HSCROLL 0xF080
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_ARRANGE 0xF110
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130
#define SC_SCREENSAVE 0xF140
#define SC_HOTKEY 0xF150
#define SC_DEFAULT 0xF160
#define SC_MONITORPOWER 0xF170
#define SC_CONTEXTHELP 0xF180

// [SECTION] Window and class styles

#define WS_OVERLAPPED 0x00000000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_THICKFRAME 0x00040000u
#define WS_SIZEBOX WS_THICKFRAME
#define WS_SYSMENU 0x00080000u
#define WS_HSCROLL 0x00100000u
#define WS_VSCROLL 0x00200000u
#define WS_DLGFRAME 0x00400000u
#define WS_BORDER 0x00800000u
// Two bits, WS_BORDER and WS_DLGFRAME together. A caption is present only if both are set, so the
// test must be (style & WS_CAPTION) == WS_CAPTION; a nonzero test would accept a plain border.
#define WS_CAPTION 0x00C00000u
#define WS_MAXIMIZE 0x01000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_DISABLED 0x08000000u
#define WS_VISIBLE 0x10000000u
#define WS_MINIMIZE 0x20000000u
#define WS_CHILD 0x40000000u
// The top bit; the unsigned suffix keeps it from turning negative in comparisons and when widened.
#define WS_POPUP 0x80000000u
// Caption, system menu, thick frame and both boxes: 0xC00000 + 0x80000 + 0x40000 + 0x20000 +
// 0x10000.
#define WS_OVERLAPPEDWINDOW 0x00CF0000u

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_NOCLOSE 0x0200

// The most negative int, so it cannot be mistaken for a plausible coordinate. CreateWindowExA
// looks for it in x and in the width, and then replaces y or the height as well.
#define CW_USEDEFAULT ((int)0x80000000)

// [SECTION] SetWindowPos and ShowWindow

#define SWP_NOSIZE 0x0001
// The SWP_NO flags switch a part of the call off, so zero flags mean move, size and reorder.
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
// Forces WM_NCCALCSIZE although the size stays the same; needed after a style change so that the
// client area follows the new frame.
#define SWP_FRAMECHANGED 0x0020
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define SWP_NOSENDCHANGING 0x0400
#define SWP_DEFERERASE 0x2000
#define SWP_ASYNCWINDOWPOS 0x4000

// These four are markers for the insert-after argument, not windows. Real handles start far above
// 1, so they cannot be confused with the small values.
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11

// [SECTION] Window data, metrics, device caps, PeekMessage

#define GWL_WNDPROC (-4)
// Negative indices name the built-in values of a window; in Windows, indices from zero up address
// a window's extra bytes.
#define GWL_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)

#define GCLP_MENUNAME (-8)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HMODULE (-16)
#define GCL_CBWNDEXTRA (-18)
#define GCL_CBCLSEXTRA (-20)
#define GCLP_WNDPROC (-24)
#define GCL_STYLE (-26)
#define GCLP_HICONSM (-34)

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CXFIXEDFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYFIXEDFRAME 8
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXFRAME 32
#define SM_CXSIZEFRAME 32
#define SM_CYFRAME 33
#define SM_CYSIZEFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXMAXTRACK 59
#define SM_CYMAXTRACK 60
#define SM_CXPADDEDBORDER 92

#define HORZRES 8
// With HORZRES this gives the display size in pixels; the colour depth is BITSPIXEL times PLANES.
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define VREFRESH 116

#define PM_NOREMOVE 0x0000
// Takes the message out of the queue; with PM_NOREMOVE the same message is found again by the next
// call.
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// [SECTION] Message boxes

#define MB_OK 0x00000000u
// The type is made of fields, not free bits: buttons in the low four bits, icon in the next four,
// then the default button. MB_ICONEXCLAMATION, 0x30, contains the bits of both 0x10 and 0x20, so
// mask with 0xF0 and compare.
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_ICONHAND 0x00000010u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9

// [SECTION] Menus and accelerators

#define MF_BYCOMMAND 0x00000000u
// The zero-valued names only document the default; testing for one with & always gives zero. Test
// for the opposite flag instead, such as MF_GRAYED or MF_CHECKED.
#define MF_STRING 0x00000000u
#define MF_ENABLED 0x00000000u
#define MF_UNCHECKED 0x00000000u
#define MF_UNHILITE 0x00000000u
#define MF_GRAYED 0x00000001u
#define MF_DISABLED 0x00000002u
#define MF_BITMAP 0x00000004u
#define MF_CHECKED 0x00000008u
// With this flag the id argument of AppendMenuA holds a submenu handle, which is why that argument
// is pointer-sized.
#define MF_POPUP 0x00000010u
#define MF_MENUBARBREAK 0x00000020u
#define MF_MENUBREAK 0x00000040u
#define MF_HILITE 0x00000080u
#define MF_OWNERDRAW 0x00000100u
#define MF_USECHECKBITMAPS 0x00000200u
// The item argument is a zero-based position; without this flag it is a command id.
#define MF_BYPOSITION 0x00000400u
#define MF_SEPARATOR 0x00000800u
#define MF_DEFAULT 0x00001000u
#define MF_SYSMENU 0x00002000u
#define MF_HELP 0x00004000u
#define MF_RIGHTJUSTIFY 0x00004000u
#define MF_MOUSESELECT 0x00008000u

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

// [SECTION] Virtual keys (letters and digits use their ASCII codes)

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
// The Alt key. DefWindowProcA watches this one and VK_F10 to open the menu by keyboard.
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
// Page Up; VK_NEXT is Page Down.
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
// The function keys are consecutive, so key Fn is VK_F1 + n - 1: F10 is 0x70 + 9 = 0x79.
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5

// [SECTION] GDI

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

#define TRANSPARENT 1
#define OPAQUE 2

// Red sits in the lowest byte, the reverse of the usual RRGGBB notation: RGB(255, 128, 0) is
// 0x000080FF. Each part is cut to 8 bits, so 256 becomes 0.
#define RGB(r, g, b) \
    ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | ((DWORD)((BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)((c) & 0xFF))
#define GetGValue(c) ((BYTE)(((c) >> 8) & 0xFF))
#define GetBValue(c) ((BYTE)(((c) >> 16) & 0xFF))

// [SECTION] Version, registry, results

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

// Predefined roots that need no opening. The unsigned constant widens with zero bits, so on 64
// bits the value stays 0x80000000; compare through these names rather than a hand-written cast.
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003u)
#define HKEY_CURRENT_CONFIG ((HKEY)(ULONG_PTR)0x80000005u)

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_READ 0x00020019

#define HEAP_ZERO_MEMORY 0x00000008

#define REG_SZ 1
#define REG_BINARY 3
#define REG_DWORD 4

// The registry functions return these codes directly. Success is zero here, the opposite of a BOOL
// result.
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_MORE_DATA 234L

// Generic COM-style results shared by the Direct3D interfaces.
#define S_OK ((HRESULT)0)
// Positive, hence a success for SUCCEEDED; code that needs the full result must compare with S_OK.
#define S_FALSE ((HRESULT)1)
#define E_FAIL ((HRESULT)0x80004005u)
#define E_NOINTERFACE ((HRESULT)0x80004002u)
#define E_OUTOFMEMORY ((HRESULT)0x8007000Eu)
#define E_INVALIDARG ((HRESULT)0x80070057u)
// Reads the sign bit: E_FAIL, 0x80004005, is -2147467259 as a HRESULT and fails the test.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

// [SECTION] Cursors, icons, display settings

#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
// The same number as IDC_ARROW. Icons and cursors are looked up by different functions, so the two
// do not clash.
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)

// Passed in place of a mode number to ask for the present mode; ordinary mode numbers count up
// from zero.
#define ENUM_CURRENT_SETTINGS ((DWORD)-1)
#define ENUM_REGISTRY_SETTINGS ((DWORD)-2)

#define DM_BITSPERPEL 0x00040000u
#define DM_PELSWIDTH 0x00080000u
#define DM_PELSHEIGHT 0x00100000u
#define DM_DISPLAYFLAGS 0x00200000u
#define DM_DISPLAYFREQUENCY 0x00400000u

// [SECTION] Functions

// The program's entry, defined by the shell and called by the process entry.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

// Windows
ATOM RegisterClassA(const WNDCLASSA* lpWndClass);
// Returns null when the class or parent is unknown or when the window procedure refuses. Messages
// reach the procedure before this call returns, so it must not rely on the caller having stored
// the handle.
HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                     int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                     HINSTANCE hInstance, LPVOID lpParam);
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL UpdateWindow(HWND hWnd);
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu);
BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString);
// Takes a 32-bit value, so a 64-bit pointer does not fit through this call.
LONG SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong);
LONG GetWindowLongA(HWND hWnd, int nIndex);
ULONG_PTR SetClassLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// Message queue and timers
BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
// Queues the message and returns at once. SendMessageA instead gives back the window procedure's
// own answer, so a pointer to a local variable may go with a sent message but not with a posted
// one.
BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL TranslateMessage(const MSG* lpMsg);
LRESULT DispatchMessageA(const MSG* lpMsg);
void PostQuitMessage(int nExitCode);
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// Menus
HMENU CreateMenu(void);
HMENU CreatePopupMenu(void);
BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
int GetMenuItemCount(HMENU hMenu);
int GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags);
HMENU GetSubMenu(HMENU hMenu, int nPos);
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
UINT GetMenuItemID(HMENU hMenu, int nPos);
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL DestroyMenu(HMENU hMenu);
BOOL SetMenu(HWND hWnd, HMENU hMenu);
HMENU GetMenu(HWND hWnd);
BOOL DrawMenuBar(HWND hWnd);
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);

// Accelerators
HACCEL CreateAcceleratorTableA(LPACCEL paccel, int cAccel);
int CopyAcceleratorTableA(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries);
BOOL DestroyAcceleratorTable(HACCEL hAccel);
int TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);

// Resources (tables declared by the application, see win32/resources.h) and cursor
HMENU LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName);
HACCEL LoadAcceleratorsA(HINSTANCE hInstance, LPCSTR lpTableName);
HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
HCURSOR SetCursor(HCURSOR hCursor);
BOOL ClipCursor(const RECT* lpRect);
int ShowCursor(BOOL bShow);

// GDI
HDC GetDC(HWND hWnd);
HDC GetWindowDC(HWND hWnd);
// Pairs with GetDC and GetWindowDC; each context obtained should be given back.
int ReleaseDC(HWND hWnd, HDC hDC);
int GetDeviceCaps(HDC hdc, int index);
HGDIOBJ GetStockObject(int i);
// Returns the object that was selected before, which a caller keeps to put it back afterwards.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
int SetBkMode(HDC hdc, int mode);
COLORREF SetTextColor(HDC hdc, COLORREF color);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
// The length is given in c, so the text need not end with a zero.
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl);

// Message boxes, metrics, display settings
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
BOOL MessageBeep(UINT uType);
int GetSystemMetrics(int nIndex);
BOOL EnumDisplaySettingsA(LPCSTR lpszDeviceName, DWORD iModeNum, DEVMODEA* lpDevMode);

// Kernel
void OutputDebugStringA(LPCSTR lpOutputString);
// Wraps to zero after about 49.7 days. Compare times by unsigned subtraction, now - start, which
// stays right across the wrap.
DWORD GetTickCount(void);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
// Counts in units of QueryPerformanceFrequency: a difference of 500 at a frequency of 1000 is half
// a second.
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
void Sleep(DWORD dwMilliseconds);
BOOL GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);
LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
// lpcbData works both ways: the buffer size in bytes goes in, the size of the value comes out.
LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                      LPBYTE lpData, LPDWORD lpcbData);
LONG RegCloseKey(HKEY hKey);
BOOL DeleteFileA(LPCSTR lpFileName);
// The process heap: one heap, blocks from the C runtime. HEAP_ZERO_MEMORY fills a block
// with zeros; a failed allocation gives NULL.
HANDLE GetProcessHeap(void);
LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
BOOL HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);
int lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2);
// Changes the string in place and returns the same pointer, so it must not be given a literal.
char* _strupr(char* str);
