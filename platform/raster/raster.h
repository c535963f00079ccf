// The CPU rasterizer: pre-transformed triangles into colour and depth surfaces.
//
// This header is independent of the Direct3D declarations. Every numeric state below
// (formats, render states, stage states, primitive types, clear flags) takes the
// Direct3D 8 value, so the device layer copies its state across without translation.
//
// Precision policy. A `RasterTarget` with a scene buffer is a tile renderer: between
// raster_scene_begin and raster_scene_flush every draw and clear is blended at 8 bits per
// channel into the buffer (each tile is loaded from the colour surface on first use, by
// bit replication), and the flush writes the loaded tiles back once, with truncation or
// the ordered 4x4 dither. Without a scene buffer (or outside a scene) it is an immediate
// renderer: every pixel is read from the colour surface, blended and written back at the
// surface's format at once. Both are the same engine; only the pixel store differs.
//
// Two paths draw the same bytes: the reference (RasterTarget::reference, for REF devices),
// plain scalar code one pixel centre at a time, and the fast path (HAL), which covers
// whole row spans, steps colours exactly, blends and stores spans with vector code chosen
// for the processor, and shares the rows of tiles out between raster_threads() workers.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct RasterSampleState;

// Pixel formats, numbered as D3DFORMAT.
enum RasterFormat : uint32_t {
    RASTER_FMT_UNKNOWN = 0,
    RASTER_FMT_A8R8G8B8 = 21,
    RASTER_FMT_X8R8G8B8 = 22,
    RASTER_FMT_R5G6B5 = 23,
    RASTER_FMT_X1R5G5B5 = 24,
    RASTER_FMT_A4R4G4B4 = 26,
    RASTER_FMT_D16_LOCKABLE = 70,
    RASTER_FMT_D32 = 71,
    RASTER_FMT_D24S8 = 75,
    RASTER_FMT_D24X8 = 77,
    RASTER_FMT_D16 = 80,
};

// Bytes per pixel of a format this rasterizer knows, 0 for any other value.
int raster_bytes_per_pixel(uint32_t format);
bool raster_format_is_color_target(uint32_t format);  // R5G6B5, X1R5G5B5, X8R8G8B8, A8R8G8B8
bool raster_format_is_texture(uint32_t format);       // A4R4G4B4, R5G6B5, X8R8G8B8, A8R8G8B8
bool raster_format_is_depth(uint32_t format);         // D16, D16_LOCKABLE, D24X8, D24S8, D32

// A view of pixel memory owned by the caller. A multisampled surface holds one plane of
// `height` rows per sample, one after the other: sample s of pixel (x, y) is the pixel
// (x, y + s * height) of the memory. A multisampled colour surface may carry a record of
// its samples (RasterSampleState) which lets the fast path keep them in plane 0 alone
// while they are all equal; readers of the other planes call raster_expand_samples first.
struct RasterSurface {
    void* pixels;             // first byte of row 0 of sample 0
    int width;                // pixels
    int height;               // pixels
    int pitch;                // bytes from one row to the next
    uint32_t format;          // RasterFormat value
    int samples = 1;          // 1, 2 or 4 (raster_samples_supported)
    RasterSampleState* sampleState = nullptr;   // NULL: every plane is always up to date
};

// Multisampling. Every sample of a pixel sits at a fixed offset from the pixel centre, in
// 1/256 pixel (the unit positions snap to), x then y:
//   2 samples, on the diagonal:  (-64, -64), (64, 64)
//   4 samples, a rotated grid:   (-32, -96), (96, -32), (-96, 32), (32, 96)
// A triangle covers a sample by the same edge functions and fill rule as a pixel centre;
// depth is interpolated and tested per sample. Colour is computed once per pixel, at its
// centre even where only some samples are covered (extrapolated there, each channel held
// to 0..255), and blended and stored per sample. The resolve is the box average of the
// samples at 8 bits per channel, rounded.
constexpr int RASTER_MAX_SAMPLES = 4;
bool raster_samples_supported(int samples);
// The offset of sample `sample` (0..samples-1), in 1/256 pixel from the pixel centre.
void raster_sample_offset(int samples, int sample, int* dx, int* dy);

// Plane `sample` of a surface, as a one-sample view of the same memory.
RasterSurface raster_sample_plane(const RasterSurface* surface, int sample);

// `count` resolved pixels of row y from x on, as 0xAARRGGBB: the rounded average of the
// samples as raster_read_row gives them (the pixels themselves on a one-sample surface).
void raster_resolve_row(const RasterSurface* surface, int x, int y, int count, uint32_t* out);

