// Fuzz target: the rasterizer's triangle setup, on random vertices that include NaN,
// infinities and huge values, in every colour target format, with depth, blending,
// culling, shading, a texture and a viewport that may reach outside the target.
//
// Input: a header (target format and size, viewport, states), then vertices, each
// coordinate a tag byte choosing a small value on a 1/256 grid, a special value or raw
// float bits.
//
// Beyond the sanitizers it checks:
// - the scissor: nothing outside the viewport and the target changes;
// - coverage: every triangle inside the guard band, drawn alone, covers exactly the
//   pixel centres its edge functions accept (whatever the bounding box, the row skipping
//   and the clipping make of it);
// - the two precision policies against each other: without blending they must store the
//   same bytes, so the tile renderer's scene buffer and the immediate path agree.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "raster/raster_internal.h"
#include "tests/platform/raster_test_support.h"

namespace {

constexpr int kMaxSide = 64;          // target pixels per axis
constexpr int kMaxVertices = 24;

const uint32_t kColorFormats[] = {RASTER_FMT_R5G6B5, RASTER_FMT_X1R5G5B5, RASTER_FMT_X8R8G8B8,
                                  RASTER_FMT_A8R8G8B8};
const uint32_t kDepthFormats[] = {RASTER_FMT_D16, RASTER_FMT_D16_LOCKABLE, RASTER_FMT_D24X8,
                                  RASTER_FMT_D24S8, RASTER_FMT_D32};
const uint32_t kPrimitives[] = {RASTER_PT_TRIANGLELIST, RASTER_PT_TRIANGLESTRIP,
                                RASTER_PT_TRIANGLEFAN};

const float kSpecial[] = {
    std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
    -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(),
    -std::numeric_limits<float>::max(),      std::numeric_limits<float>::denorm_min(),
    1e30f, -1e30f, 32768.0f, -32768.0f, 32767.996f, 32768.004f, 65536.0f, -0.0f, 0.5f, 2e9f,
};

struct Reader {
    const uint8_t* p;
    const uint8_t* end;

