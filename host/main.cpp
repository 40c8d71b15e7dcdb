// solvane: the program the user starts. It opens the hub's one window, runs the app from the
// library in the "data" folder next to it and ends when the window is closed.

#include "engine/view_controller.h"
#include "engine_window.h"
#include "host_rules.h"
#include "install_repair.h"
#include "single_instance.h"
#include "startup_probe.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <cstdio>

#ifdef Q_OS_WIN
#include "win32_host.h"
#include <QAbstractNativeEventFilter>
#else
#include "exit_signals.h"
#endif

namespace {

#ifdef Q_OS_WIN
// The first message of every new window: scale its non-client area with the DPI where the
// system offers that.
class NonClientDpiScaling final : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *msg = static_cast<const MSG *>(message);
        if (win32_host::reactionTo(*msg) == host_rules::HostReaction::EnableNonClientDpiScaling) {
            win32_host::enableNonClientDpiScaling(msg->hwnd);
        }
        return false;
    }
};
#endif

// Start-up milestones of the window, for SOLVANE_STARTUP_PROBE.
void followMilestones(EngineWindow &window)
{
    if (!startup_probe::enabled()) {
        return;
    }
    QObject::connect(
        &window, &EngineWindow::controllerCreated, &window, [](ViewController *controller) {
            QObject::connect(controller, &ViewController::frameDrawn, controller, [controller] {
                if (controller->framesDrawn() == 1) {
                    startup_probe::mark("frame");
                }
            });
            QObject::connect(controller, &ViewController::firstFrameShown,
                             [] { startup_probe::mark("painted"); });
            QObject::connect(controller, &ViewController::exitRequested,
                             [] { startup_probe::mark("close-requested"); });
            QObject::connect(controller, &ViewController::exitAnswered,
                             [](bool) { startup_probe::mark("exit-answered"); });
        });
    QObject::connect(&window, &HostWindow::windowDestroyed,
                     [] { startup_probe::mark("window-destroyed"); });
}

class ShowProbe final : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            startup_probe::mark("shown");
        }
        return QObject::eventFilter(watched, event);
    }
};

int run(int argc, char *argv[], std::vector<std::string> entryArguments)
{
    // The toolkit gets no user argument: what follows the program name belongs to the app,
    // and options such as "-platform" must neither change nor end the program.
    char fallbackName[] = "solvane";
    char *toolkitArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
    int toolkitArgc = 1;
    QApplication application(toolkitArgc, toolkitArgv);
    // The window's own close decides when the run ends, after the app's exit hooks.
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QStringLiteral("solvane"));
#ifdef Q_OS_WIN
    NonClientDpiScaling nonClientDpiScaling;
    application.installNativeEventFilter(&nonClientDpiScaling);
#endif

    // One hub per user: a second start brings the running window forward and ends.
    SingleInstance instance(SingleInstance::defaultFolder());
    switch (instance.claim()) {
    case SingleInstance::Claim::First:
        break;
    case SingleInstance::Claim::Forwarded:
        return 0;
    case SingleInstance::Claim::Busy:
        std::fprintf(stderr, "solvane: NUVORA Hub is starting or being updated; start it again "
                             "in a moment\n");
        std::fflush(stderr);
        return 1;
    case SingleInstance::Claim::Unwritable:
        std::fprintf(stderr,
                     "solvane: cannot write the hub's lock in %s; make that folder writable "
                     "for your user\n",
                     QFile::encodeName(instance.folder()).constData());
        std::fflush(stderr);
        return 1;
    }
    // The update's installer takes the same lock; the app hands it the path.
    qputenv("NUVORA_INSTANCE_LOCK", QFile::encodeName(instance.lockPath()));

    EngineWindow window(EngineSettings::forProgramFolder(QCoreApplication::applicationDirPath(),
                                                         std::move(entryArguments)));
    // First, so the probe reports the frame before the icon below is read.
    followMilestones(window);
    // Reading the icon's seven images costs more than the window's first frame: it comes once
    // that frame is on the screen.
    QObject::connect(
        &window, &EngineWindow::controllerCreated, &window, [](ViewController *controller) {
            QObject::connect(controller, &ViewController::firstFrameShown, [] {
                QApplication::setWindowIcon(QIcon(QStringLiteral(":/solvane/solvane.ico")));
            });
        });
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, [&window] {
        if (window.isVisible()) {
            window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
            window.raise();
            window.activateWindow();
        }
    });
    ShowProbe showProbe;
    if (startup_probe::enabled()) {
        window.installEventFilter(&showProbe);
    }
#ifndef Q_OS_WIN
    // Ending the process from outside goes the same way as closing the window.
    ExitSignals exitSignals;
    QObject::connect(&exitSignals, &ExitSignals::received, &window, [&window] { window.close(); });
#endif

    if (!window.create(QStringLiteral("NUVORA Hub"), QPoint(10, 10), QSize(1280, 720))) {
        const QString reason = window.failure().isEmpty()
                                   ? QStringLiteral("the window could not be created")
                                   : window.failure();
        std::fprintf(stderr, "solvane: %s\n", reason.toUtf8().constData());
        std::fflush(stderr);
        return 1;
    }
    window.setQuitOnClose(true);
    return QApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    // An update's swap of the install folder that was cut short is finished or undone before
    // anything is loaded from that folder.
    hub_installer::repairOwnInstall();
    startup_probe::start();
#ifdef Q_OS_WIN
    win32_host::attachConsole();
    win32_host::initComApartment();
    const int code = run(argc, argv, win32_host::entryArguments());
    win32_host::releaseComApartment();
    return code;
#else
    return run(argc, argv, host_rules::entryArguments(argc, argv));
#endif
}
