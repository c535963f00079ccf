// Frame timing of the demonstration's triangle scene on the CPU rasterizer.
//
//   bench-scene [--frames=N] [--size=WxH] [--bpp=16|32] [--policy=tile|immediate]
//               [--scenes=one|per-triangle] [--path=hal|ref] [--threads=N] [--samples=1|2|4]
//               [--clear=pending|at-once] [--idle=MS] [--matrix] [--memory] [--table [--peer=PROGRAM]]
//
// Renders N frames (time advancing 1/60 s a frame) into a W x H target and prints the
// milliseconds per frame (wall clock and CPU time; on a shared machine the CPU time is the
// steadier figure) and the fragments per CPU second. --idle waits MS milliseconds after
// each frame, outside the wall clock, as a program showing 60 frames a second does: the
// workers then fall asleep between frames. --matrix runs 640x480 and
// 1024x768, 16 and 32 bits, tile and immediate, with the other options as given.
// --table compares REF, HAL on one and two threads and, when PROGRAM runs, the peer
// renderer (llvmpipe) on the same scene at 640x480, 1024x768 and 1920x1080, 16 and 32 bits,
// then HAL at 2 and 4 samples per pixel beside 1 at 1920x1080, then the memory passes
// alone at 1920x1080. --memory runs only those passes, at the size and depth given: what
// two cores can give on this machine for the frame's memory traffic.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "demo_scene.h"
#include "memory_ceiling.h"

constexpr int BENCH_TABLE_RUNS = 3;   // each table figure is the best of this many runs
constexpr double BENCH_4X_BUDGET = 2.5;   // four samples per pixel against one, at most

