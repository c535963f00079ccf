// The fast path against the reference: seeded random scenes drawn both ways must leave the
// same bytes in the colour and depth surfaces. A mismatch writes both pictures and their
// difference as BMP and names the seed. RASTER_DIFFERENTIAL_SCENES sets the number of
// scenes per test (the long run under the CTest label `long` sets it high).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "raster_test_support.h"

namespace {

int differential_scene_count(int fallback) {
    const char* text = std::getenv("RASTER_DIFFERENTIAL_SCENES");
    int count = text ? std::atoi(text) : 0;
    return count > 0 ? count : fallback;
}

struct Random {
    std::mt19937 engine;
    explicit Random(uint32_t seed) : engine(seed) {}
    int range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine); }
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine); }
    bool chance(int percent) { return range(0, 99) < percent; }
    uint32_t bits() { return (uint32_t)engine(); }
    template <size_t N> uint32_t pick(const uint32_t (&values)[N]) { return values[range(0, (int)N - 1)]; }
};

const uint32_t kColorFormats[] = {RASTER_FMT_R5G6B5, RASTER_FMT_X1R5G5B5, RASTER_FMT_X8R8G8B8,
                                  RASTER_FMT_A8R8G8B8};
const uint32_t kDepthFormats[] = {RASTER_FMT_D16, RASTER_FMT_D16_LOCKABLE, RASTER_FMT_D24X8,
                                  RASTER_FMT_D24S8, RASTER_FMT_D32};
const uint32_t kSampleCounts[] = {1, 2, 4};
const uint32_t kTextureFormats[] = {RASTER_FMT_A4R4G4B4, RASTER_FMT_R5G6B5, RASTER_FMT_X8R8G8B8,
                                    RASTER_FMT_A8R8G8B8};

// What a scene is drawn with: the surfaces start from the same random bytes on both sides.
struct SceneSetup {
    int width, height;
    uint32_t colorFormat;
    uint32_t depthFormat;         // 0: no depth surface
    int samples;                  // of the colour and depth surfaces
    bool tile;
    bool pendingClear;            // the target keeps colour clears pending (the fast path's)
    int textureWidth, textureHeight;
    uint32_t textureFormat;
    uint32_t seed;
    bool uniform;                 // the colour surface starts with equal samples and a sample state
};

// One side of the comparison: its own surfaces, drawn by one path.
struct SceneSide {
    TestSurface color;
    TestSurface depth;
    TestSurface texture;
    RasterSceneBuffer scene;
    RasterPendingClear pendingClear;
    RasterTarget target;

    SceneSide(const SceneSetup& s, bool reference)
        : color(s.width, s.height, s.colorFormat, s.samples),
          depth(s.depthFormat ? s.width + 1 : 1, s.depthFormat ? s.height : 1,
                s.depthFormat ? s.depthFormat : RASTER_FMT_D16, s.samples),
          texture(s.textureWidth, s.textureHeight, s.textureFormat) {
        Random fill(s.seed ^ 0x5EEDu);
        for (TestSurface* surface : {&color, &depth, &texture})
            for (uint8_t& byte : surface->memory) byte = (uint8_t)fill.bits();
        if (s.uniform) color.keep_samples_uniform();
        target = RasterTarget{&color.surface, s.depthFormat ? &depth.surface : nullptr,
                              s.tile ? &scene : nullptr, reference, s.pendingClear ? &pendingClear : nullptr};
    }
};

float random_coordinate(Random& rnd, int size) {
    switch (rnd.range(0, 19)) {
    case 0: return (float)rnd.real(-1e6, 1e6);                        // far outside: guard band
    case 1: return (float)rnd.real(-40000.0, 40000.0);                // around the band's edge
    case 2: return std::numeric_limits<float>::quiet_NaN();
    case 3: return rnd.chance(50) ? INFINITY : -INFINITY;
    case 4: return (float)(rnd.range(-2, size + 2));                  // on pixel centres
    case 5: return (float)(rnd.range(0, size) + 0.5);                 // on pixel edges
    default: return (float)rnd.real(-0.3 * size - 2, 1.3 * size + 2);
    }
}

uint32_t random_color(Random& rnd) {
    switch (rnd.range(0, 3)) {
    case 0: return 0xFFFFFFFFu;
    case 1: return rnd.bits() | 0xFF000000u;
    default: return rnd.bits();
    }
}

