#include "host_window.h"

#include "engine/engine.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QWindow>
#include <limits>

#ifdef Q_OS_WIN
#include "win32_host.h"
#endif

HostWindow::HostWindow() = default;

HostWindow::~HostWindow() = default;

QScreen *HostWindow::screenNearest(QPoint point)
{
    if (QScreen *screen = QGuiApplication::screenAt(point)) {
        return screen;
    }
    QScreen *nearest = QGuiApplication::primaryScreen();
    qint64 best = std::numeric_limits<qint64>::max();
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        const qint64 dx = qMax(0, qMax(area.left() - point.x(), point.x() - area.right()));
        const qint64 dy = qMax(0, qMax(area.top() - point.y(), point.y() - area.bottom()));
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = screen;
        }
    }
    return nearest;
}

bool HostWindow::create(const QString &title, QPoint origin, QSize size)
{
    if (m_created) {
        // Replacing the window is no reason to end the run.
        hide();
        releaseWindow();
    }
    m_created = true;
    m_destroyQueued = false;

    QScreen *screen = screenNearest(origin);
    const unsigned dpi = Engine::monitorDpi(screen);
    m_createdRect =
        host_rules::scaledWindowRect({origin.x(), origin.y(), size.width(), size.height()}, dpi);

    // The toolkit places windows in device-independent pixels: back from physical ones by the
    // screen's scale, which the toolkit derives from the same DPI.
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    const QRect frame(qRound(m_createdRect.x / ratio), qRound(m_createdRect.y / ratio),
                      qRound(m_createdRect.width / ratio), qRound(m_createdRect.height / ratio));
    setWindowTitle(title);
    if (screen) {
        setScreen(screen);
    }
    move(frame.topLeft()); // a window's position is its frame's
    QSize client = frame.size();
#ifdef Q_OS_WIN
    // The native window exists from here on, so its frame is known: the size asked for is the
    // outer one, as for any Windows window.
    const HWND handle = reinterpret_cast<HWND>(winId());
    const QMargins margins = windowHandle()->frameMargins();
    client = client.shrunkBy(margins).expandedTo(QSize(1, 1));
    win32_host::showProgramIcon(handle);
    win32_host::applyTitleBarTheme(handle);
#endif
    resize(client);
    return onCreate();
}

void HostWindow::setChild(QWidget *child)
{
    m_child = child;
    if (!child) {
        return;
    }
    child->setParent(this);
    child->setGeometry(rect());
    child->show();
    focusChild();
}

void HostWindow::focusChild()
{
    if (!m_child) {
        return;
    }
    // Keep the focus where it is inside the view; only bring it into the view.
    QWidget *focused = QApplication::focusWidget();
    if (focused && (focused == m_child || m_child->isAncestorOf(focused))) {
        return;
    }
    m_child->setFocus(Qt::ActiveWindowFocusReason);
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted() && m_created && !m_destroyQueued) {
        // Not from inside the close: whoever asked for it may still be on the stack.
        m_destroyQueued = true;
        QMetaObject::invokeMethod(this, &HostWindow::destroyWindow, Qt::QueuedConnection);
    }
}

void HostWindow::destroyWindow()
{
    if (releaseWindow() && m_quitOnClose) {
        QCoreApplication::exit(0);
    }
}

bool HostWindow::releaseWindow()
{
    if (!m_created) {
        return false;
    }
    m_created = false;
    onDestroy();
    m_child = nullptr;
    emit windowDestroyed();
    return true;
}

void HostWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_child) {
        m_child->setGeometry(rect());
    }
}

void HostWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        focusChild();
    }
}

bool HostWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
#ifdef Q_OS_WIN
    const auto *msg = static_cast<const MSG *>(message);
    switch (win32_host::reactionTo(*msg)) {
    case host_rules::HostReaction::ReloadFonts:
        onSystemFontsChanged();
        break;
    case host_rules::HostReaction::ApplyTitleBarTheme:
        win32_host::applyTitleBarTheme(msg->hwnd);
        break;
    default:
        // A DPI change included: the toolkit moves the window to the suggested rectangle.
        break;
    }
#endif
    return QWidget::nativeEvent(eventType, message, result);
}
