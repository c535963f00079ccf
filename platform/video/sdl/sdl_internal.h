// State and internal functions shared by the files of the sdl backend.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "video/pixels.h"

// A picture of the menus, ready to draw.
struct SdlLayer {
    SDL_Texture* texture;
    int x, y;                           // client pixels (mode pixels in full screen)
    int width, height;
};

struct SdlState {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;     // the last frame, XRGB8888
    int textureWidth = 0;               // pixels
    int textureHeight = 0;
    bool vsync = false;                 // the renderer's current pacing
    int clientWidth = 0;                // window-mode client size, pixels
    int clientHeight = 0;
    bool fullscreen = false;
    bool windowedFullscreen = false;    // full-screen modes in a window of their size
    int modeWidth = 0;                  // full-screen mode size, pixels
    int modeHeight = 0;
    SdlLayer menuBar = {};              // texture NULL: no bar
    std::vector<SdlLayer> layers;       // open menus, drawn over the content
};

extern SdlState g_sdl;

// The size the program believes its client area has: the mode in full screen.
void sdl_logical_size(int* width, int* height);

// Where the picture goes in an output of the given size: the output below the menu bar
// in a window, the largest centred rectangle of the mode's shape on a full screen.
VideoRect sdl_view_rect(int outputWidth, int outputHeight);
// Height of the menu bar's strip above the client area: 0 without a bar or on a full screen.
int sdl_menu_bar_height(void);

// Draws the menu bar and the open menus over a picture shown at `view`.
void sdl_menus_draw(const VideoRect& view);
void sdl_menus_release(void);

// Draws the last frame again (after the window was uncovered or resized).
void sdl_framebuffer_redraw(void);
void sdl_framebuffer_release(void);

// Backend entries, one file per concern.
bool sdl_create_window(const char* caption, int clientWidth, int clientHeight);
void sdl_destroy_window(void);
void sdl_set_caption(const char* caption);
void sdl_set_icon(const uint32_t* argb, int width, int height);
void sdl_set_client_size(int clientWidth, int clientHeight);
void sdl_set_visible(bool visible);
void sdl_set_minimized(bool minimized);
void sdl_set_fullscreen(bool fullscreen, int modeWidth, int modeHeight);
void sdl_show_cursor(bool visible);
void sdl_show_frame(const VideoFrame* frame, bool vsync);
bool sdl_poll_event(VideoEvent* event);
void sdl_wait_event(uint32_t timeoutMs);
int sdl_message_box(const char* caption, const char* text, uint32_t style);
void sdl_set_menu_bar(const VideoFrame* bar);
void sdl_show_layers(const VideoLayer* layers, int count);
