// The Direct3D object: creation, the default adapters, enumeration and its injected
// failures, the Check* answers, and the argument checks of CreateDevice.
#include <cstring>
#include <string>

#include "d3d8_test_support.h"

// Drives the Direct3D object on a modelled machine and compares returned codes, filled structures
// and reference counts with fixed expectations. This first test starts the platform and creates
// the object itself; the others are built on a fixture whose Start or StartWith has to run before
// lpD3D is used. Injected failures and overridden answers are set after that start and change what
// later calls return. Devices are created into lpDev, and a test that goes on after releasing one
// sets the pointer to null first.
TEST(D3d8Create, OnlyTheSdkVersionOfTheProgramGivesAnObject)
{
    // The platform has to run before Direct3DCreate8 is called, and without the fixture this test
    // must start it by hand. The arguments are width, height and bits per pixel of the desktop.
    ASSERT_TRUE(testkit_start_platform(machine_default(1024, 768, 32)));
    // Direct3DCreate8 returns a pointer and no HRESULT, so null is its one sign of failure.
    // Neither 120 nor 0 equals D3D_SDK_VERSION.
    EXPECT_EQ(Direct3DCreate8(120), nullptr);
    EXPECT_EQ(Direct3DCreate8(0), nullptr);
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    // A new object holds one reference: AddRef makes it 2, and the two releases bring it to 1 and
    // then 0. At 0 the object is gone, which the live object count confirms.
    EXPECT_EQ(d3d->AddRef(), 2u);
    EXPECT_EQ(d3d->Release(), 1u);
    EXPECT_EQ(d3d->Release(), 0u);
    EXPECT_EQ(testkit_d3d_live_objects(), 0);
}

