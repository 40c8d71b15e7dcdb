/*
 * Pure conversions for the Windows host: scaling logical window rectangles to a monitor's DPI,
 * choosing the title-bar theme and the reaction to a window message, and turning command-line
 * arguments into UTF-8. Text conversion is all-or-nothing: invalid input yields an empty string,
 * never a partly converted one.
 */
#include "host_rules.h"

#include <cstdint>

namespace host_rules {
namespace {

// Example at 144 DPI: 1280 becomes 1280 * 144 / 96 = 1920; -7 at 120 DPI gives -840 / 96 = -8.75,
// cut to -8.
int scaled(int value, unsigned dpi)
{
    // 64-bit product, then integer division: truncates toward zero like the cut of a real product,
    // without the rounding surprises of a floating-point scale.
    return static_cast<int>(static_cast<std::int64_t>(value) * dpi / kBaseDpi);
}

void appendUtf8(std::string &out, char32_t code)
{
    // One byte for ASCII, then two, three or four bytes, each continuation carrying six bits under
    // the 10xxxxxx mark: 0xE9 becomes 0xC3 0xA9.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

WindowRect scaledWindowRect(const WindowRect &logical, unsigned dpi)
{
    if (dpi == 0) {
        dpi = kBaseDpi;
    }
    return {scaled(logical.x, dpi), scaled(logical.y, dpi), scaled(logical.width, dpi),
            scaled(logical.height, dpi)};
}

TitleBar titleBarFor(std::optional<unsigned long> appsUseLightTheme)
{
    if (!appsUseLightTheme) {
        return TitleBar::Unchanged;
    }
    return *appsUseLightTheme == 0 ? TitleBar::Dark : TitleBar::Light;
}

HostReaction reactionTo(unsigned message, unsigned long long parameter,
                        std::u16string_view settingArea)
{
    switch (message) {
    case window_message::kNonClientCreate:
        return HostReaction::EnableNonClientDpiScaling;
    case window_message::kFontChange:
        return HostReaction::ReloadFonts;
    case window_message::kColourisationChanged:
        return HostReaction::ApplyTitleBarTheme;
    case window_message::kSettingChange:
        // The colour mode arrives as this area; the system's text fonts as this parameter.
        if (settingArea == u"ImmersiveColorSet") {
            return HostReaction::ApplyTitleBarTheme;
        }
        return parameter == window_message::kSetNonClientMetrics ? HostReaction::ReloadFonts
                                                                 : HostReaction::None;
    case window_message::kDpiChanged:
    default:
        return HostReaction::None;
    }
}

bool reopenOntoConsole(bool consoleAttached, bool streamLeadsSomewhere)
{
    return consoleAttached && !streamLeadsSomewhere;
}

std::string utf8FromUtf16(std::u16string_view text)
{
    std::string out;
    // One byte per unit is only a lower bound; non-ASCII text grows the string further.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // Units outside the surrogate range are whole code points by themselves.
        if (unit < 0xD800 || unit > 0xDFFF) {
            appendUtf8(out, unit);
            continue;
        }
        // A high surrogate must be followed by a low one; anything else cannot be converted.
        if (unit > 0xDBFF || i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) {
            return {};
        }
        // Example: the pair 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is
        // then written as four bytes.
        const char32_t code =
            0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
        appendUtf8(out, code);
        // Skips the low surrogate just consumed.
        ++i;
    }
    return out;
}

std::string validUtf8OrEmpty(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        char32_t code = 0;
        char32_t smallest = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            // The lead's pattern gives the sequence length and its payload bits; bytes 0x80…0xBF,
            // or 0xF8 and up, cannot lead.
            code = lead & 0x1F;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
            smallest = 0x10000;
        } else {
            return {};
        }
        // A sequence cut off by the end of the text is invalid.
        if (i + length > bytes.size()) {
            return {};
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if (!isContinuation(next)) {
                return {};
            }
            // Each continuation adds its low six bits: 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past Unicode are not UTF-8.
        if (code < smallest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            // Example: 0xC0 0x80 decodes to 0, below the two-byte minimum of 0x80, so it is
            // rejected.
            return {};
        }
        i += length;
    }
    // Validation only: the bytes are returned unchanged.
    return std::string(bytes);
}

std::vector<std::string> entryArguments(const std::vector<std::u16string> &commandLine)
{
    std::vector<std::string> arguments;
    // Starts at 1 to drop the program path; a bad argument keeps its place as an empty string, so
    // later ones stay in position.
    for (std::size_t i = 1; i < commandLine.size(); ++i) {
        arguments.push_back(utf8FromUtf16(commandLine[i]));
    }
    return arguments;
}

std::vector<std::string> entryArguments(int argc, const char *const *argv)
{
    std::vector<std::string> arguments;
    // A null argv gives no arguments; a null entry within it becomes an empty string.
    if (!argv) {
        return arguments;
    }
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(argv[i] ? validUtf8OrEmpty(argv[i]) : std::string());
    }
    return arguments;
}

} // namespace host_rules
