// The rasterizer's front end: pixel formats, state, primitive assembly, guard-band
// clipping and triangle setup, clears and the tile renderer's scene buffer.
//
// Index
// [SECTION] Pixel formats
// [SECTION] Samples
// [SECTION] State
// [SECTION] Triangle setup
// [SECTION] Drawing
// [SECTION] Clearing
// [SECTION] Scene buffer

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "raster/raster_internal.h"

// [SECTION] Pixel formats

static RasterStats rasterStats;

RasterStats& raster_stats() {
    return rasterStats;
}

int raster_bytes_per_pixel(uint32_t format) {
    switch (format) {
    case RASTER_FMT_A8R8G8B8:
    case RASTER_FMT_X8R8G8B8:
    case RASTER_FMT_D32:
    case RASTER_FMT_D24S8:
    case RASTER_FMT_D24X8:
        return 4;
    case RASTER_FMT_R5G6B5:
    case RASTER_FMT_X1R5G5B5:
    case RASTER_FMT_A4R4G4B4:
    case RASTER_FMT_D16_LOCKABLE:
    case RASTER_FMT_D16:
        return 2;
    default:
        return 0;
    }
}

bool raster_format_is_color_target(uint32_t format) {
    return format == RASTER_FMT_R5G6B5 || format == RASTER_FMT_X1R5G5B5 ||
           format == RASTER_FMT_X8R8G8B8 || format == RASTER_FMT_A8R8G8B8;
}

bool raster_format_is_texture(uint32_t format) {
    return format == RASTER_FMT_A4R4G4B4 || format == RASTER_FMT_R5G6B5 ||
           format == RASTER_FMT_X8R8G8B8 || format == RASTER_FMT_A8R8G8B8;
}

bool raster_format_is_depth(uint32_t format) {
    return format == RASTER_FMT_D16 || format == RASTER_FMT_D16_LOCKABLE ||
           format == RASTER_FMT_D24X8 || format == RASTER_FMT_D24S8 || format == RASTER_FMT_D32;
}

static uint8_t* raster_pixel_address(const RasterSurface* surface, int x, int y) {
    return (uint8_t*)surface->pixels + (std::ptrdiff_t)y * surface->pitch +
           (std::ptrdiff_t)x * raster_bytes_per_pixel(surface->format);
}

static uint16_t raster_load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

static uint32_t raster_load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// One decoder and one encoder per format, chosen at compile time so that whole rows
// convert without a per-pixel switch, in loops the compiler vectorises; the single-pixel
// calls use the same code.
template <uint32_t F>
[[gnu::always_inline]] static inline uint32_t raster_decode(const uint8_t* p) {
    if constexpr (F == RASTER_FMT_A8R8G8B8) {
        return raster_load32(p);
    } else if constexpr (F == RASTER_FMT_X8R8G8B8) {
        return raster_load32(p) | 0xFF000000u;
    } else if constexpr (F == RASTER_FMT_R5G6B5) {
        int c = raster_load16(p);
        return raster_pack(255, raster_widen(c >> 11, 5), raster_widen((c >> 5) & 63, 6),
                           raster_widen(c & 31, 5));
    } else if constexpr (F == RASTER_FMT_X1R5G5B5) {
        int c = raster_load16(p);
        return raster_pack(255, raster_widen((c >> 10) & 31, 5), raster_widen((c >> 5) & 31, 5),
                           raster_widen(c & 31, 5));
    } else {
        static_assert(F == RASTER_FMT_A4R4G4B4);
        int c = raster_load16(p);
        return raster_pack(raster_widen(c >> 12, 4), raster_widen((c >> 8) & 15, 4),
                           raster_widen((c >> 4) & 15, 4), raster_widen(c & 15, 4));
    }
}

// The stored bits of `argb` at format F; 16-bit formats narrow with the pixel's dither
// threshold `threshold` (0..15) when Dither is set, by truncation otherwise.
template <uint32_t F, bool Dither>
[[gnu::always_inline]] static inline uint32_t raster_encode(uint32_t argb, int threshold) {
    if constexpr (F == RASTER_FMT_A8R8G8B8) {
        return argb;
    } else if constexpr (F == RASTER_FMT_X8R8G8B8) {
        return argb | 0xFF000000u;
    } else {
        auto narrow = [threshold](int v, int bits) {
            return Dither ? raster_narrow_dithered(v, bits, threshold) : v >> (8 - bits);
        };
        int a = raster_channel(argb, 24);
        int r = raster_channel(argb, 16);
        int g = raster_channel(argb, 8);
        int b = raster_channel(argb, 0);
        if constexpr (F == RASTER_FMT_R5G6B5) {
            return (uint32_t)((narrow(r, 5) << 11) | (narrow(g, 6) << 5) | narrow(b, 5));
        } else if constexpr (F == RASTER_FMT_X1R5G5B5) {
            return (uint32_t)(0x8000 | (narrow(r, 5) << 10) | (narrow(g, 5) << 5) | narrow(b, 5));
        } else {
            static_assert(F == RASTER_FMT_A4R4G4B4);
            return (uint32_t)((narrow(a, 4) << 12) | (narrow(r, 4) << 8) | (narrow(g, 4) << 4) |
                              narrow(b, 4));
        }
    }
}

template <uint32_t F>
constexpr int raster_format_bytes = (F == RASTER_FMT_A8R8G8B8 || F == RASTER_FMT_X8R8G8B8) ? 4 : 2;

template <uint32_t F>
[[gnu::always_inline]] static inline void raster_decode_row(const uint8_t* p, int count, uint32_t* out) {
    for (int i = 0; i < count; ++i) out[i] = raster_decode<F>(p + i * raster_format_bytes<F>);
}

// Row x..x+count-1 of row y. The dither matrix repeats every 4 pixels, so one row of 16
// thresholds serves every block of 16 pixels, and the inner loop reads it in order.
template <uint32_t F, bool Dither>
[[gnu::always_inline]] static inline void raster_encode_row(uint8_t* p, int x, int y, int count, const uint32_t* in) {
    if constexpr (raster_format_bytes<F> == 4) {
        for (int i = 0; i < count; ++i) {
            uint32_t v = raster_encode<F, Dither>(in[i], 0);
            std::memcpy(p + 4 * i, &v, 4);
        }
    } else {
        int thresholds[16];
        for (int j = 0; j < 16; ++j) thresholds[j] = RASTER_DITHER_4X4[y & 3][(x + j) & 3];
        for (int base = 0; base < count; base += 16) {
            int n = std::min(16, count - base);
            for (int j = 0; j < n; ++j) {
                uint16_t v = (uint16_t)raster_encode<F, Dither>(in[base + j], thresholds[j]);
                std::memcpy(p + 2 * (base + j), &v, 2);
            }
        }
    }
}

