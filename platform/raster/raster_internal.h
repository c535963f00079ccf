// Internal contract of the rasterizer: the record between triangle setup and
// rasterization, and the pixel store that makes one engine serve both precision policies.
#pragma once

#include <algorithm>

#include "raster/raster.h"
#include "raster/raster_formulas.h"

// Marks a function whose loops are compiled for AVX-512, AVX2 and the x86-64 baseline
// (SSE2), the copy for the running processor being chosen as the program loads. Plain C++
// on other systems and compilers, and under the thread sanitizer, which cannot follow the
// load-time choice.
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_THREAD__)
#define RASTER_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define RASTER_VECTOR_CLONES
#endif

// Texture operations, arguments and filters, numbered as D3DTOP_*, D3DTA_* and D3DTEXF_*.
enum : uint32_t {
    RASTER_TOP_DISABLE = 1,
    RASTER_TOP_SELECTARG1 = 2,
    RASTER_TOP_SELECTARG2 = 3,
    RASTER_TOP_MODULATE = 4,
    RASTER_TA_DIFFUSE = 0,
    RASTER_TA_CURRENT = 1,
    RASTER_TA_TEXTURE = 2,
    RASTER_TA_TFACTOR = 3,
    RASTER_TA_SPECULAR = 4,
    RASTER_TEXF_POINT = 1,
    RASTER_TEXF_LINEAR = 2,
};

// What a draw needs besides its triangles, resolved once per draw.
struct RasterDraw {
    const RasterState* state;     // the caller's state, unchanged during the draw
    RasterTarget* target;
    bool sceneStore;              // true: pixels go to the scene buffer, else to the surface
    bool targetHasAlpha;          // false: the destination's alpha reads as 255
    bool depthTest;               // depth surface present and ZENABLE
    int depthBits;                // 16, 24 or 32
    bool usesTexture;             // stage 0 reads D3DTA_TEXTURE
    int clipX0, clipY0;           // scissor: first pixel inside
    int clipX1, clipY1;           // scissor: first pixel past the end
    int samples;                  // samples per pixel of the colour (and depth) surface
    RasterSurface colorPlane[RASTER_MAX_SAMPLES];   // one view per sample of the colour surface
    RasterSurface depthPlane[RASTER_MAX_SAMPLES];   // the same of the depth surface, if tested
    RasterSampleStore* store;     // the scene buffer's store when the scene is compact, else NULL
    std::vector<struct RasterTriangle>* batch;  // fast path: triangles set up, not yet drawn
};

// One triangle after setup, ready to rasterize. On a multisampled target each sample gets
// its own copy, moved by minus the sample's offset, so that its edge functions at pixel
// centres are the triangle's at that sample; subtracting `shadeShift` from them gives the
// weights at the pixel centre, where the colour is computed.
struct RasterTriangle {
    int64_t x[3], y[3];           // snapped positions, 1/256 pixel, winding made clockwise
    RasterEdge edge[3];           // edge[i] is opposite vertex i: its value is vertex i's weight
    int sample;                   // the sample plane this copy draws into (0 without multisampling)
    int copies;                   // on a triangle's first copy, its copies (itself included); else 0
    int64_t shadeShift[3];        // edge value at the sample minus that at the pixel centre
    int64_t area;                 // sum of the three weights anywhere (> 0)
    int minX, minY;               // pixel bounds inside the scissor, inclusive
    int maxX, maxY;
    uint32_t diffuse[3];          // per vertex (all equal under flat shading)
    uint32_t specular[3];
    bool constantDiffuse;         // all three diffuse colours equal: no interpolation needed
    bool constantSpecular;
    double z[3];                  // depth per vertex
    double u[3], v[3];            // texture coordinates per vertex
    bool minify;                  // more than one texel per pixel: MINFILTER, else MAGFILTER
    bool constantShade;           // colours constant and no texture read: shade is `shade`
    uint32_t shade;               // the colour every pixel gets before blending, if constant
};

// Runs the reference rasterizer over one set-up triangle.
void raster_reference_triangle(const RasterDraw* draw, const RasterTriangle* tri);

