// The Direct3D personality's own records: the objects behind the interfaces, their
// reference counting, and the calls the parts of the device share. Platform only.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "d3d8/d3d8.h"
#include "machine.h"
#include "raster/raster.h"

// Capacities.
constexpr UINT kD3d8MaxStages = 8;              // texture stages
constexpr UINT kD3d8MaxStreams = 16;            // vertex streams
constexpr UINT kD3d8MaxRenderState = 256;       // render-state table size
constexpr UINT kD3d8MaxStageState = 29;         // texture-stage-state table size
constexpr UINT kD3d8MaxTextureLevels = 16;

struct D3d8Device;
struct D3d8Texture;

// [SECTION] Reference counting
// Every object counts all its references in `refs`; `bindRefs` of them are held by a
// device because the object is bound to it (render target, texture stage, stream ...).
// While an object has references from outside (refs > bindRefs) it holds one reference
// on its holder (resource -> device, texture level -> texture, device -> Direct3D object).
// So a device lives while the program holds any of its resources, and a bound object
// lives while the device holds it, without the two keeping each other alive forever.
struct D3d8Object {
    ULONG refs = 1;
    ULONG bindRefs = 0;
    D3d8Object* holder = nullptr;   // kept alive by this object's outside references
    bool ownedByHolder = false;     // destroyed with its holder, not when its count ends

    D3d8Object();
    virtual ~D3d8Object();
};

ULONG d3d8_add_ref(D3d8Object* object);
ULONG d3d8_release(D3d8Object* object);
void d3d8_bind(D3d8Object* object);             // a device reference
void d3d8_unbind(D3d8Object* object);           // ends one; may destroy the object
int d3d8_live_objects();                        // objects not yet destroyed (leak checks)
// GetDevice of every resource: one more reference on the device that made it.
HRESULT d3d8_get_device(D3d8Device* device, IDirect3DDevice8** ppDevice);

// [SECTION] Injected failures

// The result a call must give because a test injected a failure, or D3D_OK.
HRESULT d3d8_injected(MachineD3DCall call);

// Logs one line on stderr the first time an unsupported request is seen; the caller
// then returns its failure code.
void d3d8_unsupported(const char* what);

// [SECTION] Surfaces and resources

struct D3d8Surface final : IDirect3DSurface8, D3d8Object {
    D3d8Device* device;
    D3d8Texture* container = nullptr;   // the texture this level belongs to, or NULL
    D3DSURFACE_DESC desc{};
    std::vector<uint8_t> memory;        // pixels, rows tightly packed
    RasterSurface raster{};             // view of `memory` for the rasterizer
    RasterSampleState sampleState;      // multisampled colour: whether plane 0 holds every sample
    bool lockable = false;
    bool locked = false;

    D3d8Surface(D3d8Device* device, UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool,
                D3DMULTISAMPLE_TYPE multiSample);
    ~D3d8Surface() override;

    ULONG AddRef() override { return d3d8_add_ref(this); }
    ULONG Release() override { return d3d8_release(this); }
    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override { return d3d8_get_device(device, ppDevice); }
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect() override;
};

struct D3d8Texture final : IDirect3DTexture8, D3d8Object {
    D3d8Device* device;
    std::vector<D3d8Surface*> levels;   // owned: destroyed with the texture

    D3d8Texture(D3d8Device* device, UINT width, UINT height, UINT levelCount, DWORD usage, D3DFORMAT format,
                D3DPOOL pool);
    ~D3d8Texture() override;

    ULONG AddRef() override { return d3d8_add_ref(this); }
    ULONG Release() override { return d3d8_release(this); }
    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override { return d3d8_get_device(device, ppDevice); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return DWORD(levels.size()); }
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface8** ppSurfaceLevel) override;
    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect(UINT Level) override;
};

// Vertex and index buffers share their storage and locking.
struct D3d8Buffer {
    std::vector<uint8_t> memory;
    DWORD usage = 0;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    bool locked = false;

    HRESULT lock(UINT offset, UINT size, BYTE** ppbData, DWORD flags);
    HRESULT unlock();
};

struct D3d8VertexBuffer final : IDirect3DVertexBuffer8, D3d8Object {
    D3d8Device* device;
    D3d8Buffer buffer;
    DWORD fvf;

    ~D3d8VertexBuffer() override;

