// The process entry: platform options, then the program's WinMain.
#include "startup.h"

int main(int argc, char** argv)
{
    return platform_main(argc, argv);
}
