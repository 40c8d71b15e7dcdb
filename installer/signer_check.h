#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace hub_installer {

// Why a qt.conf would let the program load code from outside its own tree: a [Paths] value
// that is absolute, names a drive, climbs with "..", or is expanded from the environment.
// Empty when it keeps every path inside the install.
std::string qtConfProblem(std::string_view text);

#ifdef _WIN32
// When `program` (the hub being replaced) carries a valid Authenticode signature, every PE
// file of `tree` (by content: "MZ", whatever its name) must carry a valid one from the same
// signer (certificate thumbprint), and every qt.conf must keep its paths inside the tree.
// Throws on the first file that does not.
void checkSigners(const std::filesystem::path &program, const std::filesystem::path &tree);
#endif

} // namespace hub_installer
