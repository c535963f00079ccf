// SDL key codes to virtual-key codes.
#include <gtest/gtest.h>

#include <SDL.h>

#include "video/sdl/sdl.h"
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