    ULONG AddRef() override { return d3d8_add_ref(this); }
    ULONG Release() override { return d3d8_release(this); }
    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override { return d3d8_get_device(device, ppDevice); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) override
    {
        return buffer.lock(OffsetToLock, SizeToLock, ppbData, Flags);
    }
    HRESULT Unlock() override { return buffer.unlock(); }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;
};

struct D3d8IndexBuffer final : IDirect3DIndexBuffer8, D3d8Object {
    D3d8Device* device;
    D3d8Buffer buffer;
    D3DFORMAT format;                   // D3DFMT_INDEX16 or D3DFMT_INDEX32

    ~D3d8IndexBuffer() override;

    ULONG AddRef() override { return d3d8_add_ref(this); }
    ULONG Release() override { return d3d8_release(this); }
    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override { return d3d8_get_device(device, ppDevice); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) override
    {
        return buffer.lock(OffsetToLock, SizeToLock, ppbData, Flags);
    }
    HRESULT Unlock() override { return buffer.unlock(); }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) override;
};

// [SECTION] The Direct3D object

struct D3d8Direct3D final : IDirect3D8, D3d8Object {
    ULONG AddRef() override { return d3d8_add_ref(this); }
    ULONG Release() override { return d3d8_release(this); }
    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER8* pIdentifier) override;
    UINT GetAdapterModeCount(UINT Adapter) override;
    HRESULT EnumAdapterModes(UINT Adapter, UINT Mode, D3DDISPLAYMODE* pMode) override;
    HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override;
    HRESULT CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType, D3DFORMAT DisplayFormat, D3DFORMAT BackBufferFormat,
                            BOOL Windowed) override;
    HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                              D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) override;
    HRESULT CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat, BOOL Windowed,
                                       D3DMULTISAMPLE_TYPE MultiSampleType) override;
    HRESULT CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                   D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) override;
    HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) override;
    HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                         D3DPRESENT_PARAMETERS* pPresentationParameters,
                         IDirect3DDevice8** ppReturnedDeviceInterface) override;
};

// The adapter record of an ordinal, or NULL when out of range.
const MachineAdapter* d3d8_adapter(UINT adapter);
// Whether a format (or multisample type) is in one of the adapter's lists.
bool d3d8_listed(const std::vector<uint32_t>& list, uint32_t value);
// Whether the adapter offers the device type (HAL and REF as the model says; never SW).
bool d3d8_has_device_type(const MachineAdapter& adapter, D3DDEVTYPE type);
// The desktop's display format (R5G6B5 at 16 bits, X8R8G8B8 at 32 ...).
D3DFORMAT d3d8_desktop_format();

// [SECTION] The device

enum D3d8LostState {
    D3D8_DEVICE_OK,
    D3D8_DEVICE_LOST,             // cannot be reset yet
    D3D8_DEVICE_NOT_RESET,        // can be reset (released and created again)
};

struct D3d8Device final : IDirect3DDevice8, D3d8Object {
    D3d8Direct3D* d3d;
    UINT adapter;
    D3DDEVTYPE deviceType;
    HWND focusWindow;
    DWORD behaviorFlags;
    D3DPRESENT_PARAMETERS params{};     // as accepted: sizes resolved, BackBufferCount >= 1
    HWND window;                        // hDeviceWindow, or the focus window
    D3DDISPLAYMODE displayMode{};       // full screen: the mode; window: the desktop's
    bool tileRenderer;                  // the adapter's precision policy

    std::vector<D3d8Surface*> backBuffers;  // owned
    D3d8Surface* frontBuffer = nullptr;     // owned; flip chains only
    D3d8Surface* autoDepth = nullptr;       // owned; EnableAutoDepthStencil only

    // Bound objects (each holds a binding reference).
    D3d8Surface* renderTarget = nullptr;
    D3d8Surface* depthStencil = nullptr;
    D3d8Texture* textures[kD3d8MaxStages] = {};
    D3d8VertexBuffer* streams[kD3d8MaxStreams] = {};
    UINT streamStrides[kD3d8MaxStreams] = {};   // bytes
    D3d8IndexBuffer* indices = nullptr;
    UINT baseVertexIndex = 0;

    DWORD vertexShader = 0;             // an FVF code
    DWORD renderStates[kD3d8MaxRenderState] = {};
    DWORD stageStates[kD3d8MaxStages][kD3d8MaxStageState] = {};
    D3DVIEWPORT8 viewport{};
    bool inScene = false;               // between BeginScene and EndScene
    RasterSceneBuffer scene;            // the tile renderer's 8-bit copy of the target
    RasterPendingClear pendingClear;    // the render target's colour clear not yet done (HAL)

