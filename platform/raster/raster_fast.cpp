// The fast rasterizer: the reference's bytes, produced a row span at a time.
//
// Coverage: each row's span comes exactly from the three edge functions, whose bounds on the
// columns are stepped from row to row without dividing, so no pixel centre is tested on its
// own. Colours: the numerator of raster_interp_channel is stepped along the span as a
// quotient and a remainder of the area, which gives the reference's rounded division
// without dividing per pixel. Depth and texture coordinates are interpolated for a whole
// span with the reference's own floating-point operations. Textured spans of the common
// stages (texture and diffuse colour) sample, filter and combine a whole span with the
// shared formulas, and the short spans of a triangle (glyph rows) are batched to be shaded
// together; other states call the shared per-pixel colour pipeline. Blending and the
// pixel store work on whole spans through loops compiled for the processor's vector units.
// Draws are shared out by rows of tiles between the worker threads.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "raster/raster_internal.h"

constexpr int FAST_SPAN = 256;   // pixels shaded, blended and stored at once

// [SECTION] Span kernels

// dst = dst + src per byte, saturated at 255.
RASTER_VECTOR_CLONES static void fast_add_saturate(uint32_t* dst, const uint32_t* src, int count) {
    uint8_t* d = reinterpret_cast<uint8_t*>(dst);
    const uint8_t* s = reinterpret_cast<const uint8_t*>(src);
    for (int i = 0; i < 4 * count; ++i) {
        uint8_t sum = (uint8_t)(d[i] + s[i]);
        d[i] = sum < d[i] ? 255 : sum;
    }
}

// a + b per byte, saturated at 255: the low seven bits of each byte are added without
// carrying into the next, the top bit of the sum and the carry out of the byte follow from
// the operands' top bits, and a carry sets the byte to 255.
static inline uint32_t fast_add_color_word(uint32_t a, uint32_t b) {
    uint32_t sum = ((a & 0x7F7F7F7Fu) + (b & 0x7F7F7F7Fu)) ^ ((a ^ b) & 0x80808080u);
    uint32_t carry = ((a & b) | ((a | b) & ~sum)) & 0x80808080u;
    return sum | ((carry >> 7) * 255u);
}

// dst = dst + color per byte, saturated at 255. Whole blocks of 16 pixels go byte by byte
// against the colour repeated over a block, which becomes one saturating vector addition;
// the last few pixels go four bytes at a time.
RASTER_VECTOR_CLONES static void fast_add_color(uint32_t* dst, uint32_t color, int count) {
    uint8_t block[64];
    for (int j = 0; j < 64; ++j) block[j] = (uint8_t)(color >> (8 * (j & 3)));
    uint8_t* d = reinterpret_cast<uint8_t*>(dst);
    int blocks = count / 16;
    for (int i = 0; i < blocks; ++i, d += 64) {
        for (int j = 0; j < 64; ++j) {
            uint8_t sum = (uint8_t)(d[j] + block[j]);
            d[j] = sum < block[j] ? 255 : sum;
        }
    }
    for (int i = 16 * blocks; i < count; ++i) dst[i] = fast_add_color_word(dst[i], color);
}

RASTER_VECTOR_CLONES static void fast_set_alpha(uint32_t* pixels, int count) {
    for (int i = 0; i < count; ++i) pixels[i] |= 0xFF000000u;
}

// fast_add_color over pixels from..to-1 (0 <= from <= to <= 16) of a block of 16, through a
// mask: the runs at a triangle's edges are short and would otherwise go a pixel at a time.
// The mask is made per pixel and read per byte, which keeps both loops to whole vectors.
[[gnu::always_inline]] static inline void fast_add_color_block(uint32_t* pixels, uint32_t color, int from, int to) {
    uint32_t pattern[16], inside[16];
    for (int i = 0; i < 16; ++i) {
        pattern[i] = color;
        inside[i] = i >= from && i < to ? 0xFFFFFFFFu : 0u;
    }
    const uint8_t* add = reinterpret_cast<const uint8_t*>(pattern);
    const uint8_t* mask = reinterpret_cast<const uint8_t*>(inside);
    uint8_t* __restrict d = reinterpret_cast<uint8_t*>(pixels);
    for (int j = 0; j < 64; ++j) {
        uint8_t sum = (uint8_t)(d[j] + add[j]);
        sum = sum < add[j] ? 255 : sum;
        d[j] = (uint8_t)((sum & mask[j]) | (d[j] & ~mask[j]));
    }
}

// fast_add_color_block over pixels from..to-1 of a row of whole blocks of 16, so that the
// last few pixels too go as a block.
[[gnu::always_inline]] static inline void fast_add_color_blocks(uint32_t* row, uint32_t color, int from, int to) {
    for (int first = from / 16 * 16; first < to; first += 16)
        fast_add_color_block(row + first, color, std::max(from - first, 0), std::min(to - first, 16));
}

// [SECTION] Exact stepping

// floor(n / d) for a numerator n that grows by a fixed step (d > 0), kept as a quotient
// and a remainder so that each step is an addition and a comparison, not a division.
struct FastDivision {
    int64_t quotient;
    int64_t remainder;            // 0 <= remainder < d
    int64_t stepQuotient;
    int64_t stepRemainder;        // 0 <= stepRemainder < d
};

static void fast_division_begin(FastDivision* s, int64_t n, int64_t step, int64_t d) {
    s->quotient = raster_floor_div(n, d);
    s->remainder = n - s->quotient * d;
    s->stepQuotient = raster_floor_div(step, d);
    s->stepRemainder = step - s->stepQuotient * d;
}

// Without a branch: whether the remainder wraps follows no pattern a predictor could learn.
static inline void fast_division_next(FastDivision* s, int64_t d) {
    s->remainder += s->stepRemainder;
    int64_t wraps = s->remainder >= d;
    s->quotient += s->stepQuotient + wraps;
    s->remainder -= d & -wraps;
}

// [SECTION] Colour stepping

// One colour along a row: per channel (blue, green, red, alpha) the numerator of
// raster_interp_channel divided by the area, stepped per pixel.
struct FastColorStep {
    FastDivision channel[4];
    int64_t area;
};

// Starts at a pixel whose weights at the centre are w (some negative where a multisampled
// triangle misses the centre: the quotient is then a floor, held to 0..255 when read).
static void fast_color_begin(FastColorStep* s, const RasterTriangle* tri, const uint32_t* color,
                             const int64_t* w) {
    s->area = tri->area;
    for (int ch = 0; ch < 4; ++ch) {
        int64_t c[3];
        for (int i = 0; i < 3; ++i) c[i] = raster_channel(color[i], 8 * ch);
        int64_t n = w[0] * c[0] + w[1] * c[1] + w[2] * c[2] + tri->area / 2;
        int64_t dn = tri->edge[0].a * c[0] + tri->edge[1].a * c[1] + tri->edge[2].a * c[2];
        fast_division_begin(&s->channel[ch], n, dn, tri->area);
    }
}

static inline uint32_t fast_color_value(const FastColorStep* s) {
    auto channel = [s](int ch) { return (int)std::clamp<int64_t>(s->channel[ch].quotient, 0, 255); };
    return raster_pack(channel(3), channel(2), channel(1), channel(0));
}

static inline void fast_color_next(FastColorStep* s) {
    for (FastDivision& channel : s->channel) fast_division_next(&channel, s->area);
}

// `count` (at most a span) steps at once; remainders stay far below 2^63.
static void fast_color_skip(FastColorStep* s, int count) {
    for (FastDivision& channel : s->channel) {
        int64_t r = channel.remainder + channel.stepRemainder * count;
        channel.quotient += channel.stepQuotient * count + r / s->area;
        channel.remainder = r % s->area;
    }
}

