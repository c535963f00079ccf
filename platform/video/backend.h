// The contract between the platform core and a video backend. The core (windows,
// message queue, GDI, Direct3D presentation) talks to the backend only through this
// table; `headless` keeps everything in memory, `sdl` shows a real window.
// The backend knows one window: the program's top-level window, bound when the
// Win32 layer creates its first top-level window.
#pragma once

#include <cstdint>

// A native event, already in Win32 terms: virtual-key codes and client pixels.
enum VideoEventType {
    VIDEO_EVENT_KEY_DOWN,       // virtualKey pressed (repeat = auto-repeat)
    VIDEO_EVENT_KEY_UP,         // virtualKey released
    VIDEO_EVENT_MOUSE_MOVE,     // x, y in client pixels (negative y: over the menu bar)
    VIDEO_EVENT_MOUSE_DOWN,     // left button, x, y as for a move
    VIDEO_EVENT_MOUSE_UP,       // left button, x, y as for a move
    VIDEO_EVENT_FOCUS_GAINED,   // the window became the active native window
    VIDEO_EVENT_FOCUS_LOST,     // another native window took the focus
    VIDEO_EVENT_MINIMIZED,      // the user minimised the window
    VIDEO_EVENT_RESTORED,       // the user restored it
    VIDEO_EVENT_CLOSE,          // the close button of the native window
};

struct VideoEvent {
    VideoEventType type;
    uint32_t virtualKey;        // VK_* code for key events
    bool repeat;                // key events: the key was already down
    int x, y;                   // mouse events: client pixels (mode pixels in full screen)
};



// Pixel layouts a backend can be asked to show.
enum VideoPixelFormat {
    VIDEO_PIXELS_XRGB8888,      // 32-bit, blue in the low byte
    VIDEO_PIXELS_RGB565,
    VIDEO_PIXELS_XRGB1555,
};

struct VideoFrame {
    const void* pixels;         // first row, top to bottom
    int width, height;          // pixels
    int pitch;                  // bytes between rows
    VideoPixelFormat format;
};

struct VideoLayer {
    int x, y;                   // top-left, client pixels (mode pixels in full screen)
    VideoFrame picture;
};

struct VideoBackend {
    const char* name;           // "headless" or "sdl"

    // Starts the backend; reports the real screen size (headless: 0 x 0 = no screen).
    bool (*init)(int* screenWidth, int* screenHeight);
    void (*shutdown)(void);

    // The program's window, by client size. Starts hidden.
    bool (*create_window)(const char* caption, int clientWidth, int clientHeight);
    void (*destroy_window)(void);
    void (*set_caption)(const char* caption);
    // 32-bit ARGB icon picture, rows top to bottom; optional (may be NULL).
    void (*set_icon)(const uint32_t* argb, int width, int height);
    void (*set_client_size)(int clientWidth, int clientHeight);
    void (*set_visible)(bool visible);
    void (*set_minimized)(bool minimized);
    // Full screen at a mode's size (sdl: scaled into the screen keeping the aspect ratio,
    // or a window of the mode's size with --windowed-fullscreen); false: back to a window.
    void (*set_fullscreen)(bool fullscreen, int modeWidth, int modeHeight);

    // Shows a picture as the window's content until the next call. vsync: pace to the
    // display when the backend can (headless never waits).
    void (*show_frame)(const VideoFrame* frame, bool vsync);

    // Native events: poll returns false when none is pending; wait blocks at most timeoutMs.
    bool (*poll_event)(VideoEvent* event);
    void (*wait_event)(uint32_t timeoutMs);

    // A modal box with OK (buttons 0) or OK and Cancel (buttons 1); returns IDOK or IDCANCEL.
    int (*message_box)(const char* caption, const char* text, uint32_t style);
    void (*show_cursor)(bool visible);

    // The window's menu bar, shown in a strip of the picture's height above the client
    // area while the window is not full screen; NULL: no bar. Mouse events over the strip
    // have negative y.
    void (*set_menu_bar)(const VideoFrame* bar);
    // Pictures drawn over the window's content, in order, until the next call (count 0:
    // none): the open menus.
    void (*show_layers)(const VideoLayer* layers, int count);
};

extern const VideoBackend video_backend_headless;
extern const VideoBackend video_backend_sdl;

// The backend of this process: headless unless the sdl backend was chosen and started.
const VideoBackend& video();
void video_select(const VideoBackend& backend);

// Full screen through the backend, remembered for the menus, which open over the mode's
// picture there. video_fullscreen: true with the mode's size while full screen.
void video_set_fullscreen(bool fullscreen, int modeWidth, int modeHeight);
bool video_fullscreen(int* modeWidth, int* modeHeight);
