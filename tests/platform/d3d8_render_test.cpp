// Drawing through the device: scenes, vertex fetching (user memory, stream 0, 16-bit
// indices with a base vertex), wrong draws, and the precision policy of the two adapters.
#include <algorithm>
#include <set>
#include <vector>

#include "d3d8_test_support.h"
#include "demo_scene.h"
#include "raster_test_support.h"

namespace {

// The colour the demonstration adds: alpha 255, red 15, green 9, blue 31.
constexpr D3DCOLOR kDark = 0xFF0F091F;

// The demonstration's drawing state: our vertex format, blended additively (ONE/ONE).
void SetAdditive(IDirect3DDevice8* lpDev)
{
    lpDev->SetVertexShader(kD3d8TestFvf);
    lpDev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    lpDev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    lpDev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
}

// Stored R5G6B5 after k additions of kDark, each written back to 16 bits at once.
uint32_t PerDrawTruncation(int k)
{
    int r = 0, g = 0, b = 0;
    for (int i = 0; i < k; ++i) {
        r = std::min(255, test_widen5(r) + 15) >> 3;
        g = std::min(255, test_widen6(g) + 9) >> 2;
        b = std::min(255, test_widen5(b) + 31) >> 3;
    }
    return uint32_t(r << 11 | g << 5 | b);
}

// Stored R5G6B5 after k additions of kDark to a stored value, summed exactly at 8 bits
// per channel and written once.
uint32_t SumOnto(uint32_t stored, int k)
{
    const int r = std::min(255, test_widen5(int(stored >> 11) & 31) + 15 * k);
    const int g = std::min(255, test_widen6(int(stored >> 5) & 63) + 9 * k);
    const int b = std::min(255, test_widen5(int(stored) & 31) + 31 * k);
    return uint32_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// Stored R5G6B5 after the exact sum of k additions over black is written once.
uint32_t SumTruncation(int k) { return SumOnto(0, k); }

uint32_t ExactSum32(int k)
{
    return uint32_t(std::min(255, 15 * k) << 16 | std::min(255, 9 * k) << 8 | std::min(255, 31 * k));
}

}  // namespace

class D3d8PrecisionTest : public D3d8Test, public ::testing::WithParamInterface<std::tuple<UINT, uint32_t>> {};

// k additive draws in one scene over black, dither off, on each adapter and depth.
TEST_P(D3d8PrecisionTest, AdditiveDrawsFollowTheAdaptersPrecision)
{
    const UINT adapter = std::get<0>(GetParam());
    const uint32_t bpp = std::get<1>(GetParam());
    Start(bpp);
    const D3DFORMAT format = bpp == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
    ASSERT_EQ(Create(Windowed(format), adapter), D3D_OK);
    SetAdditive(lpDev);
    lpDev->SetRenderState(D3DRS_LIGHTING, FALSE);
    D3d8TestVertex quad[6];
    Quad(quad, -0.5f, -0.5f, kClientWidth - 0.5f, kClientHeight - 0.5f, kDark);

    const bool tile = testkit_d3d_adapter(adapter).tileRenderer;
    for (int k = 1; k <= 20; ++k) {
        ASSERT_EQ(lpDev->Clear(0, NULL, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
        ASSERT_EQ(lpDev->BeginScene(), D3D_OK);
        for (int i = 0; i < k; ++i)
            ASSERT_EQ(lpDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(D3d8TestVertex)), D3D_OK);
        ASSERT_EQ(lpDev->EndScene(), D3D_OK);
        const uint32_t expected = bpp == 32 ? ExactSum32(k) : tile ? SumTruncation(k) : PerDrawTruncation(k);
        const uint32_t mask = bpp == 32 ? 0x00FFFFFF : 0xFFFF;
        EXPECT_EQ(BackBufferPixel(5, 7) & mask, expected) << "k = " << k;
        EXPECT_EQ(BackBufferPixel(kClientWidth - 1, kClientHeight - 1) & mask, expected) << "k = " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, D3d8PrecisionTest,
                         ::testing::Combine(::testing::Values(0u, 1u), ::testing::Values(16u, 32u)));

class D3d8DitherTest : public D3d8Test, public ::testing::WithParamInterface<UINT> {};

// DITHERENABLE reaches the 16-bit writes of both adapters: a flat colour between two
// 5-bit steps comes out as one value without it and as a pattern of two with it.
TEST_P(D3d8DitherTest, DitherTurnsAFlatColourIntoAPattern)
{
    Start(16);
    ASSERT_EQ(Create(Windowed(D3DFMT_R5G6B5), GetParam()), D3D_OK);
    lpDev->SetVertexShader(kD3d8TestFvf);
    D3d8TestVertex quad[6];
    Quad(quad, -0.5f, -0.5f, 7.5f, 7.5f, 0xFF888888);     // red 136: half a step above a 5-bit step
    for (DWORD dither = FALSE; dither <= TRUE; ++dither) {
        lpDev->SetRenderState(D3DRS_DITHERENABLE, dither);
        lpDev->BeginScene();
        ASSERT_EQ(lpDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(D3d8TestVertex)), D3D_OK);
        lpDev->EndScene();
        std::set<uint32_t> reds;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                reds.insert(BackBufferPixel(x, y) >> 11);
        EXPECT_EQ(reds.size(), dither ? 2u : 1u) << "dither " << dither;
        EXPECT_TRUE(reds.count(17)) << "dither " << dither;   // 136 >> 3
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, D3d8DitherTest, ::testing::Values(0u, 1u));

// The demonstration's scene drawn through each adapter into 16-bit render targets, as 20
// scenes of one triangle and as one scene, compared with the same scene in 32 bits.
TEST_F(D3d8Test, DemonstrationSceneIsCloseTo32BitsOnlyAsOneSceneOnTheTileAdapter)
{
    Start();
    constexpr UINT w = 320, h = 240;
    RasterVertex corners[3 * DEMO_SCENE_TRIANGLES];
    demo_scene_vertices(2.5f, w, h, corners);
    D3d8TestVertex triangles[3 * DEMO_SCENE_TRIANGLES];
    for (int i = 0; i < 3 * DEMO_SCENE_TRIANGLES; ++i)
        triangles[i] = {corners[i].x, corners[i].y, corners[i].z, corners[i].rhw, corners[i].diffuse};

    double errors[2][2];    // [adapter][one scene]
    for (UINT adapter = 0; adapter < 2; ++adapter) {
        ASSERT_EQ(Create(Windowed(), adapter), D3D_OK);
        SetAdditive(lpDev);
        lpDev->SetRenderState(D3DRS_DITHERENABLE, TRUE);
        lpDev->SetRenderState(D3DRS_CLIPPING, FALSE);
        lpDev->SetRenderState(D3DRS_LIGHTING, FALSE);
        // Draws the scene into a new lockable render target and returns a view of its pixels
        // (where a lock shows them; they stay there while the target lives).
        std::vector<IDirect3DSurface8*> targets;
        auto render = [&](D3DFORMAT format, bool oneScene) {
            IDirect3DSurface8* target = nullptr;
            EXPECT_EQ(lpDev->CreateRenderTarget(w, h, format, D3DMULTISAMPLE_NONE, TRUE, &target), D3D_OK);
            targets.push_back(target);
            EXPECT_EQ(lpDev->SetRenderTarget(target, NULL), D3D_OK);
            lpDev->Clear(0, NULL, D3DCLEAR_TARGET, 0, 1.0f, 0);
            lpDev->BeginScene();
            if (oneScene) {
                lpDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, DEMO_SCENE_TRIANGLES, triangles, sizeof(D3d8TestVertex));
            } else {
                for (int n = DEMO_SCENE_TRIANGLES - 1; n >= 0; --n) {
                    lpDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, &triangles[3 * n], sizeof(D3d8TestVertex));
                    lpDev->EndScene();
                    lpDev->BeginScene();
                }
            }
            lpDev->EndScene();
            D3DLOCKED_RECT lr = {};
            EXPECT_EQ(target->LockRect(&lr, NULL, D3DLOCK_READONLY), D3D_OK);
            target->UnlockRect();
            return RasterSurface{lr.pBits, int(w), int(h), lr.Pitch, uint32_t(format)};
        };
        const RasterSurface truth = render(D3DFMT_X8R8G8B8, true);
        EXPECT_EQ(test_mean_abs_error(render(D3DFMT_X8R8G8B8, false), truth), 0.0) << "adapter " << adapter;
        for (bool oneScene : {false, true})
            errors[adapter][oneScene] = test_mean_abs_error(render(D3DFMT_R5G6B5, oneScene), truth);
        for (IDirect3DSurface8* target : targets)
            target->Release();
        EXPECT_EQ(lpDev->Release(), 0u);
        lpDev = nullptr;
    }
    std::printf("mean absolute error against 32 bits, per channel: tile adapter 20 scenes %.3f, one scene %.3f; "
                "immediate adapter 20 scenes %.3f, one scene %.3f\n",
                errors[0][0], errors[0][1], errors[1][0], errors[1][1]);
    const double tileOne = errors[0][1];
    EXPECT_LT(tileOne, 2.0);                 // the dither's noise only
    EXPECT_GT(errors[0][0], 2.0 * tileOne);
    EXPECT_GT(errors[1][0], 2.0 * tileOne);
    EXPECT_EQ(errors[1][1], errors[1][0]);   // the immediate adapter rounds every draw either way
}

TEST_F(D3d8Test, TheTwoPrecisionsDifferWhereTheDemonstrationShowsThem)
{
    // A check on the formulas above: one draw rounds once either way; from the second
    // draw on, the 16-bit sums drift apart.
    EXPECT_EQ(PerDrawTruncation(1), SumTruncation(1));
    EXPECT_NE(PerDrawTruncation(2), SumTruncation(2));
    EXPECT_NE(PerDrawTruncation(20), SumTruncation(20));
}

TEST_F(D3d8Test, TileRendererWritesTheSceneWhenTheTargetIsLockedOrChanged)
{
    Start(16);
    D3DPRESENT_PARAMETERS pp = Windowed(D3DFMT_R5G6B5);
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(Create(pp, 0), D3D_OK);
    SetAdditive(lpDev);
    D3d8TestVertex quad[6];
    Quad(quad, -0.5f, -0.5f, 7.5f, 7.5f, kDark);
    lpDev->Clear(0, NULL, D3DCLEAR_TARGET, 0, 1.0f, 0);

    // Three draws, a lock in the middle of the scene, three more: the lock writes the
    // first three, so the stored value is that of two partial sums.
    ASSERT_EQ(lpDev->BeginScene(), D3D_OK);
    for (int i = 0; i < 3; ++i)
        lpDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(D3d8TestVertex));
    IDirect3DSurface8* back = nullptr;
    lpDev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(back->LockRect(&lr, NULL, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*static_cast<uint16_t*>(lr.pBits), SumTruncation(3));
    back->UnlockRect();
    for (int i = 0; i < 3; ++i)
        lpDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(D3d8TestVertex));

