#include "win32_host.h"

#include "host_rules.h"

#include <dwmapi.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>

namespace win32_host {
namespace {

// Older SDK headers do not name these yet.
constexpr DWORD kImmersiveDarkModeAttribute = 20;
constexpr UINT kDpiChangedMessage = 0x02E0;
constexpr UINT kDwmColourChangedMessage = 0x0320;

bool leadsNowhere(DWORD stream)
{
    const HANDLE handle = GetStdHandle(stream);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

void reopenOntoConsole(FILE *stream, DWORD stdHandle)
{
    // A stream the parent redirected to a file or pipe keeps its target.
    if (!leadsNowhere(stdHandle)) {
        return;
    }
    FILE *reopened = nullptr;
    if (_wfreopen_s(&reopened, L"CONOUT$", L"w", stream) == 0) {
        setvbuf(stream, nullptr, _IONBF, 0);
    }
}

} // namespace

bool attachConsole()
{
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!IsDebuggerPresent() || !AllocConsole()) {
            return false;
        }
    }
    reopenOntoConsole(stdout, STD_OUTPUT_HANDLE);
    reopenOntoConsole(stderr, STD_ERROR_HANDLE);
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
    return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

void releaseComApartment()
{
    CoUninitialize();
}

std::vector<std::string> entryArguments()
{
    int count = 0;
    LPWSTR *split = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!split) {
        return {};
    }
    std::vector<std::u16string> commandLine;
    commandLine.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::u16string argument;
        for (const wchar_t *c = split[i]; *c; ++c) {
            argument += static_cast<char16_t>(*c);
        }
        commandLine.push_back(std::move(argument));
    }
    LocalFree(split);
    return host_rules::entryArguments(commandLine);
}

std::optional<unsigned long> readAppsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof(value);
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
    const host_rules::TitleBar titleBar = host_rules::titleBarFor(readAppsUseLightTheme());
    if (titleBar == host_rules::TitleBar::Unchanged) {
        return;
    }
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
        const auto enable = reinterpret_cast<EnableScaling>(reinterpret_cast<void (*)()>(found));
        enable(window);
    }
    FreeLibrary(user32);
}

void moveToSuggestedRect(HWND window, LPARAM suggestedRect)
{
    const auto *rect = reinterpret_cast<const RECT *>(suggestedRect);
    if (!rect) {
        return;
    }
    SetWindowPos(window, nullptr, rect->left, rect->top, rect->right - rect->left,
                 rect->bottom - rect->top, SWP_NOZORDER | SWP_NOACTIVATE);
}

HostMessage classify(UINT message, LPARAM lParam)
{
    switch (message) {
    case WM_SETTINGCHANGE: {
        const auto *area = reinterpret_cast<const wchar_t *>(lParam);
        return area && lstrcmpW(area, L"ImmersiveColorSet") == 0 ? HostMessage::ColourSchemeChange
                                                                 : HostMessage::Other;
    }
    case WM_NCCREATE:
        return HostMessage::NonClientCreate;
    case WM_FONTCHANGE:
        return HostMessage::FontChange;
    case kDwmColourChangedMessage:
        return HostMessage::ColourSchemeChange;
    case kDpiChangedMessage:
        return HostMessage::DpiChanged;
    default:
        return HostMessage::Other;
    }
}

} // namespace win32_host
