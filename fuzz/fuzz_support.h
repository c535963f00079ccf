// What the fuzz targets share: a check that stops the run with a message, so that a
// broken property is a finding just like a sanitizer report, and quiet debugger output.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "win32/internal.h"
#include "win32/w32_state.h"

#define FUZZ_CHECK(condition, ...)                                                   \
    do {                                                                             \
        if (!(condition)) {                                                          \
            std::fprintf(stderr, "%s:%d: check failed: %s: ", __FILE__, __LINE__,    \
                         #condition);                                                \
            std::fprintf(stderr, __VA_ARGS__);                                       \
            std::fputc('\n', stderr);                                                \
            std::abort();                                                            \
        }                                                                            \
    } while (0)

// Debugger output goes nowhere instead of to stderr, and what the platform keeps of it
// for the test kit is dropped, so that millions of inputs neither spend their time
// writing warnings nor pile them up. Returns the number of lines written since the last
// call.
inline size_t FuzzTakeDebugLines()
{
    static FILE* sink = [] {
        FILE* f = std::fopen("/dev/null", "w");
        win32_set_debug_log(f);
        return f;
    }();
    (void)sink;
    W32Records& records = w32_records();
    const size_t nLines = records.debugLines.size();
    records.debugLines.clear();
    records.debugText.clear();
    return nLines;
}
