// The demonstration's icon pictures (16, 24, 32, 48 and 64 pixels), written by tools/icon_gen;
// the demonstration lists them under the icon resource "ICON".
#pragma once

#include "win32/resources.h"

constexpr int LUMAVANE_ICON_IMAGES = 5;
extern const ResourceIconImage LumavaneIconImages[LUMAVANE_ICON_IMAGES];
