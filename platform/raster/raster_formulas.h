// The rasterizer's arithmetic, defined once: every path (the scalar reference and any
// faster one) computes positions, coverage, interpolants, texels, blends and stored
// values through these functions, so they agree to the bit. The folder is compiled with
// -ffp-contract=off, so the few floating-point expressions round the same everywhere.
#pragma once

#include <cmath>
#include <cstdint>

// [SECTION] Positions and coverage

constexpr int RASTER_SUBPIXEL_BITS = 8;                  // positions snap to 1/256 pixel
constexpr int64_t RASTER_SUBPIXEL_ONE = 1 << RASTER_SUBPIXEL_BITS;
constexpr double RASTER_GUARD_BAND = 32768.0;            // |x|, |y| beyond this are clipped first
constexpr int RASTER_MAX_EXTENT = 32768;                 // pixels drawn per axis at most
constexpr int RASTER_TILE_SIZE = 32;                     // tile renderer's tile, pixels

// Inside the guard band snapped positions need 24 bits, edge values and areas under 2^50,
// and colour numerators under 2^60: all exact in int64_t, and weights exact in a double.

// A screen coordinate in 1/256 pixel, rounded to nearest (halves up). Callers have
// already clipped the value to the guard band, so the result fits easily.
inline int64_t raster_snap(double coordinate) {
    return (int64_t)std::floor(coordinate * (double)RASTER_SUBPIXEL_ONE + 0.5);
}

// The edge function of the directed edge (x0, y0) -> (x1, y1) in snapped units, as
// E(px, py) = a * px + b * py + c for the pixel centre (px, py) in whole pixels. For a
// triangle wound with positive raster_triangle_area, E >= 0 inside.
struct RasterEdge {
    int64_t a, b, c;          // coefficients in snapped units times pixels
    int64_t bias;             // 0 on top and left edges, 1 on the others
};

inline RasterEdge raster_edge(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    int64_t dx = x1 - x0;
    int64_t dy = y1 - y0;
    RasterEdge e;
    e.a = -dy * RASTER_SUBPIXEL_ONE;
    e.b = dx * RASTER_SUBPIXEL_ONE;
    e.c = dy * x0 - dx * y0;
    // With y pointing down and this winding, the interior lies to the right of the edge
    // direction: a top edge runs exactly horizontally to the right, a left edge upwards.
    bool topLeft = (dy < 0) || (dy == 0 && dx > 0);
    e.bias = topLeft ? 0 : 1;
    return e;
}

inline int64_t raster_edge_eval(const RasterEdge& e, int px, int py) {
    return e.a * px + e.b * py + e.c;
}

// A centre on an edge belongs to the triangle only for top and left edges.
inline bool raster_edge_inside(const RasterEdge& e, int64_t value) {
    return value - e.bias >= 0;
}

// Narrows [*x0, *x1] on row py to the pixels the edge may accept, widened by one pixel
// on each side (the caller still tests every centre; the margin keeps this a pure skip).
inline void raster_edge_row_span(const RasterEdge& e, int py, int64_t* x0, int64_t* x1) {
    int64_t need = e.bias - (e.b * py + e.c);   // inside where a * px >= need
    if (e.a > 0) {
        int64_t lo = need / e.a - 1;
        if (lo > *x0) *x0 = lo;
    } else if (e.a < 0) {
        int64_t hi = need / e.a + 1;
        if (hi < *x1) *x1 = hi;
    } else if (need > 0) {
        *x1 = *x0 - 1;
    }
}

