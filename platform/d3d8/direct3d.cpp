// The Direct3D object: adapters, their modes and capabilities, the Check* answers, and
// the argument checks of CreateDevice.
#include <algorithm>
#include <cstring>

#include "d3d8/d3d8_internal.h"
#include "win32/internal.h"

namespace {

// Filled by d3d8_set_fullscreen_device and read through d3d8_fullscreen_device:
// GetAdapterDisplayMode reports the mode of the owning device, and d3d8_check_create_device
// refuses a second full-screen device on the same adapter. The vector may be shorter than the
// adapter list; an ordinal past its end counts as having no owner. The pointers are plain and not
// counted, so an entry must be set back to null before its device goes away.
std::vector<D3d8Device*> g_fullscreenDevices;   // per adapter ordinal: the device owning its mode

// What every Check* call decides first: an adapter out of range is a wrong call, a device
// type the adapter lacks is not available, and a test's fixed answer for this check and
// format wins. Returns true with `*result` set when the call is decided; otherwise
// `*adapter` is the adapter to answer from.
bool d3dd_check_decided(UINT ordinal, MachineCheck check, D3DDEVTYPE type, D3DFORMAT format,
                        const MachineAdapter** adapter, HRESULT* result)
{
    *adapter = d3d8_adapter(ordinal);
    // The adapter comes first because both later steps dereference it.
    if (!*adapter) {
        *result = D3DERR_INVALIDCALL;
        return true;
    }
    if (!d3d8_has_device_type(**adapter, type)) {
        *result = D3DERR_NOTAVAILABLE;
        return true;
    }
    // The first matching entry wins, and a device type of 0 in an entry matches HAL and REF alike,
    // so a general entry placed before a specific one hides it. The fixed result may be a success
    // as well as a failure: returning true means decided, not refused.
    for (const MachineCheckAnswer& answer : (*adapter)->checkAnswers) {
        if (answer.check == check && answer.format == uint32_t(format) &&
            (answer.deviceType == 0 || answer.deviceType == uint32_t(type))) {
            *result = answer.result;
            return true;
        }
    }
    return false;
}

// A format the adapter can display: the format of one of its modes.
bool d3dd_is_display_format(const MachineAdapter& adapter, D3DFORMAT format)
{
    for (const MachineAdapterMode& mode : adapter.modes)
        if (mode.format == uint32_t(format))
            return true;
    return false;
}

// A back buffer format that may go with a display format.
bool d3dd_back_buffer_matches(const MachineAdapter& adapter, D3DFORMAT display, D3DFORMAT backBuffer)
{
    // A back buffer must be a listed render target even when it equals the display format.
    if (!d3d8_listed(adapter.renderTargetFormats, backBuffer))
        return false;
    if (display == backBuffer)
        return true;
    // The exception goes one way only: A8R8G8B8 over an X8R8G8B8 display, never X8R8G8B8 over
    // A8R8G8B8.
    return adapter.alphaBackBufferOverXrgb && display == D3DFMT_X8R8G8B8 && backBuffer == D3DFMT_A8R8G8B8;
}

void d3dd_copy_string(char* dst, const std::string& src)
{
    // Longer text is cut to leave room for the terminator, so dst must hold
    // MAX_DEVICE_IDENTIFIER_STRING characters. With that constant at 512, a 600 byte string keeps
    // its first 511 bytes.
    const size_t n = std::min(src.size(), size_t(MAX_DEVICE_IDENTIFIER_STRING - 1));
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

// The capabilities the model gives, and the limits of the rasterizer. The bit fields of
// individual raster, blend and texture features stay zero: the program reads none.
void d3dd_fill_caps(const MachineAdapter& adapter, UINT ordinal, D3DDEVTYPE type, D3DCAPS8* caps)
{
    std::memset(caps, 0, sizeof(*caps));
    // The HAL figures serve for REF too; the requested type is only echoed in DeviceType.
    const MachineAdapterCaps& model = adapter.halCaps;
    caps->DeviceType = type;
    caps->AdapterOrdinal = ordinal;
    caps->Caps2 = model.caps2;
    caps->PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    caps->DevCaps = model.devCaps;
    caps->MaxTextureWidth = model.maxTextureWidth;
    caps->MaxTextureHeight = model.maxTextureHeight;
    caps->MaxTextureRepeat = 8192;
    // The larger side is the most extreme ratio the size limits permit: with a limit of 2048 by
    // 2048, a 2048 by 1 texture has ratio 2048. The ratio therefore refuses nothing that the sizes
    // allow.
    caps->MaxTextureAspectRatio = std::max(model.maxTextureWidth, model.maxTextureHeight);
    caps->MaxAnisotropy = 1;
    caps->MaxVertexW = 1.0e10f;
    caps->GuardBandLeft = -8192.0f;
    caps->GuardBandTop = -8192.0f;
    caps->GuardBandRight = 8192.0f;
    caps->GuardBandBottom = 8192.0f;
    caps->MaxTextureBlendStages = 1;
    caps->MaxSimultaneousTextures = 1;
    caps->MaxPointSize = 1.0f;
    caps->MaxPrimitiveCount = model.maxPrimitiveCount;
    caps->MaxVertexIndex = model.maxVertexIndex;
    caps->MaxStreams = model.maxStreams;
    caps->MaxStreamStride = model.maxStreamStride;
}

}  // namespace

// [SECTION] Adapters

bool d3d8_listed(const std::vector<uint32_t>& list, uint32_t value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The ordinal is unsigned, so one comparison covers the whole range, and -1 passed by a caller
// becomes a huge value and yields null. The pointer leads into the machine's own vector: it is not
// the caller's to free and holds only while that vector is not resized.
const MachineAdapter* d3d8_adapter(UINT adapter)
{
    const std::vector<MachineAdapter>& adapters = machine().d3d.adapters;
    return adapter < adapters.size() ? &adapters[adapter] : nullptr;
}

bool d3d8_has_device_type(const MachineAdapter& adapter, D3DDEVTYPE type)
{
    // Types other than HAL and REF, such as a software device, are refused whatever the adapter
    // says.
    return (type == D3DDEVTYPE_HAL && adapter.hasHal) || (type == D3DDEVTYPE_REF && adapter.hasRef);
}

// Windowed checks compare against this value, so the desktop depth decides which display format a
// windowed device can have. A depth other than 16, 24 or 32 counts as palettized.
D3DFORMAT d3d8_desktop_format()
{
    switch (machine().desktop.bitsPerPixel) {
    case 16: return D3DFMT_R5G6B5;
    case 24: return D3DFMT_R8G8B8;
    case 32: return D3DFMT_X8R8G8B8;
    default: return D3DFMT_P8;
    }
}

D3d8Device* d3d8_fullscreen_device(UINT adapter)
{
    return adapter < g_fullscreenDevices.size() ? g_fullscreenDevices[adapter] : nullptr;
}

// Passing null gives the mode up. The vector grows to reach the ordinal and the gap is filled with
// null: storing for adapter 2 in an empty vector makes three entries, of which 0 and 1 have no
// owner.
void d3d8_set_fullscreen_device(UINT adapter, D3d8Device* device)
{
    if (adapter >= g_fullscreenDevices.size())
        g_fullscreenDevices.resize(adapter + 1, nullptr);
    g_fullscreenDevices[adapter] = device;
}

IDirect3D8* Direct3DCreate8(UINT SDKVersion)
{
    // The version is compared first, so a call with the wrong version never reaches d3d8_injected.
    if (SDKVersion != D3D_SDK_VERSION || d3d8_injected(MACHINE_D3D_DIRECT3D_CREATE) != D3D_OK)
        return nullptr;
    return new D3d8Direct3D();
}

UINT D3d8Direct3D::GetAdapterCount() { return UINT(machine().d3d.adapters.size()); }

HRESULT D3d8Direct3D::GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER8* pIdentifier)
{
    if (!pIdentifier)
        return D3DERR_INVALIDCALL;
    // Clearing comes before the remaining checks, so a call that fails below leaves zeros rather
    // than stale data. It also supplies the parts of DeviceIdentifier that are not set further
    // down.
    std::memset(pIdentifier, 0, sizeof(*pIdentifier));
    const MachineAdapter* adapter = d3d8_adapter(Adapter);
    // D3DENUM_NO_WHQL_LEVEL is the one flag accepted; it changes nothing in the answer, since the
    // level is 0 either way.
    if (!adapter || (Flags & ~DWORD(D3DENUM_NO_WHQL_LEVEL)))
        return D3DERR_INVALIDCALL;
    // A configured failure shows only once the arguments have passed.
    if (adapter->identifierResult != 0)
        return adapter->identifierResult;
    d3dd_copy_string(pIdentifier->Driver, adapter->driver);
    d3dd_copy_string(pIdentifier->Description, adapter->description);
    pIdentifier->DriverVersion.QuadPart = int64_t(adapter->driverVersion);
    pIdentifier->VendorId = adapter->vendorId;
    pIdentifier->DeviceId = adapter->deviceId;
    pIdentifier->SubSysId = adapter->subSysId;
    pIdentifier->Revision = adapter->revision;
    // The vendor fills the upper 16 bits and the device the lower: vendor 0x1234 and device 0x5678
    // give 0x12345678.
    pIdentifier->DeviceIdentifier.Data1 = adapter->vendorId << 16 | adapter->deviceId;
    // Our drivers carry no certificate; asking costs nothing here.
    pIdentifier->WHQLLevel = 0;
    return D3D_OK;
}

// A wrong ordinal gives 0 rather than an error, so a loop over the modes simply does not run.
UINT D3d8Direct3D::GetAdapterModeCount(UINT Adapter)
{
    const MachineAdapter* adapter = d3d8_adapter(Adapter);
    return adapter ? UINT(adapter->modes.size()) : 0;
}

HRESULT D3d8Direct3D::EnumAdapterModes(UINT Adapter, UINT Mode, D3DDISPLAYMODE* pMode)
{
    const MachineAdapter* adapter = d3d8_adapter(Adapter);
    if (!adapter || !pMode || Mode >= adapter->modes.size())
        return D3DERR_INVALIDCALL;
    // Enumeration can be made to fail partway: with enumModesFailFrom at 3, modes 0 to 2 are
    // returned and 3 onward give the configured error, while GetAdapterModeCount still reports the
    // full number.
    if (adapter->enumModesResult != 0 && Mode >= adapter->enumModesFailFrom)
        return adapter->enumModesResult;
    const MachineAdapterMode& mode = adapter->modes[Mode];
    *pMode = {mode.width, mode.height, mode.refreshRate, D3DFORMAT(mode.format)};
    return D3D_OK;
}

HRESULT D3d8Direct3D::GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode)
{
    if (!d3d8_adapter(Adapter) || !pMode)
        return D3DERR_INVALIDCALL;
    // A full-screen device has switched the display, so its mode replaces the desktop's.
    if (D3d8Device* device = d3d8_fullscreen_device(Adapter)) {
        *pMode = device->displayMode;
        return D3D_OK;
    }
    const MachineDesktop& desktop = machine().desktop;
    // The first desktop mode with the current size and depth supplies the refresh rate; 60 stands
    // when none matches. The desktop is a single one, so each adapter without a full-screen device
    // reports the same mode.
    UINT refresh = 60;
    for (const MachineDisplayMode& mode : desktop.modes)
        if (mode.width == desktop.width && mode.height == desktop.height && mode.bitsPerPixel == desktop.bitsPerPixel) {
            refresh = mode.refreshHz;
            break;
        }
    *pMode = {desktop.width, desktop.height, refresh, d3d8_desktop_format()};
    return D3D_OK;
}

