// Multisampled colour without a plane per sample: the uniform state of surfaces and the
// compact sample store of the tile renderer's scene buffer (see RasterSampleStore). Plane 0
// holds sample 0 of every pixel; the pieces whose samples differ keep the others in slots
// handed out per row of tiles.

#include <algorithm>
#include <cassert>
#include <cstring>

#include "raster/raster_internal.h"

// [SECTION] Surfaces

void raster_attach_sample_state(RasterSurface* surface, RasterSampleState* state) {
    // Surfaces with one sample, or whose format is no colour target, are left without a state
    // here.
    if (surface->samples <= 1 || !raster_format_is_color_target(surface->format)) return;
    // The surface starts out uniform, with plane 0 standing for all samples. It keeps a pointer to
    // the state, which must therefore stay alive as long as the surface uses it.
    state->uniform = true;
    surface->sampleState = state;
}

// A surface without a sample state counts as not uniform, which makes the two functions below do
// nothing for it.
bool raster_uniform(const RasterSurface* surface) {
    return surface->sampleState && surface->sampleState->uniform;
}

// Copies plane 0 over the other planes but leaves the uniform flag set, so plane 0 remains the one
// that counts.
void raster_expand_samples(const RasterSurface* surface) {
    if (!raster_uniform(surface)) return;
    // Only the visible pixels of a row are copied; the planes may have padding up to their pitch.
    size_t rowBytes = (size_t)surface->width * raster_bytes_per_pixel(surface->format);
    for (int sample = 1; sample < surface->samples; ++sample) {
        RasterSurface plane = raster_sample_plane(surface, sample);
        for (int y = 0; y < surface->height; ++y)
            std::memcpy(static_cast<uint8_t*>(plane.pixels) + (std::ptrdiff_t)y * plane.pitch,
                        static_cast<const uint8_t*>(surface->pixels) + (std::ptrdiff_t)y * surface->pitch, rowBytes);
    }
}

void raster_leave_uniform(RasterSurface* surface) {
    if (!raster_uniform(surface)) return;
    // Must run before the flag is cleared: raster_expand_samples returns at once for a surface
    // that is not uniform, and the other planes would keep old colours.
    raster_expand_samples(surface);
    surface->sampleState->uniform = false;
}

// [SECTION] The scene buffer's store

// Slots a row of tiles can hold: one for each of its pieces.
static size_t raster_store_band_slots(const RasterSampleStore* store) {
    return (size_t)RASTER_TILE_SIZE * store->piecesPerRow;
}

// Sample 0 stays in plane 0, so a slot holds one piece for each of the others: with 4 samples,
// three pieces back to back.
static size_t raster_store_slot_pixels(const RasterSampleStore* store) {
    return (size_t)(store->samples - 1) * RASTER_SAMPLE_PIECE;
}

// Region `region` of the pool: one per row of tiles, then one per worker.
static uint32_t* raster_store_region(const RasterSampleStore* store, size_t region) {
    return store->pool.get() + region * raster_store_band_slots(store) * raster_store_slot_pixels(store);
}

// An unchanged size keeps the memory and only releases the rows of tiles that have slots in use. A
// change in width, height or samples rebuilds everything.
void raster_store_reset(RasterSampleStore* store, int width, int height, int samples) {
    if (store->width != width || store->height != height || store->samples != samples) {
        store->width = width;
        store->height = height;
        store->samples = samples;
        // Rounded up, so a short last piece counts too: with 16-pixel pieces a width of 100 gives
        // 7 pieces, the last 4 pixels wide.
        store->piecesPerRow = (width + RASTER_SAMPLE_PIECE - 1) / RASTER_SAMPLE_PIECE;
        store->wordsPerRow = (store->piecesPerRow + 63) / 64;
        // Rounded up to a multiple of 16 entries (17 pieces give 32), so each row of 4-byte slot
        // numbers fills whole 64-byte cache lines.
        store->pieceStride = (store->piecesPerRow + 15) / 16 * 16;
        int bands = (height + RASTER_TILE_SIZE - 1) / RASTER_TILE_SIZE;
        // Left uninitialised: only the slots handed out are ever touched.
        size_t regions = (size_t)bands + RASTER_MAX_THREADS;
        // The regions past the rows of tiles are those raster_store_borrow_slots lends out by
        // worker number.
        store->pool.reset(new uint32_t[regions * raster_store_band_slots(store) * raster_store_slot_pixels(store)]);
        store->bandPool.resize((size_t)bands);
        for (int band = 0; band < bands; ++band)
            store->bandPool[(size_t)band] = raster_store_region(store, (size_t)band);
        store->used.assign((size_t)bands, RasterBandCount{});
        store->split.assign((size_t)height * store->wordsPerRow, 0);
        // 0 means no slot; the numbers handed out start at 1.
        store->slot.assign((size_t)height * store->pieceStride, 0);
        store->pending.assign((size_t)height * store->pieceStride, 0);
        return;
    }
    // A row of tiles without slots handed out has no piece split: most were released at the
    // last write-back.
    for (int band = 0; band < (int)store->used.size(); ++band)
        if (store->used[(size_t)band].value != 0) raster_store_release_band(store, band);
}

