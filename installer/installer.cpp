#include "installer.h"

#include "file_system.h"
#include "install_error.h"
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

void install(const Options &options, const ArchiveLimits &limits, InstallLog &log)
{
    const SwapPaths paths = swapPaths(options.installFolder);
    clearLeftovers(paths);
    verifyArchive(options);
    reached("verified");

    std::vector<ArchiveEntry> entries;
    {
        Archive archive(options.archive);
        entries = archive.check(limits);
        reached("checked");
        try {
            makeFolder(paths.staging);
            bool first = true;
            archive.unpack(entries, paths.staging, limits, [&first] {
                if (first) {
                    first = false;
                    reached("unpacking");
                }
            });
            reached("unpacked");
#ifdef _WIN32
            checkSigners(options.program, paths.staging);
            reached("signers");
#endif
        } catch (...) {
            removeTree(paths.staging);
            throw;
        }
    }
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
    reached("swapped");
    log.line("installed " + std::to_string(entries.size()) + " entries into " +
             display(paths.install));
    std::error_code ignored;
    fs::remove(options.archive, ignored); // installed: a later download starts afresh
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
            install(options, limits, log);
            installed = true;
        } catch (const std::exception &error) {
            log.line(error.what());
        }
    }
    reached("unlocked");
    if (installed) {
        log.succeeded();
    }
    if (options.restart && !startDetached(options.program, downloads)) {
        log.line("cannot start " + display(options.program) + ": " + lastError());
    }
    return installed ? 0 : 1;
}

} // namespace hub_installer
