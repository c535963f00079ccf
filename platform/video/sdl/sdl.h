// Settings of the sdl backend chosen at start-up.
#pragma once

#include <cstdint>

// true: full-screen modes show in a window of the mode's size instead of filling the
// screen.
void sdl_set_windowed_fullscreen(bool windowed);

// The virtual-key code of an SDL key code, or 0 for keys the program cannot see.
uint32_t sdl_virtual_key(int32_t sdlKeycode);
