// Small surfaces and vertices for the rasterizer tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "raster/raster.h"
#include "raster/raster_formulas.h"

// A surface with its own memory (one plane per sample), cleared to zero.
struct TestSurface {
    std::vector<uint8_t> memory;
    RasterSurface surface;
    std::unique_ptr<RasterSampleState> sampleState;   // set by keep_samples_uniform

    TestSurface(int width, int height, uint32_t format, int samples = 1) {
        int bytes = raster_bytes_per_pixel(format);
        memory.assign((size_t)width * height * bytes * samples, 0);
        surface = RasterSurface{memory.data(), width, height, width * bytes, format, samples};
    }
    // Moving keeps the vector's buffer, so `surface` stays valid; a copy would not.
    TestSurface(const TestSurface&) = delete;
    TestSurface(TestSurface&&) = default;
    TestSurface& operator=(const TestSurface&) = delete;

    // Makes every sample of a multisampled colour surface equal to sample 0 and gives it a
    // sample state, as the device's surfaces have: the fast path then keeps it uniform.
    void keep_samples_uniform() {
        size_t plane = (size_t)surface.pitch * surface.height;
        for (int s = 1; s < surface.samples; ++s) std::memcpy(memory.data() + s * plane, memory.data(), plane);
        sampleState = std::make_unique<RasterSampleState>();
        raster_attach_sample_state(&surface, sampleState.get());
    }
    // The pixel as 0xAARRGGBB, its samples resolved.
    uint32_t pixel(int x, int y) const {
        uint32_t argb;
        raster_resolve_row(&surface, x, y, 1, &argb);
        return argb;
    }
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

// A 5- or 6-bit channel read back at 8 bits by bit replication, as 16-bit targets are read.
inline int test_widen5(int c) { return (c << 3) | (c >> 2); }
inline int test_widen6(int c) { return (c << 2) | (c >> 4); }

// Mean absolute difference per colour channel (0..255) between two pictures of one size,
// such as a 16-bit picture and the 32-bit one it should approach.
inline double test_mean_abs_error(const RasterSurface& low, const RasterSurface& high) {
    double sum = 0;
    for (int y = 0; y < low.height; ++y)
        for (int x = 0; x < low.width; ++x) {
            uint32_t a = raster_read_pixel(&low, x, y), b = raster_read_pixel(&high, x, y);
            for (int shift = 0; shift < 24; shift += 8)
                sum += std::abs((int)((a >> shift) & 255) - (int)((b >> shift) & 255));
        }
    return sum / (3.0 * low.width * low.height);
}

// Writes the surface as a 24-bit BMP (bottom-up rows padded to 4 bytes), so that a failing
// picture comparison leaves the pictures it compared.
inline void test_write_bmp(const char* path, const TestSurface& picture) {
    int w = picture.surface.width, h = picture.surface.height;
    int rowBytes = (w * 3 + 3) & ~3;
    uint32_t fileSize = 54 + (uint32_t)rowBytes * h;
    uint8_t header[54] = {'B', 'M'};
    auto put32 = [&header](int at, uint32_t v) { std::memcpy(header + at, &v, 4); };
    put32(2, fileSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, (uint32_t)w);
    put32(22, (uint32_t)h);
    header[26] = 1;   // planes
    header[28] = 24;  // bits per pixel
    put32(34, (uint32_t)rowBytes * h);
    FILE* file = std::fopen(path, "wb");
    if (!file) return;
    std::fwrite(header, 1, sizeof header, file);
    std::vector<uint8_t> row((size_t)rowBytes, 0);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            uint32_t p = picture.pixel(x, y);
            row[x * 3 + 0] = (uint8_t)p;
            row[x * 3 + 1] = (uint8_t)(p >> 8);
            row[x * 3 + 2] = (uint8_t)(p >> 16);
        }
        std::fwrite(row.data(), 1, row.size(), file);
    }
    std::fclose(file);
}