RasterVertex random_vertex(Random& rnd, const SceneSetup& s, const RasterVertex* near) {
    RasterVertex v = {};
    if (near && rnd.chance(40)) {
        // Sub-pixel and degenerate triangles: a vertex close to, or on, the previous one.
        v = *near;
        if (rnd.chance(70)) {
            v.x += (float)rnd.real(-1.5, 1.5);
            v.y += (float)rnd.real(-1.5, 1.5);
        }
    } else {
        v.x = random_coordinate(rnd, s.width);
        v.y = random_coordinate(rnd, s.height);
    }
    switch (rnd.range(0, 5)) {
    case 0: v.z = 0.0f; break;
    case 1: v.z = 1.0f; break;
    case 2: v.z = (float)rnd.real(-0.5, 1.5); break;
    default: v.z = (float)rnd.real(0.0, 1.0); break;
    }
    v.rhw = 1.0f;
    v.diffuse = random_color(rnd);
    v.specular = random_color(rnd);
    if (rnd.chance(50)) {
        v.u = (float)rnd.real(-2.0, 3.0);
        v.v = (float)rnd.real(-2.0, 3.0);
    } else {
        v.u = (float)rnd.real(-300.0, 300.0);
        v.v = (float)rnd.real(-300.0, 300.0);
    }
    return v;
}

void random_state(Random& rnd, const SceneSetup& s, const RasterSurface* texture, RasterState* state) {
    raster_state_defaults(state);
    state->zEnable = (uint32_t)rnd.range(0, 2);
    state->zWriteEnable = (uint32_t)rnd.range(0, 1);
    state->zFunc = (uint32_t)rnd.range(1, 8);
    state->alphaBlendEnable = rnd.chance(75);
    state->srcBlend = (uint32_t)rnd.range(RASTER_BLEND_ZERO, RASTER_BLEND_BOTHINVSRCALPHA);
    state->destBlend = (uint32_t)rnd.range(RASTER_BLEND_ZERO, RASTER_BLEND_BOTHINVSRCALPHA);
    state->blendOp = (uint32_t)rnd.range(RASTER_BLENDOP_ADD, RASTER_BLENDOP_MAX);
    if (rnd.chance(30)) {
        state->srcBlend = RASTER_BLEND_ONE;
        state->destBlend = RASTER_BLEND_ONE;
        state->blendOp = RASTER_BLENDOP_ADD;
    } else if (rnd.chance(30)) {
        state->srcBlend = RASTER_BLEND_SRCALPHA;
        state->destBlend = RASTER_BLEND_INVSRCALPHA;
        state->blendOp = RASTER_BLENDOP_ADD;
    }
    state->cullMode = (uint32_t)rnd.range(1, 3);
    state->shadeMode = (uint32_t)rnd.range(1, 2);
    state->ditherEnable = rnd.chance(50);
    state->clipping = rnd.chance(50);
    state->fogEnable = rnd.chance(20);
    state->fogColor = rnd.bits();
    state->specularEnable = rnd.chance(20);
    state->textureFactor = rnd.bits();
    RasterStage& st = state->stage[0];
    if (rnd.chance(25)) {
        // Text and windows: the texture modulated by the diffuse colour, nothing added.
        st.colorOp = st.alphaOp = 4;            // MODULATE
        st.colorArg1 = st.alphaArg1 = 2;        // TEXTURE
        st.colorArg2 = st.alphaArg2 = 0;        // DIFFUSE
        state->fogEnable = 0;
        state->specularEnable = 0;
    } else if (rnd.chance(70)) {
        const uint32_t ops[] = {1, 2, 3, 4};
        st.colorOp = rnd.pick(ops);
        st.colorArg1 = (uint32_t)rnd.range(0, 4);
        st.colorArg2 = (uint32_t)rnd.range(0, 4);
        st.alphaOp = rnd.pick(ops);
        st.alphaArg1 = (uint32_t)rnd.range(0, 4);
        st.alphaArg2 = (uint32_t)rnd.range(0, 4);
    }
    const uint32_t addresses[] = {RASTER_TADDRESS_WRAP, RASTER_TADDRESS_CLAMP};
    const uint32_t filters[] = {1, 2};
    st.addressU = rnd.pick(addresses);
    st.addressV = rnd.pick(addresses);
    st.magFilter = rnd.pick(filters);
    st.minFilter = rnd.pick(filters);
    state->texture = rnd.chance(80) ? texture : nullptr;
    state->hasTexCoords = rnd.chance(80);
    // Odd viewports: offset, partly or wholly outside the target, or empty.
    if (rnd.chance(60)) {
        state->viewport = RasterRect{0, 0, s.width, s.height};
    } else {
        state->viewport = RasterRect{rnd.range(-8, s.width), rnd.range(-8, s.height),
                                     rnd.range(0, s.width + 8), rnd.range(0, s.height + 8)};
    }
}

