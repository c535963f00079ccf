// The device-type walk (HAL, REF, SW, never upwards) and the depth-format choice.
#include "tests/d3d/shell_fixture.h"

namespace {

class SelectTest : public ShellTest {};

const char kUnknownDevice[] = "Tervane *ERROR* : Unknown 3D device!\n";

}  // namespace

TEST_F(SelectTest, DeviceTypeWalksDownToTheFirstUsableType)
{
    struct Case {
        // A DWORD, because 0 and 4 lie outside HAL = 1, REF = 2 and SW = 3 and still have to be
        // passed in.
        DWORD requested;        // D3DDEVTYPE asked for
        bool halUsable;
        bool refUsable;
        D3DDEVTYPE expected;
        bool unknownLine;
    };
    // For HAL with nothing usable the walk tries HAL, REF and SW, then returns REF and logs the
    // unknown-device line. A request outside the enumeration ends the same way.
    const Case cases[] = {
        {D3DDEVTYPE_HAL, true, true, D3DDEVTYPE_HAL, false},
        {D3DDEVTYPE_HAL, false, true, D3DDEVTYPE_REF, false},
        {D3DDEVTYPE_REF, true, true, D3DDEVTYPE_REF, false},   // never moves up
        {D3DDEVTYPE_REF, true, false, D3DDEVTYPE_REF, true},   // SW missing too: REF anyway
        {D3DDEVTYPE_HAL, false, false, D3DDEVTYPE_REF, true},
        {D3DDEVTYPE_SW, true, true, D3DDEVTYPE_REF, true},
        {0, true, true, D3DDEVTYPE_REF, true},
        {4, true, true, D3DDEVTYPE_REF, true},
    };
    Start();
    int i = 0;
    for (const Case& c : cases) {
        // Changed after start-up, so the function must ask the adapter afresh for the expected
        // answers to come out.
        MachineAdapter& adapter = testkit_d3d_adapter(0);
        adapter.hasHal = c.halUsable;
        adapter.hasRef = c.refUsable;
        // The debugger output accumulates over the cases; cutting off this length leaves what the
        // one call added.
        std::string before = testkit_debug_text();
        EXPECT_EQ(D3DFECheckDeviceType(0, (D3DDEVTYPE)c.requested, FALSE), c.expected)
            << "case " << i;
        EXPECT_EQ(testkit_debug_text().substr(before.size()), c.unknownLine ? kUnknownDevice : "")
            << "case " << i;
        i++;
    }
}

TEST_F(SelectTest, WindowModeTestsTheDesktopFormatAndFullScreenTheCurrentMode)
{
    Start();
    // The current mode is 640x480 R5G6B5; the desktop is X8R8G8B8. HAL refuses R5G6B5.
    testkit_d3d_check_answer(0, MACHINE_CHECK_DEVICE_TYPE, D3DFMT_R5G6B5, D3DERR_NOTAVAILABLE,
                             D3DDEVTYPE_HAL);
    // The window case is not touched by the refused format, since it tests the desktop's X8R8G8B8;
    // full screen tests R5G6B5 and falls to REF.
    EXPECT_EQ(D3DFECheckDeviceType(0, D3DDEVTYPE_HAL, FALSE), D3DDEVTYPE_HAL);
    EXPECT_EQ(D3DFECheckDeviceType(0, D3DDEVTYPE_HAL, TRUE), D3DDEVTYPE_REF);
}

