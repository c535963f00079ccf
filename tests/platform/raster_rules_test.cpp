// Hand-checked fixtures for the rasterizer's rules: coverage, pixel centres, scissor,
// culling, interpolation, texturing, blending, depth, clears, and hostile coordinates.
//
// Index of this file:
// [SECTION] Coverage: fill rule, pixel centres, scissor, culling
// [SECTION] Shading
// [SECTION] Texturing
// [SECTION] Blending
// [SECTION] Depth
// [SECTION] Clears and stored formats
// [SECTION] Multisampling
// [SECTION] Hostile input

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "raster/raster_internal.h"
#include "raster_test_support.h"

namespace {

// Counts of each pixel after drawing everything additively with colour 1 per draw.
std::vector<int> coverage_counts(const std::vector<RasterVertex>& vertices, int size,
                                 uint32_t primitive = RASTER_PT_TRIANGLELIST) {
    TestSurface color(size, size, RASTER_FMT_A8R8G8B8);
    RasterTarget target = {&color.surface, nullptr, nullptr};
    RasterState state = test_state(size, size, true);
    std::vector<RasterVertex> v = vertices;
    for (RasterVertex& vertex : v) vertex.diffuse = 0x00000001u;
    EXPECT_TRUE(raster_draw(&target, &state, primitive, v.data(), (int)v.size()));
    std::vector<int> counts;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) counts.push_back((int)(color.pixel(x, y) & 0xFF));
    return counts;
}

int total(const std::vector<int>& counts) {
    int sum = 0;
    for (int c : counts) sum += c;
    return sum;
}

// [SECTION] Coverage: fill rule, pixel centres, scissor, culling

TEST(RasterCoverage, TopLeftRuleCountsOfTheReferenceExample) {
    std::vector<RasterVertex> upper = {test_vertex(0, 0), test_vertex(5, 0), test_vertex(5, 5)};
    std::vector<RasterVertex> lower = {test_vertex(0, 5), test_vertex(0, 0), test_vertex(5, 5)};
    EXPECT_EQ(total(coverage_counts(upper, 8)), 15);
    EXPECT_EQ(total(coverage_counts(lower, 8)), 10);

    std::vector<RasterVertex> both = upper;
    both.insert(both.end(), lower.begin(), lower.end());
    std::vector<int> counts = coverage_counts(both, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(counts[y * 8 + x], (x < 5 && y < 5) ? 1 : 0) << x << "," << y;
}

TEST(RasterCoverage, QuadsSplitEitherWayTouchEachInsidePixelOnce) {
    struct Case {
        float x0, y0, x1, y1;
    } cases[] = {
        {0, 0, 5, 5},             // edges through pixel centres
        {0.5f, 0.5f, 6.5f, 3.5f}, // edges between centres
        {1.25f, 0.75f, 7.0f, 6.0f},
        {-0.5f, -0.5f, 9.5f, 9.5f},  // exactly the whole 10x10 target
    };
    for (const Case& c : cases) {
        for (int diagonal = 0; diagonal < 2; ++diagonal) {
            std::vector<RasterVertex> quad;
            if (diagonal == 0) {
                quad = test_quad(c.x0, c.y0, c.x1, c.y1);
            } else {
                quad = {test_vertex(c.x1, c.y0), test_vertex(c.x1, c.y1), test_vertex(c.x0, c.y1),
                        test_vertex(c.x1, c.y0), test_vertex(c.x0, c.y1), test_vertex(c.x0, c.y0)};
            }
            std::vector<int> counts = coverage_counts(quad, 10);
            for (int y = 0; y < 10; ++y) {
                for (int x = 0; x < 10; ++x) {
                    // A centre on the left or top side belongs to the quad, on the right or
                    // bottom side it does not.
                    bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                    EXPECT_EQ(counts[y * 10 + x], inside ? 1 : 0)
                        << "quad " << c.x0 << "," << c.y0 << "-" << c.x1 << "," << c.y1 << " diagonal "
                        << diagonal << " pixel " << x << "," << y;
                }
            }
        }
    }
}

TEST(RasterCoverage, StripAndFanCoverTheirQuadOnce) {
    std::vector<RasterVertex> strip = {test_vertex(1, 1), test_vertex(4, 1), test_vertex(1, 4),
                                       test_vertex(4, 4)};
    std::vector<RasterVertex> fan = {test_vertex(1, 1), test_vertex(4, 1), test_vertex(4, 4),
                                     test_vertex(1, 4)};
    for (auto [vertices, type] : {std::pair{strip, RASTER_PT_TRIANGLESTRIP}, std::pair{fan, RASTER_PT_TRIANGLEFAN}}) {
        std::vector<int> counts = coverage_counts(vertices, 6, type);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(counts[y * 6 + x], (x >= 1 && x < 4 && y >= 1 && y < 4) ? 1 : 0) << type;
    }
}

// Whether the centre (px, py) belongs to the triangle, straight from the definitions:
// snapped corners, clockwise winding, every edge function >= 0 with the top-left rule.
bool oracle_inside(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, int px, int py) {
    int64_t x[3] = {raster_snap(a.x), raster_snap(b.x), raster_snap(c.x)};
    int64_t y[3] = {raster_snap(a.y), raster_snap(b.y), raster_snap(c.y)};
    int64_t area = raster_triangle_area(x[0], y[0], x[1], y[1], x[2], y[2]);
    if (area == 0) return false;
    if (area < 0) {
        std::swap(x[1], x[2]);
        std::swap(y[1], y[2]);
    }
    for (int i = 0; i < 3; ++i) {
        RasterEdge e = raster_edge(x[i], y[i], x[(i + 1) % 3], y[(i + 1) % 3]);
        if (!raster_edge_inside(e, raster_edge_eval(e, px, py))) return false;
    }
    return true;
}

TEST(RasterCoverage, RandomMeshesMatchTheEdgeFunctionsAndNeverOverlap) {
    // A 6x6 grid of jittered points over a 40x40 target, each cell split into two
    // triangles that tile the whole target: every pixel must go to exactly one triangle.
    const int size = 40, n = 6;
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return (float)(seed >> 8) / (float)(1u << 24);
    };
    for (int round = 0; round < 20; ++round) {
        RasterVertex grid[n + 1][n + 1];
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                float jitter = (i > 0 && i < n && j > 0 && j < n) ? 3.0f : 0.0f;
                // Quarter-pixel steps put many corners and edges exactly on centres.
                float x = -2.0f + i * 7.5f + std::round((next() - 0.5f) * jitter * 4) / 4;
                float y = -1.0f + j * 7.0f + std::round((next() - 0.5f) * jitter * 4) / 4;
                grid[j][i] = test_vertex(x, y);
            }
        std::vector<RasterVertex> mesh;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const RasterVertex &p00 = grid[j][i], &p10 = grid[j][i + 1], &p01 = grid[j + 1][i], &p11 = grid[j + 1][i + 1];
                if ((i + j + round) & 1) mesh.insert(mesh.end(), {p00, p10, p11, p00, p11, p01});
                else mesh.insert(mesh.end(), {p00, p10, p01, p10, p11, p01});
            }
        std::vector<int> counts = coverage_counts(mesh, size);
        for (int py = 0; py < size; ++py)
            for (int px = 0; px < size; ++px) {
                int expected = 0;
                for (size_t t = 0; t < mesh.size(); t += 3)
                    expected += oracle_inside(mesh[t], mesh[t + 1], mesh[t + 2], px, py) ? 1 : 0;
                ASSERT_EQ(counts[py * size + px], expected) << "round " << round << " pixel " << px << "," << py;
                ASSERT_EQ(expected, 1) << "round " << round << " pixel " << px << "," << py;
            }
    }
}