// [SECTION] Spans

// What every span of one triangle shares.
struct FastTriangle {
    const RasterDraw* draw;
    const RasterTriangle* tri;
    bool perPixelDepth;           // depth test, or a depth clip that some pixel may fail
    bool constantDepth;           // every pixel's depth is the vertices' own (fast_constant_depth)
    bool blend;
    bool additive;                // ONE/ONE addition: a saturating add per byte
    bool sourceAlpha;             // SRCALPHA/INVSRCALPHA addition: no saturation needed
    bool stepDiffuse;             // colours vary over the triangle and must be stepped
    bool stepSpecular;
    bool addConstant;             // every covered pixel adds `constant`: no cursor needed
    uint32_t constant;            // the constant shade, alpha 255 where blending ignores it
    // Pixel (0, 0) of the 32-bit pixels the constant can be added to in place (the scene
    // buffer's plane, or a 32-bit target with aligned rows), NULL when there are none.
    uint8_t* inPlace;
    std::ptrdiff_t inPlacePitch;  // bytes from one of those rows to the next
    bool textured;                // shaded by fast_shade_textured
    uint8_t rgbSource;            // FastStageSource of the colour and the alpha, if textured
    uint8_t alphaSource;
    // Textured spans whose pixels can be shaded and blended in place (`inPlace`, opaque or
    // SRCALPHA/INVSRCALPHA) wait in `batch`, to be shaded together.
    bool batchTextured;
    uint32_t storeAlpha;          // ORed into pixels stored in place (X8R8G8B8 targets)
    struct FastTexturedBatch* batch;
};

// Where a span stands: the weights and colours of its first pixel.
struct FastCursor {
    int64_t w[3];
    FastColorStep diffuse;
    FastColorStep specular;
};

static void fast_next_pixel(const FastTriangle& ft, FastCursor* at) {
    for (int i = 0; i < 3; ++i) at->w[i] += ft.tri->edge[i].a;
    if (ft.stepDiffuse) fast_color_next(&at->diffuse);
    if (ft.stepSpecular) fast_color_next(&at->specular);
}

static void fast_skip_pixels(const FastTriangle& ft, FastCursor* at, int count) {
    for (int i = 0; i < 3; ++i) at->w[i] += ft.tri->edge[i].a * count;
    if (ft.stepDiffuse) fast_color_skip(&at->diffuse, count);
    if (ft.stepSpecular) fast_color_skip(&at->specular, count);
}

// The weights of a span's first pixel and their steps, as doubles: all whole numbers well
// inside a double's exact range, so each product and sum rounds exactly as in the reference.
struct FastWeights {
    double w[3];
    double a[3];
    double area;
};

// `atCentre` takes the weights at the pixel centres (for texture coordinates), else at the
// triangle's sample (for depth).
static FastWeights fast_weights(const RasterTriangle* tri, const FastCursor& start, bool atCentre) {
    FastWeights f;
    for (int e = 0; e < 3; ++e) {
        f.w[e] = (double)(start.w[e] - (atCentre ? tri->shadeShift[e] : 0));
        f.a[e] = (double)tri->edge[e].a;
    }
    f.area = (double)tri->area;
    return f;
}

// An attribute (depth, u, v) at pixel i of the span as raster_interp_float gives it.
[[gnu::always_inline]] static inline double fast_interp_at(const FastWeights& f, const double* value, int i) {
    double w0 = f.w[0] + (double)i * f.a[0];
    double w1 = f.w[1] + (double)i * f.a[1];
    double w2 = f.w[2] + (double)i * f.a[2];
    return (w0 * value[0] + w1 * value[1] + w2 * value[2]) / f.area;
}

RASTER_VECTOR_CLONES static void fast_interp_span(const FastWeights& f, const double* value, int count,
                                                  double* out) {
    for (int i = 0; i < count; ++i) out[i] = fast_interp_at(f, value, i);
}

static void fast_interp(const RasterTriangle* tri, const FastCursor& start, const double* value, int count,
                        bool atCentre, double* out) {
    fast_interp_span(fast_weights(tri, start, atCentre), value, count, out);
}

// Two loops that vectorise: the rounding, then the conversion (through int64_t, as the
// value may exceed INT32_MAX).
RASTER_VECTOR_CLONES static void fast_depth_values(const double* z, int bits, int count, uint32_t* out) {
    double scale = raster_depth_scale(bits);
    double rounded[FAST_SPAN];
    for (int i = 0; i < count; ++i) rounded[i] = raster_depth_rounded(z[i], scale);
    for (int i = 0; i < count; ++i) out[i] = (uint32_t)(int64_t)rounded[i];
}

template <uint32_t Func>
[[gnu::always_inline]] static inline void fast_compare_span(const uint32_t* value, const uint32_t* stored,
                                                            uint8_t* keep, int count) {
    for (int i = 0; i < count; ++i) keep[i] = (uint8_t)(keep[i] & raster_compare(Func, value[i], stored[i]));
}

// keep[i] stays set where the depth test passes.
RASTER_VECTOR_CLONES static void fast_compare(uint32_t func, const uint32_t* value, const uint32_t* stored, uint8_t* keep,
                         int count) {
    switch (func) {
    case 1: fast_compare_span<1>(value, stored, keep, count); return;
    case 2: fast_compare_span<2>(value, stored, keep, count); return;
    case 3: fast_compare_span<3>(value, stored, keep, count); return;
    case 4: fast_compare_span<4>(value, stored, keep, count); return;
    case 5: fast_compare_span<5>(value, stored, keep, count); return;
    case 6: fast_compare_span<6>(value, stored, keep, count); return;
    case 7: fast_compare_span<7>(value, stored, keep, count); return;
    default: fast_compare_span<8>(value, stored, keep, count); return;
    }
}

// The depth clip and test of `count` pixels: keep[i] and the depth to write. Returns how
// many pixels pass (keep is left unset when all of them do).
RASTER_VECTOR_CLONES static int fast_depth(const FastTriangle& ft, int x, int y, int count, const FastCursor& start,
                      uint8_t* keep, uint32_t* depthValue) {
    const RasterDraw* draw = ft.draw;
    const RasterTriangle* tri = ft.tri;
    const RasterState* state = draw->state;
    bool compare = draw->depthTest && state->zFunc != RASTER_CMP_ALWAYS;
    if (ft.constantDepth) {
        double z = tri->z[0];
        if (state->clipping && (z < 0.0 || z > 1.0)) return 0;
        if (draw->depthTest) std::fill(depthValue, depthValue + count, raster_depth_value(z, draw->depthBits));
        if (!compare) return count;
        std::fill(keep, keep + count, (uint8_t)1);
    } else {
        double z[FAST_SPAN];
        fast_interp(tri, start, tri->z, count, false, z);
        if (state->clipping) {
            for (int i = 0; i < count; ++i) keep[i] = !(z[i] < 0.0 || z[i] > 1.0);
        } else {
            std::fill(keep, keep + count, (uint8_t)1);
        }
        if (draw->depthTest) fast_depth_values(z, draw->depthBits, count, depthValue);
    }
    if (compare) {
        uint32_t stored[FAST_SPAN];
        raster_read_depth_row(&draw->depthPlane[tri->sample], x, y, count, stored);
        fast_compare(state->zFunc, depthValue, stored, keep, count);
    }
    int passed = 0;
    for (int i = 0; i < count; ++i) passed += keep[i];
    return passed;
}

