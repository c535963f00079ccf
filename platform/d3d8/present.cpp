// Presentation: Present in a window (a copy into the desktop image) and in full screen
// (a flip chain shown by the backend), the front buffer, CopyRects, and lost devices.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "d3d8/d3d8_internal.h"
#include "video/backend.h"
#include "video/screen.h"
#include "win32/internal.h"

namespace {

// One pixel of a colour surface as 0x00RRGGBB.
uint32_t d3dp_xrgb(const D3d8Surface* surface, int x, int y)
{
    return raster_read_pixel(&surface->raster, x, y) & 0x00FFFFFF;
}

// The desktop holds 0x00RRGGBB.
void d3dp_clear_alpha(uint32_t* pixels, int count)
{
    for (int x = 0; x < count; ++x)
        pixels[x] &= 0x00FFFFFF;
}

// A non-empty rectangle inside a surface; coordinates are widened so that no sum of
// the caller's values can overflow.
bool d3dp_rect_inside(int64_t left, int64_t top, int64_t right, int64_t bottom, UINT width, UINT height)
{
    return left >= 0 && top >= 0 && left < right && top < bottom && right <= int64_t(width) &&
           bottom <= int64_t(height);
}

bool d3dp_rect_inside(const RECT& r, UINT width, UINT height)
{
    return d3dp_rect_inside(r.left, r.top, r.right, r.bottom, width, height);
}

// Copies `src` of the back buffer onto `dst` of the window's client area in the desktop
// image, stretching by nearest pixel when the sizes differ, and shows the client area.
void d3dp_present_to_window(D3d8Surface* back, const RECT& src, const RECT& dst, HWND window, bool vsync)
{
    RECT client = {};
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    const int clientWidth = int(client.right - client.left), clientHeight = int(client.bottom - client.top);
    if (clientWidth <= 0 || clientHeight <= 0 || win32_window_is_minimized(window))
        return;

    DesktopImage& desk = desktop_image();
    const int64_t srcWidth = int64_t(src.right) - src.left, srcHeight = int64_t(src.bottom) - src.top;
    const int64_t dstWidth = int64_t(dst.right) - dst.left, dstHeight = int64_t(dst.bottom) - dst.top;
    const int x0 = int(std::max<int64_t>(dst.left, 0)), x1 = int(std::min<int64_t>(dst.right, clientWidth));
    const int y0 = int(std::max<int64_t>(dst.top, 0)), y1 = int(std::min<int64_t>(dst.bottom, clientHeight));
    // The client columns that land on the desktop; the source column of x is
    // (x - dst.left) * srcWidth / dstWidth, the same for every row.
    const int xs = int(std::max<int64_t>(x0, -int64_t(origin.x)));
    const int xe = int(std::min<int64_t>(x1, int64_t(desk.width) - origin.x));
    const bool unscaled = srcWidth == dstWidth;
    const int firstColumn = xs < xe ? int((xs - int64_t(dst.left)) * srcWidth / dstWidth) : 0;
    std::vector<uint32_t> columns(unscaled || xs >= xe ? 0 : size_t(xe - xs));
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i] = uint32_t((xs + int64_t(i) - dst.left) * srcWidth / dstWidth - firstColumn);
    // Each source row is converted once: unscaled, straight into the desktop.
    const int lineWidth = columns.empty() ? 0 : int(columns.back()) + 1;
    std::vector<uint32_t> line(static_cast<size_t>(lineWidth));
    for (int y = y0; y < y1 && xs < xe; ++y) {
        const int64_t screenY = int64_t(origin.y) + y;
        if (screenY < 0 || screenY >= desk.height)
            continue;
        const int sy = int(src.top + (y - int64_t(dst.top)) * srcHeight / dstHeight);
        uint32_t* row = &desk.pixels[size_t(screenY) * desk.width + origin.x + xs];
        if (unscaled) {
            raster_resolve_row(&back->raster, int(src.left) + firstColumn, sy, xe - xs, row);
            d3dp_clear_alpha(row, xe - xs);
            continue;
        }
        raster_resolve_row(&back->raster, int(src.left) + firstColumn, sy, lineWidth, line.data());
        for (size_t i = 0; i < columns.size(); ++i)
            row[i] = line[columns[i]] & 0x00FFFFFF;
    }
    desktop_show_rect(origin.x, origin.y, clientWidth, clientHeight, vsync);
}