    // A change of render target writes the scene too.
    IDirect3DSurface8* other = nullptr;
    ASSERT_EQ(lpDev->CreateRenderTarget(8, 8, D3DFMT_R5G6B5, D3DMULTISAMPLE_NONE, FALSE, &other), D3D_OK);
    ASSERT_EQ(lpDev->SetRenderTarget(other, NULL), D3D_OK);
    const int r = std::min(255, test_widen5(int(SumTruncation(3) >> 11)) + 45) >> 3;
    EXPECT_EQ(testkit_d3d_stored_pixel(back, 2, 2) >> 11, uint32_t(r));
    ASSERT_EQ(lpDev->EndScene(), D3D_OK);
    back->Release();
    other->Release();
}

// A scene's single triangle may be drawn as late as its write-back; its depth must still be
// there when the depth surface is locked, or replaced, in the middle of the scene.
TEST_F(D3d8Test, TileRendererDepthHoldsEveryDrawWhenLockedOrReplaced)
{
    Start(16);
    ASSERT_EQ(Create(Windowed(D3DFMT_R5G6B5), 0), D3D_OK);
    D3DSURFACE_DESC desc;
    IDirect3DSurface8* back = nullptr;
    lpDev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    back->GetDesc(&desc);
    IDirect3DSurface8* depth[2] = {};
    for (IDirect3DSurface8*& surface : depth) {
        ASSERT_EQ(lpDev->CreateDepthStencilSurface(desc.Width, desc.Height, D3DFMT_D16_LOCKABLE,
                                                   D3DMULTISAMPLE_NONE, &surface),
                  D3D_OK);
        ASSERT_EQ(lpDev->SetRenderTarget(back, surface), D3D_OK);
        lpDev->Clear(0, NULL, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    }
    ASSERT_EQ(lpDev->SetRenderTarget(back, depth[0]), D3D_OK);
    SetAdditive(lpDev);
    lpDev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    auto drawAt = [&](float z) {
        const D3d8TestVertex triangle[3] = {{-0.5f, -0.5f, z, 1, kDark}, {20.5f, -0.5f, z, 1, kDark},
                                            {-0.5f, 20.5f, z, 1, kDark}};
        ASSERT_EQ(lpDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(D3d8TestVertex)), D3D_OK);
    };
    auto storedDepth = [](IDirect3DSurface8* surface) {
        D3DLOCKED_RECT lr;
        EXPECT_EQ(surface->LockRect(&lr, NULL, D3DLOCK_READONLY), D3D_OK);
        const uint32_t value = static_cast<const uint16_t*>(lr.pBits)[0];
        surface->UnlockRect();
        return value;
    };

    ASSERT_EQ(lpDev->BeginScene(), D3D_OK);
    drawAt(0.25f);
    EXPECT_EQ(storedDepth(depth[0]), raster_depth_value(0.25f, 16));
    ASSERT_EQ(lpDev->EndScene(), D3D_OK);

    ASSERT_EQ(lpDev->BeginScene(), D3D_OK);
    drawAt(0.125f);
    ASSERT_EQ(lpDev->SetRenderTarget(back, depth[1]), D3D_OK);
    ASSERT_EQ(lpDev->EndScene(), D3D_OK);
    EXPECT_EQ(storedDepth(depth[0]), raster_depth_value(0.125f, 16));
    EXPECT_EQ(storedDepth(depth[1]), raster_depth_value(1.0f, 16));
    EXPECT_EQ(BackBufferPixel(1, 1), SumOnto(SumTruncation(1), 1));
    for (IDirect3DSurface8* surface : depth)
        surface->Release();
    back->Release();
}