// [SECTION] Checks

HRESULT D3d8Direct3D::CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType, D3DFORMAT DisplayFormat,
                                      D3DFORMAT BackBufferFormat, BOOL Windowed)
{
    const MachineAdapter* adapter;
    HRESULT result;
    // Fixed answers are looked up by the back buffer format here, not the display format, and they
    // bypass the windowed rule and the format rules below.
    if (d3dd_check_decided(Adapter, MACHINE_CHECK_DEVICE_TYPE, CheckType, BackBufferFormat, &adapter, &result))
        return result;
    // A window cannot change the display mode, so the display format must be the one the desktop
    // already has.
    if (Windowed && (DisplayFormat != d3d8_desktop_format() || !(adapter->halCaps.caps2 & D3DCAPS2_CANRENDERWINDOWED)))
        return D3DERR_NOTAVAILABLE;
    // This applies to windowed calls too: a 24 bit desktop passes only if the adapter lists an
    // R8G8B8 mode.
    if (!d3dd_is_display_format(*adapter, DisplayFormat) ||
        !d3dd_back_buffer_matches(*adapter, DisplayFormat, BackBufferFormat))
        return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

HRESULT D3d8Direct3D::CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                        D3DRESOURCETYPE RType, D3DFORMAT CheckFormat)
{
    const MachineAdapter* adapter;
    HRESULT result;
    if (d3dd_check_decided(Adapter, MACHINE_CHECK_DEVICE_FORMAT, DeviceType, CheckFormat, &adapter, &result))
        return result;
    if (!d3dd_is_display_format(*adapter, AdapterFormat))
        return D3DERR_NOTAVAILABLE;
    bool ok = false;
    // The first branch that fits decides alone. Depth usage is tested before render target usage
    // so that asking for both is refused here instead of being answered as a render target. A
    // plain surface may use a texture or a render target format, a texture only a texture format.
    if (Usage & D3DUSAGE_DEPTHSTENCIL)
        ok = RType == D3DRTYPE_SURFACE && d3d8_listed(adapter->depthFormats, CheckFormat) &&
             !(Usage & D3DUSAGE_RENDERTARGET);
    else if (Usage & D3DUSAGE_RENDERTARGET)
        ok = (RType == D3DRTYPE_SURFACE || RType == D3DRTYPE_TEXTURE) &&
             d3d8_listed(adapter->renderTargetFormats, CheckFormat);
    else if (RType == D3DRTYPE_TEXTURE)
        ok = d3d8_listed(adapter->textureFormats, CheckFormat);
    else if (RType == D3DRTYPE_SURFACE)
        ok = d3d8_listed(adapter->textureFormats, CheckFormat) ||
             d3d8_listed(adapter->renderTargetFormats, CheckFormat);
    else if (RType == D3DRTYPE_VERTEXBUFFER)
        ok = CheckFormat == D3DFMT_VERTEXDATA;
    else if (RType == D3DRTYPE_INDEXBUFFER)
        ok = CheckFormat == D3DFMT_INDEX16 || CheckFormat == D3DFMT_INDEX32;
    // Resource types without a branch, such as volume and cube textures, keep ok at false unless
    // they were caught by a usage branch, which refuses them as well.
    return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT D3d8Direct3D::CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat,
                                                 BOOL Windowed, D3DMULTISAMPLE_TYPE MultiSampleType)
{
    (void)Windowed;
    // Valid values are 0 for none and 2 to 16 for the sample count; the unsigned cast also catches
    // negative values. This precedes the fixed answers, so none of them can make a malformed type
    // succeed.
    if (uint32_t(MultiSampleType) > 16 || MultiSampleType == 1)
        return D3DERR_INVALIDCALL;
    const MachineAdapter* adapter;
    HRESULT result;
    if (d3dd_check_decided(Adapter, MACHINE_CHECK_MULTISAMPLE, DeviceType, SurfaceFormat, &adapter, &result))
        return result;
    // Colour and depth surfaces can both be multisampled, so either list will do.
    if (!d3d8_listed(adapter->renderTargetFormats, SurfaceFormat) &&
        !d3d8_listed(adapter->depthFormats, SurfaceFormat))
        return D3DERR_NOTAVAILABLE;
    // No multisampling needs no entry in the adapter's list, but the format must still have passed
    // the test above.
    if (MultiSampleType == D3DMULTISAMPLE_NONE || d3d8_listed(adapter->multiSampleTypes, MultiSampleType))
        return D3D_OK;
    return D3DERR_NOTAVAILABLE;
}

