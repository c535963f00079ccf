// The device: its life, its resources, its render and stage states, scenes, clears and
// draws. Presentation, the front buffer and lost devices are in present.cpp.
//
// Index of this file:
// [SECTION] State tables
// [SECTION] Life of a device
// [SECTION] Resource creation
// [SECTION] Render targets
// [SECTION] States, textures, streams
// [SECTION] Scenes and clears
// [SECTION] Vertex fetching and drawing
#include <algorithm>
#include <cstring>
#include <utility>

#include "d3d8/d3d8_internal.h"
#include "video/backend.h"
#include "win32/internal.h"

namespace {

// Largest resource this layer allocates: a bad size fails instead of exhausting memory.
constexpr uint64_t kD3d8MaxResourceBytes = 512ull << 20;
// Bounding both sides at 16384 keeps width * height * bytes per pixel far inside 64 bits, so the
// byte limit in d3dv_surface_size_ok is compared with a true product.
constexpr UINT kD3d8MaxSurfaceSide = 16384;     // pixels

// [SECTION] State tables

DWORD d3dv_float_bits(float value)
{
    // Render states are plain DWORDs, so a float state travels as its bit pattern. Copying the
    // bytes of 1.0f gives 0x3F800000, where a numeric cast would give 1.
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

struct D3dvStateDefault {
    D3DRENDERSTATETYPE state;
    DWORD value;
};

// Every render state Direct3D 8 accepts, with its value when a device is created.
const D3dvStateDefault kD3dvRenderStates[] = {
    {D3DRS_ZENABLE, D3DZB_FALSE},
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_LINEPATTERN, 0},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_LASTPIXEL, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHAREF, 0},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_DITHERENABLE, FALSE},
    {D3DRS_ALPHABLENDENABLE, FALSE},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_ZVISIBLE, 0},
    {D3DRS_FOGCOLOR, 0},
    {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
    {D3DRS_FOGSTART, d3dv_float_bits(0.0f)},
    {D3DRS_FOGEND, d3dv_float_bits(1.0f)},
    {D3DRS_FOGDENSITY, d3dv_float_bits(1.0f)},
    {D3DRS_EDGEANTIALIAS, FALSE},
    {D3DRS_ZBIAS, 0},
    {D3DRS_RANGEFOGENABLE, FALSE},
    {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILREF, 0},
    {D3DRS_STENCILMASK, 0xFFFFFFFF},
    {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
    {D3DRS_WRAP0, 0},
    {D3DRS_WRAP1, 0},
    {D3DRS_WRAP2, 0},
    {D3DRS_WRAP3, 0},
    {D3DRS_WRAP4, 0},
    {D3DRS_WRAP5, 0},
    {D3DRS_WRAP6, 0},
    {D3DRS_WRAP7, 0},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_LIGHTING, TRUE},
    {D3DRS_AMBIENT, 0},
    {D3DRS_FOGVERTEXMODE, D3DFOG_NONE},
    {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_LOCALVIEWER, TRUE},
    {D3DRS_NORMALIZENORMALS, FALSE},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
    {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_VERTEXBLEND, 0},
    {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_SOFTWAREVERTEXPROCESSING, FALSE},
    {D3DRS_POINTSIZE, d3dv_float_bits(1.0f)},
    {D3DRS_POINTSIZE_MIN, d3dv_float_bits(0.0f)},
    {D3DRS_POINTSPRITEENABLE, FALSE},
    {D3DRS_POINTSCALEENABLE, FALSE},
    {D3DRS_POINTSCALE_A, d3dv_float_bits(1.0f)},
    {D3DRS_POINTSCALE_B, d3dv_float_bits(0.0f)},
    {D3DRS_POINTSCALE_C, d3dv_float_bits(0.0f)},
    {D3DRS_MULTISAMPLEANTIALIAS, TRUE},
    {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF},
    {D3DRS_PATCHEDGESTYLE, 0},
    {D3DRS_PATCHSEGMENTS, d3dv_float_bits(1.0f)},
    {D3DRS_DEBUGMONITORTOKEN, 0},
    {D3DRS_POINTSIZE_MAX, d3dv_float_bits(64.0f)},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
    {D3DRS_COLORWRITEENABLE, 0x0000000F},
    {D3DRS_TWEENFACTOR, d3dv_float_bits(0.0f)},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_POSITIONORDER, 0},
    {D3DRS_NORMALORDER, 0},
};

// The table of defaults doubles as the list of accepted states, so adding an entry there both
// gives a state its initial value and lets SetRenderState and GetRenderState take it. Both methods
// use the number as an index into renderStates, so this check also keeps them inside that array.
bool d3dv_render_state_valid(DWORD state)
{
    for (const D3dvStateDefault& entry : kD3dvRenderStates)
        if (DWORD(entry.state) == state)
            return true;
    return false;
}

// Value 12 is a hole in the Direct3D 8 enumeration, between D3DTSS_TEXCOORDINDEX (11) and
// D3DTSS_ADDRESSU (13). The upper bound, D3DTSS_RESULTARG (28), is the last index of a row of
// kD3d8MaxStageState entries.
bool d3dv_stage_state_valid(DWORD type) { return type >= D3DTSS_COLOROP && type <= D3DTSS_RESULTARG && type != 12; }

