// A shell on a chosen display model, set up as the entry point leaves it just before
// validation: defaults, measured desktop, a hidden window, the Direct3D object, the
// adapter table and the start values. Tests then call the device-management and menu
// functions directly and look at the results through the platform test kit.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3d/d3d.h"
#include "machine.h"
#include "menus/menus.h"
#include "testkit/testkit.h"
#include "tests/support/test_application.h"

// Counts occurrences of a text in the debugger output.
inline int CountOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

// A desktop of the given size and depth with the default mode list, and the default
// adapters (0: tile renderer with a pure device, 1: immediate renderer without).
inline Machine DefaultModel(uint32_t width = 1024, uint32_t height = 768, uint32_t bpp = 32)
{
    return machine_default(width, height, bpp);
}

class ShellTest : public ::testing::Test {
protected:
    Machine model = DefaultModel();

    // Starts the platform on `model` and brings the shell to the point before validation.
    void Start(const std::vector<std::string>& options = {})
    {
        ASSERT_TRUE(testkit_start_platform(model, options));
        D3DFESetDefaults();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "ShellTestClass";
        RegisterClassA(&wc);
        D3DFE.dwWindowStyle = 0x80CE0000;
        D3DFE.dwDesktopWidth = (DWORD)GetSystemMetrics(SM_CXSCREEN);
        D3DFE.dwDesktopHeight = (DWORD)GetSystemMetrics(SM_CYSCREEN);
        HDC hdc = GetDC(NULL);
        D3DFE.dwDesktopBPP = (DWORD)GetDeviceCaps(hdc, BITSPIXEL);
        ReleaseDC(NULL, hdc);
        D3DFE.dwMaxWindowWidth = D3DFE.dwDesktopWidth;
        D3DFE.dwMaxWindowHeight = (DWORD)(D3DFE.dwDesktopHeight * 0.8f);
        D3DFEComputeWindowRect();
        D3DFE.hWnd = CreateWindowExA(0, "ShellTestClass", "Tervane", D3DFE.dwWindowStyle,
                                     D3DFE.nWindowRectX, D3DFE.nWindowRectY,
                                     D3DFE.nWindowRectWidth, D3DFE.nWindowRectHeight, NULL, NULL,
                                     NULL, NULL);
        ASSERT_NE(D3DFE.hWnd, (HWND)NULL);
        D3DFE.lpD3D8 = Direct3DCreate8(220);
        ASSERT_NE(D3DFE.lpD3D8, nullptr);
        ASSERT_EQ(D3DFEGetDirect3DConfig(), 1);
        D3DFE.nAdapter = 0;
        D3DFE.bFullScreen = 0;
        D3DFE.nMode = Adapter[0].nDefaultMode;
        D3DFE.bVSync = 1;
        D3DFE.dwDepthFormat = D3DFMT_D16;
        D3DFE.dwBackBufferCount = 1;
        D3DFE.dwDeviceType = D3DDEVTYPE_HAL;
        D3DFE.bHardwareTnL = Adapter[0].D3DHALCaps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    }

    // D3DFEInitialiseDirect3D with the rendering variables as they stand.
    int Initialise()
    {
        return D3DFEInitialiseDirect3D(D3DFE.nAdapter, D3DFE.bFullScreen, D3DFE.nMode,
                                       D3DFE.dwMultiSampleType, D3DFE.bZBuffer,
                                       D3DFE.dwBackBufferCount, D3DFE.dwDeviceType,
                                       D3DFE.bHardwareTnL, D3DFE.dwDepthFormat);
    }

    // D3DFECheckRenderingVariables on the shell's own fields.
    int Validate(BOOL bModeChosen = 0)
    {
        return D3DFECheckRenderingVariables(&D3DFE.nAdapter, &D3DFE.bFullScreen, &D3DFE.nMode,
                                            &D3DFE.dwMultiSampleType, &D3DFE.bZBuffer,
                                            &D3DFE.dwDepthFormat, &D3DFE.dwBackBufferCount,
                                            &D3DFE.dwDeviceType, &D3DFE.bHardwareTnL,
                                            bModeChosen);
    }

    // Index of a mode of an adapter by size and exact format; fails the test when absent.
    static int ModeIndex(int nAdapter, UINT width, UINT height, D3DFORMAT format)
    {
        for (int k = 0; k < Adapter[nAdapter].nNumberOfModes; k++) {
            const DisplayMode& m = Adapter[nAdapter].Mode[k];
            if (m.Width == width && m.Height == height && m.Format == format)
                return k;
        }
        ADD_FAILURE() << "no mode " << width << "x" << height << " format " << format;
        return -1;
    }

    static std::vector<std::string> BoxTexts()
    {
        std::vector<std::string> texts;
        for (const TestkitMessageBox& box : testkit_message_boxes())
            texts.push_back(box.text);
        return texts;
    }
};