template <uint32_t F>
[[gnu::always_inline]] static inline void raster_encode_row(uint8_t* p, int x, int y, int count, const uint32_t* in,
                                     bool dither) {
    if (dither) raster_encode_row<F, true>(p, x, y, count, in);
    else raster_encode_row<F, false>(p, x, y, count, in);
}

RASTER_VECTOR_CLONES void raster_read_row(const RasterSurface* surface, int x, int y, int count,
                                          uint32_t* out) {
    const uint8_t* p = raster_pixel_address(surface, x, y);
    switch (surface->format) {
    case RASTER_FMT_A8R8G8B8: raster_decode_row<RASTER_FMT_A8R8G8B8>(p, count, out); return;
    case RASTER_FMT_X8R8G8B8: raster_decode_row<RASTER_FMT_X8R8G8B8>(p, count, out); return;
    case RASTER_FMT_R5G6B5:   raster_decode_row<RASTER_FMT_R5G6B5>(p, count, out); return;
    case RASTER_FMT_X1R5G5B5: raster_decode_row<RASTER_FMT_X1R5G5B5>(p, count, out); return;
    case RASTER_FMT_A4R4G4B4: raster_decode_row<RASTER_FMT_A4R4G4B4>(p, count, out); return;
    default: std::fill(out, out + count, 0u); return;
    }
}

RASTER_VECTOR_CLONES void raster_write_row(RasterSurface* surface, int x, int y, int count,
                                           const uint32_t* in, bool dither) {
    uint8_t* p = raster_pixel_address(surface, x, y);
    switch (surface->format) {
    case RASTER_FMT_A8R8G8B8: raster_encode_row<RASTER_FMT_A8R8G8B8>(p, x, y, count, in, dither); return;
    case RASTER_FMT_X8R8G8B8: raster_encode_row<RASTER_FMT_X8R8G8B8>(p, x, y, count, in, dither); return;
    case RASTER_FMT_R5G6B5:   raster_encode_row<RASTER_FMT_R5G6B5>(p, x, y, count, in, dither); return;
    case RASTER_FMT_X1R5G5B5: raster_encode_row<RASTER_FMT_X1R5G5B5>(p, x, y, count, in, dither); return;
    case RASTER_FMT_A4R4G4B4: raster_encode_row<RASTER_FMT_A4R4G4B4>(p, x, y, count, in, dither); return;
    default: return;
    }
}

// Texels are read one at a time: decoded directly, without the row loops' dispatch.
uint32_t raster_read_pixel(const RasterSurface* surface, int x, int y) {
    const uint8_t* p = raster_pixel_address(surface, x, y);
    switch (surface->format) {
    case RASTER_FMT_A8R8G8B8: return raster_decode<RASTER_FMT_A8R8G8B8>(p);
    case RASTER_FMT_X8R8G8B8: return raster_decode<RASTER_FMT_X8R8G8B8>(p);
    case RASTER_FMT_R5G6B5:   return raster_decode<RASTER_FMT_R5G6B5>(p);
    case RASTER_FMT_X1R5G5B5: return raster_decode<RASTER_FMT_X1R5G5B5>(p);
    case RASTER_FMT_A4R4G4B4: return raster_decode<RASTER_FMT_A4R4G4B4>(p);
    default: return 0;
    }
}

// The stored texels are gathered a block at a time, then decoded by the row loop.
template <uint32_t F>
[[gnu::always_inline]] static inline void raster_decode_texels(const RasterSurface* texture,
                                                               const int32_t* column, const int32_t* row,
                                                               int count, uint32_t* out) {
    constexpr int bytes = raster_format_bytes<F>;
    constexpr int block = 64;
    const uint8_t* base = (const uint8_t*)texture->pixels;
    uint8_t stored[block * bytes];
    for (int first = 0; first < count; first += block) {
        int n = std::min(block, count - first);
        for (int i = 0; i < n; ++i) std::memcpy(stored + i * bytes, base + row[first + i] + column[first + i], bytes);
        raster_decode_row<F>(stored, n, out + first);
    }
}

RASTER_VECTOR_CLONES void raster_read_texels(const RasterSurface* texture, const int32_t* column,
                                             const int32_t* row, int count, uint32_t* out) {
    switch (texture->format) {
    case RASTER_FMT_A8R8G8B8: raster_decode_texels<RASTER_FMT_A8R8G8B8>(texture, column, row, count, out); return;
    case RASTER_FMT_X8R8G8B8: raster_decode_texels<RASTER_FMT_X8R8G8B8>(texture, column, row, count, out); return;
    case RASTER_FMT_R5G6B5:   raster_decode_texels<RASTER_FMT_R5G6B5>(texture, column, row, count, out); return;
    case RASTER_FMT_A4R4G4B4: raster_decode_texels<RASTER_FMT_A4R4G4B4>(texture, column, row, count, out); return;
    default: std::fill(out, out + count, 0u); return;
    }
}

void raster_write_pixel(RasterSurface* surface, int x, int y, uint32_t argb, bool dither) {
    raster_write_row(surface, x, y, 1, &argb, dither);
}

// [SECTION] Samples

bool raster_samples_supported(int samples) {
    return samples == 1 || samples == 2 || samples == 4;
}

void raster_sample_offset(int samples, int sample, int* dx, int* dy) {
    static const int two[2][2] = {{-64, -64}, {64, 64}};
    static const int four[4][2] = {{-32, -96}, {96, -32}, {-96, 32}, {32, 96}};
    const int* offset = samples == 4 ? four[sample] : samples == 2 ? two[sample] : nullptr;
    *dx = offset ? offset[0] : 0;
    *dy = offset ? offset[1] : 0;
}

RasterSurface raster_sample_plane(const RasterSurface* surface, int sample) {
    RasterSurface plane = *surface;
    plane.pixels = (uint8_t*)surface->pixels + (std::ptrdiff_t)sample * surface->height * surface->pitch;
    plane.samples = 1;
    return plane;
}

