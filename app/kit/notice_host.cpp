/*
 * Shows one notice bar at a time, floating at the bottom centre of a top-level window.
 * NoticeHost::of finds the outermost window, stepping out of graphics-scene proxies to the view
 * that shows them, and reuses or creates the host kept there. show and showPersistent build a
 * NoticeBar and place it, which dismisses any bar already shown. A plain notice closes on a shared
 * timer; a persistent one waits for its action or close button. The host places the bar again
 * whenever the window resizes or the floor changes.
 */
#include "kit/notice_host.h"

#include "kit/hud_button.h"
#include "kit/labels.h"
#include "kit/theme.h"
#include "platform/i18n.h"

#include <QEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <algorithm>

namespace {
// Shared by every host and changed only through setDurationForTest.
int g_duration = 4000;
constexpr int kMaxWidth = 560;
constexpr int kMargin = 16;
} // namespace

NoticeBar::NoticeBar(const QString &text, QWidget *parent)
    : QFrame(parent), m_text(new WrappedLabel(text))
{
    setObjectName(QStringLiteral("notice"));
    setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 10, 12);
    row->setSpacing(8);
    m_text->setObjectName(QStringLiteral("notice-text"));
    m_text->setFont(hudFont(HudText::Body));
    // The text takes no clicks or focus, so Tab goes straight to the bar's buttons.
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);
    row->addWidget(m_text, 1);
    setAccessibleName(text);
    setAccessibleDescription(QStringLiteral("notice"));
}

void NoticeBar::addAction(const QString &label, std::function<void()> action)
{
    m_action = hud::textButton(label);
    m_action->setObjectName(QStringLiteral("notice-action"));
    // The action and close buttons follow the text in the bar's row.
    layout()->addWidget(m_action);
    connect(m_action, &QPushButton::clicked, this, [this, action = std::move(action)] {
        // The notice goes first: the action may replace it or close the page.
        emit finished();
        if (action) {
            action();
        }
    });
    m_close = hud::textButton(QString(), QStringLiteral("close"));
    m_close->setObjectName(QStringLiteral("notice-close"));
    m_close->setAccessibleName(t(QStringLiteral("Close")));
    m_close->setToolTip(t(QStringLiteral("Close")));
    layout()->addWidget(m_close);
    // Both buttons end in finished, which the host turns into dismiss.
    connect(m_close, &QPushButton::clicked, this, &NoticeBar::finished);
}

namespace hud {
QWidget *outerWindow(QWidget *widget)
{
    while (widget) {
        QWidget *top = widget->window();
        QGraphicsProxyWidget *proxy = top->graphicsProxyWidget();
        // With no proxy, or a proxy in a scene that no view shows, this window is the outermost
        // one.
        if (!proxy || !proxy->scene() || proxy->scene()->views().isEmpty()) {
            return top;
        }
        widget = proxy->scene()->views().constFirst();
    }
    return nullptr;
}
} // namespace hud

NoticeHost::NoticeHost(QWidget *window)
    : QObject(window), m_window(window), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("notice-host"));
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &NoticeHost::dismiss);
    window->installEventFilter(this);
}

NoticeHost *NoticeHost::of(QWidget *widget)
{
    QWidget *window = hud::outerWindow(widget);
    if (!window) {
        return nullptr;
    }
    auto *host =
        window->findChild<NoticeHost *>(QStringLiteral("notice-host"), Qt::FindDirectChildrenOnly);
    // Only direct children are searched, so the window keeps one host. The constructor sets the
    // name that later lookups find.
    return host ? host : new NoticeHost(window);
}

int NoticeHost::duration()
{
    return g_duration;
}

void NoticeHost::setDurationForTest(int milliseconds)
{
    g_duration = milliseconds;
}

NoticeBar *NoticeHost::show(const QString &text)
{
    NoticeBar *bar = place(new NoticeBar(text));
    // Started after place, because the dismiss inside place stops the timer.
    m_timer->start(g_duration);
    return bar;
}

NoticeBar *NoticeHost::showPersistent(const QString &text, const QString &actionLabel,
                                      std::function<void()> action)
{
    auto *bar = new NoticeBar(text);
    bar->addAction(actionLabel, std::move(action));
    m_timer->stop();
    return place(bar);
}

NoticeBar *NoticeHost::place(NoticeBar *bar)
{
    dismiss();
    m_bar = bar;
    bar->setParent(m_window);
    // Only the current bar dismisses: a bar replaced earlier and still awaiting deletion must not
    // close its successor.
    connect(bar, &NoticeBar::finished, this, [this, bar] {
        if (m_bar == bar) {
            dismiss();
        }
    });
    reposition();
    bar->show();
    bar->raise();
    return bar;
}

void NoticeHost::dismiss()
{
    m_timer->stop();
    if (m_bar) {
        m_bar->hide();
        // deleteLater, because dismiss can run from inside the bar's own button click.
        m_bar->deleteLater();
        m_bar = nullptr;
    }
}

void NoticeHost::setFloor(int pixels)
{
    m_floor = std::max(0, pixels);
    reposition();
}

void NoticeHost::reposition()
{
    if (!m_bar) {
        return;
    }
    // At most 560 wide, with 16 on each side. For example, a 400-wide window gives 368.
    const int width = qMin(kMaxWidth, m_window->width() - 2 * kMargin);
    // Falls back to the size hint when the bar has no height for the width.
    const int height = m_bar->heightForWidth(width) > 0 ? m_bar->heightForWidth(width)
                                                        : m_bar->sizeHint().height();
    // For example, a 1000×700 window with no floor and a 48-high bar gives x 220, y 636.
    m_bar->setGeometry((m_window->width() - width) / 2,
                       m_window->height() - m_floor - kMargin - height, width, height);
}

bool NoticeHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        reposition();
    }
    return QObject::eventFilter(watched, event);
}

void showNotice(QWidget *from, const QString &text)
{
    // A widget with no window shows nothing.
    if (NoticeHost *host = NoticeHost::of(from)) {
        host->show(text);
    }
}

void showPersistentNotice(QWidget *from, const QString &text, const QString &actionLabel,
                          std::function<void()> action)
{
    if (NoticeHost *host = NoticeHost::of(from)) {
        host->showPersistent(text, actionLabel, std::move(action));
    }
}