// Writes into one row of stageStates, which must have room for kD3d8MaxStageState values. Stage 0
// starts out multiplying the texture with the current colour, while the later stages start
// disabled.
void d3dv_stage_defaults(DWORD* states, DWORD stage)
{
    states[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    states[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    states[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    states[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    states[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    states[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // A stage reads the texture coordinate set of its own number unless the program picks another:
    // stage 0 reads set 0, stage 1 reads set 1.
    states[D3DTSS_TEXCOORDINDEX] = stage;
    states[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
    states[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    states[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
    states[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
    states[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    states[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
    states[D3DTSS_MAXANISOTROPY] = 1;
    states[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    states[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    states[D3DTSS_RESULTARG] = D3DTA_CURRENT;
}

// An implicit surface of the device (back buffer, front buffer, automatic depth buffer):
// counted like any surface, but destroyed with the device.
D3d8Surface* d3dv_implicit_surface(D3d8Device* device, UINT width, UINT height, D3DFORMAT format, DWORD usage,
                                   D3DMULTISAMPLE_TYPE multiSample, bool lockable)
{
    D3d8Surface* surface = new D3d8Surface(device, width, height, format, usage, D3DPOOL_DEFAULT, multiSample);
    // A new object starts with one reference, but nobody outside has asked for this surface yet.
    // At zero it does not hold the device, which would otherwise keep itself alive through its own
    // buffers; the first AddRef by the program creates that hold.
    surface->refs = 0;
    surface->holder = device;
    surface->ownedByHolder = true;
    surface->lockable = lockable;
    return surface;
}

// A new resource starts with one outside reference, which holds the device. Resources in
// video memory are listed, since a reset needs them gone.
template <class T>
T* d3dv_adopt(D3d8Device* device, T* resource, D3DPOOL pool)
{
    // The first reference is already in the constructor's count and never passed through
    // d3d8_add_ref, so the hold on the device that goes with it has to be taken by hand here.
    resource->holder = device;
    d3d8_add_ref(device);
    // Reset walks this set and refuses while the program still holds one of its members. Managed
    // and system-memory resources stay out of it and so survive a reset.
    if (pool == D3DPOOL_DEFAULT)
        device->defaultPool.insert(resource);
    return resource;
}

// A texture level is bound together with its texture, which owns it. The device's own
// buffers are not counted: they live exactly as long as the device.
void d3dv_bind_surface(D3d8Surface* surface)
{
    // Owned by its holder and without a container means one of the device's own buffers. A texture
    // level has a container and goes on to be counted.
    if (surface->ownedByHolder && !surface->container)
        return;
    d3d8_bind(surface);
    if (surface->container)
        d3d8_bind(surface->container);
}

void d3dv_unbind_surface(D3d8Surface* surface)
{
    if (surface->ownedByHolder && !surface->container)
        return;
    // The container is read first because d3d8_unbind may destroy the surface. The texture is let
    // go last, since ending its last reference destroys its levels too.
    D3d8Texture* container = surface->container;
    d3d8_unbind(surface);
    if (container)
        d3d8_unbind(container);
}

bool d3dv_multisample_ok(const MachineAdapter& adapter, D3DMULTISAMPLE_TYPE type)
{
    // No multisampling is accepted without a look at the adapter's list; other types must be in
    // it.
    return type == D3DMULTISAMPLE_NONE || d3d8_listed(adapter.multiSampleTypes, type);
}

// Size, usage and pool of a vertex or index buffer.
bool d3dv_buffer_args_ok(UINT length, DWORD usage, D3DPOOL pool)
{
    const DWORD allowed = D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DONOTCLIP | D3DUSAGE_POINTS |
                          D3DUSAGE_RTPATCHES | D3DUSAGE_NPATCHES | D3DUSAGE_DYNAMIC;
    // A usage bit outside the allowed set fails the call, and so does a pool numbered above
    // D3DPOOL_SYSTEMMEM. A zero length passes here, so the callers test the lower bound
    // themselves.
    return length <= kD3d8MaxResourceBytes && !(usage & ~allowed) && pool <= D3DPOOL_SYSTEMMEM;
}

// Both sides must be nonzero, within the side limit and within the byte limit together. At 4 bytes
// per pixel 16384 x 8192 is exactly 512 MiB and passes, while 16384 x 16384 would be 1 GiB and
// fails.
bool d3dv_surface_size_ok(UINT width, UINT height, D3DFORMAT format)
{
    return width > 0 && height > 0 && width <= kD3d8MaxSurfaceSide && height <= kD3d8MaxSurfaceSide &&
           uint64_t(width) * height * raster_bytes_per_pixel(uint32_t(format)) <= kD3d8MaxResourceBytes;
}

// What the adapter's screen shows: the mode of its full-screen device, else the desktop.
struct D3dvScreenMode {
    UINT width;                 // pixels
    UINT height;                // pixels
    DWORD bitsPerPixel;
};

// The depth of a full-screen mode is worked out from its format: 2 bytes per pixel give 16 bits, 4
// bytes give 32. The answer changes as soon as a device is registered or removed as the adapter's
// full-screen device.
D3dvScreenMode d3dv_screen_mode(UINT adapter)
{
    if (const D3d8Device* device = d3d8_fullscreen_device(adapter))
        return {device->displayMode.Width, device->displayMode.Height,
                DWORD(8 * raster_bytes_per_pixel(uint32_t(device->displayMode.Format)))};
    const MachineDesktop& desktop = machine().desktop;
    return {desktop.width, desktop.height, desktop.bitsPerPixel};
}

// Setting a full-screen mode or restoring the desktop's tells every top-level window, as
// on Windows; a device whose mode equals what the screen already shows changes nothing.
void d3dv_announce_screen_mode(UINT adapter, const D3dvScreenMode& before)
{
    // The caller must take `before` ahead of the change, because the state of the screen is read
    // again here and the two are compared.
    const D3dvScreenMode now = d3dv_screen_mode(adapter);
    if (now.width != before.width || now.height != before.height || now.bitsPerPixel != before.bitsPerPixel)
        win32_broadcast_display_change(now.bitsPerPixel, int(now.width), int(now.height));
}

}  // namespace

// [SECTION] Life of a device

D3d8Device::D3d8Device(D3d8Direct3D* owner, UINT adapterOrdinal, D3DDEVTYPE type, HWND focus, DWORD flags,
                       const D3DPRESENT_PARAMETERS& accepted)
    : d3d(owner), adapter(adapterOrdinal), deviceType(type), focusWindow(focus), behaviorFlags(flags)
{
    // The device starts with one outside reference, so by the counting rule it must hold its
    // Direct3D object from the start. Both the holder and the reference are set here because
    // d3d8_add_ref was not called for that first count.
    holder = owner;
    d3d8_add_ref(owner);
    tileRenderer = d3d8_adapter(adapter)->tileRenderer;
    // Taken before build, which may register this device as the full-screen one and so change what
    // d3dv_screen_mode answers.
    const D3dvScreenMode before = d3dv_screen_mode(adapter);
    build(accepted);
    d3dv_announce_screen_mode(adapter, before);
}

D3d8Device::~D3d8Device()
{
    // The old mode is read while the device is still registered; teardown gives the screen back to
    // the desktop, and the comparison afterwards tells the windows if that made a difference.
    const D3dvScreenMode before = d3dv_screen_mode(adapter);
    teardown();
    d3dv_announce_screen_mode(adapter, before);
}

// Expects parameters that d3d8_check_create_device has already completed, and a device with no
// buffers: either a new one or one that has just been through teardown. Reset relies on the second
// case.
void D3d8Device::build(const D3DPRESENT_PARAMETERS& accepted)
{
    params = accepted;
    window = params.hDeviceWindow ? params.hDeviceWindow : focusWindow;
    const bool lockable = params.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    for (UINT i = 0; i < params.BackBufferCount; ++i)
        backBuffers.push_back(d3dv_implicit_surface(this, params.BackBufferWidth, params.BackBufferHeight,
                                                    params.BackBufferFormat, D3DUSAGE_RENDERTARGET,
                                                    params.MultiSampleType, lockable));
    // Full screen shows a chain of buffers; a windowed flip chain keeps the shown frame too.
    if (!params.Windowed || params.SwapEffect == D3DSWAPEFFECT_FLIP)
        frontBuffer = d3dv_implicit_surface(this, params.BackBufferWidth, params.BackBufferHeight,
                                            params.BackBufferFormat, D3DUSAGE_RENDERTARGET, D3DMULTISAMPLE_NONE, false);
    // The automatic depth buffer takes the size and multisample type of the back buffers, which is
    // what SetRenderTarget also asks of a depth surface. It can be locked in the D16_LOCKABLE
    // format alone.
    if (params.EnableAutoDepthStencil)
        autoDepth = d3dv_implicit_surface(this, params.BackBufferWidth, params.BackBufferHeight,
                                          params.AutoDepthStencilFormat, D3DUSAGE_DEPTHSTENCIL,
                                          params.MultiSampleType, params.AutoDepthStencilFormat == D3DFMT_D16_LOCKABLE);

    // The accepted parameters have at least one back buffer, so index 0 exists. No binding
    // reference is taken, since d3dv_bind_surface would skip the device's own buffers anyway.
    renderTarget = backBuffers[0];
    depthStencil = autoDepth;

    for (const D3dvStateDefault& entry : kD3dvRenderStates)
        renderStates[entry.state] = entry.value;
    // Overrides the table's D3DZB_FALSE: depth testing starts switched on when the device comes
    // with a depth buffer.
    renderStates[D3DRS_ZENABLE] = params.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    for (DWORD stage = 0; stage < kD3d8MaxStages; ++stage)
        d3dv_stage_defaults(stageStates[stage], stage);
    viewport = {0, 0, params.BackBufferWidth, params.BackBufferHeight, 0.0f, 1.0f};

    if (params.Windowed) {
        d3d->GetAdapterDisplayMode(adapter, &displayMode);
    } else {
        // The screen has no alpha channel, so an A8R8G8B8 back buffer is shown in the X8R8G8B8
        // mode. The search below needs this format, because it compares with the adapter's mode
        // list.
        const D3DFORMAT format = params.BackBufferFormat == D3DFMT_A8R8G8B8 ? D3DFMT_X8R8G8B8 : params.BackBufferFormat;
        UINT refresh = params.FullScreen_RefreshRateInHz;
        // A refresh rate of 0 asks for the default: the first listed mode of the same size and
        // format supplies it, and once the rate is nonzero later modes no longer match. A rate the
        // program gave is kept, and without a matching mode it stays 0.
        for (const MachineAdapterMode& mode : d3d8_adapter(adapter)->modes)
            if (refresh == 0 && mode.width == params.BackBufferWidth && mode.height == params.BackBufferHeight &&
                mode.format == uint32_t(format))
                refresh = mode.refreshRate;
        displayMode = {params.BackBufferWidth, params.BackBufferHeight, refresh, format};
        // From here d3dv_screen_mode reads displayMode through this registration, so the mode has
        // to be filled in first.
        d3d8_set_fullscreen_device(adapter, this);
        video_set_fullscreen(true, int(params.BackBufferWidth), int(params.BackBufferHeight));
    }
}

void D3d8Device::teardown()
{
    // A render target the program holds outlives the device: it keeps what was drawn.
    RasterTarget target = d3d8_device_target(this);
    // Must run while the target is still bound. It calls the rasterizer directly and not
    // d3d8_device_flush, which would begin collecting again if a scene is open.
    raster_scene_flush(&target, renderStates[D3DRS_DITHERENABLE] != FALSE);
    if (d3d8_fullscreen_device(adapter) == this) {
        d3d8_set_fullscreen_device(adapter, nullptr);
        video_set_fullscreen(false, 0, 0);
    }
    // The slot is set to NULL before the reference ends, so the device holds no pointer to an
    // object that d3d8_unbind may destroy. The other bindings below follow the same pattern.
    for (D3d8Texture*& texture : textures)
        if (texture)
            d3d8_unbind(std::exchange(texture, nullptr));
    for (D3d8VertexBuffer*& stream : streams)
        if (stream)
            d3d8_unbind(std::exchange(stream, nullptr));
    if (indices)
        d3d8_unbind(std::exchange(indices, nullptr));
    if (depthStencil)
        d3dv_unbind_surface(std::exchange(depthStencil, nullptr));
    // This comes before the back buffers are deleted, because d3dv_unbind_surface reads the
    // surface to see who owns it, and the target is often back buffer 0.
    d3dv_unbind_surface(std::exchange(renderTarget, nullptr));
    for (D3d8Surface* surface : backBuffers)
        delete surface;
    backBuffers.clear();
    delete std::exchange(frontBuffer, nullptr);
    delete std::exchange(autoDepth, nullptr);
    // The states that build does not set are returned to their initial values here, so after a
    // reset the program has to choose its vertex format, streams and base index again.
    vertexShader = 0;
    baseVertexIndex = 0;
    std::fill(std::begin(streamStrides), std::end(streamStrides), 0u);
    inScene = false;
    scene = RasterSceneBuffer();
}

// Goes through three stages: refuse if the device is still lost or its video memory is in use,
// check the new parameters, then take everything down and build it again on the same device
// object. Until the checks have passed, the old buffers and bindings are untouched.
HRESULT D3d8Device::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters)
{
    d3d8_device_update_lost(this);
    if (lost == D3D8_DEVICE_LOST)
        return D3DERR_DEVICELOST;
    // The program must have let go of every resource in video memory first; what only the
    // device still holds is let go here.
    bool held = inScene || (autoDepth && autoDepth->refs > 0);
    // Bindings of the device's own buffers are not counted, so a nonzero count here can come only
    // from the program, for example from a GetBackBuffer or GetRenderTarget that was not released.
    for (const D3d8Surface* buffer : backBuffers)
        held = held || buffer->refs > 0;
    // A texture with two references, one of them a binding, is still held by the program and
    // blocks the reset. With one reference that is the binding, teardown ends it and the texture
    // goes.
    for (const D3d8Object* resource : defaultPool)
        held = held || resource->refs > resource->bindRefs;
    // This device's own mode does not stand in the way of its new parameters.
    const bool ownsMode = d3d8_fullscreen_device(adapter) == this;
    if (ownsMode)
        d3d8_set_fullscreen_device(adapter, nullptr);
    D3DPRESENT_PARAMETERS accepted;
    // Resources still held fail the call before the new parameters are looked at, and `accepted`
    // is filled in only when the check succeeds.
    HRESULT hr = held ? D3DERR_INVALIDCALL
                      : d3d8_check_create_device(d3d, adapter, deviceType, focusWindow, behaviorFlags,
                                                 pPresentationParameters, &accepted);
    // Registered again whatever the check said: after a failure the device still owns the screen,
    // and after a success teardown must recognise it as the owner to give the mode back.
    if (ownsMode)
        d3d8_set_fullscreen_device(adapter, this);
    if (hr != D3D_OK) {
        // A failed reset leaves the device lost.
        lost = D3D8_DEVICE_NOT_RESET;
        return hr;
    }
    // The desktop mode that comes back between teardown and build is not announced. Going from
    // 800x600 to 1024x768 sends one message, and a reset to the same mode sends none.
    const D3dvScreenMode before = d3dv_screen_mode(adapter);
    teardown();
    build(accepted);
    d3dv_announce_screen_mode(adapter, before);
    lost = D3D8_DEVICE_OK;
    // A count of -1 means no injected loss is running, so a successful reset also ends one that
    // had answers left.
    lostCallsLeft = -1;
    appWasActive = false;
    return D3D_OK;
}

HRESULT D3d8Device::GetDirect3D(IDirect3D8** ppD3D8)
{
    if (!ppD3D8)
        return D3DERR_INVALIDCALL;
    // The caller gets a reference of its own and must release it.
    d3d->AddRef();
    *ppD3D8 = d3d;
    return D3D_OK;
}

HRESULT D3d8Device::GetDeviceCaps(D3DCAPS8* pCaps) { return d3d->GetDeviceCaps(adapter, deviceType, pCaps); }

// [SECTION] Resource creation

HRESULT D3d8Device::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                  IDirect3DTexture8** ppTexture)
{
    if (!ppTexture)
        return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    const MachineAdapter& model = *d3d8_adapter(adapter);
    const bool renderTargetUsage = Usage & D3DUSAGE_RENDERTARGET;
    if (Usage & ~DWORD(D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC))
        return D3DERR_INVALIDCALL;
    // Dynamic textures may live in the default pool or in system memory, but not in the managed
    // pool.
    if (Pool > D3DPOOL_SYSTEMMEM || ((Usage & D3DUSAGE_DYNAMIC) && Pool == D3DPOOL_MANAGED))
        return D3DERR_INVALIDCALL;
    // A render-target texture must be in the default pool and have a format that both the
    // rasterizer can draw to and the adapter lists. Other textures may use any accepted pool, but
    // need a format that can be sampled and is listed for textures.
    if (renderTargetUsage ? (Pool != D3DPOOL_DEFAULT || !raster_format_is_color_target(uint32_t(Format)) ||
                             !d3d8_listed(model.renderTargetFormats, Format))
                          : (!raster_format_is_texture(uint32_t(Format)) ||
                             !d3d8_listed(model.textureFormats, Format)))
        return D3DERR_INVALIDCALL;
    if (Width == 0 || Height == 0 || Width > model.halCaps.maxTextureWidth || Height > model.halCaps.maxTextureHeight ||
        !d3dv_surface_size_ok(Width, Height, Format))
        return D3DERR_INVALIDCALL;
    // Counts the levels down to 1x1 along the longer side. For 256x64, 256 >> 8 is 1 and 256 >> 9
    // is 0, so the loop stops at 9 levels; a 1x1 texture has one.
    UINT fullChain = 1;
    while ((std::max(Width, Height) >> fullChain) != 0)
        ++fullChain;
    if (Levels == 0)
        Levels = fullChain;
    // Asking for more levels than the chain has is an error and is not cut down. Zero was replaced
    // by the full chain above, so a texture has at least level 0, which drawing relies on.
    if (Levels > fullChain || Levels > kD3d8MaxTextureLevels)
        return D3DERR_INVALIDCALL;
    // Asked after the argument checks, so a bad call gets D3DERR_INVALIDCALL whether or not a
    // failure is injected, and before the allocation, so a failed call leaves nothing to free. The
    // output pointer is already NULL by then.
    if (HRESULT hr = d3d8_injected(MACHINE_D3D_CREATE_TEXTURE); hr != D3D_OK)
        return hr;
    *ppTexture = d3dv_adopt(this, new D3d8Texture(this, Width, Height, Levels, Usage, Format, Pool), Pool);
    return D3D_OK;
}

HRESULT D3d8Device::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                       IDirect3DVertexBuffer8** ppVertexBuffer)
{
    if (!ppVertexBuffer)
        return D3DERR_INVALIDCALL;
    *ppVertexBuffer = nullptr;
    if (Length == 0 || !d3dv_buffer_args_ok(Length, Usage, Pool))
        return D3DERR_INVALIDCALL;
    if (HRESULT hr = d3d8_injected(MACHINE_D3D_CREATE_VERTEX_BUFFER); hr != D3D_OK)
        return hr;
    D3d8VertexBuffer* vb = new D3d8VertexBuffer();
    vb->device = this;
    // The memory starts zeroed and its size is the exact length asked for; the draws take that
    // size as their reading limit. The lock flag keeps its initial false.
    vb->buffer = {std::vector<uint8_t>(Length, 0), Usage, Pool};
    // Kept as given and not checked. Draws take the vertex format from SetVertexShader and not
    // from the buffer.
    vb->fvf = FVF;
    *ppVertexBuffer = d3dv_adopt(this, vb, Pool);
    return D3D_OK;
}

HRESULT D3d8Device::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DIndexBuffer8** ppIndexBuffer)
{
    if (!ppIndexBuffer)
        return D3DERR_INVALIDCALL;
    *ppIndexBuffer = nullptr;
    // The buffer must have room for at least one index: 2 bytes for 16-bit indices, 4 for 32-bit
    // ones. This also rules out a zero length.
    if ((Format != D3DFMT_INDEX16 && Format != D3DFMT_INDEX32) || Length < (Format == D3DFMT_INDEX16 ? 2u : 4u) ||
        !d3dv_buffer_args_ok(Length, Usage, Pool))
        return D3DERR_INVALIDCALL;
    if (HRESULT hr = d3d8_injected(MACHINE_D3D_CREATE_INDEX_BUFFER); hr != D3D_OK)
        return hr;
    D3d8IndexBuffer* ib = new D3d8IndexBuffer();
    ib->device = this;
    ib->buffer = {std::vector<uint8_t>(Length, 0), Usage, Pool};
    ib->format = Format;
    *ppIndexBuffer = d3dv_adopt(this, ib, Pool);
    return D3D_OK;
}

HRESULT D3d8Device::CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                       BOOL Lockable, IDirect3DSurface8** ppSurface)
{
    if (!ppSurface)
        return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    const MachineAdapter& model = *d3d8_adapter(adapter);
    // The format must pass both the rasterizer and the adapter's list. A lockable target cannot be
    // multisampled, so the two requests together fail.
    if (!raster_format_is_color_target(uint32_t(Format)) || !d3d8_listed(model.renderTargetFormats, Format) ||
        !d3dv_surface_size_ok(Width, Height, Format) || !d3dv_multisample_ok(model, MultiSample) ||
        (Lockable && MultiSample != D3DMULTISAMPLE_NONE))
        return D3DERR_INVALIDCALL;
    D3d8Surface* surface =
        new D3d8Surface(this, Width, Height, Format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, MultiSample);
    surface->lockable = Lockable;
    *ppSurface = d3dv_adopt(this, surface, surface->desc.Pool);
    return D3D_OK;
}

HRESULT D3d8Device::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                              D3DMULTISAMPLE_TYPE MultiSample, IDirect3DSurface8** ppSurface)
{
    if (!ppSurface)
        return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    const MachineAdapter& model = *d3d8_adapter(adapter);
    if (!raster_format_is_depth(uint32_t(Format)) || !d3d8_listed(model.depthFormats, Format) ||
        !d3dv_surface_size_ok(Width, Height, Format) || !d3dv_multisample_ok(model, MultiSample))
        return D3DERR_INVALIDCALL;
    if (HRESULT hr = d3d8_injected(MACHINE_D3D_CREATE_DEPTH_STENCIL_SURFACE); hr != D3D_OK)
        return hr;
    D3d8Surface* surface =
        new D3d8Surface(this, Width, Height, Format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, MultiSample);
    // Whether a depth surface can be locked follows from its format, as there is no argument for
    // it.
    surface->lockable = Format == D3DFMT_D16_LOCKABLE;
    *ppSurface = d3dv_adopt(this, surface, surface->desc.Pool);
    return D3D_OK;
}

HRESULT D3d8Device::CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format, IDirect3DSurface8** ppSurface)
{
    if (!ppSurface)
        return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    // Zero bytes per pixel marks a format the rasterizer has no pixel size for. The adapter's
    // lists are not asked, because an image surface lives in system memory.
    if (raster_bytes_per_pixel(uint32_t(Format)) == 0 || raster_format_is_depth(uint32_t(Format)) ||
        !d3dv_surface_size_ok(Width, Height, Format))
        return D3DERR_INVALIDCALL;
    if (HRESULT hr = d3d8_injected(MACHINE_D3D_CREATE_IMAGE_SURFACE); hr != D3D_OK)
        return hr;
    D3d8Surface* surface = new D3d8Surface(this, Width, Height, Format, 0, D3DPOOL_SYSTEMMEM, D3DMULTISAMPLE_NONE);
    // Image surfaces can be locked whatever their format. Being in system memory they are not
    // listed in defaultPool, so holding one does not stop a reset.
    surface->lockable = true;
    *ppSurface = d3dv_adopt(this, surface, surface->desc.Pool);
    return D3D_OK;
}

// [SECTION] Render targets

RasterTarget d3d8_device_target(D3d8Device* device)
{
    // The result points into the device and its bound surfaces and owns nothing, so it must be
    // built again after the render target or depth surface changes. The depth pointer is NULL when
    // no depth surface is bound, and the scene pointer is NULL on an adapter without a tile
    // renderer.
    RasterTarget target;
    target.color = &device->renderTarget->raster;
    target.depth = device->depthStencil ? &device->depthStencil->raster : nullptr;
    target.scene = device->tileRenderer ? &device->scene : nullptr;
    target.reference = device->deviceType == D3DDEVTYPE_REF;
    target.pendingClear = &device->pendingClear;
    return target;
}

void d3d8_device_flush(D3d8Device* device)
{
    RasterTarget target = d3d8_device_target(device);
    raster_scene_flush(&target, device->renderStates[D3DRS_DITHERENABLE] != FALSE);
    // The flush ends the collecting, so an open scene has to begin again on the same target for
    // the draws that follow. EndScene avoids this by clearing inScene before it calls here.
    if (device->inScene)
        raster_scene_begin(&target);
}

void d3d8_device_settle(D3d8Device* device)
{
    RasterTarget target = d3d8_device_target(device);
    raster_scene_settle(&target);
}

HRESULT D3d8Device::SetRenderTarget(IDirect3DSurface8* pRenderTarget, IDirect3DSurface8* pNewZStencil)
{
    // The two NULLs differ: a NULL colour target keeps the current one, while a NULL depth surface
    // leaves the device without one.
    D3d8Surface* color = pRenderTarget ? d3d8_surface(pRenderTarget) : renderTarget;
    D3d8Surface* depth = pNewZStencil ? d3d8_surface(pNewZStencil) : nullptr;
    if (color->device != this || !(color->desc.Usage & D3DUSAGE_RENDERTARGET))
        return D3DERR_INVALIDCALL;
    // The depth surface may be larger than the colour target but not smaller in either direction,
    // and both need the same multisample type. A 1024x768 depth surface fits a 640x480 target, but
    // not the other way round.
    if (depth && (depth->device != this || !(depth->desc.Usage & D3DUSAGE_DEPTHSTENCIL) ||
                  depth->desc.Pool != D3DPOOL_DEFAULT || depth->desc.Width < color->desc.Width ||
                  depth->desc.Height < color->desc.Height ||
                  depth->desc.MultiSampleType != color->desc.MultiSampleType))
        return D3DERR_INVALIDCALL;
    if (HRESULT hr = d3d8_injected(MACHINE_D3D_SET_RENDER_TARGET); hr != D3D_OK)
        return hr;

    // Changing the colour target means finishing all work pending on the old one, while changing
    // just the depth surface needs only the held-back draws carried out. Setting the same pair
    // again does neither.
    const bool colorChanged = color != renderTarget;
    if (colorChanged) {
        // Built while the old surface is still bound, so pending work reaches the target it was
        // drawn for. The rasterizer is called directly because d3d8_device_flush would reopen the
        // scene on the old target.
        RasterTarget old = d3d8_device_target(this);
        raster_scene_flush(&old, renderStates[D3DRS_DITHERENABLE] != FALSE);
    } else if (depth != depthStencil) {
        d3d8_device_settle(this);
    }
    // Bind before unbinding, so that setting the same surface again never destroys it.
    d3dv_bind_surface(color);
    if (depth)
        d3dv_bind_surface(depth);
    d3dv_unbind_surface(std::exchange(renderTarget, color));
    if (depthStencil)
        d3dv_unbind_surface(depthStencil);
    depthStencil = depth;

    // A new colour target resets the viewport to its whole area, so a program that wants a smaller
    // one must set it afterwards. A change of depth surface alone leaves the viewport as it was.
    if (colorChanged) {
        viewport = {0, 0, color->desc.Width, color->desc.Height, 0.0f, 1.0f};
        if (inScene) {
            // The target is built again because `old` points at the previous surface; the open
            // scene goes on collecting for the new one.
            RasterTarget target = d3d8_device_target(this);
            raster_scene_begin(&target);
        }
    }
    return D3D_OK;
}

HRESULT D3d8Device::GetRenderTarget(IDirect3DSurface8** ppRenderTarget)
{
    if (!ppRenderTarget)
        return D3DERR_INVALIDCALL;
    // A reference the program takes on a back buffer this way also holds the device, and Reset
    // refuses until it is released.
    renderTarget->AddRef();
    *ppRenderTarget = renderTarget;
    return D3D_OK;
}

HRESULT D3d8Device::GetDepthStencilSurface(IDirect3DSurface8** ppZStencilSurface)
{
    if (!ppZStencilSurface)
        return D3DERR_INVALIDCALL;
    *ppZStencilSurface = depthStencil;
    // Having no depth surface is reported as D3DERR_NOTFOUND, with NULL already stored in the
    // caller's pointer.
    if (!depthStencil)
        return D3DERR_NOTFOUND;
    depthStencil->AddRef();
    return D3D_OK;
}

// [SECTION] States, textures, streams

HRESULT D3d8Device::SetViewport(const D3DVIEWPORT8* pViewport)
{
    if (!pViewport)
        return D3DERR_INVALIDCALL;
    const D3DVIEWPORT8& v = *pViewport;
    // The sums are made in 64 bits: with X = 0xFFFFFFFF and Width = 2 a 32-bit sum would wrap to 1
    // and pass. The depth tests are written as negated ranges so that a NaN, which fails every
    // comparison, is refused too.
    if (uint64_t(v.X) + v.Width > renderTarget->desc.Width || uint64_t(v.Y) + v.Height > renderTarget->desc.Height ||
        !(v.MinZ >= 0.0f && v.MinZ <= 1.0f) || !(v.MaxZ >= 0.0f && v.MaxZ <= 1.0f))
        return D3DERR_INVALIDCALL;
    viewport = v;
    return D3D_OK;
}

HRESULT D3d8Device::GetViewport(D3DVIEWPORT8* pViewport)
{
    if (!pViewport)
        return D3DERR_INVALIDCALL;
    *pViewport = viewport;
    return D3D_OK;
}

HRESULT D3d8Device::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value)
{
    if (!d3dv_render_state_valid(DWORD(State)))
        return D3DERR_INVALIDCALL;
    // The value is stored as it comes. Whether the rasterizer can work with it shows at the next
    // draw, which fails there if raster_draw refuses the combination.
    renderStates[State] = Value;
    return D3D_OK;
}

HRESULT D3d8Device::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue)
{
    if (!pValue || !d3dv_render_state_valid(DWORD(State)))
        return D3DERR_INVALIDCALL;
    *pValue = renderStates[State];
    return D3D_OK;
}

HRESULT D3d8Device::GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture)
{
    if (!ppTexture || Stage >= kD3d8MaxStages)
        return D3DERR_INVALIDCALL;
    *ppTexture = textures[Stage];
    if (textures[Stage])
        textures[Stage]->AddRef();
    return D3D_OK;
}

HRESULT D3d8Device::SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture)
{
    if (Stage >= kD3d8MaxStages)
        return D3DERR_INVALIDCALL;
    // Textures of this device come from CreateTexture, so the object behind the interface is a
    // D3d8Texture. A NULL pointer stays NULL through both casts and empties the stage.
    D3d8Texture* texture = static_cast<D3d8Texture*>(static_cast<IDirect3DTexture8*>(pTexture));
    if (texture && texture->device != this)
        return D3DERR_INVALIDCALL;
    // The new binding is counted before the old one ends. If the same texture is set again and the
    // binding is its last reference, the count goes from 1 to 2 and back, not through 0.
    if (texture)
        d3d8_bind(texture);
    if (D3d8Texture* old = std::exchange(textures[Stage], texture))
        d3d8_unbind(old);
    return D3D_OK;
}

HRESULT D3d8Device::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue)
{
    if (!pValue || Stage >= kD3d8MaxStages || !d3dv_stage_state_valid(DWORD(Type)))
        return D3DERR_INVALIDCALL;
    *pValue = stageStates[Stage][Type];
    return D3D_OK;
}

HRESULT D3d8Device::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value)
{
    if (Stage >= kD3d8MaxStages || !d3dv_stage_state_valid(DWORD(Type)))
        return D3DERR_INVALIDCALL;
    stageStates[Stage][Type] = Value;
    return D3D_OK;
}