HRESULT D3d8Direct3D::CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                             D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat)
{
    const MachineAdapter* adapter;
    HRESULT result;
    if (d3dd_check_decided(Adapter, MACHINE_CHECK_DEPTH_MATCH, DeviceType, DepthStencilFormat, &adapter, &result))
        return result;
    // The formats are tested separately, so each listed depth format goes with each listed render
    // target. A pair that must be refused needs a fixed answer, which is looked up by depth format
    // alone.
    if (!d3dd_is_display_format(*adapter, AdapterFormat) ||
        !d3d8_listed(adapter->renderTargetFormats, RenderTargetFormat) ||
        !d3d8_listed(adapter->depthFormats, DepthStencilFormat))
        return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

HRESULT D3d8Direct3D::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps)
{
    const MachineAdapter* adapter = d3d8_adapter(Adapter);
    if (!adapter || !pCaps)
        return D3DERR_INVALIDCALL;
    // Done before the type test, so an unavailable type or a configured failure leaves zeroed
    // capabilities, whereas a wrong ordinal leaves the caller's structure untouched.
    std::memset(pCaps, 0, sizeof(*pCaps));
    if (!d3d8_has_device_type(*adapter, DeviceType))
        return D3DERR_NOTAVAILABLE;
    if (adapter->capsResult != 0)
        return adapter->capsResult;
    d3dd_fill_caps(*adapter, Adapter, DeviceType, pCaps);
    return D3D_OK;
}

