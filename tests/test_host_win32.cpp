// The host's Windows side through the real system: the console streams of a program started
// with and without a console, the title bar's colour mode from the user's setting, the
// program's DPI awareness and a window placed by the monitor's DPI, the class icon, and the
// window messages that reload the fonts or the title bar. Windows only (Wine in
// scripts/test-windows), with the Windows platform plug-in.
#include "engine/engine.h"
#include "host_window.h"
#include "resource.h"
#include "win32_host.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <dwmapi.h>

namespace {

const wchar_t *const kPersonalize =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
const wchar_t *const kLightTheme = L"AppsUseLightTheme";

// Wine runs the tests here; a few things only real Windows can show.
bool onWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// The user's colour mode setting for one test: a DWORD, a value of another type, or none.
class ColourModeSetting
{
public:
    ~ColourModeSetting() { remove(); }

    void setNumber(DWORD value)
    {
        QCOMPARE(RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, kLightTheme, REG_DWORD, &value,
                                 sizeof(value)),
                 ERROR_SUCCESS);
    }
    void setText(const wchar_t *value)
    {
        const DWORD bytes = static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t));
        QCOMPARE(
            RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, kLightTheme, REG_SZ, value, bytes),
            ERROR_SUCCESS);
    }
    void remove() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, kLightTheme); }
};

// A host window that counts the font reloads the system asked for.
class FontReloadCounter final : public HostWindow
{
public:
    int reloads = 0;

protected:
    void onSystemFontsChanged() override { ++reloads; }
};

HWND handleOf(QWidget &window)
{
    return reinterpret_cast<HWND>(window.winId());
}

// The program file's manifest, read from its resources without running it.
QByteArray manifestOf(const QString &program)
{
    const HMODULE module =
        LoadLibraryExW(reinterpret_cast<const wchar_t *>(program.utf16()), nullptr,
                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) {
        return {};
    }
    QByteArray manifest;
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        if (HGLOBAL loaded = LoadResource(module, found)) {
            manifest = QByteArray(static_cast<const char *>(LockResource(loaded)),
                                  static_cast<qsizetype>(SizeofResource(module, found)));
        }
    }
    FreeLibrary(module);
    return manifest;
}

} // namespace

