#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace hub_installer {

namespace fs = std::filesystem;

// The only modes an install ever has, whatever the archive says: nobody but the owner may
// change a file, and only what the archive marks executable runs.
inline constexpr unsigned kFileMode = 0644;
inline constexpr unsigned kProgramMode = 0755;
inline constexpr unsigned kFolderMode = 0755;

inline unsigned fileMode(bool executable)
{
    return executable ? kProgramMode : kFileMode;
}

// Makes one folder with kFolderMode; an existing folder is left as it is. Fails on anything
// else at that path (a file, a link).
void makeFolder(const fs::path &path);

// A new file, created exclusively (never through a link, never over an existing file), written
// in pieces and closed with its data on disk.
class NewFile
{
public:
    NewFile(const fs::path &path, unsigned mode);
    ~NewFile();
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    void write(const void *data, std::size_t size);
    // Flushes the data to disk and closes; a failure throws.
    void finish();

private:
    fs::path m_path;
#ifdef _WIN32
    void *m_handle;
#else
    int m_fd;
#endif
};

// Writes a small file in one go, replacing nothing: used for the swap's journal.
void writeNewFile(const fs::path &path, const std::string &bytes);

// Removes a tree without following links; true when nothing is left at `path`.
bool removeTree(const fs::path &path) noexcept;

// Renames a folder or file; false with `error` set when the system refuses.
bool renamePath(const fs::path &from, const fs::path &to, std::string &error) noexcept;

// Flushes a folder's entries (a rename inside it) to disk where the system allows it.
void syncFolder(const fs::path &path) noexcept;

// The running program's own path, as the system gives it (no Qt, nothing from argv).
fs::path runningProgram();

// The system's text for its last error.
std::string lastError();

// A path as UTF-8, for the log.
std::string display(const fs::path &path);

} // namespace hub_installer