// [SECTION] Device creation

HRESULT d3d8_check_create_device(D3d8Direct3D* checker, UINT adapterOrdinal, D3DDEVTYPE type, HWND focusWindow, DWORD flags,
                                 D3DPRESENT_PARAMETERS* params, D3DPRESENT_PARAMETERS* accepted)
{
    // The parameters are validated on a copy, defaults are filled in there, and `*accepted` is
    // written only when everything has passed. On failure the caller must not read it.
    const MachineAdapter* adapter = d3d8_adapter(adapterOrdinal);
    if (!adapter || !params)
        return D3DERR_INVALIDCALL;
    if (!d3d8_has_device_type(*adapter, type))
        return D3DERR_NOTAVAILABLE;

    // Behaviour flags: exactly one kind of vertex processing; hardware kinds need the
    // capability, and a pure device needs hardware vertex processing.
    const DWORD processing = flags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                      D3DCREATE_MIXED_VERTEXPROCESSING);
    // Comparing the masked bits with each single flag rejects both none and several: software 0x20
    // with hardware 0x40 gives 0x60, which equals neither. Flags outside the mask are not examined
    // here.
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_MIXED_VERTEXPROCESSING)
        return D3DERR_INVALIDCALL;
    const DWORD devCaps = adapter->halCaps.devCaps;
    // Mixed processing counts as a hardware kind.
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && !(devCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT))
        return D3DERR_INVALIDCALL;
    if ((flags & D3DCREATE_PUREDEVICE) &&
        (processing != D3DCREATE_HARDWARE_VERTEXPROCESSING || !(devCaps & D3DDEVCAPS_PUREDEVICE)))
        return D3DERR_INVALIDCALL;

    D3DPRESENT_PARAMETERS p = *params;
    // This is the one case that writes to the caller's structure: the count is lowered to the
    // limit, so a second call with the same structure gets past this test.
    if (p.BackBufferCount > D3DPRESENT_BACK_BUFFERS_MAX) {
        params->BackBufferCount = D3DPRESENT_BACK_BUFFERS_MAX;
        return D3DERR_INVALIDCALL;
    }
    // Zero asks for the default of one. It must be replaced before the copy swap effects are
    // tested, or a copy effect with a count of 0 would be refused.
    if (p.BackBufferCount == 0)
        p.BackBufferCount = 1;
    if (p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY_VSYNC)
        return D3DERR_INVALIDCALL;
    if ((p.SwapEffect == D3DSWAPEFFECT_COPY || p.SwapEffect == D3DSWAPEFFECT_COPY_VSYNC) && p.BackBufferCount != 1)
        return D3DERR_INVALIDCALL;
    if (p.Flags & ~DWORD(D3DPRESENTFLAG_LOCKABLE_BACKBUFFER))
        return D3DERR_INVALIDCALL;
    // Multisampling requires the discard effect and a back buffer that cannot be locked.
    if (p.MultiSampleType != D3DMULTISAMPLE_NONE &&
        (p.SwapEffect != D3DSWAPEFFECT_DISCARD || (p.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER)))
        return D3DERR_INVALIDCALL;

    D3DFORMAT displayFormat;
    if (p.Windowed) {
        // The device window takes precedence, and the focus window stands in when it is null.
        const HWND window = p.hDeviceWindow ? p.hDeviceWindow : focusWindow;
        if (!window || !IsWindow(window))
            return D3DERR_INVALIDCALL;
        // Refresh rate and interval belong to full-screen mode, so a windowed request must leave
        // both at their defaults.
        if (p.FullScreen_RefreshRateInHz != 0 || p.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT)
            return D3DERR_INVALIDCALL;
        // Each missing dimension is taken from the client area on its own: a request of 640 by 0
        // in an 800 by 600 client area becomes 640 by 600. The rectangle starts zeroed, so an
        // empty client area or a failed query leaves a zero and is refused below.
        if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) {
            RECT client = {};
            GetClientRect(window, &client);
            if (p.BackBufferWidth == 0)
                p.BackBufferWidth = UINT(std::max<LONG>(client.right - client.left, 0));
            if (p.BackBufferHeight == 0)
                p.BackBufferHeight = UINT(std::max<LONG>(client.bottom - client.top, 0));
            if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0)
                return D3DERR_INVALIDCALL;
        }
        displayFormat = d3d8_desktop_format();
    } else {
        // Full screen needs a valid focus window even when a device window is given.
        if (!focusWindow || !IsWindow(focusWindow) || (p.hDeviceWindow && !IsWindow(p.hDeviceWindow)))
            return D3DERR_INVALIDCALL;
        // One device at a time may own an adapter's mode.
        if (d3d8_fullscreen_device(adapterOrdinal))
            return D3DERR_INVALIDCALL;
        const UINT interval = p.FullScreen_PresentationInterval;
        if (interval != D3DPRESENT_INTERVAL_DEFAULT && interval != D3DPRESENT_INTERVAL_ONE &&
            interval != D3DPRESENT_INTERVAL_IMMEDIATE)
            return D3DERR_INVALIDCALL;
        // The display switches to an enumerated mode of this size and refresh rate; an
        // A8R8G8B8 back buffer is shown by an X8R8G8B8 mode.
        displayFormat = p.BackBufferFormat == D3DFMT_A8R8G8B8 ? D3DFMT_X8R8G8B8 : p.BackBufferFormat;
        bool found = false;
        // Size and format must match a mode exactly, and nothing is filled in from the window. A
        // refresh rate of 0 accepts any rate: 640 by 480 in A8R8G8B8 at 0 matches any 640 by 480
        // X8R8G8B8 mode. Whether the alpha back buffer is allowed is left to CheckDeviceType
        // below.
        for (const MachineAdapterMode& mode : adapter->modes)
            found = found || (mode.width == p.BackBufferWidth && mode.height == p.BackBufferHeight &&
                              mode.format == uint32_t(displayFormat) &&
                              (p.FullScreen_RefreshRateInHz == 0 || p.FullScreen_RefreshRateInHz == mode.refreshRate));
        if (!found)
            return D3DERR_INVALIDCALL;
    }
    // Going through the public checks makes their fixed answers count for device creation too.
    // Whatever code a check returns, the caller sees D3DERR_INVALIDCALL.
    if (checker->CheckDeviceType(adapterOrdinal, type, displayFormat, p.BackBufferFormat, p.Windowed) != D3D_OK)
        return D3DERR_INVALIDCALL;
    if (p.MultiSampleType != D3DMULTISAMPLE_NONE &&
        checker->CheckDeviceMultiSampleType(adapterOrdinal, type, p.BackBufferFormat, p.Windowed, p.MultiSampleType) !=
            D3D_OK)
        return D3DERR_INVALIDCALL;
    // The depth format matters only when the automatic depth buffer is requested; it must then be
    // usable as a depth surface and also go with the back buffer.
    if (p.EnableAutoDepthStencil &&
        (checker->CheckDeviceFormat(adapterOrdinal, type, displayFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                   p.AutoDepthStencilFormat) != D3D_OK ||
         checker->CheckDepthStencilMatch(adapterOrdinal, type, displayFormat, p.BackBufferFormat,
                                        p.AutoDepthStencilFormat) != D3D_OK))
        return D3DERR_INVALIDCALL;
    *accepted = p;
    return D3D_OK;
}

