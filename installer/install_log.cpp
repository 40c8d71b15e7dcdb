/*
 * Stamps each line with the local time, keeps it in memory and appends it to the file at once;
 * succeeded() rewrites the file from memory.
 */
#include "install_log.h"

#include <ctime>
#include <fstream>

namespace hub_installer {

InstallLog::InstallLog(std::filesystem::path path) : m_path(std::move(path)) {}

void InstallLog::line(const std::string &text)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char stamp[32];
    // The stamp is 19 characters, well within the buffer.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    m_lines.push_back(std::string(stamp) + ' ' + text);
    if (!m_path.empty()) {
        // A log that cannot be written must not stop the install.
        std::ofstream(m_path, std::ios::binary | std::ios::app) << m_lines.back() << '\n';
    }
}

void InstallLog::succeeded()
{
    if (m_path.empty()) {
        return;
    }
    // Truncating drops the lines that failed attempts appended earlier.
    std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
    for (const std::string &text : m_lines) {
        out << text << '\n';
    }
}

} // namespace hub_installer
