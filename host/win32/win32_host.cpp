/*
 * Wraps the Win32 calls the host program needs at start-up and while its window runs: console
 * attachment for the standard streams, the COM apartment, the command line, the title bar's colour
 * mode, non-client DPI scaling, the class icon and the reading of window messages. Several of
 * these gather plain values from the system (flags, UTF-16 text, message numbers) and hand them to
 * host_rules, then carry out what it returns. The static assertions tie the message numbers
 * host_rules uses to the system's own, so the two cannot drift apart.
 */
#include "win32_host.h"

#include "host_rules.h"
#include "resource.h"

#include <dwmapi.h>
#include <io.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>

namespace win32_host {
namespace {

// host_rules names the messages by number; they must be the system's.
static_assert(host_rules::window_message::kSettingChange == WM_SETTINGCHANGE);
static_assert(host_rules::window_message::kFontChange == WM_FONTCHANGE);
static_assert(host_rules::window_message::kNonClientCreate == WM_NCCREATE);
static_assert(host_rules::window_message::kDpiChanged == WM_DPICHANGED);
static_assert(host_rules::window_message::kColourisationChanged == WM_DWMCOLORIZATIONCOLORCHANGED);
static_assert(host_rules::window_message::kSetNonClientMetrics == SPI_SETNONCLIENTMETRICS);

// Older SDK headers do not name it yet.
constexpr DWORD kImmersiveDarkModeAttribute = 20;

// A program started without a console gets C runtime streams with no file behind them; a
// stream the parent redirected has one.
bool leadsSomewhere(FILE *stream)
{
    // A negative descriptor means the stream is tied to no descriptor at all.
    const int descriptor = _fileno(stream);
    if (descriptor < 0) {
        return false;
    }
    const intptr_t handle = _get_osfhandle(descriptor);
    // The C runtime uses both -1 and -2 as markers for a descriptor with no usable handle behind
    // it.
    return handle != -1 && handle != -2;
}

void reopenOntoConsole(FILE *stream, bool consoleAttached)
{
    // The choice between keeping and reopening belongs to host_rules, made from these two flags.
    if (!host_rules::reopenOntoConsole(consoleAttached, leadsSomewhere(stream))) {
        return;
    }
    FILE *reopened = nullptr;
    // CONOUT$ is the attached console's output; reopening in place keeps stdout and stderr the
    // same FILE objects that other code already holds.
    if (_wfreopen_s(&reopened, L"CONOUT$", L"w", stream) == 0) {
        // Buffering is turned off only after a successful reopen, so each write shows at once and
        // output on the two streams appears in the order it was written.
        setvbuf(stream, nullptr, _IONBF, 0);
    }
}

} // namespace

bool attachConsole()
{
    // The parent's console is tried first; a new console is allocated only under a debugger, so a
    // normal run without a parent console opens no console window.
    const bool attached =
        AttachConsole(ATTACH_PARENT_PROCESS) || (IsDebuggerPresent() && AllocConsole());
    if (!attached) {
        return false;
    }
    // attached is always true here; both streams are passed the same flag.
    reopenOntoConsole(stdout, attached);
    reopenOntoConsole(stderr, attached);
    // The C++ streams write through stdio; clear any failure they met before the console.
    std::ios::sync_with_stdio(true);
    std::cout.clear();
    std::cerr.clear();
    std::wcout.clear();
    std::wcerr.clear();
    return true;
}

bool initComApartment()
{
    // SUCCEEDED also accepts S_FALSE from a repeated call on this thread, while a thread already
    // in another apartment mode fails; each successful call needs one releaseComApartment.
    return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

void releaseComApartment()
{
    // Must pair with a successful initComApartment on the same thread.
    CoUninitialize();
}

std::vector<std::string> entryArguments()
{
    int count = 0;
    // CommandLineToArgvW splits the raw line by the system's quoting rules and returns one block,
    // released by LocalFree below.
    LPWSTR *split = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!split) {
        return {};
    }
    std::vector<std::u16string> commandLine;
    commandLine.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::u16string argument;
        // wchar_t is 16 bits on Windows, so each unit copies unchanged into char16_t and surrogate
        // pairs stay as two units.
        for (const wchar_t *c = split[i]; *c; ++c) {
            argument += static_cast<char16_t>(*c);
        }
        commandLine.push_back(std::move(argument));
    }
    LocalFree(split);
    // host_rules receives the whole list, program path included, and produces the entry-point
    // arguments.
    return host_rules::entryArguments(commandLine);
}

std::optional<unsigned long> readAppsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    // RRF_RT_REG_DWORD restricts the read to a DWORD value; a missing key or value, or one of
    // another type, gives an error status and so no value.
    const LSTATUS status = RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

void applyTitleBarTheme(HWND window)
{
    // host_rules maps the setting, or its absence, to a title-bar choice; Unchanged leaves the
    // window as the system drew it.
    const host_rules::TitleBar titleBar = host_rules::titleBarFor(readAppsUseLightTheme());
    if (titleBar == host_rules::TitleBar::Unchanged) {
        return;
    }
    // The attribute is given a BOOL, so its size is that of BOOL, not of bool; the call's result
    // is not checked.
    const BOOL dark = titleBar == host_rules::TitleBar::Dark ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kImmersiveDarkModeAttribute, &dark, sizeof(dark));
}

void enableNonClientDpiScaling(HWND window)
{
    // Looked up by name: systems before Windows 10 1607 do not have it.
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32) {
        return;
    }
    using EnableScaling = BOOL(WINAPI *)(HWND);
    const FARPROC found = GetProcAddress(user32, "EnableNonClientDpiScaling");
    if (found) {
        // Passing through the plain void (*)() type converts between the two function pointer
        // types.
        const auto enable = reinterpret_cast<EnableScaling>(reinterpret_cast<void (*)()>(found));
        enable(window);
    }
    FreeLibrary(user32);
}

void showProgramIcon(HWND window)
{
    // The class's icons are what the caption and the taskbar show until a window has its own;
    // the toolkit's class has only the system's default one.
    const HINSTANCE program = GetModuleHandleW(nullptr);
    // Icons are sized to the system's large and small icon metrics; with LR_SHARED the system owns
    // the handles, so they are never destroyed here.
    const auto load = [program](int metricX, int metricY) {
        return LoadImageW(program, MAKEINTRESOURCEW(IDI_HUB_ICON), IMAGE_ICON,
                          GetSystemMetrics(metricX), GetSystemMetrics(metricY), LR_SHARED);
    };
    if (HANDLE large = load(SM_CXICON, SM_CYICON)) {
        // This changes the window's class, so every window of that class shows the icon, not only
        // this one.
        SetClassLongPtrW(window, GCLP_HICON, reinterpret_cast<LONG_PTR>(large));
    }
    if (HANDLE small = load(SM_CXSMICON, SM_CYSMICON)) {
        SetClassLongPtrW(window, GCLP_HICONSM, reinterpret_cast<LONG_PTR>(small));
    }
}

host_rules::HostReaction reactionTo(const MSG &message)
{
    std::u16string_view area;
    // Only a settings change carries text in lParam, and that pointer may be null; for every other
    // message the area stays empty.
    if (message.message == WM_SETTINGCHANGE && message.lParam) {
        const auto *text = reinterpret_cast<const wchar_t *>(message.lParam);
        area = std::u16string_view(reinterpret_cast<const char16_t *>(text),
                                   static_cast<std::size_t>(lstrlenW(text)));
    }
    return host_rules::reactionTo(message.message, static_cast<unsigned long long>(message.wParam),
                                  area);
}

} // namespace win32_host