// Pixels of the piece inside the buffer (the last piece of a row may be short).
static int raster_store_piece_width(const RasterSampleStore* store, int piece) {
    return std::min(RASTER_SAMPLE_PIECE, store->width - piece * RASTER_SAMPLE_PIECE);
}

// Gives the piece its own samples, all equal to plane 0 as it is at this moment. New colours for
// sample 0 must be stored after the call, or the copies would pick them up.
void raster_store_split(RasterSampleStore* store, const uint32_t* plane0, int y, int piece) {
    store->split[(size_t)y * store->wordsPerRow + piece / 64] |= UINT64_C(1) << (piece % 64);
    uint32_t& slot = store->slot[(size_t)y * store->pieceStride + piece];
    // A piece whose split bit was cleared keeps its slot until the band is settled, and splitting
    // it again reuses it. That keeps the count within one slot per piece, which is all a region
    // has room for.
    if (!slot) slot = ++store->used[(size_t)(y / RASTER_TILE_SIZE)].value;
    // The slot is filled afresh below, so a pending entry left from an earlier split must not be
    // applied to it.
    store->pending[(size_t)y * store->pieceStride + piece] = 0;
    const uint32_t* from = plane0 + (size_t)y * store->width + piece * RASTER_SAMPLE_PIECE;
    uint32_t* to = raster_store_sample(store, y, piece, 1);
    // Whole pieces (nearly all) copy one cache line to each sample.
    if (raster_store_piece_width(store, piece) == RASTER_SAMPLE_PIECE) {
        for (int sample = 1; sample < store->samples; ++sample, to += RASTER_SAMPLE_PIECE)
            std::memcpy(to, from, sizeof(uint32_t) * RASTER_SAMPLE_PIECE);
        return;
    }
    // A short piece copies only its own pixels, since a full copy would read into the next row of
    // plane 0, or past its end on the last row. The samples still lie a whole piece apart.
    size_t bytes = sizeof(uint32_t) * raster_store_piece_width(store, piece);
    for (int sample = 1; sample < store->samples; ++sample, to += RASTER_SAMPLE_PIECE) std::memcpy(to, from, bytes);
}

// Bits from..to-1 of a word (0 <= from < to <= 64).
static uint64_t raster_bit_range(int from, int to) {
    // 64 is handled apart because shifting a 64-bit value by 64 is undefined. Bits 4..7 (from 4,
    // to 8) come out as 0xFF & ~0x0F = 0xF0.
    return (to == 64 ? ~UINT64_C(0) : (UINT64_C(1) << to) - 1) & ~((UINT64_C(1) << from) - 1);
}

// Clears the split bits of pieces from..to-1 of a row.
static void raster_store_clear_bits(uint64_t* words, int from, int to) {
    while (from < to) {
        // Each round stops at a word boundary: clearing pieces 60..69 takes 4 bits from word 0,
        // then 6 from word 1.
        int bit = from % 64, n = std::min(64 - bit, to - from);
        words[from / 64] &= ~raster_bit_range(bit, bit + n);
        from += n;
    }
}

