#pragma once

#include <filesystem>

namespace hub_installer {

// Starts `program` on its own (no console, not our child's session, no inherited output),
// with `folder` as its current directory; true when it started.
bool startDetached(const std::filesystem::path &program, const std::filesystem::path &folder);

} // namespace hub_installer
