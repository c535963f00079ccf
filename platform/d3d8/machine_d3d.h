// The Direct3D part of the display model: the adapters of the machine and the failures
// a test injects. Plain data (no Direct3D header needed): formats are D3DFORMAT values,
// results are HRESULT values, both held as 32-bit integers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MachineDesktop;

struct MachineAdapterMode {
    uint32_t width;             // pixels
    uint32_t height;            // pixels
    uint32_t refreshRate;       // Hz
    uint32_t format;            // D3DFORMAT of the display in this mode
};

// The capabilities a test may want to change; GetDeviceCaps fills the other fields of
// D3DCAPS8 from what the rasterizer does.
struct MachineAdapterCaps {
    uint32_t caps2 = 0;                     // D3DCAPS2_*
    uint32_t devCaps = 0;                   // D3DDEVCAPS_*
    uint32_t maxTextureWidth = 2048;        // texels
    uint32_t maxTextureHeight = 2048;       // texels
    uint32_t maxPrimitiveCount = 0xFFFFF;   // per draw call
    uint32_t maxVertexIndex = 0xFFFFF;
    uint32_t maxStreams = 1;
    uint32_t maxStreamStride = 256;         // bytes
};

// Which Check* call an answer overrides.
enum MachineCheck {
    MACHINE_CHECK_DEVICE_TYPE,        // format = BackBufferFormat
    MACHINE_CHECK_DEVICE_FORMAT,      // format = CheckFormat
    MACHINE_CHECK_MULTISAMPLE,        // format = SurfaceFormat
    MACHINE_CHECK_DEPTH_MATCH,        // format = DepthStencilFormat
};

// A fixed answer for one Check* call and format, in place of the computed one.
struct MachineCheckAnswer {
    MachineCheck check;
    uint32_t format;            // D3DFORMAT the answer is for
    uint32_t deviceType;        // D3DDEVTYPE it applies to; 0 = every type
    int32_t result;             // HRESULT returned
};

struct MachineAdapter {
    std::string description;    // D3DADAPTER_IDENTIFIER8::Description
    std::string driver;         // D3DADAPTER_IDENTIFIER8::Driver
    uint32_t vendorId = 0;
    uint32_t deviceId = 0;
    uint32_t subSysId = 0;
    uint32_t revision = 0;
    uint64_t driverVersion = 0;
    bool tileRenderer = false;  // true: a scene is blended at 8 bits per channel and written at EndScene
    std::vector<MachineAdapterMode> modes;  // EnumAdapterModes order
    MachineAdapterCaps halCaps;             // the HAL device's; REF reports the same
    bool hasHal = true;         // device type HAL exists
    bool hasRef = true;         // device type REF exists (SW never does)
    // Formats the Check* calls accept by default.
    std::vector<uint32_t> renderTargetFormats;   // back buffers and render targets
    std::vector<uint32_t> textureFormats;
    std::vector<uint32_t> depthFormats;
    std::vector<uint32_t> multiSampleTypes;      // beyond D3DMULTISAMPLE_NONE
    bool alphaBackBufferOverXrgb = true;  // A8R8G8B8 back buffers over an X8R8G8B8 display
    std::vector<MachineCheckAnswer> checkAnswers;  // per-test overrides, first match wins

    // Injected enumeration failures (0 = none).
    int32_t identifierResult = 0;           // GetAdapterIdentifier returns this
    int32_t capsResult = 0;                 // GetDeviceCaps returns this
    int32_t enumModesResult = 0;            // EnumAdapterModes returns this ...
    uint32_t enumModesFailFrom = 0;         // ... for mode numbers from this one on
};

// Device and resource calls whose failure a test can inject.
enum MachineD3DCall {
    MACHINE_D3D_CREATE_DEVICE,
    MACHINE_D3D_CREATE_DEPTH_STENCIL_SURFACE,
    MACHINE_D3D_SET_RENDER_TARGET,
    MACHINE_D3D_CREATE_IMAGE_SURFACE,
    MACHINE_D3D_GET_FRONT_BUFFER,
    MACHINE_D3D_COPY_RECTS,
    MACHINE_D3D_LOCK_RECT,                  // surfaces and texture levels
    MACHINE_D3D_PRESENT,
    MACHINE_D3D_TEST_COOPERATIVE_LEVEL,
    MACHINE_D3D_CREATE_TEXTURE,
    MACHINE_D3D_CREATE_VERTEX_BUFFER,
    MACHINE_D3D_CREATE_INDEX_BUFFER,
    MACHINE_D3D_LOCK_BUFFER,                // vertex and index buffers
    MACHINE_D3D_BEGIN_SCENE,
    MACHINE_D3D_CLEAR,
    MACHINE_D3D_DRAW,                       // every Draw* call
    MACHINE_D3D_DIRECT3D_CREATE,            // Direct3DCreate8 (any failure result gives NULL)
    MACHINE_D3D_CALL_COUNT
};

// An injected failure: after `skip` successful calls, the next `times` calls return
// `result` (times < 0: every later call).
struct MachineD3DFailure {
    int32_t result = 0;         // HRESULT; 0 = no failure armed
    int32_t skip = 0;           // calls that still succeed first
    int32_t times = -1;         // failing calls left; < 0 = forever
};

struct MachineD3D {
    std::vector<MachineAdapter> adapters;
    MachineD3DFailure failures[MACHINE_D3D_CALL_COUNT];
    // >= 0: the next TestCooperativeLevel makes the device lost; it answers
    // D3DERR_DEVICELOST for this many calls, then D3DERR_DEVICENOTRESET.
    int32_t loseDeviceCalls = -1;
};

// Fills d3d with the default adapters for the desktop: adapter 0 the tile renderer,
// adapter 1 the immediate renderer, each listing every desktop mode as R5G6B5 and
// X8R8G8B8 at 60 Hz.
void machine_d3d_default(MachineD3D& d3d, const MachineDesktop& desktop);
