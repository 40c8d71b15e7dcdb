/*
 * Checks archive entry names and turns them into lists of path parts, with helpers that fold a
 * path for case-insensitive comparison and escape a name for logs. parseEntryName splits on both
 * separators, screens each part through partProblem, which uses isDeviceName, and returns either
 * the parts or one error. foldedKey lowers ASCII letters alone, which suffices because accepted
 * parts hold only ASCII.
 */
#include "entry_names.h"

#include <algorithm>
#include <array>

namespace hub_installer {
namespace {

char asciiLower(char c)
{
    // Only A-Z change, without regard to locale, so keys are the same on every system.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiLower(x) == asciiLower(y);
           });
}

// Windows opens the device for these names whatever follows the first dot.
bool isDeviceName(std::string_view part)
{
    // The base is the part before the first dot with trailing spaces removed: "con .txt" gives
    // "con", which matches.
    std::string_view base = part.substr(0, part.find('.'));
    while (!base.empty() && base.back() == ' ') {
        base.remove_suffix(1);
    }
    static constexpr std::array<std::string_view, 4> plain = {"CON", "PRN", "AUX", "NUL"};
    if (std::any_of(plain.begin(), plain.end(),
                    [base](std::string_view name) { return sameIgnoringCase(base, name); })) {
        return true;
    }
    // COM1 and lpt9 match; COM0 and COM10 do not.
    return base.size() == 4 &&
           (sameIgnoringCase(base.substr(0, 3), "COM") ||
            sameIgnoringCase(base.substr(0, 3), "LPT")) &&
           base[3] >= '1' && base[3] <= '9';
}

const char *partProblem(std::string_view part)
{
    // "." never reaches here, since parseEntryName skips it.
    if (part == "..") {
        return "leads out of its folder";
    }
    for (const char c : part) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            return "not an ASCII name";
        }
        if (byte < 0x20 || byte == 0x7f) {
            return "control character";
        }
        if (c == ':') {
            return "drive letter or stream name";
        }
        if (std::string_view("<>\"|?*").find(c) != std::string_view::npos) {
            return "character not allowed on Windows";
        }
    }
    // part is never empty here, since parseEntryName skips empty parts, so back() is valid.
    if (part.back() == '.' || part.back() == ' ') {
        return "ends in a dot or a space";
    }
    if (isDeviceName(part)) {
        return "device name";
    }
    return nullptr;
}

} // namespace

EntryName parseEntryName(std::string_view name)
{
    EntryName out;
    if (name.empty()) {
        out.error = "empty name";
        return out;
    }
    if (name.front() == '/' || name.front() == '\\') {
        out.error = "absolute name";
        return out;
    }
    // A trailing separator marks a folder, e.g. "app/bin/".
    out.folder = name.back() == '/' || name.back() == '\\';
    std::size_t start = 0;
    // start may equal size() so the part after the last separator is read: for "a/b" parts start
    // at 0 and 2, then start becomes 4 and the loop ends.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
        const std::string_view part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") {
            continue;
        }
        if (const char *problem = partProblem(part)) {
            out.error = problem;
            // A refused name carries only its error, never partial parts.
            out.parts.clear();
            return out;
        }
        out.parts.emplace_back(part);
    }
    // Names of only dots and separators after the first character, such as "./", leave no parts.
    if (out.parts.empty()) {
        out.error = "empty name";
    }
    return out;
}

std::string foldedKey(const std::vector<std::string> &parts, std::size_t count)
{
    std::string key;
    // A count past the parts is clamped; count 1 gives the top folder alone.
    for (std::size_t i = 0; i < count && i < parts.size(); ++i) {
        if (i > 0) {
            key += '/';
        }
        std::transform(parts[i].begin(), parts[i].end(), std::back_inserter(key), asciiLower);
    }
    return key;
}

std::string printable(std::string_view name)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // A tab becomes \x09 and a backslash \x5c, so every backslash in the output begins an
        // escape.
        if (byte < 0x20 || byte >= 0x7f || c == '\\') {
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace hub_installer