VideoPixelFormat d3dp_video_format(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_R5G6B5: return VIDEO_PIXELS_RGB565;
    case D3DFMT_X1R5G5B5: return VIDEO_PIXELS_XRGB1555;
    default: return VIDEO_PIXELS_XRGB8888;
    }
}

// Writes the resolved picture of a multisampled surface into a one-sample surface of the
// same size and format.
void d3dp_resolve(const D3d8Surface* from, D3d8Surface* to)
{
    std::vector<uint32_t> line(from->desc.Width);
    for (int y = 0; y < int(from->desc.Height); ++y) {
        raster_resolve_row(&from->raster, 0, y, int(from->desc.Width), line.data());
        raster_write_row(&to->raster, 0, y, int(from->desc.Width), line.data(), false);
    }
}

// Moves the pixels of a surface into another without moving the surfaces themselves, so
// every interface pointer keeps naming the same buffer of the chain.
void d3dp_take_pixels(D3d8Surface* to, std::vector<uint8_t>&& pixels)
{
    to->memory = std::move(pixels);
    to->raster.pixels = to->memory.data();
}

// Rotates the chain: the front buffer shows back buffer 0, each back buffer takes the
// next one's pixels, and the last one receives the frame shown before.
void d3dp_flip(D3d8Device* device)
{
    std::vector<uint8_t> shown = std::move(device->frontBuffer->memory);
    d3dp_take_pixels(device->frontBuffer, std::move(device->backBuffers[0]->memory));
    for (size_t i = 0; i + 1 < device->backBuffers.size(); ++i)
        d3dp_take_pixels(device->backBuffers[i], std::move(device->backBuffers[i + 1]->memory));
    d3dp_take_pixels(device->backBuffers.back(), std::move(shown));
}

}  // namespace

// [SECTION] Lost devices

void d3d8_device_update_lost(D3d8Device* device)
{
    MachineD3D& model = machine().d3d;
    if (model.loseDeviceCalls >= 0) {
        device->lost = D3D8_DEVICE_LOST;
        device->lostCallsLeft = std::exchange(model.loseDeviceCalls, -1);
    }
    if (device->params.Windowed || device->lostCallsLeft >= 0)
        return;
    // A full-screen device cannot show anything while its window is away: minimised, or
    // deactivated after the application had been active (a window never shown yet has
    // not lost anything).
    const bool active = win32_app_is_active();
    device->appWasActive = device->appWasActive || active;
    const bool away = win32_window_is_minimized(device->focusWindow) || (device->appWasActive && !active);
    if (away)
        device->lost = D3D8_DEVICE_LOST;
    else if (device->lost == D3D8_DEVICE_LOST)
        device->lost = D3D8_DEVICE_NOT_RESET;
}

HRESULT D3d8Device::TestCooperativeLevel()
{
    if (HRESULT hr = d3d8_injected(MACHINE_D3D_TEST_COOPERATIVE_LEVEL); hr != D3D_OK)
        return hr;
    d3d8_device_update_lost(this);
    if (lostCallsLeft > 0) {
        --lostCallsLeft;
        return D3DERR_DEVICELOST;
    }
    if (lostCallsLeft == 0) {
        lostCallsLeft = -1;
        lost = D3D8_DEVICE_NOT_RESET;
    }
    switch (lost) {
    case D3D8_DEVICE_LOST: return D3DERR_DEVICELOST;
    case D3D8_DEVICE_NOT_RESET: return D3DERR_DEVICENOTRESET;
    default: return D3D_OK;
    }
}

