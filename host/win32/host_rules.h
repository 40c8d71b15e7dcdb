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

// The top-level window messages the host looks at, by number, so that this file needs no
// Windows header.
namespace window_message {
inline constexpr unsigned kSettingChange = 0x001A;          // WM_SETTINGCHANGE
inline constexpr unsigned kFontChange = 0x001D;             // WM_FONTCHANGE
inline constexpr unsigned kNonClientCreate = 0x0081;        // WM_NCCREATE
inline constexpr unsigned kDpiChanged = 0x02E0;             // WM_DPICHANGED
inline constexpr unsigned kColourisationChanged = 0x0320;   // WM_DWMCOLORIZATIONCOLORCHANGED
inline constexpr unsigned long kSetNonClientMetrics = 0x2A; // SPI_SETNONCLIENTMETRICS
} // namespace window_message

enum class HostReaction { None, EnableNonClientDpiScaling, ReloadFonts, ApplyTitleBarTheme };

// What the host does for a window message. `parameter` is the message's first parameter and
// `settingArea` the text a settings change names (empty when it names none).
// A DPI change gets no reaction here: the toolkit moves the window to the suggested rectangle
// itself, after it has taken the new scale; moving it here as well would move it twice, the
// first time while the toolkit still lays out for the old scale.
HostReaction reactionTo(unsigned message, unsigned long long parameter,
                        std::u16string_view settingArea = {});

// Whether a standard stream of the C runtime is reopened onto the console the program attached
// to or opened: only one that leads nowhere (a program without a console starts so), never one
// that the parent gave a file or pipe.
bool reopenOntoConsole(bool consoleAttached, bool streamLeadsSomewhere);

// UTF-16 text as UTF-8; text that is not valid UTF-16 (a lone surrogate) gives "".
std::string utf8FromUtf16(std::u16string_view text);

// Valid UTF-8 stays as it is; anything else gives "".
std::string validUtf8OrEmpty(std::string_view bytes);

// The app's entry-point arguments from the program's command line as the system split it:
// the first one (the program path) is dropped, each other one becomes UTF-8 or "".
std::vector<std::string> entryArguments(const std::vector<std::u16string> &commandLine);
std::vector<std::string> entryArguments(int argc, const char *const *argv);

} // namespace host_rules
