// Shared set-up of the Direct3D tests: the platform started headless on a chosen desktop,
// one shown pop-up window, the Direct3D object, and helpers for devices and vertices.
#pragma once

#include <gtest/gtest.h>

#include "d3d8/d3d8.h"
#include "testkit/testkit.h"
#include "win32/win32.h"

// A pre-transformed vertex with a colour: D3DFVF_XYZRHW | D3DFVF_DIFFUSE, 20 bytes.
struct D3d8TestVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
};
constexpr DWORD kD3d8TestFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

class D3d8Test : public ::testing::Test {
protected:
    static constexpr int kWindowX = 100;        // screen position of the client area
    static constexpr int kWindowY = 50;
    static constexpr UINT kClientWidth = 64;
    static constexpr UINT kClientHeight = 48;

    // Starts the platform on a desktop of the given depth, or on `model` when given.
    void Start(uint32_t desktopBpp = 32) { StartWith(machine_default(1024, 768, desktopBpp)); }

    void StartWith(const Machine& model)
    {
        ASSERT_TRUE(testkit_start_platform(model));
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "D3d8Test";
        RegisterClassA(&wc);
        hWnd = CreateWindowExA(0, "D3d8Test", "Direct3D", WS_POPUP, kWindowX, kWindowY, kClientWidth,
                               kClientHeight, NULL, NULL, NULL, NULL);
        ASSERT_NE(hWnd, (HWND)NULL);
        ShowWindow(hWnd, SW_SHOW);
        lpD3D = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(lpD3D, nullptr);
    }

    void TearDown() override
    {
        if (lpDev)
            lpDev->Release();
        if (lpD3D) {
            EXPECT_EQ(lpD3D->Release(), 0u);
        }
        EXPECT_EQ(testkit_d3d_live_objects(), 0);
        // The next test's window must become the main window that display events go to.
        if (hWnd)
            DestroyWindow(hWnd);
    }

    // Presentation parameters of a window device over the whole client area.
    D3DPRESENT_PARAMETERS Windowed(D3DFORMAT format = D3DFMT_X8R8G8B8) const
    {
        D3DPRESENT_PARAMETERS pp = {};
        pp.BackBufferFormat = format;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
        pp.hDeviceWindow = hWnd;
        pp.Windowed = TRUE;
        return pp;
    }

    D3DPRESENT_PARAMETERS FullScreen(UINT width, UINT height, D3DFORMAT format, UINT backBuffers = 1) const
    {
        D3DPRESENT_PARAMETERS pp = {};
        pp.BackBufferWidth = width;
        pp.BackBufferHeight = height;
        pp.BackBufferFormat = format;
        pp.BackBufferCount = backBuffers;
        pp.SwapEffect = D3DSWAPEFFECT_FLIP;
        pp.hDeviceWindow = hWnd;
        pp.Windowed = FALSE;
        pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        return pp;
    }

    HRESULT Create(D3DPRESENT_PARAMETERS pp, UINT adapter = 0, D3DDEVTYPE type = D3DDEVTYPE_HAL,
                   DWORD flags = D3DCREATE_SOFTWARE_VERTEXPROCESSING)
    {
        return lpD3D->CreateDevice(adapter, type, hWnd, flags, &pp, &lpDev);
    }

    // The stored value of a pixel of back buffer 0.
    uint32_t BackBufferPixel(int x, int y)
    {
        IDirect3DSurface8* back = nullptr;
        EXPECT_EQ(lpDev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        const uint32_t value = testkit_d3d_stored_pixel(back, x, y);
        back->Release();
        return value;
    }

    // Two triangles over the rectangle (x0, y0)-(x1, y1) in one colour, as a list.
    static void Quad(D3d8TestVertex* v, float x0, float y0, float x1, float y1, D3DCOLOR color)
    {
        const D3d8TestVertex corners[6] = {{x0, y0, 0.5f, 1, color}, {x1, y0, 0.5f, 1, color},
                                           {x0, y1, 0.5f, 1, color}, {x1, y0, 0.5f, 1, color},
                                           {x1, y1, 0.5f, 1, color}, {x0, y1, 0.5f, 1, color}};
        for (int i = 0; i < 6; ++i)
            v[i] = corners[i];
    }

    HWND hWnd = NULL;
    IDirect3D8* lpD3D = nullptr;
    IDirect3DDevice8* lpDev = nullptr;
};
