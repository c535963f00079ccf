// The demonstration's triangle scene through the Direct3D 8 personality, frame by frame as
// the program draws it: render states, clear, the twenty triangles in one scene or as the
// split page draws them, Present. Shared by bench-device and bench-frame, with the clocks
// and the line of figures both print.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

#include "d3d8/d3d8.h"

// Wall clock, CPU time, the fragments rasterized so far and the rasterizer's own wall
// time (while raster_set_timing is on), at one moment.
struct BenchMark {
    std::chrono::steady_clock::time_point wall;
    std::clock_t cpu;
    uint64_t fragments;
    uint64_t rasterNanoseconds;
};

// The figures of the frames between two marks.
struct BenchTiming {
    int frames = 0;
    double seconds = 0.0;          // wall clock
    double cpuSeconds = 0.0;
    uint64_t fragments = 0;
    double rasterSeconds = 0.0;    // wall clock inside the rasterizer's draws, clears and scenes
};

BenchMark bench_mark(void);
BenchTiming bench_timing(const BenchMark& start, const BenchMark& end, int frames);

// One line: size, depth, adapter, device type, `what`, then the frames, the milliseconds per
// frame (wall clock, and CPU time, the steadier figure on a shared machine) and the
// fragments per CPU second.
void bench_print(const D3DPRESENT_PARAMETERS& params, UINT adapter, D3DDEVTYPE deviceType, const char* what,
                 const BenchTiming& timing);

struct DeviceBenchOptions {
    int frames = 120;
    UINT adapter = 0;                         // 0 tile renderer, 1 immediate renderer
    D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
    bool split = false;                       // the split page instead of one scene
    float startTime = 0.0f;                   // animation time before the first frame, seconds
    float timeStep = 1.0f / 60.0f;            // animation time per frame, seconds
    D3DPRESENT_PARAMETERS params = {};        // size, buffering, and a window (on the desktop's
                                              // format) or full screen; the run names the window
};

// Reads the options of both benchmarks from a command line: -FRAMES=N, -SIZE=WxH,
// -ADAPTER=0|1 and -DEVTYPE=HAL|REF. Any other word goes to `other`, which says whether it
// took it. False, with a message naming the word, when neither takes it.
bool device_bench_parse(const char* program, const char* line, DeviceBenchOptions* options,
                        bool (*other)(const char* word, DeviceBenchOptions* options));

// Makes a window and a device with `options`, draws the frames and releases both; the
// parameters are left as the device was made with them. False, with a message, when the
// device cannot be made.
bool device_bench_run(HINSTANCE hInstance, DeviceBenchOptions* options, BenchTiming* timing);
