#pragma once

// The Windows side of the host program, written against the Win32 API alone (no Qt), so that
// the cross compiler checks it on every test run.

#ifndef _WIN32
#error "win32_host.h is for Windows builds only"
#endif

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "host_rules.h"

#include <optional>
#include <string>
#include <vector>

namespace win32_host {

// Attaches to the console of the parent process; without one, and only when a debugger is
// attached, opens a new console. The C runtime's standard output and error streams that lead
// nowhere (as in any program started without a console) are then reopened onto it, and the C++
// stream objects follow them; a file or pipe the parent gave stays. True when a console is
// attached.
bool attachConsole();

// COM for this thread as a single-threaded apartment (the plug-ins and the toolkit expect it).
bool initComApartment();
void releaseComApartment();

// The process's command line split by the system's rules, as the app's entry-point arguments
// (program path dropped, each argument UTF-8 or "" when it does not convert).
std::vector<std::string> entryArguments();

// "AppsUseLightTheme" under the current user's Personalize key; nothing when unreadable.
std::optional<unsigned long> readAppsUseLightTheme();

// Gives the window a dark or light title bar after the user's colour mode; when the setting
// cannot be read the title bar is left as the system made it.
void applyTitleBarTheme(HWND window);

// Scales the non-client area with the DPI where User32 offers "EnableNonClientDpiScaling".
void enableNonClientDpiScaling(HWND window);

// Shows the program's icon (resource 101) for the window's class from the start, before the
// window is first shown.
void showProgramIcon(HWND window);

// The host's reaction to a window message (host_rules::reactionTo, with the area that a
// settings change names read from the message).
host_rules::HostReaction reactionTo(const MSG &message);

} // namespace win32_host
