#include "kit/on_screen.h"

#include <QEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {
// The view that shows `window` when it is embedded in a graphics scene; none when it is not
// embedded or its scene is not shown by any view yet.
QWidget *embeddingView(const QWidget *window)
{
    const QGraphicsProxyWidget *proxy = window->graphicsProxyWidget();
    if (!proxy || !proxy->scene()) {
        return nullptr;
    }
    const QList<QGraphicsView *> views = proxy->scene()->views();
    for (QGraphicsView *view : views) {
        if (view->isVisible()) {
            return view;
        }
    }
    return views.isEmpty() ? nullptr : views.first();
}
} // namespace

OnScreenWatch::OnScreenWatch(QWidget *view, std::function<void(bool)> changed)
    : QObject(view), m_view(view), m_changed(std::move(changed))
{
    view->installEventFilter(this);
    if (view->isVisible()) {
        watchWindows();
        recheck();
    }
}

bool OnScreenWatch::isOnScreen() const
{
    for (const QWidget *widget = m_view; widget;) {
        if (!widget->isVisible()) {
            return false;
        }
        const QWidget *window = widget->window();
        if (const QGraphicsProxyWidget *proxy = window->graphicsProxyWidget()) {
            if (!proxy->isVisible()) {
                return false;
            }
            widget = embeddingView(window);
            continue;
        }
        return !window->isMinimized() && !m_unmapped.contains(window->windowHandle());
    }
    return false; // embedded in a scene that no view shows
}

void OnScreenWatch::watchWindows()
{
    // The chain of windows changes when a view is moved or embedded; filters stay on windows
    // seen before, which costs one check per event.
    const auto watch = [this](QObject *object) {
        if (object && !m_watched.contains(object)) {
            m_watched.append(object);
            object->installEventFilter(this);
        }
    };
    for (QWidget *widget = m_view; widget;) {
        QWidget *window = widget->window();
        watch(window);
        watch(window->windowHandle());
        widget = embeddingView(window);
        if (!widget && window->graphicsProxyWidget()) {
            // Being embedded right now (the proxy is put into its scene after it takes the
            // widget): look again once that is done.
            QTimer::singleShot(0, this, [this] {
                watchWindows();
                recheck();
            });
        }
    }
}

bool OnScreenWatch::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Expose:
        // A window is not exposed until its first expose arrives, so only a later expose that
        // takes it away counts as unmapping it.
        m_unmapped.removeAll(nullptr);
        m_unmapped.removeAll(watched);
        if (const auto *window = qobject_cast<QWindow *>(watched); window && !window->isExposed()) {
            m_unmapped.append(watched);
        }
        recheck();
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::ParentChange:
        watchWindows();
        recheck();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void OnScreenWatch::recheck()
{
    const bool now = isOnScreen();
    if (now != m_onScreen) {
        m_onScreen = now;
        m_changed(now);
    }
}