// The state of a multisampled colour surface's planes, kept by its owner beside its
// memory. While `uniform` is set, every sample of every pixel equals the pixel's sample 0
// and only plane 0 is kept up to date: clears and the tile renderer's write-back store
// one plane instead of all of them, and the resolve reads one. The fast path keeps it so;
// the first draw straight into the surface (the immediate renderer), or any work of the
// reference path, brings the planes up to date and clears it. A clear of the whole surface
// done at once sets it again.
struct RasterSampleState {
    bool uniform = false;
};

// Gives a multisampled colour surface its state record, with `uniform` set: its planes must
// hold equal samples (a newly zeroed surface does). No effect on other surfaces.
void raster_attach_sample_state(RasterSurface* surface, RasterSampleState* state);

// Brings planes 1.. of a uniform surface up to date, for readers of the planes outside the
// rasterizer (it stays uniform).
void raster_expand_samples(const RasterSurface* surface);

struct RasterRect {
    int x, y;                 // top-left pixel
    int width, height;        // pixels
};

// One vertex as the device fetched it from its stream (FVF already decoded).
struct RasterVertex {
    float x, y;               // screen pixels; pixel centres at integers
    float z;                  // depth, 0..1
    float rhw;                // 1/w
    uint32_t diffuse;         // 0xAARRGGBB; 0xFFFFFFFF when the format has none
    uint32_t specular;        // 0xAARRGGBB; 0 when the format has none
    float u, v;               // texture coordinate set 0; ignored without hasTexCoords
};

// Texture stage state, Direct3D values (D3DTOP_*, D3DTA_*, D3DTADDRESS_*, D3DTEXF_*).
struct RasterStage {
    uint32_t colorOp;
    uint32_t colorArg1;
    uint32_t colorArg2;
    uint32_t alphaOp;
    uint32_t alphaArg1;
    uint32_t alphaArg2;
    uint32_t addressU;
    uint32_t addressV;
    uint32_t magFilter;
    uint32_t minFilter;
};

// Everything a draw depends on, captured by value at draw time. Render states keep their
// Direct3D values (D3DZB_*, D3DCMP_*, D3DBLEND_*, D3DBLENDOP_*, D3DCULL_*, D3DFILL_*,
// D3DSHADE_*; booleans 0 or 1).
struct RasterState {
    uint32_t zEnable;            // D3DRS_ZENABLE (USEW acts as TRUE)
    uint32_t zWriteEnable;       // D3DRS_ZWRITEENABLE
    uint32_t zFunc;              // D3DRS_ZFUNC
    uint32_t alphaBlendEnable;   // D3DRS_ALPHABLENDENABLE
    uint32_t srcBlend;           // D3DRS_SRCBLEND
    uint32_t destBlend;          // D3DRS_DESTBLEND
    uint32_t blendOp;            // D3DRS_BLENDOP
    uint32_t cullMode;           // D3DRS_CULLMODE
    uint32_t fillMode;           // D3DRS_FILLMODE (only SOLID draws)
    uint32_t shadeMode;          // D3DRS_SHADEMODE
    uint32_t ditherEnable;       // D3DRS_DITHERENABLE: immediate writes to 16-bit targets
    uint32_t clipping;           // D3DRS_CLIPPING: TRUE drops pixels with depth outside 0..1
    uint32_t lighting;           // D3DRS_LIGHTING: no effect on pre-transformed vertices
    uint32_t fogEnable;          // D3DRS_FOGENABLE: vertex fog, factor = specular alpha
    uint32_t fogColor;           // D3DRS_FOGCOLOR
    uint32_t specularEnable;     // D3DRS_SPECULARENABLE: adds the specular colour
    uint32_t textureFactor;      // D3DRS_TEXTUREFACTOR, for D3DTA_TFACTOR
    RasterStage stage[2];        // stages 0 and 1 (stage 1 must be disabled)
    const RasterSurface* texture;  // stage-0 texture, NULL when none is bound
    RasterRect viewport;         // always scissors; clipped to the target as well
    bool hasTexCoords;           // vertices carry (u, v); otherwise (0, 0) is used
};

// Fills `state` with the Direct3D defaults (ZENABLE FALSE, viewport 0,0,0,0: set it).
void raster_state_defaults(RasterState* state);

// True when every state the draw would read is one this rasterizer implements.
bool raster_state_supported(const RasterState* state);

struct RasterTriangle;   // a triangle after setup, private to the rasterizer

