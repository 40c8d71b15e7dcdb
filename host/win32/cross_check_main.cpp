// Links the Windows helpers and the program's resources into a throw-away executable, so the
// cross compiler proves on Linux that the Windows-only code still compiles and resolves
// against the Win32 import libraries. It is never run.
#include "host_rules.h"
#include "win32_host.h"

int main(int argc, char **)
{
    if (argc > 1) {
        win32_host::attachConsole();
        win32_host::initComApartment();
        const auto arguments = win32_host::entryArguments();
        HWND window = GetConsoleWindow();
        win32_host::enableNonClientDpiScaling(window);
        win32_host::applyTitleBarTheme(window);
        win32_host::showProgramIcon(window);
        MSG message{};
        message.message = WM_FONTCHANGE;
        const auto kind = win32_host::reactionTo(message);
        win32_host::releaseComApartment();
        return static_cast<int>(arguments.size()) + static_cast<int>(kind);
    }
    return 0;
}
