// The display model: the "machine" the program runs on. One process-wide record that
// the platform builds at start-up (from defaults and --desktop) or that a test builds
// through the test kit. The Direct3D part (adapters, their modes, capabilities, check
// answers and injected failures) lives in `d3d`, declared by platform/d3d8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "d3d8/machine_d3d.h"

struct MachineDisplayMode {
    uint32_t width;           // pixels
    uint32_t height;          // pixels
    uint32_t bitsPerPixel;    // 8, 16, 24 or 32
    uint32_t refreshHz;       // 60 unless a test says otherwise
};

struct MachineDesktop {
    uint32_t width = 1024;                   // pixels (SM_CXSCREEN)
    uint32_t height = 768;                   // pixels (SM_CYSCREEN)
    uint32_t bitsPerPixel = 32;              // GetDeviceCaps(BITSPIXEL)
    std::vector<MachineDisplayMode> modes;   // EnumDisplaySettingsA order; the current one first
};

struct MachineOs {
    uint32_t majorVersion = 5;               // GetVersionExA
    uint32_t minorVersion = 1;
    uint32_t buildNumber = 2600;
    uint32_t platformId = 2;                 // VER_PLATFORM_WIN32_NT
    std::string csdVersion = "Service Pack 3";  // GetVersionExA szCSDVersion
    uint32_t servicePackRegistryValue = 0x300;  // "CSDVersion" under the Windows registry key
    bool hasServicePackValue = true;         // false: RegQueryValueExA finds no value
};

struct Machine {
    MachineDesktop desktop;
    MachineOs os;
    MachineD3D d3d;                          // adapters and injected Direct3D failures
};

// The machine of this process. Tests replace it through the test kit before WinMain runs.
Machine& machine();

// Fills desktop.modes with the default list: the current mode, then 640x480, 800x600,
// 1024x768, 1152x864, 1280x720, 1280x1024, 1600x1200 and 1920x1080 where they fit the
// desktop, each at 16 and 32 bits, refresh 60.
void machine_default_desktop_modes(MachineDesktop& desktop);

// Builds the default machine for a desktop of the given size and depth, including the
// default Direct3D adapters.
Machine machine_default(uint32_t width, uint32_t height, uint32_t bitsPerPixel);
