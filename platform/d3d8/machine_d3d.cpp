// The default Direct3D adapters of the display model.
#include "machine.h"

#include "d3d8/d3d8.h"

namespace {

MachineAdapter d3dm_default_adapter(const MachineDesktop& desktop, bool tileRenderer)
{
    MachineAdapter adapter;
    adapter.tileRenderer = tileRenderer;
    adapter.description = tileRenderer ? "Lumavane tile renderer" : "Lumavane immediate renderer";
    adapter.driver = tileRenderer ? "lumavane_tile.drv" : "lumavane_immediate.drv";
    adapter.vendorId = 0x4C56;  // "LV"
    adapter.deviceId = tileRenderer ? 1 : 2;
    adapter.driverVersion = 0x0001000000000000ull;

    // Every resolution of the desktop, at both colour depths the adapter displays.
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    for (const MachineDisplayMode& mode : desktop.modes) {
        std::pair<uint32_t, uint32_t> size(mode.width, mode.height);
        bool seen = false;
        for (const auto& known : sizes)
            seen = seen || known == size;
        if (!seen)
            sizes.push_back(size);
    }
    if (sizes.empty())
        sizes.emplace_back(desktop.width, desktop.height);
    for (const auto& size : sizes) {
        adapter.modes.push_back({size.first, size.second, 60, D3DFMT_R5G6B5});
        adapter.modes.push_back({size.first, size.second, 60, D3DFMT_X8R8G8B8});
    }

    adapter.halCaps.caps2 = D3DCAPS2_CANRENDERWINDOWED | D3DCAPS2_CANMANAGERESOURCE;
    adapter.halCaps.devCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                              D3DDEVCAPS_TEXTURESYSTEMMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                              D3DDEVCAPS_DRAWPRIMITIVES2 | D3DDEVCAPS_DRAWPRIMITIVES2EX |
                              D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION;
    // The tile renderer also offers a pure device; the immediate one does not, so the
    // two adapters lead the shell to both behaviour-flag choices.
    if (tileRenderer)
        adapter.halCaps.devCaps |= D3DDEVCAPS_PUREDEVICE;

    adapter.renderTargetFormats = {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
    adapter.textureFormats = {D3DFMT_A4R4G4B4, D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
    adapter.depthFormats = {D3DFMT_D16, D3DFMT_D16_LOCKABLE, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D32};
    // The sample counts the rasterizer draws (raster_samples_supported).
    adapter.multiSampleTypes = {D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_4_SAMPLES};
    return adapter;
}

}  // namespace

void machine_d3d_default(MachineD3D& d3d, const MachineDesktop& desktop)
{
    d3d = MachineD3D();
    d3d.adapters.push_back(d3dm_default_adapter(desktop, true));
    d3d.adapters.push_back(d3dm_default_adapter(desktop, false));
}
