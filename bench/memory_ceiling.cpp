/*
 * Times plain clears and byte additions over a buffer, shared out among the rasterizer's workers.
 * The measuring function sets up one MemoryFrame and runs the band function over it, once per
 * frame when fused and twice otherwise; the print function calls it for both orders on one and two
 * threads. The job's flags change between runs, so each run has to finish its bands before it
 * returns.
 */
#include "memory_ceiling.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "raster/raster_internal.h"

namespace {

// Three additions per pixel stand for the frame's draws: the demonstration's triangles
// cover each pixel about 2.7 times.
constexpr int MEMORY_ADD_PASSES = 3;

struct MemoryFrame {
    uint8_t* pixels;
    int rowBytes;                  // bytes of one row of the target
    int height;                    // rows
    int addPasses;
    bool clear;                    // this job clears the rows of tiles it visits
    bool add;                      // this job adds to them
    int bands;                     // rows of tiles
    int workers;
};

// bytes = bytes + 0x11 per byte, saturated at 255: one vector addition per block.
RASTER_VECTOR_CLONES void memory_add(uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i) {
        // A sum over 255 wraps to less than the byte it started from: 250 + 17 gives 11, which
        // becomes 255, while 238 + 17 is 255 without wrapping.
        uint8_t sum = (uint8_t)(bytes[i] + 0x11);
        bytes[i] = sum < bytes[i] ? 255 : sum;
    }
}

void memory_frame_band(void* context, int, int band) {
    const MemoryFrame* job = static_cast<const MemoryFrame*>(context);
    uint8_t* first = job->pixels + (size_t)band * RASTER_TILE_SIZE * job->rowBytes;
    // The last band has just the rows left over when the height is not a multiple of the tile
    // size. Bands do not overlap, so the workers write their rows without a lock.
    int rows = std::min(RASTER_TILE_SIZE, job->height - band * RASTER_TILE_SIZE);
    if (job->clear)
        for (int y = 0; y < rows; ++y) std::memset(first + (size_t)y * job->rowBytes, 0, job->rowBytes);
    for (int pass = 0; job->add && pass < job->addPasses; ++pass)
        for (int y = 0; y < rows; ++y) memory_add(first + (size_t)y * job->rowBytes, job->rowBytes);
}

}  // namespace

MemoryCeilingResult memory_ceiling_measure(int width, int height, int bytesPerPixel, int addPasses, bool fused,
                                           int threads, int frames) {
    std::vector<uint8_t> target((size_t)width * height * bytesPerPixel, 0x5A);
    // Rounds up, so that a partial last row of tiles gets a band too.
    int bands = (height + RASTER_TILE_SIZE - 1) / RASTER_TILE_SIZE;
    MemoryFrame job = {target.data(), width * bytesPerPixel, height, addPasses, true, true, bands, threads};
    auto frame = [&job, fused]() {
        // Fused, one run clears and adds band by band, so the additions follow soon after the
        // clear of the same rows. Otherwise the first run only clears and a second one adds.
        job.clear = true;
        job.add = fused;
        raster_workers_run(job.workers, 0, job.bands - 1, memory_frame_band, &job);
        if (fused) return;
        job.clear = false;
        job.add = true;
        raster_workers_run(job.workers, 0, job.bands - 1, memory_frame_band, &job);
    };
    frame();   // starts the workers and brings the target in
    auto start = std::chrono::steady_clock::now();
    std::clock_t cpuStart = std::clock();
    for (int i = 0; i < frames; ++i) frame();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double cpuSeconds = (double)(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    return {seconds * 1000.0 / frames, cpuSeconds * 1000.0 / frames};
}

void memory_ceiling_print(int width, int height, int bitsPerPixel, int frames) {
    std::printf("Memory passes alone, %dx%d, %d bpp: a clear and %d additions per pixel, by rows of tiles; ms per "
                "frame (CPU ms).\n",
                width, height, bitsPerPixel, MEMORY_ADD_PASSES);
    for (bool fused : {false, true}) {
        MemoryCeilingResult one =
            memory_ceiling_measure(width, height, bitsPerPixel / 8, MEMORY_ADD_PASSES, fused, 1, frames);
        MemoryCeilingResult two =
            memory_ceiling_measure(width, height, bitsPerPixel / 8, MEMORY_ADD_PASSES, fused, 2, frames);
        // A ratio above 1 means that two threads are faster: 8 ms against 5 ms prints as 1.60x.
        std::printf("  %-38s 1T %.3f (%.3f)  2T %.3f (%.3f)  2T / 1T %.2fx\n",
                    fused ? "clear each row of tiles at first use:" : "clear first, then add:", one.wallMs,
                    one.cpuMs, two.wallMs, two.cpuMs, one.wallMs / two.wallMs);
    }
    std::fflush(stdout);
}
