#include "engine_window.h"

#include "engine/view_controller.h"

EngineWindow::EngineWindow(EngineSettings settings, std::vector<HostPlugin> plugins)
    : m_settings(std::move(settings)), m_plugins(std::move(plugins))
{
}

EngineWindow::~EngineWindow()
{
    // The app's view is our child: the app lets it go before the window deletes its children.
    m_controller.reset();
}

bool EngineWindow::onCreate()
{
    if (!HostWindow::onCreate()) {
        return false;
    }
    std::unique_ptr<Engine> engine = Engine::create(m_settings, &m_failure);
    if (!engine) {
        return false;
    }
    m_controller = ViewController::create(size(), std::move(engine), &m_failure);
    if (!m_controller || !m_controller->engine() || !m_controller->view()) {
        m_controller.reset();
        return false;
    }
    emit controllerCreated(m_controller.get());

    Engine &running = *m_controller->engine();
    registerPlugins(running, m_plugins);
    setChild(m_controller->view());
    running.setNextFrameCallback([this] { show(); });
    // The first frame may be done before the callback was set; ask for one that is not.
    m_controller->forceRedraw();
    return true;
}

void EngineWindow::onDestroy()
{
    m_controller.reset();
}

void EngineWindow::onSystemFontsChanged()
{
    if (m_controller) {
        m_controller->engine()->reloadSystemFonts();
    }
}

bool EngineWindow::event(QEvent *event)
{
    if (m_controller && m_controller->handleTopLevelEvent(this, event)) {
        return true;
    }
    return HostWindow::event(event);
}
