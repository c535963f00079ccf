// The device and its resources: reference counts, bindings, leaks, states, wrong calls
// and injected failures.
#include <cstring>

#include "d3d8_test_support.h"

namespace {

// A device with one of each resource the program creates, all bound, then released
// in the program's order.
void CreateAndReleaseEverything(IDirect3D8* d3d, HWND hWnd)
{
    // Everything not set below stays zero, so no automatic depth buffer is created and the size of
    // the back buffer is taken from the window.
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.hDeviceWindow = hWnd;
    pp.Windowed = TRUE;
    IDirect3DDevice8* dev = nullptr;
    // A failing ASSERT only leaves this helper, without releasing what was created so far. The
    // caller's count of live objects then catches the leftovers.
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, hWnd, D3DCREATE_MIXED_VERTEXPROCESSING, &pp, &dev), D3D_OK);
    IDirect3DSurface8* depth = nullptr;
    IDirect3DTexture8* texture = nullptr;
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(dev->CreateDepthStencilSurface(64, 48, D3DFMT_D16, D3DMULTISAMPLE_NONE, &depth), D3D_OK);
    // NULL keeps the current colour buffer and attaches just the depth surface, which must not be
    // smaller than that buffer.
    ASSERT_EQ(dev->SetRenderTarget(NULL, depth), D3D_OK);
    ASSERT_EQ(dev->CreateTexture(16, 16, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture), D3D_OK);
    // Room for four vertices at the 28-byte stride that SetStreamSource gets below; the index
    // buffer's 12 bytes hold six 16-bit indices.
    ASSERT_EQ(dev->CreateVertexBuffer(28 * 4, 0, 0x144, D3DPOOL_DEFAULT, &vb), D3D_OK);
    ASSERT_EQ(dev->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib), D3D_OK);
    ASSERT_EQ(dev->SetTexture(0, texture), D3D_OK);
    ASSERT_EQ(dev->SetStreamSource(0, vb, 28), D3D_OK);
    ASSERT_EQ(dev->SetIndices(ib, 0), D3D_OK);

    // Each bound resource is held by the device too; each resource holds the device.
    EXPECT_EQ(texture->Release(), 1u);
    EXPECT_EQ(vb->Release(), 1u);
    EXPECT_EQ(ib->Release(), 1u);
    EXPECT_EQ(depth->Release(), 1u);
    // Device and bound resources refer to each other at this point. The count must still reach 0,
    // so the device's last outside reference has to end the bindings and with them the resources.
    EXPECT_EQ(dev->Release(), 0u);
}

}  // namespace

TEST_F(D3d8Test, ReleaseCountsFollowReferencesAndBindings)
{
    Start();
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(lpDev->CreateTexture(16, 16, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture), D3D_OK);
    // AddRef and Release return the new count, so such a pair reads the count without changing it.
    EXPECT_EQ(lpDev->AddRef(), 3u);     // the program's, the texture's, this one
    EXPECT_EQ(lpDev->Release(), 2u);

    ASSERT_EQ(lpDev->SetTexture(0, texture), D3D_OK);
    IDirect3DBaseTexture8* got = nullptr;
    ASSERT_EQ(lpDev->GetTexture(0, &got), D3D_OK);
    EXPECT_EQ(got, texture);
    // While got is held there are three references: the program's, the binding's and this one.
    // Releasing it leaves two.
    EXPECT_EQ(got->Release(), 2u);      // GetTexture added one
    ASSERT_EQ(lpDev->SetTexture(0, texture), D3D_OK);   // setting it again changes nothing
    // Had the repeated SetTexture added a reference, this would be 4.
    EXPECT_EQ(texture->AddRef(), 3u);
    EXPECT_EQ(texture->Release(), 2u);

    // Level surfaces keep their texture alive.
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    EXPECT_EQ(texture->Release(), 2u);  // the device's reference and the level's are left
    // Ends the binding, so that the level surface is now the only thing keeping the texture alive;
    // GetDesc still has to work.
    ASSERT_EQ(lpDev->SetTexture(0, NULL), D3D_OK);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(level->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_A4R4G4B4);
    // Returns 0 because the last reference to level and texture together is gone.
    EXPECT_EQ(level->Release(), 0u);

    // The device goes last, and the Direct3D object after it.
    EXPECT_EQ(lpD3D->AddRef(), 3u);     // the program's, the device's, this one
    EXPECT_EQ(lpD3D->Release(), 2u);
    // Reaches 0 only because the texture, which held a reference to the device, was freed before.
    EXPECT_EQ(lpDev->Release(), 0u);
    // The pointer is dangling from here on, so it must not be used or released again.
    lpDev = nullptr;
    // The count was 3 at the same step above; it is one lower because the device gave up its
    // reference to the Direct3D object when it went away.
    EXPECT_EQ(lpD3D->AddRef(), 2u);
    EXPECT_EQ(lpD3D->Release(), 1u);
}

