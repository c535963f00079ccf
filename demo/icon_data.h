// The demonstration's icon pictures (16, 32 and 48 pixels), written by tools/icon_gen;
// the demonstration lists them under the icon resource "ICON".
#pragma once

#include "win32/resources.h"

constexpr int LUMAVANE_ICON_IMAGES = 3;
extern const ResourceIconImage LumavaneIconImages[LUMAVANE_ICON_IMAGES];