TEST_F(D3d8Test, DefaultAdaptersListEveryDesktopResolutionAtBothDepths)
{
    Start();
    ASSERT_EQ(lpD3D->GetAdapterCount(), 2u);
    D3DADAPTER_IDENTIFIER8 id;
    ASSERT_EQ(lpD3D->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    // The text is copied out because the next call writes into the same structure, and the two
    // descriptions are compared afterwards.
    const std::string tile = id.Description;
    // D3DENUM_NO_WHQL_LEVEL asks to leave out the WHQL lookup. The two calls pass different flags,
    // so both spellings are shown to succeed.
    ASSERT_EQ(lpD3D->GetAdapterIdentifier(1, D3DENUM_NO_WHQL_LEVEL, &id), D3D_OK);
    EXPECT_NE(tile, std::string(id.Description));
    EXPECT_FALSE(tile.empty());
    // The default machine pairs a tile renderer at index 0 with an adapter at index 1 that is not
    // one. Tests that pass an adapter number choose between these two.
    EXPECT_TRUE(testkit_d3d_adapter(0).tileRenderer);
    EXPECT_FALSE(testkit_d3d_adapter(1).tileRenderer);

    // 1024x768 desktop: 1024x768, 640x480 and 800x600, each as R5G6B5 and X8R8G8B8.
    const UINT count = lpD3D->GetAdapterModeCount(1);
    ASSERT_EQ(count, 6u);
    int r5g6b5 = 0, x8r8g8b8 = 0;
    for (UINT m = 0; m < count; ++m) {
        D3DDISPLAYMODE mode;
        ASSERT_EQ(lpD3D->EnumAdapterModes(1, m, &mode), D3D_OK);
        EXPECT_EQ(mode.RefreshRate, 60u);
        EXPECT_LE(mode.Width, 1024u);
        // A comparison adds 0 or 1 to its counter. The sums of 3 and 3 make up the full 6 modes,
        // so no mode is left over in some third format.
        r5g6b5 += mode.Format == D3DFMT_R5G6B5;
        x8r8g8b8 += mode.Format == D3DFMT_X8R8G8B8;
    }
    EXPECT_EQ(r5g6b5, 3);
    EXPECT_EQ(x8r8g8b8, 3);

    // The depth of 32 in the machine description comes back as X8R8G8B8. No device exists yet, so
    // this is the desktop's own mode.
    D3DDISPLAYMODE desktop;
    ASSERT_EQ(lpD3D->GetAdapterDisplayMode(0, &desktop), D3D_OK);
    EXPECT_EQ(desktop.Width, 1024u);
    EXPECT_EQ(desktop.Height, 768u);
    EXPECT_EQ(desktop.Format, D3DFMT_X8R8G8B8);

    D3DCAPS8 caps;
    ASSERT_EQ(lpD3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_TRUE(caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED);
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    // Adapter 0 is valid and the caps pointer is good, so a software device type is answered with
    // "not available". D3DERR_INVALIDCALL is the answer for an adapter number out of range.
    EXPECT_EQ(lpD3D->GetDeviceCaps(0, D3DDEVTYPE_SW, &caps), D3DERR_NOTAVAILABLE);
}

TEST_F(D3d8Test, OutOfRangeAdaptersAndModesAreInvalidCalls)
{
    Start();
    D3DADAPTER_IDENTIFIER8 id;
    // The structure is filled with a non-zero pattern first. A zero found after the failed call
    // must then have been written by that call and cannot be left over from the stack.
    std::memset(&id, 0xAB, sizeof(id));
    // With two adapters the valid numbers are 0 and 1, so 2 is the first one out of range.
    EXPECT_EQ(lpD3D->GetAdapterIdentifier(2, 0, &id), D3DERR_INVALIDCALL);
    EXPECT_EQ(id.Description[0], 0);    // zeroed
    EXPECT_EQ(id.WHQLLevel, 0u);
    EXPECT_EQ(lpD3D->GetAdapterIdentifier(0, 0, nullptr), D3DERR_INVALIDCALL);
    // This method returns a count and has no way to report an error, so a bad adapter number
    // simply has 0 modes.
    EXPECT_EQ(lpD3D->GetAdapterModeCount(7), 0u);
    D3DDISPLAYMODE mode;
    // Mode indices run from 0 to count - 1, which makes the count itself the first bad index.
    // Reading it from the object keeps the check at that edge if the list grows.
    EXPECT_EQ(lpD3D->EnumAdapterModes(0, lpD3D->GetAdapterModeCount(0), &mode), D3DERR_INVALIDCALL);
    EXPECT_EQ(lpD3D->EnumAdapterModes(0, 0, nullptr), D3DERR_INVALIDCALL);
    D3DCAPS8 caps;
    // The device type is a valid one here, so the refusal comes from adapter number 5.
    EXPECT_EQ(lpD3D->GetDeviceCaps(5, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL);
}

TEST_F(D3d8Test, InjectedEnumerationFailuresComeBackAsInjected)
{
    // The model is changed before StartWith receives it, so the adapters are in place when the
    // object is first asked about them.
    Machine model = machine_default(1024, 768, 32);
    model.d3d.adapters[1].description = "Second card";
    // Zero is easy to tell from the default capabilities, which include hardware transform and
    // lighting. The last check of this test reads it back as DevCaps.
    model.d3d.adapters[1].halCaps.devCaps = 0;
    MachineAdapter third;
    third.description = "Third card";
    // One mode, given as width, height, refresh rate and format. The values 320 and 72 occur in
    // none of the default modes, so reading them back proves that this list was used.
    third.modes = {{320, 240, 72, D3DFMT_R5G6B5}};
    model.d3d.adapters.push_back(third);
    StartWith(model);
    ASSERT_EQ(lpD3D->GetAdapterCount(), 3u);
    ASSERT_EQ(lpD3D->GetAdapterModeCount(2), 1u);
    D3DDISPLAYMODE only;
    ASSERT_EQ(lpD3D->EnumAdapterModes(2, 0, &only), D3D_OK);
    EXPECT_EQ(only.Width, 320u);
    EXPECT_EQ(only.RefreshRate, 72u);
    EXPECT_EQ(only.Format, D3DFMT_R5G6B5);

    // The injections differ in how narrow they are: the identifier and caps failures name an
    // adapter, the mode failure names an adapter and a mode index. They follow the checks of the
    // third adapter, which need working calls.
    testkit_d3d_fail_identifier(0, E_FAIL);
    testkit_d3d_fail_enum_modes(1, 2, D3DERR_NOTAVAILABLE);
    testkit_d3d_fail_caps(0, D3DERR_INVALIDDEVICE);

    D3DADAPTER_IDENTIFIER8 id;
    EXPECT_EQ(lpD3D->GetAdapterIdentifier(0, 0, &id), E_FAIL);
    // The failure was set for adapter 0, so adapter 1 still answers with the description from the
    // model.
    ASSERT_EQ(lpD3D->GetAdapterIdentifier(1, 0, &id), D3D_OK);
    EXPECT_STREQ(id.Description, "Second card");

    D3DDISPLAYMODE mode;
    // These three calls fence in the failure at adapter 1, mode 2: the neighbouring index on the
    // same adapter works, and so does the same index on adapter 0.
    EXPECT_EQ(lpD3D->EnumAdapterModes(1, 1, &mode), D3D_OK);
    EXPECT_EQ(lpD3D->EnumAdapterModes(1, 2, &mode), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(lpD3D->EnumAdapterModes(0, 2, &mode), D3D_OK);

    D3DCAPS8 caps;
    EXPECT_EQ(lpD3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDDEVICE);
    // Success with DevCaps 0 separates a weak adapter from a failing one: the call works and
    // reports the model's value.
    ASSERT_EQ(lpD3D->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.DevCaps, 0u);
}

TEST_F(D3d8Test, CheckCallsAnswerFromTheModelUnlessATestOverrides)
{
    Start();
    // The result is stored as a value beside its label, so the loop below compares finished
    // answers and makes no calls of its own.
    struct Case {
        const char* what;
        HRESULT result;
        HRESULT expected;
    };
    // Fixed to adapter 0 and the HAL type. It asks anew on each use, so the same question can be
    // put again once an override is set.
    auto deviceType = [&](D3DFORMAT display, D3DFORMAT back, BOOL windowed) {
        return lpD3D->CheckDeviceType(0, D3DDEVTYPE_HAL, display, back, windowed);
    };
    // Asks whether a depth format can be used under an X8R8G8B8 display. The two calls after the
    // overrides rely on it asking again.
    auto depth = [&](D3DFORMAT format) {
        return lpD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                        format);
    };
    // The Check calls run while this array is being initialised, before an override exists.
    // Setting overrides above this point would change the answers in the table.
    const Case cases[] = {
        {"full screen 16-bit", deviceType(D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE), D3D_OK},
        {"window on the 32-bit desktop", deviceType(D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE), D3D_OK},
        {"window in a format the desktop is not in", deviceType(D3DFMT_R5G6B5, D3DFMT_R5G6B5, TRUE),
         D3DERR_NOTAVAILABLE},
        {"alpha back buffer over XRGB", deviceType(D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, FALSE), D3D_OK},
        {"mixed depths", deviceType(D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, FALSE), D3DERR_NOTAVAILABLE},
        {"software device", lpD3D->CheckDeviceType(0, D3DDEVTYPE_SW, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE),
         D3DERR_NOTAVAILABLE},
        {"reference device", lpD3D->CheckDeviceType(1, D3DDEVTYPE_REF, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE), D3D_OK},
        {"D16", depth(D3DFMT_D16), D3D_OK},
        {"D24S8", depth(D3DFMT_D24S8), D3D_OK},
        {"D15S1", depth(D3DFMT_D15S1), D3DERR_NOTAVAILABLE},
        {"D24X4S4", depth(D3DFMT_D24X4S4), D3DERR_NOTAVAILABLE},
        {"texture A4R4G4B4",
         lpD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, 0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4), D3D_OK},
        {"no multisampling",
         lpD3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, FALSE, D3DMULTISAMPLE_NONE), D3D_OK},
        {"4 samples",
         lpD3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, FALSE, D3DMULTISAMPLE_4_SAMPLES), D3D_OK},
        {"2 samples, reference device in a window",
         lpD3D->CheckDeviceMultiSampleType(1, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_2_SAMPLES), D3D_OK},
        {"4 samples of a depth format",
         lpD3D->CheckDeviceMultiSampleType(1, D3DDEVTYPE_HAL, D3DFMT_D24S8, FALSE, D3DMULTISAMPLE_4_SAMPLES), D3D_OK},
        {"3 samples",
         lpD3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, FALSE, D3DMULTISAMPLE_3_SAMPLES),
         D3DERR_NOTAVAILABLE},
        {"8 samples",
         lpD3D->CheckDeviceMultiSampleType(1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, FALSE, D3DMULTISAMPLE_8_SAMPLES),
         D3DERR_NOTAVAILABLE},
        {"4 samples of a texture-only format",
         lpD3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A4R4G4B4, FALSE, D3DMULTISAMPLE_4_SAMPLES),
         D3DERR_NOTAVAILABLE},
        {"depth match",
         lpD3D->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_D24S8), D3D_OK},
    };
    // EXPECT lets the loop go on after a wrong answer, and the label tells which row it was.
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;

    // An override is found by adapter, kind of check and format. This one turns D24S8, accepted in
    // the table, into a refusal.
    testkit_d3d_check_answer(0, MACHINE_CHECK_DEVICE_FORMAT, D3DFMT_D24S8, D3DERR_NOTAVAILABLE);
    // The extra last argument limits this override to the HAL type. The reference device, asked
    // the same question below, still gets D3D_OK.
    testkit_d3d_check_answer(0, MACHINE_CHECK_DEVICE_TYPE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE, D3DDEVTYPE_HAL);
    // The key is the format, without a sample count. Four samples of R5G6B5 were accepted in the
    // table and are refused from here on.
    testkit_d3d_check_answer(0, MACHINE_CHECK_MULTISAMPLE, D3DFMT_R5G6B5, D3DERR_NOTAVAILABLE);
    EXPECT_EQ(depth(D3DFMT_D24S8), D3DERR_NOTAVAILABLE);
    // D16 passes through the same check on the same adapter but has no override, so the model
    // still answers for it.
    EXPECT_EQ(depth(D3DFMT_D16), D3D_OK);
    EXPECT_EQ(deviceType(D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, FALSE), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(lpD3D->CheckDeviceType(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, FALSE), D3D_OK);
    EXPECT_EQ(lpD3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, FALSE, D3DMULTISAMPLE_4_SAMPLES),
              D3DERR_NOTAVAILABLE);
}