HRESULT D3d8Device::SetVertexShader(DWORD Handle)
{
    // Odd handles name programmable shaders, which this layer does not create; an FVF
    // needs a position and at most eight texture coordinate sets.
    if ((Handle & D3DFVF_RESERVED0) || (Handle & D3DFVF_POSITION_MASK) == 0 ||
        ((Handle & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT) > 8)
        return D3DERR_INVALIDCALL;
    // Vertex types with an untransformed position are accepted here and refused at the draw, in
    // d3dv_layout. The initial value 0 has no position, so a draw before the first successful call
    // fails as well.
    vertexShader = Handle;
    return D3D_OK;
}

HRESULT D3d8Device::GetVertexShader(DWORD* pHandle)
{
    if (!pHandle)
        return D3DERR_INVALIDCALL;
    *pHandle = vertexShader;
    return D3D_OK;
}

HRESULT D3d8Device::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData, UINT Stride)
{
    D3d8VertexBuffer* vb = static_cast<D3d8VertexBuffer*>(pStreamData);
    const MachineAdapterCaps& caps = d3d8_adapter(adapter)->halCaps;
    // The stream number is held to the smaller of the array size and what the adapter offers. The
    // stride limit counts only when a buffer is given, so clearing a stream takes any stride.
    if (StreamNumber >= std::min(kD3d8MaxStreams, caps.maxStreams) || (vb && vb->device != this) ||
        (vb && Stride > caps.maxStreamStride))
        return D3DERR_INVALIDCALL;
    // Same order as in SetTexture: bind the new buffer, then let go of the old one, so that
    // setting a buffer again does not end its last reference.
    if (vb)
        d3d8_bind(vb);
    if (D3d8VertexBuffer* old = std::exchange(streams[StreamNumber], vb))
        d3d8_unbind(old);
    streamStrides[StreamNumber] = Stride;
    return D3D_OK;
}