// The rounded per-channel average of `Samples` rows of `count` pixels. Two channels at a
// time sit in the 16-bit halves of a word: the sums (at most 4 * 255 + 2) never carry
// into the next half, and the shift divides both at once.
template <int Samples>
[[gnu::always_inline]] static inline void raster_average_rows(const uint32_t* const* rows, int count,
                                                             uint32_t* out) {
    constexpr int shift = Samples == 4 ? 2 : 1;
    constexpr uint32_t half = (uint32_t)(Samples / 2) * 0x00010001u;
    const uint32_t* __restrict row[Samples];
    for (int s = 0; s < Samples; ++s) row[s] = rows[s];
    uint32_t* __restrict to = out;
    for (int i = 0; i < count; ++i) {
        uint32_t even = half, odd = half;   // blue and red; green and alpha
        for (int s = 0; s < Samples; ++s) {
            even += row[s][i] & 0x00FF00FFu;
            odd += (row[s][i] >> 8) & 0x00FF00FFu;
        }
        to[i] = ((even >> shift) & 0x00FF00FFu) | (((odd >> shift) & 0x00FF00FFu) << 8);
    }
}

RASTER_VECTOR_CLONES static void raster_average_rows(const uint32_t* const* rows, int samples, int count,
                                                     uint32_t* out) {
    if (samples == 4) raster_average_rows<4>(rows, count, out);
    else raster_average_rows<2>(rows, count, out);
}

void raster_resolve_row(const RasterSurface* surface, int x, int y, int count, uint32_t* out) {
    if (surface->samples <= 1) {
        raster_read_row(surface, x, y, count, out);
        return;
    }
    std::vector<uint32_t> samples((size_t)surface->samples * count);
    const uint32_t* rows[RASTER_MAX_SAMPLES];
    for (int s = 0; s < surface->samples; ++s) {
        RasterSurface plane = raster_sample_plane(surface, s);
        raster_read_row(&plane, x, y, count, &samples[(size_t)s * count]);
        rows[s] = &samples[(size_t)s * count];
    }
    raster_average_rows(rows, surface->samples, count, out);
}

// What a surface of `format` gives back after storing `argb` without dither.
static uint32_t raster_stored_color(uint32_t format, uint32_t argb) {
    uint32_t cell = 0;
    RasterSurface one = {&cell, 1, 1, 4, format};
    raster_write_pixel(&one, 0, 0, argb, false);
    return raster_read_pixel(&one, 0, 0);
}

int raster_depth_bits(uint32_t format) {
    switch (format) {
    case RASTER_FMT_D16:
    case RASTER_FMT_D16_LOCKABLE:
        return 16;
    case RASTER_FMT_D24X8:
    case RASTER_FMT_D24S8:
        return 24;
    default:
        return 32;
    }
}

// Depth in the low `bits` of each value, whatever the layout in memory.
void raster_read_depth_row(const RasterSurface* surface, int x, int y, int count, uint32_t* out) {
    const uint8_t* p = raster_pixel_address(surface, x, y);
    switch (raster_depth_bits(surface->format)) {
    case 16:
        for (int i = 0; i < count; ++i) out[i] = raster_load16(p + 2 * i);
        return;
    case 24:
        for (int i = 0; i < count; ++i) out[i] = raster_load32(p + 4 * i) >> 8;
        return;
    default:
        for (int i = 0; i < count; ++i) out[i] = raster_load32(p + 4 * i);
        return;
    }
}

// Writes the depths of the pixels `keep` names (NULL: all); where the format has a stencil
// byte, it is kept.
// One loop per depth format, written for the pixels all kept or not: both vectorise.
template <int Bits>
[[gnu::always_inline]] static inline void raster_write_depth_row(uint8_t* p, int count, const uint32_t* depth,
                                                                 const uint8_t* keep) {
    for (int i = 0; i < count; ++i) {
        if (keep && !keep[i]) continue;
        if constexpr (Bits == 16) {
            uint16_t v = (uint16_t)depth[i];
            std::memcpy(p + 2 * i, &v, 2);
        } else {
            uint32_t v = Bits == 24 ? (depth[i] << 8) | (raster_load32(p + 4 * i) & 0xFF) : depth[i];
            std::memcpy(p + 4 * i, &v, 4);
        }
    }
}

RASTER_VECTOR_CLONES void raster_write_depth_row(RasterSurface* surface, int x, int y, int count,
                                                 const uint32_t* depth, const uint8_t* keep) {
    uint8_t* p = raster_pixel_address(surface, x, y);
    switch (raster_depth_bits(surface->format)) {
    case 16:
        if (keep) raster_write_depth_row<16>(p, count, depth, keep);
        else raster_write_depth_row<16>(p, count, depth, nullptr);
        return;
    case 24:
        if (keep) raster_write_depth_row<24>(p, count, depth, keep);
        else raster_write_depth_row<24>(p, count, depth, nullptr);
        return;
    default:
        if (keep) raster_write_depth_row<32>(p, count, depth, keep);
        else raster_write_depth_row<32>(p, count, depth, nullptr);
        return;
    }
}

uint32_t raster_read_depth(const RasterSurface* surface, int x, int y) {
    uint32_t depth;
    raster_read_depth_row(surface, x, y, 1, &depth);
    return depth;
}

void raster_write_depth(RasterSurface* surface, int x, int y, uint32_t depth) {
    raster_write_depth_row(surface, x, y, 1, &depth, nullptr);
}

// [SECTION] State

void raster_state_defaults(RasterState* state) {
    *state = RasterState{};
    state->zEnable = 0;
    state->zWriteEnable = 1;
    state->zFunc = 4;                              // LESSEQUAL
    state->srcBlend = RASTER_BLEND_ONE;
    state->destBlend = RASTER_BLEND_ZERO;
    state->blendOp = RASTER_BLENDOP_ADD;
    state->cullMode = 3;                           // CCW
    state->fillMode = 3;                           // SOLID
    state->shadeMode = 2;                          // GOURAUD
    state->clipping = 1;
    state->lighting = 1;
    state->textureFactor = 0xFFFFFFFFu;
    for (int i = 0; i < 2; ++i) {
        RasterStage& s = state->stage[i];
        s.colorOp = i == 0 ? RASTER_TOP_MODULATE : RASTER_TOP_DISABLE;
        s.colorArg1 = RASTER_TA_TEXTURE;
        s.colorArg2 = RASTER_TA_CURRENT;
        s.alphaOp = i == 0 ? RASTER_TOP_SELECTARG1 : RASTER_TOP_DISABLE;
        s.alphaArg1 = RASTER_TA_TEXTURE;
        s.alphaArg2 = RASTER_TA_CURRENT;
        s.addressU = RASTER_TADDRESS_WRAP;
        s.addressV = RASTER_TADDRESS_WRAP;
        s.magFilter = RASTER_TEXF_POINT;
        s.minFilter = RASTER_TEXF_POINT;
    }
}

