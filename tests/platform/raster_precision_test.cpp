// The precision policy: the tile renderer blends a scene at 8 bits per channel and writes
// it once; the immediate renderer rounds to the target after every draw.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "demo_scene.h"
#include "raster_test_support.h"

namespace {

const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Channel values of an R5G6B5 pixel: red, green, blue at their stored widths.
struct Rgb565 {
    int r, g, b;
    bool operator==(const Rgb565&) const = default;
};

Rgb565 split565(uint32_t raw) {
    return {(int)(raw >> 11) & 31, (int)(raw >> 5) & 63, (int)raw & 31};
}

// Stores an 8-bit value in `bits`: truncation, or the dithered form for the threshold t.
int store(int v, int bits, bool dither, int t) {
    if (!dither) return v >> (8 - bits);
    int scaled = v - (v >> bits);
    return (scaled + (t >> (bits - 4))) >> (8 - bits);
}

// Adds 0xFF0F091F to a 4x4 R5G6B5 target k times, each draw in its own scene or all k
// in one scene, on the tile renderer or the immediate one.
TestSurface add_repeatedly(int k, bool tile, bool oneScene, bool dither, uint32_t format = RASTER_FMT_R5G6B5) {
    TestSurface color(4, 4, format);
    RasterSceneBuffer scene;
    RasterTarget target = {&color.surface, nullptr, tile ? &scene : nullptr};
    RasterState state = test_state(4, 4, true);
    state.ditherEnable = dither ? 1 : 0;
    std::vector<RasterVertex> quad = test_quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFF0F091Fu);
    raster_scene_begin(&target);
    for (int i = 0; i < k; ++i) {
        EXPECT_TRUE(raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, quad.data(), 6));
        if (!oneScene) {
            raster_scene_flush(&target, dither);
            raster_scene_begin(&target);
        }
    }
    raster_scene_flush(&target, dither);
    return color;
}

TEST(RasterPrecision, SixteenBitSumsPerDrawAndPerScene) {
    Rgb565 perDraw = {0, 0, 0};
    for (int k = 1; k <= 20; ++k) {
        // Immediate: every draw reads the stored value back by bit replication, adds and
        // truncates again.
        perDraw = {std::min(31, (test_widen5(perDraw.r) + 15) >> 3), std::min(63, (test_widen6(perDraw.g) + 9) >> 2),
                   std::min(31, (test_widen5(perDraw.b) + 31) >> 3)};
        // Tile, one scene: the exact sum, saturated at 8 bits, truncated once.
        Rgb565 exact = {std::min(255, 15 * k) >> 3, std::min(255, 9 * k) >> 2, std::min(255, 31 * k) >> 3};

        EXPECT_EQ(split565(add_repeatedly(k, false, true, false).raw(2, 1)), perDraw) << "immediate, k " << k;
        EXPECT_EQ(split565(add_repeatedly(k, false, false, false).raw(2, 1)), perDraw) << "immediate scenes, k " << k;
        EXPECT_EQ(split565(add_repeatedly(k, true, false, false).raw(2, 1)), perDraw) << "tile, scene per draw, k " << k;
        EXPECT_EQ(split565(add_repeatedly(k, true, true, false).raw(2, 1)), exact) << "tile, one scene, k " << k;
    }
    // After 20 draws the two policies give visibly different pixels.
    EXPECT_NE(split565(add_repeatedly(20, false, true, false).raw(0, 0)),
              split565(add_repeatedly(20, true, true, false).raw(0, 0)));
}

TEST(RasterPrecision, ThirtyTwoBitTargetsGetTheExactSumUnderEveryPolicy) {
    for (int k : {1, 7, 20}) {
        uint32_t exact = raster_pack(255, std::min(255, 15 * k), std::min(255, 9 * k), std::min(255, 31 * k));
        for (bool tile : {false, true})
            for (bool oneScene : {false, true})
                for (bool dither : {false, true})
                    EXPECT_EQ(add_repeatedly(k, tile, oneScene, dither, RASTER_FMT_X8R8G8B8).pixel(3, 2), exact)
                        << k << tile << oneScene << dither;
    }
}

