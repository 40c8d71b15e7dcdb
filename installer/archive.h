#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace hub_installer {

// One entry of the archive as its central directory describes it, already checked.
struct ArchiveEntry
{
    std::string name;               // as stored, for the log
    std::vector<std::string> parts; // below the archive's one top-level folder
    bool folder = false;
    bool executable = false;
    std::uint64_t declaredSize = 0;
};

struct ArchiveLimits
{
    std::size_t maxEntries = 20000;
    std::uint64_t maxTotal = std::uint64_t(4) << 30; // bytes unpacked, whatever is declared
};

// A zip archive opened for checking and unpacking; closes itself.
class Archive
{
public:
    explicit Archive(const std::filesystem::path &path);
    ~Archive();
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    // Reads every entry's header and refuses the archive before anything is written: unsafe
    // or duplicate names (after case folding), links and other special files from any host,
    // encrypted entries, folders with data, more than one top-level folder or a file beside
    // it, nothing to install, too many entries or a declared total above the cap.
    std::vector<ArchiveEntry> check(const ArchiveLimits &limits);

    // Unpacks the checked entries' contents of the top-level folder into `staging` (which must
    // exist), with our own modes. Bytes are counted as they are inflated: an entry that
    // inflates past its declared size, or a total past the cap, stops before the extra is
    // written. `afterEntry` runs after each file is written.
    void unpack(const std::vector<ArchiveEntry> &entries, const std::filesystem::path &staging,
                const ArchiveLimits &limits, const std::function<void()> &afterEntry = {});

private:
    void *m_zip = nullptr;
};

} // namespace hub_installer
