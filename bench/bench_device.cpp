// Frame timing of the demonstration's triangle scene through the Direct3D 8 personality:
// what the program does every frame (render states, clear, scene, DrawPrimitiveUP of the
// twenty triangles, Present), on a window of the desktop's colour depth.
//
//   bench-device [platform options] [-FRAMES=N] [-SIZE=WxH] [-ADAPTER=0|1] [-DEVTYPE=HAL|REF]
//                [-SPLIT]
//
// Adapter 0 is the tile renderer, 1 the immediate one; the device type is HAL unless
// -DEVTYPE=REF asks for the reference rasterizer; the depth is the desktop's
// (--desktop=WxHx16 or x32). -SPLIT closes and reopens the scene around every triangle.

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>

#include "d3d8/d3d8.h"
#include "demo_scene.h"
#include "win32/win32.h"

namespace {

struct BenchVertex {
    float x, y, z, rhw;           // pre-transformed position
    DWORD color;
};

struct BenchDeviceOptions {
    int frames = 120;
    int width = 640;              // back buffer, pixels
    int height = 480;
    UINT adapter = 0;             // 0 tile renderer, 1 immediate renderer
    D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
    bool split = false;           // a scene per triangle
};

bool bench_device_parse(const char* line, BenchDeviceOptions* options) {
    char word[256];
    int used = 0;
    while (std::sscanf(line, " %255s%n", word, &used) == 1) {
        line += used;
        if (std::sscanf(word, "-FRAMES=%d", &options->frames) == 1 && options->frames > 0) continue;
        if (std::sscanf(word, "-SIZE=%dx%d", &options->width, &options->height) == 2 && options->width > 0 &&
            options->height > 0)
            continue;
        if (std::strcmp(word, "-ADAPTER=0") == 0 || std::strcmp(word, "-ADAPTER=1") == 0) {
            options->adapter = (UINT)(word[9] - '0');
            continue;
        }
        if (std::strcmp(word, "-DEVTYPE=HAL") == 0 || std::strcmp(word, "-DEVTYPE=REF") == 0) {
            options->deviceType = std::strcmp(word, "-DEVTYPE=REF") == 0 ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL;
            continue;
        }
        if (std::strcmp(word, "-SPLIT") == 0) {
            options->split = true;
            continue;
        }
        std::fprintf(stderr, "bench-device: unknown or invalid option %s\n", word);
        return false;
    }
    return true;
}

} // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nCmdShow) {
    BenchDeviceOptions options;
    if (!bench_device_parse(lpCmdLine, &options)) return 2;

    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = hInstance;
    wc.lpszClassName = "BenchDevice";
    if (!RegisterClassA(&wc)) return 1;
    HWND hWnd = CreateWindowExA(0, "BenchDevice", "bench-device", WS_OVERLAPPEDWINDOW, 0, 0, options.width,
                                options.height, nullptr, nullptr, hInstance, nullptr);
    if (!hWnd) return 1;
    ShowWindow(hWnd, nCmdShow);

    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!d3d) return 1;
    D3DDISPLAYMODE desktop;
    if (FAILED(d3d->GetAdapterDisplayMode(options.adapter, &desktop))) return 1;
    D3DPRESENT_PARAMETERS params = {};
    params.BackBufferWidth = (UINT)options.width;
    params.BackBufferHeight = (UINT)options.height;
    params.BackBufferFormat = desktop.Format;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_COPY;
    params.hDeviceWindow = hWnd;
    params.Windowed = TRUE;
    IDirect3DDevice8* device = nullptr;
    HRESULT hr = d3d->CreateDevice(options.adapter, options.deviceType, hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                   &params, &device);
    if (FAILED(hr)) {
        std::fprintf(stderr, "bench-device: CreateDevice failed (0x%08X)\n", (unsigned)hr);
        d3d->Release();
        return 1;
    }

    device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    device->SetRenderState(D3DRS_CLIPPING, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);

    RasterVertex scene[3 * DEMO_SCENE_TRIANGLES];
    BenchVertex vertices[3 * DEMO_SCENE_TRIANGLES];
    float time = 0.0f;
    raster_stats() = RasterStats{};
    auto start = std::chrono::steady_clock::now();
    std::clock_t cpuStart = std::clock();
    for (int frame = 0; frame < options.frames; ++frame) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);

        time += 1.0f / 60.0f;
        demo_scene_vertices(time, options.width, options.height, scene);
        for (int i = 0; i < 3 * DEMO_SCENE_TRIANGLES; ++i)
            vertices[i] = {scene[i].x, scene[i].y, scene[i].z, scene[i].rhw, scene[i].diffuse};

        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->BeginScene();
        if (options.split) {
            for (int n = DEMO_SCENE_TRIANGLES - 1; n >= 0; --n) {
                device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, &vertices[3 * n], sizeof(BenchVertex));
                device->EndScene();
                device->BeginScene();
            }
        } else {
            device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, DEMO_SCENE_TRIANGLES, vertices, sizeof(BenchVertex));
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double cpuSeconds = (double)(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    std::printf("%5dx%-5d %s %-9s %s %-19s: %d frames, %8.2f ms/frame (%.2f CPU), %7.1f Mfragments/CPU s\n",
                options.width, options.height, desktop.Format == D3DFMT_R5G6B5 ? "16 bpp" : "32 bpp",
                options.adapter == 0 ? "tile" : "immediate", options.deviceType == D3DDEVTYPE_REF ? "REF" : "HAL",
                options.split ? "per-triangle scenes" : "one scene",
                options.frames, seconds * 1000.0 / options.frames, cpuSeconds * 1000.0 / options.frames,
                (double)raster_stats().fragments / cpuSeconds / 1e6);
    device->Release();
    d3d->Release();
    DestroyWindow(hWnd);
    return 0;
}
