#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hub_installer {

// An archive entry's name taken apart: its path parts below the archive's root, and whether it
// names a folder (a trailing separator).
struct EntryName
{
    std::vector<std::string> parts;
    bool folder = false;
    std::string error; // why the name is refused; empty when it is safe
};

// Reads an entry name as a relative path that is safe on every system we install on. "/" and
// "\" both separate parts (tools on Windows write "\"); "." parts and repeated separators are
// dropped. Refused: absolute names, "..", drive letters and stream names (any ":"), characters
// Windows cannot store, device names (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any extension),
// parts ending in a dot or a space, and any non-ASCII byte: our archives only hold ASCII
// names, so two names never differ by Unicode normalisation or non-ASCII case alone.
EntryName parseEntryName(std::string_view name);

// The key under which two names are the same file on a case-insensitive system.
std::string foldedKey(const std::vector<std::string> &parts, std::size_t count);

// A name fit for a log line: bytes outside printable ASCII written as \xNN.
std::string printable(std::string_view name);

} // namespace hub_installer
