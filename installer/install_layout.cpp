/*
 * Reads, checks and replaces the pointer file of a versioned layout, and picks names for new
 * version folders. currentFolder accepts only a name that versionNumber accepts and that is a real
 * folder; nextVersionName scans the root with the same test; pointTo renames a pending copy over
 * the pointer, so a reader sees either the old name or the new one.
 */
#include "install_layout.h"

#include "file_system.h"
#include "install_error.h"

#include <chrono>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fstream>
#endif

namespace hub_installer {
namespace {

// Any name versionNumber accepts, with its line ends, fits well within this many bytes.
constexpr std::size_t kPointerLimit = 64;

// Sits in the root beside the pointer, so replacing the pointer is a rename within one folder.
std::filesystem::path pendingPointer(const std::filesystem::path &root)
{
    std::filesystem::path path = root / kPointerFile;
    path += ".new";
    return path;
}

// The pointer's bytes. On Windows the file is shared for deletion too, so an installer's
// replacing it while a launcher reads it does not fail.
std::optional<std::string> readPointer(const std::filesystem::path &file)
{
    // Sized to the limit, then cut down to what was read; a longer file is read only in part.
    std::string bytes(kPointerLimit, '\0');
#ifdef _WIN32
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    DWORD got = 0;
    const bool read = ReadFile(handle, bytes.data(), DWORD(bytes.size()), &got, nullptr);
    CloseHandle(handle);
    if (!read) {
        return std::nullopt;
    }
    bytes.resize(got);
#else
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    in.read(bytes.data(), std::streamsize(bytes.size()));
    if (in.bad()) {
        return std::nullopt;
    }
    bytes.resize(std::size_t(in.gcount()));
#endif
    return bytes;
}

bool replacePath(const std::filesystem::path &from, const std::filesystem::path &to)
{
#ifdef _WIN32
    return MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
    std::string ignored;
    return renamePath(from, to, ignored);
#endif
}

} // namespace

// Example: "app-12" gives 12; "app-012", "app-", "app-1x" and a ten-digit number give nothing.
// Nine digits top out at 999999999, which fits any unsigned long.
std::optional<unsigned long> versionNumber(std::string_view name)
{
    if (!name.starts_with(kVersionPrefix)) {
        return std::nullopt;
    }
    const std::string_view digits = name.substr(kVersionPrefix.size());
    // Nine digits at most: no overflow, and no leading zero, so one number has one name.
    if (digits.empty() || digits.size() > 9 || digits.front() == '0') {
        return std::nullopt;
    }
    unsigned long number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        number = number * 10 + unsigned(c - '0');
    }
    return number;
}

std::optional<std::filesystem::path> currentFolder(const std::filesystem::path &root)
{
    std::optional<std::string> name = readPointer(root / kPointerFile);
    if (!name) {
        return std::nullopt;
    }
    // Strips every trailing line end, so "app-3\r\n" is read as "app-3".
    while (!name->empty() && (name->back() == '\n' || name->back() == '\r')) {
        name->pop_back();
    }
    if (!versionNumber(*name)) {
        return std::nullopt;
    }
    const std::filesystem::path folder = root / *name;
    std::error_code error;
    // symlink_status does not follow a link, so a link named like a version folder is refused.
    const std::filesystem::file_status status = std::filesystem::symlink_status(folder, error);
    if (!std::filesystem::is_directory(status)) {
        return std::nullopt;
    }
    return folder;
}

std::string nextVersionName(const std::filesystem::path &root)
{
    unsigned long highest = 0;
    std::error_code error;
    for (const std::filesystem::directory_entry &entry :
         std::filesystem::directory_iterator(root, error)) {
        if (const auto number = versionNumber(display(entry.path().filename()))) {
            highest = std::max(highest, *number);
        }
    }
    if (error) {
        fail("cannot read the folder " + display(root) + ": " + error.message());
    }
    // With app-2 and app-7 present this gives app-8; with none, app-1.
    return std::string(kVersionPrefix) + std::to_string(highest + 1);
}

void pointTo(const std::filesystem::path &root, const std::string &name,
             const std::function<void()> &written)
{
    const std::filesystem::path pending = pendingPointer(root);
    // writeNewFile never replaces a file, so a pending copy left by a killed run is cleared first.
    removeTree(pending);
    writeNewFile(pending, name + "\n");
    if (written) {
        written();
    }
    // A launcher reading the pointer at that moment may hold it briefly.
    using namespace std::chrono_literals;
    // Tries the rename 21 times with 50 ms between, about one second in all, before giving up.
    for (int attempt = 0; !replacePath(pending, root / kPointerFile); ++attempt) {
        if (attempt == 20) {
            // Taken before removeTree, which may change the system's last error.
            const std::string why = lastError();
            removeTree(pending);
            fail("cannot point to the new install: " + why);
        }
        std::this_thread::sleep_for(50ms);
    }
    // Flushes the rename so the new pointer outlasts a power loss.
    syncFolder(root);
}

} // namespace hub_installer
