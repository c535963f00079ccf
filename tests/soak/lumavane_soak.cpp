// Soak: the demonstration run headless for many frames on a virtual clock of 1 ms per
// frame, while a schedule of steps cycles the pages, the help window, pause, the depth
// buffer, clearing, vertical sync, window and full screen, captures, the 3D menus hidden
// and shown, and choices of buffering, adapter, device type and mode through the 3D
// menus, by keys (Alt, arrows, Enter) and by clicks on the bar and its columns.
//
//   lumavane_soak [--frames=N] [--sample=N] [--warmup=N] [--growth-kb=N]
//
// Every `sample` frames it records the resident set size. It fails when a step did not
// take effect, when the Direct3D objects or text windows alive at the start of a cycle
// differ from those at the second cycle's, when the resident set grows by more than
// `growth-kb` from the end of the warm-up to the end, or when the program did not end
// normally. It prints the series of samples either way.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "d3d/d3d.h"
#include "demo/lumavane.h"
#include "menus/menu3d_internal.h"
#include "testkit/testkit.h"
#include "text/glyphon_internal.h"

namespace {

// [SECTION] Settings and results

struct SoakSettings {
    int nFrames = 100000;
    int nSampleEvery = 1000;        // frames between two samples of the resident set
    int nWarmup = 10000;            // frames before the resident set must stay flat
    long nGrowthKb = 256;           // allowed growth after the warm-up
};

constexpr int kStepFrames = 25;     // frames between two steps of the schedule
const char kCaptureName[] = "Screen0000.bmp";

struct Sample {
    int nFrame;
    long nRssKb;
};

SoakSettings g_settings;
std::vector<Sample> g_samples;
int g_failures = 0;
int g_nextStep = 0;                 // index into the schedule, counted over all cycles
int g_nextStepFrame = kStepFrames;
int g_nextSampleFrame = 0;
bool g_ending = false;
int g_liveObjectsAtCycleStart = 0;    // at the second cycle's start
int g_windowsAtCycleStart = 0;

void Fail(const std::string& what)
{
    if (g_failures++ < 20)
        std::fprintf(stderr, "soak: frame %u: %s\n", testkit_presents(), what.c_str());
}

long ResidentKb()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    long nKb = -1;
    char szLine[256];
    while (status && std::fgets(szLine, sizeof szLine, status))
        if (std::sscanf(szLine, "VmRSS: %ld kB", &nKb) == 1)
            break;
    if (status)
        std::fclose(status);
    return nKb;
}

int WindowsInUse()
{
    int n = 0;
    for (const TextWindow& win : TextWindows)
        n += (win.dwFlags & GLYPHON_WF_IN_USE) != 0;
    return n;
}

// [SECTION] Driving the 3D menus

// Where a command sits in the 3D menus: a title and an item of its column.
struct MenuPlace {
    int nMenu = -1;
    int nItem = -1;
};

MenuPlace FindCommand(DWORD dwCommand)
{
    for (int m = 0; m < nMenus3D; m++)
        for (int i = 0; i < pnMenuItems3D[m]; i++)
            if (pMenus3D[m].pItems[i].dwCommand == dwCommand)
                return {m, i};
    return {};
}

// Mouse positions in client pixels of text-unit positions, as the shell maps them back.
int PixelX(float fUnits)
{
    DWORD dwWidth, dwHeight;
    D3DFERenderSize(&dwWidth, &dwHeight);
    RECT rc;
    GetClientRect(D3DFE.hWnd, &rc);
    return int(fUnits * rc.right / (dwWidth * 0.15625f));
}

int PixelY(float fUnits)
{
    DWORD dwWidth, dwHeight;
    D3DFERenderSize(&dwWidth, &dwHeight);
    RECT rc;
    GetClientRect(D3DFE.hWnd, &rc);
    return int(fUnits * rc.bottom / (dwHeight * 0.20833333f));
}

void Click(int x, int y)
{
    testkit_mouse(VIDEO_EVENT_MOUSE_MOVE, x, y);
    testkit_mouse(VIDEO_EVENT_MOUSE_DOWN, x, y);
    testkit_mouse(VIDEO_EVENT_MOUSE_UP, x, y);
}

