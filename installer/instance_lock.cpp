#include "instance_lock.h"

#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace hub_installer {
namespace {

using namespace std::chrono_literals;
constexpr auto kPoll = 50ms;

// What the hub's own lock writes: pid, program name and host name, one per line. A hub that
// reads it sees a live holder and leaves the file alone.
std::string lockContents()
{
#ifdef _WIN32
    std::string text = std::to_string(GetCurrentProcessId()) + "\nhub-installer.exe\n";
    char host[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof host;
    if (GetComputerNameA(host, &size)) {
        text += std::string(host, size);
    }
#else
    std::string text = std::to_string(::getpid()) + '\n';
    char program[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
    const std::string exe = length > 0 ? std::string(program, std::size_t(length)) : "";
    text += exe.substr(exe.find_last_of('/') + 1) + '\n';
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) {
        text += host;
    }
#endif
    return text + '\n';
}

} // namespace

bool waitForExit(std::int64_t pid, std::chrono::milliseconds limit)
{
#ifdef _WIN32
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!process) {
        return true; // gone already
    }
    const DWORD waited = WaitForSingleObject(process, DWORD(limit.count()));
    CloseHandle(process);
    return waited == WAIT_OBJECT_0;
#else
    const auto end = std::chrono::steady_clock::now() + limit;
    while (::kill(pid_t(pid), 0) == 0 || errno == EPERM) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return true;
#endif
}

InstanceLock::~InstanceLock()
{
    release();
}

bool InstanceLock::take(const std::filesystem::path &path, std::chrono::milliseconds patience)
{
    m_path = path;
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!tryOnce()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

bool InstanceLock::tryOnce()
{
    const std::string contents = lockContents();
#ifdef _WIN32
    // No write or delete sharing, as the hub's own lock: nobody removes it while we hold it.
    HANDLE handle = CreateFileW(m_path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Left by a holder that is gone: only then can it be deleted.
        if (GetLastError() == ERROR_FILE_EXISTS && DeleteFileW(m_path.c_str())) {
            return tryOnce();
        }
        return false;
    }
    DWORD written = 0;
    WriteFile(handle, contents.data(), DWORD(contents.size()), &written, nullptr);
    m_handle = handle;
    return true;
#else
    int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno != EEXIST) {
            return false;
        }
        // A lock file nobody holds is what a hub that was killed leaves behind: removed under
        // an flock of our own, the way the hub removes a stale one.
        const int stale = ::open(m_path.c_str(), O_RDWR | O_CLOEXEC);
        if (stale < 0) {
            return false;
        }
        struct stat held;
        struct stat named;
        const bool removed = ::flock(stale, LOCK_EX | LOCK_NB) == 0 && ::fstat(stale, &held) == 0 &&
                             ::stat(m_path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
                             held.st_dev == named.st_dev && ::unlink(m_path.c_str()) == 0;
        ::close(stale);
        return removed && tryOnce();
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    const ssize_t written = ::write(fd, contents.data(), contents.size());
    (void)written; // the flock is what keeps a hub out; the text only helps it tell
    m_fd = fd;
    return true;
#endif
}

void InstanceLock::release()
{
#ifdef _WIN32
    if (m_handle) {
        CloseHandle(m_handle);
        DeleteFileW(m_path.c_str());
        m_handle = nullptr;
    }
#else
    if (m_fd >= 0) {
        // Removed while still held, so no other program can take the old file meanwhile.
        ::unlink(m_path.c_str());
        ::close(m_fd);
        m_fd = -1;
    }
#endif
}

} // namespace hub_installer
