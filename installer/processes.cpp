/*
 * Starts a program as a separate process that the installer does not wait for, with the given
 * folder as its current directory. On Windows this is CreateProcessW with no console and a new
 * process group. Elsewhere it is posix_spawn in a new session, with standard streams on /dev/null.
 */
#include "processes.h"

#ifdef _WIN32
#include <string>
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#endif

#ifndef _WIN32
extern char **environ;
#endif

namespace hub_installer {

bool startDetached(const std::filesystem::path &program, const std::filesystem::path &folder)
{
#ifdef _WIN32
    // The quoted program path is the whole command line: quoting keeps spaces in the path
    // together, and no arguments are passed.
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr, folder.c_str(),
                        &startup, &info)) {
        return false;
    }
    // Both handles are closed at once; closing them does not end the new process.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
#else
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Descriptors 0 to 2 reopen /dev/null, input read-only and both outputs write-only, so none of
    // the installer's own streams reach the new process.
    for (int fd = 0; fd <= 2; ++fd) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    }
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const std::string path = program.string();
    char *argv[] = {const_cast<char *>(path.c_str()), nullptr};
    pid_t pid = 0;
    const int status = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return status == 0;
#endif
}

} // namespace hub_installer
