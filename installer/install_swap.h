#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace hub_installer {

// The folders and the journal an install keeps beside the install folder. Being beside it
// keeps every rename on one file system.
struct SwapPaths
{
    std::filesystem::path install;
    std::filesystem::path staging;  // "<install>.update": the new tree, put together here
    std::filesystem::path previous; // "<install>.previous": the old tree during a two-step swap
    std::filesystem::path journal;  // "<install>.swap": a two-step swap is under way
};

SwapPaths swapPaths(const std::filesystem::path &installFolder);

enum class SwapStep {
    Exchanged,   // the install path holds the new tree, the staging path the old one
    JournalKept, // two-step swap: the staging folder is complete and the journal says so
    MovedAside,  // two-step swap: the old tree is at the previous path
    MovedIn,     // two-step swap: the new tree is at the install path
};

// Puts the complete staging folder in place of the install folder and removes the old tree.
// Where the system exchanges two paths in one step (Linux, renameat2 with RENAME_EXCHANGE),
// the install path holds a whole tree at every instant. Elsewhere a journal is written first
// and the old tree moved aside before the new one moves in; repairInstall() completes that.
// `after` runs after each step. A failure before the new tree is in place puts the old one
// back and throws.
void swapIn(const SwapPaths &paths, bool allowExchange,
            const std::function<void(SwapStep)> &after = {});

} // namespace hub_installer
