/*
 * Starts the simulated platform, runs the real WinMain on it and lets tests act at chosen frames.
 * Actions are queued by frame count before the run; a timer dispatched by the program's own
 * message loop then runs them on its thread. Tests of single callbacks skip WinMain and build a
 * window and device directly, once the platform has started.
 */
#include "tests/demo/demo_fixture.h"

#include <cstring>
#include <map>

namespace {

char g_demoInstance;  // its address is the instance handle given to WinMain

std::multimap<int, std::function<void()>>& FrameActions()
{
    static std::multimap<int, std::function<void()>> actions;
    return actions;
}

// A thread timer shorter than a frame of the virtual clock comes due between every two
// frames, when the shell's loop finds its queue empty.
void CALLBACK DemoFrameTimer(HWND, UINT, UINT_PTR, DWORD)
{
    auto& actions = FrameActions();
    const int nPresented = (int)testkit_presents();
    // Counts already passed also match, so an action for frame 8 first seen at 9 still runs; equal
    // counts run in the order queued.
    while (!actions.empty() && actions.begin()->first <= nPresented) {
        std::function<void()> fn = std::move(actions.begin()->second);
        // Moved out and erased before the call, so the action may itself queue others.
        actions.erase(actions.begin());
        fn();
    }
}

}  // namespace

void StartDemoPlatform(const std::vector<std::string>& options, const Machine& model)
{
    std::vector<std::string> all = {"--frame-time=16"};
    all.insert(all.end(), options.begin(), options.end());
    std::string error;
    // ASSERT returns from this function only; the caller carries on after a failure.
    ASSERT_TRUE(testkit_start_platform(model, all, &error)) << error;
}

int RunDemo(const char* szCommandLine)
{
    // Without an action queued by now, no timer runs.
    if (!FrameActions().empty())
        SetTimer(NULL, 0, 10, DemoFrameTimer);
    // WinMain takes a writable string, hence the copy, terminating null included.
    std::vector<char> line(szCommandLine, szCommandLine + strlen(szCommandLine) + 1);
    return WinMain(reinterpret_cast<HINSTANCE>(&g_demoInstance), NULL, line.data(), SW_SHOW);
}

void AfterFrames(int nFrames, std::function<void()> fn)
{
    FrameActions().emplace(nFrames, std::move(fn));
}

int CountDebugLines(const std::string& text)
{
    int n = 0;
    // Adds 1 per matching line, however often the text occurs in it.
    for (const std::string& line : testkit_debug_lines())
        n += line.find(text) != std::string::npos;
    return n;
}

OwnDevice CreateOwnDevice(int nWidth, int nHeight, UINT nAdapter)
{
    OwnDevice device;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "DemoTestClass";
    RegisterClassA(&wc);
    RECT rc = {0, 0, nWidth, nHeight};
    // Grows the rectangle by the frame, so left and top can turn negative and the window size is
    // taken from differences.
    AdjustWindowRect(&rc, WS_OVERLAPPEDWINDOW, FALSE);
    HWND hWnd = CreateWindowExA(0, "DemoTestClass", "Lumavane test", WS_OVERLAPPEDWINDOW, 0, 0,
                                rc.right - rc.left, rc.bottom - rc.top, NULL, NULL, NULL, NULL);
    EXPECT_NE(hWnd, (HWND)NULL);
    ShowWindow(hWnd, SW_SHOW);
    device.lpD3D8 = Direct3DCreate8(D3DFE_SDK_VERSION);
    EXPECT_NE(device.lpD3D8, nullptr);
    if (!device.lpD3D8)
        return device;
    D3DDISPLAYMODE desktop;
    device.lpD3D8->GetAdapterDisplayMode(nAdapter, &desktop);
    D3DPRESENT_PARAMETERS params = {};
    params.BackBufferWidth = (UINT)nWidth;
    params.BackBufferHeight = (UINT)nHeight;
    params.BackBufferFormat = desktop.Format;
    params.BackBufferCount = 1;
    // The copy swap effect permits only one back buffer.
    params.SwapEffect = D3DSWAPEFFECT_COPY;
    params.hDeviceWindow = hWnd;
    params.Windowed = TRUE;
    EXPECT_EQ(device.lpD3D8->CreateDevice(nAdapter, D3DDEVTYPE_HAL, hWnd,
                                          D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                                          &device.lpDev8),
              D3D_OK);
    return device;
}

void ReleaseOwnDevice(OwnDevice& device)
{
    if (device.lpDev8)
        device.lpDev8->Release();
    if (device.lpD3D8)
        device.lpD3D8->Release();
    // Clears the pointers, so a second release does nothing.
    device = OwnDevice();
}