// Runs the scene's random calls on one side; the same seed gives the same calls.
uint64_t draw_scene(const SceneSetup& s, SceneSide& side) {
    Random rnd(s.seed);
    raster_stats() = RasterStats{};
    const bool dither = rnd.chance(50);
    const uint32_t primitives[] = {RASTER_PT_TRIANGLELIST, RASTER_PT_TRIANGLESTRIP, RASTER_PT_TRIANGLEFAN};
    // Often a clear first, outside any scene, as a frame starts.
    if (rnd.chance(50)) raster_clear(&side.target, nullptr, RASTER_CLEAR_TARGET, rnd.bits(), 1.0f, 0);
    raster_scene_begin(&side.target);
    // Scenes of one triangle each, as the demonstration's second page draws them, and
    // clears between: a scene whose only work is one untextured triangle without depth test
    // is drawn straight into the target at its write-back.
    const bool scenePerTriangle =
        rnd.chance(s.tile && s.colorFormat == RASTER_FMT_R5G6B5 && s.samples == 1 ? 50 : 5);
    int calls = rnd.range(1, 6);
    for (int call = 0; call < calls; ++call) {
        switch (rnd.range(0, scenePerTriangle ? 3 : 10)) {
        case 0:
        case 10: {
            RasterRect rect = {rnd.range(-4, s.width), rnd.range(-4, s.height), rnd.range(0, s.width),
                               rnd.range(0, s.height)};
            raster_clear(&side.target, rnd.chance(30) ? nullptr : &rect, (uint32_t)rnd.range(1, 7),
                         rnd.bits(), (float)rnd.real(0.0, 1.0), rnd.bits() & 255);
            break;
        }
        case 1:
            raster_scene_flush(&side.target, dither);
            if (rnd.chance(75)) raster_scene_begin(&side.target);
            break;
        default: {
            RasterState state;
            random_state(rnd, s, &side.texture.surface, &state);
            std::vector<RasterVertex> vertices;
            int count = scenePerTriangle ? 3 : rnd.range(3, 9);
            if (scenePerTriangle) {
                state.texture = nullptr;
                if (rnd.chance(70)) state.zEnable = 0;
            }
            // On a grid of half pixels, small values in the interpolation's division (its
            // remainders, edge values) come out exactly zero or exactly the area.
            bool grid = rnd.chance(30);
            // Overlays lie at depth 0, often drawn with depth test ALWAYS; other flat
            // triangles share one depth, short or long in its mantissa, inside 0..1 or not.
            bool overlay = rnd.chance(20);
            if (overlay && rnd.chance(50)) state.zFunc = 8;   // ALWAYS
            const float flatDepths[] = {0.5f, 0.75f, 1.0f, 0.3f, -0.25f, 1.5f, (float)rnd.real(0.0, 1.0)};
            const float flatDepth = flatDepths[rnd.range(0, 6)];
            const bool flat = !overlay && rnd.chance(25);
            for (int i = 0; i < count; ++i) {
                vertices.push_back(random_vertex(rnd, s, vertices.empty() ? nullptr : &vertices.back()));
                if (flat) vertices.back().z = flatDepth;
                if (scenePerTriangle && rnd.chance(80)) {
                    vertices.back().x = (float)rnd.real(-0.3 * s.width, 1.3 * s.width);
                    vertices.back().y = (float)rnd.real(-0.3 * s.height, 1.3 * s.height);
                }
                if (overlay) vertices.back().z = 0.0f;
                if (grid) {
                    vertices.back().x = std::round(vertices.back().x * 2.0f) / 2.0f;
                    vertices.back().y = std::round(vertices.back().y * 2.0f) / 2.0f;
                }
            }
            bool drawn = raster_draw(&side.target, &state, rnd.pick(primitives), vertices.data(), count);
            EXPECT_TRUE(drawn);
            break;
        }
        }
    }
    raster_scene_flush(&side.target, dither);
    return raster_stats().fragments;
}

