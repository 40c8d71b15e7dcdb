#pragma once

#include "engine/engine.h"
#include "host_window.h"
#include "plugins/host_plugins.h"

#include <memory>

class ViewController;

// The host window that runs the app: creating it loads the app library, starts the app at the
// client area's size, registers the plug-ins, embeds the app's view and shows the window once
// the first frame is drawn. Closing it goes through the app's exit hooks first.
class EngineWindow final : public HostWindow
{
    Q_OBJECT
public:
    explicit EngineWindow(EngineSettings settings, std::vector<HostPlugin> plugins = hostPlugins());
    ~EngineWindow() override;

    ViewController *controller() const { return m_controller.get(); }

    // Why create() failed: one line that names the app library.
    const QString &failure() const { return m_failure; }

signals:
    // The controller exists and its signals can be followed (before the first frame).
    void controllerCreated(ViewController *controller);

protected:
    bool onCreate() override;
    void onDestroy() override;
    void onSystemFontsChanged() override;
    bool event(QEvent *event) override;

private:
    EngineSettings m_settings;
    std::vector<HostPlugin> m_plugins;
    std::unique_ptr<ViewController> m_controller;
    QString m_failure;
};