HRESULT D3d8Device::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8** ppStreamData, UINT* pStride)
{
    if (!ppStreamData || !pStride || StreamNumber >= kD3d8MaxStreams)
        return D3DERR_INVALIDCALL;
    *ppStreamData = streams[StreamNumber];
    *pStride = streamStrides[StreamNumber];
    if (streams[StreamNumber])
        streams[StreamNumber]->AddRef();
    return D3D_OK;
}

HRESULT D3d8Device::SetIndices(IDirect3DIndexBuffer8* pIndexData, UINT BaseVertexIndex)
{
    D3d8IndexBuffer* ib = static_cast<D3d8IndexBuffer*>(pIndexData);
    if (ib && ib->device != this)
        return D3DERR_INVALIDCALL;
    if (ib)
        d3d8_bind(ib);
    if (D3d8IndexBuffer* old = std::exchange(indices, ib))
        d3d8_unbind(old);
    // Stored together with the buffer and added to each index when DrawIndexedPrimitive fetches
    // its vertices. With a base of 100, index 5 reads vertex 105.
    baseVertexIndex = BaseVertexIndex;
    return D3D_OK;
}

HRESULT D3d8Device::GetIndices(IDirect3DIndexBuffer8** ppIndexData, UINT* pBaseVertexIndex)
{
    if (!ppIndexData || !pBaseVertexIndex)
        return D3DERR_INVALIDCALL;
    *ppIndexData = indices;
    *pBaseVertexIndex = baseVertexIndex;
    if (indices)
        indices->AddRef();
    return D3D_OK;
}