// The colour of `count` pixels before blending; pixels not kept are skipped.
static void fast_shade(const FastTriangle& ft, int count, FastCursor* at, const uint8_t* keep,
                       uint32_t* out) {
    const RasterDraw* draw = ft.draw;
    const RasterTriangle* tri = ft.tri;
    double u[FAST_SPAN], v[FAST_SPAN];
    if (draw->usesTexture) {
        fast_interp(tri, *at, tri->u, count, true, u);
        fast_interp(tri, *at, tri->v, count, true, v);
    }
    for (int i = 0; i < count; ++i, fast_next_pixel(ft, at)) {
        if (keep && !keep[i]) continue;
        uint32_t diffuse = ft.stepDiffuse ? fast_color_value(&at->diffuse) : tri->diffuse[0];
        uint32_t specular = ft.stepSpecular ? fast_color_value(&at->specular) : tri->specular[0];
        uint32_t texel = draw->usesTexture ? raster_sample(draw->state, tri->minify, u[i], v[i]) : 0xFFFFFFFFu;
        out[i] = raster_combine(draw->state, diffuse, specular, texel);
    }
}

// Textured spans. Text and window quads: a texture modulated by the diffuse colour (or
// either alone), without specular or fog. Each step runs over the whole span in a loop of
// its own that the compiler vectorises: texture coordinates, texel indices and weights, the
// texel reads, the filter and the stage.

// Where the stage takes the colour or the alpha of a pixel from.
enum FastStageSource : uint8_t {
    FAST_FROM_TEXEL,
    FAST_FROM_DIFFUSE,
    FAST_FROM_PRODUCT,            // texel times diffuse
};

// The source of one operation of stage 0, when it reads the texture and the diffuse colour
// only (CURRENT is the diffuse colour in the first stage).
static bool fast_stage_source(uint32_t op, uint32_t arg1, uint32_t arg2, uint8_t* source) {
    auto from = [](uint32_t arg, uint8_t* to) {
        if (arg == RASTER_TA_TEXTURE) *to = FAST_FROM_TEXEL;
        else if (arg == RASTER_TA_DIFFUSE || arg == RASTER_TA_CURRENT) *to = FAST_FROM_DIFFUSE;
        else return false;
        return true;
    };
    switch (op) {
    case RASTER_TOP_DISABLE: *source = FAST_FROM_DIFFUSE; return true;
    case RASTER_TOP_SELECTARG1: return from(arg1, source);
    case RASTER_TOP_SELECTARG2: return from(arg2, source);
    case RASTER_TOP_MODULATE: {
        uint8_t first, second;
        *source = FAST_FROM_PRODUCT;
        return from(arg1, &first) && from(arg2, &second) && first != second;
    }
    default: return false;
    }
}

// Whether fast_shade_textured shades the draw's triangles, and from what.
static bool fast_textured_state(const RasterDraw* draw, uint8_t* rgbSource, uint8_t* alphaSource) {
    const RasterState* state = draw->state;
    const RasterStage& stage = state->stage[0];
    const RasterSurface* texture = state->texture;
    if (!draw->usesTexture || !texture || state->specularEnable || state->fogEnable) return false;
    // Texel offsets are 32-bit.
    if ((int64_t)texture->pitch * texture->height > INT32_MAX || texture->pitch < 0) return false;
    return fast_stage_source(stage.colorOp, stage.colorArg1, stage.colorArg2, rgbSource) &&
           fast_stage_source(stage.alphaOp, stage.alphaArg1, stage.alphaArg2, alphaSource);
}

// A pixel run of a textured triangle.
struct FastSpanPlace {
    int x, y;                     // first pixel
    int count;
};

// Textured pixels of one triangle waiting to be shaded together, one span after another:
// glyph rows are a few pixels long, and shading each on its own would cost more in calls
// and loop set-up than in work.
struct FastTexturedBatch {
    int count = 0;                // pixels
    int spans = 0;
    double w[3][FAST_SPAN];       // each pixel's weights at its centre (whole numbers)
    uint32_t diffuse[FAST_SPAN];  // each pixel's diffuse colour
    FastSpanPlace span[FAST_SPAN];
};

// The weights of `count` pixels of a span, as fast_interp_at takes them.
RASTER_VECTOR_CLONES static void fast_weights_span(const FastWeights& f, int count, double* __restrict w0,
                                                   double* __restrict w1, double* __restrict w2) {
    for (int i = 0; i < count; ++i) {
        w0[i] = f.w[0] + (double)i * f.a[0];
        w1[i] = f.w[1] + (double)i * f.a[1];
        w2[i] = f.w[2] + (double)i * f.a[2];
    }
}

// Adds `count` pixels from the cursor on to the batch (which has room) and moves the
// cursor past them. The weights are those fast_weights and fast_interp_at give.
static void fast_textured_append(const FastTriangle& ft, int x, int y, int count, FastCursor* at,
                                 FastTexturedBatch* batch) {
    const RasterTriangle* tri = ft.tri;
    int first = batch->count;
    fast_weights_span(fast_weights(tri, *at, true), count, batch->w[0] + first, batch->w[1] + first,
                      batch->w[2] + first);
    uint32_t* diffuse = batch->diffuse + first;
    if (ft.stepDiffuse) {
        FastColorStep step = at->diffuse;
        for (int i = 0; i < count; ++i, fast_color_next(&step)) diffuse[i] = fast_color_value(&step);
    } else {
        std::fill(diffuse, diffuse + count, tri->diffuse[0]);
    }
    fast_skip_pixels(ft, at, count);
    batch->span[batch->spans++] = {x, y, count};
    batch->count += count;
}

// The texel offsets of one axis from the floored coordinates, through `address` (the wrap
// or the clamp, then the scale to bytes), in one loop that vectorises; see fast_texel_axis.
template <bool Linear, typename Address>
[[gnu::always_inline]] static inline void fast_texel_indices(const double* __restrict fixed, int count,
                                                             Address address, int32_t* __restrict first,
                                                             int32_t* __restrict firstCopy,
                                                             int32_t* __restrict second,
                                                             int32_t* __restrict secondCopy,
                                                             int32_t* __restrict weight) {
    for (int i = 0; i < count; ++i) {
        if constexpr (Linear) {
            int64_t index;
            int w;
            raster_bilinear_texel((int64_t)fixed[i], &index, &w);
            weight[i] = w;
            first[i] = firstCopy[i] = address(index);
            second[i] = secondCopy[i] = address(index + 1);
        } else {
            first[i] = address(raster_point_texel((int64_t)fixed[i]));
        }
    }
}

// Texel offsets along one axis at `count` pixels: indices wrapped or clamped, times
// `stride` (bytes per texel across, the pitch down). `first` is the point sample, or the
// texel before the bilinear sample point, `second` the texel after it and `weight` that of
// `second` in 1/256 (both only when `linear`). When bilinear, each offset is stored twice,
// at `first` and `first + firstCopy`, `second` and `second + secondCopy`.
RASTER_VECTOR_CLONES static void fast_texel_axis(const FastTexturedBatch& pixels, double area,
                                                 const double* coordinate, int size, int stride, uint32_t mode,
                                                 bool linear, int count, int32_t* first, int firstCopy,
                                                 int32_t* second, int secondCopy, int32_t* weight) {
    // The coordinates in texels (as raster_interp_float gives them), floored as doubles:
    // converting them is left to the next loop, so that both vectorise.
    const double* __restrict w0 = pixels.w[0];
    const double* __restrict w1 = pixels.w[1];
    const double* __restrict w2 = pixels.w[2];
    double fixed[FAST_SPAN];
    for (int i = 0; i < count; ++i)
        fixed[i] = raster_texel_floor((w0[i] * coordinate[0] + w1[i] * coordinate[1] + w2[i] * coordinate[2]) / area,
                                      size);
    auto indices = [&](auto address) {
        if (linear)
            fast_texel_indices<true>(fixed, count, address, first, first + firstCopy, second, second + secondCopy,
                                     weight);
        else
            fast_texel_indices<false>(fixed, count, address, first, nullptr, nullptr, nullptr, nullptr);
    };
    if (mode == RASTER_TADDRESS_CLAMP) {
        indices([=](int64_t index) { return raster_address(index, size, RASTER_TADDRESS_CLAMP) * stride; });
    } else if ((size & (size - 1)) == 0) {
        // Wrapping on a power of two keeps the low bits, of negative indices too.
        indices([=](int64_t index) { return (int32_t)(index & (size - 1)) * stride; });
    } else {
        indices([=](int64_t index) { return raster_address(index, size, mode) * stride; });
    }
}