// floor(n / d) for d > 0, whatever the sign of n.
inline int64_t raster_floor_div(int64_t n, int64_t d) {
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// Twice the signed area in snapped units squared; positive when the vertices appear
// clockwise on screen (y down).
inline int64_t raster_triangle_area(int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                                    int64_t x2, int64_t y2) {
    return (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
}

// [SECTION] Interpolation

// A colour channel (0..255) at a pixel whose barycentric weights w0..w2 (the unbiased edge
// values) sum to `area`; rounded to nearest. Equal channels give that channel exactly.
// A weight is negative only at a pixel centre just outside the triangle (a multisampled
// edge pixel): the channel is then extrapolated and held to 0..255.
inline int raster_interp_channel(int64_t w0, int64_t w1, int64_t w2, int64_t area,
                                 int c0, int c1, int c2) {
    int64_t value = raster_floor_div(w0 * c0 + w1 * c1 + w2 * c2 + area / 2, area);
    return (int)(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Interpolates a whole 0xAARRGGBB colour channel by channel.
inline uint32_t raster_interp_color(int64_t w0, int64_t w1, int64_t w2, int64_t area,
                                    uint32_t c0, uint32_t c1, uint32_t c2) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int v = raster_interp_channel(w0, w1, w2, area, (int)(c0 >> shift) & 255,
                                      (int)(c1 >> shift) & 255, (int)(c2 >> shift) & 255);
        out |= (uint32_t)v << shift;
    }
    return out;
}

// A float attribute (depth, texture coordinate); the weights are exact in a double.
inline double raster_interp_float(int64_t w0, int64_t w1, int64_t w2, int64_t area,
                                  double a0, double a1, double a2) {
    return ((double)w0 * a0 + (double)w1 * a1 + (double)w2 * a2) / (double)area;
}

// [SECTION] Colour arithmetic at 8 bits per channel

// A non-negative sum of channel-times-factor products (each in 0..255) over 255, rounded
// to nearest.
inline int raster_div255(int sum) {
    return (sum + 127) / 255;
}

// a * b / 255 rounded to nearest, for channels and factors in 0..255.
inline int raster_mul255(int a, int b) {
    return raster_div255(a * b);
}

inline int raster_channel(uint32_t argb, int shift) {
    return (int)(argb >> shift) & 255;
}

// Two colours multiplied channel by channel, each product rounded as raster_mul255.
inline uint32_t raster_modulate(uint32_t a, uint32_t b) {
    uint32_t out = 0;
#pragma GCC unroll 4
    for (int shift = 0; shift < 32; shift += 8)
        out |= (uint32_t)raster_mul255(raster_channel(a, shift), raster_channel(b, shift)) << shift;
    return out;
}

inline uint32_t raster_pack(int a, int r, int g, int b) {
    return ((uint32_t)a << 24) | ((uint32_t)r << 16) | ((uint32_t)g << 8) | (uint32_t)b;
}

inline int raster_saturate(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// [SECTION] Texels

// A texture coordinate scaled to texels in 1/256 texel, floored; huge values are held
// at +-2^40 texels so nothing overflows. raster_texel_floor gives the same whole number
// as a double, so that span loops can convert it in a loop of their own.
inline double raster_texel_floor(double coordinate, int size) {
    double t = coordinate * (double)size * 256.0;
    const double limit = 1099511627776.0 * 256.0;
    t = t > limit ? limit : t;
    t = t < -limit ? -limit : t;
    return std::floor(t);
}

inline int64_t raster_texel_fixed(double coordinate, int size) {
    return (int64_t)raster_texel_floor(coordinate, size);
}

// The texel index of a point sample: floor(u * size).
inline int64_t raster_point_texel(int64_t fixed) {
    return fixed >> 8;
}

// Bilinear footprint: the texel left of (or above) the sample point u * size - 0.5, and
// the weight of the next texel in 1/256.
inline void raster_bilinear_texel(int64_t fixed, int64_t* first, int* weight) {
    int64_t t = fixed - 128;
    *first = t >> 8;
    *weight = (int)(t & 255);
}

// Texture address modes, numbered as D3DTADDRESS_*.
constexpr uint32_t RASTER_TADDRESS_WRAP = 1;
constexpr uint32_t RASTER_TADDRESS_CLAMP = 3;

inline int raster_address(int64_t index, int size, uint32_t mode) {
    if (mode == RASTER_TADDRESS_CLAMP) {
        return index < 0 ? 0 : (index >= size ? size - 1 : (int)index);
    }
    int64_t m = index % size;
    return (int)(m < 0 ? m + size : m);
}

// Mixes four texels with weights wu, wv in 1/256 (of the right and lower texels).
inline uint32_t raster_bilinear(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11,
                                int wu, int wv) {
    uint32_t out = 0;
#pragma GCC unroll 4
    for (int shift = 0; shift < 32; shift += 8) {
        int top = raster_channel(t00, shift) * (256 - wu) + raster_channel(t10, shift) * wu;
        int bottom = raster_channel(t01, shift) * (256 - wu) + raster_channel(t11, shift) * wu;
        int v = (top * (256 - wv) + bottom * wv + 32768) >> 16;
        out |= (uint32_t)v << shift;
    }
    return out;
}

// [SECTION] Blending

// Blend factors, numbered as D3DBLEND_*.
enum : uint32_t {
    RASTER_BLEND_ZERO = 1,
    RASTER_BLEND_ONE = 2,
    RASTER_BLEND_SRCCOLOR = 3,
    RASTER_BLEND_INVSRCCOLOR = 4,
    RASTER_BLEND_SRCALPHA = 5,
    RASTER_BLEND_INVSRCALPHA = 6,
    RASTER_BLEND_DESTALPHA = 7,
    RASTER_BLEND_INVDESTALPHA = 8,
    RASTER_BLEND_DESTCOLOR = 9,
    RASTER_BLEND_INVDESTCOLOR = 10,
    RASTER_BLEND_SRCALPHASAT = 11,
    RASTER_BLEND_BOTHSRCALPHA = 12,
    RASTER_BLEND_BOTHINVSRCALPHA = 13,
};

// Blend operations, numbered as D3DBLENDOP_*.
enum : uint32_t {
    RASTER_BLENDOP_ADD = 1,
    RASTER_BLENDOP_SUBTRACT = 2,
    RASTER_BLENDOP_REVSUBTRACT = 3,
    RASTER_BLENDOP_MIN = 4,
    RASTER_BLENDOP_MAX = 5,
};

// The factor (0..255) that `factor` gives the channel at `shift` (24 = alpha). The two
// BOTH* factors are resolved by the caller (they set the source and destination
// factors together) and arrive here as SRCALPHA / INVSRCALPHA.
inline int raster_blend_factor(uint32_t factor, uint32_t src, uint32_t dst, int shift) {
    int sa = raster_channel(src, 24);
    int da = raster_channel(dst, 24);
    switch (factor) {
    case RASTER_BLEND_ZERO:         return 0;
    case RASTER_BLEND_ONE:          return 255;
    case RASTER_BLEND_SRCCOLOR:     return raster_channel(src, shift);
    case RASTER_BLEND_INVSRCCOLOR:  return 255 - raster_channel(src, shift);
    case RASTER_BLEND_SRCALPHA:     return sa;
    case RASTER_BLEND_INVSRCALPHA:  return 255 - sa;
    case RASTER_BLEND_DESTALPHA:    return da;
    case RASTER_BLEND_INVDESTALPHA: return 255 - da;
    case RASTER_BLEND_DESTCOLOR:    return raster_channel(dst, shift);
    case RASTER_BLEND_INVDESTCOLOR: return 255 - raster_channel(dst, shift);
    case RASTER_BLEND_SRCALPHASAT:  return shift == 24 ? 255 : (sa < 255 - da ? sa : 255 - da);
    default:                        return 0;
    }
}

// out = src * srcFactor (op) dst * dstFactor per channel, rounded once and saturated.
inline uint32_t raster_blend(uint32_t src, uint32_t dst, uint32_t srcBlend, uint32_t destBlend,
                             uint32_t blendOp) {
    if (srcBlend == RASTER_BLEND_BOTHSRCALPHA) {
        srcBlend = RASTER_BLEND_SRCALPHA;
        destBlend = RASTER_BLEND_INVSRCALPHA;
    } else if (srcBlend == RASTER_BLEND_BOTHINVSRCALPHA) {
        srcBlend = RASTER_BLEND_INVSRCALPHA;
        destBlend = RASTER_BLEND_SRCALPHA;
    }
    uint32_t out = 0;
    if (blendOp == RASTER_BLENDOP_ADD && srcBlend == RASTER_BLEND_ONE && destBlend == RASTER_BLEND_ONE) {
        // Additive blending: (s * 255 + d * 255 + 127) / 255 is exactly s + d.
        for (int shift = 0; shift < 32; shift += 8)
            out |= (uint32_t)raster_saturate(raster_channel(src, shift) + raster_channel(dst, shift)) << shift;
        return out;
    }
    for (int shift = 0; shift < 32; shift += 8) {
        int s = raster_channel(src, shift);
        int d = raster_channel(dst, shift);
        int v;
        if (blendOp == RASTER_BLENDOP_MIN) {
            v = s < d ? s : d;
        } else if (blendOp == RASTER_BLENDOP_MAX) {
            v = s > d ? s : d;
        } else {
            int sf = s * raster_blend_factor(srcBlend, src, dst, shift);
            int df = d * raster_blend_factor(destBlend, src, dst, shift);
            int sum = blendOp == RASTER_BLENDOP_SUBTRACT      ? sf - df
                      : blendOp == RASTER_BLENDOP_REVSUBTRACT ? df - sf
                                                              : sf + df;
            v = sum <= 0 ? 0 : raster_saturate(raster_div255(sum));
        }
        out |= (uint32_t)v << shift;
    }
    return out;
}

// [SECTION] Stored precision

// Widens a channel of `bits` (4, 5 or 6) to 8 bits by bit replication: 5 -> (c << 3) | (c >> 2).
inline int raster_widen(int c, int bits) {
    return (c << (8 - bits)) | (c >> (2 * bits - 8));
}

// The ordered 4x4 dither matrix, thresholds 0..15.
constexpr int RASTER_DITHER_4X4[4][4] = {
    {0, 8, 2, 10},
    {12, 4, 14, 6},
    {3, 11, 1, 9},
    {15, 7, 13, 5},
};

// Narrows an 8-bit channel to `bits`. Without dither: plain truncation. With dither: the
// value is first scaled onto the narrow format's steps (v - v >> bits, so that a value
// widened by bit replication lands exactly on a step and reads back unchanged however
// often it is re-stored), then the pixel's threshold, a fraction of one step, is added
// and the sum truncated.
// raster_narrow_dithered is that dithered step, given the pixel's entry of the matrix (0..15).
inline int raster_narrow_dithered(int v, int bits, int threshold) {
    int scaled = v - (v >> bits);
    return (scaled + (threshold >> (bits - 4))) >> (8 - bits);
}

inline int raster_narrow(int v, int bits, bool dither, int x, int y) {
    if (!dither) return v >> (8 - bits);
    return raster_narrow_dithered(v, bits, RASTER_DITHER_4X4[y & 3][x & 3]);
}

// [SECTION] Depth

// The largest depth value of `bits` (16, 24 or 32) bits.
inline double raster_depth_scale(int bits) {
    return (double)((bits == 32) ? 0xFFFFFFFFu : ((1u << bits) - 1u));
}

// A depth in 0..1 times `scale` (raster_depth_scale), rounded to nearest, as a whole
// double. The clamp has no branches (NaN gives 0), so that span loops vectorise it.
inline double raster_depth_rounded(double z, double scale) {
    z = z > 0.0 ? z : 0.0;
    z = z < 1.0 ? z : 1.0;
    return std::floor(z * scale + 0.5);
}

// A depth in 0..1 as an unsigned integer of `bits` (16, 24 or 32), rounded to nearest.
inline uint32_t raster_depth_value(double z, int bits) {
    return (uint32_t)raster_depth_rounded(z, raster_depth_scale(bits));
}

// Comparison functions, numbered as D3DCMP_*.
constexpr uint32_t RASTER_CMP_ALWAYS = 8;
inline bool raster_compare(uint32_t func, uint32_t value, uint32_t stored) {
    switch (func) {
    case 1: return false;             // NEVER
    case 2: return value < stored;    // LESS
    case 3: return value == stored;   // EQUAL
    case 4: return value <= stored;   // LESSEQUAL
    case 5: return value > stored;    // GREATER
    case 6: return value != stored;   // NOTEQUAL
    case 7: return value >= stored;   // GREATEREQUAL
    default: return true;             // ALWAYS
    }
}
