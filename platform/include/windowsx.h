// The message-cracking helpers that Windows keeps apart from <windows.h>.
#pragma once

#include <windows.h>

#define GET_X_LPARAM(lp) ((int)(SHORT)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(SHORT)HIWORD(lp))