// The stage's colour and alpha of `count` pixels from their texels (bilinear: the four
// texels of pixel i at i, count + i, 2 * count + i and 3 * count + i) and diffuse colours.
// Each source keeps the bits of the parts taken from it.
RASTER_VECTOR_CLONES static void fast_filter_stage(const uint32_t* __restrict texels, bool linear,
                                                   const int32_t* __restrict wu, const int32_t* __restrict wv,
                                                   const uint32_t* __restrict diffuse, uint8_t rgbSource,
                                                   uint8_t alphaSource, int count, uint32_t* __restrict out) {
    auto bits = [&](uint8_t source) {
        return (rgbSource == source ? 0x00FFFFFFu : 0u) | (alphaSource == source ? 0xFF000000u : 0u);
    };
    const uint32_t texelBits = bits(FAST_FROM_TEXEL);
    const uint32_t diffuseBits = bits(FAST_FROM_DIFFUSE);
    const uint32_t productBits = bits(FAST_FROM_PRODUCT);
    // Two loops, so that each vectorises across the pixels.
    uint32_t filtered[FAST_SPAN];
    const uint32_t* __restrict texel = texels;
    if (linear) {
        for (int i = 0; i < count; ++i)
            filtered[i] = raster_bilinear(texels[i], texels[count + i], texels[2 * count + i],
                                          texels[3 * count + i], wu[i], wv[i]);
        texel = filtered;
    }
    for (int i = 0; i < count; ++i)
        out[i] = (texel[i] & texelBits) | (diffuse[i] & diffuseBits) |
                 (raster_modulate(texel[i], diffuse[i]) & productBits);
}

// The colour of the batch's pixels (a triangle fast_textured_state accepts), before blending.
static void fast_shade_textured(const FastTriangle& ft, FastTexturedBatch* batch, uint32_t* out) {
    const RasterTriangle* tri = ft.tri;
    const RasterState* state = ft.draw->state;
    const RasterSurface* texture = state->texture;
    const RasterStage& stage = state->stage[0];
    bool linear = (tri->minify ? stage.minFilter : stage.magFilter) == RASTER_TEXF_LINEAR;
    // The vector loops run on whole groups of 8 pixels, so that a few pixels do not fall
    // to their scalar tails. The pixels past the batch repeat its last one and are never
    // stored.
    static_assert(FAST_SPAN % 8 == 0);
    int count = batch->count;
    int lanes = (count + 7) & ~7;
    for (int i = count; i < lanes; ++i) {
        for (int e = 0; e < 3; ++e) batch->w[e][i] = batch->w[e][count - 1];
        batch->diffuse[i] = batch->diffuse[count - 1];
    }
    // The texels read, in four runs when bilinear: (x0, y0), (x1, y0), (x0, y1), (x1, y1).
    int32_t x[4 * FAST_SPAN], y[4 * FAST_SPAN], wu[FAST_SPAN], wv[FAST_SPAN];
    double area = (double)tri->area;
    fast_texel_axis(*batch, area, tri->u, texture->width, raster_bytes_per_pixel(texture->format), stage.addressU,
                    linear, lanes, x, 2 * lanes, x + lanes, 2 * lanes, wu);
    fast_texel_axis(*batch, area, tri->v, texture->height, texture->pitch, stage.addressV, linear, lanes, y, lanes,
                    y + 2 * lanes, lanes, wv);
    uint32_t texels[4 * FAST_SPAN];
    raster_read_texels(texture, x, y, linear ? 4 * lanes : lanes, texels);
    fast_filter_stage(texels, linear, wu, wv, batch->diffuse, ft.rgbSource, ft.alphaSource, lanes, out);
}

// out = src * srcAlpha + dst * (255 - srcAlpha) per channel, as raster_blend rounds it: the
// sum never exceeds 255 * 255, so it needs no saturation.
// `dstAlpha` is ORed into every destination pixel (0xFF000000 where its alpha reads as 255).
// Pixel i reads src[i] and dst[i] before it writes out[i], so `out` may be either of them.
RASTER_VECTOR_CLONES static void fast_blend_source_alpha(const uint32_t* src, const uint32_t* dst,
                                                         uint32_t dstAlpha, int count, uint32_t* out) {
    for (int i = 0; i < count; ++i) {
        int alpha = raster_channel(src[i], 24);
        uint32_t d = dst[i] | dstAlpha;
        uint32_t blended = 0;
#pragma GCC unroll 4
        for (int shift = 0; shift < 32; shift += 8) {
            int sum = raster_channel(src[i], shift) * alpha + raster_channel(d, shift) * (255 - alpha);
            blended |= (uint32_t)raster_div255(sum) << shift;
        }
        out[i] = blended;
    }
}

// What blending ORs into the destination: its alpha reads as 255 on targets without alpha.
static uint32_t fast_destination_alpha(const RasterDraw* draw) {
    return draw->targetHasAlpha ? 0u : 0xFF000000u;
}

// Blends `src` over `dst` into `src`; dst's alpha reads as 255 on targets without alpha.
static void fast_blend(const FastTriangle& ft, int count, uint32_t* src, uint32_t* dst) {
    const RasterDraw* draw = ft.draw;
    const RasterState* state = draw->state;
    if (ft.sourceAlpha) {
        fast_blend_source_alpha(src, dst, fast_destination_alpha(draw), count, src);
        return;
    }
    if (!draw->targetHasAlpha) fast_set_alpha(dst, count);
    if (ft.additive) {
        fast_add_saturate(src, dst, count);
        return;
    }
    for (int i = 0; i < count; ++i)
        src[i] = raster_blend(src[i], dst[i], state->srcBlend, state->destBlend, state->blendOp);
}

// Finds where a constant colour can be added in place: in the scene buffer, or in a 32-bit
// target, whose stored bits are the blend's result (the constant's alpha already makes the
// result's alpha 255 where the target has none).
static void fast_find_in_place(FastTriangle* ft) {
    const RasterDraw* draw = ft->draw;
    int sample = ft->tri->sample;
    const RasterSurface& color = draw->colorPlane[sample];
    ft->inPlace = nullptr;
    ft->inPlacePitch = 0;
    if (draw->sceneStore) {
        ft->inPlace = reinterpret_cast<uint8_t*>(raster_scene_pixel(draw->target->scene, sample, 0, 0));
        ft->inPlacePitch = (std::ptrdiff_t)draw->target->scene->width * 4;
    } else if (raster_bytes_per_pixel(color.format) == 4 && (reinterpret_cast<uintptr_t>(color.pixels) & 3) == 0 &&
               (color.pitch & 3) == 0) {
        ft->inPlace = static_cast<uint8_t*>(color.pixels);
        ft->inPlacePitch = color.pitch;
    }
}