TEST_F(SelectTest, AnotherAdapterInFullScreenIsTestedInItsSafeMode)
{
    model.d3d.adapters[1].modes = {{800, 600, 60, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_R5G6B5}};
    Start();
    D3DFE.nMode = ModeIndex(0, 1024, 768, D3DFMT_X8R8G8B8);   // beyond adapter 1's list
    // Refusing the 32-bit format changes nothing, so neither that mode nor the stale index was
    // used; only refusing R5G6B5, the format of the 640x480 safe mode, moves the result to REF.
    testkit_d3d_check_answer(1, MACHINE_CHECK_DEVICE_TYPE, D3DFMT_X8R8G8B8, D3DERR_NOTAVAILABLE,
                             D3DDEVTYPE_HAL);
    EXPECT_EQ(D3DFECheckDeviceType(1, D3DDEVTYPE_HAL, TRUE), D3DDEVTYPE_HAL);
    testkit_d3d_check_answer(1, MACHINE_CHECK_DEVICE_TYPE, D3DFMT_R5G6B5, D3DERR_NOTAVAILABLE,
                             D3DDEVTYPE_HAL);
    EXPECT_EQ(D3DFECheckDeviceType(1, D3DDEVTYPE_HAL, TRUE), D3DDEVTYPE_REF);
}

TEST_F(SelectTest, WindowOnAnUnlistedDesktopIsTestedInTheSafeMode)
{
    model = DefaultModel(1024, 768, 24);        // the adapters list 16 and 32 bits only
    Start();
    EXPECT_EQ(D3DFECheckDeviceType(0, D3DDEVTYPE_HAL, FALSE), D3DDEVTYPE_HAL);
    // Nothing is preferred and no stencil is wanted, so the choice falls to the plain list, and
    // the fallback to the safe mode leaves no message.
    EXPECT_EQ(D3DFEPickDepthBufferFormat(0, D3DDEVTYPE_HAL, 0, FALSE, (D3DFORMAT)0),
              D3DFMT_D16_LOCKABLE);
    EXPECT_EQ(testkit_debug_text(), "");
}

TEST_F(SelectTest, DepthFormatPrefersTheRequestThenTheListsThenD16)
{
    struct Case {
        std::vector<uint32_t> supported;
        DWORD stencil;
        D3DFORMAT preferred;
        D3DFORMAT expected;
    };
    // Order matters more than depth: the stencil list takes D24X4S4 before D15S1, and the plain
    // list takes D16_LOCKABLE before D16. The first row has no stencil format at all and ends at
    // D16 although D24X8 is there.
    const Case cases[] = {
        {{D3DFMT_D24X8, D3DFMT_D16}, PREF_STENCIL, D3DFMT_UNKNOWN, D3DFMT_D16},
        {{D3DFMT_D32, D3DFMT_D24S8}, PREF_STENCIL, D3DFMT_D32, D3DFMT_D32},
        {{D3DFMT_D16, D3DFMT_D16_LOCKABLE}, 0, D3DFMT_UNKNOWN, D3DFMT_D16_LOCKABLE},
        {{D3DFMT_D15S1, D3DFMT_D24X4S4, D3DFMT_D16}, PREF_STENCIL, D3DFMT_UNKNOWN, D3DFMT_D24X4S4},
        {{D3DFMT_D24S8, D3DFMT_D32}, 0, D3DFMT_UNKNOWN, D3DFMT_D32},     // stencil list unused
        {{D3DFMT_D24X8}, 0, D3DFMT_D24S8, D3DFMT_D24X8},                 // preference unsupported
    };
    Start();
    int i = 0;
    for (const Case& c : cases) {
        testkit_d3d_adapter(0).depthFormats = c.supported;
        EXPECT_EQ(D3DFEPickDepthBufferFormat(0, D3DDEVTYPE_HAL, c.stencil, FALSE, c.preferred),
                  c.expected)
            << "case " << i++;
    }
    EXPECT_EQ(testkit_debug_text(), "");
}

TEST_F(SelectTest, NoDepthFormatGivesD16WithAWarning)
{
    model.d3d.adapters[0].depthFormats.clear();
    Start();
    // D16 is returned although the adapter does not support it, so the warning is the only sign
    // that nothing was found.
    EXPECT_EQ(D3DFEPickDepthBufferFormat(0, D3DDEVTYPE_HAL, PREF_STENCIL, FALSE, D3DFMT_D32),
              D3DFMT_D16);
    EXPECT_EQ(testkit_debug_text(),
              "Tervane *WARNING* : No depth buffer was found in D3DFEPickDepthBufferFormat()\n");
}
