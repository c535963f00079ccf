// Fuzz target: the shell's two command-line passes, run on one text as start-up runs them.
//
// Input: one byte choosing preference bits the application may have set before the
// shell's options are applied, then the command line (up to the first zero byte).
//
// Beyond the sanitizers it checks what the passes promise: the application's copy is the
// upper-cased line with parts taken out and changes no shell state; the shell's pass
// writes only its own fields, keeps them in range, gives the same state when run again,
// and writes one warning at most, none for a line that fits its buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "d3d/d3d.h"
#include "fuzz/fuzz_support.h"
#include "shell/shell.h"
#include "testkit/testkit.h"

namespace {

// Preference bits an application may set in SetupApplication, one per bit of the first
// input byte.
const DWORD kPresetFlags[8] = {
    PREF_FULLSCREEN,         PREF_FORCE_FULLSCREEN, PREF_FORCE_DOUBLEBUFFER, PREF_FORCE_TRIPLEBUFFER,
    PREF_NO_TRIPLEBUFFER,    PREF_ZBUFFER,          PREF_REFDEVICE,          PREF_3DMENUS,
};

// The bits pass 2 may set, and those it may clear.
const DWORD kPass2Sets = PREF_FULLSCREEN | PREF_NOMEMORYCHECK | PREF_REFDEVICE | PREF_HALDEVICE;
const DWORD kPass2Clears = PREF_FORCE_DOUBLEBUFFER | PREF_FORCE_TRIPLEBUFFER | PREF_NO_TRIPLEBUFFER;

// The platform and the adapter table, as start-up leaves them before the command line
// is read. The Direct3D object lives for the whole run.
void StartOnce()
{
    static IDirect3D8* lpD3D8 = nullptr;
    if (lpD3D8)
        return;
    std::string error;
    FUZZ_CHECK(testkit_start_platform(machine_default(1024, 768, 32), {}, &error), "%s",
               error.c_str());
    D3DFESetDefaults();
    lpD3D8 = D3DFE.lpD3D8 = Direct3DCreate8(D3DFE_SDK_VERSION);
    FUZZ_CHECK(lpD3D8 && D3DFEGetDirect3DConfig(), "no adapter table");
}

// The shell state as start-up has it when the command line is read. Pass 2 remembers
// the size asked for across calls, so a line of zeros forgets the last input's.
void ResetShell(uint8_t presets)
{
    D3DFEProcessCommandLine("WIDTH=0 HEIGHT=0 BPP=0");
    D3DFESetDefaults();
    D3DFE.nAdapter = 0;
    D3DFE.nMode = Adapter[0].nDefaultMode;
    for (int bit = 0; bit < 8; ++bit)
        if (presets & (1u << bit))
            D3DFE.dwFlags |= kPresetFlags[bit];
}

// Byte copies keep padding, so whole records can be compared with memcmp.
void Snapshot(D3DFEState* pCopy)
{
    std::memcpy(static_cast<void*>(pCopy), &D3DFE, sizeof *pCopy);
}

bool SameState(const D3DFEState& a, const D3DFEState& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void CheckApplicationCopy(const std::string& line, const char* pszCopy)
{
    const size_t nCopy = strnlen(pszCopy, D3DFE_COMMAND_LINE_SIZE);
    FUZZ_CHECK(nCopy < D3DFE_COMMAND_LINE_SIZE, "the copy has no terminator");
    // Only whole texts are taken out of the upper-cased line: what is left is a
    // subsequence of it.
    std::string upper = line.substr(0, D3DFE_COMMAND_LINE_SIZE - 1);
    _strupr(upper.data());
    size_t j = 0;
    for (size_t i = 0; i < nCopy; ++i, ++j) {
        while (j < upper.size() && upper[j] != pszCopy[i])
            ++j;
        FUZZ_CHECK(j < upper.size(), "copy \"%s\" is not the line \"%s\" with parts removed",
                   pszCopy, upper.c_str());
    }
}

void CheckShellOptions(const D3DFEState& before)
{
    FUZZ_CHECK(D3DFE.dwBackBufferCount >= 1 && D3DFE.dwBackBufferCount <= 3, "%u back buffers",
               D3DFE.dwBackBufferCount);
    const size_t nDir = strnlen(D3DFE.szCaptureDir, sizeof D3DFE.szCaptureDir);
    FUZZ_CHECK(nDir < sizeof D3DFE.szCaptureDir, "capture directory without a terminator");
    FUZZ_CHECK(nDir == 0 || D3DFE.szCaptureDir[nDir - 1] == '\\',
               "capture directory \"%s\" without its backslash", D3DFE.szCaptureDir);
    FUZZ_CHECK(D3DFE.nMode == before.nMode ||
                   (D3DFE.nMode >= 0 && D3DFE.nMode < Adapter[0].nNumberOfModes),
               "mode %d", D3DFE.nMode);
    FUZZ_CHECK((D3DFE.dwFlags & ~before.dwFlags & ~kPass2Sets) == 0 &&
                   (before.dwFlags & ~D3DFE.dwFlags & ~kPass2Clears) == 0,
               "flags %#x became %#x", before.dwFlags, D3DFE.dwFlags);

    // Nothing but the pass's own fields changes.
    D3DFEState others;
    Snapshot(&others);
    others.bAutoKill = before.bAutoKill;
    others.nAutoKillFrames = before.nAutoKillFrames;
    others.nCaptureFrame = before.nCaptureFrame;
    std::memcpy(others.szCaptureDir, before.szCaptureDir, sizeof others.szCaptureDir);
    others.nSetting = before.nSetting;
    others.dwBackBufferCount = before.dwBackBufferCount;
    others.dwFlags = before.dwFlags;
    others.nMode = before.nMode;
    others.dwWindowWidth = before.dwWindowWidth;
    others.dwWindowHeight = before.dwWindowHeight;
    others.bWindowSizeSet = before.bWindowSizeSet;
    FUZZ_CHECK(SameState(others, before), "a field outside the command line's changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    StartOnce();
    ResetShell(data[0]);
    const std::string line(reinterpret_cast<const char*>(data + 1),
                           strnlen(reinterpret_cast<const char*>(data + 1), size - 1));

    // Pass 1 into a buffer of exactly the size start-up gives it.
    D3DFEState before, after;
    Snapshot(&before);
    char* pszCopy = static_cast<char*>(std::malloc(D3DFE_COMMAND_LINE_SIZE));
    D3DFEGetApplicationCommandLine(line.c_str(), pszCopy);
    Snapshot(&after);
    FUZZ_CHECK(SameState(after, before), "the application's copy changed the shell state");
    CheckApplicationCopy(line, pszCopy);
    std::free(pszCopy);

    FuzzTakeDebugLines();
    D3DFEProcessCommandLine(line.c_str());
    const size_t nWarnings = FuzzTakeDebugLines();
    FUZZ_CHECK(nWarnings <= (line.size() < D3DFE_COMMAND_LINE_SIZE ? 0u : 1u),
               "%zu debugger lines for a line of %zu characters", nWarnings, line.size());
    CheckShellOptions(before);
    D3DFEState once;
    Snapshot(&once);
    D3DFEProcessCommandLine(line.c_str());
    FuzzTakeDebugLines();
    Snapshot(&after);
    FUZZ_CHECK(SameState(after, once), "a second pass over the same line changed the state");
    return 0;
}
