/*
 * Draws the triangle scene through a Direct3D 8 device for a set number of frames and measures
 * them. Parsing fills the options, the run makes a window and a device from them, and each frame
 * computes the corners, copies them to the device's vertex layout and draws either one scene or
 * the split page. Two marks of running totals, one before the loop and one after it, are
 * subtracted to give the figures that the print function turns into per-frame values. The loop's
 * own work, messages and vertices included, lies between the marks.
 */
#include "device_bench.h"

#include <cstdio>
#include <cstring>

#include "demo_scene.h"
#include "win32/win32.h"

namespace {

constexpr DWORD kSplitAlign = 64;          // the split lies at half the width, rounded down to this
constexpr float kDividerWidth = 3.0f;      // the bar between the halves, pixels
constexpr DWORD kDividerColor = 0xFFFFFFFF;

// The member order has to match D3DFVF_XYZRHW | D3DFVF_DIFFUSE, which device_bench_run sets as the
// vertex shader: four floats, then the colour. The size of this struct is the stride passed to
// each draw.
struct BenchVertex {
    float x, y, z, rhw;           // pre-transformed position
    DWORD color;
};

// The split page's viewports and the bar between its halves.
struct SplitPage {
    D3DVIEWPORT8 full, left, right;
    BenchVertex divider[4];       // triangle strip, the whole height
};

SplitPage device_bench_split_page(DWORD width, DWORD height) {
    SplitPage page;
    // The mask works because kSplitAlign is a power of two. A width of 800 has the half 400, and
    // 400 & 63 is 16, so the split lies at 384 and the right part is 416 wide.
    DWORD split = (width >> 1) - ((width >> 1) & (kSplitAlign - 1));
    page.full = {0, 0, width, height, 0.0f, 1.0f};
    page.left = {0, 0, split, height, 0.0f, 1.0f};
    page.right = {split, 0, width - split, height, 0.0f, 1.0f};
    float left = (float)split, right = (float)split + kDividerWidth, bottom = (float)height;
    // Strip order: top left, top right, bottom left, bottom right. The bar starts at the split, so
    // its three pixels lie in the right part.
    page.divider[0] = {left, 0.0f, 0.5f, 0.5f, kDividerColor};
    page.divider[1] = {right, 0.0f, 0.5f, 0.5f, kDividerColor};
    page.divider[2] = {left, bottom, 0.5f, 0.5f, kDividerColor};
    page.divider[3] = {right, bottom, 0.5f, 0.5f, kDividerColor};
    return page;
}

// One frame: the states, the clear, the scene (on the split page a scene per triangle on
// the left part, the whole scene in one pass on the right and the bar), Present.
void device_bench_frame(IDirect3DDevice8* device, const BenchVertex* vertices, const SplitPage* split,
                        bool depth) {
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // With a depth buffer the scene is drawn as the program draws it: the depth buffer
    // cleared first, then the target.
    if (depth) device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    if (split) {
        device->SetViewport(&split->left);
        for (int n = DEMO_SCENE_TRIANGLES - 1; n >= 0; --n) {
            device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, &vertices[3 * n], sizeof(BenchVertex));
            device->EndScene();
            // Leaves a scene open for the next triangle and, after triangle 0, for the right part
            // and the bar.
            device->BeginScene();
        }
        device->SetViewport(&split->right);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, DEMO_SCENE_TRIANGLES, vertices, sizeof(BenchVertex));
        // The bar comes last: white added to any colour saturates to white, so it covers what the
        // right part drew there. The full viewport also stays set for the next frame, whose Clear
        // is limited to the current viewport.
        device->SetViewport(&split->full);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, split->divider, sizeof(BenchVertex));
    } else {
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, DEMO_SCENE_TRIANGLES, vertices, sizeof(BenchVertex));
    }
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

} // namespace

BenchMark bench_mark(void) {
    return {std::chrono::steady_clock::now(), std::clock(), raster_stats().fragments, raster_stats().nanoseconds};
}

BenchTiming bench_timing(const BenchMark& start, const BenchMark& end, int frames) {
    BenchTiming timing;
    timing.frames = frames;
    timing.seconds = std::chrono::duration<double>(end.wall - start.wall).count();
    timing.cpuSeconds = (double)(end.cpu - start.cpu) / CLOCKS_PER_SEC;
    timing.fragments = end.fragments - start.fragments;
    // The marks hold running totals, so only their differences mean anything; 250000000 ns become
    // 0.25 s.
    timing.rasterSeconds = (double)(end.rasterNanoseconds - start.rasterNanoseconds) * 1e-9;
    return timing;
}

