// The GDI subset: device contexts of the screen, a window's client area or a whole
// window; stock pens, brushes and fonts; filled rectangles and text in the personality's
// font.
// Drawing goes into the desktop image at screen positions; releasing a DC that drew
// shows the program window's client area as the backend's picture.
#include <algorithm>

#include "machine.h"
#include "video/screen.h"
#include "win32/internal.h"
#include "win32/w32_font.h"
#include "win32/w32_state.h"

namespace {

enum W32ObjectKind { W32_OBJ_NONE, W32_OBJ_BRUSH, W32_OBJ_PEN, W32_OBJ_FONT };

struct W32StockObject {
    W32ObjectKind kind;
    COLORREF color;
    bool isNull;                    // NULL_PEN, NULL_BRUSH: draws nothing
};

// By GetStockObject index.
const W32StockObject kStock[] = {
    {W32_OBJ_BRUSH, RGB(255, 255, 255), false},   // WHITE_BRUSH
    {W32_OBJ_BRUSH, RGB(192, 192, 192), false},   // LTGRAY_BRUSH
    {W32_OBJ_BRUSH, RGB(128, 128, 128), false},   // GRAY_BRUSH
    {W32_OBJ_BRUSH, RGB(64, 64, 64), false},      // DKGRAY_BRUSH
    {W32_OBJ_BRUSH, RGB(0, 0, 0), false},         // BLACK_BRUSH
    {W32_OBJ_BRUSH, 0, true},                     // NULL_BRUSH
    {W32_OBJ_PEN, RGB(255, 255, 255), false},     // WHITE_PEN
    {W32_OBJ_PEN, RGB(0, 0, 0), false},           // BLACK_PEN
    {W32_OBJ_PEN, 0, true},                       // NULL_PEN
    {W32_OBJ_NONE, 0, false},
    {W32_OBJ_FONT, 0, false},                     // OEM_FIXED_FONT
    {W32_OBJ_FONT, 0, false},                     // ANSI_FIXED_FONT
    {W32_OBJ_FONT, 0, false},                     // ANSI_VAR_FONT
    {W32_OBJ_FONT, 0, false},                     // SYSTEM_FONT
    {W32_OBJ_FONT, 0, false},                     // DEVICE_DEFAULT_FONT
    {W32_OBJ_NONE, 0, false},
    {W32_OBJ_FONT, 0, false},                     // SYSTEM_FIXED_FONT
    {W32_OBJ_FONT, 0, false},                     // DEFAULT_GUI_FONT
};
constexpr int kStockCount = (int)(sizeof(kStock) / sizeof(kStock[0]));

HGDIOBJ w32_stock_handle(int index)
{
    return (HGDIOBJ)&kStock[index];
}

const W32StockObject* w32_stock(HGDIOBJ h)
{
    for (const W32StockObject& object : kStock)
        if (h == (HGDIOBJ)&object && object.kind != W32_OBJ_NONE)
            return &object;
    return nullptr;
}

struct W32Dc {
    HDC handle;
    HWND hwnd;                      // NULL: the screen
    bool wholeWindow;               // GetWindowDC: origin at the window's top-left
    HGDIOBJ pen;
    HGDIOBJ brush;
    HGDIOBJ font;
    int bkMode;                     // TRANSPARENT or OPAQUE
    COLORREF textColor;
    bool drew;                      // something was drawn since GetDC
};

std::vector<W32Dc>& dcs()
{
    static std::vector<W32Dc> list;
    return list;
}

W32Dc* w32_dc(HDC hdc)
{
    for (W32Dc& dc : dcs())
        if (hdc && dc.handle == hdc)
            return &dc;
    return nullptr;
}

HDC w32_new_dc(HWND hWnd, bool wholeWindow)
{
    if (hWnd && !w32_window(hWnd))
        return nullptr;
    const W32Dc dc{(HDC)w32_new_handle_value(),
                   hWnd,
                   wholeWindow,
                   w32_stock_handle(BLACK_PEN),
                   w32_stock_handle(WHITE_BRUSH),
                   w32_stock_handle(SYSTEM_FONT),
                   OPAQUE,
                   RGB(0, 0, 0),
                   false};
    dcs().push_back(dc);
    return dc.handle;
}

// The DC's drawing area in screen pixels, and where its (0, 0) is.
bool w32_dc_area(const W32Dc& dc, RECT* area, POINT* origin)
{
    const DesktopImage& image = desktop_image();
    RECT bounds{0, 0, image.width, image.height};
    if (dc.hwnd) {
        const W32Window* w = w32_window(dc.hwnd);
        if (!w || w->minimized)
            return false;
        bounds = dc.wholeWindow ? w->rect : w->client;
    }
    *origin = POINT{bounds.left, bounds.top};
    area->left = std::max<LONG>(bounds.left, 0);
    area->top = std::max<LONG>(bounds.top, 0);
    area->right = std::min<LONG>(bounds.right, image.width);
    area->bottom = std::min<LONG>(bounds.bottom, image.height);
    return area->left < area->right && area->top < area->bottom;
}

uint32_t w32_xrgb(COLORREF c)
{
    return ((uint32_t)GetRValue(c) << 16) | ((uint32_t)GetGValue(c) << 8) | GetBValue(c);
}

// The desktop image as a canvas clipped to the DC's area, and the DC's origin.
bool w32_dc_canvas(const W32Dc& dc, W32Canvas* canvas, POINT* origin)
{
    RECT area;
    if (!w32_dc_area(dc, &area, origin))
        return false;
    DesktopImage& image = desktop_image();
    *canvas = W32Canvas{image.pixels.data(), image.width, image.height, area};
    return true;
}

// Fills [left, right) x [top, bottom) given in DC coordinates, clipped to the DC's area.
// Coordinates are 64-bit so that any int rectangle, moved by the DC's origin, is exact; a
// rectangle that misses the area, or has no width or height, draws nothing.
void w32_fill(W32Dc& dc, int64_t left, int64_t top, int64_t right, int64_t bottom, COLORREF color)
{
    W32Canvas canvas;
    POINT origin;
    if (!w32_dc_canvas(dc, &canvas, &origin))
        return;
    if (std::max<int64_t>(left + origin.x, canvas.clip.left) >=
            std::min<int64_t>(right + origin.x, canvas.clip.right) ||
        std::max<int64_t>(top + origin.y, canvas.clip.top) >=
            std::min<int64_t>(bottom + origin.y, canvas.clip.bottom))
        return;
    w32_canvas_fill(canvas, left + origin.x, top + origin.y, right + origin.x, bottom + origin.y,
                    w32_xrgb(color));
    dc.drew = true;
}

}  // namespace