static bool raster_op_supported(uint32_t op, uint32_t arg1, uint32_t arg2) {
    auto argOk = [](uint32_t arg) { return arg <= RASTER_TA_SPECULAR; };
    switch (op) {
    case RASTER_TOP_DISABLE:    return true;
    case RASTER_TOP_SELECTARG1: return argOk(arg1);
    case RASTER_TOP_SELECTARG2: return argOk(arg2);
    case RASTER_TOP_MODULATE:   return argOk(arg1) && argOk(arg2);
    default:                    return false;
    }
}

static bool raster_op_reads(uint32_t op, uint32_t arg1, uint32_t arg2, uint32_t arg) {
    switch (op) {
    case RASTER_TOP_SELECTARG1: return arg1 == arg;
    case RASTER_TOP_SELECTARG2: return arg2 == arg;
    case RASTER_TOP_MODULATE:   return arg1 == arg || arg2 == arg;
    default:                    return false;
    }
}

static bool raster_stage0_reads_texture(const RasterState* state) {
    const RasterStage& s = state->stage[0];
    if (s.colorOp == RASTER_TOP_DISABLE) return false;
    return raster_op_reads(s.colorOp, s.colorArg1, s.colorArg2, RASTER_TA_TEXTURE) ||
           raster_op_reads(s.alphaOp, s.alphaArg1, s.alphaArg2, RASTER_TA_TEXTURE);
}

bool raster_state_supported(const RasterState* state) {
    if (state->fillMode != 3) return false;
    if (state->shadeMode != 1 && state->shadeMode != 2) return false;
    if (state->cullMode < 1 || state->cullMode > 3) return false;
    if (state->zFunc < 1 || state->zFunc > 8) return false;
    if (state->alphaBlendEnable) {
        if (state->srcBlend < RASTER_BLEND_ZERO || state->srcBlend > RASTER_BLEND_BOTHINVSRCALPHA)
            return false;
        if (state->destBlend < RASTER_BLEND_ZERO || state->destBlend > RASTER_BLEND_BOTHINVSRCALPHA)
            return false;
        if (state->blendOp < RASTER_BLENDOP_ADD || state->blendOp > RASTER_BLENDOP_MAX) return false;
    }
    const RasterStage& s0 = state->stage[0];
    if (!raster_op_supported(s0.colorOp, s0.colorArg1, s0.colorArg2)) return false;
    if (s0.colorOp != RASTER_TOP_DISABLE &&
        !raster_op_supported(s0.alphaOp, s0.alphaArg1, s0.alphaArg2))
        return false;
    if (s0.colorOp != RASTER_TOP_DISABLE && state->stage[1].colorOp != RASTER_TOP_DISABLE)
        return false;
    if (raster_stage0_reads_texture(state) && state->texture) {
        if (!raster_format_is_texture(state->texture->format)) return false;
        if (state->texture->width <= 0 || state->texture->height <= 0) return false;
        for (uint32_t mode : {s0.addressU, s0.addressV})
            if (mode != RASTER_TADDRESS_WRAP && mode != RASTER_TADDRESS_CLAMP) return false;
        for (uint32_t filter : {s0.magFilter, s0.minFilter})
            if (filter != RASTER_TEXF_POINT && filter != RASTER_TEXF_LINEAR) return false;
    }
    return true;
}

// [SECTION] Triangle setup

// A vertex on its way through guard-band clipping; colours as doubles so that clipped
// vertices interpolate them, and whole numbers when nothing was clipped.
struct RasterClipVertex {
    double x, y, z, u, v;
    double color[8];              // diffuse a, r, g, b, then specular a, r, g, b
};

static RasterClipVertex raster_clip_vertex(const RasterVertex* v, const RasterVertex* flat,
                                           bool hasTexCoords) {
    RasterClipVertex c;
    c.x = v->x;
    c.y = v->y;
    c.z = v->z;
    c.u = hasTexCoords ? v->u : 0.0;
    c.v = hasTexCoords ? v->v : 0.0;
    for (int i = 0; i < 4; ++i) {
        c.color[i] = raster_channel(flat->diffuse, 24 - 8 * i);
        c.color[4 + i] = raster_channel(flat->specular, 24 - 8 * i);
    }
    return c;
}

static RasterClipVertex raster_clip_lerp(const RasterClipVertex& a, const RasterClipVertex& b,
                                         double t) {
    RasterClipVertex c;
    c.x = a.x + (b.x - a.x) * t;
    c.y = a.y + (b.y - a.y) * t;
    c.z = a.z + (b.z - a.z) * t;
    c.u = a.u + (b.u - a.u) * t;
    c.v = a.v + (b.v - a.v) * t;
    for (int i = 0; i < 8; ++i) c.color[i] = a.color[i] + (b.color[i] - a.color[i]) * t;
    return c;
}

static uint32_t raster_clip_color(const RasterClipVertex& c, int first) {
    int ch[4];
    for (int i = 0; i < 4; ++i) ch[i] = raster_saturate((int)std::floor(c.color[first + i] + 0.5));
    return raster_pack(ch[0], ch[1], ch[2], ch[3]);
}

static int raster_pixel_ceil(int64_t snapped) {
    return (int)-((-snapped) >> RASTER_SUBPIXEL_BITS);
}

static int raster_pixel_floor(int64_t snapped) {
    return (int)(snapped >> RASTER_SUBPIXEL_BITS);
}