// Pixel (x, y) where the constant colour can be added in place, NULL if it cannot.
static inline uint32_t* fast_direct_row(const FastTriangle& ft, int x, int y) {
    if (!ft.inPlace) return nullptr;
    return reinterpret_cast<uint32_t*>(ft.inPlace + (std::ptrdiff_t)y * ft.inPlacePitch) + x;
}

// Shades the batch's pixels, blends or stores them in place, and empties the batch. The
// destination pixels are gathered so that one call blends them all; the spans are of one
// triangle and never overlap.
static void fast_textured_flush(const FastTriangle& ft) {
    FastTexturedBatch* batch = ft.batch;
    if (batch->count == 0) return;
    uint32_t out[FAST_SPAN];
    fast_shade_textured(ft, batch, out);
    if (ft.blend) {
        uint32_t dst[FAST_SPAN];
        for (int s = 0, first = 0; s < batch->spans; first += batch->span[s++].count) {
            const FastSpanPlace& span = batch->span[s];
            const uint32_t* row = fast_direct_row(ft, span.x, span.y);
            std::memcpy(dst + first, row, sizeof(uint32_t) * span.count);
        }
        fast_blend_source_alpha(out, dst, fast_destination_alpha(ft.draw), batch->count, out);
    }
    for (int s = 0, first = 0; s < batch->spans; first += batch->span[s++].count) {
        const FastSpanPlace& span = batch->span[s];
        uint32_t* row = fast_direct_row(ft, span.x, span.y);
        std::memcpy(row, out + first, sizeof(uint32_t) * span.count);
        if (ft.storeAlpha) fast_set_alpha(row, span.count);
    }
    batch->count = batch->spans = 0;
}

// Where a span's colour goes: a row of the scene buffer (8 bits per channel), or pixels
// of a colour surface at its format.
struct FastDestination {
    uint32_t* sceneRow;           // the span's first pixel in the scene buffer, or NULL
    RasterSurface* surface;       // else the surface, in which the span starts at (x, y)
    int x, y;
    uint32_t* direct;             // where the constant colour can be added in place, or NULL
};

// Shades, blends and stores the colour of `count` covered pixels at `to`; `keep` (NULL:
// all) names the pixels that passed the depth test.
[[gnu::always_inline]] static inline void fast_span_write(FastTriangle& ft, const FastDestination& to, int count,
                                                         FastCursor* at,
                            const uint8_t* keep) {
    const RasterDraw* draw = ft.draw;
    uint32_t* sceneRow = to.sceneRow;
    RasterSurface* color = to.surface;
    int x = to.x, y = to.y;
    uint32_t out[FAST_SPAN];
    if (ft.tri->constantShade) {
        fast_skip_pixels(ft, at, count);
        uint32_t* direct = to.direct;
        if (direct && !keep && ft.additive) {
            fast_add_color(direct, ft.constant, count);
            return;
        }
        // On a 16-bit target the read, the addition and the dithered store are one pass.
        if (!direct && !keep && ft.additive &&
            raster_add_row(color, x, y, count, ft.constant, draw->state->ditherEnable != 0))
            return;
        std::fill(out, out + count, ft.constant);
    } else if (ft.textured) {
        FastTexturedBatch span;
        fast_textured_append(ft, x, y, count, at, &span);
        fast_shade_textured(ft, &span, out);
    } else {
        fast_shade(ft, count, at, keep, out);
    }

    if (ft.blend && ft.sourceAlpha && sceneRow && !keep) {
        fast_blend_source_alpha(out, sceneRow, fast_destination_alpha(draw), count, sceneRow);
        return;
    }
    if (ft.blend) {
        uint32_t dst[FAST_SPAN];
        if (sceneRow) std::memcpy(dst, sceneRow, sizeof(uint32_t) * count);
        else raster_read_row(color, x, y, count, dst);
        fast_blend(ft, count, out, dst);
    }

    bool dither = draw->state->ditherEnable != 0;
    if (!keep) {
        if (sceneRow) std::memcpy(sceneRow, out, sizeof(uint32_t) * count);
        else raster_write_row(color, x, y, count, out, dither);
        return;
    }
    for (int i = 0; i < count; ++i) {
        if (!keep[i]) continue;
        if (sceneRow) sceneRow[i] = out[i];
        else raster_write_pixel(color, x + i, y, out[i], dither);
    }
}

// Shades, blends and stores the colour of `count` covered pixels of row y from x on;
// `keep` (NULL: all) names the pixels that passed the depth test.
static void fast_span_color(FastTriangle& ft, int x, int y, int count, FastCursor* at,
                            const uint8_t* keep) {
    const RasterDraw* draw = ft.draw;
    RasterTarget* target = draw->target;
    RasterSceneBuffer* scene = target->scene;
    RasterSurface colorPlane = draw->colorPlane[ft.tri->sample];
    // Tiles come from the target when the scene first writes to them, so a tile whose
    // pixels all fail the depth test stays unloaded (and is not written back).
    uint32_t* sceneRow = nullptr;
    if (draw->sceneStore) {
        sceneRow = raster_scene_pixel(scene, ft.tri->sample, x, y);
        if (!keep) {
            raster_scene_load_rect(target, x, y, x + count, y + 1);
        } else {
            for (int i = 0; i < count; ++i)
                if (keep[i]) raster_scene_load_rect(target, x + i, y, x + i + 1, y + 1);
        }
    }
    fast_span_write(ft, FastDestination{sceneRow, &colorPlane, x, y, fast_direct_row(ft, x, y)}, count, at, keep);
}

// Draws `count` covered pixels of row y from x on: depth, colour, depth write.
static void fast_span(FastTriangle& ft, int x, int y, int count, FastCursor* at) {
    const RasterDraw* draw = ft.draw;
    uint8_t keepBuffer[FAST_SPAN];
    uint32_t depthValue[FAST_SPAN];
    const uint8_t* keep = nullptr;
    if (ft.perPixelDepth) {
        int passed = fast_depth(ft, x, y, count, *at, keepBuffer, depthValue);
        if (passed == 0) {
            fast_skip_pixels(ft, at, count);
            return;
        }
        if (passed < count) keep = keepBuffer;
    }
    if (!keep && ft.batchTextured) {
        if (draw->sceneStore) raster_scene_load_rect(draw->target, x, y, x + count, y + 1);
        if (ft.batch->count + count > FAST_SPAN) fast_textured_flush(ft);
        fast_textured_append(ft, x, y, count, at, ft.batch);
    } else {
        fast_span_color(ft, x, y, count, at, keep);
    }
    if (draw->depthTest && draw->state->zWriteEnable) {
        RasterSurface depthPlane = draw->depthPlane[ft.tri->sample];
        raster_write_depth_row(&depthPlane, x, y, count, depthValue, keep);
    }
}

// [SECTION] Triangles

// A triangle on its way down its rows: what its spans share, and each edge's bound on the
// columns of the current row, stepped exactly from row to row so that no row divides.
// Edge i bounds them by floor(n / |a|) for n = b * py + c - bias (its value less the bias
// at column 0): from below by -floor(n / a) where a > 0, from above by floor(n / -a)
// where a < 0; a horizontal edge (a = 0, divided by 1) admits the row when n >= 0.
struct FastRows {
    FastTriangle ft;
    FastDivision bound[3];
    int64_t divisor[3];
    int y;                        // the row being drawn
};

