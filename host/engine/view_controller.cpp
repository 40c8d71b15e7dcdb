#include "view_controller.h"

#include <QCloseEvent>
#include <QWidget>
#include <QWindow>
#include <string>
#include <vector>

namespace {

// A pending close request: the app may answer after the controller is gone.
struct ExitRequest
{
    QPointer<ViewController> controller;
    QPointer<QWidget> window;
};

} // namespace

std::unique_ptr<ViewController> ViewController::create(QSize size, std::unique_ptr<Engine> engine,
                                                       QString *error)
{
    if (!engine) {
        return nullptr;
    }
    std::vector<const char *> argv;
    for (const std::string &argument : engine->settings().entryArguments) {
        argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);
    const NuvoraApp &app = engine->app();
    auto *view = static_cast<QWidget *>(app.start(static_cast<int>(argv.size() - 1), argv.data()));
    if (!view) {
        if (error) {
            *error =
                QStringLiteral("the app in %1 did not start").arg(engine->settings().appLibrary);
        }
        return nullptr;
    }
    engine->setRunning(true);
    view->resize(size);
    return std::unique_ptr<ViewController>(new ViewController(std::move(engine), view));
}

ViewController::ViewController(std::unique_ptr<Engine> engine, QWidget *view)
    : m_engine(std::move(engine)), m_view(view)
{
    m_view->installEventFilter(this);
}

ViewController::~ViewController()
{
    if (m_view) {
        m_view->removeEventFilter(this);
    }
    if (m_window) {
        m_window->removeEventFilter(this);
    }
    m_engine->setRunning(false);
    m_engine->app().stop();
}

void ViewController::forceRedraw()
{
    if (!m_view) {
        return;
    }
    if (m_view->isVisible()) {
        m_view->update();
        return;
    }
    if (!m_offscreenQueued) {
        m_offscreenQueued = true;
        QMetaObject::invokeMethod(this, &ViewController::prepareOffscreenFrame,
                                  Qt::QueuedConnection);
    }
}

void ViewController::prepareOffscreenFrame()
{
    m_offscreenQueued = false;
    if (!m_view) {
        return;
    }
    if (m_view->isVisible()) {
        m_view->update();
        return;
    }
    // Off screen a frame is the view built and polished, ready to paint. Painting it into an
    // image as well drew the whole view twice at start-up: the window paints everything again
    // when it is first exposed, and nothing ever showed the image.
    m_view->ensurePolished();
    queueFrame();
}

bool ViewController::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_view && type == QEvent::Paint) {
        // The view painted anywhere (its children after it) is a frame too.
        queueFrame();
    } else if (watched == m_window && (type == QEvent::UpdateRequest ||
                                       (type == QEvent::Expose && m_window->isExposed()))) {
        // On screen the window paints whatever part of the view changed and puts it on the
        // screen while it handles these; the view's own widget is skipped where its children
        // cover it, so its paint alone does not tell.
        queueFrame();
    }
    return QObject::eventFilter(watched, event);
}

void ViewController::queueFrame()
{
    if (m_frameQueued) {
        return;
    }
    // The frame is done once the event loop comes round again.
    m_frameQueued = true;
    QMetaObject::invokeMethod(this, &ViewController::finishFrame, Qt::QueuedConnection);
}

void ViewController::watchWindow(QWidget *window)
{
    QWindow *handle = window ? window->windowHandle() : nullptr;
    if (!handle || handle == m_window) {
        return;
    }
    if (m_window) {
        m_window->removeEventFilter(this);
    }
    m_window = handle;
    m_window->installEventFilter(this);
}

void ViewController::finishFrame()
{
    m_frameQueued = false;
    ++m_frames;
    emit frameDrawn();
    if (!m_firstShownReported && m_view && m_view->isVisible()) {
        m_firstShownReported = true;
        m_engine->app().firstFrameShown();
        emit firstFrameShown();
    }
    m_engine->frameDrawn();
}

bool ViewController::handleTopLevelEvent(QWidget *window, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        // The native window exists from here on; its frames are the view's frames.
        watchWindow(window);
        return false;
    }
    if (event->type() != QEvent::Close || m_exitAllowed) {
        return false;
    }
    event->ignore();
    if (m_exitPending) {
        return true; // a second request shares the first one's answer
    }
    m_exitPending = true;
    emit exitRequested();
    auto *request = new ExitRequest{this, window};
    m_engine->app().requestExit(
        [](void *token, int mayExit) {
            std::unique_ptr<ExitRequest> answered(static_cast<ExitRequest *>(token));
            if (answered->controller) {
                answered->controller->answerExit(answered->window, mayExit != 0);
            }
        },
        request);
    return true;
}

void ViewController::answerExit(QWidget *window, bool mayExit)
{
    m_exitPending = false;
    m_exitAllowed = mayExit;
    emit exitAnswered(mayExit);
    if (mayExit && window) {
        window->close();
    }
}
