/*
 * Collects the arguments after the program name as paths, using the wide command line on Windows,
 * and has parseOptions turn them into Options for runInstall, whose result is the exit status. A
 * bad command line prints its reason and exits with 2.
 */
#include "installer.h"

#include <cstdio>
#include <vector>

#ifdef _WIN32
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#endif

int main(int argc, char *argv[])
{
    std::vector<std::filesystem::path> arguments;
#ifdef _WIN32
    // The wide command line: paths under a user's folder may have any name.
    (void)argc;
    (void)argv;
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // When CommandLineToArgvW fails, wide is null and nothing is added, so parsing then reports
    // the missing options.
    for (int i = 1; wide && i < count; ++i) {
        arguments.emplace_back(wide[i]);
    }
    LocalFree(wide);
#else
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
#endif
    std::string error;
    const std::optional<hub_installer::Options> options =
        hub_installer::parseOptions(arguments, error);
    if (!options) {
        std::fprintf(stderr, "hub-installer: %s\n", error.c_str());
        return 2;
    }
    return hub_installer::runInstall(*options);
}
