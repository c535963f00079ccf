// Helpers for the demonstration's tests: run the real demonstration on the shell,
// headless on a display model with a virtual clock, act once a number of frames has been
// presented, and build a device of its own for tests of single callbacks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "d3d/d3d.h"
#include "demo/lumavane.h"
#include "testkit/testkit.h"

// Starts the platform headless on `model` with a virtual clock of 16 ms per frame, plus
// further platform options such as "--input=5:F2".
void StartDemoPlatform(const std::vector<std::string>& options = {},
                       const Machine& model = machine_default(1024, 768, 32));

// Runs the shell's entry point, and so the demonstration, with this command line;
// returns WinMain's result.
int RunDemo(const char* szCommandLine);

// Runs fn once `nFrames` frames have been presented, before the next one is drawn.
void AfterFrames(int nFrames, std::function<void()> fn);

// OutputDebugStringA calls whose text contains `text`.
int CountDebugLines(const std::string& text);

// A window of the given client size and a windowed device on it (back buffer of the
// desktop's format), on the started platform; released by ReleaseOwnDevice.
struct OwnDevice {
    IDirect3D8* lpD3D8 = nullptr;
    IDirect3DDevice8* lpDev8 = nullptr;
};
OwnDevice CreateOwnDevice(int nWidth, int nHeight, UINT nAdapter = 0);
void ReleaseOwnDevice(OwnDevice& device);