// Copies out of and into the target in the middle of a scene, and pixels written through a
// lock: each sees the draws before it, and the draws after it add to what it wrote.
TEST_F(D3d8Test, TileRendererWritesTheSceneBeforeCopiesAndKeepsWhatTheProgramWrites)
{
    Start(16);
    D3DPRESENT_PARAMETERS pp = Windowed(D3DFMT_R5G6B5);
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(Create(pp, 0), D3D_OK);
    SetAdditive(lpDev);
    D3d8TestVertex quad[6];
    Quad(quad, -0.5f, -0.5f, 7.5f, 7.5f, kDark);
    auto draw = [&](int times) {
        for (int i = 0; i < times; ++i)
            ASSERT_EQ(lpDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(D3d8TestVertex)), D3D_OK);
    };
    IDirect3DSurface8* back = nullptr;
    IDirect3DSurface8* image = nullptr;
    ASSERT_EQ(lpDev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_EQ(lpDev->CreateImageSurface(8, 8, D3DFMT_R5G6B5, &image), D3D_OK);
    lpDev->Clear(0, NULL, D3DCLEAR_TARGET, 0, 1.0f, 0);

    ASSERT_EQ(lpDev->BeginScene(), D3D_OK);
    draw(2);
    const RECT block = {0, 0, 8, 8};
    const POINT origin = {0, 0};
    ASSERT_EQ(lpDev->CopyRects(back, &block, 1, image, &origin), D3D_OK);
    EXPECT_EQ(testkit_d3d_stored_pixel(image, 3, 3), SumTruncation(2));

    // Black copied over the left half, a chosen value written through a lock at (6, 1).
    D3DLOCKED_RECT lr;
    ASSERT_EQ(image->LockRect(&lr, NULL, 0), D3D_OK);
    std::fill_n(static_cast<uint16_t*>(lr.pBits), 8 * lr.Pitch / 2, uint16_t(0));
    image->UnlockRect();
    const RECT left = {0, 0, 4, 8};
    ASSERT_EQ(lpDev->CopyRects(image, &left, 1, back, &origin), D3D_OK);
    const RECT one = {6, 1, 7, 2};
    ASSERT_EQ(back->LockRect(&lr, &one, 0), D3D_OK);
    const uint16_t written = 0x4208;     // red 8, green 16, blue 8
    *static_cast<uint16_t*>(lr.pBits) = written;
    back->UnlockRect();
    draw(3);
    ASSERT_EQ(lpDev->EndScene(), D3D_OK);

    EXPECT_EQ(BackBufferPixel(1, 5), SumTruncation(3));
    EXPECT_EQ(BackBufferPixel(5, 5), SumOnto(SumTruncation(2), 3));
    EXPECT_EQ(BackBufferPixel(6, 1), SumOnto(written, 3));
    image->Release();
    back->Release();
}