TEST(RasterCoverage, PixelCentresAreAtIntegerCoordinates) {
    // A thin triangle around row 2 covers exactly the centres it contains: a vertex at
    // (2, 2) lies on the centre of pixel (2, 2).
    std::vector<int> counts = coverage_counts({test_vertex(2, 1.5f), test_vertex(4.1f, 2.5f), test_vertex(2, 2.5f)}, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(counts[y * 6 + x], (y == 2 && (x == 2 || x == 3)) ? 1 : 0) << x << "," << y;
    // Half-pixel offsets move the quad's coverage by a whole pixel.
    counts = coverage_counts(test_quad(0.5f, 0.5f, 2.5f, 2.5f), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(counts[y * 4 + x], (x >= 1 && x <= 2 && y >= 1 && y <= 2) ? 1 : 0);
}

TEST(RasterCoverage, ViewportScissorsEveryDraw) {
    TestSurface color(8, 8, RASTER_FMT_X8R8G8B8);
    RasterTarget target = {&color.surface, nullptr, nullptr};
    RasterState state = test_state(8, 8, false);
    state.viewport = RasterRect{2, 3, 4, 2};
    std::vector<RasterVertex> quad = test_quad(-100, -100, 100, 100, 0xFF123456u);
    ASSERT_TRUE(raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, quad.data(), 6));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(color.pixel(x, y), (x >= 2 && x < 6 && y >= 3 && y < 5) ? 0xFF123456u : 0xFF000000u);

    // A viewport reaching past the surface is cut at the surface's edge.
    state.viewport = RasterRect{6, -5, 100, 100};
    quad = test_quad(-100, -100, 100, 100, 0xFF654321u);
    ASSERT_TRUE(raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, quad.data(), 6));
    EXPECT_EQ(color.pixel(7, 0), 0xFF654321u);
    EXPECT_EQ(color.pixel(5, 0), 0xFF000000u);
}

TEST(RasterCoverage, CullModesRemoveTheRightWinding) {
    // On screen (y down) (0,0) -> (4,0) -> (0,4) runs clockwise.
    std::vector<RasterVertex> clockwise = {test_vertex(0, 0), test_vertex(4, 0), test_vertex(0, 4)};
    std::vector<RasterVertex> counter = {test_vertex(0, 0), test_vertex(0, 4), test_vertex(4, 0)};
    struct Case {
        uint32_t cullMode;
        bool drawsClockwise, drawsCounter;
    } cases[] = {{1, true, true}, {2, false, true}, {3, true, false}};
    for (const Case& c : cases) {
        for (auto [vertices, expected] : {std::pair{clockwise, c.drawsClockwise}, std::pair{counter, c.drawsCounter}}) {
            TestSurface color(4, 4, RASTER_FMT_X8R8G8B8);
            RasterTarget target = {&color.surface, nullptr, nullptr};
            RasterState state = test_state(4, 4, false);
            state.cullMode = c.cullMode;
            raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, vertices.data(), 3);
            EXPECT_EQ(color.pixel(1, 1) == 0xFFFFFFFFu, expected) << "cull " << c.cullMode;
        }
    }
}

// [SECTION] Shading

TEST(RasterShading, GouraudInterpolatesAndFlatTakesTheFirstVertex) {
    // Red rises from 0 at x = 0 to 255 at x = 8: 255 * x / 8 rounded half up.
    std::vector<RasterVertex> tri = {test_vertex(0, 0, 0xFF000000u), test_vertex(8, 0, 0xFFFF0000u),
                                     test_vertex(0, 8, 0xFF000000u)};
    TestSurface color(8, 8, RASTER_FMT_A8R8G8B8);
    RasterTarget target = {&color.surface, nullptr, nullptr};
    RasterState state = test_state(8, 8, false);
    ASSERT_TRUE(raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, tri.data(), 3));
    EXPECT_EQ(color.pixel(1, 0), 0xFF200000u);   // 31.875
    EXPECT_EQ(color.pixel(2, 0), 0xFF400000u);   // 63.75
    EXPECT_EQ(color.pixel(4, 2), 0xFF800000u);   // 127.5
    EXPECT_EQ(color.pixel(0, 5), 0xFF000000u);

    state.shadeMode = 1;
    std::rotate(tri.begin(), tri.begin() + 1, tri.end());   // first vertex now the red one
    ASSERT_TRUE(raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, tri.data(), 3));
    EXPECT_EQ(color.pixel(0, 5), 0xFFFF0000u);
    EXPECT_EQ(color.pixel(1, 0), 0xFFFF0000u);
}

