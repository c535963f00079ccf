// fopen with exclusive creation: the system C runtime that the programs link (msvcrt)
// ignores the 'x' of a mode such as "wbx" and overwrites the file. Every fopen call of a
// program is bound here (the link wraps the name); a mode with 'x' opens the file with
// _O_EXCL, so it fails with EEXIST when the name exists, and any other mode goes to the
// runtime unchanged.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <sys/stat.h>

extern "C" FILE* __real_fopen(const char* path, const char* mode);

extern "C" FILE* __wrap_fopen(const char* path, const char* mode)
{
    if (!path || !mode || !std::strchr(mode, 'x'))
        return __real_fopen(path, mode);
    if (mode[0] != 'w') {
        errno = EINVAL;
        return nullptr;
    }
    std::string plainMode;
    for (const char* m = mode; *m; m++)
        if (*m != 'x')
            plainMode += *m;
    int flags = _O_CREAT | _O_EXCL | _O_TRUNC;
    flags |= plainMode.find('+') != std::string::npos ? _O_RDWR : _O_WRONLY;
    flags |= plainMode.find('b') != std::string::npos ? _O_BINARY : _O_TEXT;
    const int fd = _open(path, flags, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return nullptr;
    FILE* file = _fdopen(fd, plainMode.c_str());
    if (!file)
        _close(fd);
    return file;
}