void bench_print(const D3DPRESENT_PARAMETERS& params, UINT adapter, D3DDEVTYPE deviceType, const char* what,
                 const BenchTiming& timing) {
    // Times are divided by the frames: 2.4 s over 120 frames print as 20.00 ms. Fragments are
    // divided by CPU seconds: 600 million in 3 s print as 200.0. A format other than R5G6B5 is
    // shown as 32 bpp, and rasterSeconds is left out.
    std::printf("%5ux%-5u %s %-9s %s %-19s: %d frames, %8.2f ms/frame (%.2f CPU), "
                "%7.1f Mfragments/CPU s\n",
                params.BackBufferWidth, params.BackBufferHeight,
                params.BackBufferFormat == D3DFMT_R5G6B5 ? "16 bpp" : "32 bpp",
                adapter == 0 ? "tile" : "immediate", deviceType == D3DDEVTYPE_REF ? "REF" : "HAL", what, timing.frames,
                timing.seconds * 1000.0 / timing.frames, timing.cpuSeconds * 1000.0 / timing.frames,
                (double)timing.fragments / timing.cpuSeconds / 1e6);
    std::fflush(stdout);
}

bool device_bench_parse(const char* program, const char* line, DeviceBenchOptions* options,
                        bool (*other)(const char* word, DeviceBenchOptions* options)) {
    char word[256];
    int used = 0;
    // %n gives the characters read, leading blanks included, so `line` moves just past the word.
    // At the end of the line sscanf returns EOF and the loop stops. A recognised word is stored at
    // once, so a repeated option overrides the earlier one.
    while (std::sscanf(line, " %255s%n", word, &used) == 1) {
        line += used;
        int width = 0, height = 0;
        if (std::sscanf(word, "-FRAMES=%d", &options->frames) == 1 && options->frames > 0) continue;
        if (std::sscanf(word, "-SIZE=%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
            options->params.BackBufferWidth = (UINT)width;
            options->params.BackBufferHeight = (UINT)height;
            continue;
        }
        if (std::strcmp(word, "-ADAPTER=0") == 0 || std::strcmp(word, "-ADAPTER=1") == 0) {
            // "-ADAPTER=" is nine characters long, so word[9] is the digit.
            options->adapter = (UINT)(word[9] - '0');
            continue;
        }
        if (std::strcmp(word, "-DEVTYPE=HAL") == 0 || std::strcmp(word, "-DEVTYPE=REF") == 0) {
            options->deviceType = std::strcmp(word, "-DEVTYPE=REF") == 0 ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL;
            continue;
        }
        if (other(word, options)) continue;
        std::fprintf(stderr, "%s: unknown or invalid option %s\n", program, word);
        return false;
    }
    return true;
}

bool device_bench_run(HINSTANCE hInstance, DeviceBenchOptions* options, BenchTiming* timing) {
    D3DPRESENT_PARAMETERS& params = options->params;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = hInstance;
    wc.lpszClassName = "BenchDevice";
    RegisterClassA(&wc);           // a second run finds the class registered by the first
    HWND hWnd = CreateWindowExA(0, "BenchDevice", "bench-device", WS_OVERLAPPEDWINDOW, 0, 0,
                                (int)params.BackBufferWidth, (int)params.BackBufferHeight, nullptr, nullptr,
                                hInstance, nullptr);
    if (!hWnd) return false;
    ShowWindow(hWnd, SW_SHOW);

    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!d3d) return false;
    D3DDISPLAYMODE desktop = {};
    d3d->GetAdapterDisplayMode(options->adapter, &desktop);
    // A windowed back buffer takes the desktop's format; in full screen the caller's format
    // stands.
    if (params.Windowed) params.BackBufferFormat = desktop.Format;
    params.hDeviceWindow = hWnd;
    IDirect3DDevice8* device = nullptr;
    HRESULT hr = d3d->CreateDevice(options->adapter, options->deviceType, hWnd,
                                   D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device);
    if (FAILED(hr)) {
        std::fprintf(stderr, "device bench: CreateDevice failed (0x%08X)\n", (unsigned)hr);
        d3d->Release();
        DestroyWindow(hWnd);
        return false;
    }

    device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    device->SetRenderState(D3DRS_CLIPPING, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);

    const int width = (int)params.BackBufferWidth, height = (int)params.BackBufferHeight;
    const SplitPage split = device_bench_split_page(params.BackBufferWidth, params.BackBufferHeight);
    RasterVertex scene[3 * DEMO_SCENE_TRIANGLES];
    BenchVertex vertices[3 * DEMO_SCENE_TRIANGLES];
    BenchMark start = bench_mark();
    for (int frame = 0; frame < options->frames; ++frame) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);

        // Time comes from the frame number, not from a clock, so runs with the same options draw
        // the same pictures at any speed. With the default start and step, frame 0 is at 1/60 s
        // and frame 119 at 2 s.
        float time = options->startTime + (float)(frame + 1) * options->timeStep;
        demo_scene_vertices(time, width, height, scene);
        for (int i = 0; i < 3 * DEMO_SCENE_TRIANGLES; ++i)
            vertices[i] = {scene[i].x, scene[i].y, scene[i].z, scene[i].rhw, scene[i].diffuse};
        device_bench_frame(device, vertices, options->split ? &split : nullptr,
                           params.EnableAutoDepthStencil != FALSE);
    }
    *timing = bench_timing(start, bench_mark(), options->frames);
    device->Release();
    d3d->Release();
    DestroyWindow(hWnd);
    return true;
}