// Runs the fast rasterizer over a draw's set-up triangles, in order, on raster_threads()
// workers (the rows of tiles are dealt out between them); same bytes as the reference.
void raster_fast_draw(const RasterDraw* draw, const RasterTriangle* triangles, int count);

// The fast rasterizer over row of tiles `band` alone, on the calling worker (after the
// band's part of a pending clear); returns the fragments covered.
uint64_t raster_fast_draw_band(const RasterDraw* draw, const RasterTriangle* triangles, int count, int band);

// Whether a draw into a compact scene leaves it compact: no triangle's samples are decided
// by the depth test or the clip, which may part a pixel's samples anywhere.
bool raster_fast_keeps_store(const RasterDraw* draw, const RasterTriangle* triangles, int count);

// The first and last rows of tiles that the triangles' pixel bounds meet (count > 0).
void raster_triangle_bands(const RasterTriangle* triangles, int count, int* firstBand, int* lastBand);

// Clears row of tiles `band` of the target's pending colour clear, if that band is still
// pending: the worker drawing the band calls it before the draw blends into it.
void raster_clear_pending_band(RasterTarget* target, int band);

// Runs job(context, worker, band) once for every row of tiles `band` from firstBand to
// lastBand, on up to `workers` workers at once (the caller is worker 0), and returns when
// every row is done. Passes over the target (clears, draws, the scene write-back) all share
// their rows this way. Worker w first takes its own rows, those with band % workers == w,
// in order: so a row of tiles stays in the cache of one core from pass to pass and from
// frame to frame (a row written by one core and then read by another is fetched from that
// core's cache, which costs more than the work on it). Then it takes rows nobody has begun,
// from the last one back, so that a worker on a slower or busier core does not hold the
// pass up. A helper that has not joined by the time every row is taken is not waited for:
// waking a sleeping thread can cost more than a small pass.
using RasterBandJob = void (*)(void* context, int worker, int band);
void raster_workers_run(int workers, int firstBand, int lastBand, RasterBandJob job, void* context);

// The colour pipeline, shared by both paths. raster_shade gives one pixel its colour
// (before blending) from its barycentric weights; it samples with raster_sample (opaque
// white when no texture is bound) and applies the stage, specular and fog with
// raster_combine.
uint32_t raster_shade(const RasterDraw* draw, const RasterTriangle* tri, int64_t w0,
                      int64_t w1, int64_t w2);
uint32_t raster_sample(const RasterState* state, bool minify, double u, double v);
uint32_t raster_combine(const RasterState* state, uint32_t diffuse, uint32_t specular,
                        uint32_t texel);

// Loads every not yet loaded tile of the scene buffer that meets the pixel rectangle
// (every sample of it).
void raster_scene_load_rect(RasterTarget* target, int x0, int y0, int x1, int y1);
// Every tile of the scene buffer's row of tiles `band` is loaded whole.
bool raster_scene_band_loaded(const RasterSceneBuffer* scene, int band);

// [SECTION] Multisampled colour (raster_samples.cpp)

// The surface has a state record and is uniform (see RasterSampleState).
bool raster_uniform(const RasterSurface* surface);
// Brings the planes of a uniform surface up to date and clears its uniform state, for work
// that changes samples one plane at a time.
void raster_leave_uniform(RasterSurface* surface);

// The scene buffer's store (see RasterSampleStore); `plane0` is the buffer's plane 0.
// Sizes the store for a buffer with every piece uniform.
void raster_store_reset(RasterSampleStore* store, int width, int height, int samples);

inline bool raster_store_is_split(const RasterSampleStore* store, int y, int piece) {
    return store->split[(size_t)y * store->wordsPerRow + piece / 64] >> (piece % 64) & 1u;
}

// The first split piece of row y from `piece` on, or pieceEnd when none is before it.
inline int raster_store_next_split(const RasterSampleStore* store, int y, int piece, int pieceEnd) {
    const uint64_t* words = &store->split[(size_t)y * store->wordsPerRow];
    while (piece < pieceEnd) {
        uint64_t bits = words[piece / 64] >> (piece % 64);
        if (bits) return std::min(pieceEnd, piece + __builtin_ctzll(bits));
        piece = (piece / 64 + 1) * 64;
    }
    return pieceEnd;
}

