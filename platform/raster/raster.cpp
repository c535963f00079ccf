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
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "raster/raster_internal.h"

// [SECTION] Pixel formats

static RasterStats rasterStats;
static bool rasterTiming = false;
static thread_local int rasterCallDepth = 0;   // entry points running on this thread

RasterStats& raster_stats() {
    return rasterStats;
}

void raster_set_timing(bool on) {
    rasterTiming = on;
}

// Adds the wall time of an entry point to the stats while timing is on; an entry point
// called from another counts once.
class RasterCallTimer {
public:
    RasterCallTimer() : timed_(rasterTiming && rasterCallDepth == 0) {
        ++rasterCallDepth;
        if (timed_) start_ = std::chrono::steady_clock::now();
    }
    ~RasterCallTimer() {
        --rasterCallDepth;
        if (timed_)
            rasterStats.nanoseconds +=
                (uint64_t)std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_)
                    .count();
    }
    RasterCallTimer(const RasterCallTimer&) = delete;
    RasterCallTimer& operator=(const RasterCallTimer&) = delete;

private:
    bool timed_;
    std::chrono::steady_clock::time_point start_;
};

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
constexpr bool raster_is_16bit_target = F == RASTER_FMT_R5G6B5 || F == RASTER_FMT_X1R5G5B5;

// The row loops of the 16-bit colour targets work on whole 32-bit words, so that they
// vectorise without unpacking channels: each channel moves to its place with a mask and a
// shift, its bit replication being a second copy of its top bits.
template <uint32_t F>
[[gnu::always_inline]] static inline uint32_t raster_decode_word(uint32_t c) {
    if constexpr (F == RASTER_FMT_R5G6B5) {
        return 0xFF000000u | (c & 0xF800u) << 8 | (c & 0xE000u) << 3 | (c & 0x07E0u) << 5 |
               (c & 0x0600u) >> 1 | (c & 0x001Fu) << 3 | (c >> 2 & 7u);
    } else {
        static_assert(F == RASTER_FMT_X1R5G5B5);
        return 0xFF000000u | (c & 0x7C00u) << 9 | (c & 0x7000u) << 4 | (c & 0x03E0u) << 6 |
               (c & 0x0380u) << 1 | (c & 0x001Fu) << 3 | (c >> 2 & 7u);
    }
}

// The dither thresholds of one pixel as raster_narrow_dithered adds them, each in its
// channel's byte of a word.
template <uint32_t F>
constexpr uint32_t raster_threshold_word(int threshold) {
    uint32_t five = (uint32_t)threshold >> 1;
    uint32_t green = F == RASTER_FMT_R5G6B5 ? (uint32_t)threshold >> 2 : five;
    return five << 16 | green << 8 | five;
}

// Per row of the dither matrix, the threshold words of 16 pixels starting at any of the
// four columns: row[y & 3] + (x & 3) serves a run of 16 pixels from x on.
template <uint32_t F>
struct RasterThresholdRows {
    uint32_t row[4][16 + 3];
};

template <uint32_t F>
constexpr RasterThresholdRows<F> raster_threshold_rows() {
    RasterThresholdRows<F> rows = {};
    for (int y = 0; y < 4; ++y)
        for (int j = 0; j < 16 + 3; ++j) rows.row[y][j] = raster_threshold_word<F>(RASTER_DITHER_4X4[y][j & 3]);
    return rows;
}

template <uint32_t F>
constexpr RasterThresholdRows<F> rasterThresholdRows = raster_threshold_rows<F>();

// raster_encode of a 16-bit target on the whole word: with dither, every channel loses its
// own top bits (v - v >> bits) and gains its threshold; neither borrows nor carries across
// bytes, as the results stay within 0..255.
template <uint32_t F, bool Dither>
[[gnu::always_inline]] static inline uint32_t raster_encode_word(uint32_t argb, uint32_t thresholds) {
    uint32_t s = argb;
    if constexpr (Dither) {
        uint32_t top = F == RASTER_FMT_R5G6B5 ? (argb >> 5 & 0x00070007u) | (argb >> 6 & 0x00000300u)
                                              : argb >> 5 & 0x00070707u;
        s = argb - top + thresholds;
    }
    if constexpr (F == RASTER_FMT_R5G6B5) {
        return (s >> 8 & 0xF800u) | (s >> 5 & 0x07E0u) | (s >> 3 & 0x001Fu);
    } else {
        static_assert(F == RASTER_FMT_X1R5G5B5);
        return 0x8000u | (s >> 9 & 0x7C00u) | (s >> 6 & 0x03E0u) | (s >> 3 & 0x001Fu);
    }
}

