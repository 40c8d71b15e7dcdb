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

#include <optional>
#include <string>
#include <vector>

namespace win32_host {

// Attaches to the console of the parent process; without one, and only when a debugger is
// attached, opens a new console. Standard output and error that lead nowhere are then reopened
// onto the console and the C++ stream objects follow them. True when a console is attached.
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

// WM_DPICHANGED: moves and resizes the window to the rectangle the message suggests, without
// changing the z-order or activating it.
void moveToSuggestedRect(HWND window, LPARAM suggestedRect);

// The top-level window messages the host acts on. A change of the colour mode arrives as the
// window manager's colour message or as the "ImmersiveColorSet" setting change.
enum class HostMessage { Other, NonClientCreate, FontChange, ColourSchemeChange, DpiChanged };
HostMessage classify(UINT message, LPARAM lParam);

} // namespace win32_host