// True when the depth interpolated at every covered pixel is the vertices' common depth
// z exactly. The weights there are whole numbers from 0 to the area that sum to the area;
// when the area times z's odd mantissa is below 2^53, every product of a weight by z, and
// every partial sum, is exact, so the weighted sum is area * z and its quotient z.
static bool fast_constant_depth(const RasterTriangle* tri) {
    double z = tri->z[0];
    if (tri->z[1] != z || tri->z[2] != z || !std::isfinite(z)) return false;
    if (z == 0.0) return true;
    int exponent;
    uint64_t mantissa = (uint64_t)std::ldexp(std::fabs(std::frexp(z, &exponent)), 53);
    while ((mantissa & 1) == 0) mantissa >>= 1;
    return (uint64_t)tri->area <= ((UINT64_C(1) << 53) - 1) / mantissa;
}

// Whether the depth test or the clip may reject some of the triangle's pixels. A depth
// between the vertices' own stays inside 0..1 when theirs do (the weights are exact and
// the rounding of the weighted sum is monotonic), so the clip then passes.
static bool fast_per_pixel_depth(const RasterDraw* draw, const RasterTriangle* tri) {
    bool depthInside = true;
    for (double z : tri->z)
        if (!(z >= 0.0 && z <= 1.0)) depthInside = false;
    return draw->depthTest || (draw->state->clipping && !depthInside);
}

// Prepares the triangle's rows from row y0 on.
static void fast_rows_begin(FastRows* rows, const RasterDraw* draw, const RasterTriangle* tri, int y0) {
    const RasterState* state = draw->state;
    FastTriangle& ft = rows->ft;
    ft.draw = draw;
    ft.tri = tri;
    ft.perPixelDepth = fast_per_pixel_depth(draw, tri);
    ft.constantDepth = fast_constant_depth(tri);
    ft.blend = state->alphaBlendEnable != 0;
    ft.additive = ft.blend && state->blendOp == RASTER_BLENDOP_ADD &&
                  state->srcBlend == RASTER_BLEND_ONE && state->destBlend == RASTER_BLEND_ONE;
    ft.sourceAlpha = ft.blend && state->blendOp == RASTER_BLENDOP_ADD &&
                     ((state->srcBlend == RASTER_BLEND_SRCALPHA && state->destBlend == RASTER_BLEND_INVSRCALPHA) ||
                      state->srcBlend == RASTER_BLEND_BOTHSRCALPHA);
    ft.textured = !tri->constantShade && fast_textured_state(draw, &ft.rgbSource, &ft.alphaSource);
    ft.stepDiffuse = !tri->constantShade && !tri->constantDiffuse;
    ft.stepSpecular = !tri->constantShade && !tri->constantSpecular;
    // Added to a destination whose alpha reads as 255, any source alpha gives 255.
    ft.constant = tri->shade | (ft.additive && !draw->targetHasAlpha ? 0xFF000000u : 0u);
    ft.addConstant = tri->constantShade && ft.additive && !ft.perPixelDepth;
    fast_find_in_place(&ft);
    ft.batchTextured = ft.textured && ft.inPlace && (!ft.blend || ft.sourceAlpha);
    bool setsAlpha = !draw->sceneStore && draw->colorPlane[tri->sample].format == RASTER_FMT_X8R8G8B8;
    ft.storeAlpha = setsAlpha ? 0xFF000000u : 0u;

    rows->y = y0;
    for (int i = 0; i < 3; ++i) {
        const RasterEdge& e = tri->edge[i];
        rows->divisor[i] = e.a == 0 ? 1 : std::abs(e.a);
        fast_division_begin(&rows->bound[i], e.b * rows->y + e.c - e.bias, e.b, rows->divisor[i]);
    }
}

// The cursor at pixel x0 of the triangle's current row.
[[gnu::always_inline]] static inline void fast_cursor_at(const FastRows* rows, int x0, FastCursor* at) {
    const FastTriangle& ft = rows->ft;
    const RasterTriangle* tri = ft.tri;
    int64_t centre[3];
    for (int i = 0; i < 3; ++i) {
        const RasterEdge& e = tri->edge[i];
        const FastDivision& bound = rows->bound[i];
        at->w[i] = e.a * x0 + bound.quotient * rows->divisor[i] + bound.remainder + e.bias;
        centre[i] = at->w[i] - tri->shadeShift[i];
    }
    if (ft.stepDiffuse) fast_color_begin(&at->diffuse, tri, tri->diffuse, centre);
    if (ft.stepSpecular) fast_color_begin(&at->specular, tri, tri->specular, centre);
}

// Draws pixels x0..x1 of the triangle's current row through the span kernels.
[[gnu::always_inline]] static inline void fast_rows_spans(FastRows* rows, int x0, int x1) {
    FastCursor at;
    fast_cursor_at(rows, x0, &at);
    for (int x = x0; x <= x1; x += FAST_SPAN) fast_span(rows->ft, x, rows->y, std::min(FAST_SPAN, x1 - x + 1), &at);
}

// The pixels x0..x1 of the triangle's current row; false when it covers none.
[[gnu::always_inline]] static inline bool fast_row_span(const FastRows* rows, int64_t* x0, int64_t* x1) {
    const RasterTriangle* tri = rows->ft.tri;
    *x0 = tri->minX;
    *x1 = tri->maxX;
    for (int i = 0; i < 3; ++i) {
        int64_t bound = rows->bound[i].quotient;
        if (tri->edge[i].a > 0) *x0 = std::max(*x0, -bound);
        else if (tri->edge[i].a < 0) *x1 = std::min(*x1, bound);
        else if (bound < 0) *x1 = *x0 - 1;
    }
    return *x0 <= *x1;
}

// Draws pixels x0..x1 of the triangle's current row; `loaded`: the scene's tiles under them
// are loaded already.
[[gnu::always_inline]] static inline void fast_row_draw(FastRows* rows, int64_t x0, int64_t x1, bool loaded) {
    const FastTriangle& ft = rows->ft;
    const RasterDraw* draw = ft.draw;
    // The demonstration's case: the whole span is one addition in place.
    uint32_t* direct = ft.addConstant ? fast_direct_row(ft, (int)x0, rows->y) : nullptr;
    // The scene loads rows of tiles one at a time, so every row asks for its own.
    if (direct && draw->sceneStore && !loaded)
        raster_scene_load_rect(draw->target, (int)x0, rows->y, (int)x1 + 1, rows->y + 1);
    if (direct) fast_add_color(direct, ft.constant, (int)(x1 - x0 + 1));
    else fast_rows_spans(rows, (int)x0, (int)x1);
}

[[gnu::always_inline]] static inline void fast_row_next(FastRows* rows) {
    for (int i = 0; i < 3; ++i) fast_division_next(&rows->bound[i], rows->divisor[i]);
    ++rows->y;
}

// Draws the rows of one triangle inside rows y0..y1; returns the fragments covered.
// `loaded`: the scene's tiles in those rows are all loaded already.
static uint64_t fast_triangle_rows(const RasterDraw* draw, const RasterTriangle* tri, int y0, int y1, bool loaded) {
    FastRows rows;
    fast_rows_begin(&rows, draw, tri, std::max(tri->minY, y0));
    FastTexturedBatch batch;
    rows.ft.batch = &batch;
    const FastTriangle& ft = rows.ft;
    uint64_t fragments = 0;
    for (int last = std::min(tri->maxY, y1); rows.y <= last; fast_row_next(&rows)) {
        int64_t x0, x1;
        if (fast_row_span(&rows, &x0, &x1)) {
            fragments += (uint64_t)(x1 - x0 + 1);
            fast_row_draw(&rows, x0, x1, loaded);
        }
    }
    if (ft.batchTextured) fast_textured_flush(ft);
    return fragments;
}

// [SECTION] Samples in a store

