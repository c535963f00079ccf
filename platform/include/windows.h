// The Win32 API under its usual header name, so a program includes <windows.h> on this
// system as on Windows and finds our declarations.
#pragma once

#include "win32/win32.h"
