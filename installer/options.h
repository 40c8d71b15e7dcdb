#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hub_installer {

// What the hub tells the installer; see README.md for the command line.
struct Options
{
    std::filesystem::path installFolder;
    std::filesystem::path program; // the hub's program, started again with `restart`
    std::int64_t pid = 0;          // the hub's process, awaited before anything changes
    std::filesystem::path archive;
    std::uint64_t size = 0; // 0: not known
    std::string sha256;     // lower-case hex; empty: not known
    std::filesystem::path lock;
    std::filesystem::path log;
    bool restart = false;
};

// Reads the arguments after the program name; nothing, with `error` set, on a bad command line.
std::optional<Options> parseOptions(const std::vector<std::filesystem::path> &arguments,
                                    std::string &error);

} // namespace hub_installer