// [SECTION] Scenes and clears

HRESULT D3d8Device::BeginScene()
{
    if (inScene)
        return D3DERR_INVALIDCALL;
    if (HRESULT hr = d3d8_injected(MACHINE_D3D_BEGIN_SCENE); hr != D3D_OK)
        return hr;
    // Set after the injected failure has been asked for, so a BeginScene that fails leaves no
    // scene open and may be tried again.
    inScene = true;
    RasterTarget target = d3d8_device_target(this);
    raster_scene_begin(&target);
    return D3D_OK;
}

HRESULT D3d8Device::EndScene()
{
    if (!inScene)
        return D3DERR_INVALIDCALL;
    // Cleared before the flush, which would otherwise begin a new collection on the target.
    inScene = false;
    d3d8_device_flush(this);
    return D3D_OK;
}

HRESULT D3d8Device::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil)
{
    const DWORD known = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    if ((Count > 0 && !pRects) || Flags == 0 || (Flags & ~known))
        return D3DERR_INVALIDCALL;
    // The stencil test below reads depthStencil without a NULL check and depends on this one
    // having returned.
    if ((Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil)
        return D3DERR_INVALIDCALL;
    if ((Flags & D3DCLEAR_STENCIL) && depthStencil->desc.Format != D3DFMT_D24S8)
        return D3DERR_INVALIDCALL;
    // Z matters only when the depth buffer is cleared; the negated range also refuses a NaN.
    if ((Flags & D3DCLEAR_ZBUFFER) && !(Z >= 0.0f && Z <= 1.0f))
        return D3DERR_INVALIDCALL;
    if (HRESULT hr = d3d8_injected(MACHINE_D3D_CLEAR); hr != D3D_OK)
        return hr;
    // A lost device reports success and clears nothing. Bad arguments were refused above, so they
    // fail the same way on a lost device as on a working one.
    d3d8_device_update_lost(this);
    if (lost != D3D8_DEVICE_OK)
        return D3D_OK;

    // Clears are limited to the viewport, and to each rectangle when some are given.
    const LONG vx0 = LONG(viewport.X), vy0 = LONG(viewport.Y);
    const LONG vx1 = vx0 + LONG(viewport.Width), vy1 = vy0 + LONG(viewport.Height);
    RasterTarget target = d3d8_device_target(this);
    // Without rectangles one pass covers the whole viewport. With a rectangle array the count
    // decides, so a count of 0 clears nothing.
    const DWORD rectCount = pRects ? Count : 1;
    for (DWORD i = 0; i < rectCount; ++i) {
        LONG x0 = vx0, y0 = vy0, x1 = vx1, y1 = vy1;
        // Cuts the rectangle to the viewport. With a viewport from x = 100 to 300, a rectangle
        // from 50 to 150 leaves 100 to 150, and one from 310 to 400 leaves 310 to 300, which is
        // skipped as empty.
        if (pRects) {
            x0 = std::max(x0, pRects[i].x1);
            y0 = std::max(y0, pRects[i].y1);
            x1 = std::min(x1, pRects[i].x2);
            y1 = std::min(y1, pRects[i].y2);
        }
        if (x0 >= x1 || y0 >= y1)
            continue;
        // Turns corners into origin and size: 100 to 150 becomes x = 100 with a width of 50.
        const RasterRect rect = {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
        raster_clear(&target, &rect, Flags, Color, Z, Stencil);
    }
    return D3D_OK;
}

// [SECTION] Vertex fetching and drawing

namespace {

// Where the parts of one vertex of an FVF lie, in bytes from its start.
struct D3dvLayout {
    UINT size = 0;              // bytes of one vertex
    int diffuse = -1;           // offset or -1
    int specular = -1;
    int texCoord = -1;          // the set stage 0 reads
    int texCoordFloats = 0;     // floats in that set
};

// Walks the parts in the fixed order of an FVF vertex and adds up their sizes. Position, diffuse
// and one two-float coordinate set give diffuse at 16, the set at 20 and a size of 28. The caller
// passes a fresh layout, since parts that are missing keep their -1.
bool d3dv_layout(DWORD fvf, DWORD texCoordIndex, D3dvLayout* layout)
{
    UINT offset;
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZRHW: offset = 16; break;
    default:
        // Untransformed vertices need the transform pipeline, which this layer does not have.
        d3d8_unsupported("vertices without D3DFVF_XYZRHW");
        return false;
    }
    // Normals and point sizes are not used, but their bytes still push back the parts that follow.
    if (fvf & D3DFVF_NORMAL)
        offset += 12;
    if (fvf & D3DFVF_PSIZE)
        offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        layout->diffuse = int(offset);
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        layout->specular = int(offset);
        offset += 4;
    }
    const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (DWORD i = 0; i < sets; ++i) {
        // The size of a coordinate set is a 2-bit code, starting at bit 16 for set 0 and bit 18
        // for set 1. The codes are not in order of size: 0 means two floats, 1 three, 2 four and 3
        // one.
        static const int kFloats[4] = {2, 3, 4, 1};
        const int floats = kFloats[(fvf >> (16 + 2 * i)) & 3];
        // The low 16 bits of the state are the set number; the upper bits hold flags for generated
        // coordinates. If the vertex lacks the chosen set, texCoord stays -1 and the draw goes on
        // without coordinates.
        if (i == (texCoordIndex & 0xFFFF)) {
            layout->texCoord = int(offset);
            layout->texCoordFloats = floats;
        }
        offset += UINT(floats) * 4;
    }
    layout->size = offset;
    return true;
}

RasterVertex d3dv_fetch(const uint8_t* data, const D3dvLayout& layout)
{
    RasterVertex v;
    // Copied byte by byte, because a stride or a start in user memory need not be aligned for
    // floats. The caller has checked that layout.size bytes can be read from `data`.
    float position[4];
    std::memcpy(position, data, sizeof(position));
    v.x = position[0];
    v.y = position[1];
    v.z = position[2];
    v.rhw = position[3];
    // A vertex without colours counts as opaque white with no specular, so multiplying by its
    // diffuse colour leaves a texture unchanged.
    v.diffuse = 0xFFFFFFFF;
    v.specular = 0;
    v.u = v.v = 0.0f;
    if (layout.diffuse >= 0)
        std::memcpy(&v.diffuse, data + layout.diffuse, 4);
    if (layout.specular >= 0)
        std::memcpy(&v.specular, data + layout.specular, 4);
    if (layout.texCoord >= 0) {
        std::memcpy(&v.u, data + layout.texCoord, 4);
        // A one-float set supplies u alone and v stays 0. Of larger sets the first two floats are
        // used.
        if (layout.texCoordFloats >= 2)
            std::memcpy(&v.v, data + layout.texCoord + 4, 4);
    }
    return v;
}

// Vertices used by a number of primitives, or 0 for a type the rasterizer cannot draw.
UINT d3dv_vertex_count(D3DPRIMITIVETYPE type, UINT primitives)
{
    // Four triangles take 12 vertices as a list but 6 as a strip or fan, where every triangle
    // after the first adds one.
    switch (type) {
    case D3DPT_TRIANGLELIST: return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
    case D3DPT_POINTLIST:
    case D3DPT_LINELIST:
    case D3DPT_LINESTRIP: d3d8_unsupported("points and lines"); return 0;
    default: return 0;
    }
}

// One vertex source: memory with a stride, and optionally 16- or 32-bit indices.
struct D3dvSource {
    const uint8_t* vertices;
    uint64_t vertexBytes;       // bytes readable from `vertices`
    UINT stride;
    const uint8_t* indices;     // NULL: vertices in order from `first`
    uint64_t indexBytes;
    UINT indexSize;             // 2 or 4
    // Counted in vertices or indices, not in bytes; d3dv_draw multiplies by the stride or the
    // index size.
    UINT first;                 // first vertex, or first index
    UINT base;                  // added to every index
};

}  // namespace