// The store's (raster_samples.cpp), here for the span kernel it adds with.
void raster_slot_take_pending(const RasterSlotMap& map, int y, int piece) {
    uint32_t& pending = map.pending[(size_t)y * map.pieceStride + piece];
    if (!pending) return;
    fast_add_color(raster_slot_sample(map, y, piece, 1), pending, (int)map.slotPixels);
    pending = 0;
}

// Draws pixels x0..x1 of the copy's current row into the slot of its sample in `piece`,
// which is split.
static void fast_slot_span(FastRows* rows, int piece, int x0, int x1) {
    FastTriangle& ft = rows->ft;
    int offset = x0 - piece * RASTER_SAMPLE_PIECE;
    uint32_t* pixels = raster_store_sample(ft.draw->store, rows->y, piece, ft.tri->sample) + offset;
    FastCursor at;
    fast_cursor_at(rows, x0, &at);
    fast_span_write(ft, FastDestination{pixels, nullptr, offset, rows->y, pixels}, x1 - x0 + 1, &at, nullptr);
}

// Draws the copies of one triangle (`copies` of them from `first`, one per sample that it
// covers) over rows y0..y1 of a compact scene buffer. Per row: each copy's span; the pieces
// holding pixels that some samples cover and others do not split first; then sample 0's
// span goes into plane 0 as a one-sample draw would, and the other samples' spans into the
// split pieces only (a constant colour that covers a split piece whole at every sample waits
// in the piece's pending colour). A uniform piece stays uniform: each of its pixels is
// covered at every sample or at none, and every sample of it blends the same colour
// (computed at the pixel centre) into the same value. Returns the fragments covered.
// `loaded`: the scene's tiles in those rows are all loaded already.
RASTER_VECTOR_CLONES static uint64_t fast_sample_rows(const RasterDraw* draw, const RasterTriangle* first,
                                                      int copies, int y0, int y1, bool loaded) {
    int top = y1 + 1, bottom = y0 - 1;
    for (int c = 0; c < copies; ++c) {
        top = std::min(top, std::max(first[c].minY, y0));
        bottom = std::max(bottom, std::min(first[c].maxY, y1));
    }
    if (top > bottom) return 0;
    // The copies differ only in their edges' constant terms: the first copy's column bounds
    // are stepped down the rows, and each other copy's follow from them by a fixed
    // quotient and remainder, with at most one carry. These are kept per edge, a lane per
    // copy (lanes past the copies stay empty), so that every copy's bounds come at once.
    FastRows rows[RASTER_MAX_SAMPLES];
    int begin[RASTER_MAX_SAMPLES], last[RASTER_MAX_SAMPLES];
    int64_t minX[RASTER_MAX_SAMPLES], maxX[RASTER_MAX_SAMPLES];
    int64_t offsetQuotient[3][RASTER_MAX_SAMPLES] = {}, offsetRemainder[3][RASTER_MAX_SAMPLES] = {};
    FastTexturedBatch batch;
    for (int c = 0; c < RASTER_MAX_SAMPLES; ++c) {
        minX[c] = 0;
        maxX[c] = -1;
    }
    for (int c = 0; c < copies; ++c) {
        // A constant is added to the samples after the first without their copies' spans.
        if (c == 0 || first[c].sample == 0 || !rows[0].ft.addConstant) {
            fast_rows_begin(&rows[c], draw, &first[c], top);
            rows[c].ft.batch = &batch;
        }
        begin[c] = std::max(first[c].minY, y0);
        last[c] = std::min(first[c].maxY, y1);
        minX[c] = first[c].minX;
        maxX[c] = first[c].maxX;
        for (int i = 0; i < 3; ++i) {
            FastDivision offset;
            fast_division_begin(&offset, first[c].edge[i].c - first[0].edge[i].c, 0, rows[0].divisor[i]);
            offsetQuotient[i][c] = offset.quotient;
            offsetRemainder[i][c] = offset.remainder;
        }
    }
    // Which bound each edge gives (the same for every copy): 1 from below, -1 from above,
    // 0 for a horizontal edge.
    int side[3];
    int64_t divisor[3];
    for (int i = 0; i < 3; ++i) {
        side[i] = first[0].edge[i].a > 0 ? 1 : first[0].edge[i].a < 0 ? -1 : 0;
        divisor[i] = rows[0].divisor[i];
    }
    // Sets copy c's column bounds for the current row from the first copy's.
    auto follow = [&](int c) {
        for (int i = 0; i < 3; ++i) {
            FastDivision& bound = rows[c].bound[i];
            bound.remainder = rows[0].bound[i].remainder + offsetRemainder[i][c];
            int64_t wraps = bound.remainder >= divisor[i];
            bound.quotient = rows[0].bound[i].quotient + offsetQuotient[i][c] + wraps;
            bound.remainder -= divisor[i] & -wraps;
        }
        rows[c].y = rows[0].y;
    };
    RasterSampleStore* store = draw->store;
    uint32_t* plane0 = draw->target->scene->pixels.data();
    bool addConstant = rows[0].ft.addConstant;
    uint64_t fragments = 0;
    RasterSlotMap slots = raster_store_slots(store);
    for (int y = top; y <= bottom; ++y) {
        int64_t x0[RASTER_MAX_SAMPLES], x1[RASTER_MAX_SAMPLES];
        bool covers[RASTER_MAX_SAMPLES];
        int64_t unionX0 = INT64_MAX, unionX1 = INT64_MIN, innerX0 = INT64_MIN, innerX1 = INT64_MAX;
        bool everySample = copies == draw->samples;
        for (int c = 0; c < RASTER_MAX_SAMPLES; ++c) {
            x0[c] = minX[c];
            x1[c] = maxX[c];
        }
        for (int i = 0; i < 3; ++i) {
            int64_t quotient = rows[0].bound[i].quotient, remainder = rows[0].bound[i].remainder;
            int64_t bound[RASTER_MAX_SAMPLES];
            for (int c = 0; c < RASTER_MAX_SAMPLES; ++c)
                bound[c] = quotient + offsetQuotient[i][c] + (remainder + offsetRemainder[i][c] >= divisor[i]);
            if (side[i] > 0) {
                for (int c = 0; c < RASTER_MAX_SAMPLES; ++c) x0[c] = std::max(x0[c], -bound[c]);
            } else if (side[i] < 0) {
                for (int c = 0; c < RASTER_MAX_SAMPLES; ++c) x1[c] = std::min(x1[c], bound[c]);
            } else {
                for (int c = 0; c < RASTER_MAX_SAMPLES; ++c) x1[c] = bound[c] < 0 ? x0[c] - 1 : x1[c];
            }
        }
        for (int c = 0; c < copies; ++c) {
            covers[c] = y >= begin[c] && y <= last[c] && x0[c] <= x1[c];
            if (!covers[c]) {
                everySample = false;
                continue;
            }
            unionX0 = std::min(unionX0, x0[c]);
            unionX1 = std::max(unionX1, x1[c]);
            innerX0 = std::max(innerX0, x0[c]);
            innerX1 = std::min(innerX1, x1[c]);
        }
        if (unionX0 <= unionX1) {
            if (!loaded) raster_scene_load_rect(draw->target, (int)unionX0, y, (int)unionX1 + 1, y + 1);
            if (!everySample || innerX0 > innerX1) {
                raster_store_split_run(store, plane0, y, (int)unionX0, (int)unionX1);
            } else {
                raster_store_split_run(store, plane0, y, (int)unionX0, (int)innerX0 - 1);
                raster_store_split_run(store, plane0, y, (int)innerX1 + 1, (int)unionX1);
            }
        }
        for (int c = 0; c < copies; ++c) {
            if (!covers[c]) continue;
            fragments += (uint64_t)(x1[c] - x0[c] + 1);
            if (first[c].sample != 0) continue;
            if (c > 0) follow(c);
            fast_row_draw(&rows[c], x0[c], x1[c], true);
        }
        // Samples 1.. all cover pixels otherX0..otherX1 (when everySample).
        int64_t otherX0 = INT64_MIN, otherX1 = INT64_MAX;
        for (int c = 0; c < copies; ++c) {
            if (!covers[c] || first[c].sample == 0) continue;
            otherX0 = std::max(otherX0, x0[c]);
            otherX1 = std::min(otherX1, x1[c]);
        }
        // No piece at all when no copy covers the row (the union's bounds are then unset).
        int pieceBegin = unionX0 <= unionX1 ? (int)(unionX0 / RASTER_SAMPLE_PIECE) : 0;
        int pieceEnd = unionX0 <= unionX1 ? (int)(unionX1 / RASTER_SAMPLE_PIECE) + 1 : 0;
        // A constant added at every sample of whole pieces waits in their pending colours: in
        // one run over the pieces when one of them is split, as a uniform piece's pending
        // colour is not read (it is set to 0 when the piece splits).
        int wholeBegin = pieceEnd, wholeEnd = pieceEnd;
        if (addConstant && everySample) {
            int firstWhole = (int)((otherX0 + RASTER_SAMPLE_PIECE - 1) / RASTER_SAMPLE_PIECE);
            wholeBegin = std::clamp(firstWhole, pieceBegin, pieceEnd);
            wholeEnd = std::clamp((int)((otherX1 + 1) / RASTER_SAMPLE_PIECE), wholeBegin, pieceEnd);
            if (raster_store_next_split(store, y, wholeBegin, wholeEnd) < wholeEnd)
                fast_add_color_blocks(&slots.pending[(size_t)y * slots.pieceStride], rows[0].ft.constant, wholeBegin,
                                      wholeEnd);
        }
        // A constant's run in each sample: pixels runX0..runX1-1, empty where it misses the row.
        int64_t runX0[RASTER_MAX_SAMPLES] = {}, runX1[RASTER_MAX_SAMPLES] = {};
        for (int c = 0; c < copies; ++c) {
            if (!covers[c]) continue;
            runX0[first[c].sample] = x0[c];
            runX1[first[c].sample] = x1[c] + 1;
        }
        for (int piece = raster_store_next_split(store, y, pieceBegin, pieceEnd); piece < pieceEnd;
             piece = raster_store_next_split(store, y, piece + 1, pieceEnd)) {
            if (piece >= wholeBegin && piece < wholeEnd) {   // done above
                piece = wholeEnd - 1;
                continue;
            }
            int p0 = piece * RASTER_SAMPLE_PIECE, p1 = p0 + RASTER_SAMPLE_PIECE - 1;
            uint32_t* slot = raster_slot_sample(slots, y, piece, 1);
            // Saturating additions of constants may come in any order: only other work needs
            // the pending colour in the slot first. A constant goes to every sample through its
            // mask (empty where its run misses the piece), which costs less than deciding.
            if (addConstant) {
                for (int sample = 1; sample < draw->samples; ++sample)
                    fast_add_color_block(slot + (sample - 1) * RASTER_SAMPLE_PIECE, rows[0].ft.constant,
                                         (int)std::clamp<int64_t>(runX0[sample] - p0, 0, RASTER_SAMPLE_PIECE),
                                         (int)std::clamp<int64_t>(runX1[sample] - p0, 0, RASTER_SAMPLE_PIECE));
                continue;
            }
            raster_slot_take_pending(slots, y, piece);
            for (int c = 0; c < copies; ++c) {
                if (!covers[c] || first[c].sample == 0 || x1[c] < p0 || x0[c] > p1) continue;
                follow(c);
                fast_slot_span(&rows[c], piece, std::max((int)x0[c], p0), std::min((int)x1[c], p1));
            }
        }
        fast_row_next(&rows[0]);
    }
    for (int c = 0; c < copies; ++c)
        if (first[c].sample == 0 && rows[c].ft.batchTextured) fast_textured_flush(rows[c].ft);
    return fragments;
}