// Where a store's slots lie, read once for a run of pixel work (whose writes the compiler
// must otherwise assume may change the store's own fields).
struct RasterSlotMap {
    uint32_t* const* bandPool;    // the store's per-band regions
    const uint32_t* slot;         // the store's per-piece slot numbers
    uint32_t* pending;            // the store's per-piece colours still to add
    size_t slotPixels;            // (samples - 1) * RASTER_SAMPLE_PIECE
    int pieceStride;
};

inline RasterSlotMap raster_store_slots(RasterSampleStore* store) {
    return RasterSlotMap{store->bandPool.data(), store->slot.data(), store->pending.data(),
                         (size_t)(store->samples - 1) * RASTER_SAMPLE_PIECE, store->pieceStride};
}

// Sample `sample` (1..) of a split piece: its pixels, one after the other. The samples of
// a slot follow each other, so a slot is one run of (samples - 1) * RASTER_SAMPLE_PIECE pixels.
inline uint32_t* raster_slot_sample(const RasterSlotMap& map, int y, int piece, int sample) {
    uint32_t slot = map.slot[(size_t)y * map.pieceStride + piece];
    return map.bandPool[y / RASTER_TILE_SIZE] + (slot - 1) * map.slotPixels +
           (size_t)(sample - 1) * RASTER_SAMPLE_PIECE;
}

inline uint32_t* raster_store_sample(RasterSampleStore* store, int y, int piece, int sample) {
    return raster_slot_sample(raster_store_slots(store), y, piece, sample);
}

// Adds the split piece's pending colour to its slot, before work that does not commute with
// the addition: a clear, a draw other than a constant added, the resolve, copies to planes.
void raster_slot_take_pending(const RasterSlotMap& map, int y, int piece);

// Splits a uniform piece: every sample takes plane 0's pixels.
void raster_store_split(RasterSampleStore* store, const uint32_t* plane0, int y, int piece);
// Splits every uniform piece that holds one of the pixels x0..x1 of row y.
inline void raster_store_split_run(RasterSampleStore* store, const uint32_t* plane0, int y, int x0, int x1) {
    if (x0 > x1) return;
    for (int piece = x0 / RASTER_SAMPLE_PIECE; piece <= x1 / RASTER_SAMPLE_PIECE; ++piece)
        if (!raster_store_is_split(store, y, piece)) raster_store_split(store, plane0, y, piece);
}
// After plane 0's rectangle was written with the same value at every sample (a clear): the
// pieces it covers become uniform, the others take its pixels in their slots.
void raster_store_written(RasterSampleStore* store, const uint32_t* plane0, int x0, int y0, int x1, int y1);
// Hands the slots of row of tiles `band` back when none of its pieces is split any more.
void raster_store_settle_band(RasterSampleStore* store, int band);
// Puts the slots of row of tiles `band`, while it has none, in worker `worker`'s region
// until raster_store_release_band. A band drawn and written back in one pass on the worker
// releases them at its end, so the next band the worker takes splits its pieces into
// slots still in that core's cache, not into its own region, last touched a frame ago.
void raster_store_borrow_slots(RasterSampleStore* store, int band, int worker);
// Makes every piece of row of tiles `band` uniform and hands its slots back, once the band
// is written back: its samples are not used again, and this frees them while they are in
// the cache rather than at the next scene's start.
void raster_store_release_band(RasterSampleStore* store, int band);
// Brings the records of the pieces of row of tiles `band` into the cache for writing (their
// split bits, slot numbers and pending colours): last touched a frame ago, they would
// otherwise be met out of order by a draw, each a miss of its own.
void raster_store_prefetch_pieces(const RasterSampleStore* store, int band);
// Brings the slots of row of tiles `band` into the cache. They lie in one run, in the
// order their pieces split; a pass over the band's rows would meet them out of order, each
// a miss of its own.
void raster_store_prefetch_band(const RasterSampleStore* store, int band);
// Replaces pixels x..x+count-1 of row y of plane 0 by their resolve (raster_resolve_row's
// average), for the write-back: the scene's samples are not used again.
void raster_store_resolve_in_place(RasterSampleStore* store, uint32_t* plane0, int x, int y, int count);
// Writes the samples of pixels x0..x1-1 of rows y0..y1-1 into the planes that follow plane 0.
void raster_store_expand(RasterSampleStore* store, uint32_t* planes, int x0, int y0, int x1, int y1);
// The rounded per-channel average of `Samples` rows of `count` pixels. Two channels at a
// time sit in the 16-bit halves of a word: the sums (at most 4 * 255 + 2) never carry
// into the next half, and the shift divides both at once.
template <int Samples>
[[gnu::always_inline]] inline void raster_average_rows(const uint32_t* const* rows, int count, uint32_t* out) {
    static_assert(Samples == 2 || Samples == 4);
    constexpr int shift = Samples == 4 ? 2 : 1;
    constexpr uint32_t half = (uint32_t)(Samples / 2) * 0x00010001u;
    // One named pointer per sample: a loop over an array of them stays scalar.
    const uint32_t* __restrict r0 = rows[0];
    const uint32_t* __restrict r1 = rows[1];
    const uint32_t* __restrict r2 = rows[Samples == 4 ? 2 : 0];
    const uint32_t* __restrict r3 = rows[Samples == 4 ? 3 : 1];
    uint32_t* __restrict to = out;
    auto evens = [](uint32_t v) { return v & 0x00FF00FFu; };
    auto odds = [](uint32_t v) { return (v >> 8) & 0x00FF00FFu; };
    for (int i = 0; i < count; ++i) {
        uint32_t even = half + evens(r0[i]) + evens(r1[i]);   // blue and red
        uint32_t odd = half + odds(r0[i]) + odds(r1[i]);      // green and alpha
        if constexpr (Samples == 4) {
            even += evens(r2[i]) + evens(r3[i]);
            odd += odds(r2[i]) + odds(r3[i]);
        }
        to[i] = ((even >> shift) & 0x00FF00FFu) | (((odd >> shift) & 0x00FF00FFu) << 8);
    }
}

