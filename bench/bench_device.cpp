// Frame timing of the demonstration's triangle scene through the Direct3D 8 personality:
// what the program does every frame (render states, clear, scene, DrawPrimitiveUP of the
// twenty triangles, Present), on a window of the desktop's colour depth.
//
//   bench-device [platform options] [-FRAMES=N] [-SIZE=WxH] [-ADAPTER=0|1] [-DEVTYPE=HAL|REF]
//                [-SPLIT]
//
// Adapter 0 is the tile renderer, 1 the immediate one; the device type is HAL unless
// -DEVTYPE=REF asks for the reference rasterizer; the depth is the desktop's
// (--desktop=WxHx16 or x32). -SPLIT draws the split page: a scene per triangle on the
// left part, the whole scene in one pass on the right, and the bar between them.

#include <cstring>

#include "device_bench.h"
#include "win32/win32.h"

namespace {

bool bench_device_option(const char* word, DeviceBenchOptions* options) {
    if (std::strcmp(word, "-SPLIT") != 0) return false;
    options->split = true;
    return true;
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
    if (!device_bench_run(hInstance, &options, &timing)) return 1;
    const char* what = options.split ? "split page" : "one scene";
    bench_print(options.params, options.adapter, options.deviceType, what, timing);
    return 0;
}