// [SECTION] Present

HRESULT D3d8Device::Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                            const RGNDATA* pDirtyRegion)
{
    (void)pDirtyRegion;
    if (inScene)
        return D3DERR_INVALIDCALL;
    const bool copies = params.SwapEffect == D3DSWAPEFFECT_COPY || params.SwapEffect == D3DSWAPEFFECT_COPY_VSYNC;
    if ((pSourceRect || pDestRect) && (!copies || !params.Windowed))
        return D3DERR_INVALIDCALL;
    D3d8Surface* back = backBuffers[0];
    const RECT whole = {0, 0, LONG(back->desc.Width), LONG(back->desc.Height)};
    const RECT src = pSourceRect ? *pSourceRect : whole;
    if (!d3dp_rect_inside(src, back->desc.Width, back->desc.Height))
        return D3DERR_INVALIDCALL;
    // In full screen the chain is shown on the display whatever window is named.
    const HWND target = params.Windowed && hDestWindowOverride ? hDestWindowOverride : window;
    if (params.Windowed && !IsWindow(target))
        return D3DERR_INVALIDCALL;
    for (D3d8Surface* buffer : backBuffers)
        if (buffer->locked)
            return D3DERR_INVALIDCALL;
    if (HRESULT hr = d3d8_injected(MACHINE_D3D_PRESENT); hr != D3D_OK)
        return hr;
    d3d8_device_update_lost(this);
    if (lost != D3D8_DEVICE_OK)
        return D3DERR_DEVICELOST;
    d3d8_device_flush(this);

    if (params.Windowed) {
        RECT client = {};
        GetClientRect(target, &client);
        const RECT dst = pDestRect ? *pDestRect : client;
        if (dst.left < dst.right && dst.top < dst.bottom)
            d3dp_present_to_window(back, src, dst, target, params.SwapEffect == D3DSWAPEFFECT_COPY_VSYNC);
        if (frontBuffer)
            d3dp_flip(this);
    } else {
        // A multisampled chain discards its back buffer: the display shows it resolved.
        if (back->raster.samples > 1)
            d3dp_resolve(back, frontBuffer);
        else if (copies)
            std::memcpy(frontBuffer->memory.data(), back->memory.data(), back->memory.size());
        else
            d3dp_flip(this);
        const VideoFrame frame = {frontBuffer->memory.data(), int(frontBuffer->desc.Width),
                                  int(frontBuffer->desc.Height), frontBuffer->raster.pitch,
                                  d3dp_video_format(frontBuffer->desc.Format)};
        video().show_frame(&frame, params.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE);
    }
    platform_frame_presented();
    return D3D_OK;
}

HRESULT D3d8Device::GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface8** ppBackBuffer)
{
    if (!ppBackBuffer)
        return D3DERR_INVALIDCALL;
    *ppBackBuffer = nullptr;
    if (BackBuffer >= backBuffers.size() || Type != D3DBACKBUFFER_TYPE_MONO)
        return D3DERR_INVALIDCALL;
    backBuffers[BackBuffer]->AddRef();
    *ppBackBuffer = backBuffers[BackBuffer];
    return D3D_OK;
}

HRESULT D3d8Device::GetDisplayMode(D3DDISPLAYMODE* pMode)
{
    if (!pMode)
        return D3DERR_INVALIDCALL;
    if (params.Windowed)
        return d3d->GetAdapterDisplayMode(adapter, pMode);
    *pMode = displayMode;
    return D3D_OK;
}

// [SECTION] Front buffer and copies

