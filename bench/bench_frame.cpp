// Frame timing of the whole demonstration beside its bare scene, in one run.
//
//   bench-frame [platform options] [-FRAMES=N] [-SIZE=WxH] [-BPP=16|32] [-ADAPTER=0|1]
//               [-DEVTYPE=HAL|REF]
//
// The program itself runs on the shell, in full screen at the size, depth, adapter and
// device type asked for (by default its own mode: 640x480, 16 bits, adapter 0, the tile
// renderer, HAL). Every frame is D3DFERender: the shell's clear, the 3D menu update, then
// RenderScene (time step, animation, its clear, the triangles, the help window, the three
// text lines, the 3D menus) and Present. A thread timer, called by the program's message
// loop between two frames, drives it and reads the clocks:
//   page 0: the help window shown, the 3D menus visible, the bar closed;
//   page 1 (F2): the split page with its help window, and the 3D menu bar opened by Alt
//           with Right up to its last title, Options, timed once that column has faded in.
// Then the bare scene of each page, the twenty triangles alone with the same clear and
// Present as bench-device draws them, runs on a device made with the presentation
// parameters of the program's device and a depth buffer of its format, cleared every
// frame as the shell clears the program's.
//
// Each line gives the milliseconds per frame, wall clock and CPU time; the last lines
// give the whole frame's time over its bare scene's, and whether page 0 keeps within its
// budget of 1.25 times the bare scene (judged on CPU time, the steadier figure on a
// shared machine), then the whole frame's time over the time its own draws, clears and
// scenes spent in the rasterizer: what Present, the window, the Direct3D 8 layer and the
// program cost on top.

#include <cstdio>
#include <cstring>
#include <string>

#include "d3d/d3d.h"
#include "demo/lumavane.h"
#include "device_bench.h"
#include "menus/menus.h"
#include "raster/raster.h"
#include "startup.h"
#include "testkit/testkit.h"

