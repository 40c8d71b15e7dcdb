#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>

namespace hub_installer {

// Waits until the process `pid` has ended, at most `limit`; true when it has.
bool waitForExit(std::int64_t pid, std::chrono::milliseconds limit);

// The hub's instance lock file, held the way the hub holds it: created exclusively with the
// holder's pid, program name and host name in it, and on Unix an flock() on it, so a hub that
// starts meanwhile finds it taken and neither takes it nor removes it as stale. A lock file
// whose holder is gone (no flock on it; on Windows nobody has it open) is replaced. Released
// (and removed) on destruction.
class InstanceLock
{
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Tries for at most `patience`; false while a hub holds it.
    bool take(const std::filesystem::path &path, std::chrono::milliseconds patience);

private:
    bool tryOnce();
    void release();

    std::filesystem::path m_path;
#ifdef _WIN32
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

} // namespace hub_installer
