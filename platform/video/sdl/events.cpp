// The sdl backend's events: keys become virtual-key codes, mouse positions client (or
// mode) pixels, window changes the events the Win32 layer turns into messages.
#include "video/sdl/sdl.h"
#include "video/sdl/sdl_internal.h"
#include "win32/win32.h"

namespace {

struct SdlKeyMap {
    SDL_Keycode key;
    uint32_t virtualKey;
};

// Keys whose SDL code is not a letter or digit character.
const SdlKeyMap kSdlKeys[] = {
    {SDLK_F1, VK_F1},         {SDLK_F2, VK_F2},           {SDLK_F3, VK_F3},
    {SDLK_F4, VK_F4},         {SDLK_F5, VK_F5},           {SDLK_F6, VK_F6},
    {SDLK_F7, VK_F7},         {SDLK_F8, VK_F8},           {SDLK_F9, VK_F9},
    {SDLK_F10, VK_F10},       {SDLK_F11, VK_F11},         {SDLK_F12, VK_F12},
    {SDLK_LEFT, VK_LEFT},     {SDLK_UP, VK_UP},           {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},     {SDLK_RETURN, VK_RETURN},   {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_TAB, VK_TAB},         {SDLK_SPACE, VK_SPACE},
    {SDLK_BACKSPACE, VK_BACK}, {SDLK_LALT, VK_MENU},      {SDLK_RALT, VK_MENU},
    {SDLK_LSHIFT, VK_SHIFT},  {SDLK_RSHIFT, VK_SHIFT},    {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL}, {SDLK_PAUSE, VK_PAUSE},     {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_PAGEUP, VK_PRIOR},  {SDLK_PAGEDOWN, VK_NEXT},   {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},     {SDLK_PRINTSCREEN, VK_SNAPSHOT}, {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE}, {SDLK_NUMLOCKCLEAR, VK_NUMLOCK}, {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_KP_0, VK_NUMPAD0},  {SDLK_KP_1, VK_NUMPAD1},    {SDLK_KP_2, VK_NUMPAD2},
    {SDLK_KP_3, VK_NUMPAD3},  {SDLK_KP_4, VK_NUMPAD4},    {SDLK_KP_5, VK_NUMPAD5},
    {SDLK_KP_6, VK_NUMPAD6},  {SDLK_KP_7, VK_NUMPAD7},    {SDLK_KP_8, VK_NUMPAD8},
    {SDLK_KP_9, VK_NUMPAD9},  {SDLK_KP_MULTIPLY, VK_MULTIPLY}, {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT}, {SDLK_KP_PERIOD, VK_DECIMAL}, {SDLK_KP_DIVIDE, VK_DIVIDE},
};

// A window position in the program's pixels: the client area (the menu bar above it at
// negative y), or the mode's picture on a full screen (points in the bars around it land
// on its nearest edge).
void sdl_map_mouse(int* x, int* y)
{
    int windowWidth, windowHeight, logicalWidth, logicalHeight;
    SDL_GetWindowSize(g_sdl.window, &windowWidth, &windowHeight);
    sdl_logical_size(&logicalWidth, &logicalHeight);
    const VideoRect view = sdl_view_rect(windowWidth, windowHeight);
    if (g_sdl.fullscreen && !g_sdl.windowedFullscreen) {
        video_unfit_point(view, logicalWidth, logicalHeight, x, y);
        return;
    }
    *x -= view.x;
    *y -= view.y;
}

// The VideoEvent of one SDL event; false for events the program does not see.
bool sdl_translate(const SDL_Event& e, VideoEvent* out)
{
    *out = VideoEvent{};
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out->virtualKey = sdl_virtual_key(e.key.keysym.sym);
        if (!out->virtualKey)
            return false;
        out->type = e.type == SDL_KEYDOWN ? VIDEO_EVENT_KEY_DOWN : VIDEO_EVENT_KEY_UP;
        out->repeat = e.key.repeat != 0;
        return true;
    case SDL_MOUSEMOTION:
        out->type = VIDEO_EVENT_MOUSE_MOVE;
        out->x = e.motion.x;
        out->y = e.motion.y;
        sdl_map_mouse(&out->x, &out->y);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT)
            return false;
        out->type = e.type == SDL_MOUSEBUTTONDOWN ? VIDEO_EVENT_MOUSE_DOWN : VIDEO_EVENT_MOUSE_UP;
        out->x = e.button.x;
        out->y = e.button.y;
        sdl_map_mouse(&out->x, &out->y);
        return true;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out->type = VIDEO_EVENT_FOCUS_GAINED;
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out->type = VIDEO_EVENT_FOCUS_LOST;
            return true;
        case SDL_WINDOWEVENT_MINIMIZED:
            out->type = VIDEO_EVENT_MINIMIZED;
            return true;
        case SDL_WINDOWEVENT_RESTORED:
            out->type = VIDEO_EVENT_RESTORED;
            return true;
        case SDL_WINDOWEVENT_CLOSE:
            out->type = VIDEO_EVENT_CLOSE;
            return true;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The backend keeps the last frame, so it repaints without the program.
            sdl_framebuffer_redraw();
            return false;
        default:
            return false;
        }
    default:
        return false;
    }
}

} // namespace

uint32_t sdl_virtual_key(int32_t sdlKeycode)
{
    // Letter and digit keys carry their character, as laid out on the keyboard.
    if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z)
        return uint32_t(sdlKeycode - SDLK_a + 'A');
    if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9)
        return uint32_t(sdlKeycode - SDLK_0 + '0');
    for (const SdlKeyMap& k : kSdlKeys)
        if (k.key == sdlKeycode)
            return k.virtualKey;
    return 0;
}

bool sdl_poll_event(VideoEvent* event)
{
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (g_sdl.window && sdl_translate(e, event))
            return true;
    return false;
}

void sdl_wait_event(uint32_t timeoutMs)
{
    SDL_WaitEventTimeout(nullptr, int(timeoutMs > INT32_MAX ? INT32_MAX : timeoutMs));
}
