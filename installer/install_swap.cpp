/*
 * Moves a complete staging tree into the install path, and completes or undoes a swap that was cut
 * short. swapIn tries a one-step exchange; failing that, it writes the journal, moves the old tree
 * to the previous path and then the new one in. repairInstall takes the same paths from swapPaths
 * to finish or reverse that sequence.
 */
#include "install_swap.h"

#include "file_system.h"
#include "install_error.h"
#include "install_repair.h"

#ifdef __linux__
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#endif

namespace hub_installer {
namespace {

// Appends to the name rather than adding a child: "/opt/hub" gives "/opt/hub.update".
fs::path besideInstall(const fs::path &install, const char *suffix)
{
    fs::path path = install;
    path += suffix;
    return path;
}

bool present(const fs::path &path)
{
    std::error_code error;
    // Does not follow links, so a link, even a dangling one, counts as present.
    return fs::exists(fs::symlink_status(path, error));
}

enum class Exchange { Done, Unsupported };

Exchange exchange(const SwapPaths &paths)
{
#ifdef __linux__
    if (::renameat2(AT_FDCWD, paths.staging.c_str(), AT_FDCWD, paths.install.c_str(),
                    RENAME_EXCHANGE) == 0) {
        return Exchange::Done;
    }
    // Any other error throws rather than falling back.
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
        return Exchange::Unsupported; // the file system cannot: the two-step swap follows
    }
    fail("cannot swap in the new install: " + lastError());
#else
    (void)paths;
    return Exchange::Unsupported;
#endif
}

void step(const std::function<void(SwapStep)> &after, SwapStep done)
{
    if (after) {
        after(done);
    }
}

} // namespace

SwapPaths swapPaths(const fs::path &installFolder)
{
    const fs::path install = installFolder.lexically_normal();
    return {install, besideInstall(install, ".update"), besideInstall(install, ".previous"),
            besideInstall(install, ".swap")};
}

void swapIn(const SwapPaths &paths, bool allowExchange, const std::function<void(SwapStep)> &after)
{
    const fs::path parent = paths.install.parent_path();
    std::string error;
    // An exchange needs something at both paths, so a first install always takes the two-step
    // path.
    if (allowExchange && present(paths.install) && exchange(paths) == Exchange::Done) {
        syncFolder(parent);
        step(after, SwapStep::Exchanged);
        removeTree(paths.staging); // the old tree now; a leftover is cleared by the next run
        return;
    }

    writeNewFile(paths.journal, "staged\n");
    syncFolder(parent);
    step(after, SwapStep::JournalKept);
    const bool hadInstall = present(paths.install);
    // Without an install only the move-in remains; when the move aside fails the install is
    // untouched, so only the journal is removed.
    if (hadInstall && !renamePath(paths.install, paths.previous, error)) {
        removeTree(paths.journal);
        fail("cannot move the install folder aside: " + error);
    }
    step(after, SwapStep::MovedAside);
    if (!renamePath(paths.staging, paths.install, error)) {
        std::string ignored;
        // Puts the old tree back; its result goes to a separate string so the first error is the
        // one reported.
        if (hadInstall) {
            renamePath(paths.previous, paths.install, ignored);
        }
        removeTree(paths.journal);
        fail("cannot put the new install in place: " + error);
    }
    syncFolder(parent);
    step(after, SwapStep::MovedIn);
    // The journal goes before the old tree, so a run killed in between leaves the install present
    // and repairInstall does nothing.
    removeTree(paths.journal);
    removeTree(paths.previous);
}

bool repairInstall(const fs::path &installFolder) noexcept
{
    try {
        const SwapPaths paths = swapPaths(installFolder);
        if (present(paths.install)) {
            return true;
        }
        std::string error;
        // The journal is only written once the staging folder is whole: finish the swap.
        if (present(paths.journal) && present(paths.staging) &&
            renamePath(paths.staging, paths.install, error)) {
            syncFolder(paths.install.parent_path());
            return true;
        }
        // When there is no complete new tree, or moving it fails, the old tree is restored
        // instead.
        if (present(paths.previous) && renamePath(paths.previous, paths.install, error)) {
            syncFolder(paths.install.parent_path());
            return true;
        }
        return false;
    } catch (...) {
        return false;
    }
}

bool repairOwnInstall() noexcept
{
    try {
        // The running program's folder is taken as the install folder.
        return repairInstall(runningProgram().parent_path());
    } catch (...) {
        return false;
    }
}

} // namespace hub_installer