    size_t left() const { return size_t(end - p); }
    uint8_t byte() { return p < end ? *p++ : 0; }
    uint32_t word()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | byte();
        return v;
    }
    // A coordinate: mostly on the 1/256 grid around the target, else special or raw.
    float coordinate(float fSpan)
    {
        const uint8_t tag = byte();
        if (tag < 192) {
            const int16_t n = int16_t(uint16_t(byte()) << 8 | byte());
            return float(n) / 32768.0f * fSpan;
        }
        if (tag < 240)
            return kSpecial[byte() % (sizeof kSpecial / sizeof kSpecial[0])];
        const uint32_t bits = word();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
};

struct Scene {
    int width, height;
    uint32_t colorFormat;
    uint32_t depthFormat;         // 0: no depth surface
    RasterState state;
    uint32_t primitive;
    std::vector<RasterVertex> vertices;
};

// The target before drawing: a pattern every format stores as written, so an untouched
// pixel reads back unchanged after a tile has been loaded and written back.
TestSurface Canvas(const Scene& s)
{
    TestSurface color(s.width, s.height, s.colorFormat);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            raster_write_pixel(&color.surface, x, y, 0xFF000000u | uint32_t(x * 4 << 16 | y * 4 << 8 | 0x40),
                               false);
    return color;
}

TestSurface Depth(const Scene& s)
{
    TestSurface depth(s.width, s.height, s.depthFormat ? s.depthFormat : RASTER_FMT_D16);
    RasterTarget target{nullptr, &depth.surface, nullptr};
    raster_clear(&target, nullptr, RASTER_CLEAR_ZBUFFER | RASTER_CLEAR_STENCIL, 0, 0.75f, 0x5A);
    return depth;
}

Scene ReadScene(Reader& in, const TestSurface& texture)
{
    Scene s;
    const uint8_t formats = in.byte();
    s.colorFormat = kColorFormats[formats % 4];
    s.depthFormat = (formats & 4) ? kDepthFormats[(formats >> 3) % 5] : 0;
    s.width = 1 + in.byte() % kMaxSide;
    s.height = 1 + in.byte() % kMaxSide;
    s.state = test_state(s.width, s.height, false);
    s.state.viewport = RasterRect{int8_t(in.byte()), int8_t(in.byte()), in.byte() % 96,
                                  in.byte() % 96};

    const uint8_t modes = in.byte();
    s.state.cullMode = 1 + modes % 3;
    s.state.shadeMode = (modes & 4) ? 1 : 2;
    s.state.zEnable = (modes & 8) ? 1 : 0;
    s.state.zWriteEnable = (modes & 16) ? 1 : 0;
    s.state.clipping = (modes & 32) ? 1 : 0;
    s.state.ditherEnable = (modes & 64) ? 1 : 0;
    s.primitive = kPrimitives[(modes >> 7 | (in.byte() & 1) << 1) % 3];

    const uint8_t blend = in.byte();
    s.state.zFunc = 1 + blend % 8;
    s.state.alphaBlendEnable = (blend & 8) ? 1 : 0;
    s.state.srcBlend = 1 + (blend >> 4) % 13;
    s.state.destBlend = 1 + in.byte() % 13;
    s.state.blendOp = 1 + in.byte() % 5;

    const uint8_t texturing = in.byte();
    if (texturing & 1) {
        RasterState defaults;
        raster_state_defaults(&defaults);
        s.state.stage[0] = defaults.stage[0];
        s.state.stage[0].colorOp = RASTER_TOP_MODULATE;
        s.state.stage[0].colorArg2 = RASTER_TA_DIFFUSE;
        s.state.stage[0].addressU = (texturing & 2) ? RASTER_TADDRESS_CLAMP : RASTER_TADDRESS_WRAP;
        s.state.stage[0].addressV = (texturing & 4) ? RASTER_TADDRESS_CLAMP : RASTER_TADDRESS_WRAP;
        s.state.stage[0].magFilter = (texturing & 8) ? RASTER_TEXF_LINEAR : RASTER_TEXF_POINT;
        s.state.stage[0].minFilter = (texturing & 16) ? RASTER_TEXF_LINEAR : RASTER_TEXF_POINT;
        s.state.texture = &texture.surface;
        s.state.hasTexCoords = true;
    }

    const float fSpan = float(4 * kMaxSide);
    while (in.left() > 0 && s.vertices.size() < kMaxVertices) {
        const float x = in.coordinate(fSpan);
        const float y = in.coordinate(fSpan);
        RasterVertex v = test_vertex(x, y, in.word());
        v.z = in.coordinate(1.0f);
        v.rhw = (in.byte() & 1) ? in.coordinate(2.0f) : 1.0f;
        v.specular = in.word();
        v.u = in.coordinate(4.0f);
        v.v = in.coordinate(4.0f);
        s.vertices.push_back(v);
    }
    return s;
}

// Draws the scene into fresh surfaces, as the immediate renderer or as the tile renderer
// (one scene, written back with the draw's dither setting).
TestSurface Draw(const Scene& s, bool bTiled)
{
    TestSurface color = Canvas(s);
    TestSurface depth = Depth(s);
    RasterSceneBuffer buffer;
    RasterTarget target{&color.surface, s.depthFormat ? &depth.surface : nullptr,
                        bTiled ? &buffer : nullptr};
    raster_scene_begin(&target);
    raster_draw(&target, &s.state, s.primitive, s.vertices.data(), int(s.vertices.size()));
    raster_scene_flush(&target, s.state.ditherEnable != 0);
    return color;
}

void CheckScissor(const Scene& s, const TestSurface& drawn)
{
    const TestSurface before = Canvas(s);
    const RasterRect& vp = s.state.viewport;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const bool inside = x >= vp.x && x < vp.x + vp.width && y >= vp.y && y < vp.y + vp.height;
            FUZZ_CHECK(inside || drawn.raw(x, y) == before.raw(x, y),
                       "pixel %d,%d outside the viewport %d,%d %dx%d changed", x, y, vp.x, vp.y,
                       vp.width, vp.height);
        }
}