// To be called once the rectangle is in plane 0 and holds for all samples. Pieces covered whole
// stop being split; those covered in part get the new pixels in their other samples. x1 and y1 are
// exclusive, and the rectangle must not be empty.
void raster_store_written(RasterSampleStore* store, const uint32_t* plane0, int x0, int y0, int x1, int y1) {
    // With 16-pixel pieces, x0 = 20 and x1 = 70 give whole pieces 2 and 3, while the end pieces 1
    // and 4 are met in part.
    int firstWhole = (x0 + RASTER_SAMPLE_PIECE - 1) / RASTER_SAMPLE_PIECE;
    // A rectangle that reaches the right edge covers the last piece whole even when that piece is
    // short, which plain division would miss.
    int endWhole = x1 == store->width ? store->piecesPerRow : x1 / RASTER_SAMPLE_PIECE;
    int ends[2] = {x0 / RASTER_SAMPLE_PIECE, (x1 - 1) / RASTER_SAMPLE_PIECE};
    for (int y = y0; y < y1; ++y) {
        // Comes before the end pieces are looked at: an end that is covered whole is no longer
        // split by then and is skipped. When the rectangle lies inside one piece the range is
        // empty and nothing is cleared.
        raster_store_clear_bits(&store->split[(size_t)y * store->wordsPerRow], firstWhole, endWhole);
        // A piece the rectangle meets in part stays split: its samples take the pixels written.
        for (int k = 0; k < 2; ++k) {
            int piece = ends[k];
            if ((k == 1 && piece == ends[0]) || !raster_store_is_split(store, y, piece)) continue;
            int from = std::max(x0, piece * RASTER_SAMPLE_PIECE);
            int to = std::min(x1, piece * RASTER_SAMPLE_PIECE + RASTER_SAMPLE_PIECE);
            // Pending colours go in first; taken later, they would land on top of the pixels
            // copied here.
            raster_slot_take_pending(raster_store_slots(store), y, piece);
            for (int sample = 1; sample < store->samples; ++sample)
                std::memcpy(raster_store_sample(store, y, piece, sample) + (from - piece * RASTER_SAMPLE_PIECE),
                            plane0 + (size_t)y * store->width + from, sizeof(uint32_t) * (size_t)(to - from));
        }
    }
}

// Takes back all the slots of a row of tiles at once, and only when none of its pieces is split.
// Slots come from a counter, so a single one cannot be returned.
void raster_store_settle_band(RasterSampleStore* store, int band) {
    int y0 = band * RASTER_TILE_SIZE, y1 = std::min(store->height, y0 + RASTER_TILE_SIZE);
    const uint64_t* words = &store->split[(size_t)y0 * store->wordsPerRow];
    const uint64_t* end = &store->split[(size_t)y1 * store->wordsPerRow];
    if (store->used[(size_t)band].value == 0 || std::any_of(words, end, [](uint64_t w) { return w != 0; })) return;
    std::fill(&store->slot[(size_t)y0 * store->pieceStride], &store->slot[(size_t)y1 * store->pieceStride], 0u);
    store->used[(size_t)band].value = 0;
}

// Only a row of tiles without slots may move to the worker's region, as slots already filled would
// be left behind. Each worker has a single region, so it must release one borrowed row before it
// fills slots for another, or both would number from the same place.
void raster_store_borrow_slots(RasterSampleStore* store, int band, int worker) {
    if (store->used[(size_t)band].value == 0)
        store->bandPool[(size_t)band] = raster_store_region(store, store->used.size() + (size_t)worker);
}

void raster_store_release_band(RasterSampleStore* store, int band) {
    int y0 = band * RASTER_TILE_SIZE, y1 = std::min(store->height, y0 + RASTER_TILE_SIZE);
    // Clearing the split bits drops the other samples and leaves plane 0 as the colour of every
    // pixel. It has to come first, because raster_store_settle_band keeps the slots while any bit
    // is set.
    std::fill(&store->split[(size_t)y0 * store->wordsPerRow], &store->split[(size_t)y1 * store->wordsPerRow], 0);
    raster_store_settle_band(store, band);
    // Undoes a borrow: the row of tiles points to its own region again.
    store->bandPool[(size_t)band] = raster_store_region(store, (size_t)band);
}

void raster_store_prefetch_pieces(const RasterSampleStore* store, int band) {
    int y0 = band * RASTER_TILE_SIZE, y1 = std::min(store->height, y0 + RASTER_TILE_SIZE);
    auto prefetch = [](const void* begin, const void* end) {
        // One prefetch per 64 bytes; the second argument announces a write.
        for (const char* at = static_cast<const char*>(begin); at < end; at += 64) __builtin_prefetch(at, 1);
    };
    prefetch(&store->split[(size_t)y0 * store->wordsPerRow], &store->split[(size_t)y1 * store->wordsPerRow]);
    prefetch(&store->slot[(size_t)y0 * store->pieceStride], &store->slot[(size_t)y1 * store->pieceStride]);
    prefetch(&store->pending[(size_t)y0 * store->pieceStride], &store->pending[(size_t)y1 * store->pieceStride]);
}

void raster_store_prefetch_band(const RasterSampleStore* store, int band) {
    size_t pixels = raster_store_slot_pixels(store);
    const uint32_t* first = store->bandPool[(size_t)band];
    // Covers just the slots handed out so far, which lie together from the start of the region.
    size_t count = (size_t)store->used[(size_t)band].value * pixels;
    for (size_t at = 0; at < count; at += 16) __builtin_prefetch(first + at);
}

