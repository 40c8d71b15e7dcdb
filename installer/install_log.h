#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hub_installer {

// The record of install attempts. Each line is added to the file at once (an attempt that is
// killed still leaves its steps); an attempt that succeeds replaces the file with its own
// lines, so the log holds every failure since the last install that worked. Each line starts
// with the local date and time.
class InstallLog
{
public:
    explicit InstallLog(std::filesystem::path path);

    void line(const std::string &text);
    // After a successful attempt: the file keeps this attempt's lines only.
    void succeeded();

private:
    std::filesystem::path m_path;
    std::vector<std::string> m_lines;
};

} // namespace hub_installer
