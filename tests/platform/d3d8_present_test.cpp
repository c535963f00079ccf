// Presentation: window mode copies into the desktop image at the client position and the
// front buffer is the whole desktop; full screen flips a chain shown by the backend;
// full-screen devices are lost while their window is away; every present counts a frame.
#include "d3d8_test_support.h"

namespace {

// The headless backend, noting whether each shown frame asked for vertical sync.
std::vector<bool> g_vsyncs;
// Starts empty; the vertical sync test fills it with a copy of the headless backend and puts
// RecordFrame in its place for showing frames. At file scope it outlives the test that selects it.
VideoBackend g_recording;

// Stands in for the headless backend's show_frame. It notes the flag and passes the frame on, so
// frames still reach the headless backend as before.
void RecordFrame(const VideoFrame* frame, bool vsync)
{
    g_vsyncs.push_back(vsync);
    video_backend_headless.show_frame(frame, vsync);
}

}  // namespace

TEST_F(D3d8Test, WindowPresentLandsAtTheClientPositionAndTheFrontBufferIsTheDesktop)
{
    Start();
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    POINT origin = {0, 0};
    ClientToScreen(hWnd, &origin);
    // The pixel positions below are built from kWindowX and kWindowY, so the client area must
    // really begin there.
    ASSERT_EQ(origin.x, kWindowX);
    // Pixel 0 is the desktop's top left corner, outside the window. Its colour is taken before the
    // present and later serves as the colour of untouched desktop.
    const uint32_t before = testkit_desktop_image().pixels[0];

    ASSERT_EQ(lpDev->Clear(0, NULL, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0), D3D_OK);
    // The right and bottom edges are exclusive, so this is the single pixel (0, 0). One red pixel
    // on a blue-grey field betrays a shift by even one pixel.
    const D3DRECT corner = {0, 0, 1, 1};
    ASSERT_EQ(lpDev->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    // The counter is compared with its earlier value, so the test does not depend on presents made
    // before.
    const uint32_t presents = testkit_presents();
    ASSERT_EQ(lpDev->Present(NULL, NULL, hWnd, NULL), D3D_OK);
    EXPECT_EQ(testkit_presents(), presents + 1);

    const DesktopImage& desk = testkit_desktop_image();
    // The top byte of a desktop pixel carries no colour, so it is masked off before comparing.
    auto at = [&](int x, int y) { return desk.pixels[size_t(y) * desk.width + x] & 0xFFFFFF; };
    // The red pixel lands on the client origin and the clear colour fills up to the last client
    // pixel. The pixels just left and just right of the client area keep the desktop's colour.
    EXPECT_EQ(at(kWindowX, kWindowY), 0xFF0000u);
    EXPECT_EQ(at(kWindowX + 1, kWindowY), 0x123456u);
    EXPECT_EQ(at(kWindowX + kClientWidth - 1, kWindowY + kClientHeight - 1), 0x123456u);
    EXPECT_EQ(at(kWindowX - 1, kWindowY), before & 0xFFFFFF);
    EXPECT_EQ(at(kWindowX + kClientWidth, kWindowY), before & 0xFFFFFF);
    // The backend is handed the client area alone: the frame has the client's width, and its pixel
    // (0, 0) is the one at the window's origin.
    TestkitFrame shown;
    ASSERT_TRUE(testkit_last_frame(shown));
    EXPECT_EQ(shown.width, int(kClientWidth));
    EXPECT_EQ(shown.at(0, 0), 0xFF0000u);

    // The front buffer of a window device is the whole desktop, as A8R8G8B8.
    IDirect3DSurface8* small = nullptr;
    IDirect3DSurface8* screen = nullptr;
    ASSERT_EQ(lpDev->CreateImageSurface(kClientWidth, kClientHeight, D3DFMT_A8R8G8B8, &small), D3D_OK);
    // A surface of the client's size is refused because the grab covers the whole desktop. The
    // surface has to be 1024x768.
    EXPECT_EQ(lpDev->GetFrontBuffer(small), D3DERR_INVALIDCALL);
    ASSERT_EQ(lpDev->CreateImageSurface(1024, 768, D3DFMT_A8R8G8B8, &screen), D3D_OK);
    ASSERT_EQ(lpDev->GetFrontBuffer(screen), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(screen->LockRect(&lr, NULL, D3DLOCK_READONLY), D3D_OK);
    // Pitch counts bytes and the pointer steps over 4-byte pixels, so the row offset is divided by
    // 4.
    auto grabbed = [&](int x, int y) { return static_cast<const uint32_t*>(lr.pBits)[y * lr.Pitch / 4 + x]; };
    EXPECT_EQ(grabbed(kWindowX, kWindowY), 0xFFFF0000u);
    EXPECT_EQ(grabbed(kWindowX + 5, kWindowY + 5), 0xFF123456u);
    // The grab reports opaque alpha even where no device has drawn, so 0xFF is put over the masked
    // desktop colour.
    EXPECT_EQ(grabbed(0, 0), 0xFF000000u | (before & 0xFFFFFF));
    screen->UnlockRect();
    small->Release();
    screen->Release();
}

TEST_F(D3d8Test, WindowPresentFollowsTheWindowAndStretchesToItsClientArea)
{
    Start();
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    lpDev->Clear(0, NULL, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    // The window moves and doubles in both directions after the device was made. The back buffer
    // keeps its old size, so the present has to stretch it.
    SetWindowPos(hWnd, NULL, 300, 200, 2 * kClientWidth, 2 * kClientHeight, SWP_NOZORDER);
    ASSERT_EQ(lpDev->Present(NULL, NULL, NULL, NULL), D3D_OK);
    // A reference to the live image: the checks after the later presents see new pixels without
    // fetching it again.
    const DesktopImage& desk = testkit_desktop_image();
    auto at = [&](int x, int y) { return desk.pixels[size_t(y) * desk.width + x] & 0xFFFFFF; };
    EXPECT_EQ(at(300, 200), 0x00FF00u);
    // The last pixel of the enlarged client area shows that stretching reaches the far corner and
    // does not stop at the old size.
    EXPECT_EQ(at(300 + 2 * kClientWidth - 1, 200 + 2 * kClientHeight - 1), 0x00FF00u);

    // Rectangles need a copying swap effect; with one they choose what goes where.
    const RECT src = {0, 0, 8, 8};
    // An 8x8 source shrinks into 4x4 at the client origin. Desktop pixel 303 is the last column
    // written, and 304 keeps the green of the earlier present.
    const RECT dst = {0, 0, 4, 4};
    lpDev->Clear(0, NULL, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    ASSERT_EQ(lpDev->Present(&src, &dst, NULL, NULL), D3D_OK);
    EXPECT_EQ(at(303, 203), 0x0000FFu);
    EXPECT_EQ(at(304, 203), 0x00FF00u);
    // A source rectangle that leaves the back buffer is refused, unlike a destination that leaves
    // the window, which is clipped.
    const RECT outside = {60, 0, 70, 8};
    EXPECT_EQ(lpDev->Present(&outside, NULL, NULL, NULL), D3DERR_INVALIDCALL);
    // A destination far beyond the window is clipped away without overflowing.
    const RECT huge = {-0x7FFFFFFF, -0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
    // The rectangle is 0x7FFFFFFF + 0x7FFFFFFF = 4294967294 wide, more than a signed 32-bit number
    // holds. Scaling and clipping therefore need wider arithmetic.
    EXPECT_EQ(lpDev->Present(&src, &huge, NULL, NULL), D3D_OK);
}

TEST_F(D3d8Test, WindowPresentTakesTheNearestSourcePixelAtAnyScale)
{
    Start();
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    // Every pixel of the back buffer its own colour.
    auto colour = [](int x, int y) { return uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t(x + y); };
    for (int y = 0; y < int(kClientHeight); ++y)
        for (int x = 0; x < int(kClientWidth); ++x) {
            // Clearing a 1x1 rectangle paints one pixel. Pixel (3, 5), for example, becomes
            // 0x030508: x in red, y in green and their sum in blue.
            const D3DRECT pixel = {x, y, x + 1, y + 1};
            ASSERT_EQ(lpDev->Clear(1, &pixel, D3DCLEAR_TARGET, 0xFF000000 | colour(x, y), 1.0f, 0), D3D_OK);
        }
    const DesktopImage& desk = testkit_desktop_image();
    // The last entry equals the back buffer, where scaling must turn into a plain copy.
    const struct { int width, height; } clients[] = {{100, 70}, {40, 30}, {int(kClientWidth), int(kClientHeight)}};
    for (const auto& client : clients) {
        SetWindowPos(hWnd, NULL, 300, 200, client.width, client.height, SWP_NOZORDER);
        ASSERT_EQ(lpDev->Present(NULL, NULL, NULL, NULL), D3D_OK);
        // The source column is x * back buffer width / client width, rounded down, and rows work
        // alike. The last column, client width - 1, still gives a result below the back buffer
        // width, so no read falls outside.
        for (int y = 0; y < client.height; ++y)
            for (int x = 0; x < client.width; ++x)
                ASSERT_EQ(desk.pixels[size_t(200 + y) * desk.width + 300 + x] & 0xFFFFFF,
                          colour(x * int(kClientWidth) / client.width, y * int(kClientHeight) / client.height))
                    << client.width << "x" << client.height << " at " << x << "," << y;
    }

    // A window hanging over the desktop's right edge shows the desktop's colour beyond it.
    const uint32_t beyond = 0x204060;
    // Twenty columns of the window stay on the desktop: column 19 falls on its last column and
    // column 20 is the first beyond it. The shown frame still includes the columns that hang over.
    SetWindowPos(hWnd, NULL, desk.width - 20, 200, int(kClientWidth), int(kClientHeight), SWP_NOZORDER);
    ASSERT_EQ(lpDev->Present(NULL, NULL, NULL, NULL), D3D_OK);
    TestkitFrame shown;
    ASSERT_TRUE(testkit_last_frame(shown));
    EXPECT_EQ(shown.at(19, 5), colour(19, 5));
    EXPECT_EQ(shown.at(20, 5), beyond);
}

TEST_F(D3d8Test, FullScreenFlipsAChainAndShowsTheFrontBufferInTheModesFormat)
{
    Start();
    // Two back buffers and the front buffer make a chain of three, which the rotation checked
    // below depends on.
    ASSERT_EQ(Create(FullScreen(640, 480, D3DFMT_X8R8G8B8, 2)), D3D_OK);
    ASSERT_EQ(lpDev->Clear(0, NULL, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    // The first flip brings the red buffer to the front. A pixel in the middle is read to show
    // that the picture fills the mode.
    ASSERT_EQ(lpDev->Present(NULL, NULL, hWnd, NULL), D3D_OK);
    TestkitFrame shown;
    ASSERT_TRUE(testkit_last_frame(shown));
    EXPECT_EQ(shown.width, 640);
    EXPECT_EQ(shown.height, 480);
    EXPECT_EQ(shown.at(320, 240), 0xFF0000u);

    ASSERT_EQ(lpDev->Clear(0, NULL, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    ASSERT_EQ(lpDev->Present(NULL, NULL, NULL, NULL), D3D_OK);
    ASSERT_TRUE(testkit_last_frame(shown));
    EXPECT_EQ(shown.at(0, 0), 0x00FF00u);
    // The last back buffer now holds the frame shown before.
    IDirect3DSurface8* last = nullptr;
    // Call the buffers A in front, B and C behind. Red goes into B, and the first flip gives B, C,
    // A. Green goes into C, and the second flip gives C, A, B. Back buffer 1 is now B, still red.
    ASSERT_EQ(lpDev->GetBackBuffer(1, D3DBACKBUFFER_TYPE_MONO, &last), D3D_OK);
    EXPECT_EQ(testkit_d3d_stored_pixel(last, 10, 10) & 0xFFFFFF, 0xFF0000u);
    last->Release();

    // The front buffer of a full-screen device is the mode's picture.
    IDirect3DSurface8* grab = nullptr;
    ASSERT_EQ(lpDev->CreateImageSurface(640, 480, D3DFMT_A8R8G8B8, &grab), D3D_OK);
    ASSERT_EQ(lpDev->GetFrontBuffer(grab), D3D_OK);
    // The far corner pixel proves that the whole 640x480 picture was copied. The surface keeps an
    // alpha byte, which reads as opaque.
    EXPECT_EQ(testkit_d3d_stored_pixel(grab, 639, 479), 0xFF00FF00u);
    grab->Release();
    const RECT rect = {0, 0, 8, 8};
    // A flip exchanges whole buffers, so a source rectangle has no meaning here and is refused.
    EXPECT_EQ(lpDev->Present(&rect, NULL, NULL, NULL), D3DERR_INVALIDCALL);
}

TEST_F(D3d8Test, FullScreen16BitFramesAreShownAs16Bit)
{
    Start();
    ASSERT_EQ(Create(FullScreen(800, 600, D3DFMT_R5G6B5)), D3D_OK);
    // The channels 0x0F, 0x09 and 0x1F fit neither 5 nor 6 bits exactly, so the loss of precision
    // is visible in the result.
    ASSERT_EQ(lpDev->Clear(0, NULL, D3DCLEAR_TARGET, 0xFF0F091F, 1.0f, 0), D3D_OK);
    ASSERT_EQ(lpDev->Present(NULL, NULL, NULL, NULL), D3D_OK);
    TestkitFrame shown;
    ASSERT_TRUE(testkit_last_frame(shown));
    // The backend receives the 16-bit pixels as they are stored, without a conversion to 32 bits
    // on the way.
    EXPECT_EQ(shown.format, VIDEO_PIXELS_RGB565);
    // 15, 9, 31 truncated to 5/6/5 bits and widened again.
    EXPECT_EQ(shown.at(0, 0), 0x080818u);
}

// A multisampled chain is shown resolved, in a window and in full screen, and the front
// buffer grabs the resolved picture. A white rectangle whose top edge runs through the
// centres of row 5 covers two of the four samples there: half white.
TEST_F(D3d8Test, MultisampledFramesAreShownResolved)
{
    struct Case {
        const char* what;
        bool windowed;
        D3DFORMAT format;
        UINT adapter;
        uint32_t half;                  // row 5 as grabbed, A8R8G8B8
    };
    // Two white samples of four average to 127.5, stored as 128 or 0x80. In 16 bits, red and blue
    // keep 16 and widen to 132 (0x84), while green keeps 32 and widens to 130 (0x82).
    const Case cases[] = {
        {"window, immediate adapter", true, D3DFMT_X8R8G8B8, 1, 0xFF808080u},
        {"full screen, tile adapter", false, D3DFMT_X8R8G8B8, 0, 0xFF808080u},
        // 128 stored in 5/6/5 bits and widened again.
        {"full screen 16-bit, tile adapter", false, D3DFMT_R5G6B5, 0, 0xFF848284u},
        {"full screen 16-bit, immediate adapter", false, D3DFMT_R5G6B5, 1, 0xFF848284u},
    };
    Start();
    for (const Case& c : cases) {
        D3DPRESENT_PARAMETERS pp = c.windowed ? Windowed(c.format) : FullScreen(640, 480, c.format);
        // A multisampled chain is accepted with the discarding swap effect; CreateDevice refuses
        // the copying one.
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
        ASSERT_EQ(Create(pp, c.adapter), D3D_OK) << c.what;
        D3d8TestVertex quad[6];
        // Direct3D 8 puts pixel centres at whole coordinates, so a top edge at 5.0 cuts row 5 in
        // half. Row 4 stays outside and row 6 is covered in full.
        Quad(quad, 0.0f, 5.0f, 20.0f, 20.0f, 0xFFFFFFFF);
        ASSERT_EQ(lpDev->Clear(0, NULL, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        // In Direct3D 8 a vertex format code given here selects fixed-function processing. It must
        // describe D3d8TestVertex, whose size is the stride of the draw call.
        ASSERT_EQ(lpDev->SetVertexShader(kD3d8TestFvf), D3D_OK);
        ASSERT_EQ(lpDev->BeginScene(), D3D_OK);
        ASSERT_EQ(lpDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(D3d8TestVertex)), D3D_OK);
        ASSERT_EQ(lpDev->EndScene(), D3D_OK);
        ASSERT_EQ(lpDev->Present(NULL, NULL, NULL, NULL), D3D_OK);

        // The grabbing surface must match what the front buffer is: the whole desktop for a
        // window, the mode for full screen.
        const int width = c.windowed ? 1024 : 640, height = c.windowed ? 768 : 480;
        // In a desktop grab the client position has to be added to reach the same back buffer
        // pixel. Column 3 lies well inside the rectangle's width of 20.
        const int x = c.windowed ? kWindowX + 3 : 3, y = c.windowed ? kWindowY : 0;
        IDirect3DSurface8* grab = nullptr;
        ASSERT_EQ(lpDev->CreateImageSurface(width, height, D3DFMT_A8R8G8B8, &grab), D3D_OK);
        ASSERT_EQ(lpDev->GetFrontBuffer(grab), D3D_OK);
        // Black above, half in the edge row and white below: the blend is confined to the one row
        // that the edge crosses.
        EXPECT_EQ(testkit_d3d_stored_pixel(grab, x, y + 4), 0xFF000000u) << c.what;
        EXPECT_EQ(testkit_d3d_stored_pixel(grab, x, y + 5), c.half) << c.what;
        EXPECT_EQ(testkit_d3d_stored_pixel(grab, x, y + 6), 0xFFFFFFFFu) << c.what;
        grab->Release();
        IDirect3DSurface8* back = nullptr;
        D3DLOCKED_RECT lr;
        ASSERT_EQ(lpDev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        // A multisampled buffer has several samples for a pixel and no plain layout to hand out,
        // so the lock is refused.
        EXPECT_EQ(back->LockRect(&lr, NULL, 0), D3DERR_INVALIDCALL) << c.what;
        back->Release();
        // The next case may need the same adapter, which carries one full-screen device at a time.
        // The device goes first, then the pointer is cleared for Create.
        lpDev->Release();
        lpDev = nullptr;
    }
}

TEST_F(D3d8Test, FullScreenDeviceIsLostWhileMinimisedAndResettableAfterRestore)
{
    Start();
    ASSERT_EQ(Create(FullScreen(640, 480, D3DFMT_R5G6B5)), D3D_OK);
    EXPECT_EQ(lpDev->TestCooperativeLevel(), D3D_OK);
    ShowWindow(hWnd, SW_MINIMIZE);
    EXPECT_EQ(lpDev->TestCooperativeLevel(), D3DERR_DEVICELOST);
    // A present refused because of the loss shows nothing, and the frame counter must not move.
    const uint32_t presents = testkit_presents();
    EXPECT_EQ(lpDev->Present(NULL, NULL, NULL, NULL), D3DERR_DEVICELOST);
    EXPECT_EQ(testkit_presents(), presents);
    // Rendering calls succeed and do nothing while lost.
    EXPECT_EQ(lpDev->Clear(0, NULL, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
    // The clear to white reported success, yet the pixel still reads 0. The return code of a
    // rendering call does not tell whether the device is lost.
    EXPECT_EQ(BackBufferPixel(0, 0), 0u);
    ShowWindow(hWnd, SW_RESTORE);
    // Restoring the window moves the device from lost to waiting for a reset. Asking twice shows
    // that the question itself does not bring the device back.
    EXPECT_EQ(lpDev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(lpDev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Present reports the device as lost even though TestCooperativeLevel already says it may be
    // reset. A program has to ask the latter to know when to call Reset.
    EXPECT_EQ(lpDev->Present(NULL, NULL, NULL, NULL), D3DERR_DEVICELOST);
}

TEST_F(D3d8Test, FullScreenDeviceIsLostWhenTheApplicationIsDeactivated)
{
    Start();
    ASSERT_EQ(Create(FullScreen(640, 480, D3DFMT_X8R8G8B8)), D3D_OK);
    EXPECT_EQ(lpDev->TestCooperativeLevel(), D3D_OK);
    // The window is not minimised in this test; losing the focus alone takes the device away. The
    // pump after the event lets it be handled before the device is asked.
    testkit_input({VIDEO_EVENT_FOCUS_LOST, 0, false, 0, 0});
    testkit_pump();
    EXPECT_EQ(lpDev->TestCooperativeLevel(), D3DERR_DEVICELOST);
    // Getting the focus back does not revive the device. As after a minimise, it waits for a
    // reset.
    testkit_input({VIDEO_EVENT_FOCUS_GAINED, 0, false, 0, 0});
    testkit_pump();
    EXPECT_EQ(lpDev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
}

TEST_F(D3d8Test, WindowDeviceIsNotLostByMinimising)
{
    Start();
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    // A window device has not taken over the display mode, so it stays usable, and a present to
    // the minimised window still reports success.
    ShowWindow(hWnd, SW_MINIMIZE);
    EXPECT_EQ(lpDev->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(lpDev->Present(NULL, NULL, NULL, NULL), D3D_OK);
}

TEST_F(D3d8Test, InjectedLossAnswersLostForSomeCallsThenNotReset)
{
    Start();
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    // The 2 counts answers of TestCooperativeLevel. The first and second of them are
    // D3DERR_DEVICELOST and the Present between them uses none up, so the change to "not reset"
    // comes with the third.
    testkit_d3d_lose_device(2);
    EXPECT_EQ(lpDev->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(lpDev->Present(NULL, NULL, NULL, NULL), D3DERR_DEVICELOST);
    EXPECT_EQ(lpDev->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(lpDev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(lpDev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // A new device is usable.
    EXPECT_EQ(lpDev->Release(), 0u);
    // The injected loss belonged to the released device and not to the adapter, so a device
    // created now starts out usable.
    lpDev = nullptr;
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    EXPECT_EQ(lpDev->TestCooperativeLevel(), D3D_OK);

    // One call is let through and then one fails, which gives success, the error, success. The
    // injected error does not mark the device as lost, or the third call would not succeed.
    testkit_d3d_fail(MACHINE_D3D_TEST_COOPERATIVE_LEVEL, D3DERR_DRIVERINTERNALERROR, 1, 1);
    EXPECT_EQ(lpDev->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(lpDev->TestCooperativeLevel(), D3DERR_DRIVERINTERNALERROR);
    EXPECT_EQ(lpDev->TestCooperativeLevel(), D3D_OK);
}

TEST_F(D3d8Test, PresentAsksForVerticalSyncAsThePresentationParametersSay)
{
    Start();
    // The copy comes first and the replacement second; the other way round the copy would
    // overwrite RecordFrame. The backend is selected before the first device is created, so the
    // presents below pass through it.
    g_recording = video_backend_headless;
    g_recording.show_frame = RecordFrame;
    video_select(g_recording);
    D3DPRESENT_PARAMETERS copyVsync = Windowed();
    // The vertical sync wish has two sources: the swap effect for a window, the presentation
    // interval for full screen.
    copyVsync.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
    D3DPRESENT_PARAMETERS intervalOne = FullScreen(640, 480, D3DFMT_R5G6B5);
    intervalOne.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    D3DPRESENT_PARAMETERS intervalDefault = FullScreen(640, 480, D3DFMT_R5G6B5);
    // The default interval also waits for the retrace. A program has to ask for immediate
    // presentation to avoid the wait.
    intervalDefault.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    struct Case {
        const char* what;
        D3DPRESENT_PARAMETERS pp;
        bool vsync;
    };
    const Case cases[] = {
        {"window, copy", Windowed(), false},
        {"window, copy with vertical sync", copyVsync, true},
        {"full screen, immediate", FullScreen(640, 480, D3DFMT_R5G6B5), false},
        {"full screen, one retrace", intervalOne, true},
        {"full screen, default interval", intervalDefault, true},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Create(c.pp), D3D_OK) << c.what;
        // Emptied after Create, so a frame shown while the device was being made, or by the
        // previous case, is not counted.
        g_vsyncs.clear();
        ASSERT_EQ(lpDev->Present(NULL, NULL, NULL, NULL), D3D_OK) << c.what;
        // The braces make a list with one element, so this checks two things: one present showed
        // one frame, and that frame carried the expected flag.
        EXPECT_EQ(g_vsyncs, std::vector<bool>{c.vsync}) << c.what;
        EXPECT_EQ(lpDev->Release(), 0u);
        lpDev = nullptr;
    }
}

TEST_F(D3d8Test, ResetRebuildsALostDeviceOnceItsVideoMemoryResourcesAreGone)
{
    Start();
    ASSERT_EQ(Create(FullScreen(640, 480, D3DFMT_R5G6B5)), D3D_OK);
    // The two resources differ in pool. The one in D3DPOOL_DEFAULT blocks a reset until it is
    // released; the managed one may be kept across it.
    IDirect3DVertexBuffer8* vb = nullptr;
    IDirect3DTexture8* managed = nullptr;
    ASSERT_EQ(lpDev->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &vb), D3D_OK);
    ASSERT_EQ(lpDev->CreateTexture(8, 8, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &managed), D3D_OK);
    // Texture and dithering are set away from their starting values, so the checks after the reset
    // can see both put back.
    ASSERT_EQ(lpDev->SetTexture(0, managed), D3D_OK);
    lpDev->SetRenderState(D3DRS_DITHERENABLE, TRUE);

    // Size, format and number of back buffers differ from the first device, so the reset has to
    // rebuild the chain and not just revive it.
    D3DPRESENT_PARAMETERS pp = FullScreen(800, 600, D3DFMT_X8R8G8B8, 2);
    ShowWindow(hWnd, SW_MINIMIZE);
    EXPECT_EQ(lpDev->Reset(&pp), D3DERR_DEVICELOST);          // not yet
    ShowWindow(hWnd, SW_RESTORE);
    ASSERT_EQ(lpDev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(lpDev->Reset(&pp), D3DERR_INVALIDCALL);         // the vertex buffer is still held
    // The refused reset changed nothing: the device still waits, and the same parameters succeed
    // once the buffer is released.
    EXPECT_EQ(lpDev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(vb->Release(), 0u);
    ASSERT_EQ(lpDev->Reset(&pp), D3D_OK);

    EXPECT_EQ(lpDev->TestCooperativeLevel(), D3D_OK);
    D3DDISPLAYMODE mode;
    ASSERT_EQ(lpDev->GetDisplayMode(&mode), D3D_OK);
    EXPECT_EQ(mode.Width, 800u);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    // Starts as TRUE, so FALSE afterwards must come from GetRenderState and not from the initial
    // value.
    DWORD dither = TRUE;
    lpDev->GetRenderState(D3DRS_DITHERENABLE, &dither);
    EXPECT_EQ(dither, DWORD(FALSE));                           // states start again
    IDirect3DBaseTexture8* bound = nullptr;
    ASSERT_EQ(lpDev->GetTexture(0, &bound), D3D_OK);
    // The reset dropped the binding made above. With null returned there is no reference to give
    // back.
    EXPECT_EQ(bound, nullptr);
    // Drawing and presenting again shows that the device really works after the reset. The last
    // pixel, (799, 599), exists only in a picture of the new size.
    ASSERT_EQ(lpDev->Clear(0, NULL, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(lpDev->Present(NULL, NULL, NULL, NULL), D3D_OK);
    TestkitFrame shown;
    ASSERT_TRUE(testkit_last_frame(shown));
    EXPECT_EQ(shown.width, 800);
    EXPECT_EQ(shown.at(799, 599), 0x0000FFu);
    // The managed texture survived, and the device still counts it.
    EXPECT_EQ(managed->Release(), 0u);

    // A reset with parameters CreateDevice would refuse fails and leaves the device lost.
    D3DPRESENT_PARAMETERS bad = FullScreen(700, 500, D3DFMT_X8R8G8B8);
    EXPECT_EQ(lpDev->Reset(&bad), D3DERR_INVALIDCALL);
    EXPECT_EQ(lpDev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    D3DPRESENT_PARAMETERS window = Windowed();
    // The failed reset does not end the device: good parameters still bring it back, even as a
    // window device after full screen.
    ASSERT_EQ(lpDev->Reset(&window), D3D_OK);
    ASSERT_EQ(lpD3D->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1024u);                             // the desktop again
}

// Every top-level window hears of each change of what the screen shows, with the new depth
// and size; a device whose mode is the desktop's, or a window device, changes nothing.
TEST_F(D3d8Test, ModeChangesAreAnnouncedToEveryTopLevelWindow)
{
    Start();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = testkit_recording_wndproc;
    wc.lpszClassName = "DisplayChangeListener";
    RegisterClassA(&wc);
    // A popup without a parent is a top-level window, and its window procedure records the
    // messages it receives.
    HWND listener = CreateWindowExA(0, "DisplayChangeListener", "", WS_POPUP, 0, 0, 8, 8, NULL,
                                    NULL, NULL, NULL);
    ASSERT_NE(listener, (HWND)NULL);
    // The fields follow WM_DISPLAYCHANGE: bits per pixel in wParam, width in the low word and
    // height in the high word of lParam.
    struct Change {
        WPARAM bitsPerPixel;
        int width, height;
    };
    // Picks the display changes out of the record and then empties it, so a step sees just the
    // messages since the step before. Calling it twice in a row would lose nothing but find
    // nothing new.
    auto changes = [] {
        std::vector<Change> seen;
        for (const TestkitMessage& m : testkit_recorded_messages())
            if (m.message == WM_DISPLAYCHANGE)
                seen.push_back({m.wParam, LOWORD(m.lParam), HIWORD(m.lParam)});
        testkit_clear_recorded();
        return seen;
    };
    auto expect = [&changes](std::vector<Change> want, const char* step) {
        const std::vector<Change> seen = changes();
        // In a lambda, ASSERT_EQ leaves the lambda and not the test. That is enough to keep the
        // loop from indexing past a shorter list, and later steps still run.
        ASSERT_EQ(seen.size(), want.size()) << step;
        for (size_t i = 0; i < want.size(); i++) {
            EXPECT_EQ(seen[i].bitsPerPixel, want[i].bitsPerPixel) << step;
            EXPECT_EQ(seen[i].width, want[i].width) << step;
            EXPECT_EQ(seen[i].height, want[i].height) << step;
        }
    };
    // Creating the windows has already sent messages. They are thrown away so the first step
    // starts with an empty record.
    testkit_clear_recorded();

    ASSERT_EQ(Create(Windowed()), D3D_OK);
    EXPECT_EQ(lpDev->Release(), 0u);
    lpDev = nullptr;
    expect({}, "window device");

    // The mode has the desktop's size and format, so the screen does not change and no message is
    // due at creation or at release.
    ASSERT_EQ(Create(FullScreen(1024, 768, D3DFMT_X8R8G8B8)), D3D_OK);
    EXPECT_EQ(lpDev->Release(), 0u);
    lpDev = nullptr;
    expect({}, "full screen in the desktop's own mode");

    ASSERT_EQ(Create(FullScreen(800, 600, D3DFMT_R5G6B5)), D3D_OK);
    // R5G6B5 counts as 16 bits per pixel. The list must hold one entry, so a change announced
    // twice would fail here too.
    expect({{16, 800, 600}}, "full screen 800x600x16");
    D3DPRESENT_PARAMETERS pp = FullScreen(640, 480, D3DFMT_X8R8G8B8);
    ASSERT_EQ(lpDev->Reset(&pp), D3D_OK);
    // Going from 800x600 straight to 640x480 gives one message. A stop at the desktop mode in
    // between would show up as a second one.
    expect({{32, 640, 480}}, "reset to another mode");
    // The device already runs in this mode, so the reset succeeds without an announcement.
    ASSERT_EQ(lpDev->Reset(&pp), D3D_OK);
    expect({}, "reset to the same mode");
    pp = Windowed();
    ASSERT_EQ(lpDev->Reset(&pp), D3D_OK);
    // A window device uses the desktop's mode, so the reset itself puts 1024x768 at 32 bits back
    // and announces it.
    expect({{32, 1024, 768}}, "reset to a window");
    pp = FullScreen(640, 480, D3DFMT_R5G6B5);
    ASSERT_EQ(lpDev->Reset(&pp), D3D_OK);
    expect({{16, 640, 480}}, "reset to full screen");
    // The device is in full screen again at this point, so destroying it restores the desktop, and
    // that change is announced like the others.
    EXPECT_EQ(lpDev->Release(), 0u);
    lpDev = nullptr;
    expect({{32, 1024, 768}}, "the desktop restored at release");
}