TEST(RasterShading, SpecularFogAndLightingOnPreTransformedVertices) {
    // Diffuse r 0x20 g 0x40 b 0x60; specular r 0x10 g 0x20 b 0x30 with fog factor 0x80.
    const uint32_t diffuse = 0xFF204060u, specular = 0x80102030u, fogColor = 0xFFFFFF00u;
    auto fog = [](int c, int f) { return (c * 0x80 + 127) / 255 + (f * 0x7F + 127) / 255; };
    struct Case {
        uint32_t specularEnable, fogEnable, lighting;
        uint32_t expected;
    } cases[] = {
        {0, 0, 1, diffuse},                                           // lighting ignored
        {1, 0, 0, 0xFF306090u},                                       // specular added
        {0, 1, 0, raster_pack(255, fog(0x20, 0xFF), fog(0x40, 0xFF), fog(0x60, 0x00))},
        {1, 1, 0, raster_pack(255, fog(0x30, 0xFF), fog(0x60, 0xFF), fog(0x90, 0x00))},
    };
    for (const Case& c : cases) {
        TestSurface color(2, 2, RASTER_FMT_A8R8G8B8);
        RasterTarget target = {&color.surface, nullptr, nullptr};
        RasterState state = test_state(2, 2, false);
        state.specularEnable = c.specularEnable;
        state.fogEnable = c.fogEnable;
        state.fogColor = fogColor;
        state.lighting = c.lighting;
        std::vector<RasterVertex> quad = test_quad(-0.5f, -0.5f, 1.5f, 1.5f, diffuse);
        for (RasterVertex& v : quad) v.specular = specular;
        ASSERT_TRUE(raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, quad.data(), 6));
        EXPECT_EQ(color.pixel(1, 0), c.expected) << c.specularEnable << c.fogEnable << c.lighting;
    }
}

// [SECTION] Texturing

TEST(RasterTexture, BilinearAndPointSamplingOfATwoByTwoTexture) {
    // Red 0 in the left column, 255 in the right; a 4x4 quad maps the texture onto the
    // pixel centres u = 0.125, 0.375, 0.625, 0.875 (sample points 2u - 0.5 in texels).
    TestSurface texture(2, 2, RASTER_FMT_A8R8G8B8);
    for (int y = 0; y < 2; ++y) {
        raster_write_pixel(&texture.surface, 0, y, 0xFF000000u, false);
        raster_write_pixel(&texture.surface, 1, y, 0xFFFF0000u, false);
    }
    struct Case {
        uint32_t magFilter, address;
        int red[4];
    } cases[] = {
        {2, 1, {64, 64, 191, 191}},   // LINEAR, WRAP: the first and last pixels mix across the seam
        {2, 3, {0, 64, 191, 255}},    // LINEAR, CLAMP
        {1, 1, {0, 0, 255, 255}},     // POINT
    };
    for (const Case& c : cases) {
        TestSurface color(4, 4, RASTER_FMT_X8R8G8B8);
        RasterTarget target = {&color.surface, nullptr, nullptr};
        RasterState state = test_state(4, 4, false);
        state.stage[0].colorOp = 4;   // MODULATE texture x diffuse (white)
        state.stage[0].colorArg1 = 2;
        state.stage[0].colorArg2 = 0;
        state.stage[0].magFilter = c.magFilter;
        state.stage[0].minFilter = 1;   // magnified here, so the minification filter must not matter
        state.stage[0].addressU = c.address;
        state.stage[0].addressV = c.address;
        state.texture = &texture.surface;
        state.hasTexCoords = true;
        std::vector<RasterVertex> quad = {
            test_vertex(-0.5f, -0.5f, 0xFFFFFFFFu, 0, 0), test_vertex(3.5f, -0.5f, 0xFFFFFFFFu, 1, 0),
            test_vertex(3.5f, 3.5f, 0xFFFFFFFFu, 1, 1),   test_vertex(-0.5f, -0.5f, 0xFFFFFFFFu, 0, 0),
            test_vertex(3.5f, 3.5f, 0xFFFFFFFFu, 1, 1),   test_vertex(-0.5f, 3.5f, 0xFFFFFFFFu, 0, 1)};
        ASSERT_TRUE(raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, quad.data(), 6));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ((color.pixel(x, y) >> 16) & 0xFF, (uint32_t)c.red[x])
                    << "filter " << c.magFilter << " address " << c.address << " pixel " << x << "," << y;
    }
}

TEST(RasterTexture, MinifiedDrawsUseTheMinificationFilter) {
    // Columns of red 0, 255, 0, 255 squeezed into 2x2 pixels: the pixel centres fall at
    // u = 0.25 and 0.75, on texels 1 and 3 for a point sample and halfway between texels
    // 0 and 1 (2 and 3) for a bilinear one.
    TestSurface texture(4, 4, RASTER_FMT_A8R8G8B8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            raster_write_pixel(&texture.surface, x, y, x % 2 ? 0xFFFF0000u : 0xFF000000u, false);
    struct Case {
        uint32_t minFilter, magFilter;
        uint32_t red;
    } cases[] = {
        {RASTER_TEXF_LINEAR, RASTER_TEXF_POINT, 128},
        {RASTER_TEXF_POINT, RASTER_TEXF_LINEAR, 255},
    };
    for (const Case& c : cases) {
        TestSurface color(2, 2, RASTER_FMT_X8R8G8B8);
        RasterTarget target = {&color.surface, nullptr, nullptr};
        RasterState state = test_state(2, 2, false);
        state.stage[0] = RasterStage{RASTER_TOP_MODULATE, RASTER_TA_TEXTURE, RASTER_TA_DIFFUSE, RASTER_TOP_SELECTARG1,
                                     RASTER_TA_TEXTURE, RASTER_TA_DIFFUSE, RASTER_TADDRESS_WRAP, RASTER_TADDRESS_WRAP,
                                     c.magFilter, c.minFilter};
        state.texture = &texture.surface;
        state.hasTexCoords = true;
        std::vector<RasterVertex> quad = {
            test_vertex(-0.5f, -0.5f, 0xFFFFFFFFu, 0, 0), test_vertex(1.5f, -0.5f, 0xFFFFFFFFu, 1, 0),
            test_vertex(1.5f, 1.5f, 0xFFFFFFFFu, 1, 1),   test_vertex(-0.5f, -0.5f, 0xFFFFFFFFu, 0, 0),
            test_vertex(1.5f, 1.5f, 0xFFFFFFFFu, 1, 1),   test_vertex(-0.5f, 1.5f, 0xFFFFFFFFu, 0, 1)};
        ASSERT_TRUE(raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, quad.data(), 6));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ((color.pixel(x, y) >> 16) & 0xFF, c.red)
                    << "min filter " << c.minFilter << " pixel " << x << "," << y;
    }
}

