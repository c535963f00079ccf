// The platform's test kit: build a display model, inject failures, script input and
// message-box answers, read debugger lines, message boxes and presented pixels, and
// step the virtual clock. Each part of the platform declares its own section.
#pragma once

#include "testkit/testkit_win32.h"
#include "testkit/testkit_video.h"
#include "testkit/testkit_d3d8.h"
