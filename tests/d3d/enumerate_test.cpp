// The adapter table: desktop filter, duplicates, sort order, safe mode, capacities and
// enumeration failures; the mode and bit-depth look-ups.
#include "tests/d3d/shell_fixture.h"

#include <tuple>

namespace {

// Writes the table in its stored order, so comparing the result checks sorting as well as content.
// The format appears as its D3DFORMAT number: 22 is X8R8G8B8, 23 is R5G6B5 and 24 is X1R5G5B5.
std::vector<std::string> ModeList(int nAdapter)
{
    std::vector<std::string> out;
    for (int k = 0; k < Adapter[nAdapter].nNumberOfModes; k++) {
        const DisplayMode& m = Adapter[nAdapter].Mode[k];
        out.push_back(std::to_string(m.Width) + "x" + std::to_string(m.Height) + "/" +
                      std::to_string(m.Format) + "@" + std::to_string(m.RefreshRate));
    }
    return out;
}

class EnumerationTest : public ShellTest {
protected:
    // One adapter listing exactly `modes`, on a desktop offering exactly `desktop`.
    void UseModes(std::vector<MachineDisplayMode> desktop, std::vector<MachineAdapterMode> modes)
    {
        // The two lists order their fields differently: a desktop mode is width, height, bits,
        // rate, and an adapter mode is width, height, rate, format.
        model.desktop.modes = desktop;
        // Resizing to 1 keeps the first adapter's other settings, such as its capabilities, and
        // drops the remaining adapters.
        model.d3d.adapters.resize(1);
        model.d3d.adapters[0].modes = modes;
    }
};

}  // namespace

TEST_F(EnumerationTest, KeepsOneEntryPerSizeAndFormatThatTheDesktopOffers)
{
    UseModes({{1024, 768, 32, 85}, {1024, 768, 32, 60}, {1280, 1024, 32, 60},
              {640, 480, 8, 60}, {640, 480, 16, 60}, {800, 600, 32, 60}},
             {{1024, 768, 60, D3DFMT_X8R8G8B8},
              {1024, 768, 75, D3DFMT_X8R8G8B8},
              {1024, 768, 85, D3DFMT_X8R8G8B8},
              {1280, 1024, 60, D3DFMT_R5G6B5},     // the desktop has it at 32 bits only
              {640, 480, 60, D3DFMT_P8},           // 8-bit desktop modes are never listed
              {800, 600, 60, D3DFMT_UNKNOWN},      // not a display format
              {640, 480, 70, D3DFMT_R5G6B5},
              {800, 600, 60, D3DFMT_X8R8G8B8}});
    Start();
    // Of the three 1024x768 entries the first one listed, at 60 Hz, is kept. Refresh rates are not
    // matched against the desktop: 640x480 stays at 70 Hz although the desktop offers that size at
    // 60 only.
    EXPECT_EQ(ModeList(0), (std::vector<std::string>{"1024x768/22@60", "800x600/22@60",
                                                    "640x480/23@70"}));
    // Index 2 is the 640x480 16-bit entry, which is preferred as the safe mode even though it
    // sorts last.
    EXPECT_EQ(Adapter[0].nDefaultMode, 2);
}

// Depth outranks size, so 640x480 at 32 bits comes before 1024x768 at 16. R5G6B5 and X1R5G5B5 both
// count as 16 bits, so the two 640x480 entries have equal keys and must keep the order in which
// the adapter listed them.
TEST_F(EnumerationTest, SortsDeepestFirstThenLargestAndKeepsEqualKeysInOrder)
{
    UseModes({{640, 480, 16, 60}, {800, 600, 32, 60}, {640, 480, 32, 60}, {1024, 768, 16, 60}},
             {{640, 480, 60, D3DFMT_R5G6B5},
              {800, 600, 60, D3DFMT_X8R8G8B8},
              {640, 480, 60, D3DFMT_X8R8G8B8},
              {1024, 768, 60, D3DFMT_R5G6B5},
              {640, 480, 60, D3DFMT_X1R5G5B5}});
    Start();
    EXPECT_EQ(ModeList(0), (std::vector<std::string>{"800x600/22@60", "640x480/22@60",
                                                    "1024x768/23@60", "640x480/23@60",
                                                    "640x480/24@60"}));
    // Both 640x480 16-bit entries qualify as the safe mode: the later one wins.
    EXPECT_EQ(Adapter[0].nDefaultMode, 4);
}