TEST(RasterTexture, FourBitTextureModulatedAndBlendedLikeText) {
    // A4R4G4B4 texel alpha 8 (widened to 0x88) x diffuse alpha 0x80, SRCALPHA/INVSRCALPHA
    // over a grey destination.
    TestSurface texture(1, 1, RASTER_FMT_A4R4G4B4);
    uint16_t texel = 0x8FFF;
    std::memcpy(texture.memory.data(), &texel, 2);
    TestSurface color(2, 2, RASTER_FMT_X8R8G8B8);
    RasterTarget target = {&color.surface, nullptr, nullptr};
    raster_clear(&target, nullptr, RASTER_CLEAR_TARGET, 0xFF404040u, 1.0f, 0);
    RasterState state = test_state(2, 2, true);
    state.stage[0] = RasterStage{4, 2, 0, 4, 2, 0, 1, 1, 2, 2};
    state.srcBlend = RASTER_BLEND_SRCALPHA;
    state.destBlend = RASTER_BLEND_INVSRCALPHA;
    state.texture = &texture.surface;
    state.hasTexCoords = true;
    std::vector<RasterVertex> quad = test_quad(-0.5f, -0.5f, 1.5f, 1.5f, 0x80FF0000u);
    ASSERT_TRUE(raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, quad.data(), 6));
    int alpha = (0x88 * 0x80 + 127) / 255;                              // 68
    int red = (255 * alpha + 0x40 * (255 - alpha) + 127) / 255;        // 115
    int grey = (0x40 * (255 - alpha) + 127) / 255;                     // 47
    EXPECT_EQ(color.pixel(1, 1), raster_pack(255, red, grey, grey));
}

// [SECTION] Blending

TEST(RasterBlend, EveryFactorAsSourceAndAsDestination) {
    const uint32_t src = 0x8040C020u;   // a 128, r 64, g 192, b 32
    const uint32_t dst = 0x4060A0FFu;   // a 64, r 96, g 160, b 255
    struct Case {
        uint32_t factor;
        int f[4];   // factor per channel: a, r, g, b
    } cases[] = {
        {RASTER_BLEND_ZERO, {0, 0, 0, 0}},
        {RASTER_BLEND_ONE, {255, 255, 255, 255}},
        {RASTER_BLEND_SRCCOLOR, {128, 64, 192, 32}},
        {RASTER_BLEND_INVSRCCOLOR, {127, 191, 63, 223}},
        {RASTER_BLEND_SRCALPHA, {128, 128, 128, 128}},
        {RASTER_BLEND_INVSRCALPHA, {127, 127, 127, 127}},
        {RASTER_BLEND_DESTALPHA, {64, 64, 64, 64}},
        {RASTER_BLEND_INVDESTALPHA, {191, 191, 191, 191}},
        {RASTER_BLEND_DESTCOLOR, {64, 96, 160, 255}},
        {RASTER_BLEND_INVDESTCOLOR, {191, 159, 95, 0}},
        {RASTER_BLEND_SRCALPHASAT, {255, 128, 128, 128}},
    };
    auto run = [&](uint32_t srcBlend, uint32_t destBlend) {
        TestSurface color(1, 1, RASTER_FMT_A8R8G8B8);
        raster_write_pixel(&color.surface, 0, 0, dst, false);
        RasterTarget target = {&color.surface, nullptr, nullptr};
        RasterState state = test_state(1, 1, true);
        state.srcBlend = srcBlend;
        state.destBlend = destBlend;
        std::vector<RasterVertex> quad = test_quad(-0.5f, -0.5f, 0.5f, 0.5f, src);
        EXPECT_TRUE(raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, quad.data(), 6));
        return color.pixel(0, 0);
    };
    auto channels = [](uint32_t c, int i) { return (int)(c >> (24 - 8 * i)) & 255; };
    for (const Case& c : cases) {
        uint32_t asSource = run(c.factor, RASTER_BLEND_ZERO);
        uint32_t asDest = run(RASTER_BLEND_ZERO, c.factor);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(channels(asSource, i), (channels(src, i) * c.f[i] + 127) / 255) << "source factor " << c.factor << " channel " << i;
            EXPECT_EQ(channels(asDest, i), (channels(dst, i) * c.f[i] + 127) / 255) << "dest factor " << c.factor << " channel " << i;
        }
    }
    // The BOTH factors set source and destination together, whatever DESTBLEND says.
    uint32_t both = run(RASTER_BLEND_BOTHSRCALPHA, RASTER_BLEND_ZERO);
    uint32_t bothInv = run(RASTER_BLEND_BOTHINVSRCALPHA, RASTER_BLEND_ZERO);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(channels(both, i), (channels(src, i) * 128 + channels(dst, i) * 127 + 127) / 255);
        EXPECT_EQ(channels(bothInv, i), (channels(src, i) * 127 + channels(dst, i) * 128 + 127) / 255);
    }
    // ONE/ONE saturates.
    EXPECT_EQ(run(RASTER_BLEND_ONE, RASTER_BLEND_ONE), 0xC0A0FFFFu);
}

TEST(RasterBlend, TargetWithoutAlphaReadsDestinationAlphaAsOpaque) {
    TestSurface color(1, 1, RASTER_FMT_X8R8G8B8);
    std::memset(color.memory.data(), 0, 4);   // X byte 0 in memory
    RasterTarget target = {&color.surface, nullptr, nullptr};
    RasterState state = test_state(1, 1, true);
    state.srcBlend = RASTER_BLEND_INVDESTALPHA;
    state.destBlend = RASTER_BLEND_ZERO;
    std::vector<RasterVertex> quad = test_quad(-0.5f, -0.5f, 0.5f, 0.5f, 0xFFFFFFFFu);
    ASSERT_TRUE(raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, quad.data(), 6));
    EXPECT_EQ(color.pixel(0, 0), 0xFF000000u);
}

// [SECTION] Depth