// The triangle's pixel bounds inside the scissor; false when it meets no pixel centre.
static bool raster_triangle_bounds(const RasterDraw* draw, RasterTriangle* tri) {
    tri->minX = std::max(draw->clipX0, raster_pixel_ceil(std::min({tri->x[0], tri->x[1], tri->x[2]})));
    tri->minY = std::max(draw->clipY0, raster_pixel_ceil(std::min({tri->y[0], tri->y[1], tri->y[2]})));
    tri->maxX = std::min(draw->clipX1 - 1, raster_pixel_floor(std::max({tri->x[0], tri->x[1], tri->x[2]})));
    tri->maxY = std::min(draw->clipY1 - 1, raster_pixel_floor(std::max({tri->y[0], tri->y[1], tri->y[2]})));
    return tri->minX <= tri->maxX && tri->minY <= tri->maxY;
}

// Turns a set-up triangle into its copy for one sample: moved by minus the sample's
// offset, so that pixel centres meet it where the samples meet the triangle. The edges
// keep their slopes and fill rule; false when the copy covers no sample.
static bool raster_sample_triangle(const RasterDraw* draw, RasterTriangle* tri, int sample) {
    int dx, dy;
    raster_sample_offset(draw->samples, sample, &dx, &dy);
    for (int i = 0; i < 3; ++i) {
        tri->x[i] -= dx;
        tri->y[i] -= dy;
    }
    tri->edge[0] = raster_edge(tri->x[1], tri->y[1], tri->x[2], tri->y[2]);
    tri->edge[1] = raster_edge(tri->x[2], tri->y[2], tri->x[0], tri->y[0]);
    tri->edge[2] = raster_edge(tri->x[0], tri->y[0], tri->x[1], tri->y[1]);
    // a and b are whole multiples of 256, so the shift is exact.
    for (int i = 0; i < 3; ++i)
        tri->shadeShift[i] = (tri->edge[i].a * dx + tri->edge[i].b * dy) / RASTER_SUBPIXEL_ONE;
    tri->sample = sample;
    return raster_triangle_bounds(draw, tri);
}

// Snaps, culls and sets up one triangle inside the guard band, then rasterizes it.
static void raster_setup_triangle(const RasterDraw* draw, const RasterClipVertex* v0,
                                  const RasterClipVertex* v1, const RasterClipVertex* v2) {
    const RasterState* state = draw->state;
    const RasterClipVertex* v[3] = {v0, v1, v2};
    RasterTriangle tri;
    for (int i = 0; i < 3; ++i) {
        tri.x[i] = raster_snap(v[i]->x);
        tri.y[i] = raster_snap(v[i]->y);
    }
    int64_t area = raster_triangle_area(tri.x[0], tri.y[0], tri.x[1], tri.y[1], tri.x[2], tri.y[2]);
    if (area == 0) return;
    if (state->cullMode == 3 && area < 0) return;   // counter-clockwise on screen
    if (state->cullMode == 2 && area > 0) return;   // clockwise on screen
    if (area < 0) {
        std::swap(v[1], v[2]);
        std::swap(tri.x[1], tri.x[2]);
        std::swap(tri.y[1], tri.y[2]);
        area = -area;
    }
    tri.area = area;
    tri.edge[0] = raster_edge(tri.x[1], tri.y[1], tri.x[2], tri.y[2]);
    tri.edge[1] = raster_edge(tri.x[2], tri.y[2], tri.x[0], tri.y[0]);
    tri.edge[2] = raster_edge(tri.x[0], tri.y[0], tri.x[1], tri.y[1]);

    tri.sample = 0;
    for (int64_t& shift : tri.shadeShift) shift = 0;
    // A multisampled triangle may cover samples of pixels whose centres it misses: each
    // sample's copy finds its own bounds below.
    if (draw->samples == 1 && !raster_triangle_bounds(draw, &tri)) return;

    for (int i = 0; i < 3; ++i) {
        tri.diffuse[i] = raster_clip_color(*v[i], 0);
        tri.specular[i] = raster_clip_color(*v[i], 4);
        tri.z[i] = v[i]->z;
        tri.u[i] = v[i]->u;
        tri.v[i] = v[i]->v;
    }
    tri.constantDiffuse = tri.diffuse[0] == tri.diffuse[1] && tri.diffuse[0] == tri.diffuse[2];
    tri.constantSpecular = tri.specular[0] == tri.specular[1] && tri.specular[0] == tri.specular[2];

    tri.minify = false;
    if (draw->usesTexture && state->texture) {
        // Texels per pixel along x and y, from the gradients of the weights.
        double w = state->texture->width, h = state->texture->height;
        double dudx = 0, dvdx = 0, dudy = 0, dvdy = 0;
        for (int i = 0; i < 3; ++i) {
            dudx += (double)tri.edge[i].a * tri.u[i];
            dvdx += (double)tri.edge[i].a * tri.v[i];
            dudy += (double)tri.edge[i].b * tri.u[i];
            dvdy += (double)tri.edge[i].b * tri.v[i];
        }
        double a = (double)area;
        dudx = dudx / a * w;
        dvdx = dvdx / a * h;
        dudy = dudy / a * w;
        dvdy = dvdy / a * h;
        double rx = dudx * dudx + dvdx * dvdx;
        double ry = dudy * dudy + dvdy * dvdy;
        tri.minify = std::max(rx, ry) > 1.0;
    }

    // With constant colours and nothing sampled every pixel shades alike.
    tri.constantShade = tri.constantDiffuse && tri.constantSpecular && (!draw->usesTexture || !state->texture);
    if (tri.constantShade) tri.shade = raster_shade(draw, &tri, 1, 0, 0);

    raster_stats().triangles++;
    for (int sample = 0; sample < draw->samples; ++sample) {
        RasterTriangle copy = tri;
        if (draw->samples > 1 && !raster_sample_triangle(draw, &copy, sample)) continue;
        if (draw->batch) draw->batch->push_back(copy);
        else raster_reference_triangle(draw, &copy);
    }
}

// Clips the polygon to one side of the guard band (keeping x * sign <= limit on `axis`).
static int raster_clip_polygon(const RasterClipVertex* in, int count, RasterClipVertex* out,
                               int axis, double sign) {
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const RasterClipVertex& a = in[i];
        const RasterClipVertex& b = in[(i + 1) % count];
        double da = (axis == 0 ? a.x : a.y) * sign - RASTER_GUARD_BAND;
        double db = (axis == 0 ? b.x : b.y) * sign - RASTER_GUARD_BAND;
        if (da <= 0) out[n++] = a;
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
            // Always interpolate from the inside end, so that an edge shared by two
            // triangles is cut at the same point whichever way it runs.
            RasterClipVertex c = da < 0 ? raster_clip_lerp(a, b, da / (da - db))
                                        : raster_clip_lerp(b, a, db / (db - da));
            // Land exactly on the band so rounding never leaves the vertex outside it.
            if (axis == 0) c.x = sign * RASTER_GUARD_BAND;
            else c.y = sign * RASTER_GUARD_BAND;
            out[n++] = c;
        }
    }
    return n;
}

