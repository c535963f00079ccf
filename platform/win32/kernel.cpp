// Kernel and system services: debugger output, clocks, version and the service-pack
// registry value, files named by Windows-style paths, the process heap, string helpers,
// message boxes, system metrics, display settings, and the failures a test injects.
//
// Index
//   [SECTION] Records and injected failures
//   [SECTION] Debugger output
//   [SECTION] Clocks
//   [SECTION] Version and registry
//   [SECTION] Files
//   [SECTION] Process heap
//   [SECTION] Strings
//   [SECTION] Message boxes
//   [SECTION] Metrics and display settings
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "machine.h"
#include "win32/internal.h"
#include "win32/w32_state.h"

// [SECTION] Records and injected failures

W32Records& w32_records(void)
{
    static W32Records records;
    return records;
}

namespace {

struct W32FailPlan {
    int successesFirst;             // calls that still succeed before failing starts
    int failures;                   // calls that fail after those; -1: every call
};

W32FailPlan g_failPlans[W32_FAIL_COUNT];

}  // namespace

bool w32_should_fail(W32FailCall call)
{
    W32FailPlan& plan = g_failPlans[call];
    if (plan.failures == 0)
        return false;
    if (plan.successesFirst > 0) {
        plan.successesFirst--;
        return false;
    }
    if (plan.failures > 0)
        plan.failures--;
    return true;
}

void w32_fail_plan(W32FailCall call, int successesFirst, int failures)
{
    g_failPlans[call] = W32FailPlan{std::max(successesFirst, 0), failures};
}

// [SECTION] Debugger output

namespace {
FILE* g_debugLog = nullptr;         // NULL: stderr
bool g_recordDebugOutput = true;    // keep every line for the test kit
}

void win32_set_debug_log(FILE* file)
{
    g_debugLog = file;
}

void win32_record_debug_output(bool record)
{
    g_recordDebugOutput = record;
}

void OutputDebugStringA(LPCSTR lpOutputString)
{
    if (!lpOutputString)
        return;
    if (g_recordDebugOutput) {
        W32Records& records = w32_records();
        records.debugText += lpOutputString;
        records.debugLines.emplace_back(lpOutputString);
    }
    FILE* out = g_debugLog ? g_debugLog : stderr;
    std::fputs(lpOutputString, out);
    std::fflush(out);
}

// [SECTION] Clocks

namespace {

constexpr uint64_t W32_VIRTUAL_START_MS = 3600000;     // one hour after boot
constexpr int64_t W32_COUNTER_FREQUENCY = 10000000;    // performance-counter ticks per second

struct W32Clock {
    bool isVirtual = false;
    uint32_t frameTimeMs = 0;       // virtual advance at every present
    uint64_t virtualNs = W32_VIRTUAL_START_MS * 1000000;
};

W32Clock g_clock;

uint64_t w32_now_ns()
{
    if (g_clock.isVirtual)
        return g_clock.virtualNs;
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000000000u + (uint64_t)ts.tv_nsec;
}

}  // namespace

void win32_clock_use_virtual(uint32_t frameTimeMs)
{
    g_clock.isVirtual = true;
    g_clock.frameTimeMs = frameTimeMs;
}

void win32_clock_on_present()
{
    if (g_clock.isVirtual)
        g_clock.virtualNs += (uint64_t)g_clock.frameTimeMs * 1000000;
}

void win32_clock_advance(uint32_t ms)
{
    if (g_clock.isVirtual)
        g_clock.virtualNs += (uint64_t)ms * 1000000;
}

uint64_t w32_now_ms(void)
{
    return w32_now_ns() / 1000000;
}

DWORD GetTickCount(void)
{
    return (DWORD)w32_now_ms();
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency)
{
    if (!lpFrequency)
        return FALSE;
    lpFrequency->QuadPart = W32_COUNTER_FREQUENCY;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount)
{
    if (!lpPerformanceCount)
        return FALSE;
    lpPerformanceCount->QuadPart = (int64_t)(w32_now_ns() / (1000000000 / W32_COUNTER_FREQUENCY));
    return TRUE;
}