class TestHostWin32 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("windows")); }

    // A program started with pipes keeps them when it attaches to its parent's console: what
    // it prints reaches the parent through the pipes, C and C++ streams alike, in order.
    void redirectedStreamsStay()
    {
        FreeConsole();
        QVERIFY(AllocConsole());
        QProcess child;
        // A GUI program never shares its parent's console on Windows; Wine lets it share one
        // unless told not to.
        child.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *arguments) {
            arguments->flags |= CREATE_NO_WINDOW;
        });
        child.start(QStringLiteral(CONSOLE_CHILD_PATH));
        QVERIFY(child.waitForFinished(30000));
        FreeConsole();
        QCOMPARE(child.exitCode(), 0); // it did attach
        QCOMPARE(child.readAllStandardOutput(), QByteArray("printf out\r\ncout out\r\n"));
        QCOMPARE(child.readAllStandardError(), QByteArray("printf err\r\ncerr err\r\n"));
    }

    // Started from a console program without standard handles (as a shortcut starts it from a
    // command prompt), the program attaches to that console and prints there.
    void streamsWithoutFilesReopenOntoTheParentsConsole()
    {
        if (onWine()) {
            QSKIP("Wine's C runtime refuses to reopen a standard stream that has no file "
                  "(Windows reopens it): needs real Windows");
        }
        FreeConsole();
        QVERIFY(AllocConsole());
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        std::wstring command = L"\"" + QStringLiteral(CONSOLE_CHILD_PATH).toStdWString() + L"\"";
        QVERIFY(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                               nullptr, nullptr, &startup, &process));
        WaitForSingleObject(process.hProcess, 30000);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        QCOMPARE(code, DWORD(0));

        const HANDLE console =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        QVERIFY(console != INVALID_HANDLE_VALUE);
        CONSOLE_SCREEN_BUFFER_INFO info{};
        QVERIFY(GetConsoleScreenBufferInfo(console, &info));
        std::wstring screen(static_cast<std::size_t>(info.dwSize.X) * 8, L' ');
        DWORD read = 0;
        QVERIFY(ReadConsoleOutputCharacterW(console, screen.data(),
                                            static_cast<DWORD>(screen.size()), COORD{0, 0}, &read));
        CloseHandle(console);
        FreeConsole();
        const QString shown = QString::fromStdWString(screen);
        for (const char *line : {"printf out", "cout out", "printf err", "cerr err"}) {
            QVERIFY2(shown.contains(QLatin1String(line)), qPrintable(shown.simplified()));
        }
    }

    void colourModeSetting_data()
    {
        QTest::addColumn<int>("stored"); // -1 none, -2 text, else the number
        QTest::addColumn<int>("read");   // -1 nothing
        QTest::newRow("light") << 1 << 1;
        QTest::newRow("dark") << 0 << 0;
        QTest::newRow("none") << -1 << -1;
        QTest::newRow("not a number") << -2 << -1;
    }

    void colourModeSetting()
    {
        QFETCH(int, stored);
        QFETCH(int, read);
        ColourModeSetting setting;
        if (stored >= 0) {
            setting.setNumber(static_cast<DWORD>(stored));
        } else if (stored == -2) {
            setting.setText(L"0");
        }
        const std::optional<unsigned long> value = win32_host::readAppsUseLightTheme();
        QCOMPARE(value.has_value(), read >= 0);
        if (value) {
            QCOMPARE(*value, static_cast<unsigned long>(read));
        }
    }

    // The title bar is dark in dark mode from the window's creation on, and follows a change
    // of the setting that the system announces.
    void titleBarFollowsTheColourMode()
    {
        ColourModeSetting setting;
        setting.setNumber(0);
        FontReloadCounter window;
        QVERIFY(window.create(QStringLiteral("title bar"), QPoint(20, 20), QSize(320, 200)));
        BOOL dark = FALSE;
        if (FAILED(DwmGetWindowAttribute(handleOf(window), 20, &dark, sizeof(dark)))) {
            QSKIP("this system cannot read the title bar's colour mode back (Wine's window "
                  "manager has no dark title bars): needs real Windows");
        }
        QCOMPARE(dark, TRUE);
        setting.setNumber(1);
        SendMessageW(handleOf(window), WM_SETTINGCHANGE, 0,
                     reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
        QVERIFY(SUCCEEDED(DwmGetWindowAttribute(handleOf(window), 20, &dark, sizeof(dark))));
        QCOMPARE(dark, FALSE);
    }

    // The program declares per-monitor DPI awareness (v2) in its manifest, and the toolkit
    // runs this process per-monitor aware too.
    void programIsPerMonitorDpiAware()
    {
        const QByteArray manifest = manifestOf(QStringLiteral(SOLVANE_PATH));
        QVERIFY2(!manifest.isEmpty(), "solvane.exe has no manifest resource");
        QVERIFY2(manifest.contains(">PerMonitorV2</dpiAwareness>"), manifest.constData());
        QCOMPARE(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
                 DPI_AWARENESS_PER_MONITOR_AWARE);
    }

    // The DPI the host places the window by is the system's own for that monitor, and the
    // frame lands on the rectangle worked out from it.
    void windowIsPlacedByTheSystemsDpi()
    {
        FontReloadCounter window;
        QVERIFY(window.create(QStringLiteral("placed"), QPoint(40, 30), QSize(400, 300)));
        const HWND handle = handleOf(window);
        QCOMPARE(Engine::monitorDpi(window.screen()),
                 static_cast<unsigned>(GetDpiForWindow(handle)));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        RECT frame{};
        QVERIFY(GetWindowRect(handle, &frame));
        if (onWine()) {
            QSKIP("Wine gives a window no frame until it is shown, so the frame grows around "
                  "the size asked for: the frame's size and place need real Windows");
        }
        const host_rules::WindowRect expected = window.createdRect();
        QCOMPARE(frame.right - frame.left, static_cast<LONG>(expected.width));
        QCOMPARE(frame.bottom - frame.top, static_cast<LONG>(expected.height));
        QCOMPARE(frame.left, static_cast<LONG>(expected.x));
        QCOMPARE(frame.top, static_cast<LONG>(expected.y));
    }

    // The window's class shows the program's icon (resource 101) before the window is shown.
    void classShowsTheProgramIcon()
    {
        FontReloadCounter window;
        QVERIFY(window.create(QStringLiteral("icon"), QPoint(20, 20), QSize(320, 200)));
        const HINSTANCE program = GetModuleHandleW(nullptr);
        const auto icon = [program](int x, int y) {
            return reinterpret_cast<LONG_PTR>(LoadImageW(program, MAKEINTRESOURCEW(IDI_HUB_ICON),
                                                         IMAGE_ICON, GetSystemMetrics(x),
                                                         GetSystemMetrics(y), LR_SHARED));
        };
        QVERIFY(icon(SM_CXICON, SM_CYICON) != 0);
        QCOMPARE(static_cast<LONG_PTR>(GetClassLongPtrW(handleOf(window), GCLP_HICON)),
                 icon(SM_CXICON, SM_CYICON));
        QCOMPARE(static_cast<LONG_PTR>(GetClassLongPtrW(handleOf(window), GCLP_HICONSM)),
                 icon(SM_CXSMICON, SM_CYSMICON));
    }

    // Fonts installed or removed, and the non-client metrics changed, reload the fonts; a
    // change of another area does not.
    void fontMessagesReloadTheFonts()
    {
        FontReloadCounter window;
        QVERIFY(window.create(QStringLiteral("fonts"), QPoint(20, 20), QSize(320, 200)));
        const HWND handle = handleOf(window);
        SendMessageW(handle, WM_FONTCHANGE, 0, 0);
        QCOMPARE(window.reloads, 1);
        SendMessageW(handle, WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0);
        QCOMPARE(window.reloads, 2);
        SendMessageW(handle, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
        QCOMPARE(window.reloads, 2);
    }
};

QTEST_MAIN(TestHostWin32)
#include "test_host_win32.moc"