static bool raster_vertex_finite(const RasterVertex* v, bool hasTexCoords) {
    if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z) || !std::isfinite(v->rhw))
        return false;
    return !hasTexCoords || (std::isfinite(v->u) && std::isfinite(v->v));
}

// Clips a triangle that leaves the guard band, then sets up the polygon's fan.
static void raster_clip_and_setup(const RasterDraw* draw, const RasterClipVertex* poly) {
    // Each of the four sides adds at most one vertex: 3 + 4 = 7.
    RasterClipVertex bufA[8], bufB[8];
    std::copy(poly, poly + 3, bufA);
    int n = 3;
    n = raster_clip_polygon(bufA, n, bufB, 0, 1.0);
    n = raster_clip_polygon(bufB, n, bufA, 0, -1.0);
    n = raster_clip_polygon(bufA, n, bufB, 1, 1.0);
    n = raster_clip_polygon(bufB, n, bufA, 1, -1.0);
    for (int i = 1; i + 1 < n; ++i) raster_setup_triangle(draw, &bufA[0], &bufA[i], &bufA[i + 1]);
}

// The fast path draws its batch when it is this long, so a huge draw needs no huge buffer.
constexpr size_t RASTER_BATCH_TRIANGLES = 4096;

// Draws and empties the fast path's batch.
static void raster_draw_batch(const RasterDraw* draw) {
    if (!draw->batch || draw->batch->empty()) return;
    raster_fast_draw(draw, draw->batch->data(), (int)draw->batch->size());
    draw->batch->clear();
}

// Drops non-finite triangles, clips far-off ones to the guard band, sets up the rest.
// `flat` is the vertex whose colours flat shading gives the whole triangle.
static void raster_triangle(const RasterDraw* draw, const RasterVertex* a, const RasterVertex* b,
                            const RasterVertex* c, const RasterVertex* flat) {
    const RasterState* state = draw->state;
    bool tex = state->hasTexCoords;
    if (!raster_vertex_finite(a, tex) || !raster_vertex_finite(b, tex) || !raster_vertex_finite(c, tex))
        return;
    bool flatShade = state->shadeMode == 1;
    RasterClipVertex poly[3] = {raster_clip_vertex(a, flatShade ? flat : a, tex),
                                raster_clip_vertex(b, flatShade ? flat : b, tex),
                                raster_clip_vertex(c, flatShade ? flat : c, tex)};
    bool inside = true;
    for (const RasterClipVertex& p : poly)
        if (std::fabs(p.x) > RASTER_GUARD_BAND || std::fabs(p.y) > RASTER_GUARD_BAND) inside = false;
    if (inside) raster_setup_triangle(draw, &poly[0], &poly[1], &poly[2]);
    else raster_clip_and_setup(draw, poly);
    if (draw->batch && draw->batch->size() >= RASTER_BATCH_TRIANGLES) raster_draw_batch(draw);
}

// [SECTION] Drawing

// A scene is open on the buffer and it has the colour surface's size and samples.
static bool raster_scene_matches(const RasterSceneBuffer* scene, const RasterSurface* color) {
    return scene && scene->active && scene->width == color->width && scene->height == color->height &&
           scene->samples == color->samples;
}

static bool raster_prepare(RasterDraw* draw, RasterTarget* target, const RasterState* state) {
    RasterSurface* color = target->color;
    if (!color || !raster_format_is_color_target(color->format)) return false;
    if (!raster_state_supported(state)) return false;
    draw->state = state;
    draw->target = target;
    if (!raster_samples_supported(color->samples)) return false;
    RasterSceneBuffer* scene = target->scene;
    draw->sceneStore = raster_scene_matches(scene, color);
    draw->targetHasAlpha = color->format == RASTER_FMT_A8R8G8B8;
    RasterSurface* depth = target->depth;
    draw->depthTest = state->zEnable != 0 && depth && raster_format_is_depth(depth->format);
    if (draw->depthTest && depth->samples != color->samples) return false;
    draw->samples = color->samples;
    for (int sample = 0; sample < draw->samples; ++sample) {
        draw->colorPlane[sample] = raster_sample_plane(color, sample);
        if (draw->depthTest) draw->depthPlane[sample] = raster_sample_plane(depth, sample);
    }
    draw->depthBits = draw->depthTest ? raster_depth_bits(depth->format) : 0;
    draw->usesTexture = raster_stage0_reads_texture(state);
    draw->clipX0 = std::max(0, state->viewport.x);
    draw->clipY0 = std::max(0, state->viewport.y);
    int64_t x1 = (int64_t)state->viewport.x + state->viewport.width;
    int64_t y1 = (int64_t)state->viewport.y + state->viewport.height;
    x1 = std::min<int64_t>({x1, color->width, RASTER_MAX_EXTENT});
    y1 = std::min<int64_t>({y1, color->height, RASTER_MAX_EXTENT});
    if (draw->depthTest) {
        x1 = std::min<int64_t>(x1, depth->width);
        y1 = std::min<int64_t>(y1, depth->height);
    }
    draw->clipX1 = (int)x1;
    draw->clipY1 = (int)y1;
    return true;
}

