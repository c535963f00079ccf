/*
 * Scripted implementation of the shell's callbacks, driven by one shared record. A test fills in
 * that record before the shell starts; the callbacks read their behaviour from it and write
 * events, messages, counts and handles back into it. Event order is the main evidence, so each
 * entry is pushed at the moment its callback runs.
 */
#include "tests/support/test_application.h"

#include "d3d/d3d.h"

TestApplication& testApp()
{
    // Nothing here resets the object, so counts and events from one run carry over into a second
    // run in the same process.
    static TestApplication app;
    return app;
}

std::vector<std::string> testAppEventsCollapsed()
{
    std::vector<std::string> out;
    for (const std::string& e : testApp().events) {
        // Only adjacent repeats are dropped: RenderScene, RenderScene, FreeView, RenderScene gives
        // three entries.
        if (e == "RenderScene" && !out.empty() && out.back() == "RenderScene")
            continue;
        out.push_back(e);
    }
    return out;
}

static HMENU testAppBuildMenu()
{
    HMENU hMenu = CreateMenu();
    HMENU hFile = CreatePopupMenu();
    AppendMenuA(hFile, MF_STRING, IDM_TESTAPP_FILE_ENTRY, "&Test entry");
    HMENU hScene = CreatePopupMenu();
    // Text after the tab is display only; the key itself works through the accelerator table.
    AppendMenuA(hScene, MF_STRING, IDM_TESTAPP_SCENE_ONE, "Scene &one\tF7");
    AppendMenuA(hScene, MF_STRING, IDM_TESTAPP_SCENE_TWO, "Scene &two\tShift+F7");
    AppendMenuA(hMenu, MF_POPUP, (UINT_PTR)hFile, "&File");
    AppendMenuA(hMenu, MF_POPUP, (UINT_PTR)hScene, "&Scene");
    return hMenu;
}

static HACCEL testAppBuildAccel()
{
    ACCEL table[2] = {
        { FVIRTKEY, VK_F7, IDM_TESTAPP_SCENE_ONE },
        { FVIRTKEY | FSHIFT, VK_F7, IDM_TESTAPP_SCENE_TWO },
    };
    return CreateAcceleratorTableA(table, 2);
}

void SetupApplication(HINSTANCE hInstance, HWND hWnd, char* pszCommandLine)
{
    TestApplication& app = testApp();
    app.events.push_back("SetupApplication");
    app.hSetupInstance = hInstance;
    app.hSetupWnd = hWnd;
    app.setupCommandLine = pszCommandLine ? pszCommandLine : "";
    // With several menu or accelerator entries, the record keeps just the last handles built.
    for (const TestConfigureCall& c : app.configure) {
        HMENU hMenu = NULL;
        HACCEL hAccel = NULL;
        if (c.bMenu)
            hMenu = app.hMenu = testAppBuildMenu();
        if (c.bAccel)
            hAccel = app.hAccel = testAppBuildAccel();
        HICON hIcon = c.bIcon ? LoadIconA(NULL, IDI_APPLICATION) : NULL;
        TervaneConfigure(c.pszKey, hMenu, hAccel, hIcon, c.dwValue);
    }
}

void ShutdownApplication(void)
{
    testApp().events.push_back("ShutdownApplication");
}

void ApplicationMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    TestApplication& app = testApp();
    app.messages.push_back(uMsg);
    // SetupApplication pushes its event first, so an empty list means setup has not begun.
    if (app.events.empty())
        app.nMessagesBeforeSetup++;
    if (app.onMessage)
        app.onMessage(hWnd, uMsg, wParam, lParam);
}

BOOL InitView(IDirect3D8*, IDirect3DDevice8*, DWORD dwWidth, DWORD dwHeight)
{
    TestApplication& app = testApp();
    app.nInitViewCalls++;
    app.events.push_back("InitView " + std::to_string(dwWidth) + "x" + std::to_string(dwHeight));
    // The count is already incremented, so calls number from 1 and the default 0 matches none.
    return app.nInitViewCalls == app.nFailInitViewCall ? 0 : 1;
}

void FreeView(void)
{
    testApp().events.push_back("FreeView");
}

BOOL RenderScene(IDirect3DDevice8* lpDev8)
{
    TestApplication& app = testApp();
    int nFrame = app.nRenderSceneCalls++;
    app.events.push_back("RenderScene");
    // A failing frame is still counted and recorded, but draws nothing and skips its reinitialise
    // calls and hook.
    if (nFrame == app.nFailRenderSceneCall)
        return 0;
    lpDev8->BeginScene();
    lpDev8->EndScene();
    for (const TestReinitialise& r : app.reinitialise) {
        if (r.nFrame != nFrame)
            continue;
        const int* a = r.nArgs;
        int nResult = TervaneReinitialise(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8],
                                          a[9], a[10]);
        // Pushed after the call returns, so events recorded during it come first.
        app.events.push_back("Reinitialise=" + std::to_string(nResult));
    }
    if (app.onRenderScene)
        app.onRenderScene(nFrame);
    return 1;
}