TEST_F(EnumerationTest, SafeModeIsTheFirstModeWithout640x480At16Bits)
{
    UseModes({{800, 600, 16, 60}, {1024, 768, 32, 60}},
             {{800, 600, 60, D3DFMT_R5G6B5}, {1024, 768, 60, D3DFMT_X8R8G8B8}});
    Start();
    // The first mode is meant after sorting: 1024x768 at 32 bits was listed second but moves to
    // index 0.
    EXPECT_EQ(Adapter[0].nDefaultMode, 0);
    EXPECT_EQ(Adapter[0].Mode[0].Width, 1024u);
}

TEST_F(EnumerationTest, CapacitiesAreNeverExceeded)
{
    // 70 distinct desktop resolutions, all listed by the adapter; enumeration of its
    // 61st mode fails, which must not happen since the list is full by then.
    std::vector<MachineDisplayMode> desktop;
    std::vector<MachineAdapterMode> modes;
    for (uint32_t i = 0; i < 70; i++) {
        // Each width differs, so neither the duplicate check nor the desktop filter removes an
        // entry, and only the capacity can limit the list.
        desktop.push_back({640 + i, 480, 32, 60});
        modes.push_back({640 + i, 480, 60, D3DFMT_X8R8G8B8});
    }
    UseModes(desktop, modes);
    model.d3d.adapters[0].enumModesResult = D3DERR_INVALIDCALL;
    // The index counts from 0, so modes 0 to 59 succeed and a request for the 61st would fail the
    // enumeration.
    model.d3d.adapters[0].enumModesFailFrom = 60;
    // Six copies make seven adapters, each with the same modes and the same failure point. The
    // adapter limit is exercised only while MAX_ADAPTERS is below 7.
    for (int i = 1; i < 7; i++)
        model.d3d.adapters.push_back(model.d3d.adapters[0]);
    Start();
    EXPECT_EQ(nNumberOfAdapters, MAX_ADAPTERS);
    EXPECT_EQ(Adapter[0].nNumberOfModes, MAX_DISPLAY_MODES);
    EXPECT_EQ(Adapter[4].nNumberOfModes, MAX_DISPLAY_MODES);
}

TEST_F(EnumerationTest, FailingIdentifierFailsWithItsLine)
{
    model.d3d.adapters[1].identifierResult = D3DERR_INVALIDCALL;
    // The platform is started by hand here so that the test can check the result of
    // D3DFEGetDirect3DConfig() itself. That call enumerates through D3DFE.lpD3D8, which therefore
    // has to be set first.
    ASSERT_TRUE(testkit_start_platform(model));
    D3DFE.lpD3D8 = Direct3DCreate8(220);
    EXPECT_EQ(D3DFEGetDirect3DConfig(), 0);
    // Comparing the complete text also shows that nothing else was logged. Adapter numbers in the
    // message count from 0.
    EXPECT_EQ(testkit_debug_text(),
              "Tervane *ERROR* : GetAdapterIdentifier() failed for adapter #1.\n");
}

TEST_F(EnumerationTest, FailingModeEnumerationFailsWithItsLine)
{
    model.d3d.adapters[1].enumModesResult = D3DERR_INVALIDCALL;
    // Modes 0, 1 and 2 are delivered and the fourth request fails, which gives the "at mode 3" in
    // the message.
    model.d3d.adapters[1].enumModesFailFrom = 3;
    ASSERT_TRUE(testkit_start_platform(model));
    D3DFE.lpD3D8 = Direct3DCreate8(220);
    EXPECT_EQ(D3DFEGetDirect3DConfig(), 0);
    EXPECT_EQ(testkit_debug_text(),
              "Tervane *ERROR* : EnumAdapterModes() failed for adapter #1 at mode 3.\n");
    EXPECT_GT(Adapter[0].nNumberOfModes, 0);      // what was filled so far stays
}