TEST(RasterPrecision, DitherGivesTheOrderedPattern) {
    for (int k : {1, 4, 9}) {
        TestSurface tileOne = add_repeatedly(k, true, true, true);
        TestSurface immediate = add_repeatedly(k, false, true, true);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                int t = kBayer[y][x];
                Rgb565 once = {store(std::min(255, 15 * k), 5, true, t), store(std::min(255, 9 * k), 6, true, t),
                               store(std::min(255, 31 * k), 5, true, t)};
                EXPECT_EQ(split565(tileOne.raw(x, y)), once) << "tile k " << k << " at " << x << "," << y;
                Rgb565 each = {0, 0, 0};
                for (int i = 0; i < k; ++i)
                    each = {store(std::min(255, test_widen5(each.r) + 15), 5, true, t),
                            store(std::min(255, test_widen6(each.g) + 9), 6, true, t),
                            store(std::min(255, test_widen5(each.b) + 31), 5, true, t)};
                EXPECT_EQ(split565(immediate.raw(x, y)), each) << "immediate k " << k << " at " << x << "," << y;
            }
        }
    }
    // Red 15 lands on 1 or 2 across the cell, so the pattern is really there.
    TestSurface one = add_repeatedly(1, false, true, true);
    EXPECT_EQ(split565(one.raw(0, 0)).r, 1);
    EXPECT_EQ(split565(one.raw(1, 0)).r, 2);
}

TEST(RasterPrecision, ReopeningScenesLeavesUntouchedPixelsAlone) {
    // Dithered 16-bit values read back by bit replication and stored again must not drift,
    // however often a scene is flushed over them.
    TestSurface color(8, 8, RASTER_FMT_R5G6B5);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint16_t v = (uint16_t)(x * 4099 + y * 12347);
            std::memcpy(color.memory.data() + y * color.surface.pitch + x * 2, &v, 2);
        }
    std::vector<uint8_t> before = color.memory;
    RasterSceneBuffer scene;
    RasterTarget target = {&color.surface, nullptr, &scene};
    RasterState state = test_state(8, 8, true);
    std::vector<RasterVertex> clearQuad = test_quad(-0.5f, -0.5f, 7.5f, 7.5f, 0x00000000u);
    for (int i = 0; i < 5; ++i) {
        raster_scene_begin(&target);
        raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, clearQuad.data(), 6);   // adds zero
        raster_scene_flush(&target, true);
    }
    state.ditherEnable = 1;
    raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, clearQuad.data(), 6);
    EXPECT_EQ(color.memory, before);
}

TEST(RasterPrecision, SceneWorkReachesTheTargetAtTheFlush) {
    TestSurface color(40, 8, RASTER_FMT_X1R5G5B5);
    RasterSceneBuffer scene;
    RasterTarget target = {&color.surface, nullptr, &scene};
    RasterState state = test_state(40, 8, true);
    raster_scene_begin(&target);
    RasterRect rect = {30, 0, 10, 8};   // a second tile
    raster_clear(&target, &rect, RASTER_CLEAR_TARGET, 0xFF101010u, 1.0f, 0);
    std::vector<RasterVertex> quad = test_quad(-0.5f, -0.5f, 39.5f, 7.5f, 0xFF0C0C0Cu);
    ASSERT_TRUE(raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, quad.data(), 6));
    raster_scene_begin(&target);   // opening an open scene keeps its work
    ASSERT_TRUE(raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, quad.data(), 6));
    EXPECT_EQ(color.raw(35, 3), 0u);   // nothing written before the flush
    raster_scene_flush(&target, false);
    // 0x10 + 2 x 0x0C = 0x28 -> 5; without a clear 2 x 0x0C = 0x18 -> 3.
    EXPECT_EQ(color.raw(35, 3), 0x8000u | (5u << 10) | (5u << 5) | 5u);
    EXPECT_EQ(color.raw(5, 3), 0x8000u | (3u << 10) | (3u << 5) | 3u);
    // After the flush, draws go straight to the target again.
    ASSERT_TRUE(raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, quad.data(), 6));
    EXPECT_EQ(color.raw(5, 3), 0x8000u | (4u << 10) | (4u << 5) | 4u);   // widened 0x18 + 0x0C = 0x24 -> 4
}

