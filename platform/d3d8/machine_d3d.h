// The Direct3D part of the display model: the adapters of the machine and the failures
// a test injects. Filled in by the Direct3D personality.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MachineAdapter {
    std::string description;    // D3DADAPTER_IDENTIFIER8::Description
    bool tileRenderer = false;  // true: a scene is blended at 8 bits per channel and written at EndScene
};

struct MachineD3D {
    std::vector<MachineAdapter> adapters;
};
