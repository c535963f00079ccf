// Frame timing of the demonstration's triangle scene on the CPU rasterizer.
//
//   bench-scene [--frames=N] [--size=WxH] [--bpp=16|32] [--policy=tile|immediate]
//               [--scenes=one|per-triangle] [--path=hal|ref] [--matrix]
//
// Renders N frames (time advancing 1/60 s a frame) into a W x H target and prints the
// milliseconds per frame (wall clock and CPU time; on a shared machine the CPU time is the
// steadier figure) and the fragments per CPU second. --matrix runs 640x480 and
// 1024x768, 16 and 32 bits, tile and immediate, with the other options as given.

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "demo_scene.h"

struct BenchOptions {
    int frames = 120;
    int width = 640;               // pixels
    int height = 480;              // pixels
    int bitsPerPixel = 16;         // 16: R5G6B5, 32: X8R8G8B8
    bool tile = true;              // tile renderer (scene buffer) or immediate
    bool perTriangleScenes = false;  // close and reopen the scene around every triangle
    bool reference = false;        // the scalar reference path (REF) instead of the fast one
    bool matrix = false;           // run every size, depth and policy of the standard set
};

static bool bench_parse(int argc, char** argv, BenchOptions* options) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::sscanf(arg, "--frames=%d", &options->frames) == 1 && options->frames > 0) continue;
        if (std::sscanf(arg, "--size=%dx%d", &options->width, &options->height) == 2 &&
            options->width > 0 && options->height > 0)
            continue;
        if (std::strcmp(arg, "--bpp=16") == 0 || std::strcmp(arg, "--bpp=32") == 0) {
            options->bitsPerPixel = std::atoi(arg + 6);
            continue;
        }
        if (std::strcmp(arg, "--policy=tile") == 0 || std::strcmp(arg, "--policy=immediate") == 0) {
            options->tile = std::strcmp(arg, "--policy=tile") == 0;
            continue;
        }
        if (std::strcmp(arg, "--scenes=one") == 0 || std::strcmp(arg, "--scenes=per-triangle") == 0) {
            options->perTriangleScenes = std::strcmp(arg, "--scenes=per-triangle") == 0;
            continue;
        }
        if (std::strcmp(arg, "--path=hal") == 0 || std::strcmp(arg, "--path=ref") == 0) {
            options->reference = std::strcmp(arg, "--path=ref") == 0;
            continue;
        }
        if (std::strcmp(arg, "--matrix") == 0) {
            options->matrix = true;
            continue;
        }
        std::fprintf(stderr, "bench-scene: unknown or invalid option %s\n", arg);
        return false;
    }
    return true;
}

static void bench_run(const BenchOptions& options) {
    int bytes = options.bitsPerPixel / 8;
    std::vector<uint8_t> memory((size_t)options.width * options.height * bytes);
    RasterSurface color = {memory.data(), options.width, options.height, options.width * bytes,
                           options.bitsPerPixel == 16 ? (uint32_t)RASTER_FMT_R5G6B5
                                                      : (uint32_t)RASTER_FMT_X8R8G8B8};
    RasterSceneBuffer scene;
    RasterTarget target = {&color, nullptr, options.tile ? &scene : nullptr, options.reference};
    RasterState state;
    demo_scene_state(options.width, options.height, &state);
    RasterVertex vertices[3 * DEMO_SCENE_TRIANGLES];

    float time = 0.0f;
    raster_stats() = RasterStats{};
    auto start = std::chrono::steady_clock::now();
    std::clock_t cpuStart = std::clock();
    for (int frame = 0; frame < options.frames; ++frame) {
        time += 1.0f / 60.0f;
        demo_scene_vertices(time, options.width, options.height, vertices);
        demo_scene_render(&target, &state, vertices, options.perTriangleScenes);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double cpuSeconds = (double)(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    double fragments = (double)raster_stats().fragments;
    std::printf("%s %5dx%-5d %d bpp %-9s %-19s: %d frames, %8.2f ms/frame (%.2f CPU), %7.1f Mfragments/CPU s\n",
                options.reference ? "REF" : "HAL", options.width, options.height, options.bitsPerPixel, options.tile ? "tile" : "immediate",
                options.perTriangleScenes ? "per-triangle scenes" : "one scene", options.frames,
                seconds * 1000.0 / options.frames, cpuSeconds * 1000.0 / options.frames,
                fragments / cpuSeconds / 1e6);
    std::fflush(stdout);
}

int main(int argc, char** argv) {
    BenchOptions options;
    if (!bench_parse(argc, argv, &options)) {
        std::fprintf(stderr, "usage: bench-scene [--frames=N] [--size=WxH] [--bpp=16|32] "
                             "[--policy=tile|immediate] [--scenes=one|per-triangle] [--path=hal|ref] [--matrix]\n");
        return 2;
    }
    if (!options.matrix) {
        bench_run(options);
        return 0;
    }
    const int sizes[2][2] = {{640, 480}, {1024, 768}};
    for (const auto& size : sizes)
        for (int bitsPerPixel : {16, 32})
            for (bool tile : {true, false}) {
                BenchOptions one = options;
                one.width = size[0];
                one.height = size[1];
                one.bitsPerPixel = bitsPerPixel;
                one.tile = tile;
                bench_run(one);
            }
    return 0;
}
