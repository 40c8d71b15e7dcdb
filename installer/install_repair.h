#pragma once

#include <filesystem>

// No Qt here: the host may call this before anything else is loaded.
namespace hub_installer {

// Completes a two-step swap that was cut short: with the install folder missing, the complete
// new tree (the journal says it is complete) or else the old tree is moved back to the install
// path. Nothing is deleted, so a run while an install is under way does no harm. True when
// the install folder is there afterwards.
bool repairInstall(const std::filesystem::path &installFolder) noexcept;

} // namespace hub_installer
