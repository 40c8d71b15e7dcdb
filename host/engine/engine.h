#pragma once

#include "entry/app_entry.h"

#include <QLibrary>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QScreen;
class PluginRegistrar;

// Where the app is and what its entry point is handed.
struct EngineSettings
{
    QString dataFolder;                      // "data" next to the program
    QString appLibrary;                      // the app library inside it
    std::vector<std::string> entryArguments; // UTF-8, without the program path
    // An app linked into this process instead of the library (the engine's own tests, which
    // must share the app's state); nothing is loaded when it is set.
    NuvoraAppEntry linkedEntry = nullptr;

    // The settings for a program in `programFolder`: its "data" folder and the app in it.
    static EngineSettings forProgramFolder(const QString &programFolder,
                                           std::vector<std::string> entryArguments = {});
};

// The host's side of the app: loads the app library through its one entry point and keeps it
// for the rest of the run. It owns the app's entry table; the view controller starts and stops
// the app, and plug-ins reach it through registrars.
class Engine final
{
public:
    // Loads the app library; null with a one-line reason naming the file when it is missing,
    // is not a loadable library, has no entry point or was built for another host.
    static std::unique_ptr<Engine> create(const EngineSettings &settings, QString *error);
    ~Engine();

    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    const EngineSettings &settings() const { return m_settings; }
    const NuvoraApp &app() const { return *m_app; }
    bool running() const { return m_running; }

    // The registrar a plug-in registers its service with; it works while the app runs.
    PluginRegistrar registrarFor(const QString &pluginName);

    // Prints the app's console line for a plug-in that failed to register.
    void reportRegistrationFailure(const QString &service, const QString &error) const;

    // Runs `callback` once, after the next frame of the app's view has been drawn.
    void setNextFrameCallback(std::function<void()> callback);

    // Lets the app pick up fonts that were installed or removed while it runs.
    void reloadSystemFonts();

    // The DPI of a monitor (96 at 100 %); 96 when there is no screen.
    static unsigned monitorDpi(const QScreen *screen);

private:
    friend class ViewController;

    explicit Engine(EngineSettings settings);
    bool load(QString *error);
    void setRunning(bool running) { m_running = running; }
    void frameDrawn();

    EngineSettings m_settings;
    QLibrary m_library;
    const NuvoraApp *m_app = nullptr;
    bool m_running = false;
    std::function<void()> m_nextFrame;
};

// What a plug-in is given to hand its service to the app. Each registration throws
// std::runtime_error when the app does not take the service.
class PluginRegistrar final
{
public:
    const QString &pluginName() const { return m_name; }

    void registerSpeech(const NuvoraSpeechPlugin &plugin);
    void registerLinks(const NuvoraLinkPlugin &plugin);

private:
    friend class Engine;
    PluginRegistrar(Engine *engine, QString name) : m_engine(engine), m_name(std::move(name)) {}

    Engine *m_engine;
    QString m_name;
};