TEST_F(D3d8Test, DrawsReadVertexBuffersAndIndicesWithTheBaseVertex)
{
    Start();
    ASSERT_EQ(Create(Windowed(), 1), D3D_OK);
    lpDev->SetVertexShader(kD3d8TestFvf);
    // Vertices 0..5 unused, 6..9 the corners of the left half of the client area.
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(lpDev->CreateVertexBuffer(10 * sizeof(D3d8TestVertex), 0, kD3d8TestFvf, D3DPOOL_DEFAULT, &vb), D3D_OK);
    ASSERT_EQ(lpDev->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib), D3D_OK);
    D3d8TestVertex* v = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, reinterpret_cast<BYTE**>(&v), 0), D3D_OK);
    const D3DCOLOR red = 0xFFFF0000;
    for (int i = 0; i < 6; ++i)
        v[i] = {100.0f, 100.0f, 0.5f, 1.0f, 0xFF00FF00};
    v[6] = {-0.5f, -0.5f, 0.5f, 1.0f, red};
    v[7] = {31.5f, -0.5f, 0.5f, 1.0f, red};
    v[8] = {-0.5f, 47.5f, 0.5f, 1.0f, red};
    v[9] = {31.5f, 47.5f, 0.5f, 1.0f, red};
    vb->Unlock();
    uint16_t* idx = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, reinterpret_cast<BYTE**>(&idx), 0), D3D_OK);
    const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    std::copy(indices, indices + 6, idx);
    ib->Unlock();

    lpDev->SetStreamSource(0, vb, sizeof(D3d8TestVertex));
    lpDev->SetIndices(ib, 6);
    lpDev->Clear(0, NULL, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(lpDev->BeginScene(), D3D_OK);
    ASSERT_EQ(lpDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    // Out of range: indices past the buffer, vertices past the buffer.
    EXPECT_EQ(lpDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 2, 2), D3DERR_INVALIDCALL);
    lpDev->SetIndices(ib, 7);
    EXPECT_EQ(lpDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(lpDev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 8, 1), D3DERR_INVALIDCALL);
    ASSERT_EQ(lpDev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 6, 2), D3D_OK);
    ASSERT_EQ(lpDev->EndScene(), D3D_OK);
    EXPECT_EQ(BackBufferPixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(BackBufferPixel(31, 47) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(BackBufferPixel(32, 0) & 0xFFFFFF, 0u);

    // Drawing from user memory unsets stream 0.
    D3d8TestVertex quad[6];
    Quad(quad, 40.0f, 0.0f, 48.0f, 8.0f, red);
    lpDev->BeginScene();
    ASSERT_EQ(lpDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(D3d8TestVertex)), D3D_OK);
    lpDev->EndScene();
    IDirect3DVertexBuffer8* stream = vb;
    UINT stride = 1;
    ASSERT_EQ(lpDev->GetStreamSource(0, &stream, &stride), D3D_OK);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(vb->Release(), 0u);
    EXPECT_EQ(ib->Release(), 1u);       // still the index buffer of the device
}

