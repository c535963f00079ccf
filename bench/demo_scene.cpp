/*
 * Builds, configures and draws a small animated set of additive triangles straight through the
 * raster calls. The corners depend only on time and screen size, so equal arguments give equal
 * vertices. The state function fills the RasterState that the draw function then reads, so both
 * run before drawing. The caller owns all the buffers.
 */
#include "demo_scene.h"

#include <cmath>

#include "raster/raster_formulas.h"

void demo_scene_vertices(float time, int width, int height,
                         RasterVertex vertices[3 * DEMO_SCENE_TRIANGLES]) {
    const long double halfWidth = width >> 1;
    const long double halfHeight = height >> 1;
    const float cornerOffset[3] = {0.0f, 3.8397245f, 3.2288592f};   // 0, 220 and 185 degrees
    for (int n = 0; n < DEMO_SCENE_TRIANGLES; ++n) {
        for (int corner = 0; corner < 3; ++corner) {
            RasterVertex& v = vertices[3 * n + corner];
            v = RasterVertex{};
            // Triangle 0 stays on the centre; the others turn on the ellipse.
            v.x = (float)halfWidth;
            v.y = (float)halfHeight;
            if (n > 0) {
                // log10(1) is 0, so triangle 1 stands still at its corner offsets, while triangle
                // 10 turns one radian per second. At b = 0 on a 640x480 screen the corner is at
                // (320, 480), the middle of the bottom edge.
                long double angle = (long double)time * std::log10((long double)n);
                long double b = angle + (long double)cornerOffset[corner];
                v.x = (float)(halfWidth * (1.0L + std::sin(b)));
                v.y = (float)(halfHeight * (1.0L + std::cos(b)));
            }
            v.z = 0.5f;
            v.rhw = 0.5f;
            v.diffuse = DEMO_SCENE_COLOR;
        }
    }
}

void demo_scene_state(int width, int height, RasterState* state) {
    raster_state_defaults(state);
    state->alphaBlendEnable = 1;
    state->srcBlend = RASTER_BLEND_ONE;
    state->destBlend = RASTER_BLEND_ONE;
    state->ditherEnable = 1;
    state->clipping = 0;
    state->lighting = 0;
    state->viewport = RasterRect{0, 0, width, height};
}

void demo_scene_render(RasterTarget* target, const RasterState* state,
                       const RasterVertex vertices[3 * DEMO_SCENE_TRIANGLES], bool perTriangleScenes) {
    bool dither = state->ditherEnable != 0;
    raster_clear(target, nullptr, RASTER_CLEAR_TARGET, 0, 1.0f, 0);
    raster_scene_begin(target);
    if (perTriangleScenes) {
        for (int n = DEMO_SCENE_TRIANGLES - 1; n >= 0; --n) {
            raster_draw(target, state, RASTER_PT_TRIANGLELIST, &vertices[3 * n], 3);
            raster_scene_flush(target, dither);
            // The reopened scene takes the next triangle; after triangle 0 it stays empty and the
            // flush below closes it.
            raster_scene_begin(target);
        }
    } else {
        raster_draw(target, state, RASTER_PT_TRIANGLELIST, vertices, 3 * DEMO_SCENE_TRIANGLES);
    }
    raster_scene_flush(target, dither);
}
