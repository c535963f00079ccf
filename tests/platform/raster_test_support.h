// Small surfaces and vertices for the rasterizer tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "raster/raster.h"
#include "raster/raster_formulas.h"

// A surface with its own memory, cleared to zero.
struct TestSurface {
    std::vector<uint8_t> memory;
    RasterSurface surface;

    TestSurface(int width, int height, uint32_t format) {
        int bytes = raster_bytes_per_pixel(format);
        memory.assign((size_t)width * height * bytes, 0);
        surface = RasterSurface{memory.data(), width, height, width * bytes, format};
    }
    uint32_t pixel(int x, int y) const { return raster_read_pixel(&surface, x, y); }
    // The raw stored value of a 16- or 32-bit pixel.
    uint32_t raw(int x, int y) const {
        int bytes = raster_bytes_per_pixel(surface.format);
        uint32_t v = 0;
        std::memcpy(&v, memory.data() + (size_t)y * surface.pitch + (size_t)x * bytes, bytes);
        return v;
    }
};

inline RasterVertex test_vertex(float x, float y, uint32_t diffuse = 0xFFFFFFFFu, float u = 0,
                                float v = 0, float z = 0.5f) {
    RasterVertex vertex = {};
    vertex.x = x;
    vertex.y = y;
    vertex.z = z;
    vertex.rhw = 1.0f;
    vertex.diffuse = diffuse;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

// Untextured drawing of the diffuse colour over the whole target, no culling; additive
// when `additive` is set, else plain replacement.
inline RasterState test_state(int width, int height, bool additive) {
    RasterState state;
    raster_state_defaults(&state);
    state.cullMode = 1;
    state.stage[0].colorOp = 3;    // SELECTARG2 = CURRENT (diffuse)
    state.stage[0].alphaOp = 3;
    state.alphaBlendEnable = additive ? 1 : 0;
    state.srcBlend = 2;            // ONE
    state.destBlend = 2;           // ONE
    state.viewport = RasterRect{0, 0, width, height};
    return state;
}

// Two triangles of the axis-aligned rectangle (x0, y0)-(x1, y1), as a list of six vertices.
inline std::vector<RasterVertex> test_quad(float x0, float y0, float x1, float y1,
                                           uint32_t diffuse = 0xFFFFFFFFu) {
    return {test_vertex(x0, y0, diffuse), test_vertex(x1, y0, diffuse), test_vertex(x1, y1, diffuse),
            test_vertex(x0, y0, diffuse), test_vertex(x1, y1, diffuse), test_vertex(x0, y1, diffuse)};
}
