#pragma once

#include <filesystem>

namespace hub_installer {

// Copies into the staging folder what the current install holds and the new tree does not
// mention: an update lays its files over the install, it does not take files away. Where both
// have an entry of one name the new tree's stays (a file of the new tree also hides a folder
// of the old one). Copies get our modes (the owner's executable bit decides), links are
// copied as links, anything else is left behind. A failure throws.
void carryOver(const std::filesystem::path &install, const std::filesystem::path &staging);

} // namespace hub_installer
