// Helpers for the shell's tests: start the platform on a display model, run the shell's
// entry point with the test application, act at given frames, and read what came out.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "d3d/d3d.h"
#include "menus/menus.h"
#include "testkit/testkit.h"
#include "tests/support/test_application.h"

// The default machine for a desktop of this size and depth.
Machine ShellMachine(uint32_t dwWidth = 1024, uint32_t dwHeight = 768, uint32_t dwBPP = 32);

// Starts the platform headless on `model`, with a virtual clock of 16 ms per frame
// (unless bRealClock) and any further platform options.
void StartShellPlatform(const Machine& model, std::vector<std::string> options = {},
                        bool bRealClock = false);

// Runs the shell's entry point with this command line; returns its result.
int RunShell(const char* szCommandLine);

// Runs fn from RenderScene call `nFrame` (0-based), after the scene was drawn.
void AtFrame(int nFrame, std::function<void()> fn);

// Posts a WM_COMMAND with this id to the shell window.
void PostCommand(UINT nId);

// Everything written to the debugger output.
std::string DebugText();

// Whether one OutputDebugStringA call wrote exactly this text.
bool HasLine(const std::string& szLine);

// The text of the last OutputDebugStringA call ("" before the first).
std::string LastDebugLine();

// The message boxes shown so far.
std::vector<TestkitMessageBox> MessageBoxes();

// Creates the Direct3D object and takes the inventory of the machine, as start-up does,
// for tests of functions that read the adapter table.
void EnumerateAdapters();

// Index in adapter 0's mode list of this size and depth; fails the test when missing.
int ModeIndex(UINT nWidth, UINT nHeight, UINT nBPP);
