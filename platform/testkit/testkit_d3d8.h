// Test kit, Direct3D part: shape the adapters of the display model, make Direct3D calls
// fail, lose the device, count live Direct3D objects, and read stored pixels.
//
// Adapters, modes, descriptions, capabilities and Check* answers are plain fields of
// machine().d3d (platform/d3d8/machine_d3d.h): build them in the Machine given to
// testkit_start_platform, or change them through testkit_d3d_adapter afterwards.
#pragma once

#include <cstdint>

#include "d3d8/d3d8.h"
#include "machine.h"

// The adapter record of the running model (valid until the model is replaced).
MachineAdapter& testkit_d3d_adapter(UINT adapter);

// After `skip` successful calls, the next `times` calls (< 0: all later ones) of `call`
// return `result`.
void testkit_d3d_fail(MachineD3DCall call, HRESULT result, int skip = 0, int times = -1);

// Enumeration failures of one adapter.
void testkit_d3d_fail_identifier(UINT adapter, HRESULT result);
void testkit_d3d_fail_enum_modes(UINT adapter, UINT fromMode, HRESULT result);
void testkit_d3d_fail_caps(UINT adapter, HRESULT result);

// A fixed answer of one Check* call for one format (deviceType 0: every device type).
void testkit_d3d_check_answer(UINT adapter, MachineCheck check, D3DFORMAT format, HRESULT result,
                              UINT deviceType = 0);

// The next TestCooperativeLevel makes the device lost: D3DERR_DEVICELOST for
// `lostCalls` calls, then D3DERR_DEVICENOTRESET.
void testkit_d3d_lose_device(int lostCalls);

// Direct3D objects (the Direct3D object, devices, surfaces, textures, buffers) alive.
int testkit_d3d_live_objects(void);

// A pixel of any surface as stored (16 or 32 bits), read without locking it: a scene the
// tile renderer holds is not written first, but a pending colour clear, which no program
// ever sees, is completed.
uint32_t testkit_d3d_stored_pixel(IDirect3DSurface8* surface, int x, int y);

// ---- Device creation as accepted (added for the shell's device tests) ----

// What CreateDevice (or the last Reset) settled for a device: the device type, focus
// window and behaviour flags it was created with, and the presentation parameters as the
// personality accepted them (sizes resolved, BackBufferCount at least 1).
struct TestkitDeviceCreation {
    D3DDEVTYPE deviceType;
    HWND focusWindow;
    DWORD behaviorFlags;
    D3DPRESENT_PARAMETERS params;
};
TestkitDeviceCreation testkit_d3d_device_creation(IDirect3DDevice8* device);