TEST_F(D3d8Test, DepthSurfaceAttachedByTheDeviceStaysUntilTheDeviceLetsGo)
{
    Start();
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(lpDev->CreateDepthStencilSurface(kClientWidth, kClientHeight, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, &depth),
              D3D_OK);
    ASSERT_EQ(lpDev->SetRenderTarget(NULL, depth), D3D_OK);
    // Taken while the surface is both owned by the program and attached, as the base for the two
    // comparisons below.
    const int live = testkit_d3d_live_objects();
    // The program's reference goes and the device's stays, so the surface lives on and the number
    // of live objects does not change.
    EXPECT_EQ(depth->Release(), 1u);
    EXPECT_EQ(testkit_d3d_live_objects(), live);

    IDirect3DSurface8* got = nullptr;
    ASSERT_EQ(lpDev->GetDepthStencilSurface(&got), D3D_OK);
    EXPECT_EQ(got, depth);
    EXPECT_EQ(got->Release(), 1u);
    // NULL keeps the colour buffer and detaches the depth buffer, which then goes away.
    IDirect3DSurface8* color = nullptr;
    // Held on to so that it can be compared with the render target after the call with two NULLs.
    ASSERT_EQ(lpDev->GetRenderTarget(&color), D3D_OK);
    ASSERT_EQ(lpDev->SetRenderTarget(NULL, NULL), D3D_OK);
    EXPECT_EQ(testkit_d3d_live_objects(), live - 1);
    // got still holds the address of the surface that has just gone away; the failed call has to
    // overwrite it with null.
    EXPECT_EQ(lpDev->GetDepthStencilSurface(&got), D3DERR_NOTFOUND);
    EXPECT_EQ(got, nullptr);
    IDirect3DSurface8* still = nullptr;
    ASSERT_EQ(lpDev->GetRenderTarget(&still), D3D_OK);
    EXPECT_EQ(still, color);
    // Each GetRenderTarget call added a reference of its own, so both pointers are released
    // although they name the same surface.
    still->Release();
    color->Release();
}

// A single round might hide a leak that shows only on reuse, so creation and release are repeated
// on the same Direct3D object, with a count after each round.
TEST_F(D3d8Test, CreatingAndReleasingADeviceWithResourcesLeaksNothing)
{
    Start();
    for (int i = 0; i < 100; ++i) {
        CreateAndReleaseEverything(lpD3D, hWnd);
        // Stops at the first round that leaves something behind, which also keeps the round number
        // in the message meaningful.
        ASSERT_EQ(testkit_d3d_live_objects(), 1) << "round " << i;   // the Direct3D object
    }
}

