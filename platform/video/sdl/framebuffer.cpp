// The sdl backend's framebuffer: each frame goes to a streaming texture, drawn into the
// view rectangle of the window (scaled keeping the mode's shape on a full screen).
#include "video/sdl/sdl_internal.h"

namespace {

bool sdl_texture_for(int width, int height)
{
    if (g_sdl.texture && g_sdl.textureWidth == width && g_sdl.textureHeight == height)
        return true;
    sdl_framebuffer_release();
    g_sdl.texture = SDL_CreateTexture(g_sdl.renderer, SDL_PIXELFORMAT_RGB888,
                                      SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!g_sdl.texture)
        return false;
    g_sdl.textureWidth = width;
    g_sdl.textureHeight = height;
    return true;
}

} // namespace

void sdl_framebuffer_release(void)
{
    if (g_sdl.texture)
        SDL_DestroyTexture(g_sdl.texture);
    g_sdl.texture = nullptr;
    g_sdl.textureWidth = 0;
    g_sdl.textureHeight = 0;
}

void sdl_framebuffer_redraw(void)
{
    if (!g_sdl.renderer)
        return;
    int outputWidth, outputHeight;
    SDL_GetRendererOutputSize(g_sdl.renderer, &outputWidth, &outputHeight);
    const VideoRect view = sdl_view_rect(outputWidth, outputHeight);
    const SDL_Rect dst = {view.x, view.y, view.width, view.height};
    SDL_SetRenderDrawColor(g_sdl.renderer, 0, 0, 0, 255);
    if (g_sdl.texture) {
        // The picture covers the view: only the bars around it are cleared.
        const SDL_Rect bars[4] = {
            {0, 0, outputWidth, view.y},
            {0, view.y + view.height, outputWidth, outputHeight - view.y - view.height},
            {0, view.y, view.x, view.height},
            {view.x + view.width, view.y, outputWidth - view.x - view.width, view.height}};
        SDL_RenderFillRects(g_sdl.renderer, bars, 4);
        SDL_RenderCopy(g_sdl.renderer, g_sdl.texture, nullptr, &dst);
    } else {
        SDL_RenderClear(g_sdl.renderer);
    }
    sdl_menus_draw(view);
    SDL_RenderPresent(g_sdl.renderer);
}

void sdl_show_frame(const VideoFrame* frame, bool vsync)
{
    if (!g_sdl.renderer || frame->width <= 0 || frame->height <= 0)
        return;
    if (!sdl_texture_for(frame->width, frame->height))
        return;

    // 32-bit frames go to the texture as they are. 16-bit frames stay 16-bit everywhere
    // else; only what reaches the screen is widened, by bit replication, straight into the
    // texture's memory (one pass, no intermediate copy).
    if (frame->format == VIDEO_PIXELS_XRGB8888) {
        SDL_UpdateTexture(g_sdl.texture, nullptr, frame->pixels, frame->pitch);
    } else {
        void* texels = nullptr;
        int texturePitch = 0;
        if (SDL_LockTexture(g_sdl.texture, nullptr, &texels, &texturePitch) != 0)
            return;
        video_frame_to_xrgb8888(*frame, static_cast<uint32_t*>(texels), texturePitch);
        SDL_UnlockTexture(g_sdl.texture);
    }

    if (vsync != g_sdl.vsync && SDL_RenderSetVSync(g_sdl.renderer, vsync ? 1 : 0) == 0)
        g_sdl.vsync = vsync;
    sdl_framebuffer_redraw();
}