// On the virtual clock a sleep only moves time on, so reproducible runs stay fast.
void Sleep(DWORD dwMilliseconds)
{
    if (g_clock.isVirtual) {
        win32_clock_advance(dwMilliseconds);
        return;
    }
    timespec ts{(time_t)(dwMilliseconds / 1000), (long)(dwMilliseconds % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// [SECTION] Version and registry

BOOL GetVersionExA(LPOSVERSIONINFOA lpVersionInformation)
{
    if (!lpVersionInformation ||
        lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) ||
        w32_should_fail(W32_FAIL_GET_VERSION))
        return FALSE;
    const MachineOs& os = machine().os;
    lpVersionInformation->dwMajorVersion = os.majorVersion;
    lpVersionInformation->dwMinorVersion = os.minorVersion;
    lpVersionInformation->dwBuildNumber = os.buildNumber;
    lpVersionInformation->dwPlatformId = os.platformId;
    const size_t n = std::min(os.csdVersion.size(), sizeof(lpVersionInformation->szCSDVersion) - 1);
    std::memcpy(lpVersionInformation->szCSDVersion, os.csdVersion.data(), n);
    lpVersionInformation->szCSDVersion[n] = '\0';
    return TRUE;
}

namespace {

constexpr const char* W32_WINDOWS_KEY = "System\\CurrentControlSet\\Control\\Windows";
constexpr LONG W32_ERROR_INVALID_HANDLE = 6;
constexpr LONG W32_ERROR_INVALID_PARAMETER = 87;

// The one key the personality knows; each open gives its own handle.
std::vector<HKEY>& w32_open_keys()
{
    static std::vector<HKEY> keys;
    return keys;
}

bool w32_key_is_open(HKEY hKey)
{
    const auto& keys = w32_open_keys();
    return hKey && std::find(keys.begin(), keys.end(), hKey) != keys.end();
}

}  // namespace

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult)
{
    (void)ulOptions;
    (void)samDesired;
    if (!phkResult)
        return W32_ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    if (hKey != HKEY_LOCAL_MACHINE || !lpSubKey || lstrcmpiA(lpSubKey, W32_WINDOWS_KEY) != 0 ||
        w32_should_fail(W32_FAIL_REG_OPEN_KEY))
        return ERROR_FILE_NOT_FOUND;
    *phkResult = (HKEY)w32_new_handle_value();
    w32_open_keys().push_back(*phkResult);
    w32_records().openRegistryKeys++;
    return ERROR_SUCCESS;
}

// "CSDVersion" is a REG_DWORD with the service-pack number in bits 8-15.
LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                      LPBYTE lpData, LPDWORD lpcbData)
{
    (void)lpReserved;
    if (!w32_key_is_open(hKey))
        return W32_ERROR_INVALID_HANDLE;
    if (lpData && !lpcbData)
        return W32_ERROR_INVALID_PARAMETER;
    if (!lpValueName || lstrcmpiA(lpValueName, "CSDVersion") != 0 ||
        !machine().os.hasServicePackValue || w32_should_fail(W32_FAIL_REG_QUERY_VALUE))
        return ERROR_FILE_NOT_FOUND;
    const DWORD value = machine().os.servicePackRegistryValue;
    if (lpType)
        *lpType = REG_DWORD;
    if (!lpData) {
        if (lpcbData)
            *lpcbData = sizeof(DWORD);
        return ERROR_SUCCESS;
    }
    if (*lpcbData < sizeof(DWORD)) {
        *lpcbData = sizeof(DWORD);
        return ERROR_MORE_DATA;
    }
    std::memcpy(lpData, &value, sizeof(DWORD));
    *lpcbData = sizeof(DWORD);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY hKey)
{
    if (!w32_key_is_open(hKey))
        return W32_ERROR_INVALID_HANDLE;
    std::erase(w32_open_keys(), hKey);
    w32_records().openRegistryKeys--;
    return ERROR_SUCCESS;
}

// [SECTION] Files

