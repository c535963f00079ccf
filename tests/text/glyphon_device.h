// A reference-rasterizer device for Glyphon tests: the platform started headless, one
// window, and a full-screen 640 x 480 X8R8G8B8 device whose presented frames the test
// kit shows.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "d3d8/d3d8.h"
#include "testkit/testkit.h"
#include "text/glyphon_internal.h"
#include "win32/win32.h"

// Gives each test its own Direct3D device, and helpers to draw with it and read back what was
// built. SetUp fills the shared handles in order: platform, window, Direct3D object, device. A
// test then calls GlyphonSetTextures itself, draws through Frame and inspects the buffers with
// Vertices.
class GlyphonDeviceTest : public ::testing::Test {
protected:
    static constexpr UINT kWidth = 640;
    static constexpr UINT kHeight = 480;

    // A failed ASSERT leaves SetUp at once. GoogleTest then skips the test body but still runs
    // TearDown, so later handles may be null there.
    void SetUp() override
    {
        ASSERT_TRUE(testkit_start_platform(machine_default(1024, 768, 32)));
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "GlyphonTest";
        RegisterClassA(&wc);
        hWnd = CreateWindowExA(0, "GlyphonTest", "Glyphon", WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
                               kHeight, NULL, NULL, NULL, NULL);
        ASSERT_NE(hWnd, (HWND)NULL);
        lpD3D = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(lpD3D, nullptr);
        D3DPRESENT_PARAMETERS pp = {};
        pp.BackBufferWidth = kWidth;
        pp.BackBufferHeight = kHeight;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = hWnd;
        pp.Windowed = FALSE;
        pp.FullScreen_RefreshRateInHz = 60;
        pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
        ASSERT_EQ(lpD3D->CreateDevice(0, D3DDEVTYPE_REF, hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                      &pp, &lpDev),
                  D3D_OK);
    }

    void TearDown() override
    {
        // Windows and textures own resources made by the device and sit in globals that outlive
        // the fixture, so they go before the device.
        GlyphonDeleteAllWindows();
        GlyphonReleaseTextures();
        if (lpDev)
            lpDev->Release();
        if (lpD3D)
            lpD3D->Release();
    }

    // Runs draw() inside a scene over a cleared frame and presents it.
    template <typename Draw>
    void Frame(D3DCOLOR dwClear, Draw draw)
    {
        // Only the colour target is cleared: the zeroed present parameters request no depth
        // buffer, and a depth clear would fail.
        ASSERT_EQ(lpDev->Clear(0, NULL, D3DCLEAR_TARGET, dwClear, 1.0f, 0), D3D_OK);
        ASSERT_EQ(lpDev->BeginScene(), D3D_OK);
        draw();
        ASSERT_EQ(lpDev->EndScene(), D3D_OK);
        ASSERT_EQ(lpDev->Present(NULL, NULL, NULL, NULL), D3D_OK);
    }

    // The vertices of a Glyphon vertex buffer.
    static std::vector<GlyphonVertex> Vertices(IDirect3DVertexBuffer8* lpVB, int n)
    {
        std::vector<GlyphonVertex> v(n);
        BYTE* p = nullptr;
        // Offset and size 0 lock the whole buffer. A null buffer or failed lock yields an empty
        // vector, so check the size before indexing.
        if (!lpVB || lpVB->Lock(0, 0, &p, 0) != D3D_OK)
            return {};
        // The buffer must hold at least n vertices; 16 of them take 16 x 28 = 448 bytes.
        std::memcpy(v.data(), p, n * sizeof(GlyphonVertex));
        lpVB->Unlock();
        return v;
    }

    HWND hWnd = NULL;
    IDirect3D8* lpD3D = nullptr;
    IDirect3DDevice8* lpDev = nullptr;
};