// The samples of a multisampled scene buffer, kept compactly. Most pixels have every
// sample equal (all but those on a triangle's edges), so each row is cut into pieces of
// RASTER_SAMPLE_PIECE pixels: a uniform piece keeps its samples in plane 0 alone; a split
// piece keeps sample 0 in plane 0 and samples 1.. in a slot of its row of tiles' pool.
// Slots are handed out in the order pieces first split and kept by their piece until the
// whole row of tiles is uniform again, so the extra samples a scene works on lie together
// in memory instead of planes apart.
constexpr int RASTER_SAMPLE_PIECE = 16;   // pixels of a row that split together
// A count kept per row of tiles, each on its own cache line: the workers drawing
// neighbouring rows of tiles write theirs at once.
struct alignas(64) RasterBandCount {
    uint32_t value = 0;
};
struct RasterSampleStore {
    int width = 0;                    // pixels
    int height = 0;                   // pixels
    int samples = 0;                  // per pixel
    int piecesPerRow = 0;
    int wordsPerRow = 0;              // words of `split` per row
    // Entries per row of `slot` and `pending`: piecesPerRow rounded up to blocks of 16, so
    // that a block of a row's entries is worked on whole without reaching the next row.
    int pieceStride = 0;
    std::vector<uint64_t> split;      // per row, bit per piece: the piece is split
    std::vector<uint32_t> slot;       // per piece: its slot in its band's pool plus 1, 0 for none
    // Per piece: a colour that every pixel of its slot has yet to add, per channel saturated
    // (0: none; read only while the piece is split, and set to 0 when it splits). A constant
    // colour added to a whole split piece goes here instead of into the three cache lines of
    // its slot; the slot takes it before any work that does not commute with the addition.
    std::vector<uint32_t> pending;
    std::vector<RasterBandCount> used;   // per row of tiles: slots handed out
    // Room for one slot per piece of a row of tiles: a region per row of tiles, then one per
    // worker, which a row of tiles drawn and written back in one pass borrows (see
    // raster_store_borrow_slots).
    std::unique_ptr<uint32_t[]> pool;
    std::vector<uint32_t*> bandPool;  // per row of tiles: the region its slots are in
};

// The tile renderer's 8-bit-per-channel copy of the colour target. On a multisampled
// target it holds every sample (in `store` on the fast path over a uniform target, else in
// planes), and the write-back resolves them: each sample of the target
// then holds the resolved pixel.
//
// The fast path holds a draw that samples no texture back, until the next draw or clear
// puts it into the buffer (raster_scene_settle does too), in two cases:
// - the scene's first draw, while it is the scene's only work, when it is one triangle on
//   a one-sample R5G6B5 target: no pixel is blended twice then, so drawing it straight into
//   the target at the write-back, as the immediate renderer does (with the write-back's
//   dither), stores the same bytes without loading and storing the buffer;
// - any draw into a compact scene that keeps it compact: the write-back draws it into each
//   row of tiles just before writing the row back, so the row's samples are resolved while
//   they are still in the cache.
struct RasterSceneBuffer {
    std::vector<uint32_t> pixels;       // A8R8G8B8, width x height per sample, planes in order
    std::vector<uint8_t> tileLoaded;    // per tile: 1 once loaded whole from the target this scene
    std::vector<uint32_t> rowsLoaded;   // per tile not loaded whole: bit r once its row r is loaded
    int width = 0;                      // pixels
    int height = 0;                     // pixels
    int tilesX = 0;                     // tiles across
    int tilesY = 0;                     // tiles down
    int samples = 1;                    // planes in `pixels`
    RasterSampleStore store;            // the samples, while `compact`
    bool compact = false;               // the samples are in plane 0 and `store`, not in planes
    bool active = false;                // a scene is open: draws and clears go here
    bool written = false;               // a draw or clear went into `pixels` this scene
    RasterState heldState = {};         // the held draw's state, if `held` holds its triangles
    std::vector<RasterTriangle> held;   // the held draw's triangles, or nothing

    // Defined where RasterTriangle is complete.
    RasterSceneBuffer();
    ~RasterSceneBuffer();
    RasterSceneBuffer(RasterSceneBuffer&&) noexcept;
    RasterSceneBuffer& operator=(RasterSceneBuffer&&) noexcept;
};

// A colour clear the fast path keeps pending. A clear writes the whole target, and a draw
// reads and writes it again soon after: done at once, the clear's bytes leave the cache
// before the draw comes back to them. So raster_clear only records it, and each row of
// tiles is cleared by the worker drawing it just before the first draw that blends into it
// (into the scene buffer when a scene is open), the rest when raster_finish_clear or
// raster_scene_flush completes it. The caller keeps it beside its target, and must
// complete it (raster_finish_clear, or raster_scene_flush, which calls it) before anything
// else reads or writes the colour surface, replaces it in the target or releases it.
struct RasterPendingClear {
    RasterSurface* surface = nullptr;   // the colour surface being cleared; NULL: nothing pending
    int x0 = 0, y0 = 0;                 // first pixel cleared
    int x1 = 0, y1 = 0;                 // first pixel past the end
    uint32_t color = 0;                 // 0xAARRGGBB
    bool inScene = false;               // made while a scene was open on the surface
    std::vector<uint8_t> bandCleared;   // per row of tiles of the surface: 1 once cleared
};