TEST(RasterDepth, CompareFunctionsAndWriteMaskOnEveryDepthFormat) {
    const uint32_t formats[] = {RASTER_FMT_D16, RASTER_FMT_D16_LOCKABLE, RASTER_FMT_D24X8, RASTER_FMT_D24S8, RASTER_FMT_D32};
    struct Case {
        uint32_t func;
        bool passLess, passEqual, passGreater;   // incoming 0.25, 0.5, 0.75 against stored 0.5
    } cases[] = {
        {1, false, false, false}, {2, true, false, false}, {3, false, true, false}, {4, true, true, false},
        {5, false, false, true},  {6, true, false, true},  {7, false, true, true},  {8, true, true, true},
    };
    for (uint32_t format : formats) {
        for (const Case& c : cases) {
            const float incoming[3] = {0.25f, 0.5f, 0.75f};
            const bool pass[3] = {c.passLess, c.passEqual, c.passGreater};
            for (int i = 0; i < 3; ++i) {
                TestSurface color(2, 2, RASTER_FMT_X8R8G8B8);
                TestSurface depth(2, 2, format);
                RasterTarget target = {&color.surface, &depth.surface, nullptr};
                raster_clear(&target, nullptr, RASTER_CLEAR_ZBUFFER | RASTER_CLEAR_STENCIL, 0, 0.5f, 0x5A);
                uint32_t stored = depth.raw(0, 0);
                RasterState state = test_state(2, 2, false);
                state.zEnable = 1;
                state.zFunc = c.func;
                std::vector<RasterVertex> quad = test_quad(-0.5f, -0.5f, 1.5f, 1.5f, 0xFFFFFFFFu);
                for (RasterVertex& v : quad) v.z = incoming[i];
                ASSERT_TRUE(raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, quad.data(), 6));
                EXPECT_EQ(color.pixel(1, 1) == 0xFFFFFFFFu, pass[i]) << "format " << format << " func " << c.func << " z " << incoming[i];
                EXPECT_EQ(depth.raw(1, 1) != stored, pass[i] && i != 1) << "format " << format;
                if (format == RASTER_FMT_D24S8) {
                    EXPECT_EQ(depth.raw(1, 1) & 0xFF, 0x5Au);
                }
            }
        }
    }
}

TEST(RasterDepth, NearerTriangleHidesFartherOneInEitherOrderAndWriteMaskHolds) {
    for (int order = 0; order < 2; ++order) {
        TestSurface color(2, 2, RASTER_FMT_X8R8G8B8);
        TestSurface depth(2, 2, RASTER_FMT_D24S8);
        RasterTarget target = {&color.surface, &depth.surface, nullptr};
        raster_clear(&target, nullptr, RASTER_CLEAR_ZBUFFER, 0, 1.0f, 0);
        RasterState state = test_state(2, 2, false);
        state.zEnable = 1;
        std::vector<RasterVertex> nearQuad = test_quad(-0.5f, -0.5f, 1.5f, 1.5f, 0xFF00FF00u);
        std::vector<RasterVertex> farQuad = test_quad(-0.5f, -0.5f, 1.5f, 1.5f, 0xFFFF0000u);
        for (RasterVertex& v : nearQuad) v.z = 0.2f;
        for (RasterVertex& v : farQuad) v.z = 0.8f;
        const std::vector<RasterVertex>* first = order == 0 ? &nearQuad : &farQuad;
        const std::vector<RasterVertex>* second = order == 0 ? &farQuad : &nearQuad;
        raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, first->data(), 6);
        raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, second->data(), 6);
        EXPECT_EQ(color.pixel(0, 1), 0xFF00FF00u);
    }
    // Without depth writes a later, farther triangle still passes.
    TestSurface color(2, 2, RASTER_FMT_X8R8G8B8);
    TestSurface depth(2, 2, RASTER_FMT_D16);
    RasterTarget target = {&color.surface, &depth.surface, nullptr};
    raster_clear(&target, nullptr, RASTER_CLEAR_ZBUFFER, 0, 1.0f, 0);
    RasterState state = test_state(2, 2, false);
    state.zEnable = 1;
    state.zWriteEnable = 0;
    std::vector<RasterVertex> quad = test_quad(-0.5f, -0.5f, 1.5f, 1.5f, 0xFF0000FFu);
    for (RasterVertex& v : quad) v.z = 0.1f;
    raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, quad.data(), 6);
    EXPECT_EQ(depth.raw(0, 0), 0xFFFFu);
}

// [SECTION] Clears and stored formats

// A triangle whose vertices share one depth draws it unchanged at every pixel, without
// interpolating, when the area times the depth's odd mantissa is below 2^53: whole
// weights from 0 to the area that sum to it then give the depth back exactly.
TEST(RasterDepth, OneDepthComesBackExactlyFromWeightsWhoseProductsAreExact) {
    uint64_t seed = 99;
    auto next = [&seed](uint64_t bound) {   // 0..bound-1
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        return (seed >> 11) % bound;
    };
    for (float depth : {0.5f, 0.75f, 0.3f, 0.123456f, 1.0f, 0.999999f}) {
        int exponent;
        uint64_t mantissa = (uint64_t)std::ldexp(std::frexp((double)depth, &exponent), 53);
        while ((mantissa & 1) == 0) mantissa >>= 1;
        const uint64_t largestArea = std::min<uint64_t>(((UINT64_C(1) << 53) - 1) / mantissa, UINT64_C(1) << 44);
        for (int trial = 0; trial < 20000; ++trial) {
            const int64_t area = (int64_t)(trial < 100 ? largestArea - trial : 1 + next(largestArea));
            const int64_t w0 = (int64_t)next((uint64_t)area + 1);
            const int64_t w1 = (int64_t)next((uint64_t)(area - w0) + 1);
            const double z = raster_interp_float(w0, w1, area - w0 - w1, area, depth, depth, depth);
            ASSERT_EQ(z, (double)depth) << "area " << area << ", weights " << w0 << ", " << w1;
        }
    }
}

TEST(RasterClear, RectangleLimitsAndSixteenBitTruncation) {
    TestSurface color(4, 4, RASTER_FMT_R5G6B5);
    TestSurface depth(4, 4, RASTER_FMT_D24S8);
    RasterTarget target = {&color.surface, &depth.surface, nullptr};
    RasterRect rect = {1, 2, 10, 10};
    raster_clear(&target, &rect, RASTER_CLEAR_TARGET | RASTER_CLEAR_ZBUFFER, 0xFF0F091Fu, 1.0f, 7);
    // Red 15 >> 3 = 1, green 9 >> 2 = 2, blue 31 >> 3 = 3.
    EXPECT_EQ(color.raw(3, 3), (1u << 11) | (2u << 5) | 3u);
    EXPECT_EQ(color.raw(0, 3), 0u);
    EXPECT_EQ(color.raw(3, 1), 0u);
    EXPECT_EQ(depth.raw(2, 2), 0xFFFFFF00u);   // stencil untouched without the STENCIL flag
    EXPECT_EQ(depth.raw(0, 0), 0u);
}