namespace {

constexpr UINT kTickMs = 10;                  // the shortest timer period
constexpr int kWarmUpFrames = 10;             // frames drawn before page 0 is timed
constexpr int kWaitFrameLimit = 300;          // frames the program may take to reach a page's state
constexpr DWORD kOpaque = 0xFF000000u;        // a faded-in column's alpha
constexpr double kPage0Budget = 1.25;         // page 0's whole frame over its bare scene

enum FrameBenchPhase {
    FRAME_BENCH_WARM_UP,          // the program starts on page 0
    FRAME_BENCH_PAGE0,            // page 0 is timed
    FRAME_BENCH_TO_PAGE1,         // F2 was pressed
    FRAME_BENCH_MENU_FADE,        // the Options column is fading in
    FRAME_BENCH_PAGE1,            // page 1 is timed
    FRAME_BENCH_DONE,             // the program was asked to end
};

struct FrameBench {
    DeviceBenchOptions options;   // under test; params become those of the program's device
    D3DFORMAT displayFormat;      // full-screen mode's format
    FrameBenchPhase phase;
    int firstFrame;               // shell frame count when the phase began
    BenchMark start;              // when the timed phase began
    BenchTiming whole[2];         // page 0, page 1
    float animation[2][2];        // animation time at the start and the end of each page, seconds
    bool failed;                  // the program did not reach a state under test
};

FrameBench g_bench;

bool frame_bench_option(const char* word, DeviceBenchOptions*) {
    if (std::strcmp(word, "-BPP=16") == 0 || std::strcmp(word, "-BPP=32") == 0) {
        g_bench.displayFormat = std::strcmp(word, "-BPP=32") == 0 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
        return true;
    }
    return false;
}

// Whether the program's device is the one under test, with the depth buffer it starts with.
bool frame_bench_display_matches(void) {
    const DisplayMode* mode = D3DFECurrentMode();
    const DeviceBenchOptions& o = g_bench.options;
    return D3DFE.bFullScreen && D3DFE.bZBuffer && D3DFE.nAdapter == (int)o.adapter &&
           D3DFE.dwDeviceType == o.deviceType && mode && mode->Width == o.params.BackBufferWidth &&
           mode->Height == o.params.BackBufferHeight && mode->Format == g_bench.displayFormat;
}

// Another adapter, or a page's colour-depth rule, leaves the program on another device:
// it is rebuilt on the one under test as the application itself would ask. A change of
// adapter lands on that adapter's safe mode first, so this can take two calls, one a tick.
// Whether the device was already the one under test.
bool frame_bench_match_display(void) {
    if (frame_bench_display_matches()) return true;
    const DeviceBenchOptions& o = g_bench.options;
    TervaneReinitialise((int)o.adapter, o.deviceType, 1, 0, 0, o.params.BackBufferWidth,
                        o.params.BackBufferHeight, g_bench.displayFormat, 0, 1, 0);
    return false;
}

// Whether the program shows what `page` is timed with; says what is missing otherwise.
bool frame_bench_showing(int page) {
    const bool barOpen = page == 1;
    const char* missing = nullptr;
    if (!frame_bench_display_matches()) missing = "the display mode under test";
    else if (nPage != page) missing = "the page";
    else if (!bShowHelp || !bMenus3DVisible) missing = "the help window and the 3D menus";
    else if (bBar3DActive != barOpen || (barOpen && nMenu3D != nMenus3D - 1))
        missing = "the state of the 3D menu bar";
    if (missing) std::fprintf(stderr, "bench-frame: page %d is not shown with %s\n", page, missing);
    return !missing;
}

void frame_bench_end(bool failed) {
    g_bench.failed = failed;
    g_bench.phase = FRAME_BENCH_DONE;
    D3DFEShutdown();
}

void frame_bench_enter(FrameBenchPhase phase) {
    g_bench.phase = phase;
    g_bench.firstFrame = D3DFE.nTotalFrames;
}

void frame_bench_start(int page) {
    FrameBench& b = g_bench;
    frame_bench_enter(page == 0 ? FRAME_BENCH_PAGE0 : FRAME_BENCH_PAGE1);
    b.animation[page][0] = fTime;
    b.start = bench_mark();
}

void frame_bench_stop(int page) {
    FrameBench& b = g_bench;
    b.whole[page] = bench_timing(b.start, bench_mark(), D3DFE.nTotalFrames - b.firstFrame);
    b.animation[page][1] = fTime;
}

// Called by the program's message loop between two frames. A phase that waits for the
// program to reach the state of a page gives up after a number of frames.
void CALLBACK frame_bench_tick(HWND, UINT, UINT_PTR, DWORD) {
    FrameBench& b = g_bench;
    const int frames = D3DFE.nTotalFrames;
    switch (b.phase) {
    case FRAME_BENCH_WARM_UP:
        if (frame_bench_match_display() && frames >= kWarmUpFrames) {
            if (!frame_bench_showing(0)) {
                frame_bench_end(true);
                return;
            }
            // The bare scene is drawn on the same device, depth buffer included: the
            // program's triangles are depth-tested too.
            b.options.params = testkit_d3d_device_creation(D3DFE.lpDev8).params;
            b.options.params.EnableAutoDepthStencil = TRUE;
            b.options.params.AutoDepthStencilFormat = D3DFE.dwDepthFormat;
            frame_bench_start(0);
            return;
        }
        break;
    case FRAME_BENCH_PAGE0:
        if (frames - b.firstFrame >= b.options.frames) {
            frame_bench_stop(0);
            testkit_key(VK_F2);
            frame_bench_enter(FRAME_BENCH_TO_PAGE1);
        }
        return;
    case FRAME_BENCH_TO_PAGE1:
        // F2 has been handled, and the page's colour-depth rule may have changed the mode.
        if (frame_bench_match_display()) {
            testkit_key(VK_MENU);
            for (int i = 1; i < nMenus3D; ++i) testkit_key(VK_RIGHT);
            frame_bench_enter(FRAME_BENCH_MENU_FADE);
            return;
        }
        break;
    case FRAME_BENCH_MENU_FADE:
        if (dwPopupAlpha3D == kOpaque) {
            if (frame_bench_showing(1)) frame_bench_start(1);
            else frame_bench_end(true);
            return;
        }
        break;
    case FRAME_BENCH_PAGE1:
        if (frames - b.firstFrame >= b.options.frames) {
            frame_bench_stop(1);
            frame_bench_end(false);
        }
        return;
    case FRAME_BENCH_DONE:
        return;
    }
    if (frames - b.firstFrame > kWaitFrameLimit) {
        const bool fading = b.phase == FRAME_BENCH_MENU_FADE;
        std::fprintf(stderr, "bench-frame: the program did not reach %s\n",
                     fading ? "an opaque Options column" : "the display mode under test");
        frame_bench_end(true);
    }
}

void frame_bench_ratio(int page, const BenchTiming& whole, const BenchTiming& bare) {
    const double wall = (whole.seconds / whole.frames) / (bare.seconds / bare.frames);
    const double cpu = (whole.cpuSeconds / whole.frames) / (bare.cpuSeconds / bare.frames);
    std::printf("page %d: whole frame %.2f x its bare scene (CPU %.2f x)", page, wall, cpu);
    if (page == 0) std::printf(", budget %.2f x: %s", kPage0Budget, cpu <= kPage0Budget ? "met" : "over");
    std::printf("\n");
    std::printf("page %d: whole frame %.2f x its own rasterization (%.2f of %.2f ms a frame in draws, clears "
                "and scenes)\n",
                page, whole.seconds / whole.rasterSeconds, whole.rasterSeconds * 1000.0 / whole.frames,
                whole.seconds * 1000.0 / whole.frames);
}

// Runs the program, then the bare scenes; 0 when every figure was taken.
int frame_bench_run(HINSTANCE hInstance) {
    FrameBench& b = g_bench;
    char commandLine[128];
    std::snprintf(commandLine, sizeof(commandLine), "-WIDTH=%u -HEIGHT=%u -BPP=%d%s",
                  b.options.params.BackBufferWidth, b.options.params.BackBufferHeight,
                  b.displayFormat == D3DFMT_R5G6B5 ? 16 : 32,
                  b.options.deviceType == D3DDEVTYPE_REF ? " -REFDEVICE" : "");
    const UINT_PTR timer = SetTimer(nullptr, 0, kTickMs, frame_bench_tick);
    WinMain(hInstance, nullptr, commandLine, SW_SHOW);
    KillTimer(nullptr, timer);
    if (b.failed || b.phase != FRAME_BENCH_DONE) {
        if (!b.failed) std::fprintf(stderr, "bench-frame: the program ended before both pages were timed\n");
        return 1;
    }

    BenchTiming bare[2];
    for (int page = 0; page < 2; ++page) {
        // The bare scene goes through the animation times the program's frames showed.
        DeviceBenchOptions scene = b.options;
        scene.split = page == 1;
        scene.startTime = b.animation[page][0];
        scene.timeStep = (b.animation[page][1] - b.animation[page][0]) / (float)b.whole[page].frames;
        if (!device_bench_run(hInstance, &scene, &bare[page])) return 1;
    }
    const char* const kWhole[2] = {"page 0 whole frame", "page 1 whole frame"};
    const char* const kBare[2] = {"page 0 bare scene", "page 1 bare scene"};
    for (int page = 0; page < 2; ++page) {
        bench_print(b.options.params, b.options.adapter, b.options.deviceType, kWhole[page], b.whole[page]);
        bench_print(b.options.params, b.options.adapter, b.options.deviceType, kBare[page], bare[page]);
    }
    for (int page = 0; page < 2; ++page) frame_bench_ratio(page, b.whole[page], bare[page]);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    PlatformOptions platform;
    std::string rest, error;
    if (!platform_parse_args(argc - 1, argv + 1, platform, rest, error)) {
        std::fprintf(stderr, "bench-frame: %s\n", error.c_str());
        return 2;
    }
    g_bench.options.params.BackBufferWidth = 640;
    g_bench.options.params.BackBufferHeight = 480;
    g_bench.displayFormat = D3DFMT_R5G6B5;
    if (platform.help ||
        !device_bench_parse("bench-frame", rest.c_str(), &g_bench.options, frame_bench_option)) {
        std::fprintf(platform.help ? stdout : stderr,
                     "usage: bench-frame [platform options] [-FRAMES=N] [-SIZE=WxH] [-BPP=16|32] "
                     "[-ADAPTER=0|1] [-DEVTYPE=HAL|REF]\n\n%s", platform_usage());
        return platform.help ? 0 : 2;
    }
    if (!platform_start(platform, nullptr, error)) {
        std::fprintf(stderr, "bench-frame: %s\n", error.c_str());
        return 2;
    }
    raster_set_timing(true);
    static char instance;         // its address is the program's instance handle
    const int result = frame_bench_run(reinterpret_cast<HINSTANCE>(&instance));
    platform_stop();
    return result;
}