// Averages the samples of each split piece into plane 0 and passes over the others, whose samples
// all equal plane 0 already. The split bits stay set although plane 0 no longer holds sample 0, so
// a second call on the same pixels would average them again.
template <int Samples>
[[gnu::always_inline]] static inline void raster_store_resolve_pieces(RasterSampleStore* store, uint32_t* row, int x,
                                                                      int y, int count) {
    int end = x + count;
    // One past the piece that holds the last pixel; count must be at least 1.
    int pieceEnd = (end - 1) / RASTER_SAMPLE_PIECE + 1;
    for (int piece = raster_store_next_split(store, y, x / RASTER_SAMPLE_PIECE, pieceEnd); piece < pieceEnd;
         piece = raster_store_next_split(store, y, piece + 1, pieceEnd)) {
        int from = std::max(x, piece * RASTER_SAMPLE_PIECE);
        int to = std::min(end, piece * RASTER_SAMPLE_PIECE + RASTER_SAMPLE_PIECE);
        RasterSlotMap slots = raster_store_slots(store);
        raster_slot_take_pending(slots, y, piece);
        const uint32_t* slot = raster_slot_sample(slots, y, piece, 1) + (from - piece * RASTER_SAMPLE_PIECE);
        // A separate buffer, because the row being replaced is itself the first input of the
        // average.
        uint32_t average[RASTER_SAMPLE_PIECE];
        const uint32_t* rows[Samples] = {row + from};
        // The slot starts at sample 1, so sample 3 lies two pieces further on.
        for (int sample = 1; sample < Samples; ++sample) rows[sample] = slot + (sample - 1) * RASTER_SAMPLE_PIECE;
        // A whole piece is a loop of known length, which the compiler turns into vector code.
        if (to - from == RASTER_SAMPLE_PIECE) raster_average_rows<Samples>(rows, RASTER_SAMPLE_PIECE, average);
        else raster_average_rows<Samples>(rows, to - from, average);
        std::memcpy(row + from, average, sizeof(uint32_t) * (size_t)(to - from));
    }
}

RASTER_VECTOR_CLONES void raster_store_resolve_in_place(RasterSampleStore* store, uint32_t* plane0, int x, int y,
                                                        int count) {
    // Only these two counts have a branch below; another sample count would need its own.
    assert(store->samples == 2 || store->samples == 4);
    if (store->samples == 2) raster_store_resolve_pieces<2>(store, plane0 + (size_t)y * store->width, x, y, count);
    else raster_store_resolve_pieces<4>(store, plane0 + (size_t)y * store->width, x, y, count);
}

// Writes the compact store out as full planes, which follow one another in memory with plane 0
// first. Plane 0 is only read, and the split bits and slots stay as they are.
void raster_store_expand(RasterSampleStore* store, uint32_t* planes, int x0, int y0, int x1, int y1) {
    size_t planePixels = (size_t)store->width * store->height;
    // The slots take their pending colours first, then are copied sample by sample.
    for (int y = y0; y < y1; ++y) {
        int pieceEnd = (x1 - 1) / RASTER_SAMPLE_PIECE + 1;
        for (int piece = raster_store_next_split(store, y, x0 / RASTER_SAMPLE_PIECE, pieceEnd); piece < pieceEnd;
             piece = raster_store_next_split(store, y, piece + 1, pieceEnd))
            raster_slot_take_pending(raster_store_slots(store), y, piece);
    }
    for (int sample = 1; sample < store->samples; ++sample) {
        uint32_t* plane = planes + sample * planePixels;
        for (int y = y0; y < y1; ++y) {
            const uint32_t* row = planes + (size_t)y * store->width;
            // Plane 0 is copied across the whole width first, which is right for pieces that are
            // not split; the loop below then replaces the split ones. The other order would wipe
            // out their samples.
            std::memcpy(plane + (size_t)y * store->width + x0, row + x0, sizeof(uint32_t) * (size_t)(x1 - x0));
            int pieceEnd = (x1 - 1) / RASTER_SAMPLE_PIECE + 1;
            for (int piece = raster_store_next_split(store, y, x0 / RASTER_SAMPLE_PIECE, pieceEnd); piece < pieceEnd;
                 piece = raster_store_next_split(store, y, piece + 1, pieceEnd)) {
                int from = std::max(x0, piece * RASTER_SAMPLE_PIECE);
                int to = std::min(x1, piece * RASTER_SAMPLE_PIECE + raster_store_piece_width(store, piece));
                std::memcpy(plane + (size_t)y * store->width + from,
                            raster_store_sample(store, y, piece, sample) + (from - piece * RASTER_SAMPLE_PIECE),
                            sizeof(uint32_t) * (size_t)(to - from));
            }
        }
    }
}
