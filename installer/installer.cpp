#include "installer.h"

#include "carry_over.h"
#include "file_system.h"
#include "install_error.h"
#include "install_layout.h"
#include "install_log.h"
#include "install_repair.h"
#include "install_swap.h"
#include "instance_lock.h"
#include "processes.h"
#include "sha256.h"
#include "signer_check.h"
#include "test_hooks.h"

#include <fstream>
#include <vector>

namespace hub_installer {
namespace {

using namespace std::chrono_literals;

// As long as the hub may take to close its window and run its exit hooks.
constexpr auto kHubExitLimit = 120s;
// A hub that ended has released its lock by then; one that still holds it is another hub.
constexpr auto kLockPatience = 5s;

// The archive waited on disk: it must still be the one that was offered.
void verifyArchive(const Options &options)
{
    std::ifstream in(options.archive, std::ios::binary);
    if (!in) {
        fail("cannot read the archive " + display(options.archive));
    }
    Sha256 hash;
    std::vector<char> buffer(1 << 20);
    std::uint64_t size = 0;
    while (in) {
        in.read(buffer.data(), std::streamsize(buffer.size()));
        const std::size_t got = std::size_t(in.gcount());
        hash.add(buffer.data(), got);
        size += got;
    }
    if (in.bad()) {
        fail("cannot read the archive " + display(options.archive));
    }
    if (options.size > 0 && size != options.size) {
        fail("the archive has " + std::to_string(size) + " bytes, not " +
             std::to_string(options.size));
    }
    if (!options.sha256.empty() && hash.hex() != options.sha256) {
        fail("the archive's sha256 differs from the offer's");
    }
}

// Clears what an earlier run left beside the install, after putting the install back if that
// run was cut short between its two renames.
void clearLeftovers(const SwapPaths &paths)
{
    if (!repairInstall(paths.install)) {
        fail("the install folder " + display(paths.install) + " is missing");
    }
    for (const fs::path &path : {paths.staging, paths.previous, paths.journal}) {
        if (!removeTree(path)) {
            fail("cannot clear " + display(path));
        }
    }
}

// Checks the archive and puts its tree together in `staging`, laid over what `current` holds.
// The number of entries installed; `staging` is removed on any failure.
std::size_t stage(const Options &options, const ArchiveLimits &limits, const fs::path &current,
                  const fs::path &staging)
{
    verifyArchive(options);
    reached("verified");
    Archive archive(options.archive);
    const std::vector<ArchiveEntry> entries = archive.check(limits);
    reached("checked");
    try {
        makeFolder(staging);
        bool first = true;
        archive.unpack(entries, staging, limits, [&first] {
            if (first) {
                first = false;
                reached("unpacking");
            }
        });
        reached("unpacked");
#ifdef _WIN32
        checkSigners(options.program, staging);
        reached("signers");
#endif
        carryOver(current, staging);
        reached("carried-over");
    } catch (...) {
        removeTree(staging);
        throw;
    }
    return entries.size();
}

void finished(const Options &options, std::size_t entries, const fs::path &installed,
              InstallLog &log)
{
    reached("swapped");
    log.line("installed " + std::to_string(entries) + " entries into " + display(installed));
    std::error_code ignored;
    fs::remove(options.archive, ignored); // installed: a later download starts afresh
}

// One folder swapped in place of another (Linux, and an install without the versioned layout).
void installFolder(const Options &options, const ArchiveLimits &limits, InstallLog &log)
{
    const SwapPaths paths = swapPaths(options.installFolder);
    clearLeftovers(paths);
    const std::size_t entries = stage(options, limits, paths.install, paths.staging);
    try {
        swapIn(paths, exchangeAllowed(), [](SwapStep step) {
            static constexpr const char *names[] = {"exchanged", "journal", "moved-aside",
                                                    "moved-in"};
            reached(names[int(step)]);
        });
    } catch (...) {
        removeTree(paths.staging);
        throw;
    }
    finished(options, entries, paths.install, log);
}

// The versioned layout: the new tree gets a folder of its own beside the current one, and
// replacing the pointer file switches to it in one step. Folders the pointer does not name are
// a killed run's or an old install still in use: removed now, or by the next install.
void installVersion(const Options &options, const ArchiveLimits &limits, InstallLog &log)
{
    const fs::path root = options.installFolder.lexically_normal();
    const std::optional<fs::path> current = currentFolder(root);
    if (!current) {
        fail("the install folder " + display(root) + " names no install");
    }
    // Listed first, removed after: a folder is not changed while it is being read.
    std::vector<fs::path> leftovers;
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(root, error)) {
        if (versionNumber(display(entry.path().filename())) && entry.path() != *current) {
            leftovers.push_back(entry.path());
        }
    }
    for (const fs::path &leftover : leftovers) {
        removeTree(leftover);
    }
    const fs::path staging = root / nextVersionName(root);
    const std::size_t entries = stage(options, limits, *current, staging);
    try {
        pointTo(root, display(staging.filename()), [] { reached("pointer-written"); });
    } catch (...) {
        removeTree(staging);
        throw;
    }
    reached("pointed");
    if (!removeTree(*current)) {
        log.line("cannot remove the old install " + display(*current) + " yet");
    }
    finished(options, entries, staging, log);
}

} // namespace

int runInstall(const Options &options, const ArchiveLimits &limits)
{
    InstallLog log(options.log);
    log.line("installing " + display(options.archive));
    const fs::path downloads = options.archive.parent_path();
    bool installed = false;
    {
        InstanceLock lock;
        try {
            // Never the install folder: it is about to be swapped.
            std::error_code ignored;
            fs::current_path(downloads, ignored);
            if (!waitForExit(options.pid, kHubExitLimit)) {
                fail("the hub did not end");
            }
            if (!options.lock.empty() && !lock.take(options.lock, kLockPatience)) {
                fail("a hub is running");
            }
            reached("locked");
            if (isVersionedRoot(options.installFolder)) {
                installVersion(options, limits, log);
            } else {
                installFolder(options, limits, log);
            }
            installed = true;
        } catch (const std::exception &error) {
            log.line(error.what());
        }
    }
    reached("unlocked");
    if (installed) {
        log.succeeded();
    }
    // In the versioned layout the launcher, named as the host, starts whichever folder is current.
    const fs::path program = isVersionedRoot(options.installFolder)
                                 ? options.installFolder / options.program.filename()
                                 : options.program;
    if (options.restart && !startDetached(program, downloads)) {
        log.line("cannot start " + display(program) + ": " + lastError());
    }
    return installed ? 0 : 1;
}

} // namespace hub_installer
