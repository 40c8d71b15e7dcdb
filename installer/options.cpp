/*
 * Turns the argument list into Options. Every flag except --restart consumes the next argument as
 * its value, and an unknown flag or a flag with no value left fails at once. After the loop, the
 * absolute paths, pid, size and digest are checked together, and at least one of size or digest
 * must actually be known.
 */
#include "options.h"

#include "file_system.h"

#include <algorithm>
#include <charconv>

namespace hub_installer {
namespace {

// Succeeds only when the whole text is one number of Number's type: "12" passes, while "12x", ""
// and an out-of-range value (from_chars reports result_out_of_range) fail.
template <typename Number>
bool readNumber(const std::string &text, Number &value)
{
    const char *end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && next == end;
}

// Lower-cases A–F in place, so the stored digest matches lower-case hex. It then requires exactly
// 64 hex digits, the length of a SHA-256 digest.
bool isDigest(std::string &text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'F' ? char(c - 'A' + 'a') : c; });
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

} // namespace

std::optional<Options> parseOptions(const std::vector<fs::path> &arguments, std::string &error)
{
    Options options;
    bool hasPid = false;
    bool hasSize = false;
    bool hasDigest = false;
    // A flag given twice keeps its last value, and its has-flag follows that last value too.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string name = display(arguments[i]);
        if (name == "--restart") {
            options.restart = true;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            error = "missing value after " + name;
            return std::nullopt;
        }
        const fs::path &value = arguments[++i];
        const std::string text = display(value);
        if (name == "--install-folder") {
            options.installFolder = value;
        } else if (name == "--program") {
            options.program = value;
        } else if (name == "--pid") {
            // A pid that does not parse, or is 0 or less, counts as missing.
            hasPid = readNumber(text, options.pid) && options.pid > 0;
        } else if (name == "--archive") {
            options.archive = value;
        } else if (name == "--size") {
            hasSize = readNumber(text, options.size);
        } else if (name == "--sha256") {
            options.sha256 = text;
            // An empty --sha256 is accepted here and means the digest is not known.
            hasDigest = options.sha256.empty() || isDigest(options.sha256);
        } else if (name == "--lock") {
            options.lock = value;
        } else if (name == "--log") {
            options.log = value;
        } else {
            error = "unknown option " + name;
            return std::nullopt;
        }
    }
    if (!options.installFolder.is_absolute() || !options.program.is_absolute() ||
        !options.archive.is_absolute() || !hasPid || !hasSize || !hasDigest) {
        error = "needs --install-folder, --program and --archive as absolute paths, --pid, "
                "--size and --sha256";
        return std::nullopt;
    }
    // Example: --size 0 --sha256 "" passes the check above but leaves nothing to verify the
    // archive with.
    if (options.size == 0 && options.sha256.empty()) {
        error = "nothing to check the archive against: give --size or --sha256";
        return std::nullopt;
    }
    return options;
}

} // namespace hub_installer