TEST(RasterClear, DepthAndStencilClearsChangeOnlyTheirBits) {
    // Every cell starts as 0x12345678; depth 0.5 and stencil 0x5A are cleared as flagged.
    struct Case {
        uint32_t format;
        uint32_t flags;
        uint32_t expected;
    } cases[] = {
        {RASTER_FMT_D24S8, RASTER_CLEAR_STENCIL, 0x1234565Au},
        {RASTER_FMT_D24S8, RASTER_CLEAR_ZBUFFER, 0x80000078u},
        {RASTER_FMT_D24S8, RASTER_CLEAR_ZBUFFER | RASTER_CLEAR_STENCIL, 0x8000005Au},
        {RASTER_FMT_D24X8, RASTER_CLEAR_ZBUFFER | RASTER_CLEAR_STENCIL, 0x80000078u},
        {RASTER_FMT_D32, RASTER_CLEAR_ZBUFFER, 0x80000000u},
        {RASTER_FMT_D16, RASTER_CLEAR_STENCIL, 0x5678u},
        {RASTER_FMT_D16, RASTER_CLEAR_ZBUFFER, 0x8000u},
    };
    for (const Case& c : cases) {
        TestSurface color(5, 3, RASTER_FMT_X8R8G8B8);
        TestSurface depth(5, 3, c.format);
        int bytes = raster_bytes_per_pixel(c.format);
        for (size_t i = 0; i < depth.memory.size(); i += bytes) {
            uint32_t start = 0x12345678u;
            std::memcpy(&depth.memory[i], &start, bytes);
        }
        RasterTarget target = {&color.surface, &depth.surface, nullptr};
        RasterRect rect = {1, 1, 3, 1};
        raster_clear(&target, &rect, c.flags, 0, 0.5f, 0x5A);
        EXPECT_EQ(depth.raw(2, 1), c.expected) << "format " << c.format << " flags " << c.flags;
        EXPECT_EQ(depth.raw(0, 1), bytes == 2 ? 0x5678u : 0x12345678u) << "format " << c.format;
        EXPECT_EQ(depth.raw(2, 0), bytes == 2 ? 0x5678u : 0x12345678u) << "format " << c.format;
    }
}

TEST(RasterFormats, StoredLayoutAndReadBackOfEveryColourFormat) {
    // 0x80C3E71F: a 128, r 195, g 231, b 31.
    struct Case {
        uint32_t format;
        uint32_t raw;       // stored bits
        uint32_t readBack;  // widened again
    } cases[] = {
        {RASTER_FMT_A8R8G8B8, 0x80C3E71Fu, 0x80C3E71Fu},
        {RASTER_FMT_X8R8G8B8, 0xFFC3E71Fu, 0xFFC3E71Fu},
        // r 195 >> 3 = 24, g 231 >> 2 = 57, b 31 >> 3 = 3; widened 198, 231, 24.
        {RASTER_FMT_R5G6B5, (24u << 11) | (57u << 5) | 3u, 0xFFC6E718u},
        // g 231 >> 3 = 28, widened 231; the X bit is set.
        {RASTER_FMT_X1R5G5B5, 0x8000u | (24u << 10) | (28u << 5) | 3u, 0xFFC6E718u},
        // 4 bits each: 8, 12, 14, 1; widened by repetition.
        {RASTER_FMT_A4R4G4B4, 0x8CE1u, 0x88CCEE11u},
    };
    for (const Case& c : cases) {
        TestSurface surface(3, 2, c.format);
        raster_write_pixel(&surface.surface, 2, 1, 0x80C3E71Fu, false);
        EXPECT_EQ(surface.raw(2, 1), c.raw) << "format " << c.format;
        EXPECT_EQ(surface.pixel(2, 1), c.readBack) << "format " << c.format;
        EXPECT_EQ(surface.raw(1, 1), 0u) << "format " << c.format;
    }
}

// Every stored value of a 16-bit target fills a 256 x 256 surface, one value per pixel.
TestSurface every_sixteen_bit_value(uint32_t format) {
    TestSurface surface(256, 256, format);
    for (int i = 0; i < 65536; ++i) {
        uint16_t v = (uint16_t)i;
        std::memcpy(surface.memory.data() + 2 * i, &v, 2);
    }
    return surface;
}

// The row loops convert blocks of pixels at a time; they must agree with the per-pixel
// definitions for every stored value, every dither position, and rows that start at any
// column and end in a partial block.
TEST(RasterFormats, SixteenBitRowsMatchThePixelDefinitions) {
    for (uint32_t format : {RASTER_FMT_R5G6B5, RASTER_FMT_X1R5G5B5}) {
        TestSurface all = every_sixteen_bit_value(format);
        std::vector<uint32_t> row(256);
        for (int y = 0; y < 256; ++y) {
            int x0 = y % 5, count = 256 - x0 - y % 19;
            raster_read_row(&all.surface, x0, y, count, row.data());
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(row[i], raster_read_pixel(&all.surface, x0 + i, y)) << format << " at " << x0 + i << "," << y;
        }
        // Each channel takes every value at every column of the dither matrix.
        std::vector<uint32_t> colors(259);
        for (int i = 0; i < 259; ++i)
            colors[i] = raster_pack((i * 37) & 255, (i / 4) & 255, (i * 5 / 4 + 77) & 255, ((i / 4) * 3 + 1) & 255);
        for (bool dither : {false, true}) {
            TestSurface rows(300, 8, format), pixels(300, 8, format);
            for (int y = 0; y < 8; ++y) {
                int x0 = y % 4 + (y / 4) * 17, count = 259 - y % 3;
                raster_write_row(&rows.surface, x0, y, count, colors.data(), dither);
                for (int i = 0; i < count; ++i) raster_write_pixel(&pixels.surface, x0 + i, y, colors[i], dither);
            }
            EXPECT_EQ(rows.memory, pixels.memory) << "format " << format << " dither " << dither;
        }
    }
}

// The fused kernel of additive constant colours against a read, ONE/ONE blend and write
// of each pixel, over every stored value; pixels outside the rows stay as they were.
TEST(RasterFormats, FusedAdditiveStoreMatchesReadBlendAndWrite) {
    const uint32_t constants[] = {0x00000000u, 0xFF010203u, 0x00FFFFFFu, 0x40808080u, 0x7F0B3C9Du, 0xFFF8FC04u};
    for (uint32_t format : {RASTER_FMT_R5G6B5, RASTER_FMT_X1R5G5B5})
        for (uint32_t constant : constants)
            for (bool dither : {false, true}) {
                TestSurface fused = every_sixteen_bit_value(format);
                TestSurface expected = every_sixteen_bit_value(format);
                for (int y = 0; y < 256; ++y) {
                    int x0 = y % 7, count = 256 - x0 - y % 33;
                    ASSERT_TRUE(raster_add_row(&fused.surface, x0, y, count, constant, dither));
                    for (int x = x0; x < x0 + count; ++x) {
                        uint32_t sum = raster_blend(constant, raster_read_pixel(&expected.surface, x, y),
                                                    RASTER_BLEND_ONE, RASTER_BLEND_ONE, RASTER_BLENDOP_ADD);
                        raster_write_pixel(&expected.surface, x, y, sum, dither);
                    }
                }
                ASSERT_EQ(fused.memory, expected.memory) << format << " " << std::hex << constant << " " << dither;
            }
    TestSurface wide(4, 1, RASTER_FMT_X8R8G8B8);
    EXPECT_FALSE(raster_add_row(&wide.surface, 0, 0, 4, 0xFF010101u, false));
    EXPECT_EQ(wide.memory, std::vector<uint8_t>(16, 0));
}