// The 16-bit row loops convert blocks of 16 pixels; the last, partial block goes through
// a copy so that it is converted as a whole one.
template <uint32_t F>
[[gnu::always_inline]] static inline void raster_decode_row(const uint8_t* p, int count, uint32_t* out) {
    if constexpr (raster_is_16bit_target<F>) {
        auto block = [](const uint8_t* from, uint32_t* to) {
            for (int j = 0; j < 16; ++j) to[j] = raster_decode_word<F>(raster_load16(from + 2 * j));
        };
        int i = 0;
        for (; i + 16 <= count; i += 16) block(p + 2 * i, out + i);
        if (i < count) {
            uint8_t from[32] = {};
            uint32_t to[16];
            std::memcpy(from, p + 2 * i, (size_t)(count - i) * 2);
            block(from, to);
            std::memcpy(out + i, to, (size_t)(count - i) * 4);
        }
    } else {
        for (int i = 0; i < count; ++i) out[i] = raster_decode<F>(p + i * raster_format_bytes<F>);
    }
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
    } else if constexpr (raster_is_16bit_target<F>) {
        const uint32_t* thresholds = rasterThresholdRows<F>.row[y & 3] + (x & 3);
        auto block = [thresholds](const uint32_t* from, uint8_t* to) {
            for (int j = 0; j < 16; ++j) {
                uint16_t v = (uint16_t)raster_encode_word<F, Dither>(from[j], thresholds[j]);
                std::memcpy(to + 2 * j, &v, 2);
            }
        };
        int i = 0;
        for (; i + 16 <= count; i += 16) block(in + i, p + 2 * i);
        if (i < count) {
            uint32_t from[16] = {};
            uint8_t to[32];
            std::memcpy(from, in + i, (size_t)(count - i) * 4);
            block(from, to);
            std::memcpy(p + 2 * i, to, (size_t)(count - i) * 2);
        }
    } else {
        for (int i = 0; i < count; ++i) {
            uint16_t v = (uint16_t)raster_encode<F, Dither>(in[i], RASTER_DITHER_4X4[y & 3][(x + i) & 3]);
            std::memcpy(p + 2 * i, &v, 2);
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

// The dither threshold that raster_narrow_dithered adds to a 5-bit (row[0]) or 6-bit
// (row[1]) channel, per row of the matrix, for 32 pixels from any column:
// row[bits == 6][y & 3] + (x & 3) serves a run of 32 pixels from x on.
struct RasterChannelThresholds {
    uint16_t row[2][4][32 + 3];
};

constexpr RasterChannelThresholds raster_channel_thresholds() {
    RasterChannelThresholds t = {};
    for (int six = 0; six < 2; ++six)
        for (int y = 0; y < 4; ++y)
            for (int j = 0; j < 32 + 3; ++j) t.row[six][y][j] = (uint16_t)(RASTER_DITHER_4X4[y][j & 3] >> (1 + six));
    return t;
}

constexpr RasterChannelThresholds rasterChannelThresholds = raster_channel_thresholds();

// One Bits-wide channel of a stored pixel, widened, plus `add` (0..255) saturated, and
// narrowed again as raster_encode does. Every intermediate value fits a 16-bit lane.
template <int Bits, bool Dither>
[[gnu::always_inline]] static inline uint16_t raster_add_channel(uint16_t c, uint16_t add, uint16_t threshold) {
    uint16_t v = (uint16_t)(c << (8 - Bits) | c >> (2 * Bits - 8));
    uint16_t sum = std::min<uint16_t>((uint16_t)(v + add), 255);
    if constexpr (Dither) sum = (uint16_t)(sum - (sum >> Bits) + threshold);
    return (uint16_t)(sum >> (8 - Bits));
}

// The whole read, additive blend and store of a 16-bit colour target, fused so that a
// pixel never leaves its 16-bit lane: 32 pixels at a time share one block of thresholds,
// and the last, partial block goes through a copy so that it is converted as a whole one.
template <uint32_t F, bool Dither>
[[gnu::always_inline]] static inline void raster_add_row(uint8_t* p, int x, int y, int count, uint32_t argb) {
    constexpr bool six = F == RASTER_FMT_R5G6B5;
    constexpr int greenBits = six ? 6 : 5;
    constexpr int redShift = six ? 11 : 10;
    constexpr uint16_t unused = six ? 0 : 0x8000;
    const uint16_t addR = (uint16_t)raster_channel(argb, 16);
    const uint16_t addG = (uint16_t)raster_channel(argb, 8);
    const uint16_t addB = (uint16_t)raster_channel(argb, 0);
    const uint16_t* five = rasterChannelThresholds.row[0][y & 3] + (x & 3);
    const uint16_t* green = rasterChannelThresholds.row[six][y & 3] + (x & 3);
    auto block = [&](uint8_t* q) {
        for (int j = 0; j < 32; ++j) {
            uint16_t c;
            std::memcpy(&c, q + 2 * j, 2);
            uint16_t r = raster_add_channel<5, Dither>((uint16_t)(c >> redShift & 31), addR, five[j]);
            uint16_t g = raster_add_channel<greenBits, Dither>((uint16_t)(c >> 5 & ((1 << greenBits) - 1)), addG,
                                                               green[j]);
            uint16_t b = raster_add_channel<5, Dither>((uint16_t)(c & 31), addB, five[j]);
            c = (uint16_t)(unused | r << redShift | g << 5 | b);
            std::memcpy(q + 2 * j, &c, 2);
        }
    };
    int i = 0;
    for (; i + 32 <= count; i += 32) block(p + 2 * i);
    if (i < count) {
        uint8_t rest[64] = {};
        size_t bytes = (size_t)(count - i) * 2;
        std::memcpy(rest, p + 2 * i, bytes);
        block(rest);
        std::memcpy(p + 2 * i, rest, bytes);
    }
}

RASTER_VECTOR_CLONES bool raster_add_row(RasterSurface* surface, int x, int y, int count, uint32_t argb,
                                         bool dither) {
    uint8_t* p = raster_pixel_address(surface, x, y);
    switch (surface->format) {
    case RASTER_FMT_R5G6B5:
        if (dither) raster_add_row<RASTER_FMT_R5G6B5, true>(p, x, y, count, argb);
        else raster_add_row<RASTER_FMT_R5G6B5, false>(p, x, y, count, argb);
        return true;
    case RASTER_FMT_X1R5G5B5:
        if (dither) raster_add_row<RASTER_FMT_X1R5G5B5, true>(p, x, y, count, argb);
        else raster_add_row<RASTER_FMT_X1R5G5B5, false>(p, x, y, count, argb);
        return true;
    default:
        return false;
    }
}

// Single pixels (texels, the reference path's stores) go through the per-pixel
// definitions directly, without the row loops' dispatch; the row loops must match them.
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

template <uint32_t F>
static void raster_store_pixel(uint8_t* p, uint32_t argb, bool dither, int threshold) {
    uint32_t v = dither ? raster_encode<F, true>(argb, threshold) : raster_encode<F, false>(argb, threshold);
    if constexpr (raster_format_bytes<F> == 4) {
        std::memcpy(p, &v, 4);
    } else {
        uint16_t narrow = (uint16_t)v;
        std::memcpy(p, &narrow, 2);
    }
}

void raster_write_pixel(RasterSurface* surface, int x, int y, uint32_t argb, bool dither) {
    uint8_t* p = raster_pixel_address(surface, x, y);
    int threshold = RASTER_DITHER_4X4[y & 3][x & 3];
    switch (surface->format) {
    case RASTER_FMT_A8R8G8B8: raster_store_pixel<RASTER_FMT_A8R8G8B8>(p, argb, dither, threshold); return;
    case RASTER_FMT_X8R8G8B8: raster_store_pixel<RASTER_FMT_X8R8G8B8>(p, argb, dither, threshold); return;
    case RASTER_FMT_R5G6B5:   raster_store_pixel<RASTER_FMT_R5G6B5>(p, argb, dither, threshold); return;
    case RASTER_FMT_X1R5G5B5: raster_store_pixel<RASTER_FMT_X1R5G5B5>(p, argb, dither, threshold); return;
    case RASTER_FMT_A4R4G4B4: raster_store_pixel<RASTER_FMT_A4R4G4B4>(p, argb, dither, threshold); return;
    default: return;
    }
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

RASTER_VECTOR_CLONES void raster_average_rows(const uint32_t* const* rows, int samples, int count, uint32_t* out) {
    if (samples == 4) raster_average_rows<4>(rows, count, out);
    else raster_average_rows<2>(rows, count, out);
}

void raster_resolve_row(const RasterSurface* surface, int x, int y, int count, uint32_t* out) {
    if (surface->samples <= 1) {
        raster_read_row(surface, x, y, count, out);
        return;
    }
    if (raster_uniform(surface)) {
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

// Each channel rounded to the nearest whole number, held to 0..255. Channels lie between
// the vertices' own (0..255), far inside an int, so the floor is the truncation, less one
// where that rounded up: no library call per channel.
static uint32_t raster_clip_color(const RasterClipVertex& c, int first) {
    int ch[4];
    for (int i = 0; i < 4; ++i) {
        double rounded = c.color[first + i] + 0.5;
        int whole = (int)rounded;
        ch[i] = raster_saturate(whole - (rounded < whole));
    }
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
    tri.copies = 0;
    size_t first = draw->batch ? draw->batch->size() : 0;
    for (int sample = 0; sample < draw->samples; ++sample) {
        RasterTriangle copy = tri;
        if (draw->samples > 1 && !raster_sample_triangle(draw, &copy, sample)) continue;
        if (draw->batch) draw->batch->push_back(copy);
        else raster_reference_triangle(draw, &copy);
    }
    if (draw->batch && draw->batch->size() > first) (*draw->batch)[first].copies = (int)(draw->batch->size() - first);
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

void raster_leave_store(RasterTarget* target) {
    RasterSceneBuffer* scene = target->scene;
    if (scene && scene->compact) {
        // Only the tiles loaded hold the scene's pixels; the others are loaded into every
        // plane when the scene first meets them.
        for (int ty = 0; ty < scene->tilesY; ++ty)
            for (int tx = 0; tx < scene->tilesX; ++tx)
                if (scene->tileLoaded[(size_t)ty * scene->tilesX + tx])
                    raster_store_expand(&scene->store, scene->pixels.data(), tx * RASTER_TILE_SIZE,
                                        ty * RASTER_TILE_SIZE, std::min(scene->width, (tx + 1) * RASTER_TILE_SIZE),
                                        std::min(scene->height, (ty + 1) * RASTER_TILE_SIZE));
        scene->compact = false;
    }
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
    // The reference draws on planes, one sample at a time, and so does every draw straight
    // into the surface.
    if (target->reference) raster_leave_store(target);
    if (target->reference || !draw->sceneStore) raster_leave_uniform(color);
    draw->store = draw->sceneStore && scene->compact ? &scene->store : nullptr;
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

void raster_scene_settle(RasterTarget* target) {
    RasterCallTimer timer;
    RasterSceneBuffer* scene = target->scene;
    if (!scene || scene->held.empty()) return;
    RasterDraw draw = {};
    if (raster_prepare(&draw, target, &scene->heldState) && draw.sceneStore) {
        raster_fast_draw(&draw, scene->held.data(), (int)scene->held.size());
        scene->written = true;
    }
    scene->held.clear();
}

// Holds the draw back instead of drawing its batch (see RasterSceneBuffer): when it is a
// scene's only work and can be drawn straight into the target at the write-back, or when
// it keeps a compact scene compact, for the write-back to draw a row of tiles at a time.
static bool raster_scene_hold(const RasterDraw* draw, bool oneTriangle) {
    RasterSceneBuffer* scene = draw->target->scene;
    if (!draw->batch || draw->batch->empty() || !draw->sceneStore || (draw->usesTexture && draw->state->texture))
        return false;
    bool direct = !scene->written && oneTriangle && draw->batch->size() == 1 && draw->samples == 1 &&
                  draw->target->color->format == RASTER_FMT_R5G6B5;
    bool compact = draw->store && raster_fast_keeps_store(draw, draw->batch->data(), (int)draw->batch->size());
    if (!direct && !compact) return false;
    scene->heldState = *draw->state;
    scene->heldState.texture = nullptr;
    scene->held.swap(*draw->batch);
    return true;
}

bool raster_draw(RasterTarget* target, const RasterState* state, uint32_t primitiveType,
                 const RasterVertex* vertices, int vertexCount) {
    RasterCallTimer timer;
    if (primitiveType < RASTER_PT_TRIANGLELIST || primitiveType > RASTER_PT_TRIANGLEFAN) return false;
    RasterDraw draw;
    if (!raster_prepare(&draw, target, state)) return false;
    raster_scene_settle(target);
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
    bool oneTriangle = primitiveType == RASTER_PT_TRIANGLELIST ? vertexCount < 6 : vertexCount == 3;
    if (raster_scene_hold(&draw, oneTriangle)) return true;
    raster_draw_batch(&draw);
    if (draw.sceneStore) target->scene->written = true;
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

// Passes over the scene buffer (the write-back, a clear's fill) and a clear's fill of the
// colour surface run on the fast path's workers, a row of tiles each at a time; the
// reference path keeps to the calling thread.
static int raster_scene_workers(const RasterTarget* target) {
    return target->reference ? 1 : raster_threads();
}

// Fills pixels x0..x1-1 of rows y0..y1-1 of a one-sample colour surface with `color`,
// converted by truncation.
static void raster_fill_rect(RasterSurface* surface, int x0, int y0, int x1, int y1, uint32_t color) {
    // Without dither every pixel stores the same bits: encode once, then double the copy,
    // over the whole block when its rows follow one another in memory. Large copies are
    // made as whole cache lines, without reading the old contents first.
    int bytes = raster_bytes_per_pixel(surface->format);
    raster_write_pixel(surface, x0, y0, color, false);
    uint8_t* first = raster_pixel_address(surface, x0, y0);
    size_t rowBytes = (size_t)(x1 - x0) * bytes;
    bool contiguous = rowBytes == (size_t)surface->pitch;
    size_t fillBytes = contiguous ? rowBytes * (y1 - y0) : rowBytes;
    for (size_t done = bytes; done < fillBytes; done *= 2)
        std::memcpy(first + done, first, std::min(done, fillBytes - done));
    for (int y = y0 + 1; !contiguous && y < y1; ++y)
        std::memcpy(raster_pixel_address(surface, x0, y), first, rowBytes);
}

// Whether the scene buffer holds any tile of row of tiles `band`, whole or in part.
static bool raster_scene_holds_band(const RasterSceneBuffer* scene, int band) {
    size_t first = (size_t)band * scene->tilesX;
    for (int tx = 0; tx < scene->tilesX; ++tx)
        if (scene->tileLoaded[first + tx] || scene->rowsLoaded[first + tx]) return true;
    return false;
}

// Clears pixels xs..xe-1 of rows y0..y1-1 of `clear`: in the scene buffer when `scene` is
// given (its tiles are loaded first, but for those the clear covers whole, `whole`), else
// in every sample plane of the colour surface.
static void raster_clear_span(RasterTarget* target, const RasterPendingClear* clear, RasterSceneBuffer* scene,
                              int xs, int xe, int y0, int y1, bool whole) {
    if (xs >= xe) return;
    RasterSurface* surface = clear->surface;
    if (scene) {
        int band = y0 / RASTER_TILE_SIZE;
        if (whole)
            for (int tx = xs / RASTER_TILE_SIZE; tx <= (xe - 1) / RASTER_TILE_SIZE; ++tx)
                scene->tileLoaded[(size_t)band * scene->tilesX + tx] = 1;
        raster_scene_load_rect(target, xs, y0, xe, y1);
        uint32_t value = raster_stored_color(surface->format, clear->color);
        int planes = scene->compact ? 1 : scene->samples;
        for (int y = y0; y < y1; ++y)
            for (int sample = 0; sample < planes; ++sample)
                std::fill(raster_scene_pixel(scene, sample, xs, y), raster_scene_pixel(scene, sample, xe, y), value);
        if (scene->compact) raster_store_written(&scene->store, scene->pixels.data(), xs, y0, xe, y1);
        return;
    }
    for (int sample = 0; sample < (raster_uniform(surface) ? 1 : surface->samples); ++sample) {
        RasterSurface plane = raster_sample_plane(surface, sample);
        raster_fill_rect(&plane, xs, y0, xe, y1, clear->color);
    }
}

// Clears the rows of row of tiles `band` that `clear` covers, unless done already, with
// the bytes a clear at once leaves. A tile in a scene is written back whole, resolved when
// multisampled, and with the unused bit of X1R5G5B5 set: so the tiles a clear meets in
// part go into the scene exactly when the clear was made in it, as they did then. Tiles it
// covers whole come out the same either way (a colour stored without dither reads back as
// one that both write-backs store unchanged): they go into the scene when `intoScene`
// (a draw is about to blend into them) or when the scene holds part of the band already
// (its write-back would cover the surface), else onto the surface.
static void raster_clear_band(RasterTarget* target, RasterPendingClear* clear, int band, bool intoScene) {
    if (clear->bandCleared[band]) return;
    clear->bandCleared[band] = 1;
    int x0 = clear->x0, x1 = clear->x1;
    int y0 = std::max(clear->y0, band * RASTER_TILE_SIZE);
    int y1 = std::min(clear->y1, (band + 1) * RASTER_TILE_SIZE);
    if (y0 >= y1) return;
    RasterSurface* surface = clear->surface;
    RasterSceneBuffer* scene = raster_scene_matches(target->scene, surface) ? target->scene : nullptr;
    RasterSceneBuffer* wholeScene = scene && (intoScene || raster_scene_holds_band(scene, band)) ? scene : nullptr;
    RasterSceneBuffer* partScene = clear->inScene ? scene : nullptr;
    // The tiles covered whole lie between wholeX0 and wholeX1.
    int wholeX0 = x1, wholeX1 = x1;
    if (y0 == band * RASTER_TILE_SIZE && y1 == std::min(surface->height, (band + 1) * RASTER_TILE_SIZE)) {
        wholeX0 = std::min(x1, (x0 + RASTER_TILE_SIZE - 1) / RASTER_TILE_SIZE * RASTER_TILE_SIZE);
        wholeX1 = x1 == surface->width ? x1 : std::max(wholeX0, x1 / RASTER_TILE_SIZE * RASTER_TILE_SIZE);
    }
    raster_clear_span(target, clear, partScene, x0, wholeX0, y0, y1, false);
    raster_clear_span(target, clear, wholeScene, wholeX0, wholeX1, y0, y1, true);
    raster_clear_span(target, clear, partScene, wholeX1, x1, y0, y1, false);
    if (scene && scene->compact) raster_store_settle_band(&scene->store, band);
}

void raster_clear_pending_band(RasterTarget* target, int band) {
    RasterPendingClear* clear = target->pendingClear;
    if (!clear || !clear->surface) return;
    assert(clear->surface == target->color);
    // A multisampled scene on planes resolves every tile it holds at the write-back, four
    // planes of it at 4x: tiles the draw never touches are cheaper cleared on the surface.
    // A compact scene writes uniform pieces back as one plane.
    RasterSceneBuffer* scene = target->scene;
    raster_clear_band(target, clear, band, clear->surface->samples == 1 || (scene && scene->compact));
}

struct RasterClearJob {
    RasterTarget* target;
    RasterPendingClear* clear;
    bool intoScene;
};

static void raster_clear_worker(void* context, int, int band) {
    const RasterClearJob* job = static_cast<const RasterClearJob*>(context);
    raster_clear_band(job->target, job->clear, band, job->intoScene);
}

// Clears every band of `clear` not cleared yet, on the workers, and leaves nothing pending.
static void raster_clear_bands(RasterTarget* target, RasterPendingClear* clear, bool intoScene) {
    int firstBand = clear->y0 / RASTER_TILE_SIZE, lastBand = (clear->y1 - 1) / RASTER_TILE_SIZE;
    while (firstBand <= lastBand && clear->bandCleared[firstBand]) ++firstBand;
    while (lastBand >= firstBand && clear->bandCleared[lastBand]) --lastBand;
    if (firstBand <= lastBand) {
        RasterClearJob job = {target, clear, intoScene};
        raster_workers_run(raster_scene_workers(target), firstBand, lastBand, raster_clear_worker, &job);
    }
    clear->surface = nullptr;
}

void raster_finish_clear(RasterTarget* target) {
    RasterCallTimer timer;
    RasterPendingClear* clear = target->pendingClear;
    if (!clear || !clear->surface) return;
    assert(clear->surface == target->color);
    raster_clear_bands(target, clear, false);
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
    RasterCallTimer timer;
    raster_scene_settle(target);
    int x0, y0, x1, y1;
    RasterSurface* surface = target->color;
    if ((flags & RASTER_CLEAR_TARGET) && surface && raster_format_is_color_target(surface->format) &&
        raster_clip_rect(rect, surface->width, surface->height, &x0, &y0, &x1, &y1)) {
        if (target->reference) raster_leave_uniform(surface);
        // A pending clear is dropped where the new one covers it all: not a byte of it would
        // remain. The reference path clears at once.
        RasterPendingClear* pending = target->reference ? nullptr : target->pendingClear;
        if (pending && pending->surface) {
            bool covered = pending->surface == surface && x0 <= pending->x0 && y0 <= pending->y0 &&
                           x1 >= pending->x1 && y1 >= pending->y1;
            if (covered) pending->surface = nullptr;
            else raster_finish_clear(target);
        }
        RasterPendingClear now;
        RasterPendingClear* clear = pending ? pending : &now;
        clear->surface = surface;
        clear->x0 = x0;
        clear->y0 = y0;
        clear->x1 = x1;
        clear->y1 = y1;
        clear->color = color;
        clear->inScene = raster_scene_matches(target->scene, surface);
        clear->bandCleared.assign((size_t)(surface->height + RASTER_TILE_SIZE - 1) / RASTER_TILE_SIZE, 0);
        if (clear->inScene) target->scene->written = true;
        if (!pending) raster_clear_bands(target, clear, true);
        // Cleared whole at once, outside a scene, every sample is the same again.
        bool whole = x0 == 0 && y0 == 0 && x1 == surface->width && y1 == surface->height;
        if (!pending && !clear->inScene && whole && !target->reference && surface->sampleState)
            surface->sampleState->uniform = true;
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

RasterSceneBuffer::RasterSceneBuffer() = default;
RasterSceneBuffer::~RasterSceneBuffer() = default;
RasterSceneBuffer::RasterSceneBuffer(RasterSceneBuffer&&) noexcept = default;
RasterSceneBuffer& RasterSceneBuffer::operator=(RasterSceneBuffer&&) noexcept = default;

void raster_scene_begin(RasterTarget* target) {
    RasterCallTimer timer;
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
    if (target->reference) raster_leave_uniform(color);
    scene->compact = !target->reference && raster_uniform(color) && scene->samples > 1;
    if (scene->compact) raster_store_reset(&scene->store, scene->width, scene->height, scene->samples);
    scene->tileLoaded.assign((size_t)scene->tilesX * scene->tilesY, 0);
    scene->rowsLoaded.assign((size_t)scene->tilesX * scene->tilesY, 0);
    scene->active = true;
    scene->written = false;
    scene->held.clear();
}

// The reference path converts the scene's pixels one at a time by the per-pixel
// definitions, so that comparing the paths checks the fast one's row loops as well.
static void raster_scene_read_row(const RasterTarget* target, const RasterSurface* plane, int x, int y, int count,
                                  uint32_t* out) {
    if (!target->reference) {
        raster_read_row(plane, x, y, count, out);
        return;
    }
    for (int i = 0; i < count; ++i) out[i] = raster_read_pixel(plane, x + i, y);
}

static void raster_scene_write_row(const RasterTarget* target, int x, int y, int count, const uint32_t* in,
                                   bool dither) {
    if (!target->reference) {
        raster_write_row(target->color, x, y, count, in, dither);
        return;
    }
    for (int i = 0; i < count; ++i) raster_write_pixel(target->color, x + i, y, in[i], dither);
}

// Where row `row` of a tile stands in the scene: not in it, read into the buffer, or in a
// tile of the scene whose other rows only were read.
enum RasterTileRow : uint8_t { RASTER_ROW_ABSENT, RASTER_ROW_LOADED, RASTER_ROW_UNREAD };

static_assert(RASTER_TILE_SIZE <= 32, "the rows of a tile are the bits of a uint32_t");

static RasterTileRow raster_tile_row(const RasterSceneBuffer* scene, size_t tile, int row) {
    if (scene->tileLoaded[tile] || (scene->rowsLoaded[tile] >> row & 1u)) return RASTER_ROW_LOADED;
    return scene->rowsLoaded[tile] ? RASTER_ROW_UNREAD : RASTER_ROW_ABSENT;
}

// The first tile from `tx` on (up to `txEnd`, exclusive) in row of tiles ty whose row
// `row` stands otherwise than `state`: tiles tx..end-1 form a run converted in one call.
static int raster_tile_run_end(const RasterSceneBuffer* scene, int ty, int row, int tx, int txEnd,
                               RasterTileRow state) {
    size_t first = (size_t)ty * scene->tilesX;
    while (tx < txEnd && raster_tile_row(scene, first + tx, row) == state) ++tx;
    return tx;
}

// Loads whole tiles: the reference path's way, and that of multisampled scenes, whose
// write-back resolves every pixel of a tile.
static void raster_scene_load_tiles(RasterTarget* target, int x0, int y0, int x1, int y1) {
    RasterSceneBuffer* scene = target->scene;
    RasterSurface* color = target->color;
    for (int ty = y0 / RASTER_TILE_SIZE; ty <= (y1 - 1) / RASTER_TILE_SIZE; ++ty) {
        // Rows of tiles loaded already (once a clear or a draw went over them) are passed over at once.
        const uint8_t* row = &scene->tileLoaded[(size_t)ty * scene->tilesX];
        int txEnd = (x1 - 1) / RASTER_TILE_SIZE + 1;
        const void* notLoaded = std::memchr(row + x0 / RASTER_TILE_SIZE, 0, (size_t)(txEnd - x0 / RASTER_TILE_SIZE));
        if (!notLoaded) continue;
        for (int tx = (int)(static_cast<const uint8_t*>(notLoaded) - row); tx < txEnd; ++tx) {
            uint8_t& loaded = scene->tileLoaded[(size_t)ty * scene->tilesX + tx];
            if (loaded) continue;
            loaded = 1;
            int xe = std::min(scene->width, (tx + 1) * RASTER_TILE_SIZE);
            int ye = std::min(scene->height, (ty + 1) * RASTER_TILE_SIZE);
            int xs = tx * RASTER_TILE_SIZE;
            // A uniform target keeps its samples in plane 0.
            for (int sample = 0; sample < (scene->compact ? 1 : scene->samples); ++sample) {
                RasterSurface plane = raster_sample_plane(color, raster_uniform(color) ? 0 : sample);
                for (int y = ty * RASTER_TILE_SIZE; y < ye; ++y)
                    raster_scene_read_row(target, &plane, xs, y, xe - xs, raster_scene_pixel(scene, sample, xs, y));
            }
        }
    }
}

bool raster_scene_band_loaded(const RasterSceneBuffer* scene, int band) {
    return !std::memchr(&scene->tileLoaded[(size_t)band * scene->tilesX], 0, (size_t)scene->tilesX);
}

// The fast path on one sample loads only the rows of its tiles that the rectangle meets
// (their whole width): a triangle's spans read little more than they cover, each row just
// before it is blended. The write-back gives the same bytes as for whole tiles (see
// raster_flush_band).
void raster_scene_load_rect(RasterTarget* target, int x0, int y0, int x1, int y1) {
    RasterSceneBuffer* scene = target->scene;
    if (target->reference || scene->samples > 1) {
        raster_scene_load_tiles(target, x0, y0, x1, y1);
        return;
    }
    int txEnd = (x1 - 1) / RASTER_TILE_SIZE + 1;
    for (int y = y0; y < y1; ++y) {
        int ty = y / RASTER_TILE_SIZE, row = y % RASTER_TILE_SIZE;
        size_t first = (size_t)ty * scene->tilesX;
        for (int tx = x0 / RASTER_TILE_SIZE; tx < txEnd;) {
            // Tiles loaded whole (those a clear covered, mostly) are passed over a run at a time.
            const uint8_t* loaded = &scene->tileLoaded[first];
            const void* notWhole = std::memchr(loaded + tx, 0, (size_t)(txEnd - tx));
            if (!notWhole) break;
            tx = (int)(static_cast<const uint8_t*>(notWhole) - loaded);
            tx = raster_tile_run_end(scene, ty, row, tx, txEnd, RASTER_ROW_LOADED);
            int runEnd = tx;
            while (runEnd < txEnd && raster_tile_row(scene, first + runEnd, row) != RASTER_ROW_LOADED) {
                scene->rowsLoaded[first + runEnd] |= 1u << row;
                ++runEnd;
            }
            if (tx == runEnd) break;
            int xs = tx * RASTER_TILE_SIZE;
            int xe = std::min(scene->width, runEnd * RASTER_TILE_SIZE);
            raster_read_row(target->color, xs, y, xe - xs, raster_scene_pixel(scene, 0, xs, y));
            tx = runEnd;
        }
    }
}

struct RasterFlushJob {
    RasterTarget* target;
    bool dither;
    const RasterDraw* held;       // the scene's held draw, drawn into each row of tiles first, or NULL
    int heldFirstBand, heldLastBand;   // the rows of tiles it meets
    uint64_t fragments[RASTER_MAX_THREADS];   // per worker, of the held draw
};

// Writes `count` pixels of row y of the scene back; the samples are resolved at 8 bits
// per channel first and every sample of the target takes the resolved pixel.
static void raster_flush_row(const RasterTarget* target, int x, int y, int count, bool dither) {
    RasterSurface* color = target->color;
    RasterSceneBuffer* scene = target->scene;
    if (scene->samples == 1) {
        raster_scene_write_row(target, x, y, count, raster_scene_pixel(scene, 0, x, y), dither);
        return;
    }
    if (scene->compact) {
        raster_store_resolve_in_place(&scene->store, scene->pixels.data(), x, y, count);
        raster_scene_write_row(target, x, y, count, raster_scene_pixel(scene, 0, x, y), dither);
    } else {
        for (int done = 0; done < count; done += RASTER_TILE_SIZE) {
            int n = std::min(RASTER_TILE_SIZE, count - done);
            uint32_t resolved[RASTER_TILE_SIZE];
            const uint32_t* rows[RASTER_MAX_SAMPLES];
            for (int sample = 0; sample < scene->samples; ++sample)
                rows[sample] = raster_scene_pixel(scene, sample, x + done, y);
            raster_average_rows(rows, scene->samples, n, resolved);
            raster_scene_write_row(target, x + done, y, n, resolved, dither);
        }
    }
    // A uniform target takes the resolved pixels in plane 0 alone.
    if (raster_uniform(color)) return;
    // Every sample stores the same bits: encoded once, copied to the other planes.
    size_t rowBytes = (size_t)count * raster_bytes_per_pixel(color->format);
    for (int sample = 1; sample < scene->samples; ++sample) {
        RasterSurface plane = raster_sample_plane(color, sample);
        std::memcpy(raster_pixel_address(&plane, x, y), raster_pixel_address(color, x, y), rowBytes);
    }
}

// Writes row of tiles ty back. A row of a tile in the scene that was never read takes
// what loading and writing it back would have stored: the target's own bits on R5G6B5
// (widening by bit replication, then truncating or dithering, gives each channel back),
// the same with the unused bit set on X1R5G5B5.
static void raster_flush_band(const RasterTarget* target, int ty, bool dither) {
    RasterSceneBuffer* scene = target->scene;
    RasterSurface* color = target->color;
    // Only the tiles from the first to the last in the scene are looked at, row by row.
    size_t first = (size_t)ty * scene->tilesX;
    int txBegin = 0, txEnd = scene->tilesX;
    auto inScene = [scene, first](int tx) { return scene->tileLoaded[first + tx] || scene->rowsLoaded[first + tx]; };
    while (txBegin < txEnd && !inScene(txBegin)) ++txBegin;
    while (txEnd > txBegin && !inScene(txEnd - 1)) --txEnd;
    int ye = std::min(scene->height, (ty + 1) * RASTER_TILE_SIZE);
    for (int y = ty * RASTER_TILE_SIZE; y < ye && txBegin < txEnd; ++y) {
        int row = y - ty * RASTER_TILE_SIZE;
        for (int tx = txBegin; tx < txEnd;) {
            RasterTileRow state = raster_tile_row(scene, first + tx, row);
            int runEnd = raster_tile_run_end(scene, ty, row, tx, txEnd, state);
            int xs = tx * RASTER_TILE_SIZE;
            int count = std::min(scene->width, runEnd * RASTER_TILE_SIZE) - xs;
            if (state == RASTER_ROW_LOADED) {
                raster_flush_row(target, xs, y, count, dither);
            } else if (state == RASTER_ROW_UNREAD && color->format != RASTER_FMT_R5G6B5) {
                uint32_t pixels[RASTER_TILE_SIZE];
                for (int done = 0; done < count; done += RASTER_TILE_SIZE) {
                    int n = std::min(RASTER_TILE_SIZE, count - done);
                    raster_read_row(color, xs + done, y, n, pixels);
                    raster_write_row(color, xs + done, y, n, pixels, dither);
                }
            }
            tx = runEnd;
        }
    }
}

// Writes row of tiles `band` back, drawing the held draw into it first (its part of the
// pending clear done on the way, as a draw or raster_finish_clear would). A compact scene
// then hands back the band's slots.
static void raster_flush_worker(void* context, int worker, int band) {
    RasterFlushJob* job = static_cast<RasterFlushJob*>(context);
    RasterTarget* target = job->target;
    RasterSceneBuffer* scene = target->scene;
    if (job->held) {
        raster_store_borrow_slots(&scene->store, band, worker);
        const std::vector<RasterTriangle>& held = scene->held;
        if (band >= job->heldFirstBand && band <= job->heldLastBand)
            job->fragments[worker] += raster_fast_draw_band(job->held, held.data(), (int)held.size(), band);
        RasterPendingClear* clear = target->pendingClear;
        if (clear && clear->surface) raster_clear_band(target, clear, band, false);
    } else if (scene->compact) {
        raster_store_prefetch_band(&scene->store, band);
    }
    raster_flush_band(target, band, job->dither);
    if (scene->compact) raster_store_release_band(&scene->store, band);
}

// Draws a compact scene's held draw and writes the scene back, a row of tiles at a time, so
// that each row's samples are still in the cache when they are resolved. False, doing
// nothing, when the draw cannot be prepared again.
static bool raster_scene_flush_held(RasterTarget* target, bool dither) {
    RasterSceneBuffer* scene = target->scene;
    RasterDraw draw = {};
    if (!raster_prepare(&draw, target, &scene->heldState) || !draw.store) return false;
    RasterFlushJob job = {target, dither, &draw, 0, 0, {}};
    raster_triangle_bands(scene->held.data(), (int)scene->held.size(), &job.heldFirstBand, &job.heldLastBand);
    int workers = raster_scene_workers(target);
    raster_workers_run(workers, 0, scene->tilesY - 1, raster_flush_worker, &job);
    for (int w = 0; w < workers; ++w) raster_stats().fragments += job.fragments[w];
    raster_finish_clear(target);
    scene->held.clear();
    scene->active = false;
    return true;
}

void raster_scene_flush(RasterTarget* target, bool dither) {
    RasterCallTimer timer;
    RasterSceneBuffer* scene = target->scene;
    if (scene && scene->compact && !scene->held.empty() && target->color &&
        raster_scene_matches(scene, target->color)) {
        if (raster_scene_flush_held(target, dither)) return;
        raster_scene_settle(target);
    }
    raster_finish_clear(target);
    if (!scene || !scene->active) return;
    scene->active = false;
    RasterSurface* color = target->color;
    if (!color || color->width != scene->width || color->height != scene->height ||
        color->samples != scene->samples) {
        scene->held.clear();
        return;
    }
    if (!scene->held.empty()) {
        // The scene's only work: drawn as the immediate renderer would, dithered as the
        // write-back would have.
        RasterState state = scene->heldState;
        state.ditherEnable = dither;
        RasterDraw draw = {};
        if (raster_prepare(&draw, target, &state)) raster_fast_draw(&draw, scene->held.data(), (int)scene->held.size());
        scene->held.clear();
    }
    if (!scene->written) return;
    RasterFlushJob job = {target, dither, nullptr, 0, 0, {}};
    raster_workers_run(raster_scene_workers(target), 0, scene->tilesY - 1, raster_flush_worker, &job);
}
