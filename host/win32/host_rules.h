#pragma once

// The host's pure decisions, free of Qt and of the Windows headers, so that the Windows build
// and the Linux tests run the very same code.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host_rules {

// The logical DPI of a monitor at 100 % scale.
inline constexpr unsigned kBaseDpi = 96;

struct WindowRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const WindowRect &, const WindowRect &) = default;
};

// The window's rectangle in physical pixels: each logical value times DPI / 96, cut to a whole
// number. A DPI of 0 (the system could not say) counts as 96.
WindowRect scaledWindowRect(const WindowRect &logical, unsigned dpi);

enum class TitleBar { Unchanged, Dark, Light };

// What the title bar becomes for the "AppsUseLightTheme" value: 0 dark, any other value light,
// no readable value leaves the system's choice alone.
TitleBar titleBarFor(std::optional<unsigned long> appsUseLightTheme);

// UTF-16 text as UTF-8; text that is not valid UTF-16 (a lone surrogate) gives "".
std::string utf8FromUtf16(std::u16string_view text);

// Valid UTF-8 stays as it is; anything else gives "".
std::string validUtf8OrEmpty(std::string_view bytes);

// The app's entry-point arguments from the program's command line as the system split it:
// the first one (the program path) is dropped, each other one becomes UTF-8 or "".
std::vector<std::string> entryArguments(const std::vector<std::u16string> &commandLine);
std::vector<std::string> entryArguments(int argc, const char *const *argv);

} // namespace host_rules