// A click on the command's title opens its column; a click on its row chooses it.
bool ChooseByMouse(DWORD dwCommand)
{
    const MenuPlace place = FindCommand(dwCommand);
    if (place.nMenu < 0)
        return false;
    const Menu3D& menu = pMenus3D[place.nMenu];
    const float fLeft = D3DFE3DTitleLeft(place.nMenu);
    Click(PixelX(fLeft + menu.fTitleWidth / 2), PixelY(MENU3D_ROW_HEIGHT / 2));
    const float fRowTop = D3DFE3DRowTop(&menu, place.nItem, MENU3D_COLUMN_TOP);
    Click(PixelX(fLeft + menu.fItemWidth / 2), PixelY(fRowTop + MENU3D_ROW_HEIGHT / 2));
    return true;
}

// Alt opens the bar on its first title; Right walks the titles (the shell's menus have
// no sub-menus), Down the items, Enter chooses. The keys are queued at once and handled
// in order, as a user typing ahead.
bool ChooseByKeys(DWORD dwCommand)
{
    const MenuPlace place = FindCommand(dwCommand);
    if (place.nMenu < 0)
        return false;
    testkit_key(VK_MENU);
    for (int m = 0; m < place.nMenu; m++)
        testkit_key(VK_RIGHT);
    for (int i = 0; i < place.nItem; i++)
        testkit_key(VK_DOWN);
    testkit_key(VK_RETURN);
    return true;
}

// [SECTION] The schedule

// One step: what to do, and what must hold once the program has handled it (checked
// just before the next step).
struct Step {
    const char* szName;
    std::function<void()> act;
    std::function<bool()> holds;
};

bool CaptureWritten()
{
    struct stat st;
    if (stat(kCaptureName, &st) != 0)
        return false;
    std::remove(kCaptureName);      // so every capture writes the same name again
    return st.st_size > 54;
}

// Bits per pixel of what is drawn: the mode's in full screen, the desktop's in a window.
int CurrentBPP()
{
    const DisplayMode* pMode = D3DFECurrentMode();
    return D3DFE.bFullScreen && pMode ? D3DFEFormatBitDepth(pMode->Format)
                                      : int(D3DFE.dwDesktopBPP);
}

int ModeWithDepth(int nBPP)
{
    DWORD dwWidth, dwHeight;
    D3DFERenderSize(&dwWidth, &dwHeight);
    return D3DFEFindMode(0, int(dwWidth), int(dwHeight), nBPP);
}

