// The program the shortcut starts in the versioned layout: it starts the host of the folder
// the pointer file names, with its own arguments, and ends with the host's exit status. An
// update never replaces it, so whatever moment an install is killed at, it is there to start
// the old install or the new one.
#include "file_system.h"
#include "install_layout.h"

#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdio>
#include <unistd.h>
#include <vector>
#endif

namespace {

namespace fs = std::filesystem;

void complain(const std::string &text)
{
    const std::string line = "NUVORA Hub cannot start: " + text + "\n";
#ifdef _WIN32
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (error && error != INVALID_HANDLE_VALUE &&
        WriteFile(error, line.data(), DWORD(line.size()), &written, nullptr)) {
        return;
    }
    // Started from a shortcut: no console to write to.
    std::wstring wide(line.size(), L'\0');
    wide.resize(std::size_t(MultiByteToWideChar(CP_UTF8, 0, line.data(), int(line.size()),
                                                wide.data(), int(wide.size()))));
    MessageBoxW(nullptr, wide.c_str(), L"NUVORA Hub", MB_OK | MB_ICONERROR);
#else
    std::fputs(line.c_str(), stderr);
#endif
}

#ifdef _WIN32
// Our own command line after the program's name, as it came: the host gets it unchanged.
std::wstring ownArguments()
{
    const wchar_t *line = GetCommandLineW();
    // The program's name is quoted or ends at the first blank; it has no escapes.
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"') {
            ++line;
        }
        if (*line) {
            ++line;
        }
    } else {
        while (*line && *line != L' ' && *line != L'\t') {
            ++line;
        }
    }
    return line;
}

// Starts the host with our arguments, standard handles and window state, and waits for it.
std::optional<int> runHost(const fs::path &host)
{
    std::wstring commandLine = L"\"" + host.wstring() + L"\"" + ownArguments();
    STARTUPINFOW startup{};
    GetStartupInfoW(&startup);
    startup.cb = sizeof startup;
    startup.cbReserved2 = 0;
    startup.lpReserved2 = nullptr;
    startup.dwFlags |= STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(host.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &info)) {
        return std::nullopt;
    }
    CloseHandle(info.hThread);
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    return int(code);
}
#else
std::vector<char *> g_arguments;

// Becomes the host: its status is ours. Returns only when it cannot.
std::optional<int> runHost(const fs::path &host)
{
    std::string path = host.string();
    g_arguments[0] = path.data();
    ::execv(path.c_str(), g_arguments.data());
    return std::nullopt;
}
#endif

} // namespace

int main(int argc, char *argv[])
{
#ifdef _WIN32
    (void)argc;
    (void)argv;
#else
    g_arguments.assign(argv, argv + argc);
    g_arguments.push_back(nullptr);
#endif
    fs::path self;
    try {
        self = hub_installer::runningProgram();
    } catch (const std::exception &error) {
        complain(error.what());
        return 1;
    }
    const fs::path root = self.parent_path();
    fs::path host;
    // An install may replace the pointer and remove the folder it named between our reading
    // and the start: the pointer then names the new folder.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::optional<fs::path> folder = hub_installer::currentFolder(root);
        if (!folder) {
            complain(hub_installer::display(root / hub_installer::kPointerFile) +
                     " names no install");
            return 1;
        }
        host = *folder / self.filename();
        if (const std::optional<int> status = runHost(host)) {
            return *status;
        }
    }
    complain("cannot start " + hub_installer::display(host) + ": " + hub_installer::lastError());
    return 1;
}
