// The display model of this process and its defaults.
#include "machine.h"

namespace {

struct MachineSize {
    uint32_t width, height;     // pixels
};

// Sizes offered besides the current mode, smallest first.
constexpr MachineSize kMachineModeSizes[] = {
    {640, 480},   {800, 600},   {1024, 768},  {1152, 864},
    {1280, 720},  {1280, 1024}, {1600, 1200}, {1920, 1080},
};
constexpr uint32_t kMachineModeDepths[] = {16, 32};
constexpr uint32_t kMachineRefreshHz = 60;

} // namespace

Machine& machine()
{
    // Built on the first call; later calls return the same object, so changes made through the
    // reference last for the whole process.
    static Machine m = machine_default(1024, 768, 32);
    return m;
}

void machine_default_desktop_modes(MachineDesktop& desktop)
{
    // Emptying the list first lets a caller change the desktop's size or depth and call again
    // without keeping stale modes.
    desktop.modes.clear();
    desktop.modes.push_back(
        {desktop.width, desktop.height, desktop.bitsPerPixel, kMachineRefreshHz});
    for (const MachineSize& size : kMachineModeSizes) {
        // One side too large is enough to drop a size: 1280x720 does not fit a 1024x768 desktop.
        if (size.width > desktop.width || size.height > desktop.height)
            continue;
        for (uint32_t bpp : kMachineModeDepths) {
            // The current mode already heads the list, so it is skipped here: 1024x768 at 32 bits
            // gets six modes, with 1024x768 added only at 16.
            const bool isCurrent = size.width == desktop.width && size.height == desktop.height &&
                                   bpp == desktop.bitsPerPixel;
            if (!isCurrent)
                desktop.modes.push_back({size.width, size.height, bpp, kMachineRefreshHz});
        }
    }
}

Machine machine_default(uint32_t width, uint32_t height, uint32_t bitsPerPixel)
{
    Machine m;
    m.desktop.width = width;
    m.desktop.height = height;
    m.desktop.bitsPerPixel = bitsPerPixel;
    // Reads the three fields set above, so it must follow them.
    machine_default_desktop_modes(m.desktop);
    machine_d3d_default(m.d3d, m.desktop);
    return m;
}
