// Direct3D 8 under its usual header name, so a program includes <d3d8.h> on this system
// as on Windows and finds our declarations.
#pragma once

#include "d3d8/d3d8.h"