TEST_F(D3d8Test, WrongDrawsAreRefusedAndDrawNothing)
{
    Start();
    ASSERT_EQ(Create(Windowed(), 1), D3D_OK);
    D3d8TestVertex quad[6];
    Quad(quad, -0.5f, -0.5f, 63.5f, 47.5f, 0xFFFFFFFF);
    const UINT stride = sizeof(D3d8TestVertex);
    lpDev->SetVertexShader(kD3d8TestFvf);
    lpDev->Clear(0, NULL, D3DCLEAR_TARGET, 0, 1.0f, 0);

    EXPECT_EQ(lpDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, stride), D3DERR_INVALIDCALL);   // no scene
    EXPECT_EQ(lpDev->EndScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(lpDev->BeginScene(), D3D_OK);
    EXPECT_EQ(lpDev->BeginScene(), D3DERR_INVALIDCALL);
    struct Case {
        const char* what;
        HRESULT result;
    };
    const Case cases[] = {
        {"no primitives", lpDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 0, quad, stride)},
        {"no vertices", lpDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, nullptr, stride)},
        {"stride shorter than a vertex", lpDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, 12)},
        {"unknown primitive type", lpDev->DrawPrimitiveUP((D3DPRIMITIVETYPE)9, 2, quad, stride)},
        {"no stream", lpDev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2)},
        {"no index buffer", lpDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 6, 0, 2)},
        {"bad index format",
         lpDev->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 6, 2, quad, D3DFMT_R5G6B5, quad, stride)},
        {"clear depth without a depth buffer", lpDev->Clear(0, NULL, D3DCLEAR_ZBUFFER, 0, 1.0f, 0)},
        {"clear rectangles missing", lpDev->Clear(2, NULL, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0)},
        {"present inside a scene", lpDev->Present(NULL, NULL, NULL, NULL)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, D3DERR_INVALIDCALL) << c.what;
    // Untransformed vertices need a transform pipeline this layer does not have.
    lpDev->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    testing::internal::CaptureStderr();
    EXPECT_EQ(lpDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, stride), D3DERR_INVALIDCALL);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(lpDev->EndScene(), D3D_OK);
    EXPECT_EQ(BackBufferPixel(10, 10) & 0xFFFFFF, 0u);

    testkit_d3d_fail(MACHINE_D3D_DRAW, E_FAIL, 0, 1);
    lpDev->SetVertexShader(kD3d8TestFvf);
    lpDev->BeginScene();
    EXPECT_EQ(lpDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, stride), E_FAIL);
    EXPECT_EQ(lpDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, stride), D3D_OK);
    lpDev->EndScene();
}

