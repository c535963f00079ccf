// Test kit, Direct3D part.
#include "testkit/testkit_d3d8.h"

#include <cstring>

#include "d3d8/d3d8_internal.h"

// Shapes and inspects the Direct3D side for tests. The setters write failures and fixed answers
// into machine().d3d, so they belong after platform_start, which overwrites the whole model. The
// readers look at the live device and surface objects instead.
MachineAdapter& testkit_d3d_adapter(UINT adapter) { return machine().d3d.adapters.at(adapter); }

void testkit_d3d_fail(MachineD3DCall call, HRESULT result, int skip, int times)
{
    // Replaces an earlier plan for the same call. With skip 2 and times 1, the third call fails
    // and the fourth succeeds again.
    machine().d3d.failures[call] = {result, skip, times};
}

void testkit_d3d_fail_identifier(UINT adapter, HRESULT result) { testkit_d3d_adapter(adapter).identifierResult = result; }

void testkit_d3d_fail_enum_modes(UINT adapter, UINT fromMode, HRESULT result)
{
    MachineAdapter& model = testkit_d3d_adapter(adapter);
    model.enumModesResult = result;
    model.enumModesFailFrom = fromMode;
}

void testkit_d3d_fail_caps(UINT adapter, HRESULT result) { testkit_d3d_adapter(adapter).capsResult = result; }

void testkit_d3d_check_answer(UINT adapter, MachineCheck check, D3DFORMAT format, HRESULT result, UINT deviceType)
{
    testkit_d3d_adapter(adapter).checkAnswers.push_back({check, uint32_t(format), deviceType, result});
}

void testkit_d3d_lose_device(int lostCalls) { machine().d3d.loseDeviceCalls = lostCalls; }

int testkit_d3d_live_objects(void) { return d3d8_live_objects(); }

uint32_t testkit_d3d_stored_pixel(IDirect3DSurface8* surface, int x, int y)
{
    const D3d8Surface* s = d3d8_surface(surface);
    // Only the device's current render target has its clear finished here; other surfaces are read
    // as they are.
    if (s->device && s->device->renderTarget == s) {
        RasterTarget target = d3d8_device_target(s->device);
        raster_finish_clear(&target);
    }
    const int bytes = raster_bytes_per_pixel(s->raster.format);
    uint32_t value = 0;
    // The pitch counts bytes: at 16 bits with pitch 1280, pixel (3, 2) starts at 2 * 1280 + 3 * 2
    // = 2566. value starts at zero because only two bytes are copied then.
    std::memcpy(&value, s->memory.data() + size_t(y) * s->raster.pitch + size_t(x) * bytes, size_t(bytes));
    return value;
}

// ---- Device creation as accepted (added for the shell's device tests) ----

TestkitDeviceCreation testkit_d3d_device_creation(IDirect3DDevice8* device)
{
    const D3d8Device* d = static_cast<const D3d8Device*>(device);
    return {d->deviceType, d->focusWindow, d->behaviorFlags, d->params};
}
