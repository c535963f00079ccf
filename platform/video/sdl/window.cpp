// The sdl backend's window: creation, caption, icon, size, visibility, full screen, cursor.
#include "video/sdl/sdl_internal.h"

// Keeps one SDL window and its renderer in g_sdl and applies size, visibility and full-screen
// requests to them. Creation first tears down whatever was there and leaves either both objects or
// neither, so the setters only have to test for a window. The client size is remembered apart from
// the window's real size, because the window may also hold the menu bar strip or take a
// full-screen mode's size; leaving full screen rebuilds the window from it. A new window stays
// hidden until sdl_set_visible shows it.
bool sdl_create_window(const char* caption, int clientWidth, int clientHeight)
{
    sdl_destroy_window();
    // The call above released the menu bar, so no strip is added and the window size is exactly
    // the client size.
    g_sdl.window = SDL_CreateWindow(caption ? caption : "", SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, clientWidth, clientHeight,
                                    SDL_WINDOW_HIDDEN);
    if (!g_sdl.window)
        return false;
    // The renderer the hints in sdl_init choose.
    g_sdl.renderer = SDL_CreateRenderer(g_sdl.window, -1, 0);
    if (!g_sdl.renderer) {
        SDL_DestroyWindow(g_sdl.window);
        g_sdl.window = nullptr;
        return false;
    }
    g_sdl.vsync = false;
    g_sdl.clientWidth = clientWidth;
    g_sdl.clientHeight = clientHeight;
    g_sdl.fullscreen = false;
    return true;
}

void sdl_destroy_window(void)
{
    // Textures belong to the renderer and are freed with it, so they go first; later, their
    // pointers in g_sdl would dangle. Each step accepts a null pointer, so calling this without a
    // window, or twice, does no harm.
    sdl_framebuffer_release();
    sdl_menus_release();
    if (g_sdl.renderer)
        SDL_DestroyRenderer(g_sdl.renderer);
    if (g_sdl.window)
        SDL_DestroyWindow(g_sdl.window);
    g_sdl.renderer = nullptr;
    g_sdl.window = nullptr;
    g_sdl.fullscreen = false;
}

void sdl_set_caption(const char* caption)
{
    if (g_sdl.window)
        SDL_SetWindowTitle(g_sdl.window, caption ? caption : "");
}

void sdl_set_icon(const uint32_t* argb, int width, int height)
{
    if (!g_sdl.window || !argb || width <= 0 || height <= 0)
        return;
    // The surface borrows the caller's pixels instead of copying them, so argb must hold width *
    // height tightly packed values until the surface is freed below.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width,
                                                           height, 32, width * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (!icon)
        return;
    SDL_SetWindowIcon(g_sdl.window, icon);
    SDL_FreeSurface(icon);
}

void sdl_set_client_size(int clientWidth, int clientHeight)
{
    // Stored even without a window or in full screen, where it takes effect when
    // sdl_set_fullscreen goes back to window mode.
    g_sdl.clientWidth = clientWidth;
    g_sdl.clientHeight = clientHeight;
    if (g_sdl.window && !g_sdl.fullscreen)
        SDL_SetWindowSize(g_sdl.window, clientWidth, clientHeight + sdl_menu_bar_height());
}

void sdl_set_visible(bool visible)
{
    if (!g_sdl.window)
        return;
    if (visible) {
        // Only a window that appears takes the focus; showing it again changes nothing.
        const bool wasHidden = (SDL_GetWindowFlags(g_sdl.window) & SDL_WINDOW_SHOWN) == 0;
        SDL_ShowWindow(g_sdl.window);
        if (wasHidden)
            SDL_RaiseWindow(g_sdl.window);
    } else {
        SDL_HideWindow(g_sdl.window);
    }
}

void sdl_set_minimized(bool minimized)
{
    if (!g_sdl.window)
        return;
    if (minimized)
        SDL_MinimizeWindow(g_sdl.window);
    else
        SDL_RestoreWindow(g_sdl.window);
}

void sdl_set_fullscreen(bool fullscreen, int modeWidth, int modeHeight)
{
    if (!g_sdl.window)
        return;
    // Set before any resizing or drawing: sdl_menu_bar_height and sdl_view_rect read these fields
    // and must already answer for the new state.
    g_sdl.fullscreen = fullscreen;
    g_sdl.modeWidth = fullscreen ? modeWidth : 0;
    g_sdl.modeHeight = fullscreen ? modeHeight : 0;
    if (fullscreen && !g_sdl.windowedFullscreen) {
        // The mode's picture is scaled into the whole screen: the real mode never changes.
        // The window is first laid over the screen without a frame, so the result is the
        // same where no window manager carries out the full-screen request.
        SDL_Rect screen;
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(g_sdl.window), &screen) == 0) {
            SDL_SetWindowBordered(g_sdl.window, SDL_FALSE);
            SDL_SetWindowPosition(g_sdl.window, screen.x, screen.y);
            SDL_SetWindowSize(g_sdl.window, screen.w, screen.h);
        }
        SDL_SetWindowFullscreen(g_sdl.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        // Full screen has to end first, since SDL does not change the border of a full-screen
        // window.
        SDL_SetWindowFullscreen(g_sdl.window, 0);
        SDL_SetWindowBordered(g_sdl.window, SDL_TRUE);
        if (fullscreen)
            SDL_SetWindowSize(g_sdl.window, modeWidth, modeHeight);
        else
            SDL_SetWindowSize(g_sdl.window, g_sdl.clientWidth,
                              g_sdl.clientHeight + sdl_menu_bar_height());
        SDL_SetWindowPosition(g_sdl.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    sdl_framebuffer_redraw();
}

void sdl_show_cursor(bool visible)
{
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}