TEST_F(EnumerationTest, FailingCapsLeaveZeroCapabilitiesAndEnumerationGoesOn)
{
    model.d3d.adapters[1].capsResult = D3DERR_NOTAVAILABLE;
    Start();
    EXPECT_NE(Adapter[0].D3DHALCaps.DevCaps, 0u);
    // Zeroed capabilities are how later code can tell that the adapter has no usable HAL device.
    // Its modes are still listed, and no error line is written.
    EXPECT_EQ(Adapter[1].D3DHALCaps.DevCaps, 0u);
    EXPECT_EQ(Adapter[1].D3DHALCaps.Caps2, 0u);
    EXPECT_GT(Adapter[1].nNumberOfModes, 0);
    EXPECT_EQ(testkit_debug_text().find("failed"), std::string::npos);
}

TEST_F(EnumerationTest, NoAdapterIsNotAnError)
{
    model.d3d.adapters.clear();
    ASSERT_TRUE(testkit_start_platform(model));
    D3DFESetDefaults();
    D3DFE.lpD3D8 = Direct3DCreate8(220);
    // An empty adapter list counts as success with a count of 0, so a caller cannot take a result
    // of 1 to mean that Adapter[0] is filled.
    EXPECT_EQ(D3DFEGetDirect3DConfig(), 1);
    EXPECT_EQ(nNumberOfAdapters, 0);
}

TEST_F(EnumerationTest, FindModeMatchesSizeAndBitDepthFirstEntryFirst)
{
    UseModes({{800, 600, 16, 60}, {1024, 768, 32, 60}},
             {{800, 600, 60, D3DFMT_R5G6B5},
              {800, 600, 60, D3DFMT_X1R5G5B5},
              {1024, 768, 60, D3DFMT_X8R8G8B8}});
    Start();
    // After sorting, the table holds 1024x768 at index 0 and the two 800x600 16-bit formats at 1
    // and 2. Both match, and the lower index is returned.
    EXPECT_EQ(D3DFEFindMode(0, 800, 600, 16), 1);          // after the 32-bit mode
    EXPECT_EQ(Adapter[0].Mode[1].Format, D3DFMT_R5G6B5);
    EXPECT_EQ(D3DFEFindMode(0, 800, 600, 32), -1);         // that size exists at 16 only
    EXPECT_EQ(D3DFEFindMode(0, 1024, 768, 32), 0);
}

// Needs no platform, because the look-up depends on the format alone. Stencil and unused bits
// count towards the depth, so D15S1 gives 16 and X8R8G8B8 gives 32. The compressed formats give
// their average per pixel: a 4x4 DXT1 block takes 8 bytes, so 64 bits over 16 pixels makes 4. Zero
// means that the format is not in the table, not that its pixels have no size.
TEST(FormatBitDepth, CoversTheTableAndGivesZeroForOthers)
{
    const std::tuple<D3DFORMAT, int> cases[] = {
        {D3DFMT_R8G8B8, 24},   {D3DFMT_X8R8G8B8, 32},   {D3DFMT_R5G6B5, 16},
        {D3DFMT_A8, 8},        {D3DFMT_A8P8, 16},       {D3DFMT_W11V11U10, 32},
        {D3DFMT_D15S1, 16},    {D3DFMT_D24X4S4, 32},    {D3DFMT_INDEX32, 32},
        {D3DFMT_UYVY, 16},     {D3DFMT_DXT1, 4},        {D3DFMT_DXT5, 8},
        {D3DFMT_UNKNOWN, 0},   {D3DFMT_A2B10G10R10, 0}, {D3DFMT_G16R16, 0},
        {D3DFMT_VERTEXDATA, 0},
    };
    for (const auto& [format, bits] : cases)
        EXPECT_EQ(D3DFEFormatBitDepth(format), bits) << format;
}
