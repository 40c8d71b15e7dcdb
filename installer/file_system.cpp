/*
 * Wraps the file operations the installer needs on Windows and POSIX: error text for the last
 * system call, the running program's path, creating folders and new files with fixed modes,
 * removing trees, renaming and syncing folders. NewFile owns one newly created file: construct it,
 * write any number of times, then finish to flush and close; the destructor only closes a file
 * that was not finished. Operations that must succeed call fail, while removeTree, renamePath and
 * syncFolder are noexcept and report through return values or not at all.
 */
#include "file_system.h"

#include "install_error.h"

#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace hub_installer {

std::string lastError()
{
#ifdef _WIN32
    // Text for the calling thread's last system error, so it is meaningful only right after the
    // failing call.
    return std::system_category().message(int(GetLastError()));
#else
    return std::strerror(errno);
#endif
}

fs::path runningProgram()
{
#ifdef _WIN32
    // Starts at MAX_PATH and doubles (260, 520, ...); a path that does not fit comes back
    // truncated with the full buffer length, so only a length below the size is complete.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) {
            fail("cannot find the running program: " + lastError());
        }
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
#else
    // On Linux /proc/self/exe is a link to the running executable.
    return fs::read_symlink("/proc/self/exe");
#endif
}

std::string display(const fs::path &path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

void makeFolder(const fs::path &path)
{
#ifdef _WIN32
    if (CreateDirectoryW(path.c_str(), nullptr)) {
        return;
    }
    // A folder already there is accepted, but a file, or a reparse point such as a junction, of
    // that name is not.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (GetLastError() == ERROR_ALREADY_EXISTS || attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            return;
        }
    }
    fail("cannot make the folder " + display(path) + ": " + lastError());
#else
    if (::mkdir(path.c_str(), kFolderMode) == 0) {
        // The umask may have taken bits away: the mode is ours, not the environment's.
        if (::chmod(path.c_str(), kFolderMode) != 0) {
            fail("cannot set the mode of " + display(path) + ": " + lastError());
        }
        return;
    }
    // errno is saved because lstat may change it, and the failure text must give mkdir's error.
    const int error = errno;
    struct stat info;
    // lstat does not follow links, so a link to a folder is refused.
    if (error == EEXIST && ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        return;
    }
    errno = error;
    fail("cannot make the folder " + display(path) + ": " + lastError());
#endif
}

NewFile::NewFile(const fs::path &path, unsigned mode) : m_path(path)
{
#ifdef _WIN32
    (void)mode;
    // CREATE_NEW fails if anything exists at the path, and share mode 0 keeps others from opening
    // it while it is written; mode has no meaning on Windows here.
    m_handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_handle == INVALID_HANDLE_VALUE) {
        fail("cannot create " + display(path) + ": " + lastError());
    }
#else
    // O_EXCL with O_NOFOLLOW refuses an existing path or a link there; 0600 keeps the file private
    // until fchmod sets the real mode, which the umask cannot reduce.
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        fail("cannot create " + display(path) + ": " + lastError());
    }
    if (::fchmod(m_fd, mode) != 0) {
        const std::string why = lastError();
        ::close(m_fd);
        // -1 stops the destructor from closing the descriptor a second time.
        m_fd = -1;
        fail("cannot set the mode of " + display(path) + ": " + why);
    }
#endif
}

NewFile::~NewFile()
{
#ifdef _WIN32
    if (m_handle != INVALID_HANDLE_VALUE) {
        CloseHandle(m_handle);
    }
#else
    if (m_fd >= 0) {
        ::close(m_fd);
    }
#endif
}

void NewFile::write(const void *data, std::size_t size)
{
    const auto *bytes = static_cast<const char *>(data);
    while (size > 0) {
#ifdef _WIN32
        DWORD written = 0;
        // WriteFile takes a DWORD size, so writes go in steps of at most 1 GiB.
        const DWORD step = DWORD(std::min<std::size_t>(size, 1u << 30));
        if (!WriteFile(m_handle, bytes, step, &written, nullptr) || written == 0) {
            fail("cannot write " + display(m_path) + ": " + lastError());
        }
#else
        const ssize_t written = ::write(m_fd, bytes, size);
        // An interrupted write is retried.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes would loop forever, so it counts as a failure.
        if (written <= 0) {
            fail("cannot write " + display(m_path) + ": " + lastError());
        }
#endif
        bytes += written;
        size -= std::size_t(written);
    }
}

void NewFile::finish()
{
#ifdef _WIN32
    // Both steps run even when flushing fails, so the handle is always released.
    const bool flushed = FlushFileBuffers(m_handle);
    const bool closed = CloseHandle(m_handle);
    // Marked closed before any failure so the destructor does not close it again.
    m_handle = INVALID_HANDLE_VALUE;
#else
    const bool flushed = ::fsync(m_fd) == 0;
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
#endif
    if (!flushed || !closed) {
        fail("cannot write " + display(m_path) + ": " + lastError());
    }
}

void writeNewFile(const fs::path &path, const std::string &bytes)
{
    NewFile file(path, kFileMode);
    file.write(bytes.data(), bytes.size());
    file.finish();
}

bool removeTree(const fs::path &path) noexcept
{
    std::error_code error;
    // remove_all deletes links themselves, never what they point to.
    fs::remove_all(path, error);
    // Success is judged by whether anything remains at the path, so a path that was already gone
    // counts as removed.
    return !fs::exists(fs::symlink_status(path, error));
}

bool renamePath(const fs::path &from, const fs::path &to, std::string &error) noexcept
{
#ifdef _WIN32
    // MOVEFILE_WRITE_THROUGH returns only once the move is on disk; without
    // MOVEFILE_REPLACE_EXISTING an existing target makes it fail, while POSIX rename replaces one.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
#else
    if (::rename(from.c_str(), to.c_str()) == 0) {
        return true;
    }
#endif
    error = lastError();
    return false;
}

void syncFolder(const fs::path &path) noexcept
{
#ifndef _WIN32
    // Syncing the folder makes a rename inside it durable; a failure to open or sync is ignored.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    (void)path; // MoveFileEx with MOVEFILE_WRITE_THROUGH has flushed it
#endif
}

} // namespace hub_installer
