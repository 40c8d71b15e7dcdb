#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// No Qt here: the launcher and the hub use this as well as the installer.
namespace hub_installer {

// The versioned layout (Windows packages): the install root holds a stable launcher, folders
// "app-<n>" each holding a whole host tree, and this file naming the one that runs. Replacing
// the file in one step is the whole swap, so a kill at any moment leaves a folder that starts.
inline constexpr std::string_view kPointerFile = "app.current";
inline constexpr std::string_view kVersionPrefix = "app-";

// True when `root` is the root of a versioned layout (it holds the pointer file).
inline bool isVersionedRoot(const std::filesystem::path &root)
{
    std::error_code error;
    return std::filesystem::is_regular_file(root / kPointerFile, error);
}

// The folder an update replaces, from the folder of the running host: the root of a versioned
// layout when the host lives in one of its folders (started by the launcher or directly),
// else that folder itself.
inline std::filesystem::path installFolderOf(const std::filesystem::path &programFolder)
{
    const std::filesystem::path folder = programFolder.lexically_normal();
    const std::filesystem::path parent =
        (folder.has_filename() ? folder : folder.parent_path()).parent_path();
    return isVersionedRoot(parent) ? parent : folder;
}

// The number of a versioned folder's name ("app-12" → 12); nothing for any other name.
std::optional<unsigned long> versionNumber(std::string_view name);

// The folder the pointer file of `root` names; nothing when the file is missing, unreadable or
// names anything but a versioned folder of `root` that is there.
std::optional<std::filesystem::path> currentFolder(const std::filesystem::path &root);

// A name for the next versioned folder: above every number in use in `root`, so a leftover
// that could not be removed is never reused.
std::string nextVersionName(const std::filesystem::path &root);

// Writes the pointer file naming `name` aside and flushes it. `written` runs once it is whole;
// then it replaces the pointer in one step (rename; MoveFileExW with MOVEFILE_REPLACE_EXISTING
// and MOVEFILE_WRITE_THROUGH). Throws when either fails; the old pointer then stands.
void pointTo(const std::filesystem::path &root, const std::string &name,
             const std::function<void()> &written = {});

} // namespace hub_installer