// Checks a draw, fetches its vertices and hands them to the rasterizer. Nothing is drawn
// and D3DERR_INVALIDCALL returned when any vertex or index would be read out of range.
static HRESULT d3dv_draw(D3d8Device* device, D3DPRIMITIVETYPE type, UINT primitives, const D3dvSource& source)
{
    // Checked before the vertex count is worked out, so the count used below comes from a number
    // of primitives the adapter accepts.
    if (!device->inScene || primitives == 0 || primitives > d3d8_adapter(device->adapter)->halCaps.maxPrimitiveCount)
        return D3DERR_INVALIDCALL;
    const UINT count = d3dv_vertex_count(type, primitives);
    D3dvLayout layout;
    if (count == 0 || !d3dv_layout(device->vertexShader, device->stageStates[0][D3DTSS_TEXCOORDINDEX], &layout))
        return D3DERR_INVALIDCALL;
    // The stride may be larger than the vertex, but not smaller. As a vertex has at least its 16
    // bytes of position, a stride of 0 fails here too.
    if (!source.vertices || source.stride < layout.size)
        return D3DERR_INVALIDCALL;

    // Kept between calls so that a draw reuses the memory of earlier ones. It is shared by the
    // draws of all devices, so they must not overlap in time.
    static std::vector<RasterVertex> vertices;
    vertices.resize(count);
    for (UINT i = 0; i < count; ++i) {
        // Added in 64 bits, as is the base below, so that a large start value runs past the end
        // and is refused instead of wrapping round to a low vertex.
        uint64_t vertex = uint64_t(source.first) + i;
        if (source.indices) {
            // With indices, `vertex` is first a position in the index list: start 6 and i = 2 give
            // entry 8, at byte 16 for 16-bit indices. The value read there then replaces it.
            const uint64_t at = vertex * source.indexSize;
            if (at + source.indexSize > source.indexBytes)
                return D3DERR_INVALIDCALL;
            uint32_t index = 0;
            if (source.indexSize == 2) {
                uint16_t index16;
                std::memcpy(&index16, source.indices + at, 2);
                index = index16;
            } else {
                std::memcpy(&index, source.indices + at, 4);
            }
            vertex = uint64_t(source.base) + index;
        }
        const uint64_t at = vertex * source.stride;
        // The last vertex needs its own bytes but not the rest of its stride. With a size of 28
        // and a stride of 32, two vertices fit in 60 bytes.
        if (at + layout.size > source.vertexBytes)
            return D3DERR_INVALIDCALL;
        vertices[i] = d3dv_fetch(source.vertices + at, layout);
    }

    // The whole list has been fetched by now, so an out-of-range draw fails before an injected
    // failure is asked for or a pixel is touched.
    if (HRESULT hr = d3d8_injected(MACHINE_D3D_DRAW); hr != D3D_OK)
        return hr;
    // As in Clear, a lost device accepts the draw and drops it. Programs learn of the loss through
    // other calls, not from this result.
    d3d8_device_update_lost(device);
    if (device->lost != D3D8_DEVICE_OK)
        return D3D_OK;

    // The state is collected anew for each draw from the device's tables, so setting a state has
    // no effect on draws already made. Fields not assigned below keep what raster_state_defaults
    // gave them.
    RasterState state;
    raster_state_defaults(&state);
    const DWORD* rs = device->renderStates;
    state.zEnable = rs[D3DRS_ZENABLE];
    state.zWriteEnable = rs[D3DRS_ZWRITEENABLE];
    state.zFunc = rs[D3DRS_ZFUNC];
    state.alphaBlendEnable = rs[D3DRS_ALPHABLENDENABLE];
    state.srcBlend = rs[D3DRS_SRCBLEND];
    state.destBlend = rs[D3DRS_DESTBLEND];
    state.blendOp = rs[D3DRS_BLENDOP];
    state.cullMode = rs[D3DRS_CULLMODE];
    state.fillMode = rs[D3DRS_FILLMODE];
    state.shadeMode = rs[D3DRS_SHADEMODE];
    state.ditherEnable = rs[D3DRS_DITHERENABLE];
    state.clipping = rs[D3DRS_CLIPPING];
    state.lighting = rs[D3DRS_LIGHTING];
    state.fogEnable = rs[D3DRS_FOGENABLE];
    state.fogColor = rs[D3DRS_FOGCOLOR];
    state.specularEnable = rs[D3DRS_SPECULARENABLE];
    state.textureFactor = rs[D3DRS_TEXTUREFACTOR];
    // The rasterizer is given two texture stages. Settings of stages 2 to 7 are stored and can be
    // read back, but do not reach it.
    for (int s = 0; s < 2; ++s) {
        const DWORD* ts = device->stageStates[s];
        state.stage[s] = {ts[D3DTSS_COLOROP],  ts[D3DTSS_COLORARG1], ts[D3DTSS_COLORARG2], ts[D3DTSS_ALPHAOP],
                          ts[D3DTSS_ALPHAARG1], ts[D3DTSS_ALPHAARG2], ts[D3DTSS_ADDRESSU],  ts[D3DTSS_ADDRESSV],
                          ts[D3DTSS_MAGFILTER], ts[D3DTSS_MINFILTER]};
    }
    // The texture of stage 0 is passed with its top level alone. Level 0 exists because
    // CreateTexture makes at least one; with no texture bound the pointer is NULL.
    state.texture = device->textures[0] ? &device->textures[0]->levels[0]->raster : nullptr;
    state.viewport = {int(device->viewport.X), int(device->viewport.Y), int(device->viewport.Width),
                      int(device->viewport.Height)};
    state.hasTexCoords = layout.texCoord >= 0;

    RasterTarget target = d3d8_device_target(device);
    // A refusal by the rasterizer means it cannot draw this combination of states. It is logged
    // once and the program gets D3DERR_INVALIDCALL.
    if (!raster_draw(&target, &state, uint32_t(type), vertices.data(), int(count))) {
        d3d8_unsupported("a render or texture stage state combination");
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT D3d8Device::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount)
{
    D3d8VertexBuffer* vb = streams[0];
    // Vertices come from stream 0 alone, and the draw is refused while its buffer is locked.
    if (!vb || vb->buffer.locked)
        return D3DERR_INVALIDCALL;
    // A NULL index pointer makes d3dv_draw take the vertices in order from StartVertex; the base
    // index plays no part then.
    const D3dvSource source = {vb->buffer.memory.data(), vb->buffer.memory.size(), streamStrides[0], nullptr, 0, 0,
                               StartVertex, 0};
    return d3dv_draw(this, PrimitiveType, PrimitiveCount, source);
}

HRESULT D3d8Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT MinIndex, UINT NumVertices,
                                         UINT StartIndex, UINT PrimitiveCount)
{
    (void)MinIndex;
    (void)NumVertices;
    // MinIndex and NumVertices are not needed, since d3dv_draw checks each vertex it reaches
    // against the real size of the buffer.
    D3d8VertexBuffer* vb = streams[0];
    if (!vb || !indices || vb->buffer.locked || indices->buffer.locked)
        return D3DERR_INVALIDCALL;
    const D3dvSource source = {vb->buffer.memory.data(),
                               vb->buffer.memory.size(),
                               streamStrides[0],
                               indices->buffer.memory.data(),
                               indices->buffer.memory.size(),
                               indices->format == D3DFMT_INDEX16 ? 2u : 4u,
                               StartIndex,
                               baseVertexIndex};
    return d3dv_draw(this, PrimitiveType, PrimitiveCount, source);
}