TEST_F(D3d8Test, CreateDeviceChecksParametersAndFlags)
{
    Start();
    struct Case {
        const char* what;
        D3DPRESENT_PARAMETERS pp;
        DWORD flags;
        UINT adapter;
        D3DDEVTYPE type;
        HRESULT expected;
    };
    // Software vertex processing is the plain choice for rows that test something else. The flag
    // rows near the end of the table vary it.
    const DWORD sw = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    // The desktop is X8R8G8B8, and a window device cannot convert to it from R5G6B5.
    D3DPRESENT_PARAMETERS window16 = Windowed(D3DFMT_R5G6B5);
    D3DPRESENT_PARAMETERS windowRate = Windowed();
    // A window shares the desktop's refresh rate, so even 60, the rate the modes list, is refused.
    windowRate.FullScreen_RefreshRateInHz = 60;
    D3DPRESENT_PARAMETERS windowInterval = Windowed();
    windowInterval.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    D3DPRESENT_PARAMETERS copyTwo = Windowed();
    // A copying swap effect works with a single back buffer, so a count of 2 is refused.
    copyTwo.BackBufferCount = 2;
    D3DPRESENT_PARAMETERS noWindow = Windowed();
    // A handle value made up here and not obtained from CreateWindow, standing for a window that
    // does not exist.
    noWindow.hDeviceWindow = (HWND)(UINT_PTR)0x7777;
    D3DPRESENT_PARAMETERS badSwap = Windowed();
    // The swap effects defined by Direct3D 8 are 1 to 4, so 5 is the first value past them.
    badSwap.SwapEffect = (D3DSWAPEFFECT)5;
    D3DPRESENT_PARAMETERS multisample = Windowed();
    multisample.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
    // Multisampling is accepted with the discarding swap effect. The three variants below copy
    // this structure and change one field, so a refusal can be traced to that field.
    multisample.SwapEffect = D3DSWAPEFFECT_DISCARD;
    D3DPRESENT_PARAMETERS threeSamples = multisample;
    threeSamples.MultiSampleType = D3DMULTISAMPLE_3_SAMPLES;
    D3DPRESENT_PARAMETERS multisampleCopy = multisample;
    multisampleCopy.SwapEffect = D3DSWAPEFFECT_COPY;
    D3DPRESENT_PARAMETERS multisampleLockable = multisample;
    multisampleLockable.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    D3DPRESENT_PARAMETERS badDepth = Windowed();
    badDepth.EnableAutoDepthStencil = TRUE;
    // The previous test shows D15S1 refused by CheckDeviceFormat; here the same format makes the
    // creation fail.
    badDepth.AutoDepthStencilFormat = D3DFMT_D15S1;
    // The listed sizes are 640x480, 800x600 and 1024x768, so 700x500 matches none of them.
    D3DPRESENT_PARAMETERS noMode = FullScreen(700, 500, D3DFMT_R5G6B5);
    D3DPRESENT_PARAMETERS badRate = FullScreen(640, 480, D3DFMT_R5G6B5);
    // The size and format are listed, but at 60 Hz, so the rate alone causes the refusal.
    badRate.FullScreen_RefreshRateInHz = 75;
    D3DPRESENT_PARAMETERS intervalTwo = FullScreen(640, 480, D3DFMT_R5G6B5);
    intervalTwo.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_TWO;

    // The pure device rows depend on the adapter: the same flags succeed on adapter 0 and fail on
    // adapter 1, which lacks the capability. A pure device also needs hardware vertex processing,
    // so mixed and software are refused with it.
    const Case cases[] = {
        {"window with the desktop format", Windowed(), sw, 0, D3DDEVTYPE_HAL, D3D_OK},
        {"window with an alpha back buffer", Windowed(D3DFMT_A8R8G8B8), sw, 0, D3DDEVTYPE_HAL, D3D_OK},
        {"window in another format", window16, sw, 0, D3DDEVTYPE_HAL, D3DERR_INVALIDCALL},
        {"window with a refresh rate", windowRate, sw, 0, D3DDEVTYPE_HAL, D3DERR_INVALIDCALL},
        {"window with an interval", windowInterval, sw, 0, D3DDEVTYPE_HAL, D3DERR_INVALIDCALL},
        {"copy with two back buffers", copyTwo, sw, 0, D3DDEVTYPE_HAL, D3DERR_INVALIDCALL},
        {"dead window", noWindow, sw, 0, D3DDEVTYPE_HAL, D3DERR_INVALIDCALL},
        {"unknown swap effect", badSwap, sw, 0, D3DDEVTYPE_HAL, D3DERR_INVALIDCALL},
        {"4 samples, discarding", multisample, sw, 0, D3DDEVTYPE_HAL, D3D_OK},
        {"unsupported sample count", threeSamples, sw, 0, D3DDEVTYPE_HAL, D3DERR_INVALIDCALL},
        {"multisampling with a copy", multisampleCopy, sw, 0, D3DDEVTYPE_HAL, D3DERR_INVALIDCALL},
        {"multisampling a lockable back buffer", multisampleLockable, sw, 0, D3DDEVTYPE_HAL, D3DERR_INVALIDCALL},
        {"unsupported depth format", badDepth, sw, 0, D3DDEVTYPE_HAL, D3DERR_INVALIDCALL},
        {"full screen in a listed mode", FullScreen(640, 480, D3DFMT_R5G6B5, 2), sw, 1, D3DDEVTYPE_REF, D3D_OK},
        {"full screen in no listed mode", noMode, sw, 0, D3DDEVTYPE_HAL, D3DERR_INVALIDCALL},
        {"full screen at an unlisted rate", badRate, sw, 0, D3DDEVTYPE_HAL, D3DERR_INVALIDCALL},
        {"full screen at interval two", intervalTwo, sw, 0, D3DDEVTYPE_HAL, D3DERR_INVALIDCALL},
        {"software device type", Windowed(), sw, 0, D3DDEVTYPE_SW, D3DERR_NOTAVAILABLE},
        {"no adapter 2", Windowed(), sw, 2, D3DDEVTYPE_HAL, D3DERR_INVALIDCALL},
        {"no vertex processing", Windowed(), 0, 0, D3DDEVTYPE_HAL, D3DERR_INVALIDCALL},
        {"two kinds of vertex processing", Windowed(), sw | D3DCREATE_MIXED_VERTEXPROCESSING, 0, D3DDEVTYPE_HAL,
         D3DERR_INVALIDCALL},
        {"mixed", Windowed(), D3DCREATE_MIXED_VERTEXPROCESSING, 0, D3DDEVTYPE_HAL, D3D_OK},
        {"pure hardware", Windowed(), D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, 0, D3DDEVTYPE_HAL,
         D3D_OK},
        {"pure mixed", Windowed(), D3DCREATE_MIXED_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, 0, D3DDEVTYPE_HAL,
         D3DERR_INVALIDCALL},
        {"pure software", Windowed(), sw | D3DCREATE_PUREDEVICE, 0, D3DDEVTYPE_HAL, D3DERR_INVALIDCALL},
        {"pure without the capability", Windowed(), D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, 1,
         D3DDEVTYPE_HAL, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) {
        // CreateDevice takes a non-const pointer and may write into the structure, while the table
        // is const. Hence a fresh copy for each row.
        D3DPRESENT_PARAMETERS pp = c.pp;
        EXPECT_EQ(lpD3D->CreateDevice(c.adapter, c.type, hWnd, c.flags, &pp, &lpDev), c.expected) << c.what;
        if (c.expected == D3D_OK) {
            ASSERT_NE(lpDev, nullptr) << c.what;
            // A count of 0 means the device is really gone. One left alive from the full-screen
            // row would keep its adapter in another mode and disturb later rows.
            EXPECT_EQ(lpDev->Release(), 0u) << c.what;
        } else {
            EXPECT_EQ(lpDev, nullptr) << c.what;
        }
        // The released pointer is stale now. Clearing it keeps a later refused row, which expects
        // null, from finding the old address.
        lpDev = nullptr;
    }
}

TEST_F(D3d8Test, CreateDeviceFillsInWindowSizeAndReportsTheBackBufferLimit)
{
    Start();
    // Four back buffers exceed the limit of 3. The call fails but writes 3 into the caller's
    // structure, so a program can retry with that.
    D3DPRESENT_PARAMETERS four = FullScreen(640, 480, D3DFMT_X8R8G8B8, 4);
    EXPECT_EQ(lpD3D->CreateDevice(0, D3DDEVTYPE_HAL, hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &four, &lpDev),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(four.BackBufferCount, 3u);

    D3DPRESENT_PARAMETERS pp = Windowed();
    // A count of 0 is treated as 1: back buffer 0 exists below and back buffer 1 does not.
    pp.BackBufferCount = 0;
    ASSERT_EQ(Create(pp), D3D_OK);
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(lpDev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, kClientWidth);
    EXPECT_EQ(desc.Height, kClientHeight);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(back->Release(), 0u);     // the device's own buffer is not counted
    // The variable still holds the address of the surface released above, so null afterwards shows
    // that the failing call cleared it.
    EXPECT_EQ(lpDev->GetBackBuffer(1, D3DBACKBUFFER_TYPE_MONO, &back), D3DERR_INVALIDCALL);
    EXPECT_EQ(back, nullptr);
}

TEST_F(D3d8Test, InjectedCreateDeviceFailureComesBackOnceWhenAsked)
{
    Start();
    // The last two arguments are the number of calls to let through and the number to fail: 0 and
    // 1 make the very next CreateDevice fail and the one after it work.
    testkit_d3d_fail(MACHINE_D3D_CREATE_DEVICE, D3DERR_OUTOFVIDEOMEMORY, 0, 1);
    EXPECT_EQ(Create(Windowed()), D3DERR_OUTOFVIDEOMEMORY);
    // The failed creation leaves no device behind, so the second attempt can use the same pointer.
    EXPECT_EQ(lpDev, nullptr);
    EXPECT_EQ(Create(Windowed()), D3D_OK);
}

TEST_F(D3d8Test, FullScreenDeviceSwitchesTheAdapterModeUntilReleased)
{
    Start();
    ASSERT_EQ(Create(FullScreen(640, 480, D3DFMT_R5G6B5)), D3D_OK);
    D3DDISPLAYMODE mode;
    // Asked through the Direct3D object, so the switch is visible for the adapter as a whole and
    // not just for the device that made it.
    ASSERT_EQ(lpD3D->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 640u);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
    ASSERT_EQ(lpDev->GetDisplayMode(&mode), D3D_OK);
    EXPECT_EQ(mode.RefreshRate, 60u);

    // One full-screen device per adapter.
    IDirect3DDevice8* second = nullptr;
    // The request equals the one that succeeded above, so the refusal is due to the device already
    // holding adapter 0.
    D3DPRESENT_PARAMETERS pp = FullScreen(640, 480, D3DFMT_R5G6B5);
    EXPECT_EQ(lpD3D->CreateDevice(0, D3DDEVTYPE_HAL, hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &second),
              D3DERR_INVALIDCALL);

    // The last release destroys the device and gives the desktop mode back; no separate call
    // restores it. The checks below read 1024 and X8R8G8B8 again.
    EXPECT_EQ(lpDev->Release(), 0u);
    lpDev = nullptr;
    ASSERT_EQ(lpD3D->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1024u);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
}
