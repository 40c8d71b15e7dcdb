#include "engine.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <stdexcept>

namespace {

#ifdef Q_OS_WIN
const QString kAppLibraryName = QStringLiteral("app.dll");
#else
const QString kAppLibraryName = QStringLiteral("app.so");
#endif

// The console line must stay one line whatever the system's loader says.
QString oneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text.simplified();
}

// The system loader's own words, without the file name that the line already carries.
QString loaderReason(const QLibrary &library, const QString &path)
{
    QString reason = library.errorString();
    const QString toolkitPrefix = QStringLiteral("Cannot load library %1: ").arg(path);
    if (reason.startsWith(toolkitPrefix)) {
        reason.remove(0, toolkitPrefix.size());
    }
    if (reason.startsWith(u'(') && reason.endsWith(u')')) {
        reason = reason.mid(1, reason.size() - 2);
    }
    const QString loaderPrefix = path + QStringLiteral(": ");
    if (reason.startsWith(loaderPrefix)) {
        reason.remove(0, loaderPrefix.size());
    }
    return reason.isEmpty() ? QStringLiteral("unknown reason") : reason;
}

bool complete(const NuvoraApp &app)
{
    return app.abiVersion == NUVORA_APP_ABI_VERSION && app.start && app.stop &&
           app.registerSpeech && app.registerLinks && app.reportRegistrationFailure &&
           app.firstFrameShown && app.requestExit;
}

} // namespace

EngineSettings EngineSettings::forProgramFolder(const QString &programFolder,
                                                std::vector<std::string> entryArguments)
{
    EngineSettings settings;
    settings.dataFolder = programFolder + QStringLiteral("/data");
    settings.appLibrary = settings.dataFolder + u'/' + kAppLibraryName;
    settings.entryArguments = std::move(entryArguments);
    return settings;
}

Engine::Engine(EngineSettings settings) : m_settings(std::move(settings)) {}

// The library stays mapped for the rest of the process: widgets, metatypes and static state
// of the app may outlive the engine object by a little, and unloading buys nothing at exit.
Engine::~Engine() = default;

std::unique_ptr<Engine> Engine::create(const EngineSettings &settings, QString *error)
{
    std::unique_ptr<Engine> engine(new Engine(settings));
    QString reason;
    if (!engine->load(&reason)) {
        if (error) {
            *error = oneLine(reason);
        }
        return nullptr;
    }
    return engine;
}

bool Engine::load(QString *error)
{
    if (m_settings.linkedEntry) {
        m_app = m_settings.linkedEntry(NUVORA_APP_ABI_VERSION);
        if (!m_app || !complete(*m_app)) {
            *error = QStringLiteral("the linked app was built for another version");
            return false;
        }
        return true;
    }
    const QFileInfo file(m_settings.appLibrary);
    const QString path = QDir::toNativeSeparators(file.absoluteFilePath());
    if (!file.exists()) {
        *error = QStringLiteral("the app library %1 is missing").arg(path);
        return false;
    }
    if (!file.isFile()) {
        *error = QStringLiteral("the app library %1 is not a file").arg(path);
        return false;
    }
    m_library.setFileName(file.absoluteFilePath());
    // Every symbol resolved now: a library with missing pieces fails here, not mid-run.
    m_library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!m_library.load()) {
        *error = QStringLiteral("the app library %1 could not be loaded (%2)")
                     .arg(path, loaderReason(m_library, file.absoluteFilePath()));
        return false;
    }
    const auto entry = reinterpret_cast<NuvoraAppEntry>(m_library.resolve(NUVORA_APP_ENTRY_SYMBOL));
    if (!entry) {
        *error = QStringLiteral("the app library %1 has no entry point %2")
                     .arg(path, QLatin1String(NUVORA_APP_ENTRY_SYMBOL));
        return false;
    }
    const NuvoraApp *app = entry(NUVORA_APP_ABI_VERSION);
    if (!app || !complete(*app)) {
        *error = QStringLiteral("the app library %1 was built for another version of this "
                                "program")
                     .arg(path);
        return false;
    }
    m_app = app;
    return true;
}

PluginRegistrar Engine::registrarFor(const QString &pluginName)
{
    return PluginRegistrar(this, pluginName);
}

void Engine::reportRegistrationFailure(const QString &service, const QString &error) const
{
    m_app->reportRegistrationFailure(service.toUtf8().constData(),
                                     oneLine(error).toUtf8().constData());
}

void Engine::setNextFrameCallback(std::function<void()> callback)
{
    m_nextFrame = std::move(callback);
}

void Engine::frameDrawn()
{
    if (!m_nextFrame) {
        return;
    }
    // Taken out first: the callback may set the next one.
    auto callback = std::move(m_nextFrame);
    m_nextFrame = nullptr;
    callback();
}

void Engine::reloadSystemFonts()
{
    // The toolkit has no public way to re-read the system's font list. What it does offer:
    // every widget resolves its font again and lays out its text anew with the fonts of now.
    // QApplication::setFont without a class name would do that too, but it also drops every
    // per-class font the app set (its buttons' one), so the two changes go to each widget.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        return;
    }
    QList<QPointer<QWidget>> widgets;
    for (QWidget *widget : QApplication::allWidgets()) {
        widgets.append(widget);
    }
    for (const QPointer<QWidget> &widget : std::as_const(widgets)) {
        if (!widget) {
            continue; // gone with an earlier one
        }
        QEvent resolve(QEvent::ApplicationFontChange);
        QCoreApplication::sendEvent(widget, &resolve);
        QEvent relayout(QEvent::FontChange);
        QCoreApplication::sendEvent(widget, &relayout);
    }
}

unsigned Engine::monitorDpi(const QScreen *screen)
{
    if (!screen) {
        return 96;
    }
    // The toolkit reports a device-independent DPI beside its scale; their product is the
    // monitor's own DPI (144 on a monitor at 150 %).
    const double dpi = screen->logicalDotsPerInch() * screen->devicePixelRatio();
    return dpi > 0 ? static_cast<unsigned>(std::lround(dpi)) : 96;
}

void PluginRegistrar::registerSpeech(const NuvoraSpeechPlugin &plugin)
{
    if (!m_engine->running()) {
        throw std::runtime_error("the app is not running");
    }
    if (!m_engine->app().registerSpeech(&plugin)) {
        throw std::runtime_error("the app did not accept the speech plug-in");
    }
}

void PluginRegistrar::registerLinks(const NuvoraLinkPlugin &plugin)
{
    if (!m_engine->running()) {
        throw std::runtime_error("the app is not running");
    }
    if (!m_engine->app().registerLinks(&plugin)) {
        throw std::runtime_error("the app did not accept the link plug-in");
    }
}
