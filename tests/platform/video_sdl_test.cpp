// The sdl backend: SDL key codes to virtual keys, and SDL events to VideoEvents with
// mouse positions in client or mode pixels (on SDL's display-less driver).
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "video/pixels.h"
#include "video/sdl/sdl.h"
#include "video/sdl/sdl_internal.h"
#include "win32/win32.h"

TEST(VideoSdlKeys, KeysMapToTheirVirtualKeyCodes)
{
    struct Case {
        SDL_Keycode key;
        uint32_t vk;
    };
    const Case cases[] = {
        {SDLK_a, 'A'},           {SDLK_z, 'Z'},          {SDLK_0, '0'},
        {SDLK_9, '9'},           {SDLK_F1, VK_F1},       {SDLK_F2, VK_F2},
        {SDLK_F10, VK_F10},      {SDLK_F12, VK_F12},     {SDLK_LEFT, VK_LEFT},
        {SDLK_UP, VK_UP},        {SDLK_RIGHT, VK_RIGHT}, {SDLK_DOWN, VK_DOWN},
        {SDLK_RETURN, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN}, {SDLK_ESCAPE, VK_ESCAPE},
        {SDLK_TAB, VK_TAB},      {SDLK_SPACE, VK_SPACE}, {SDLK_LALT, VK_MENU},
        {SDLK_RALT, VK_MENU},    {SDLK_LSHIFT, VK_SHIFT}, {SDLK_RCTRL, VK_CONTROL},
        {SDLK_BACKSPACE, VK_BACK}, {SDLK_PAGEDOWN, VK_NEXT}, {SDLK_KP_5, VK_NUMPAD5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sdl_virtual_key(c.key), c.vk) << SDL_GetKeyName(c.key);
}

TEST(VideoSdlKeys, KeysWithoutAVirtualKeyAreDropped)
{
    for (SDL_Keycode key : {SDLK_UNKNOWN, SDLK_LGUI, SDLK_MENU, SDLK_AUDIOPLAY})
        EXPECT_EQ(sdl_virtual_key(key), 0u) << SDL_GetKeyName(key);
}

namespace {

// The sdl backend on SDL's display-less driver, its start-up events drained.
class VideoSdlEvents : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        sdl_set_windowed_fullscreen(false);
        int w = 0, h = 0;
        ASSERT_TRUE(video_backend_sdl.init(&w, &h)) << SDL_GetError();
        screenWidth = w;
        screenHeight = h;
        ASSERT_TRUE(video_backend_sdl.create_window("Test", 320, 200)) << SDL_GetError();
        video_backend_sdl.set_visible(true);
    }
    void TearDown() override { video_backend_sdl.shutdown(); }

    // Pushes one SDL event and returns what the backend makes of it. The queue is read
    // to its end first: SDL ends each round of polling with one empty answer.
    bool translate(SDL_Event e, VideoEvent* out)
    {
        while (video_backend_sdl.poll_event(out)) {
        }
        SDL_PushEvent(&e);
        return video_backend_sdl.poll_event(out);
    }
    bool click(int x, int y, VideoEvent* out)
    {
        SDL_Event e = {};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return translate(e, out);
    }

    int screenWidth = 0, screenHeight = 0;
};

} // namespace

TEST_F(VideoSdlEvents, KeysCarryVirtualKeysAndRepeat)
{
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F2;
    e.key.repeat = 1;
    VideoEvent v;
    ASSERT_TRUE(translate(e, &v));
    EXPECT_EQ(v.type, VIDEO_EVENT_KEY_DOWN);
    EXPECT_EQ(v.virtualKey, uint32_t(VK_F2));
    EXPECT_TRUE(v.repeat);

    e.type = SDL_KEYUP;
    e.key.keysym.sym = SDLK_q;
    e.key.repeat = 0;
    ASSERT_TRUE(translate(e, &v));
    EXPECT_EQ(v.type, VIDEO_EVENT_KEY_UP);
    EXPECT_EQ(v.virtualKey, uint32_t('Q'));

    // A key without a virtual key and a right click are skipped, not reported as events.
    e.key.keysym.sym = SDLK_LGUI;
    EXPECT_FALSE(translate(e, &v));
    SDL_Event right = {};
    right.type = SDL_MOUSEBUTTONDOWN;
    right.button.button = SDL_BUTTON_RIGHT;
    EXPECT_FALSE(translate(right, &v));
}

