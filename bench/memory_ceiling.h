// What two cores can give on this machine for the memory traffic of the demonstration's
// frame, without any rasterization: the same passes over a target of the frame's size,
// on the rasterizer's own workers, on one thread and on two.
#pragma once

struct MemoryCeilingResult {
    double wallMs;                 // per frame
    double cpuMs;                  // per frame, every thread of the process
};

// One frame's memory passes over a width x height target of `bytesPerPixel` bytes, shared
// out by rows of tiles as the rasterizer shares them: a clear of the whole target, then
// `addPasses` saturating additions over every row of tiles. `fused`: each worker clears a
// row of tiles just before adding to it (the pending clear), else the clear is a pass of
// its own over the whole target first (the clear done at once).
MemoryCeilingResult memory_ceiling_measure(int width, int height, int bytesPerPixel, int addPasses, bool fused,
                                           int threads, int frames);

// Prints, for the size and depth, both orders on one and two threads and the speed-ups.
void memory_ceiling_print(int width, int height, int bitsPerPixel, int frames);
