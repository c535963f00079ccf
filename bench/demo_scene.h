// The demonstration's triangle scene for rasterizer benchmarks and tests: twenty
// additively blended dark triangles with their corners on the ellipse inscribed in the
// screen, turning at speeds in the ratio of log10(n), drawn straight through raster.h.
#pragma once

#include "raster/raster.h"

constexpr int DEMO_SCENE_TRIANGLES = 20;
constexpr uint32_t DEMO_SCENE_COLOR = 0xFF0F091Fu;   // alpha 255, red 15, green 9, blue 31

// Corners of every triangle at animation time `time` (seconds) on a W x H screen; triangle
// n at vertices 3n..3n+2. Triangle 0 would turn at log10(0), which is not finite: as in the
// program, its three corners lie on the centre of the screen, where it covers no pixel.
void demo_scene_vertices(float time, int width, int height,
                         RasterVertex vertices[3 * DEMO_SCENE_TRIANGLES]);

// The render state of the scene: additive ONE/ONE, dither on, clipping and lighting off,
// viewport the whole screen, everything else (stage 0 modulating an unbound texture with
// the diffuse colour) at its default.
void demo_scene_state(int width, int height, RasterState* state);

// Clears the target to black and draws the scene, as one scene (`perTriangleScenes`
// false) or with the scene closed and reopened around every triangle, from 19 down to 0.
// Without a scene buffer in the target both draw straight into the colour surface.
void demo_scene_render(RasterTarget* target, const RasterState* state,
                       const RasterVertex vertices[3 * DEMO_SCENE_TRIANGLES], bool perTriangleScenes);