// [SECTION] Draws

struct FastDraw {
    const RasterDraw* draw;
    const RasterTriangle* triangles;
    int count;
    int firstBand, lastBand;                  // rows of tiles the triangles meet
    int workers;
    uint64_t fragments[RASTER_MAX_THREADS];   // per worker
};

void raster_triangle_bands(const RasterTriangle* triangles, int count, int* firstBand, int* lastBand) {
    *firstBand = triangles[0].minY / RASTER_TILE_SIZE;
    *lastBand = triangles[0].maxY / RASTER_TILE_SIZE;
    for (int i = 1; i < count; ++i) {
        *firstBand = std::min(*firstBand, triangles[i].minY / RASTER_TILE_SIZE);
        *lastBand = std::max(*lastBand, triangles[i].maxY / RASTER_TILE_SIZE);
    }
}

uint64_t raster_fast_draw_band(const RasterDraw* draw, const RasterTriangle* triangles, int count, int band) {
    int y0 = band * RASTER_TILE_SIZE, y1 = y0 + RASTER_TILE_SIZE - 1;
    if (draw->store) raster_store_prefetch_pieces(draw->store, band);
    raster_clear_pending_band(draw->target, band);
    uint64_t fragments = 0;
    // Rows of tiles a clear covered are loaded whole: their rows need not ask one by one.
    bool loaded = draw->sceneStore && raster_scene_band_loaded(draw->target->scene, band);
    // Into a sample store, the copies of a triangle go together.
    for (int i = 0; i < count; i += draw->store ? triangles[i].copies : 1) {
        const RasterTriangle* tri = &triangles[i];
        if (draw->store) fragments += fast_sample_rows(draw, tri, tri->copies, y0, y1, loaded);
        else if (tri->maxY >= y0 && tri->minY <= y1) fragments += fast_triangle_rows(draw, tri, y0, y1, loaded);
    }
    return fragments;
}

bool raster_fast_keeps_store(const RasterDraw* draw, const RasterTriangle* triangles, int count) {
    for (int i = 0; i < count; ++i)
        if (fast_per_pixel_depth(draw, &triangles[i])) return false;
    return true;
}

// A worker draws a row of tiles with every triangle in order: the row of tiles stays in
// the cache while all the triangles blend into it.
static void fast_draw_band(void* context, int worker, int band) {
    FastDraw* job = static_cast<FastDraw*>(context);
    job->fragments[worker] += raster_fast_draw_band(job->draw, job->triangles, job->count, band);
}

void raster_fast_draw(const RasterDraw* draw, const RasterTriangle* triangles, int count) {
    // Where the depth test or the clip decides per sample, a pixel's samples may part
    // anywhere: such draws go to planes.
    RasterDraw onPlanes;
    if (draw->store && !raster_fast_keeps_store(draw, triangles, count)) {
        raster_leave_store(draw->target);
        onPlanes = *draw;
        onPlanes.store = nullptr;
        draw = &onPlanes;
    }
    // Each row of tiles is drawn by one worker, so each tile of the scene buffer is loaded and
    // written by one thread, and draws the triangles in order. A draw within one row of
    // tiles is not worth waking the others for.
    FastDraw job = {draw, triangles, count, 0, 0, 1, {}};
    raster_triangle_bands(triangles, count, &job.firstBand, &job.lastBand);
    job.workers = std::min(raster_threads(), job.lastBand - job.firstBand + 1);
    raster_workers_run(job.workers, job.firstBand, job.lastBand, fast_draw_band, &job);
    for (int w = 0; w < job.workers; ++w) raster_stats().fragments += job.fragments[w];
}