HRESULT D3d8Device::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                    const void* pVertexStreamZeroData, UINT VertexStreamZeroStride)
{
    // The memory is trusted to hold the vertices the call names.
    const UINT count = d3dv_vertex_count(PrimitiveType, PrimitiveCount);
    // The readable size is derived from the call itself: two listed triangles with a stride of 28
    // give 6 * 28 = 168 bytes. A NULL data pointer is refused in d3dv_draw.
    const D3dvSource source = {static_cast<const uint8_t*>(pVertexStreamZeroData),
                               uint64_t(count) * VertexStreamZeroStride,
                               VertexStreamZeroStride,
                               nullptr,
                               0,
                               0,
                               0,
                               0};
    const HRESULT hr = d3dv_draw(this, PrimitiveType, PrimitiveCount, source);
    // Drawing from user memory leaves stream 0 unset.
    if (hr == D3D_OK)
        SetStreamSource(0, nullptr, 0);
    return hr;
}

HRESULT D3d8Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex,
                                           UINT NumVertexIndices, UINT PrimitiveCount, const void* pIndexData,
                                           D3DFORMAT IndexDataFormat, const void* pVertexStreamZeroData,
                                           UINT VertexStreamZeroStride)
{
    if (!pIndexData || (IndexDataFormat != D3DFMT_INDEX16 && IndexDataFormat != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    const UINT indexSize = IndexDataFormat == D3DFMT_INDEX16 ? 2 : 4;
    // Sets the size of the index list, which the call does not state: two listed triangles with
    // 16-bit indices take 6 * 2 = 12 bytes.
    const UINT count = d3dv_vertex_count(PrimitiveType, PrimitiveCount);
    // The vertices the call names run up to MinVertexIndex + NumVertexIndices.
    const D3dvSource source = {static_cast<const uint8_t*>(pVertexStreamZeroData),
                               (uint64_t(MinVertexIndex) + NumVertexIndices) * VertexStreamZeroStride,
                               VertexStreamZeroStride,
                               static_cast<const uint8_t*>(pIndexData),
                               uint64_t(count) * indexSize,
                               indexSize,
                               0,
                               0};
    const HRESULT hr = d3dv_draw(this, PrimitiveType, PrimitiveCount, source);
    // After a successful draw both stream 0 and the index buffer are unset, so the next buffer
    // draw must set them again. This also holds for a draw dropped on a lost device, which reports
    // success; a failed call leaves the bindings alone.
    if (hr == D3D_OK) {
        SetStreamSource(0, nullptr, 0);
        SetIndices(nullptr, 0);
    }
    return hr;
}