HDC GetDC(HWND hWnd)
{
    return w32_new_dc(hWnd, false);
}

HDC GetWindowDC(HWND hWnd)
{
    return w32_new_dc(hWnd, hWnd != nullptr);
}

int ReleaseDC(HWND hWnd, HDC hDC)
{
    W32Dc* dc = w32_dc(hDC);
    if (!dc || dc->hwnd != hWnd)
        return 0;
    const bool drew = dc->drew;
    std::erase_if(dcs(), [hDC](const W32Dc& d) { return d.handle == hDC; });
    const HWND main = win32_main_window();
    const W32Window* w = w32_window(main);
    if (drew && w && w->visible && !w->minimized)
        desktop_show_rect(w->client.left, w->client.top, w->client.right - w->client.left,
                          w->client.bottom - w->client.top);
    return 1;
}

int GetDeviceCaps(HDC hdc, int index)
{
    if (!w32_dc(hdc))
        return 0;
    const MachineDesktop& desktop = machine().desktop;
    switch (index) {
    case BITSPIXEL:
        return (int)desktop.bitsPerPixel;
    case HORZRES:
        return (int)desktop.width;
    case VERTRES:
        return (int)desktop.height;
    case PLANES:
        return 1;
    case VREFRESH:
        return 60;
    default:
        return 0;
    }
}

HGDIOBJ GetStockObject(int i)
{
    if (i < 0 || i >= kStockCount || kStock[i].kind == W32_OBJ_NONE)
        return nullptr;
    return w32_stock_handle(i);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    W32Dc* dc = w32_dc(hdc);
    const W32StockObject* object = w32_stock(h);
    if (!dc || !object)
        return nullptr;
    HGDIOBJ* slot = object->kind == W32_OBJ_PEN     ? &dc->pen
                    : object->kind == W32_OBJ_BRUSH ? &dc->brush
                                                    : &dc->font;
    const HGDIOBJ previous = *slot;
    *slot = h;
    return previous;
}

int SetBkMode(HDC hdc, int mode)
{
    W32Dc* dc = w32_dc(hdc);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    const int previous = dc->bkMode;
    dc->bkMode = mode;
    return previous;
}

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    W32Dc* dc = w32_dc(hdc);
    if (!dc)
        return 0xFFFFFFFFu;
    const COLORREF previous = dc->textColor;
    dc->textColor = color;
    return previous;
}

// The outline takes the pen and excludes the right and bottom edges; with the null pen
// only the fill is drawn, one pixel smaller in each direction.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    W32Dc* dc = w32_dc(hdc);
    if (!dc)
        return FALSE;
    const int64_t l = std::min(left, right), r = std::max(left, right);
    const int64_t t = std::min(top, bottom), b = std::max(top, bottom);
    const W32StockObject* pen = w32_stock(dc->pen);
    const W32StockObject* brush = w32_stock(dc->brush);
    if (pen->isNull) {
        if (!brush->isNull)
            w32_fill(*dc, l, t, r - 1, b - 1, brush->color);
        return TRUE;
    }
    if (!brush->isNull)
        w32_fill(*dc, l + 1, t + 1, r - 1, b - 1, brush->color);
    w32_fill(*dc, l, t, r, t + 1, pen->color);
    w32_fill(*dc, l, b - 1, r, b, pen->color);
    w32_fill(*dc, l, t, l + 1, b, pen->color);
    w32_fill(*dc, r - 1, t, r, b, pen->color);
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl)
{
    if (!w32_dc(hdc) || !psizl || c < 0 || (c > 0 && !lpString))
        return FALSE;
    psizl->cx = w32_font_text_width(lpString, c);
    psizl->cy = w32_font_line_height();
    return TRUE;
}

// (x, y) is the top-left of the text cell. With OPAQUE the cell is first filled white,
// the default background colour.
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c)
{
    W32Dc* dc = w32_dc(hdc);
    if (!dc || c < 0 || (c > 0 && !lpString))
        return FALSE;
    SIZE extent;
    GetTextExtentPoint32A(hdc, lpString, c, &extent);
    if (dc->bkMode == OPAQUE)
        w32_fill(*dc, x, y, int64_t(x) + extent.cx, int64_t(y) + extent.cy, RGB(255, 255, 255));
    W32Canvas canvas;
    POINT origin;
    if (c > 0 && w32_dc_canvas(*dc, &canvas, &origin)) {
        const int64_t left = int64_t(x) + origin.x, top = int64_t(y) + origin.y;
        if (left < canvas.clip.right && left + extent.cx > canvas.clip.left &&
            top < canvas.clip.bottom && top + extent.cy > canvas.clip.top) {
            w32_font_draw(canvas, left, top, lpString, c, w32_xrgb(dc->textColor));
            dc->drew = true;
        }
    }
    return TRUE;
}