struct RasterTarget {
    RasterSurface* color;         // R5G6B5, X1R5G5B5, X8R8G8B8 or A8R8G8B8
    RasterSurface* depth;         // depth/stencil surface or NULL
    RasterSceneBuffer* scene;     // NULL: immediate renderer; else the tile renderer's buffer
    bool reference = false;       // the scalar reference path (device type REF), else the fast one
    RasterPendingClear* pendingClear = nullptr;   // NULL, or on the reference path: clears at once
};

// Primitive types, numbered as D3DPRIMITIVETYPE.
enum : uint32_t {
    RASTER_PT_TRIANGLELIST = 4,
    RASTER_PT_TRIANGLESTRIP = 5,
    RASTER_PT_TRIANGLEFAN = 6,
};

// Clear flags, numbered as D3DCLEAR_*.
enum : uint32_t {
    RASTER_CLEAR_TARGET = 0x1,
    RASTER_CLEAR_ZBUFFER = 0x2,
    RASTER_CLEAR_STENCIL = 0x4,
};

// Draws `vertexCount` vertices as the given primitive type (list, strip or fan; a partial
// last triangle is ignored). Returns false, drawing nothing, when the state, the target or
// the texture uses something this rasterizer does not implement (a target whose colour
// and tested depth surfaces differ in sample count included).
bool raster_draw(RasterTarget* target, const RasterState* state, uint32_t primitiveType,
                 const RasterVertex* vertices, int vertexCount);

// Clears `rect` (NULL: the whole surface; always clipped to the surfaces) of the buffers
// named by `flags`: colour to `color` (0xAARRGGBB, converted by truncation), depth to `z`
// (0..1), stencil to `stencil`. The caller intersects rectangles with the viewport. With
// a RasterPendingClear in the target, the fast path keeps the colour clear pending: a
// pending clear whose rectangle the new one covers is dropped, any other completed first.
// Depth and stencil are cleared at once.
void raster_clear(RasterTarget* target, const RasterRect* rect, uint32_t flags,
                  uint32_t color, float z, uint32_t stencil);

// Completes the target's pending colour clear, if any: afterwards the colour surface holds
// exactly what clearing it at once would have left there.
void raster_finish_clear(RasterTarget* target);

// Opens a scene on a tile renderer (no effect without a scene buffer, on 32-bit colour
// targets, whose precision the buffer would not change, or while a scene is open).
// Draws and clears need the colour and depth surfaces to have the same sample count.
void raster_scene_begin(RasterTarget* target);

// Puts the draw a scene holds back (see RasterSceneBuffer) into its buffer, which tests and
// writes its depth. Call it before the depth surface is read or replaced while a scene is
// open; the flush does it too.
void raster_scene_settle(RasterTarget* target);

// Completes the pending colour clear (raster_finish_clear), then writes the scene back to
// the colour surface and closes it; `dither` applies the ordered 4x4 dither to 16-bit
// targets. Call it at EndScene, and before the colour surface is read, locked, presented,
// replaced or released, whether a scene is open or not.
void raster_scene_flush(RasterTarget* target, bool dither);

// Threads the fast path draws with: 0 chooses one per core (the default). Each row of tiles
// is drawn by one worker, with a call's triangles in order, so draw order per pixel is
// kept; the draw returns when every row is done.
constexpr int RASTER_MAX_THREADS = 8;
void raster_set_threads(int count);
int raster_threads();

// Work done since the process started (or since the caller last reset it), for benchmarks.
struct RasterStats {
    uint64_t triangles;           // triangles that reached rasterization
    uint64_t fragments;           // pixel centres (samples, when multisampled) covered, before the depth test
    uint64_t nanoseconds;         // wall time inside draws, clears and the scene calls, while timed
};
RasterStats& raster_stats();
// Turns the timing of draws, clears and scene calls (two clock reads each) on or off.
void raster_set_timing(bool on);

// `count` pixels of row y from x on, of any colour or texture format, as 0xAARRGGBB
// (widened as raster_read_pixel does).
void raster_read_row(const RasterSurface* surface, int x, int y, int count, uint32_t* out);

// One pixel of any colour or texture format as 0xAARRGGBB (5- and 6-bit channels widened
// by bit replication, 4-bit ones by repetition; alpha 0xFF for formats without alpha).
uint32_t raster_read_pixel(const RasterSurface* surface, int x, int y);

// Writes 0xAARRGGBB at the surface's format: 16-bit formats by truncation, or with the
// ordered 4x4 dither keyed to (x, y). Unused bits (X) are written as ones.
void raster_write_pixel(RasterSurface* surface, int x, int y, uint32_t argb, bool dither);

// A row of pixels at the surface's format, from 0xAARRGGBB (as raster_write_pixel does).
void raster_write_row(RasterSurface* surface, int x, int y, int count, const uint32_t* in,
                      bool dither);
