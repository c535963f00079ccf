// Frame timing of the demonstration's triangle scene through the Direct3D 8 personality:
// what the program does every frame (render states, clear, scene, DrawPrimitiveUP of the
// twenty triangles, Present), on a window of the desktop's colour depth.
//
//   bench-device [platform options] [-FRAMES=N] [-SIZE=WxH] [-ADAPTER=0|1] [-DEVTYPE=HAL|REF]
//                [-SPLIT] [-FULLSCREEN=16|32]
//
// Adapter 0 is the tile renderer, 1 the immediate one; the device type is HAL unless
// -DEVTYPE=REF asks for the reference rasterizer; the depth is the desktop's
// (--desktop=WxHx16 or x32). -SPLIT draws the split page: a scene per triangle on the
// left part, the whole scene in one pass on the right, and the bar between them.
// -FULLSCREEN runs in a full-screen mode of the size at that depth, presenting without
// waiting for the display, so that the frames show what the upload to the screen costs.
//
// A second line gives the frame's time over the time its draws, clears and scenes spent
// in the rasterizer: what Present and the window cost on top of rasterizing.

#include <cstdio>
#include <cstring>

#include "device_bench.h"
#include "raster/raster.h"
#include "win32/win32.h"

namespace {

bool bench_device_option(const char* word, DeviceBenchOptions* options) {
    if (std::strcmp(word, "-SPLIT") == 0) {
        options->split = true;
        return true;
    }
    if (std::strcmp(word, "-FULLSCREEN=16") == 0 || std::strcmp(word, "-FULLSCREEN=32") == 0) {
        D3DPRESENT_PARAMETERS& params = options->params;
        params.Windowed = FALSE;
        params.BackBufferFormat = std::strcmp(word, "-FULLSCREEN=16") == 0 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
        params.SwapEffect = D3DSWAPEFFECT_FLIP;
        params.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        return true;
    }
    return false;
}

} // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int) {
    DeviceBenchOptions options;
    options.params.BackBufferWidth = 640;
    options.params.BackBufferHeight = 480;
    options.params.BackBufferCount = 1;
    options.params.SwapEffect = D3DSWAPEFFECT_COPY;
    options.params.Windowed = TRUE;
    if (!device_bench_parse("bench-device", lpCmdLine, &options, bench_device_option)) return 2;

    BenchTiming timing;
    raster_set_timing(true);
    if (!device_bench_run(hInstance, &options, &timing)) return 1;
    const char* what = options.split ? "split page" : "one scene";
    bench_print(options.params, options.adapter, options.deviceType, what, timing);
    std::printf("whole frame %.2f x its own rasterization (%.2f of %.2f ms a frame in draws, clears and scenes)\n",
                timing.seconds / timing.rasterSeconds, timing.rasterSeconds * 1000.0 / timing.frames,
                timing.seconds * 1000.0 / timing.frames);
    return 0;
}