std::vector<Step> Schedule()
{
    auto key = [](UINT vk) { return [vk] { testkit_key(vk); }; };
    auto page = [](int n) { return [n] { return nPage == n; }; };
    auto keys = [](DWORD id) {
        return [id] {
            if (!ChooseByKeys(id))
                Fail("command " + std::to_string(id) + " is not in the 3D menus");
        };
    };
    auto mouse = [](DWORD id) {
        return [id] {
            if (!ChooseByMouse(id))
                Fail("command " + std::to_string(id) + " is not in the 3D menus");
        };
    };
    return {
        {"F2 to page 1", key(VK_F2), page(1)},
        {"F2 to page 2 at 32 bits", key(VK_F2), [] { return nPage == 2 && CurrentBPP() == 32; }},
        // A window shows the desktop's 32 bits, which only page 2 asks for.
        {"Alt+Enter to a window", [] { testkit_alt_key(VK_RETURN); }, [] { return !D3DFE.bFullScreen; }},
        {"Alt+Enter to full screen", [] { testkit_alt_key(VK_RETURN); }, [] { return D3DFE.bFullScreen == 1; }},
        {"F1 to page 1 at 16 bits", key(VK_F1), [] { return nPage == 1 && CurrentBPP() == 16; }},
        {"F1 to page 0", key(VK_F1), page(0)},
        {"F3 hides the help", key(VK_F3), [] { return !bShowHelp; }},
        {"F3 shows the help", key(VK_F3), [] { return bShowHelp; }},
        // A switch of depth drops the depth buffer.
        {"F5 adds the depth buffer", key(VK_F5), [] { return D3DFE.bZBuffer == 1; }},
        {"F5 removes it", key(VK_F5), [] { return D3DFE.bZBuffer == 0; }},
        {"F6 leaves clearing off, as the demonstration locks it", key(VK_F6), [] { return D3DFE.bClear == 0; }},
        {"F4 vertical sync off", key(VK_F4), [] { return D3DFE.bVSync == 0; }},
        {"F4 vertical sync on", key(VK_F4), [] { return D3DFE.bVSync == 1; }},
        {"F12 captures", key(VK_F12), CaptureWritten},
        {"Space pauses", key(VK_SPACE), [] { return (dwDemoFlags & LUMAVANE_FLAG_PAUSED) != 0; }},
        {"Enter continues", key(VK_RETURN), [] { return (dwDemoFlags & LUMAVANE_FLAG_PAUSED) == 0; }},
        {"Tab writes the statistics", key(VK_TAB), nullptr},
        {"F9 hides the 3D menus", key(VK_F9), [] { return !bMenus3DVisible; }},
        {"F9 shows them", key(VK_F9), [] { return bMenus3DVisible == 1; }},
        {"keys: double buffering", keys(IDM_DOUBLE_BUFFER), [] { return D3DFE.dwBackBufferCount == 1; }},
        {"clicks: triple buffering", mouse(IDM_TRIPLE_BUFFER), [] { return D3DFE.dwBackBufferCount == 2; }},
        {"keys: the immediate renderer", keys(IDM_ADAPTER_FIRST + 1), [] { return D3DFE.nAdapter == 1; }},
        {"clicks: the tile renderer", mouse(IDM_ADAPTER_FIRST), [] { return D3DFE.nAdapter == 0; }},
        {"clicks: the reference device", mouse(IDM_DEVICE_REF), [] { return D3DFE.dwDeviceType == D3DDEVTYPE_REF; }},
        {"keys: the HAL device", keys(IDM_DEVICE_HAL), [] { return D3DFE.dwDeviceType == D3DDEVTYPE_HAL; }},
        {"keys: the 32-bit mode", [] { ChooseByKeys(IDM_MODE_FIRST + ModeWithDepth(32)); }, [] { return CurrentBPP() == 32; }},
        {"clicks: the 16-bit mode", [] { ChooseByMouse(IDM_MODE_FIRST + ModeWithDepth(16)); }, [] { return CurrentBPP() == 16; }},
        {"clicks: next page", mouse(IDM_NEXT_PAGE), page(1)},
        {"keys: previous page", keys(IDM_PREVIOUS_PAGE), page(0)},
        {"clicks: screen capture", mouse(IDM_SCREEN_CAPTURE), CaptureWritten},
        {"Alt opens the bar", key(VK_MENU), [] { return bBar3DActive == 1; }},
        {"F10 closes it", key(VK_F10), [] { return bBar3DActive == 0; }},
    };
}

// [SECTION] Per-frame driver

// Checks what must be the same at the start of every cycle: the program is back in the
// state of the second cycle's start (the first starts from the program's own), so the
// Direct3D objects and text windows alive must be too.
void CheckCycleStart(int nCycle)
{
    const int nObjects = testkit_d3d_live_objects();
    const int nWindows = WindowsInUse();
    if (nCycle == 0)
        return;
    if (nCycle == 1) {
        g_liveObjectsAtCycleStart = nObjects;
        g_windowsAtCycleStart = nWindows;
        return;
    }
    if (nObjects != g_liveObjectsAtCycleStart)
        Fail(std::to_string(nObjects) + " Direct3D objects alive at a cycle start, " +
             std::to_string(g_liveObjectsAtCycleStart) + " at the second");
    if (nWindows != g_windowsAtCycleStart)
        Fail(std::to_string(nWindows) + " text windows at a cycle start, " +
             std::to_string(g_windowsAtCycleStart) + " at the second");
}

// A thread timer shorter than a frame of the virtual clock comes due between every two
// frames, when the shell's loop finds its queue empty.
void CALLBACK SoakFrame(HWND, UINT, UINT_PTR, DWORD)
{
    static const std::vector<Step> schedule = Schedule();
    const int nPresented = int(testkit_presents());
    if (nPresented >= g_nextSampleFrame) {
        g_samples.push_back({nPresented, ResidentKb()});
        g_nextSampleFrame += g_settings.nSampleEvery;
    }
    if (g_ending || nPresented < g_nextStepFrame)
        return;
    if (g_nextStep > 0) {
        const Step& last = schedule[(g_nextStep - 1) % schedule.size()];
        if (last.holds && !last.holds())
            Fail(std::string("step \"") + last.szName + "\" did not take effect");
    }
    if (nPresented >= g_settings.nFrames) {
        g_ending = true;
        testkit_key(VK_ESCAPE);
        return;
    }
    if (g_nextStep % schedule.size() == 0)
        CheckCycleStart(g_nextStep / int(schedule.size()));
    schedule[g_nextStep % schedule.size()].act();
    g_nextStep++;
    g_nextStepFrame = nPresented + kStepFrames;
}