struct BenchOptions {
    int frames = 120;
    int width = 640;               // pixels
    int height = 480;              // pixels
    int bitsPerPixel = 16;         // 16: R5G6B5, 32: X8R8G8B8
    bool tile = true;              // tile renderer (scene buffer) or immediate
    bool perTriangleScenes = false;  // close and reopen the scene around every triangle
    bool reference = false;        // the scalar reference path (REF) instead of the fast one
    int threads = 1;               // workers of the fast path
    int samples = 1;               // samples per pixel of the target
    bool pendingClear = true;      // the fast path keeps the frame's clear pending, as the device does
    int idleMs = 0;                // pause after each frame, not timed
    bool matrix = false;           // run every size, depth and policy of the standard set
    bool table = false;            // the comparison table of REF, HAL and the peer program
    bool memory = false;           // the memory passes alone, on one and two threads
    std::string peer;              // the peer program (llvmpipe), for the table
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
        if (std::sscanf(arg, "--threads=%d", &options->threads) == 1 && options->threads > 0 &&
            options->threads <= RASTER_MAX_THREADS)
            continue;
        if (std::strcmp(arg, "--path=hal") == 0 || std::strcmp(arg, "--path=ref") == 0) {
            options->reference = std::strcmp(arg, "--path=ref") == 0;
            continue;
        }
        if (std::sscanf(arg, "--samples=%d", &options->samples) == 1 && raster_samples_supported(options->samples))
            continue;
        if (std::strcmp(arg, "--clear=pending") == 0 || std::strcmp(arg, "--clear=at-once") == 0) {
            options->pendingClear = std::strcmp(arg, "--clear=pending") == 0;
            continue;
        }
        if (std::sscanf(arg, "--idle=%d", &options->idleMs) == 1 && options->idleMs >= 0) continue;
        if (std::strcmp(arg, "--table") == 0) {
            options->table = true;
            continue;
        }
        if (std::strncmp(arg, "--peer=", 7) == 0) {
            options->peer = arg + 7;
            continue;
        }
        if (std::strcmp(arg, "--memory") == 0) {
            options->memory = true;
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

struct BenchResult {
    double wallMs;                 // per frame
    double cpuMs;                  // per frame, every thread of the process
    double fragmentsPerFrame;
};

// Frame k shows the scene at k/60 s, as the peer program draws it.
static BenchResult bench_measure(const BenchOptions& options) {
    int bytes = options.bitsPerPixel / 8;
    std::vector<uint8_t> memory((size_t)options.width * options.height * bytes * options.samples);
    RasterSurface color = {memory.data(), options.width, options.height, options.width * bytes,
                           options.bitsPerPixel == 16 ? (uint32_t)RASTER_FMT_R5G6B5
                                                      : (uint32_t)RASTER_FMT_X8R8G8B8,
                           options.samples};
    // As the device's multisampled surfaces do.
    RasterSampleState sampleState;
    raster_attach_sample_state(&color, &sampleState);
    RasterSceneBuffer scene;
    RasterPendingClear pendingClear;
    RasterTarget target = {&color, nullptr, options.tile ? &scene : nullptr, options.reference,
                           options.pendingClear ? &pendingClear : nullptr};
    RasterState state;
    demo_scene_state(options.width, options.height, &state);
    RasterVertex vertices[3 * DEMO_SCENE_TRIANGLES];

    raster_set_threads(options.threads);
    // One frame untimed: the buffers the first frame allocates (the scene buffer and its
    // store) are set-up, not frame time. The peer program is timed after a first pass too.
    demo_scene_vertices(0.0f, options.width, options.height, vertices);
    demo_scene_render(&target, &state, vertices, options.perTriangleScenes);
    raster_stats() = RasterStats{};
    auto start = std::chrono::steady_clock::now();
    std::clock_t cpuStart = std::clock();
    std::chrono::steady_clock::duration idle{};
    for (int frame = 0; frame < options.frames; ++frame) {
        demo_scene_vertices((float)frame / 60.0f, options.width, options.height, vertices);
        demo_scene_render(&target, &state, vertices, options.perTriangleScenes);
        if (options.idleMs > 0) {
            auto pause = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(options.idleMs));
            idle += std::chrono::steady_clock::now() - pause;
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start - idle).count();
    double cpuSeconds = (double)(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    return {seconds * 1000.0 / options.frames, cpuSeconds * 1000.0 / options.frames,
            (double)raster_stats().fragments / options.frames};
}

static void bench_run(const BenchOptions& options) {
    BenchResult r = bench_measure(options);
    std::printf("%s %dT %5dx%-5d %d bpp %dx %-9s %-19s %-13s: %d frames, %8.2f ms/frame (%.2f CPU), %7.1f Mfragments/CPU s\n",
                options.reference ? "REF" : "HAL", options.threads, options.width, options.height,
                options.bitsPerPixel, options.samples, options.tile ? "tile" : "immediate",
                options.perTriangleScenes ? "per-triangle scenes" : "one scene",
                options.pendingClear ? "pending clear" : "clear at once", options.frames, r.wallMs,
                r.cpuMs, r.fragmentsPerFrame / r.cpuMs / 1e3);
    std::fflush(stdout);
}

// The best (lowest wall time) of `runs` measurements: other work on the machine only
// ever adds time.
static BenchResult bench_best(const BenchOptions& options, int runs) {
    BenchResult best = bench_measure(options);
    for (int i = 1; i < runs; ++i) {
        BenchResult r = bench_measure(options);
        if (r.wallMs < best.wallMs) best = r;
    }
    return best;
}

// One run of the peer program: its milliseconds per frame, or a negative value when it
// is missing or fails.
static double bench_peer(const std::string& program, const BenchOptions& options, int threads) {
    if (program.empty() || access(program.c_str(), X_OK) != 0) return -1.0;
    char command[1024];
    std::snprintf(command, sizeof command, "'%s' --size=%dx%d --bpp=%d --threads=%d --frames=%d 2>/dev/null",
                  program.c_str(), options.width, options.height, options.bitsPerPixel, threads, options.frames);
    FILE* pipe = popen(command, "r");
    if (!pipe) return -1.0;
    char line[1024] = {};
    bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    int status = pclose(pipe);
    const char* field = std::strstr(line, "ms_per_frame=");
    double ms = -1.0;
    if (!read || status != 0 || !field || std::sscanf(field, "ms_per_frame=%lf", &ms) != 1) return -1.0;
    return ms;
}

static double bench_peer_best(const std::string& program, const BenchOptions& options, int threads, int runs) {
    double best = -1.0;
    for (int i = 0; i < runs; ++i) {
        double ms = bench_peer(program, options, threads);
        if (ms < 0) return -1.0;
        if (best < 0 || ms < best) best = ms;
    }
    return best;
}

static std::string bench_cell(double value, const char* format) {
    if (value < 0) return "n/a";
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// REF, HAL on one and two threads, on both adapters, beside the peer on one and two
// threads, for the standard sizes and depths; each figure the best of a few runs.
static void bench_table(const BenchOptions& base) {
    bool peer = !base.peer.empty() && access(base.peer.c_str(), X_OK) == 0;
    std::printf("Demonstration scene, one scene per frame; ms per frame (wall clock, best of %d runs),\n"
                "Mfragments per second of wall clock; ratios are speed-ups (higher: the first is faster).\n",
                BENCH_TABLE_RUNS);
    if (!peer) std::printf("llvmpipe: not available\n");
    std::printf("\n| Size | bpp | Adapter | REF ms | HAL 1T ms | HAL 2T ms | REF Mfrag/s | HAL 1T Mfrag/s | "
                "HAL 2T Mfrag/s | llvmpipe 1T ms | llvmpipe 2T ms | HAL 1T / REF | HAL 1T / llvmpipe 1T | "
                "HAL 2T / HAL 1T | HAL 2T / llvmpipe 2T |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    const int sizes[3][2] = {{640, 480}, {1024, 768}, {1920, 1080}};
    for (const auto& size : sizes) {
        for (int bitsPerPixel : {16, 32}) {
            BenchOptions one = base;
            one.width = size[0];
            one.height = size[1];
            one.bitsPerPixel = bitsPerPixel;
            one.perTriangleScenes = false;
            // About a tenth of a second per fast run.
            int fastFrames = std::max(20, (int)(60.0 * 1920 * 1080 / (size[0] * size[1])));
            one.frames = fastFrames;
            double peer1 = peer ? bench_peer_best(base.peer, one, 1, BENCH_TABLE_RUNS) : -1.0;
            double peer2 = peer ? bench_peer_best(base.peer, one, 2, BENCH_TABLE_RUNS) : -1.0;
            for (bool tile : {true, false}) {
                one.tile = tile;
                one.reference = true;
                one.threads = 1;
                one.frames = std::max(2, fastFrames / 30);
                BenchResult ref = bench_measure(one);
                one.reference = false;
                one.frames = fastFrames;
                BenchResult hal1 = bench_best(one, BENCH_TABLE_RUNS);
                one.threads = 2;
                BenchResult hal2 = bench_best(one, BENCH_TABLE_RUNS);
                auto mfrag = [](const BenchResult& r) { return r.fragmentsPerFrame / r.wallMs / 1e3; };
                auto ratio = [](double slow, double fast) { return slow < 0 || fast <= 0 ? -1.0 : slow / fast; };
                std::printf("| %dx%d | %d | %s | %.1f | %.3f | %.3f | %.0f | %.0f | %.0f | %s | %s | %.1fx | %s | %.2fx | %s |\n",
                            size[0], size[1], bitsPerPixel, tile ? "tile" : "immediate", ref.wallMs, hal1.wallMs,
                            hal2.wallMs, mfrag(ref), mfrag(hal1), mfrag(hal2),
                            bench_cell(peer1, "%.3f").c_str(), bench_cell(peer2, "%.3f").c_str(),
                            ratio(ref.wallMs, hal1.wallMs), bench_cell(ratio(peer1, hal1.wallMs), "%.1fx").c_str(),
                            ratio(hal1.wallMs, hal2.wallMs), bench_cell(ratio(peer2, hal2.wallMs), "%.1fx").c_str());
                std::fflush(stdout);
            }
        }
    }
}

// HAL on two threads at 1, 2 and 4 samples per pixel at 1920x1080, both depths and
// adapters: milliseconds per frame, the cost of each sample count against one, and whether
// four samples keep within their budget.
static void bench_samples_table(const BenchOptions& base) {
    std::printf("\nMultisampling, 1920x1080, HAL 2T, one scene per frame; ms per frame (wall clock, best of %d runs).\n",
                BENCH_TABLE_RUNS);
    std::printf("\n| bpp | Adapter | 1x ms | 2x ms | 4x ms | 2x / 1x | 4x / 1x | 4x budget %.1fx |\n", BENCH_4X_BUDGET);
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (int bitsPerPixel : {16, 32}) {
        for (bool tile : {true, false}) {
            BenchOptions one = base;
            one.width = 1920;
            one.height = 1080;
            one.bitsPerPixel = bitsPerPixel;
            one.tile = tile;
            one.perTriangleScenes = false;
            one.reference = false;
            one.threads = 2;
            one.frames = 60;
            double ms[3];
            const int counts[3] = {1, 2, 4};
            for (int i = 0; i < 3; ++i) {
                one.samples = counts[i];
                ms[i] = bench_best(one, BENCH_TABLE_RUNS).wallMs;
            }
            std::printf("| %d | %s | %.3f | %.3f | %.3f | %.2fx | %.2fx | %s |\n", bitsPerPixel,
                        tile ? "tile" : "immediate", ms[0], ms[1], ms[2], ms[1] / ms[0], ms[2] / ms[0],
                        ms[2] <= BENCH_4X_BUDGET * ms[0] ? "met" : "over");
            std::fflush(stdout);
        }
    }
}

int main(int argc, char** argv) {
    BenchOptions options;
    if (!bench_parse(argc, argv, &options)) {
        std::fprintf(stderr, "usage: bench-scene [--frames=N] [--size=WxH] [--bpp=16|32] "
                             "[--policy=tile|immediate] [--scenes=one|per-triangle] [--path=hal|ref] [--threads=N] "
                             "[--samples=1|2|4] [--clear=pending|at-once] [--idle=MS] [--matrix] [--memory] [--table [--peer=PROGRAM]]\n");
        return 2;
    }
    if (options.table) {
        bench_table(options);
        bench_samples_table(options);
        std::printf("\n");
        for (int bitsPerPixel : {16, 32}) memory_ceiling_print(1920, 1080, bitsPerPixel, options.frames);
        return 0;
    }
    if (options.memory) {
        memory_ceiling_print(options.width, options.height, options.bitsPerPixel, options.frames);
        return 0;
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