HRESULT D3d8Device::GetFrontBuffer(IDirect3DSurface8* pDestSurface)
{
    if (!pDestSurface)
        return D3DERR_INVALIDCALL;
    D3d8Surface* dst = d3d8_surface(pDestSurface);
    // What the screen shows: the whole desktop for a windowed device, the mode's picture in
    // full screen, always as A8R8G8B8 in an image surface of that size.
    const DesktopImage& desk = desktop_image();
    const UINT width = params.Windowed ? UINT(desk.width) : frontBuffer->desc.Width;
    const UINT height = params.Windowed ? UINT(desk.height) : frontBuffer->desc.Height;
    if (dst->device != this || dst->desc.Format != D3DFMT_A8R8G8B8 || dst->desc.Pool != D3DPOOL_SYSTEMMEM ||
        dst->locked || dst->desc.Width != width || dst->desc.Height != height)
        return D3DERR_INVALIDCALL;
    if (HRESULT hr = d3d8_injected(MACHINE_D3D_GET_FRONT_BUFFER); hr != D3D_OK)
        return hr;
    d3d8_device_flush(this);
    for (UINT y = 0; y < height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(dst->memory.data() + size_t(y) * dst->raster.pitch);
        for (UINT x = 0; x < width; ++x)
            row[x] = 0xFF000000 | (params.Windowed ? desk.pixels[size_t(y) * desk.width + x] & 0x00FFFFFF
                                                   : d3dp_xrgb(frontBuffer, int(x), int(y)));
    }
    return D3D_OK;
}

HRESULT D3d8Device::CopyRects(IDirect3DSurface8* pSourceSurface, const RECT* pSourceRectsArray, UINT cRects,
                              IDirect3DSurface8* pDestinationSurface, const POINT* pDestPointsArray)
{
    if (!pSourceSurface || !pDestinationSurface || pSourceSurface == pDestinationSurface)
        return D3DERR_INVALIDCALL;
    D3d8Surface* src = d3d8_surface(pSourceSurface);
    D3d8Surface* dst = d3d8_surface(pDestinationSurface);
    if (src->device != this || dst->device != this || src->desc.Format != dst->desc.Format ||
        raster_format_is_depth(uint32_t(src->desc.Format)) || src->desc.MultiSampleType != D3DMULTISAMPLE_NONE ||
        dst->desc.MultiSampleType != D3DMULTISAMPLE_NONE || src->locked || dst->locked)
        return D3DERR_INVALIDCALL;
    const RECT whole = {0, 0, LONG(src->desc.Width), LONG(src->desc.Height)};
    const UINT count = pSourceRectsArray ? cRects : 1;
    // Every rectangle must lie inside both surfaces: nothing is clipped or stretched.
    for (UINT i = 0; i < count; ++i) {
        const RECT& r = pSourceRectsArray ? pSourceRectsArray[i] : whole;
        const POINT at = pDestPointsArray ? pDestPointsArray[i] : POINT{r.left, r.top};
        if (!d3dp_rect_inside(r, src->desc.Width, src->desc.Height) ||
            !d3dp_rect_inside(at.x, at.y, int64_t(at.x) + (r.right - r.left), int64_t(at.y) + (r.bottom - r.top),
                              dst->desc.Width, dst->desc.Height))
            return D3DERR_INVALIDCALL;
    }
    if (HRESULT hr = d3d8_injected(MACHINE_D3D_COPY_RECTS); hr != D3D_OK)
        return hr;
    if (src == renderTarget || dst == renderTarget)
        d3d8_device_flush(this);
    const int bytes = raster_bytes_per_pixel(uint32_t(src->desc.Format));
    for (UINT i = 0; i < count; ++i) {
        const RECT& r = pSourceRectsArray ? pSourceRectsArray[i] : whole;
        const POINT at = pDestPointsArray ? pDestPointsArray[i] : POINT{r.left, r.top};
        const size_t rowBytes = size_t(r.right - r.left) * bytes;
        for (LONG y = r.top; y < r.bottom; ++y)
            std::memcpy(dst->memory.data() + size_t(at.y + (y - r.top)) * dst->raster.pitch + size_t(at.x) * bytes,
                        src->memory.data() + size_t(y) * src->raster.pitch + size_t(r.left) * bytes, rowBytes);
    }
    return D3D_OK;
}