TEST_F(VideoSdlEvents, WindowChangesBecomeEvents)
{
    const struct {
        SDL_WindowEventID sdl;
        VideoEventType expected;
    } cases[] = {
        {SDL_WINDOWEVENT_FOCUS_GAINED, VIDEO_EVENT_FOCUS_GAINED},
        {SDL_WINDOWEVENT_FOCUS_LOST, VIDEO_EVENT_FOCUS_LOST},
        {SDL_WINDOWEVENT_MINIMIZED, VIDEO_EVENT_MINIMIZED},
        {SDL_WINDOWEVENT_RESTORED, VIDEO_EVENT_RESTORED},
        {SDL_WINDOWEVENT_CLOSE, VIDEO_EVENT_CLOSE},
    };
    for (const auto& c : cases) {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.event = Uint8(c.sdl);
        VideoEvent v;
        ASSERT_TRUE(translate(e, &v)) << int(c.sdl);
        EXPECT_EQ(v.type, c.expected) << int(c.sdl);
    }
}

TEST_F(VideoSdlEvents, MouseIsInClientPixelsOrModePixelsOnAFullScreen)
{
    VideoEvent v;
    ASSERT_TRUE(click(100, 50, &v));
    EXPECT_EQ(v.type, VIDEO_EVENT_MOUSE_DOWN);
    EXPECT_EQ(v.x, 100);
    EXPECT_EQ(v.y, 50);

    // A 640 x 480 mode scaled into the whole screen: screen points map back to mode pixels.
    video_backend_sdl.set_fullscreen(true, 640, 480);
    const VideoRect view = video_fit_rect(640, 480, screenWidth, screenHeight);
    ASSERT_TRUE(click(view.x + view.width / 2, view.y + view.height / 2, &v));
    EXPECT_EQ(v.x, 320);
    EXPECT_EQ(v.y, 240);
    ASSERT_TRUE(click(view.x + view.width - 1, view.y + view.height - 1, &v));
    EXPECT_EQ(v.x, 639);
    EXPECT_EQ(v.y, 479);

    // Back in a window of its own size, points are client pixels again.
    video_backend_sdl.set_fullscreen(false, 0, 0);
    ASSERT_TRUE(click(319, 199, &v));
    EXPECT_EQ(v.x, 319);
    EXPECT_EQ(v.y, 199);
}

TEST_F(VideoSdlEvents, WindowedFullScreenIsAWindowOfTheModesSize)
{
    sdl_set_windowed_fullscreen(true);
    video_backend_sdl.set_fullscreen(true, 640, 480);
    VideoEvent v;
    ASSERT_TRUE(click(600, 400, &v));
    EXPECT_EQ(v.x, 600);
    EXPECT_EQ(v.y, 400);
}

TEST_F(VideoSdlEvents, WindowKeepsItsCaptionAndClientSizeAcrossFullScreen)
{
    SDL_Window* window = g_sdl.window;
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Test");
    video_backend_sdl.set_caption("Other");
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Other");

    auto size = [window] {
        int w, h;
        SDL_GetWindowSize(window, &w, &h);
        return std::to_string(w) + "x" + std::to_string(h);
    };
    video_backend_sdl.set_client_size(400, 300);
    EXPECT_EQ(size(), "400x300");

    // A size change while full screen is kept for the return to a window.
    video_backend_sdl.set_fullscreen(true, 640, 480);
    video_backend_sdl.set_client_size(500, 350);
    EXPECT_EQ(size(), std::to_string(screenWidth) + "x" + std::to_string(screenHeight));
    video_backend_sdl.set_fullscreen(false, 0, 0);
    EXPECT_EQ(size(), "500x350");
}