HRESULT D3d8Direct3D::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                   D3DPRESENT_PARAMETERS* pPresentationParameters,
                                   IDirect3DDevice8** ppReturnedDeviceInterface)
{
    // Tested before the pointer is cleared, so that later failures can hand back null.
    if (!ppReturnedDeviceInterface)
        return D3DERR_INVALIDCALL;
    *ppReturnedDeviceInterface = nullptr;
    D3DPRESENT_PARAMETERS accepted;
    HRESULT hr = d3d8_check_create_device(this, Adapter, DeviceType, hFocusWindow, BehaviorFlags, pPresentationParameters,
                                          &accepted);
    // `accepted` is uninitialized until the check succeeds, so this test must come before any use
    // of it.
    if (hr != D3D_OK)
        return hr;
    // Asked after the argument checks, so a wrong call keeps its own error, and before the
    // allocation, so a failure leaves no device to release.
    if ((hr = d3d8_injected(MACHINE_D3D_CREATE_DEVICE)) != D3D_OK)
        return hr;
    // The device receives the accepted copy, with the back buffer count and window size filled in;
    // the caller's structure does not show those defaults.
    D3d8Device* device = new D3d8Device(this, Adapter, DeviceType, hFocusWindow, BehaviorFlags, accepted);
    *ppReturnedDeviceInterface = device;
    return D3D_OK;
}
