// Internal contract of the rasterizer: the record between triangle setup and
// rasterization, and the pixel store that makes one engine serve both precision policies.
#pragma once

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
