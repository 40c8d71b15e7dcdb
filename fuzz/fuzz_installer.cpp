// The update archive as the installer program checks and unpacks it, into a temporary folder
// with small caps so a fuzzed archive cannot fill the disk.
#include "archive.h"
#include "install_error.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Per process: two runs (or two jobs of one) never share a folder.
    static const fs::path root =
        fs::temp_directory_path() / ("nuvora-fuzz-installer-" + std::to_string(getpid()));
    const fs::path archive = root / "update.zip";
    const fs::path staging = root / "staging";
    std::error_code ignored;
    fs::remove_all(root, ignored);
    fs::create_directories(staging);
    {
        std::ofstream out(archive, std::ios::binary);
        out.write(reinterpret_cast<const char *>(data), std::streamsize(size));
    }
    hub_installer::ArchiveLimits limits;
    limits.maxEntries = 64;
    limits.maxTotal = 1 << 20;
    try {
        hub_installer::Archive zip(archive);
        const std::vector<hub_installer::ArchiveEntry> entries = zip.check(limits);
        zip.unpack(entries, staging, limits);
    } catch (const hub_installer::InstallError &) {
    }
    fs::remove_all(root, ignored);
    return 0;
}