    std::set<const D3d8Object*> defaultPool;   // live resources created in D3DPOOL_DEFAULT

    D3d8LostState lost = D3D8_DEVICE_OK;
    int32_t lostCallsLeft = -1;         // injected loss: DEVICELOST answers still due
    bool appWasActive = false;          // the application has been active since creation

    D3d8Device(D3d8Direct3D* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD flags,
               const D3DPRESENT_PARAMETERS& params);
    ~D3d8Device() override;

    // Creates the implicit buffers, the default states and the display mode for the
    // parameters; teardown lets go of them and of every binding.
    void build(const D3DPRESENT_PARAMETERS& accepted);
    void teardown();

    ULONG AddRef() override { return d3d8_add_ref(this); }
    ULONG Release() override { return d3d8_release(this); }

    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    HRESULT GetDirect3D(IDirect3D8** ppD3D8) override;
    HRESULT GetDeviceCaps(D3DCAPS8* pCaps) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE* pMode) override;
    HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                    const RGNDATA* pDirtyRegion) override;
    HRESULT GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface8** ppBackBuffer) override;

    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                          IDirect3DTexture8** ppTexture) override;
    HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                               IDirect3DVertexBuffer8** ppVertexBuffer) override;
    HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DIndexBuffer8** ppIndexBuffer) override;
    HRESULT CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                               BOOL Lockable, IDirect3DSurface8** ppSurface) override;
    HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                      IDirect3DSurface8** ppSurface) override;
    HRESULT CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format, IDirect3DSurface8** ppSurface) override;
    HRESULT CopyRects(IDirect3DSurface8* pSourceSurface, const RECT* pSourceRectsArray, UINT cRects,
                      IDirect3DSurface8* pDestinationSurface, const POINT* pDestPointsArray) override;
    HRESULT GetFrontBuffer(IDirect3DSurface8* pDestSurface) override;
    HRESULT SetRenderTarget(IDirect3DSurface8* pRenderTarget, IDirect3DSurface8* pNewZStencil) override;
    HRESULT GetRenderTarget(IDirect3DSurface8** ppRenderTarget) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** ppZStencilSurface) override;

    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) override;
    HRESULT SetViewport(const D3DVIEWPORT8* pViewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* pViewport) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) override;
    HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) override;
    HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
    HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT MinIndex, UINT NumVertices, UINT StartIndex,
                                 UINT PrimitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, const void* pVertexStreamZeroData,
                            UINT VertexStreamZeroStride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertexIndices,
                                   UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                   const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override;

    HRESULT SetVertexShader(DWORD Handle) override;
    HRESULT GetVertexShader(DWORD* pHandle) override;
    HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData, UINT Stride) override;
    HRESULT GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8** ppStreamData, UINT* pStride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer8* pIndexData, UINT BaseVertexIndex) override;
    HRESULT GetIndices(IDirect3DIndexBuffer8** ppIndexData, UINT* pBaseVertexIndex) override;
};

// Validates creation arguments as Direct3D 8 does; on success `accepted` holds the
// parameters with the defaults filled in (sizes of a window, one back buffer for 0).
HRESULT d3d8_check_create_device(D3d8Direct3D* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD flags,
                                 D3DPRESENT_PARAMETERS* params, D3DPRESENT_PARAMETERS* accepted);

// The surface of an interface pointer this layer handed out (all of them are ours).
D3d8Surface* d3d8_surface(IDirect3DSurface8* surface);

// The rasterizer's view of the device's current targets.
RasterTarget d3d8_device_target(D3d8Device* device);

// Completes a pending colour clear and writes a pending tile-renderer scene to the colour
// target (before it is read, locked, presented, replaced or released). A scene still open
// keeps collecting afterwards.
void d3d8_device_flush(D3d8Device* device);

// Draws what the open scene holds back, so that the depth surface holds every draw (before
// it is locked or replaced).
void d3d8_device_settle(D3d8Device* device);

// Updates the lost state from the window (full screen loses the device when minimised or
// inactive) and from an injected loss.
void d3d8_device_update_lost(D3d8Device* device);

// The full-screen device of an adapter, which decides its display mode, or NULL.
D3d8Device* d3d8_fullscreen_device(UINT adapter);
void d3d8_set_fullscreen_device(UINT adapter, D3d8Device* device);
