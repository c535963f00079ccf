// A test application for the shell: the six callbacks, whose behaviour each test sets
// through testApp() before it runs WinMain, and which record what the shell asked of
// them. Shared by every test executable that runs the shell.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/shell.h"

// Command ids of the test application's menu: the File pop-up holds one entry, the
// "&Scene" pop-up two. The accelerator table maps F7 and Shift+F7 to the Scene entries.
#define IDM_TESTAPP_FILE_ENTRY   40001
#define IDM_TESTAPP_SCENE_ONE    40002
#define IDM_TESTAPP_SCENE_TWO    40003

// One TervaneConfigure call made from SetupApplication. pszKey NULL is the general form
// with no title; a key or title is passed as given.
struct TestConfigureCall {
    const char* pszKey;         // key, title or NULL
    DWORD_PTR   dwValue;        // preference bits or the key's value
    bool        bMenu;          // pass the test menu (File + Scene pop-ups)
    bool        bAccel;         // pass the test accelerator table
    bool        bIcon;          // pass an icon handle
};

// A TervaneReinitialise call made from RenderScene at a given frame.
struct TestReinitialise {
    int nFrame;                 // RenderScene call (0-based) that makes it
    int nArgs[11];              // the eleven parameters, in order
};

struct TestApplication {
    // Behaviour, set by the test before WinMain.
    std::vector<TestConfigureCall> configure;     // made in order from SetupApplication
    int  nFailInitViewCall = 0;                   // InitView call (1-based) returning 0; 0 none
    int  nFailRenderSceneCall = -1;               // RenderScene call (0-based) returning 0; -1 none
    std::vector<TestReinitialise> reinitialise;   // TervaneReinitialise calls
    std::function<void(int nFrame)> onRenderScene;                     // extra work per frame
    std::function<void(HWND, UINT, WPARAM, LPARAM)> onMessage;         // extra work per message

    // What the shell did, recorded by the callbacks.
    std::vector<std::string> events;      // "SetupApplication", "InitView WxH", "RenderScene",
                                          // "FreeView", "ShutdownApplication", "Reinitialise=R"
    std::vector<UINT> messages;           // every message given to ApplicationMessage
    int  nMessagesBeforeSetup = 0;        // ApplicationMessage calls before SetupApplication
    std::string setupCommandLine;         // text SetupApplication received
    HINSTANCE hSetupInstance = NULL;
    HWND      hSetupWnd = NULL;
    int  nRenderSceneCalls = 0;
    int  nInitViewCalls = 0;
    HMENU  hMenu = NULL;                  // the menu and accelerators handed to the shell
    HACCEL hAccel = NULL;
};

TestApplication& testApp();

// The events recorded, without the per-frame "RenderScene" entries repeated: a run of
// them collapses into one, so call orders can be compared as short lists.
std::vector<std::string> testAppEventsCollapsed();
