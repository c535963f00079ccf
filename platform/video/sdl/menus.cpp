// The sdl backend's menus: the menu bar in a strip above the client area and the open
// menus drawn over the window's content, each kept as a texture.
#include "video/sdl/sdl_internal.h"

namespace {

SdlLayer sdl_layer(int x, int y, const VideoFrame& picture)
{
    SdlLayer layer{nullptr, x, y, picture.width, picture.height};
    if (!g_sdl.renderer || picture.width <= 0 || picture.height <= 0)
        return layer;
    layer.texture = SDL_CreateTexture(g_sdl.renderer, SDL_PIXELFORMAT_RGB888,
                                      SDL_TEXTUREACCESS_STATIC, picture.width, picture.height);
    if (!layer.texture)
        return layer;
    if (picture.format == VIDEO_PIXELS_XRGB8888) {
        SDL_UpdateTexture(layer.texture, nullptr, picture.pixels, picture.pitch);
    } else {
        std::vector<uint32_t> wide(size_t(picture.width) * picture.height);
        video_frame_to_xrgb8888(picture, wide.data());
        SDL_UpdateTexture(layer.texture, nullptr, wide.data(), picture.width * 4);
    }
    return layer;
}

void sdl_layer_release(SdlLayer& layer)
{
    if (layer.texture)
        SDL_DestroyTexture(layer.texture);
    layer = SdlLayer{};
}

void sdl_layers_release(void)
{
    for (SdlLayer& layer : g_sdl.layers)
        sdl_layer_release(layer);
    g_sdl.layers.clear();
}

} // namespace

int sdl_menu_bar_height(void)
{
    return g_sdl.fullscreen || !g_sdl.menuBar.texture ? 0 : g_sdl.menuBar.height;
}

void sdl_set_menu_bar(const VideoFrame* bar)
{
    const int before = sdl_menu_bar_height();
    sdl_layer_release(g_sdl.menuBar);
    if (bar)
        g_sdl.menuBar = sdl_layer(0, -bar->height, *bar);
    // The client area keeps its size: the window grows or shrinks by the strip.
    if (g_sdl.window && !g_sdl.fullscreen && sdl_menu_bar_height() != before)
        SDL_SetWindowSize(g_sdl.window, g_sdl.clientWidth,
                          g_sdl.clientHeight + sdl_menu_bar_height());
    sdl_framebuffer_redraw();
}

void sdl_show_layers(const VideoLayer* layers, int count)
{
    sdl_layers_release();
    for (int i = 0; i < count; ++i) {
        const SdlLayer layer = sdl_layer(layers[i].x, layers[i].y, layers[i].picture);
        if (layer.texture)
            g_sdl.layers.push_back(layer);
    }
    sdl_framebuffer_redraw();
}

void sdl_menus_draw(const VideoRect& view)
{
    int logicalWidth, logicalHeight;
    sdl_logical_size(&logicalWidth, &logicalHeight);
    if (logicalWidth <= 0 || logicalHeight <= 0)
        return;
    // Program pixels to output pixels: one to one in a window, scaled on a full screen.
    auto place = [&](const SdlLayer& layer) {
        const SDL_Rect dst = {
            view.x + int(int64_t(layer.x) * view.width / logicalWidth),
            view.y + int(int64_t(layer.y) * view.height / logicalHeight),
            int(int64_t(layer.width) * view.width / logicalWidth),
            int(int64_t(layer.height) * view.height / logicalHeight)};
        SDL_RenderCopy(g_sdl.renderer, layer.texture, nullptr, &dst);
    };
    if (sdl_menu_bar_height() > 0)
        place(g_sdl.menuBar);
    for (const SdlLayer& layer : g_sdl.layers)
        place(layer);
}

void sdl_menus_release(void)
{
    sdl_layer_release(g_sdl.menuBar);
    sdl_layers_release();
}