// [SECTION] Report

bool ReadSetting(const char* szArg, const char* szName, long* pnValue)
{
    const size_t n = std::strlen(szName);
    if (std::strncmp(szArg, szName, n) != 0)
        return false;
    char* pszEnd = nullptr;
    *pnValue = std::strtol(szArg + n, &pszEnd, 10);
    return *pszEnd == 0 && *pnValue > 0;
}

bool ParseSettings(int argc, char** argv)
{
    for (int i = 1; i < argc; i++) {
        long nValue = 0;
        if (ReadSetting(argv[i], "--frames=", &nValue))
            g_settings.nFrames = int(nValue);
        else if (ReadSetting(argv[i], "--sample=", &nValue))
            g_settings.nSampleEvery = int(nValue);
        else if (ReadSetting(argv[i], "--warmup=", &nValue))
            g_settings.nWarmup = int(nValue);
        else if (ReadSetting(argv[i], "--growth-kb=", &nValue))
            g_settings.nGrowthKb = nValue;
        else {
            std::fprintf(stderr, "lumavane_soak: unknown argument %s\n", argv[i]);
            return false;
        }
    }
    return true;
}

void CheckResidentSet()
{
    std::printf("soak: resident set, kB, every %d frames:", g_settings.nSampleEvery);
    for (const Sample& s : g_samples)
        std::printf("%s%ld", &s == &g_samples.front() ? " " : ", ", s.nRssKb);
    std::printf("\n");
    auto warm = std::find_if(g_samples.begin(), g_samples.end(),
                             [](const Sample& s) { return s.nFrame >= g_settings.nWarmup; });
    if (warm == g_samples.end()) {
        Fail("no sample after the warm-up");
        return;
    }
    const long nPeak = std::max_element(warm, g_samples.end(), [](const Sample& a, const Sample& b) {
                           return a.nRssKb < b.nRssKb;
                       })->nRssKb;
    std::printf("soak: after the warm-up (frame %d): %ld kB, at most %ld kB, at the end %ld kB\n",
                warm->nFrame, warm->nRssKb, nPeak, g_samples.back().nRssKb);
    if (nPeak - warm->nRssKb > g_settings.nGrowthKb)
        Fail("the resident set grew by " + std::to_string(nPeak - warm->nRssKb) +
             " kB after the warm-up");
}

}  // namespace

int main(int argc, char** argv)
{
    if (!ParseSettings(argc, argv))
        return 2;
    // A small desktop keeps frames cheap, and its width still holds the 3D menus' titles.
    // It offers its size at 16 bits as well, so the pages can switch the depth.
    Machine model = machine_default(320, 240, 32);
    model.desktop.modes.push_back({320, 240, 16, 60});
    machine_d3d_default(model.d3d, model.desktop);
    std::string error;
    if (!testkit_start_platform(model, {"--frame-time=1", "--log=soak.log"}, &error)) {
        std::fprintf(stderr, "lumavane_soak: %s\n", error.c_str());
        return 2;
    }
    // The soak reads its progress from the shell's state, not from the debugger output.
    testkit_record_debug_output(false);
    std::remove(kCaptureName);
    SetTimer(NULL, 0, 1, SoakFrame);

    // Autokill only as a safety net: the schedule ends the run with Esc.
    const std::string szLine = "-AUTOKILL_TIME=" + std::to_string(g_settings.nFrames + 1000);
    std::vector<char> line(szLine.c_str(), szLine.c_str() + szLine.size() + 1);
    static char instance;
    const int nResult = WinMain(reinterpret_cast<HINSTANCE>(&instance), NULL, line.data(), SW_SHOW);
    if (nResult != 0)
        Fail("WinMain returned " + std::to_string(nResult));
    if (int(testkit_presents()) < g_settings.nFrames)
        Fail("the program ended after " + std::to_string(testkit_presents()) + " frames");

    CheckResidentSet();
    std::printf("soak: %d frames, %d steps, %d failures\n", int(testkit_presents()), g_nextStep,
                g_failures);
    return g_failures == 0 ? 0 : 1;
}