TEST_F(D3d8Test, ResourcesThatOutliveTheProgramsDeviceReferenceKeepItAlive)
{
    Start();
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(lpDev->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
    // Two references existed, the program's and the vertex buffer's; the second one keeps the
    // device working.
    EXPECT_EQ(lpDev->Release(), 1u);
    // The device is still alive, but the test no longer owns a reference to it and must not
    // release it through this pointer.
    lpDev = nullptr;
    IDirect3DDevice8* owner = nullptr;
    ASSERT_EQ(vb->GetDevice(&owner), D3D_OK);
    // GetDevice added a reference, which is given back here; the 1 that remains is the buffer's.
    EXPECT_EQ(owner->Release(), 1u);
    // With the buffer goes the last reference to the device, so this call ends both.
    EXPECT_EQ(vb->Release(), 0u);
}

TEST_F(D3d8Test, StatesStartAtTheirDefaultsAndUnknownOnesAreRefused)
{
    Start();
    D3DPRESENT_PARAMETERS pp = Windowed();
    // The default of D3DRS_ZENABLE depends on this: it is D3DZB_TRUE only for a device created
    // with an automatic depth buffer.
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    ASSERT_EQ(Create(pp), D3D_OK);
    struct Case {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    // States that hold a float are passed as its bit pattern: 0x42800000 is 64.0f.
    const Case defaults[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},     {D3DRS_CULLMODE, D3DCULL_CCW},   {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO}, {D3DRS_DITHERENABLE, FALSE},    {D3DRS_CLIPPING, TRUE},
        {D3DRS_LIGHTING, TRUE},          {D3DRS_COLORWRITEENABLE, 0xF},  {D3DRS_POINTSIZE_MAX, 0x42800000},
    };
    for (const Case& c : defaults) {
        // Preset to a value that is none of the defaults, so a call that returns D3D_OK without
        // storing anything is noticed.
        DWORD value = 0xDEAD;
        ASSERT_EQ(lpDev->GetRenderState(c.state, &value), D3D_OK) << c.state;
        EXPECT_EQ(value, c.value) << c.state;
    }
    DWORD value = 0;
    // 12 lies in a gap of the state numbering and 100000 beyond its end, so a plain upper limit
    // would not be enough to refuse both.
    EXPECT_EQ(lpDev->SetRenderState((D3DRENDERSTATETYPE)12, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(lpDev->SetRenderState((D3DRENDERSTATETYPE)100000, 1), D3DERR_INVALIDCALL);
    // Stages after the first start out disabled, and each stage uses the texture coordinates of
    // its own number.
    ASSERT_EQ(lpDev->GetTextureStageState(1, D3DTSS_COLOROP, &value), D3D_OK);
    EXPECT_EQ(value, DWORD(D3DTOP_DISABLE));
    ASSERT_EQ(lpDev->GetTextureStageState(3, D3DTSS_TEXCOORDINDEX, &value), D3D_OK);
    EXPECT_EQ(value, 3u);
    // Stages run from 0 to 7. State 12 is a gap in the numbering of stage states, and SetTexture
    // refuses stage 8 even when the texture is NULL.
    EXPECT_EQ(lpDev->SetTextureStageState(8, D3DTSS_COLOROP, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(lpDev->SetTextureStageState(0, (D3DTEXTURESTAGESTATETYPE)12, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(lpDev->SetTexture(8, NULL), D3DERR_INVALIDCALL);

    // A vertex shader is an FVF here: odd handles and position-less codes are refused.
    EXPECT_EQ(lpDev->SetVertexShader(kD3d8TestFvf), D3D_OK);
    EXPECT_EQ(lpDev->SetVertexShader(kD3d8TestFvf | 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(lpDev->SetVertexShader(D3DFVF_DIFFUSE), D3DERR_INVALIDCALL);
    // The two refused calls must leave the FVF accepted first in place.
    ASSERT_EQ(lpDev->GetVertexShader(&value), D3D_OK);
    EXPECT_EQ(value, kD3d8TestFvf);

    // The viewport must lie on the render target.
    const D3DVIEWPORT8 outside = {32, 0, 64, 48, 0.0f, 1.0f};
    const D3DVIEWPORT8 badDepth = {0, 0, 64, 48, 0.5f, 1.5f};
    EXPECT_EQ(lpDev->SetViewport(&outside), D3DERR_INVALIDCALL);
    EXPECT_EQ(lpDev->SetViewport(&badDepth), D3DERR_INVALIDCALL);
    EXPECT_EQ(lpDev->SetViewport(nullptr), D3DERR_INVALIDCALL);
    D3DVIEWPORT8 vp;
    // After three refused calls the viewport is still the one the device started with, covering
    // the whole target.
    ASSERT_EQ(lpDev->GetViewport(&vp), D3D_OK);
    EXPECT_EQ(vp.Width, kClientWidth);
    EXPECT_EQ(vp.Height, kClientHeight);
}

TEST_F(D3d8Test, ResourceCreationRefusesWhatTheAdapterCannotMake)
{
    Start();
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    IDirect3DTexture8* t = nullptr;
    IDirect3DSurface8* s = nullptr;
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DIndexBuffer8* ib = nullptr;
    // Has to be read before the array below, because the creation calls run while that array is
    // being initialized.
    const int live = testkit_d3d_live_objects();
    struct Case {
        const char* what;
        HRESULT result;
    };
    // Every call runs here, in order, and only its result is stored. Some limits: a 16x16 texture
    // has five levels (16, 8, 4, 2, 1), so six are too many; a 16-bit index needs two bytes, so a
    // buffer of one byte holds none; 100000 x 100000 x 4 bytes does not fit in 32 bits.
    const Case cases[] = {
        {"DXT1 texture", lpDev->CreateTexture(16, 16, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &t)},
        {"zero-sized texture", lpDev->CreateTexture(0, 16, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &t)},
        {"too many levels", lpDev->CreateTexture(16, 16, 6, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &t)},
        {"texture beyond the maximum", lpDev->CreateTexture(4096, 16, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &t)},
        {"unknown pool", lpDev->CreateTexture(16, 16, 1, 0, D3DFMT_A4R4G4B4, (D3DPOOL)3, &t)},
        {"managed render target",
         lpDev->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t)},
        {"depth texture", lpDev->CreateTexture(16, 16, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D16, D3DPOOL_DEFAULT, &t)},
        {"colour depth surface", lpDev->CreateDepthStencilSurface(16, 16, D3DFMT_R5G6B5, D3DMULTISAMPLE_NONE, &s)},
        {"depth of 3 samples", lpDev->CreateDepthStencilSurface(16, 16, D3DFMT_D16, D3DMULTISAMPLE_3_SAMPLES, &s)},
        {"target of 8 samples",
         lpDev->CreateRenderTarget(16, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_8_SAMPLES, FALSE, &s)},
        {"lockable multisampled target",
         lpDev->CreateRenderTarget(16, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, TRUE, &s)},
        {"depth image surface", lpDev->CreateImageSurface(16, 16, D3DFMT_D16, &s)},
        {"huge image surface", lpDev->CreateImageSurface(100000, 100000, D3DFMT_A8R8G8B8, &s)},
        {"empty vertex buffer", lpDev->CreateVertexBuffer(0, 0, 0, D3DPOOL_DEFAULT, &vb)},
        {"huge vertex buffer", lpDev->CreateVertexBuffer(0xFFFFFFFF, 0, 0, D3DPOOL_DEFAULT, &vb)},
        {"render-target vertex buffer", lpDev->CreateVertexBuffer(64, D3DUSAGE_RENDERTARGET, 0, D3DPOOL_DEFAULT, &vb)},
        {"index buffer of colours", lpDev->CreateIndexBuffer(64, 0, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &ib)},
        {"no room for one index", lpDev->CreateIndexBuffer(1, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib)},
        {"no place to return it", lpDev->CreateImageSurface(16, 16, D3DFMT_A8R8G8B8, nullptr)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, D3DERR_INVALIDCALL) << c.what;
    // The calls shared these four pointers. All must still be null, or a refused call would have
    // handed out an object.
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(vb, nullptr);
    EXPECT_EQ(ib, nullptr);
    EXPECT_EQ(testkit_d3d_live_objects(), live);

    // Zero levels asks for the full chain down to 1x1. The larger side decides its length, and the
    // smaller one stays at 1 once it gets there.
    ASSERT_EQ(lpDev->CreateTexture(16, 8, 0, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &t), D3D_OK);
    EXPECT_EQ(t->GetLevelCount(), 5u);  // 16x8, 8x4, 4x2, 2x1, 1x1
    D3DSURFACE_DESC desc;
    ASSERT_EQ(t->GetLevelDesc(4, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 1u);
    EXPECT_EQ(desc.Height, 1u);
    // With five levels the valid indices are 0 to 4.
    EXPECT_EQ(t->GetLevelDesc(5, &desc), D3DERR_INVALIDCALL);
    t->Release();
}

TEST_F(D3d8Test, LockingGivesTightRowsAndRefusesWhatCannotBeLocked)
{
    Start();
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(lpDev->CreateTexture(16, 16, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(texture->LockRect(0, &lr, NULL, 0), D3D_OK);
    EXPECT_EQ(lr.Pitch, 32);            // the text tool writes rows 2 x width bytes apart
    // Kept before lr is used again; the partial lock below is measured from this address.
    BYTE* whole = static_cast<BYTE*>(lr.pBits);
    EXPECT_EQ(texture->LockRect(0, &lr, NULL, 0), D3DERR_INVALIDCALL);   // already locked
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    // Each lock allows exactly one unlock, and the refused second lock did not add another.
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);

    // Left 2, top 3: the pointer must be 3 rows of 32 bytes plus 2 pixels of 2 bytes, so 100
    // bytes, past the start of the texture.
    const RECT part = {2, 3, 6, 7};
    ASSERT_EQ(texture->LockRect(0, &lr, &part, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<BYTE*>(lr.pBits), whole + 3 * 32 + 2 * 2);
    texture->UnlockRect(0);
    // The right edge 17 is one past the width of 16. The next rectangle has left equal to right
    // and so covers no pixels.
    const RECT outside = {10, 10, 17, 12};
    const RECT empty = {4, 4, 4, 8};
    EXPECT_EQ(texture->LockRect(0, &lr, &outside, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->LockRect(0, &lr, &empty, 0), D3DERR_INVALIDCALL);
    texture->Release();

    // Back buffers without the lockable flag, and depth buffers other than D16_LOCKABLE.
    IDirect3DSurface8* back = nullptr;
    lpDev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    EXPECT_EQ(back->LockRect(&lr, NULL, 0), D3DERR_INVALIDCALL);
    back->Release();
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(lpDev->CreateDepthStencilSurface(8, 8, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, &depth), D3D_OK);
    EXPECT_EQ(depth->LockRect(&lr, NULL, 0), D3DERR_INVALIDCALL);
    depth->Release();
    // The one depth format here that can be locked, as long as the surface is not multisampled.
    ASSERT_EQ(lpDev->CreateDepthStencilSurface(8, 8, D3DFMT_D16_LOCKABLE, D3DMULTISAMPLE_NONE, &depth), D3D_OK);
    EXPECT_EQ(depth->LockRect(&lr, NULL, 0), D3D_OK);
    depth->UnlockRect();
    depth->Release();
    // A multisampled surface is never locked, even in a lockable format.
    ASSERT_EQ(lpDev->CreateDepthStencilSurface(8, 8, D3DFMT_D16_LOCKABLE, D3DMULTISAMPLE_2_SAMPLES, &depth), D3D_OK);
    EXPECT_EQ(depth->LockRect(&lr, NULL, 0), D3DERR_INVALIDCALL);
    depth->Release();

    // Buffers: size 0 locks to the end; a range past the end is refused.
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(lpDev->CreateVertexBuffer(100, 0, 0, D3DPOOL_DEFAULT, &vb), D3D_OK);
    BYTE* data = nullptr;
    // 90 + 11 = 101, one byte more than the buffer has; data must stay null.
    EXPECT_EQ(vb->Lock(90, 11, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(data, nullptr);
    // Size 0 means the rest of the buffer, here the 60 bytes from 40 to 100.
    ASSERT_EQ(vb->Lock(40, 0, &data, 0), D3D_OK);
    // Refused because the buffer is already locked, although the range itself is valid. The single
    // Unlock below therefore balances the first lock.
    EXPECT_EQ(vb->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Unlock(), D3D_OK);
    vb->Release();
}

TEST_F(D3d8Test, SetRenderTargetChecksItsSurfaces)
{
    Start();
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    IDirect3DSurface8* small = nullptr;
    IDirect3DSurface8* image = nullptr;
    IDirect3DSurface8* target = nullptr;
    ASSERT_EQ(lpDev->CreateDepthStencilSurface(32, 32, D3DFMT_D16, D3DMULTISAMPLE_NONE, &small), D3D_OK);
    ASSERT_EQ(lpDev->CreateImageSurface(64, 48, D3DFMT_X8R8G8B8, &image), D3D_OK);
    ASSERT_EQ(lpDev->CreateRenderTarget(32, 16, D3DFMT_R5G6B5, D3DMULTISAMPLE_NONE, TRUE, &target), D3D_OK);
    EXPECT_EQ(lpDev->SetRenderTarget(NULL, small), D3DERR_INVALIDCALL);   // smaller than the back buffer
    EXPECT_EQ(lpDev->SetRenderTarget(image, NULL), D3DERR_INVALIDCALL);   // not a render target
    EXPECT_EQ(lpDev->SetRenderTarget(NULL, image), D3DERR_INVALIDCALL);   // not a depth buffer
    // The depth surface may be larger than the colour target, here 32x32 against 32x16; it was
    // refused above only because the back buffer is larger than it.
    ASSERT_EQ(lpDev->SetRenderTarget(target, small), D3D_OK);
    D3DVIEWPORT8 vp;
    lpDev->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 32u);           // the viewport follows the new target
    EXPECT_EQ(vp.Height, 16u);
    // Both surfaces are attached, so the device's reference is left. The image was refused twice
    // and never attached, so its count drops to 0.
    EXPECT_EQ(target->Release(), 1u);
    EXPECT_EQ(small->Release(), 1u);
    EXPECT_EQ(image->Release(), 0u);

    // Colour and depth must have the same sample count.
    IDirect3DSurface8* msColor = nullptr;
    IDirect3DSurface8* msDepth = nullptr;
    ASSERT_EQ(lpDev->CreateRenderTarget(32, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, FALSE, &msColor), D3D_OK);
    ASSERT_EQ(lpDev->CreateDepthStencilSurface(32, 16, D3DFMT_D24S8, D3DMULTISAMPLE_2_SAMPLES, &msDepth), D3D_OK);
    EXPECT_EQ(lpDev->SetRenderTarget(msColor, msDepth), D3DERR_INVALIDCALL);
    // Released before the variable is used again for a surface with the matching sample count.
    msDepth->Release();
    ASSERT_EQ(lpDev->CreateDepthStencilSurface(32, 16, D3DFMT_D24S8, D3DMULTISAMPLE_4_SAMPLES, &msDepth), D3D_OK);
    // Replaces target and small, which the program has already released; the device held their
    // last references.
    EXPECT_EQ(lpDev->SetRenderTarget(msColor, msDepth), D3D_OK);
    msColor->Release();
    msDepth->Release();
}

TEST_F(D3d8Test, InjectedResourceFailuresComeBackAsInjected)
{
    Start();
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    IDirect3DSurface8* depth = nullptr;
    IDirect3DSurface8* image = nullptr;
    // Without further arguments the failure stays in force until a result of 0 takes it back, as
    // done below.
    testkit_d3d_fail(MACHINE_D3D_CREATE_DEPTH_STENCIL_SURFACE, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(lpDev->CreateDepthStencilSurface(64, 48, D3DFMT_D16, D3DMULTISAMPLE_NONE, &depth),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(depth, nullptr);
    testkit_d3d_fail(MACHINE_D3D_CREATE_DEPTH_STENCIL_SURFACE, 0);
    ASSERT_EQ(lpDev->CreateDepthStencilSurface(64, 48, D3DFMT_D16, D3DMULTISAMPLE_NONE, &depth), D3D_OK);

    testkit_d3d_fail(MACHINE_D3D_SET_RENDER_TARGET, E_FAIL);
    EXPECT_EQ(lpDev->SetRenderTarget(NULL, depth), E_FAIL);
    // 0 means the device took no reference during the failed SetRenderTarget.
    EXPECT_EQ(depth->Release(), 0u);    // not attached

    // The third argument is the number of calls that still succeed and the fourth the number that
    // then fail, so the first image is created and the second is not. After that the failure is
    // used up and copy can be created below.
    testkit_d3d_fail(MACHINE_D3D_CREATE_IMAGE_SURFACE, E_OUTOFMEMORY, 1, 1);
    ASSERT_EQ(lpDev->CreateImageSurface(1024, 768, D3DFMT_A8R8G8B8, &image), D3D_OK);
    IDirect3DSurface8* second = nullptr;
    EXPECT_EQ(lpDev->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &second), E_OUTOFMEMORY);
    EXPECT_EQ(second, nullptr);

    // With 0 and 1 the very next call fails and the one after it works, which shows that the
    // failure left nothing broken behind. The remaining injections in this test follow the same
    // pattern.
    testkit_d3d_fail(MACHINE_D3D_GET_FRONT_BUFFER, D3DERR_DEVICELOST, 0, 1);
    EXPECT_EQ(lpDev->GetFrontBuffer(image), D3DERR_DEVICELOST);
    EXPECT_EQ(lpDev->GetFrontBuffer(image), D3D_OK);

    IDirect3DSurface8* copy = nullptr;
    ASSERT_EQ(lpDev->CreateImageSurface(1024, 768, D3DFMT_A8R8G8B8, &copy), D3D_OK);
    testkit_d3d_fail(MACHINE_D3D_COPY_RECTS, D3DERR_INVALIDCALL, 0, 1);
    // NULL rectangles copy the whole surface, which requires copy to have the same size and format
    // as image.
    EXPECT_EQ(lpDev->CopyRects(image, NULL, 0, copy, NULL), D3DERR_INVALIDCALL);
    EXPECT_EQ(lpDev->CopyRects(image, NULL, 0, copy, NULL), D3D_OK);

    testkit_d3d_fail(MACHINE_D3D_LOCK_RECT, E_FAIL, 0, 1);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(copy->LockRect(&lr, NULL, D3DLOCK_READONLY), E_FAIL);
    // Succeeds only if the failed attempt did not leave the surface marked as locked.
    EXPECT_EQ(copy->LockRect(&lr, NULL, D3DLOCK_READONLY), D3D_OK);
    copy->UnlockRect();

    testkit_d3d_fail(MACHINE_D3D_PRESENT, D3DERR_DRIVERINTERNALERROR, 0, 1);
    EXPECT_EQ(lpDev->Present(NULL, NULL, NULL, NULL), D3DERR_DRIVERINTERNALERROR);
    EXPECT_EQ(lpDev->Present(NULL, NULL, NULL, NULL), D3D_OK);
    copy->Release();
    image->Release();
}

TEST_F(D3d8Test, CopyRectsCopiesPixelsAndRefusesWhatDoesNotFit)
{
    Start();
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    IDirect3DSurface8* src = nullptr;
    IDirect3DSurface8* dst = nullptr;
    IDirect3DSurface8* other = nullptr;
    ASSERT_EQ(lpDev->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &src), D3D_OK);
    ASSERT_EQ(lpDev->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &dst), D3D_OK);
    ASSERT_EQ(lpDev->CreateImageSurface(8, 8, D3DFMT_R5G6B5, &other), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(src->LockRect(&lr, NULL, 0), D3D_OK);
    // Each pixel stores its own position, row in the upper hex digit and column in the lower.
    // Pitch is in bytes, so it is divided by 4 to step through 32-bit pixels.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            static_cast<uint32_t*>(lr.pBits)[y * lr.Pitch / 4 + x] = uint32_t(y * 16 + x);
    src->UnlockRect();

    // Right and bottom are exclusive, so this covers columns 5 and 6 of rows 2 to 4. Placed at (1,
    // 0), source pixel (5, 2) lands on (1, 0) as 0x25 and (6, 4) on (2, 2) as 0x46.
    const RECT rect = {5, 2, 7, 5};
    const POINT at = {1, 0};
    ASSERT_EQ(lpDev->CopyRects(src, &rect, 1, dst, &at), D3D_OK);
    EXPECT_EQ(testkit_d3d_stored_pixel(dst, 1, 0), 0x25u);
    EXPECT_EQ(testkit_d3d_stored_pixel(dst, 2, 2), 0x46u);
    // Lies left of the copied area and keeps the zero of a new surface.
    EXPECT_EQ(testkit_d3d_stored_pixel(dst, 0, 0), 0u);

    // The rectangle is 2 wide, so from x = 3 it would reach 5 in a surface of width 4. It is
    // refused whole, not clipped: pixel (3, 0) would have fit and is checked to be 0 at the end.
    const POINT off = {3, 0};
    EXPECT_EQ(lpDev->CopyRects(src, &rect, 1, dst, &off), D3DERR_INVALIDCALL);   // past the right edge
    EXPECT_EQ(lpDev->CopyRects(src, NULL, 0, dst, NULL), D3DERR_INVALIDCALL);    // 8x8 into 4x4
    EXPECT_EQ(lpDev->CopyRects(src, NULL, 0, other, NULL), D3DERR_INVALIDCALL);  // formats differ
    EXPECT_EQ(lpDev->CopyRects(src, NULL, 0, src, NULL), D3DERR_INVALIDCALL);    // same surface
    const POINT far = {0x7FFFFFF0, 0x7FFFFFF0};
    EXPECT_EQ(lpDev->CopyRects(src, &rect, 1, dst, &far), D3DERR_INVALIDCALL);   // no wrap-around
    EXPECT_EQ(testkit_d3d_stored_pixel(dst, 3, 0), 0u);                          // nothing written
    src->Release();
    dst->Release();
    other->Release();
}

TEST_F(D3d8Test, InjectedFailuresOfTheOtherCallsComeBackAsInjected)
{
    Start();
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    IDirect3DVertexBuffer8* vb = nullptr;
    // Created before any failure is set up, because the case for locking needs a working buffer.
    ASSERT_EQ(lpDev->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &vb), D3D_OK);
    struct Case {
        MachineD3DCall call;
        // A plain function pointer is enough, since the lambdas capture nothing and get device and
        // buffer as arguments. Each must undo its own work, because it is run four times.
        HRESULT (*run)(IDirect3DDevice8* dev, IDirect3DVertexBuffer8* vb);
    };
    const Case cases[] = {
        {MACHINE_D3D_CREATE_TEXTURE,
         [](IDirect3DDevice8* dev, IDirect3DVertexBuffer8*) {
             IDirect3DTexture8* t = nullptr;
             const HRESULT hr = dev->CreateTexture(8, 8, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &t);
             // The pointer stays null when creation fails, so there is something to release only
             // after a success.
             if (t)
                 t->Release();
             return hr;
         }},
        {MACHINE_D3D_CREATE_VERTEX_BUFFER,
         [](IDirect3DDevice8* dev, IDirect3DVertexBuffer8*) {
             IDirect3DVertexBuffer8* b = nullptr;
             const HRESULT hr = dev->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &b);
             if (b)
                 b->Release();
             return hr;
         }},
        {MACHINE_D3D_CREATE_INDEX_BUFFER,
         [](IDirect3DDevice8* dev, IDirect3DVertexBuffer8*) {
             IDirect3DIndexBuffer8* b = nullptr;
             const HRESULT hr = dev->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &b);
             if (b)
                 b->Release();
             return hr;
         }},
        {MACHINE_D3D_LOCK_BUFFER,
         [](IDirect3DDevice8*, IDirect3DVertexBuffer8* b) {
             BYTE* data = nullptr;
             const HRESULT hr = b->Lock(0, 0, &data, 0);
             // Without this unlock the next run would be refused as already locked, and the test
             // would see that error instead of the injected one.
             if (hr == D3D_OK)
                 b->Unlock();
             return hr;
         }},
        {MACHINE_D3D_BEGIN_SCENE,
         [](IDirect3DDevice8* dev, IDirect3DVertexBuffer8*) {
             const HRESULT hr = dev->BeginScene();
             // A scene left open would make the next BeginScene fail for a reason of its own.
             if (hr == D3D_OK)
                 dev->EndScene();
             return hr;
         }},
    };
    for (const Case& c : cases) {
        const int live = testkit_d3d_live_objects();
        // One call passes, the next two fail and the fourth passes again, matching the four runs
        // below.
        testkit_d3d_fail(c.call, D3DERR_OUTOFVIDEOMEMORY, 1, 2);
        EXPECT_EQ(c.run(lpDev, vb), D3D_OK) << c.call;
        EXPECT_EQ(c.run(lpDev, vb), D3DERR_OUTOFVIDEOMEMORY) << c.call;
        EXPECT_EQ(c.run(lpDev, vb), D3DERR_OUTOFVIDEOMEMORY) << c.call;
        EXPECT_EQ(c.run(lpDev, vb), D3D_OK) << c.call;
        // Neither the successful nor the failed runs may leave an object behind; the count was
        // taken anew for this case.
        EXPECT_EQ(testkit_d3d_live_objects(), live) << c.call;
    }
    vb->Release();
}