TEST(RasterPrecision, DemonstrationSceneShowsArtefactsOnlyWherePrecisionIsLost) {
    const int w = 320, h = 240;
    RasterState state;
    demo_scene_state(w, h, &state);
    RasterVertex vertices[3 * DEMO_SCENE_TRIANGLES];
    demo_scene_vertices(2.5f, w, h, vertices);

    auto render = [&](uint32_t format, bool tile, bool perTriangle) {
        TestSurface color(w, h, format);
        RasterSceneBuffer scene;
        RasterTarget target = {&color.surface, nullptr, tile ? &scene : nullptr};
        demo_scene_render(&target, &state, vertices, perTriangle);
        return color;
    };
    TestSurface truth = render(RASTER_FMT_X8R8G8B8, true, false);
    EXPECT_EQ(test_mean_abs_error(render(RASTER_FMT_X8R8G8B8, false, true).surface, truth.surface), 0.0);

    TestSurface pictures[4] = {render(RASTER_FMT_R5G6B5, true, true), render(RASTER_FMT_R5G6B5, true, false),
                               render(RASTER_FMT_R5G6B5, false, true), render(RASTER_FMT_R5G6B5, false, false)};
    double tileSplit = test_mean_abs_error(pictures[0].surface, truth.surface);
    double tileOne = test_mean_abs_error(pictures[1].surface, truth.surface);
    double immediateSplit = test_mean_abs_error(pictures[2].surface, truth.surface);
    double immediateOne = test_mean_abs_error(pictures[3].surface, truth.surface);
    std::printf("mean absolute error against 32 bits, per channel: tile 20 scenes %.3f, tile one scene %.3f, "
                "immediate 20 scenes %.3f, immediate one scene %.3f\n",
                tileSplit, tileOne, immediateSplit, immediateOne);
    EXPECT_LT(tileOne, 2.0);                      // the dither's noise only
    EXPECT_GT(tileSplit, 2.0 * tileOne);
    EXPECT_GT(immediateSplit, 2.0 * tileOne);
    EXPECT_GT(immediateOne, 2.0 * tileOne);
    // The immediate renderer does not care how the scenes are cut.
    EXPECT_EQ(immediateSplit, immediateOne);
    if (HasFailure()) {
        test_write_bmp("raster_scene_32.bmp", truth);
        const char* names[4] = {"raster_scene_tile_split.bmp", "raster_scene_tile_one.bmp",
                                "raster_scene_immediate_split.bmp", "raster_scene_immediate_one.bmp"};
        for (int i = 0; i < 4; ++i) test_write_bmp(names[i], pictures[i]);
    }
}

}  // namespace

TEST(RasterPrecision, WriteBackCoversWholeTilesTheSceneMet) {
    // One pixel drawn in a scene: the whole of its tile is written back (which on
    // X1R5G5B5 sets the unused bit of every pixel of it), other tiles are left alone,
    // however the path reads the tile.
    for (uint32_t format : {RASTER_FMT_X1R5G5B5, RASTER_FMT_R5G6B5})
        for (bool reference : {true, false})
            for (bool dither : {false, true}) {
                TestSurface color(70, 40, format);
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < 70; ++x) {
                        uint16_t v = (uint16_t)((x * 4099 + y * 12347) & 0x7FFF);
                        std::memcpy(color.memory.data() + y * color.surface.pitch + x * 2, &v, 2);
                    }
                TestSurface before(70, 40, format);
                before.memory = color.memory;
                RasterSceneBuffer scene;
                RasterTarget target = {&color.surface, nullptr, &scene, reference};
                RasterState state = test_state(70, 40, true);
                std::vector<RasterVertex> dot = test_quad(40.5f, 5.5f, 41.5f, 6.5f, 0xFF080808u);
                raster_scene_begin(&target);
                ASSERT_TRUE(raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, dot.data(), 6));
                raster_scene_flush(&target, dither);
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < 70; ++x) {
                        if (x == 41 && y == 6) continue;
                        bool tile = x >= 32 && x < 64 && y < 32;
                        uint32_t want = before.raw(x, y) | (tile && format == RASTER_FMT_X1R5G5B5 ? 0x8000u : 0u);
                        ASSERT_EQ(color.raw(x, y), want) << format << " ref " << reference << " dither " << dither
                                                         << " at " << x << "," << y;
                    }
                EXPECT_NE(color.raw(41, 6), before.raw(41, 6));
            }
}

TEST(RasterPrecision, ClearsInASceneKeepTheRestOfTheirTiles) {
    // Rectangles that cover tiles whole, in part, and the clipped edge tile: outside them
    // every pixel keeps the target's value, inside they get the clear colour.
    const RasterRect rects[] = {{0, 0, 32, 32}, {0, 0, 40, 8}, {33, 3, 5, 50}, {32, 0, 8, 40}, {5, 33, 60, 2}};
    for (const RasterRect& rect : rects) {
        TestSurface color(40, 40, RASTER_FMT_R5G6B5);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                uint16_t v = (uint16_t)(x * 4099 + y * 12347);
                std::memcpy(color.memory.data() + y * color.surface.pitch + x * 2, &v, 2);
            }
        TestSurface before(40, 40, RASTER_FMT_R5G6B5);
        before.memory = color.memory;
        RasterSceneBuffer scene;
        RasterTarget target = {&color.surface, nullptr, &scene};
        raster_scene_begin(&target);
        raster_clear(&target, &rect, RASTER_CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
        raster_scene_flush(&target, true);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                bool inside = x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
                ASSERT_EQ(color.raw(x, y), inside ? 0x001Fu : before.raw(x, y))
                    << "pixel " << x << "," << y << " of clear " << rect.x << "," << rect.y;
            }
    }
}