// The rounded per-channel average of `samples` rows of `count` pixels.
void raster_average_rows(const uint32_t* const* rows, int samples, int count, uint32_t* out);

// Puts the target's colour samples back into full planes (the scene buffer's and the
// surface's), for work done one plane at a time.
void raster_leave_store(RasterTarget* target);

// Pixel (x, y) of sample plane `sample` of the scene buffer.
inline uint32_t* raster_scene_pixel(RasterSceneBuffer* scene, int sample, int x, int y) {
    return &scene->pixels[((size_t)sample * scene->height + y) * scene->width + x];
}

// Adds `argb` to `count` pixels of row y of a 16-bit colour target from x on, each channel
// saturated, and stores them as raster_write_row would (the dither keyed to the pixel):
// ONE/ONE blending of a constant colour in one pass. False, writing nothing, for other formats.
bool raster_add_row(RasterSurface* surface, int x, int y, int count, uint32_t argb, bool dither);

// Texels of a texture as 0xAARRGGBB (like raster_read_pixel): texel i is the one at byte
// row[i] + column[i] from the first (its row times the pitch, its column times the bytes per
// texel; inside the texture, which holds fewer than 2^31 bytes).
void raster_read_texels(const RasterSurface* texture, const int32_t* column, const int32_t* row, int count,
                        uint32_t* out);

// Depth surfaces: bits of depth per format, and the depth value in the low bits
// (writing keeps a stencil byte where the format has one).
int raster_depth_bits(uint32_t format);
uint32_t raster_read_depth(const RasterSurface* surface, int x, int y);
void raster_write_depth(RasterSurface* surface, int x, int y, uint32_t depth);
// The same for `count` pixels of row y from x on; the write skips pixels whose keep[i] is 0
// (keep NULL: writes them all).
void raster_read_depth_row(const RasterSurface* surface, int x, int y, int count, uint32_t* out);
void raster_write_depth_row(RasterSurface* surface, int x, int y, int count, const uint32_t* depth,
                            const uint8_t* keep);