SceneSetup random_setup(uint32_t seed) {
    Random rnd(seed * 2654435761u + 17u);
    SceneSetup s;
    s.seed = seed;
    s.width = rnd.chance(10) ? rnd.range(1, 4) : rnd.range(5, 71);
    s.height = rnd.chance(10) ? rnd.range(1, 4) : rnd.range(5, 100);
    s.colorFormat = rnd.pick(kColorFormats);
    s.depthFormat = rnd.chance(50) ? rnd.pick(kDepthFormats) : 0;
    s.samples = rnd.pick(kSampleCounts);
    s.uniform = s.samples > 1 && rnd.chance(50);
    s.tile = rnd.chance(50);
    s.pendingClear = rnd.chance(75);
    s.textureWidth = rnd.range(1, 9);
    s.textureHeight = rnd.range(1, 9);
    s.textureFormat = rnd.pick(kTextureFormats);
    return s;
}

// A picture of where two colour surfaces differ: white on black.
void write_difference(const std::string& path, const TestSurface& a, const TestSurface& b) {
    TestSurface diff(a.surface.width, a.surface.height, RASTER_FMT_X8R8G8B8);
    for (int y = 0; y < a.surface.height; ++y)
        for (int x = 0; x < a.surface.width; ++x)
            raster_write_pixel(&diff.surface, x, y, a.raw(x, y) != b.raw(x, y) ? 0xFFFFFFFFu : 0, false);
    test_write_bmp(path.c_str(), diff);
}

void compare_scenes(uint32_t firstSeed, int count) {
    for (uint32_t seed = firstSeed; seed < firstSeed + (uint32_t)count; ++seed) {
        SceneSetup s = random_setup(seed);
        SceneSide reference(s, true);
        SceneSide fast(s, false);
        uint64_t referenceFragments = draw_scene(s, reference);
        uint64_t fastFragments = draw_scene(s, fast);
        // The resolve of each side as it stands, then every plane.
        for (int y = 0; y < s.height; ++y) {
            std::vector<uint32_t> expected(s.width), actual(s.width);
            raster_resolve_row(&reference.color.surface, 0, y, s.width, expected.data());
            raster_resolve_row(&fast.color.surface, 0, y, s.width, actual.data());
            ASSERT_EQ(expected, actual) << "resolve differs, seed " << seed << ", row " << y;
        }
        raster_expand_samples(&fast.color.surface);
        bool sameColor = reference.color.memory == fast.color.memory;
        bool sameDepth = reference.depth.memory == fast.depth.memory;
        if (!sameColor) {
            std::string base = "raster_differential_" + std::to_string(seed);
            test_write_bmp((base + "_reference.bmp").c_str(), reference.color);
            test_write_bmp((base + "_fast.bmp").c_str(), fast.color);
            write_difference(base + "_difference.bmp", reference.color, fast.color);
        }
        ASSERT_TRUE(sameColor) << "colour differs, seed " << seed << " (" << s.width << "x" << s.height
                               << ", format " << s.colorFormat << ", " << s.samples << " samples"
                               << (s.tile ? ", tile" : ", immediate")
                               << (s.pendingClear ? ", pending clears" : "")
                               << (s.uniform ? ", uniform" : "") << ")";
        ASSERT_TRUE(sameDepth) << "depth differs, seed " << seed;
        ASSERT_EQ(referenceFragments, fastFragments) << "fragment count differs, seed " << seed;
    }
}

}  // namespace

// Two halves of the scenes, so that CTest runs them on both cores: one with a single
// thread, one with more workers than the scenes have rows of tiles at times.
TEST(RasterDifferential, RandomScenesMatchTheReferenceOnOneThread) {
    raster_set_threads(1);
    compare_scenes(1, differential_scene_count(20000) / 2);
}

TEST(RasterDifferential, RandomScenesMatchTheReferenceOnThreeThreads) {
    raster_set_threads(3);
    compare_scenes(1000000, differential_scene_count(20000) / 2);
}