bool raster_draw(RasterTarget* target, const RasterState* state, uint32_t primitiveType,
                 const RasterVertex* vertices, int vertexCount) {
    if (primitiveType < RASTER_PT_TRIANGLELIST || primitiveType > RASTER_PT_TRIANGLEFAN) return false;
    RasterDraw draw;
    if (!raster_prepare(&draw, target, state)) return false;
    if (draw.clipX0 >= draw.clipX1 || draw.clipY0 >= draw.clipY1) return true;
    // The fast path sets up a batch of triangles, then draws it on the workers.
    static std::vector<RasterTriangle> batch;
    draw.batch = target->reference ? nullptr : &batch;
    const RasterVertex* v = vertices;
    switch (primitiveType) {
    case RASTER_PT_TRIANGLELIST:
        for (int i = 0; i + 2 < vertexCount; i += 3) raster_triangle(&draw, &v[i], &v[i + 1], &v[i + 2], &v[i]);
        break;
    case RASTER_PT_TRIANGLESTRIP:
        // Every second triangle is reversed so that all keep the first one's winding.
        for (int k = 0; k + 2 < vertexCount; ++k) {
            if (k & 1) raster_triangle(&draw, &v[k + 1], &v[k], &v[k + 2], &v[k]);
            else raster_triangle(&draw, &v[k], &v[k + 1], &v[k + 2], &v[k]);
        }
        break;
    default:
        for (int k = 0; k + 2 < vertexCount; ++k) raster_triangle(&draw, &v[0], &v[k + 1], &v[k + 2], &v[k + 1]);
        break;
    }
    raster_draw_batch(&draw);
    return true;
}

// [SECTION] Clearing

static bool raster_clip_rect(const RasterRect* rect, int width, int height, int* x0, int* y0,
                             int* x1, int* y1) {
    if (!rect) {
        *x0 = 0;
        *y0 = 0;
        *x1 = width;
        *y1 = height;
    } else {
        *x0 = std::max(0, rect->x);
        *y0 = std::max(0, rect->y);
        *x1 = (int)std::min<int64_t>((int64_t)rect->x + rect->width, width);
        *y1 = (int)std::min<int64_t>((int64_t)rect->y + rect->height, height);
    }
    return *x0 < *x1 && *y0 < *y1;
}

// Passes over the scene buffer (the write-back, a clear's fill) run on the fast path's
// workers, a row of tiles each at a time, when they span `tileRows` rows of tiles; the
// reference path keeps to the calling thread.
static int raster_scene_workers(const RasterTarget* target, int tileRows) {
    return target->reference ? 1 : std::min(raster_threads(), tileRows);
}

// A clear's rectangle of the scene buffer, filled by rows of tiles.
struct RasterFillJob {
    RasterSceneBuffer* scene;
    int x0, y0, x1, y1;
    uint32_t value;
    int workers;
};

static void raster_fill_worker(void* context, int worker) {
    const RasterFillJob* job = static_cast<const RasterFillJob*>(context);
    RasterSceneBuffer* scene = job->scene;
    for (int y = job->y0; y < job->y1; ++y) {
        if ((y / RASTER_TILE_SIZE) % job->workers != worker) continue;
        for (int sample = 0; sample < scene->samples; ++sample)
            std::fill(raster_scene_pixel(scene, sample, job->x0, y), raster_scene_pixel(scene, sample, job->x1, y),
                      job->value);
    }
}

// Fills the rectangle of a one-sample colour surface with `color`, converted by truncation.
static void raster_fill_surface(RasterSurface* surface, int x0, int y0, int x1, int y1, uint32_t color) {
    // Without dither every pixel stores the same bits: encode once, double the copy along
    // the first row, then copy that row down.
    int bytes = raster_bytes_per_pixel(surface->format);
    raster_write_pixel(surface, x0, y0, color, false);
    uint8_t* first = raster_pixel_address(surface, x0, y0);
    size_t rowBytes = (size_t)(x1 - x0) * bytes;
    for (size_t done = bytes; done < rowBytes; done *= 2)
        std::memcpy(first + done, first, std::min(done, rowBytes - done));
    for (int y = y0 + 1; y < y1; ++y) std::memcpy(raster_pixel_address(surface, x0, y), first, rowBytes);
}

// Clears the rectangle of a one-sample depth surface: `keep` selects the bits of each
// 32-bit cell that stay, `set` the bits written; 16-bit cells take `value` when
// `clearDepth`.
static void raster_fill_depth(RasterSurface* depth, int x0, int y0, int x1, int y1, bool clearDepth,
                              uint32_t value, uint32_t keep, uint32_t set) {
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = raster_pixel_address(depth, x0, y);
        if (raster_depth_bits(depth->format) == 16) {
            uint16_t cell = (uint16_t)value;
            for (int x = 0; clearDepth && x < x1 - x0; ++x) std::memcpy(row + 2 * x, &cell, 2);
            continue;
        }
        for (int x = 0; x < x1 - x0; ++x) {
            uint32_t cell = (raster_load32(row + 4 * x) & keep) | set;
            std::memcpy(row + 4 * x, &cell, 4);
        }
    }
}

void raster_clear(RasterTarget* target, const RasterRect* rect, uint32_t flags, uint32_t color,
                  float z, uint32_t stencil) {
    int x0, y0, x1, y1;
    RasterSurface* surface = target->color;
    if ((flags & RASTER_CLEAR_TARGET) && surface && raster_format_is_color_target(surface->format) &&
        raster_clip_rect(rect, surface->width, surface->height, &x0, &y0, &x1, &y1)) {
        RasterSceneBuffer* scene = target->scene;
        if (raster_scene_matches(scene, surface)) {
            // Tiles the clear covers whole are not read from the target first.
            for (int ty = y0 / RASTER_TILE_SIZE; ty <= (y1 - 1) / RASTER_TILE_SIZE; ++ty) {
                for (int tx = x0 / RASTER_TILE_SIZE; tx <= (x1 - 1) / RASTER_TILE_SIZE; ++tx) {
                    bool whole = tx * RASTER_TILE_SIZE >= x0 && ty * RASTER_TILE_SIZE >= y0 &&
                                 std::min(scene->width, (tx + 1) * RASTER_TILE_SIZE) <= x1 &&
                                 std::min(scene->height, (ty + 1) * RASTER_TILE_SIZE) <= y1;
                    if (whole) scene->tileLoaded[(size_t)ty * scene->tilesX + tx] = 1;
                }
            }
            raster_scene_load_rect(target, x0, y0, x1, y1);
            RasterFillJob job = {scene, x0, y0, x1, y1, raster_stored_color(surface->format, color),
                                 raster_scene_workers(target, (y1 - 1) / RASTER_TILE_SIZE - y0 / RASTER_TILE_SIZE + 1)};
            raster_workers_run(job.workers, raster_fill_worker, &job);
        } else {
            for (int sample = 0; sample < surface->samples; ++sample) {
                RasterSurface plane = raster_sample_plane(surface, sample);
                raster_fill_surface(&plane, x0, y0, x1, y1, color);
            }
        }
    }
    RasterSurface* depth = target->depth;
    if ((flags & (RASTER_CLEAR_ZBUFFER | RASTER_CLEAR_STENCIL)) && depth &&
        raster_format_is_depth(depth->format) &&
        raster_clip_rect(rect, depth->width, depth->height, &x0, &y0, &x1, &y1)) {
        int bits = raster_depth_bits(depth->format);
        uint32_t value = raster_depth_value(z, bits);
        bool clearDepth = (flags & RASTER_CLEAR_ZBUFFER) != 0;
        bool clearStencil = (flags & RASTER_CLEAR_STENCIL) && depth->format == RASTER_FMT_D24S8;
        // A 32-bit cell becomes (cell & keep) | set: 24-bit depth sits above the stencil (or
        // unused) byte, which only a stencil clear changes.
        uint32_t keep = 0xFFFFFFFFu, set = 0;
        if (clearDepth) {
            keep = bits == 24 ? 0xFFu : 0u;
            set = bits == 24 ? value << 8 : value;
        }
        if (clearStencil) {
            keep &= ~0xFFu;
            set |= stencil & 0xFFu;
        }
        for (int sample = 0; sample < depth->samples; ++sample) {
            RasterSurface plane = raster_sample_plane(depth, sample);
            raster_fill_depth(&plane, x0, y0, x1, y1, clearDepth, value, keep, set);
        }
    }
}

