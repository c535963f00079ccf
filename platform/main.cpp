// The process entry: platform options, start-up, then the program's WinMain with the
// rest of the command line; its result is the exit code (2 after a bad option).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "startup.h"
#include "win32/internal.h"
#include "win32/win32.h"

namespace {
char g_mainInstance;        // its address is the program's instance handle
}

int main(int argc, char** argv)
{
    const char* program = argc > 0 ? argv[0] : "program";
    if (const char* slash = std::strrchr(program, '/'))
        program = slash + 1;

    PlatformOptions options;
    std::string commandLine, error;
    if (!platform_parse_args(argc - 1, argv + 1, options, commandLine, error)) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, error.c_str(), program);
        return 2;
    }
    if (options.help) {
        std::printf("Usage: %s [platform options] [program options]\n\n%s", program,
                    platform_usage());
        return 0;
    }
    if (!platform_start(options, nullptr, error)) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return 2;
    }
    // Only the test kit reads the record of debugger output.
    win32_record_debug_output(false);

    // WinMain may cut its command line in place, so it gets a writable copy.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    const int exitCode =
        WinMain(reinterpret_cast<HINSTANCE>(&g_mainInstance), nullptr, line.data(), SW_SHOW);

    platform_stop();
    return exitCode;
}