// The demonstration's scene, large: long spans, many rows, both adapters and formats,
// every sample count.
TEST(RasterDifferential, DemonstrationSceneMatchesTheReference) {
    for (uint32_t format : {RASTER_FMT_R5G6B5, RASTER_FMT_X8R8G8B8}) {
        for (bool tile : {true, false}) {
            for (int samples : {1, 2, 4}) {
                raster_set_threads(tile ? 2 : 1);
                TestSurface pictures[2] = {TestSurface(333, 257, format, samples),
                                           TestSurface(333, 257, format, samples)};
                RasterSceneBuffer scenes[2];
                for (int side = 0; side < 2; ++side) {
                    pictures[side].keep_samples_uniform();
                    RasterTarget target = {&pictures[side].surface, nullptr, tile ? &scenes[side] : nullptr,
                                           side == 0};
                    RasterState state = test_state(333, 257, true);
                    state.ditherEnable = 1;
                    RasterVertex vertices[9] = {
                        test_vertex(-20.5f, 3.25f, 0x30405060), test_vertex(400.0f, 100.0f, 0x30405060),
                        test_vertex(10.0f, 300.0f, 0x30405060),  test_vertex(166.4f, 10.1f, 0x20FF8010),
                        test_vertex(320.0f, 240.7f, 0x80102030), test_vertex(5.5f, 250.2f, 0x10203040),
                        test_vertex(0.0f, 0.0f, 0x7F7F7F7F),     test_vertex(333.0f, 0.0f, 0x7F7F7F7F),
                        test_vertex(333.0f, 257.0f, 0x7F7F7F7F)};
                    raster_scene_begin(&target);
                    for (int repeat = 0; repeat < 3; ++repeat)
                        raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, vertices, 9);
                    raster_scene_flush(&target, true);
                    raster_expand_samples(&pictures[side].surface);
                }
                EXPECT_EQ(pictures[0].memory, pictures[1].memory)
                    << "format " << format << (tile ? " tile" : " immediate") << ", " << samples << " samples";
            }
        }
    }
}

// A multisampled scene kept compactly: crossing constant-colour triangles split pieces with
// their edges and then cover them whole, which leaves colours pending in the pieces. What
// comes next must see them: a clear of a rectangle that cuts through split pieces, a
// depth-tested draw (the scene goes back to planes), an opaque triangle whose colour
// varies, or only the write-back.
TEST(RasterDifferential, CompactScenesMatchTheReferenceAfterWhatFollows) {
    enum Next { CLEAR_RECT, DEPTH_DRAW, SHADED_DRAW, WRITE_BACK };
    for (int samples : {2, 4}) {
        for (Next next : {CLEAR_RECT, DEPTH_DRAW, SHADED_DRAW, WRITE_BACK}) {
            raster_set_threads(2);
            const int width = 203, height = 150;
            TestSurface pictures[2] = {TestSurface(width, height, RASTER_FMT_R5G6B5, samples),
                                       TestSurface(width, height, RASTER_FMT_R5G6B5, samples)};
            TestSurface depths[2] = {TestSurface(width, height, RASTER_FMT_D16, samples),
                                     TestSurface(width, height, RASTER_FMT_D16, samples)};
            RasterSceneBuffer scenes[2];
            for (int side = 0; side < 2; ++side) {
                pictures[side].keep_samples_uniform();
                RasterTarget target = {&pictures[side].surface, &depths[side].surface, &scenes[side], side == 0};
                RasterState state = test_state(width, height, true);
                state.zEnable = 0;
                raster_clear(&target, nullptr, RASTER_CLEAR_TARGET | RASTER_CLEAR_ZBUFFER, 0x00102030u, 1.0f, 0);
                raster_scene_begin(&target);
                const uint32_t colors[] = {0x20304050u, 0x40201008u, 0x08402010u, 0x7F7F7F7Fu};
                for (int repeat = 0; repeat < 2; ++repeat) {
                    for (int n = 0; n < 4; ++n) {
                        float turn = 0.7f * (float)n + 0.31f * (float)repeat;
                        RasterVertex triangle[3];
                        for (int corner = 0; corner < 3; ++corner) {
                            float angle = turn + 2.1f * (float)corner;
                            triangle[corner] = test_vertex(101.5f + 140.0f * std::sin(angle),
                                                           75.25f + 110.0f * std::cos(angle), colors[n]);
                        }
                        raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, triangle, 3);
                    }
                }
                if (next == CLEAR_RECT) {
                    RasterRect rect = {37, 20, 133, 101};
                    raster_clear(&target, &rect, RASTER_CLEAR_TARGET, 0x00605040u, 1.0f, 0);
                } else if (next == DEPTH_DRAW) {
                    state.zEnable = 1;
                    RasterVertex triangle[3] = {test_vertex(-10.0f, 140.0f, 0x30303030u, 0, 0, 0.25f),
                                                test_vertex(190.0f, 5.5f, 0x30303030u, 0, 0, 0.75f),
                                                test_vertex(210.0f, 149.0f, 0x30303030u, 0, 0, 0.5f)};
                    raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, triangle, 3);
                    state.zEnable = 0;
                } else if (next == SHADED_DRAW) {
                    state.alphaBlendEnable = 0;
                    RasterVertex triangle[3] = {test_vertex(5.0f, 3.0f, 0x00F01020u),
                                                test_vertex(198.0f, 90.5f, 0x00102030u),
                                                test_vertex(60.0f, 147.0f, 0x00203040u)};
                    raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, triangle, 3);
                    state.alphaBlendEnable = 1;
                }
                // One more crossing triangle over what came before.
                RasterVertex last[3] = {test_vertex(0.0f, 10.0f, 0x10101010u),
                                        test_vertex(200.0f, 60.0f, 0x10101010u),
                                        test_vertex(30.0f, 149.0f, 0x10101010u)};
                raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, last, 3);
                raster_scene_flush(&target, true);
                raster_expand_samples(&pictures[side].surface);
            }
            EXPECT_EQ(pictures[0].memory, pictures[1].memory) << samples << " samples, next " << next;
            EXPECT_EQ(depths[0].memory, depths[1].memory) << samples << " samples, next " << next;
        }
    }
}

