/*
 * Turns press and hold, a right click or the context-menu key, and Enter or Space on a focused
 * view into one callback. attach makes the view a Tab stop and parents a Holder to it, so the
 * Holder goes away with the view. The Holder filters the view's events: a left press starts a
 * single-shot timer whose timeout calls the callback. A move beyond the drag distance, a release,
 * leaving or hiding stops the timer first.
 */
#include "kit/long_press.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>

namespace {

// Watches its parent's mouse and keys; it ends with the view.
class Holder final : public QObject
{
public:
    Holder(QWidget *view, std::function<void()> held)
        : QObject(view), m_view(view), m_held(std::move(held)), m_timer(new QTimer(this))
    {
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, [this] { m_held(); });
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_view) {
            return false;
        }
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                // The press point is kept for MouseMove to measure the drag against.
                m_start = mouse->position().toPoint();
                m_timer->start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
            }
            // Returning false lets the view still receive its press, so a long press does not take
            // away ordinary clicks.
            return false;
        }
        case QEvent::MouseMove: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // A press that turns into a drag (scrolling by touch) is no long press.
            if ((mouse->position().toPoint() - m_start).manhattanLength() >
                QApplication::startDragDistance()) {
                m_timer->stop();
            }
            return false;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::Leave:
        case QEvent::Hide:
            m_timer->stop();
            return false;
        case QEvent::ContextMenu:
            m_timer->stop();
            m_held();
            // Consumed, so no other context menu opens as well.
            return true;
        case QEvent::KeyPress: {
            // Keys a focused child left unused come up here too: they are the child's.
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Only while the view itself has focus: keys a focused child did not use must not
            // trigger it.
            if (m_view->hasFocus() &&
                (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
                m_held();
                return true;
            }
            return false;
        }
        default:
            return false;
        }
    }

private:
    QWidget *m_view;
    std::function<void()> m_held;
    QTimer *m_timer;
    QPoint m_start;
};

} // namespace

namespace longpress {

void attach(QWidget *view, std::function<void()> held)
{
    view->setFocusPolicy(Qt::StrongFocus);
    // Right clicks and the context-menu key then arrive as ContextMenu events, which the Holder
    // acts on.
    view->setContextMenuPolicy(Qt::DefaultContextMenu);
    new Holder(view, std::move(held));
}

} // namespace longpress