namespace {

// An entry of `folder` named `name` in any case: the exact name when it exists, else
// the first case-insensitive match, else empty.
std::string w32_match_entry(const std::string& folder, const std::string& name)
{
    struct stat st;
    if (::stat((folder + "/" + name).c_str(), &st) == 0)
        return name;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return "";
    std::string found;
    while (dirent* entry = readdir(dir)) {
        if (lstrcmpiA(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

// Turns a Windows-style path into a path of this system: a drive letter and the root
// separator after it are dropped (the path becomes relative to the working folder), '\'
// and '/' separate components, and each existing component is matched in any case.
// False when a folder on the way does not exist.
bool w32_translate_path(const char* windowsPath, std::string* out)
{
    std::string path = windowsPath;
    bool absolute = false;
    if (path.size() >= 2 && std::isalpha((unsigned char)path[0]) && path[1] == ':')
        path.erase(0, 2);
    else if (!path.empty() && path[0] == '/')
        absolute = true;

    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    if (parts.empty())
        return false;

    std::string folder = absolute ? "" : ".";
    for (size_t i = 0; i < parts.size(); i++) {
        const bool last = i + 1 == parts.size();
        std::string name = parts[i];
        if (name != "." && name != "..") {
            const std::string match = w32_match_entry(folder.empty() ? "/" : folder, name);
            if (!match.empty())
                name = match;
            else if (!last)
                return false;
        }
        folder += "/" + name;
    }
    *out = absolute ? folder : folder.substr(2);
    return true;
}

}  // namespace

// The C runtime's fopen as programs on this system see it: every program linked with the
// platform has its fopen calls bound here (the link wraps the name), so a Windows-style
// path reaches the file it names on Windows. NULL (errno set) when a folder on the way does
// not exist. A mode with 'x' ("wbx") creates the file exclusively: NULL with errno EEXIST
// when the name exists in any case, as a file, a folder or a link (a dangling link is not
// followed).
extern "C" FILE* __real_fopen(const char* path, const char* mode);
extern "C" FILE* __wrap_fopen(const char* windowsPath, const char* mode)
{
    std::string path;
    if (!windowsPath || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    if (!w32_translate_path(windowsPath, &path)) {
        errno = ENOENT;
        return nullptr;
    }
    return __real_fopen(path.c_str(), mode);
}

BOOL DeleteFileA(LPCSTR lpFileName)
{
    std::string path;
    if (!lpFileName || !w32_translate_path(lpFileName, &path))
        return FALSE;
    return ::unlink(path.c_str()) == 0 ? TRUE : FALSE;
}

// [SECTION] Process heap

namespace {
char g_processHeap;                 // its address is the one heap handle
}

HANDLE GetProcessHeap(void)
{
    return &g_processHeap;
}

LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes)
{
    if (hHeap != &g_processHeap || w32_should_fail(W32_FAIL_HEAP_ALLOC))
        return nullptr;
    // A zero-byte request still gives a distinct block, as on Windows.
    size_t bytes = dwBytes ? dwBytes : 1;
    return (dwFlags & HEAP_ZERO_MEMORY) ? std::calloc(1, bytes) : std::malloc(bytes);
}

BOOL HeapFree(HANDLE hHeap, DWORD, LPVOID lpMem)
{
    if (hHeap != &g_processHeap)
        return FALSE;
    std::free(lpMem);
    return TRUE;
}

// [SECTION] Strings

int lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2)
{
    if (!lpString1 || !lpString2)
        return lpString1 == lpString2 ? 0 : (lpString1 ? 1 : -1);
    for (size_t i = 0;; i++) {
        const int a = std::tolower((unsigned char)lpString1[i]);
        const int b = std::tolower((unsigned char)lpString2[i]);
        if (a != b)
            return a < b ? -1 : 1;
        if (a == 0)
            return 0;
    }
}

char* _strupr(char* str)
{
    for (char* p = str; p && *p; p++)
        *p = (char)std::toupper((unsigned char)*p);
    return str;
}

// [SECTION] Message boxes

// A scripted answer (test kit) is used first; otherwise the backend shows the box.
// A box with only an OK button can only answer IDOK.
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    W32Records& records = w32_records();
    const char* caption = lpCaption ? lpCaption : "Error";
    const char* text = lpText ? lpText : "";
    int answer;
    if (!records.scriptedAnswers.empty()) {
        answer = records.scriptedAnswers.front();
        records.scriptedAnswers.pop_front();
    } else {
        answer = video().message_box ? video().message_box(caption, text, uType) : IDOK;
    }
    if ((uType & 0xF) == MB_OK)
        answer = IDOK;
    records.messageBoxes.push_back(W32MessageBoxRecord{hWnd, caption, text, uType, answer});
    return answer;
}

BOOL MessageBeep(UINT uType)
{
    (void)uType;
    w32_records().messageBeeps++;
    return TRUE;
}

// [SECTION] Metrics and display settings

int GetSystemMetrics(int nIndex)
{
    const MachineDesktop& desktop = machine().desktop;
    switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
        return (int)desktop.width;
    case SM_CYSCREEN:
        return (int)desktop.height;
    case SM_CYFULLSCREEN:
        return (int)desktop.height - W32_CY_CAPTION;
    case SM_CYCAPTION:
        return W32_CY_CAPTION;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return W32_CX_BORDER;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return W32_CX_DLGFRAME;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return W32_CX_FRAME;
    case SM_CYMENU:
        return W32_CY_MENU;
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMINTRACK:
        return W32_CY_CAPTION + 2 * W32_CX_FRAME;
    case SM_CXMAXTRACK:
        return (int)desktop.width + 2 * W32_CX_FRAME;
    case SM_CYMAXTRACK:
        return (int)desktop.height + 2 * W32_CX_FRAME;
    default:
        return 0;
    }
}

BOOL EnumDisplaySettingsA(LPCSTR lpszDeviceName, DWORD iModeNum, DEVMODEA* lpDevMode)
{
    (void)lpszDeviceName;
    if (!lpDevMode)
        return FALSE;
    const MachineDesktop& desktop = machine().desktop;
    MachineDisplayMode mode{desktop.width, desktop.height, desktop.bitsPerPixel, 60};
    if (iModeNum != ENUM_CURRENT_SETTINGS && iModeNum != ENUM_REGISTRY_SETTINGS) {
        if (iModeNum >= desktop.modes.size())
            return FALSE;
        mode = desktop.modes[iModeNum];
    }
    lpDevMode->dmFields =
        DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY;
    lpDevMode->dmBitsPerPel = mode.bitsPerPixel;
    lpDevMode->dmPelsWidth = mode.width;
    lpDevMode->dmPelsHeight = mode.height;
    lpDevMode->dmDisplayFlags = 0;
    lpDevMode->dmDisplayFrequency = mode.refreshHz;
    return TRUE;
}