TEST_F(D3d8Test, ClearIsLimitedToTheViewportAndItsRectangles)
{
    Start();
    ASSERT_EQ(Create(Windowed(), 1), D3D_OK);
    lpDev->Clear(0, NULL, D3DCLEAR_TARGET, 0, 1.0f, 0);
    const D3DVIEWPORT8 right = {32, 0, 32, 48, 0.0f, 1.0f};
    ASSERT_EQ(lpDev->SetViewport(&right), D3D_OK);
    const D3DRECT rects[2] = {{0, 0, 40, 10}, {60, 40, 100, 100}};
    ASSERT_EQ(lpDev->Clear(2, rects, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    EXPECT_EQ(BackBufferPixel(31, 5) & 0xFFFFFF, 0u);          // left of the viewport
    EXPECT_EQ(BackBufferPixel(32, 5) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(BackBufferPixel(39, 9) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(BackBufferPixel(40, 9) & 0xFFFFFF, 0u);
    EXPECT_EQ(BackBufferPixel(63, 47) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(BackBufferPixel(50, 30) & 0xFFFFFF, 0u);

    testkit_d3d_fail(MACHINE_D3D_CLEAR, D3DERR_INVALIDCALL, 0, 1);
    EXPECT_EQ(lpDev->Clear(0, NULL, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(BackBufferPixel(50, 30) & 0xFFFFFF, 0u);
}

class D3d8ClearReadTest : public D3d8Test, public ::testing::WithParamInterface<std::tuple<UINT, uint32_t>> {
protected:
    // Every byte of a lockable surface, row by row, read through a lock.
    static std::vector<uint8_t> LockedBytes(IDirect3DSurface8* surface)
    {
        D3DSURFACE_DESC desc;
        surface->GetDesc(&desc);
        const size_t rowBytes = size_t(desc.Width) * (desc.Format == D3DFMT_R5G6B5 ? 2 : 4);
        std::vector<uint8_t> bytes;
        D3DLOCKED_RECT lr;
        EXPECT_EQ(surface->LockRect(&lr, NULL, D3DLOCK_READONLY), D3D_OK);
        for (UINT y = 0; y < desc.Height; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(lr.pBits) + size_t(y) * lr.Pitch;
            bytes.insert(bytes.end(), row, row + rowBytes);
        }
        surface->UnlockRect();
        return bytes;
    }

    void Draw(float x0, float y0, float x1, float y1)
    {
        D3d8TestVertex quad[6];
        Quad(quad, x0, y0, x1, y1, kDark);
        ASSERT_EQ(lpDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(D3d8TestVertex)), D3D_OK);
    }

    // Clears followed by every way of reading the render target on a device of `type`:
    // what each read saw, in order. The render target of 100x100 pixels spans four rows of
    // tiles, so draws meet some and leave others to the read.
    std::vector<std::vector<uint8_t>> ReadsAfterClears(D3DDEVTYPE type)
    {
        const UINT adapter = std::get<0>(GetParam());
        const D3DFORMAT format = std::get<1>(GetParam()) == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
        D3DPRESENT_PARAMETERS pp = Windowed(format);
        pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        std::vector<std::vector<uint8_t>> reads;
        EXPECT_EQ(Create(pp, adapter, type), D3D_OK);
        if (!lpDev)
            return reads;
        SetAdditive(lpDev);
        IDirect3DSurface8* back = nullptr;
        IDirect3DSurface8* target = nullptr;
        IDirect3DSurface8* image = nullptr;
        IDirect3DSurface8* screen = nullptr;
        lpDev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
        EXPECT_EQ(lpDev->CreateRenderTarget(100, 100, format, D3DMULTISAMPLE_NONE, TRUE, &target), D3D_OK);
        EXPECT_EQ(lpDev->CreateImageSurface(100, 100, format, &image), D3D_OK);
        EXPECT_EQ(lpDev->CreateImageSurface(1024, 768, D3DFMT_A8R8G8B8, &screen), D3D_OK);
        EXPECT_EQ(lpDev->SetRenderTarget(target, NULL), D3D_OK);

        // A lock, before any draw, and after a draw into the second row of tiles only.
        lpDev->Clear(0, NULL, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0);
        reads.push_back(LockedBytes(target));
        lpDev->Clear(0, NULL, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
        lpDev->BeginScene();
        Draw(-0.5f, 40.5f, 99.5f, 50.5f);
        reads.push_back(LockedBytes(target));
        lpDev->EndScene();

        // A scene over a partial clear, cleared again in part in its middle, then copied out.
        const D3DRECT middle = {10, 10, 90, 90};
        const D3DRECT corner = {0, 0, 50, 50};
        lpDev->Clear(1, &middle, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
        lpDev->BeginScene();
        Draw(-0.5f, 59.5f, 99.5f, 70.5f);
        lpDev->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
        Draw(19.5f, 19.5f, 30.5f, 99.5f);
        lpDev->EndScene();
        const RECT whole = {0, 0, 100, 100};
        const POINT origin = {0, 0};
        EXPECT_EQ(lpDev->CopyRects(target, &whole, 1, image, &origin), D3D_OK);
        reads.push_back(LockedBytes(image));

        // A copy into the target over a pending clear keeps what it copied.
        lpDev->Clear(0, NULL, D3DCLEAR_TARGET, 0xFF00FFFF, 1.0f, 0);
        const RECT band = {0, 30, 100, 40};
        EXPECT_EQ(lpDev->CopyRects(image, &band, 1, target, nullptr), D3D_OK);
        reads.push_back(LockedBytes(target));

        // A change of render target, then a frame presented and a clear after it.
        lpDev->Clear(0, NULL, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
        EXPECT_EQ(lpDev->SetRenderTarget(back, NULL), D3D_OK);
        reads.push_back(LockedBytes(target));
        lpDev->Clear(0, NULL, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
        lpDev->BeginScene();
        Draw(-0.5f, 40.5f, 10.5f, 47.5f);
        lpDev->EndScene();
        EXPECT_EQ(lpDev->Present(NULL, NULL, NULL, NULL), D3D_OK);
        TestkitFrame shown;
        EXPECT_TRUE(testkit_last_frame(shown));
        reads.emplace_back(reinterpret_cast<const uint8_t*>(shown.pixels.data()),
                           reinterpret_cast<const uint8_t*>(shown.pixels.data() + shown.pixels.size()));
        lpDev->Clear(0, NULL, D3DCLEAR_TARGET, 0xFF445566, 1.0f, 0);
        EXPECT_EQ(lpDev->GetFrontBuffer(screen), D3D_OK);
        reads.push_back(LockedBytes(screen));
        reads.push_back(LockedBytes(back));

        screen->Release();
        image->Release();
        target->Release();
        back->Release();
        lpDev->Release();
        lpDev = nullptr;
        return reads;
    }
};

// A clear the fast device keeps pending is complete wherever the target is read: every
// read sees the reference device's bytes, which it clears at once.
TEST_P(D3d8ClearReadTest, EveryReadOfTheTargetSeesTheClearAsTheReferenceDoes)
{
    Start(std::get<1>(GetParam()));
    const std::vector<std::vector<uint8_t>> fast = ReadsAfterClears(D3DDEVTYPE_HAL);
    const std::vector<std::vector<uint8_t>> reference = ReadsAfterClears(D3DDEVTYPE_REF);
    ASSERT_EQ(fast.size(), 8u);
    ASSERT_EQ(reference.size(), fast.size());
    for (size_t i = 0; i < fast.size(); ++i)
        EXPECT_EQ(fast[i], reference[i]) << "read " << i;

    // And the reads hold the colours cleared: the first lock, the old target after the change.
    const bool wide = std::get<1>(GetParam()) == 32;
    auto pixel = [wide](const std::vector<uint8_t>& bytes, int x, int y) {
        const size_t at = (size_t(y) * 100 + x) * (wide ? 4 : 2);
        return wide ? uint32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16) : uint32_t(bytes[at] | bytes[at + 1] << 8);
    };
    EXPECT_EQ(pixel(fast[0], 99, 99), wide ? 0x336699u : uint32_t(0x33 >> 3 << 11 | 0x66 >> 2 << 5 | 0x99 >> 3));
    EXPECT_EQ(pixel(fast[4], 0, 0), wide ? 0x0000FFu : 0x001Fu);
}

INSTANTIATE_TEST_SUITE_P(Adapters, D3d8ClearReadTest,
                         ::testing::Combine(::testing::Values(0u, 1u), ::testing::Values(16u, 32u)));
