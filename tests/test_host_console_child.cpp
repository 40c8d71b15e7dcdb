// Started by test_host_win32: attaches to a console the way solvane does, then prints through
// the C and the C++ streams. Exits with 0 when it attached to a console, 1 otherwise.
#include "win32_host.h"

#include <cstdio>
#include <iostream>

int main()
{
    const bool attached = win32_host::attachConsole();
    std::printf("printf out\n");
    std::fflush(stdout);
    std::cout << "cout out" << std::endl;
    std::fprintf(stderr, "printf err\n");
    std::fflush(stderr);
    std::cerr << "cerr err" << std::endl;
    return attached ? 0 : 1;
}
