/*
 * Drives the shell inside the test's own process by wrapping the testkit and WinMain.
 * StartShellPlatform() has to come first; AtFrame() then registers actions, and RunShell() returns
 * only when WinMain does, so whatever needs the live window must run from such an action.
 * EnumerateAdapters() is the shorter route for tests that need only the adapter table, which
 * ModeIndex() searches.
 */
#include "tests/shell/shell_fixture.h"

#include <algorithm>
#include <map>

namespace {

char g_testInstance;    // its address is the instance handle given to WinMain

std::map<int, std::vector<std::function<void()>>>& FrameActions()
{
    static std::map<int, std::vector<std::function<void()>>> actions;
    return actions;
}

}  // namespace

Machine ShellMachine(uint32_t dwWidth, uint32_t dwHeight, uint32_t dwBPP)
{
    return machine_default(dwWidth, dwHeight, dwBPP);
}

void StartShellPlatform(const Machine& model, std::vector<std::string> options, bool bRealClock)
{
    if (!bRealClock)
        options.insert(options.begin(), "--frame-time=16");
    std::string error;
    ASSERT_TRUE(testkit_start_platform(model, options, &error)) << error;
}

int RunShell(const char* szCommandLine)
{
    // WinMain takes a writable line, so the text is copied, with + 1 for its terminator.
    std::vector<char> line(szCommandLine, szCommandLine + strlen(szCommandLine) + 1);
    return WinMain(reinterpret_cast<HINSTANCE>(&g_testInstance), NULL, line.data(), SW_SHOW);
}

void AtFrame(int nFrame, std::function<void()> fn)
{
    FrameActions()[nFrame].push_back(std::move(fn));
    // The frame is looked up when the handler runs, so setting it again on each call loses
    // nothing. An action must not add another for its own frame: push_back could invalidate the
    // loop below.
    testApp().onRenderScene = [](int n) {
        auto it = FrameActions().find(n);
        if (it == FrameActions().end())
            return;
        for (auto& action : it->second)
            action();
    };
}

void PostCommand(UINT nId)
{
    PostMessageA(D3DFE.hWnd, WM_COMMAND, MAKEWPARAM(nId, 0), 0);
}

std::string DebugText()
{
    return testkit_debug_text();
}

bool HasLine(const std::string& szLine)
{
    std::vector<std::string> lines = testkit_debug_lines();
    return std::find(lines.begin(), lines.end(), szLine) != lines.end();
}

std::string LastDebugLine()
{
    std::vector<std::string> lines = testkit_debug_lines();
    return lines.empty() ? "" : lines.back();
}

std::vector<TestkitMessageBox> MessageBoxes()
{
    return testkit_message_boxes();
}

void EnumerateAdapters()
{
    D3DFE.lpD3D8 = Direct3DCreate8(D3DFE_SDK_VERSION);
    ASSERT_NE(D3DFE.lpD3D8, nullptr);
    ASSERT_TRUE(D3DFEGetDirect3DConfig());
    D3DFE.nAdapter = 0;
    D3DFE.nMode = Adapter[0].nDefaultMode;
}

int ModeIndex(UINT nWidth, UINT nHeight, UINT nBPP)
{
    int nMode = D3DFEFindMode(0, (int)nWidth, (int)nHeight, (int)nBPP);
    EXPECT_NE(nMode, -1) << nWidth << "x" << nHeight << "x" << nBPP << " is not listed";
    return nMode;
}