// [SECTION] Scene buffer

void raster_scene_begin(RasterTarget* target) {
    RasterSceneBuffer* scene = target->scene;
    RasterSurface* color = target->color;
    if (!scene || !color || raster_bytes_per_pixel(color->format) != 2 ||
        !raster_format_is_color_target(color->format))
        return;
    bool sameSize = scene->width == color->width && scene->height == color->height &&
                    scene->samples == color->samples;
    if (scene->active && sameSize) return;   // already open: keep the work it holds
    if (!sameSize) {
        scene->width = color->width;
        scene->height = color->height;
        scene->samples = color->samples;
        scene->tilesX = (color->width + RASTER_TILE_SIZE - 1) / RASTER_TILE_SIZE;
        scene->tilesY = (color->height + RASTER_TILE_SIZE - 1) / RASTER_TILE_SIZE;
        scene->pixels.assign((size_t)scene->width * scene->height * scene->samples, 0);
    }
    scene->tileLoaded.assign((size_t)scene->tilesX * scene->tilesY, 0);
    scene->active = true;
}

void raster_scene_load_rect(RasterTarget* target, int x0, int y0, int x1, int y1) {
    RasterSceneBuffer* scene = target->scene;
    RasterSurface* color = target->color;
    for (int ty = y0 / RASTER_TILE_SIZE; ty <= (y1 - 1) / RASTER_TILE_SIZE; ++ty) {
        for (int tx = x0 / RASTER_TILE_SIZE; tx <= (x1 - 1) / RASTER_TILE_SIZE; ++tx) {
            uint8_t& loaded = scene->tileLoaded[(size_t)ty * scene->tilesX + tx];
            if (loaded) continue;
            loaded = 1;
            int xe = std::min(scene->width, (tx + 1) * RASTER_TILE_SIZE);
            int ye = std::min(scene->height, (ty + 1) * RASTER_TILE_SIZE);
            int xs = tx * RASTER_TILE_SIZE;
            for (int sample = 0; sample < scene->samples; ++sample) {
                RasterSurface plane = raster_sample_plane(color, sample);
                for (int y = ty * RASTER_TILE_SIZE; y < ye; ++y)
                    raster_read_row(&plane, xs, y, xe - xs, raster_scene_pixel(scene, sample, xs, y));
            }
        }
    }
}

struct RasterFlushJob {
    RasterTarget* target;
    bool dither;
    int workers;
};

// Writes `count` pixels of row y of the scene back; the samples are resolved at 8 bits
// per channel first and every sample of the target takes the resolved pixel.
static void raster_flush_row(RasterSurface* color, RasterSceneBuffer* scene, int x, int y, int count,
                             bool dither) {
    if (scene->samples == 1) {
        raster_write_row(color, x, y, count, raster_scene_pixel(scene, 0, x, y), dither);
        return;
    }
    uint32_t resolved[RASTER_TILE_SIZE];
    const uint32_t* rows[RASTER_MAX_SAMPLES];
    for (int sample = 0; sample < scene->samples; ++sample) rows[sample] = raster_scene_pixel(scene, sample, x, y);
    raster_average_rows(rows, scene->samples, count, resolved);
    raster_write_row(color, x, y, count, resolved, dither);
    // Every sample stores the same bits: encoded once, copied to the other planes.
    size_t rowBytes = (size_t)count * raster_bytes_per_pixel(color->format);
    for (int sample = 1; sample < scene->samples; ++sample) {
        RasterSurface plane = raster_sample_plane(color, sample);
        std::memcpy(raster_pixel_address(&plane, x, y), raster_pixel_address(color, x, y), rowBytes);
    }
}

static void raster_flush_worker(void* context, int worker) {
    const RasterFlushJob* job = static_cast<const RasterFlushJob*>(context);
    RasterSceneBuffer* scene = job->target->scene;
    for (int ty = worker; ty < scene->tilesY; ty += job->workers) {
        for (int tx = 0; tx < scene->tilesX; ++tx) {
            if (!scene->tileLoaded[(size_t)ty * scene->tilesX + tx]) continue;
            int xe = std::min(scene->width, (tx + 1) * RASTER_TILE_SIZE);
            int ye = std::min(scene->height, (ty + 1) * RASTER_TILE_SIZE);
            int xs = tx * RASTER_TILE_SIZE;
            for (int y = ty * RASTER_TILE_SIZE; y < ye; ++y)
                raster_flush_row(job->target->color, scene, xs, y, xe - xs, job->dither);
        }
    }
}

void raster_scene_flush(RasterTarget* target, bool dither) {
    RasterSceneBuffer* scene = target->scene;
    if (!scene || !scene->active) return;
    scene->active = false;
    RasterSurface* color = target->color;
    if (!color || color->width != scene->width || color->height != scene->height ||
        color->samples != scene->samples)
        return;
    RasterFlushJob job = {target, dither, raster_scene_workers(target, scene->tilesY)};
    raster_workers_run(job.workers, raster_flush_worker, &job);
}
