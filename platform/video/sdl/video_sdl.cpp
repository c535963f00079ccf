// The sdl backend: start-up, shut-down and its function table.
#include "video/sdl/sdl.h"
#include "video/sdl/sdl_internal.h"

SdlState g_sdl;

namespace {

bool sdl_init(int* screenWidth, int* screenHeight)
{
    // Ctrl+C in the terminal ends the process as usual instead of becoming a close.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A click that activates the window also reaches the program, as on the desktop.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The frames are finished pictures, only copied and scaled: SDL's software renderer
    // puts them straight into the window's shared image. A GL renderer hands them to the
    // GL driver, and without a graphics processor that driver rasterizes the scaled copy
    // on the CPU, at about twice the cost of drawing the frame itself. SDL_RENDER_DRIVER
    // and SDL_FRAMEBUFFER_ACCELERATION in the environment still choose otherwise.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return false;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        SDL_Quit();
        return false;
    }
    *screenWidth = mode.w;
    *screenHeight = mode.h;
    SDL_StopTextInput();
    return true;
}

void sdl_shutdown(void)
{
    sdl_destroy_window();
    SDL_Quit();
}

} // namespace

void sdl_set_windowed_fullscreen(bool windowed) { g_sdl.windowedFullscreen = windowed; }

void sdl_logical_size(int* width, int* height)
{
    *width = g_sdl.fullscreen ? g_sdl.modeWidth : g_sdl.clientWidth;
    *height = g_sdl.fullscreen ? g_sdl.modeHeight : g_sdl.clientHeight;
}

VideoRect sdl_view_rect(int outputWidth, int outputHeight)
{
    if (g_sdl.fullscreen && !g_sdl.windowedFullscreen)
        return video_fit_rect(g_sdl.modeWidth, g_sdl.modeHeight, outputWidth, outputHeight);
    const int bar = sdl_menu_bar_height();
    return {0, bar, outputWidth, outputHeight > bar ? outputHeight - bar : 0};
}

const VideoBackend video_backend_sdl = {
    "sdl",
    sdl_init,
    sdl_shutdown,
    sdl_create_window,
    sdl_destroy_window,
    sdl_set_caption,
    sdl_set_icon,
    sdl_set_client_size,
    sdl_set_visible,
    sdl_set_minimized,
    sdl_set_fullscreen,
    sdl_show_frame,
    sdl_poll_event,
    sdl_wait_event,
    sdl_message_box,
    sdl_show_cursor,
    sdl_set_menu_bar,
    sdl_show_layers,
};