// [SECTION] Multisampling

// At 4 samples pixel (5, 5) has its samples at (4.875, 4.625), (5.375, 4.875),
// (4.625, 5.125) and (5.125, 5.375). A white shape over black leaves the rounded
// fraction of the samples it covers, on both paths.
TEST(RasterMultisample, EdgePixelGetsTheFractionOfSamplesCovered) {
    struct EdgeCase {
        const char* name;
        std::vector<RasterVertex> shape;
        int covered;                 // samples of pixel (5, 5)
    };
    const EdgeCase cases[] = {
        {"horizontal top edge through the centre", test_quad(0, 5.0f, 12, 12), 2},
        {"horizontal top edge above two samples", test_quad(0, 4.8f, 12, 12), 3},
        {"vertical left edge", test_quad(5.2f, 0, 12, 12), 1},
        {"vertical right edge", test_quad(0, 0, 5.2f, 12), 3},
        {"45 degree edge through the centre",
         {test_vertex(10, 0), test_vertex(10, 10), test_vertex(0, 10)}, 2},
        {"top edge through a sample takes it", test_quad(0, 5.125f, 12, 12), 2},
        {"bottom edge through a sample leaves it", test_quad(0, 0, 12, 5.125f), 2},
        {"left edge through a sample takes it", test_quad(5.125f, 0, 12, 12), 2},
        {"right edge through a sample leaves it", test_quad(0, 0, 5.125f, 12), 2},
    };
    for (bool reference : {true, false}) {
        for (const EdgeCase& c : cases) {
            TestSurface color(12, 12, RASTER_FMT_X8R8G8B8, 4);
            RasterTarget target = {&color.surface, nullptr, nullptr, reference};
            RasterState state = test_state(12, 12, false);
            std::vector<RasterVertex> shape = c.shape;
            ASSERT_TRUE(raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, shape.data(), (int)shape.size()));
            uint32_t level = (uint32_t)(c.covered * 255 + 2) / 4;
            EXPECT_EQ(color.pixel(5, 5), 0xFF000000u | level * 0x010101u)
                << c.name << (reference ? " (reference)" : " (fast)");
        }
    }
}

// Two rectangles meeting on a line through samples, and two triangles on a diagonal
// one, draw every sample of the inside pixels exactly once.
TEST(RasterMultisample, SharedEdgesThroughSamplesDrawEachSampleOnce) {
    std::vector<RasterVertex> shapes = test_quad(0, 0, 12, 5.125f, 1);
    std::vector<RasterVertex> lower = test_quad(0, 5.125f, 12, 12, 1);
    shapes.insert(shapes.end(), lower.begin(), lower.end());
    std::vector<RasterVertex> diagonal = {test_vertex(0, 0, 1), test_vertex(12, 0, 1), test_vertex(0, 12, 1),
                                          test_vertex(12, 0, 1), test_vertex(12, 12, 1), test_vertex(0, 12, 1)};
    for (const std::vector<RasterVertex>& mesh : {shapes, diagonal}) {
        for (int samples : {2, 4}) {
            TestSurface color(12, 12, RASTER_FMT_A8R8G8B8, samples);
            RasterTarget target = {&color.surface, nullptr, nullptr};
            RasterState state = test_state(12, 12, true);
            std::vector<RasterVertex> v = mesh;
            ASSERT_TRUE(raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, v.data(), (int)v.size()));
            for (int s = 0; s < samples; ++s) {
                RasterSurface plane = raster_sample_plane(&color.surface, s);
                for (int y = 1; y < 11; ++y)
                    for (int x = 1; x < 11; ++x)
                        ASSERT_EQ(raster_read_pixel(&plane, x, y), 1u)
                            << samples << " samples, plane " << s << " at " << x << "," << y;
            }
        }
    }
}

// Colour comes from the pixel centre once per pixel: every covered sample of a pixel holds
// the colour a one-sample draw gives that pixel, even where the centre is outside (the
// value is then extrapolated and held to 0..255).
TEST(RasterMultisample, CoveredSamplesTakeThePixelCentreColour) {
    std::vector<RasterVertex> tri = {test_vertex(1.3f, 0.7f, 0xFF00FF00u), test_vertex(14.6f, 2.2f, 0xFFFF0000u),
                                     test_vertex(3.1f, 13.8f, 0xFF0000FFu)};
    TestSurface single(16, 16, RASTER_FMT_X8R8G8B8);
    TestSurface multi(16, 16, RASTER_FMT_X8R8G8B8, 4);
    RasterState state = test_state(16, 16, false);
    RasterTarget singleTarget = {&single.surface, nullptr, nullptr};
    RasterTarget multiTarget = {&multi.surface, nullptr, nullptr};
    ASSERT_TRUE(raster_draw(&multiTarget, &state, RASTER_PT_TRIANGLELIST, tri.data(), 3));
    ASSERT_TRUE(raster_draw(&singleTarget, &state, RASTER_PT_TRIANGLELIST, tri.data(), 3));
    int partial = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            uint32_t centre = single.raw(x, y);
            int covered = 0;
            uint32_t first = 0;
            for (int s = 0; s < 4; ++s) {
                RasterSurface plane = raster_sample_plane(&multi.surface, s);
                uint32_t value = raster_read_pixel(&plane, x, y) & 0xFFFFFFu;
                if (value == 0) continue;
                if (covered++ == 0) first = value;
                EXPECT_EQ(value, first) << "samples of one pixel differ at " << x << "," << y;
            }
            if (covered > 0 && (centre & 0xFFFFFFu) != 0) {
                EXPECT_EQ(first, centre & 0xFFFFFFu) << x << "," << y;
            }
            if (covered > 0 && covered < 4) ++partial;
        }
    }
    EXPECT_GT(partial, 10);
}