// Frames one after another on the same compact multisampled target, on two threads. A
// scene's last draw of constant colours is drawn at the write-back a row of tiles at a time,
// splitting pieces into slots near the worker; a scene of one draw does all its splitting
// there, while in a scene of several draws the earlier ones draw as they come and split
// into the rows' own slots. Every frame's picture must match the reference's, whichever
// kind of scene came before.
TEST(RasterDifferential, CompactScenesInARowMatchTheReference) {
    raster_set_threads(2);
    const int width = 150, height = 170, frames = 4;
    for (int samples : {2, 4}) {
        TestSurface pictures[2] = {TestSurface(width, height, RASTER_FMT_R5G6B5, samples),
                                   TestSurface(width, height, RASTER_FMT_R5G6B5, samples)};
        RasterSceneBuffer scenes[2];
        RasterPendingClear pendingClear;
        std::vector<uint8_t> shown[2][frames];
        for (int side = 0; side < 2; ++side) {
            pictures[side].keep_samples_uniform();
            RasterTarget target = {&pictures[side].surface, nullptr, &scenes[side], side == 0};
            target.pendingClear = side == 0 ? nullptr : &pendingClear;
            RasterState state = test_state(width, height, true);
            for (int frame = 0; frame < frames; ++frame) {
                RasterVertex fan[18];
                for (int n = 0; n < 6; ++n) {
                    for (int corner = 0; corner < 3; ++corner) {
                        float angle = 0.9f * (float)n + 0.37f * (float)frame + 2.2f * (float)corner;
                        fan[3 * n + corner] = test_vertex(75.5f + 95.0f * std::sin(angle),
                                                          85.25f + 105.0f * std::cos(angle), 0x18283848u);
                    }
                }
                raster_clear(&target, nullptr, RASTER_CLEAR_TARGET, 0x00102030u, 1.0f, 0);
                raster_scene_begin(&target);
                if (frame % 2 == 0) {
                    raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, fan, 18);
                } else {
                    for (int n = 0; n < 6; ++n)
                        raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, &fan[3 * n], 3);
                }
                raster_scene_flush(&target, true);
                raster_expand_samples(&pictures[side].surface);
                shown[side][frame] = pictures[side].memory;
            }
        }
        for (int frame = 0; frame < frames; ++frame)
            EXPECT_EQ(shown[0][frame], shown[1][frame]) << samples << " samples, frame " << frame;
    }
}