bool InsideGuardBand(const RasterVertex& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::fabs(v.x) <= RASTER_GUARD_BAND &&
           std::fabs(v.y) <= RASTER_GUARD_BAND;
}

// Each triangle of a list inside the guard band, drawn alone in white over black with
// nothing but the scissor and the cull mode deciding, against its edge functions.
void CheckCoverage(const Scene& s)
{
    if (s.primitive != RASTER_PT_TRIANGLELIST)
        return;
    RasterState state = test_state(s.width, s.height, false);
    state.viewport = s.state.viewport;
    state.cullMode = s.state.cullMode;
    const int x0 = std::max(0, state.viewport.x), y0 = std::max(0, state.viewport.y);
    const int x1 = std::min(s.width, state.viewport.x + state.viewport.width);
    const int y1 = std::min(s.height, state.viewport.y + state.viewport.height);
    for (size_t t = 0; t + 3 <= s.vertices.size(); t += 3) {
        RasterVertex tri[3];
        int64_t sx[3], sy[3];
        bool inside = true;
        for (int i = 0; i < 3; ++i) {
            tri[i] = test_vertex(s.vertices[t + i].x, s.vertices[t + i].y);
            inside = inside && InsideGuardBand(tri[i]);
            sx[i] = inside ? raster_snap(tri[i].x) : 0;
            sy[i] = inside ? raster_snap(tri[i].y) : 0;
        }
        if (!inside)
            continue;
        TestSurface color(s.width, s.height, RASTER_FMT_X8R8G8B8);
        RasterTarget target{&color.surface, nullptr, nullptr};
        raster_draw(&target, &state, RASTER_PT_TRIANGLELIST, tri, 3);

        // Clockwise on screen has a positive area; cull mode 2 drops those, 3 the others.
        int64_t area = raster_triangle_area(sx[0], sy[0], sx[1], sy[1], sx[2], sy[2]);
        const bool culled = area == 0 || (state.cullMode == 2 && area > 0) ||
                            (state.cullMode == 3 && area < 0);
        if (area < 0) {
            std::swap(sx[1], sx[2]);
            std::swap(sy[1], sy[2]);
        }
        const RasterEdge edges[3] = {raster_edge(sx[1], sy[1], sx[2], sy[2]),
                                     raster_edge(sx[2], sy[2], sx[0], sy[0]),
                                     raster_edge(sx[0], sy[0], sx[1], sy[1])};
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                bool covered = !culled && x >= x0 && x < x1 && y >= y0 && y < y1;
                for (const RasterEdge& e : edges)
                    covered = covered && raster_edge_inside(e, raster_edge_eval(e, x, y));
                FUZZ_CHECK(covered == (color.raw(x, y) != 0),
                           "triangle (%.9g,%.9g) (%.9g,%.9g) (%.9g,%.9g): pixel %d,%d %s",
                           tri[0].x, tri[0].y, tri[1].x, tri[1].y, tri[2].x, tri[2].y, x, y,
                           covered ? "missed" : "drawn outside");
            }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, data + size};
    TestSurface texture(2, 2, RASTER_FMT_A8R8G8B8);
    const uint32_t texels[4] = {0xFF102030, 0x80FFFFFF, 0x00FF0000, 0xC00000FF};
    for (int i = 0; i < 4; ++i)
        raster_write_pixel(&texture.surface, i % 2, i / 2, texels[i], false);

    const Scene s = ReadScene(in, texture);
    const TestSurface immediate = Draw(s, false);
    CheckScissor(s, immediate);
    CheckCoverage(s);

    // Without blending each pixel keeps the last colour drawn on it, so rounding once per
    // scene and once per draw must store the same bytes (dithering a pixel read back
    // from a 16-bit target gives it back unchanged).
    if (!s.state.alphaBlendEnable) {
        const TestSurface tiled = Draw(s, true);
        FUZZ_CHECK(std::memcmp(immediate.memory.data(), tiled.memory.data(),
                               immediate.memory.size()) == 0,
                   "the tile renderer stored other bytes than the immediate renderer");
    }
    return 0;
}