// Depth is tested per sample: a nearer rectangle ending on a line through pixel (5, 5)
// keeps two of its samples against a farther one drawn after it.
TEST(RasterMultisample, DepthIsTestedPerSample) {
    for (bool reference : {true, false}) {
        TestSurface color(12, 12, RASTER_FMT_X8R8G8B8, 4);
        TestSurface depth(12, 12, RASTER_FMT_D24S8, 4);
        RasterTarget target = {&color.surface, &depth.surface, nullptr, reference};
        raster_clear(&target, nullptr, RASTER_CLEAR_TARGET | RASTER_CLEAR_ZBUFFER, 0, 1.0f, 0);
        RasterState state = test_state(12, 12, false);
        state.zEnable = 1;
        std::vector<RasterVertex> nearQuad = test_quad(0, 0, 12, 5.0f, 0xFFFF0000u);
        std::vector<RasterVertex> farQuad = test_quad(0, 0, 12, 12, 0xFF0000FFu);
        for (RasterVertex& v : nearQuad) v.z = 0.2f;
        for (RasterVertex& v : farQuad) v.z = 0.8f;
        raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, nearQuad.data(), 6);
        raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, farQuad.data(), 6);
        EXPECT_EQ(color.pixel(5, 5), 0xFF800080u) << (reference ? "reference" : "fast");
        EXPECT_EQ(color.pixel(5, 4), 0xFFFF0000u);
        EXPECT_EQ(color.pixel(5, 6), 0xFF0000FFu);
    }
    // Colour and depth surfaces of different sample counts draw nothing.
    TestSurface color(4, 4, RASTER_FMT_X8R8G8B8, 4);
    TestSurface depth(4, 4, RASTER_FMT_D16, 2);
    RasterTarget target = {&color.surface, &depth.surface, nullptr};
    RasterState state = test_state(4, 4, false);
    state.zEnable = 1;
    std::vector<RasterVertex> quad = test_quad(0, 0, 4, 4);
    EXPECT_FALSE(raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, quad.data(), 6));
}

// The immediate adapter stores every sample at 16 bits, the tile adapter blends samples at
// 8 bits and quantises the resolved pixel: red 15 over half of a pixel's samples resolves
// to 4 (15 stores as 8 per sample) and to 8 (15 / 2 rounded, stored as 8).
TEST(RasterMultisample, SixteenBitPrecisionPerAdapter) {
    for (bool tile : {false, true}) {
        for (bool reference : {true, false}) {
            TestSurface color(12, 12, RASTER_FMT_R5G6B5, 4);
            RasterSceneBuffer scene;
            RasterTarget target = {&color.surface, nullptr, tile ? &scene : nullptr, reference};
            RasterState state = test_state(12, 12, false);
            std::vector<RasterVertex> quad = test_quad(0, 5.0f, 12, 12, 0xFF0F0000u);
            raster_scene_begin(&target);
            raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, quad.data(), 6);
            raster_scene_flush(&target, false);
            EXPECT_EQ(color.pixel(5, 5), tile ? 0xFF080000u : 0xFF040000u)
                << (tile ? "tile" : "immediate") << (reference ? ", reference" : ", fast");
        }
    }
}

// [SECTION] Hostile input

TEST(RasterHostile, NonFiniteTrianglesAreDroppedOthersStillDrawn) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf}) {
        TestSurface color(4, 4, RASTER_FMT_X8R8G8B8);
        RasterTarget target = {&color.surface, nullptr, nullptr};
        RasterState state = test_state(4, 4, false);
        std::vector<RasterVertex> v = {test_vertex(0, 0), test_vertex(bad, 0), test_vertex(0, 4),
                                       test_vertex(-0.5f, -0.5f, 0xFF00FF00u), test_vertex(3.5f, -0.5f, 0xFF00FF00u),
                                       test_vertex(-0.5f, 3.5f, 0xFF00FF00u)};
        ASSERT_TRUE(raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, v.data(), 6));
        EXPECT_EQ(color.pixel(0, 0), 0xFF00FF00u);
        EXPECT_EQ(color.pixel(3, 3), 0xFF000000u);
        v[1] = test_vertex(4, 0);
        v[0].z = bad;   // a non-finite depth drops the triangle as well
        ASSERT_TRUE(raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, v.data(), 3));
        EXPECT_EQ(color.pixel(1, 1), 0xFF00FF00u);
    }
}

TEST(RasterHostile, HugeCoordinatesAreClippedToTheGuardBand) {
    const float huge[] = {1e7f, 1e20f, 3e38f};
    for (float h : huge) {
        // The top edge at y = 2.5 crosses the target; the other edges lie far outside.
        std::vector<int> counts = coverage_counts({test_vertex(-h, 2.5f), test_vertex(h, 2.5f), test_vertex(0, h)}, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) EXPECT_EQ(counts[y * 8 + x], y >= 3 ? 1 : 0) << h << " " << x << "," << y;
        // A triangle entirely off screen draws nothing; a screen-filling one fills it once.
        EXPECT_EQ(total(coverage_counts({test_vertex(h, h), test_vertex(h * 0.5f, h), test_vertex(h, -h)}, 8)), 0);
        counts = coverage_counts({test_vertex(-h, -h), test_vertex(h, -h), test_vertex(h, h),
                                  test_vertex(-h, -h), test_vertex(h, h), test_vertex(-h, h)}, 8);
        EXPECT_EQ(total(counts), 64) << h;
    }
}

TEST(RasterHostile, UnsupportedStatesAndShortInputsDrawNothing) {
    TestSurface color(4, 4, RASTER_FMT_X8R8G8B8);
    RasterTarget target = {&color.surface, nullptr, nullptr};
    RasterState state = test_state(4, 4, false);
    std::vector<RasterVertex> quad = test_quad(-0.5f, -0.5f, 3.5f, 3.5f);
    RasterState wire = state;
    wire.fillMode = 2;
    EXPECT_FALSE(raster_draw(&target, &wire, RASTER_PT_TRIANGLELIST, quad.data(), 6));
    RasterState addOp = state;
    addOp.stage[0].colorOp = 7;
    EXPECT_FALSE(raster_draw(&target, &addOp, RASTER_PT_TRIANGLELIST, quad.data(), 6));
    EXPECT_FALSE(raster_draw(&target, &state, 2 /* line list */, quad.data(), 6));
    EXPECT_TRUE(raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, quad.data(), 2));
    EXPECT_TRUE(raster_draw(&target, &state, RASTER_PT_TRIANGLESTRIP, quad.data(), 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(color.raw(x, y), 0u);
}

}  // namespace
