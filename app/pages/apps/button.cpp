#include "pages/apps/button.h"

#include "kit/badge.h"
#include "kit/icons.h"
#include "kit/page_stack.h"
#include "kit/palette.h"
#include "pages/apps/page.h"
#include "pages/help/page.h"
#include "platform/link_text.h"
#include "services/update.h"
#include "views/update_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace {

// Whether a new button starts the background update check. On in the program; tests of other
// screens that hold the button may turn it off so no check reaches their servers.
bool g_startsUpdateCheck = true;

} // namespace

bool KeltoAppsButton::startsUpdateCheck()
{
    return g_startsUpdateCheck;
}

void KeltoAppsButton::setStartsUpdateCheck(bool starts)
{
    g_startsUpdateCheck = starts;
}

KeltoAppsButton::KeltoAppsButton(QWidget *parent)
    : QWidget(parent), m_help(new KeltoHelpButton), m_apps(new QToolButton),
      m_badge(new Badge({}, {}, m_apps))
{
    setObjectName(QStringLiteral("kelto-apps-buttons"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(m_help);

    m_apps->setObjectName(QStringLiteral("kelto-apps-button"));
    m_apps->setIcon(icons::icon(QStringLiteral("apps"), hud::palette().accent));
    m_apps->setIconSize(QSize(24, 24));
    m_apps->setAutoRaise(true);
    m_apps->setCursor(Qt::PointingHandCursor);
    m_apps->setFocusPolicy(Qt::StrongFocus);
    // Room at the top right for the badge, so it never covers the icon's middle.
    m_apps->setMinimumSize(40, 36);
    m_apps->installEventFilter(this);
    connect(m_apps, &QToolButton::clicked, this, &KeltoAppsButton::openPage);
    row->addWidget(m_apps);

    m_badge->setObjectName(QStringLiteral("kelto-apps-badge"));
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&keltoUpdateCount(), &NotifierBase::changed, this, &KeltoAppsButton::showCount);
    showCount();
}

void KeltoAppsButton::showCount()
{
    const int count = keltoUpdateCount().value();
    m_badge->setText(QString::number(count));
    m_badge->setVisible(count > 0);
    placeBadge();
    QString name = rt(QStringLiteral("NUVORA apps"));
    if (count > 0) {
        name += QStringLiteral(" · ") + rt(QStringLiteral("Update available"));
    }
    m_apps->setToolTip(name);
    m_apps->setAccessibleName(name);
}

void KeltoAppsButton::placeBadge()
{
    // Measured once it shows: most starts have no update to count.
    if (m_badge->isHidden()) {
        return;
    }
    m_badge->resize(m_badge->sizeHint());
    m_badge->move(qMax(0, m_apps->width() - m_badge->width()), 0);
    m_badge->raise();
}

bool KeltoAppsButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_apps && event->type() == QEvent::Resize) {
        placeBadge();
    }
    return QWidget::eventFilter(watched, event);
}

void KeltoAppsButton::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        showCount();
    }
}

void KeltoAppsButton::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_painted) {
        return;
    }
    m_painted = true;
    // After the frame being drawn now: the check never holds up the first picture.
    QTimer::singleShot(0, this, &KeltoAppsButton::startUpdateCheck);
}

void KeltoAppsButton::startUpdateCheck()
{
    if (!g_startsUpdateCheck) {
        return;
    }
    keltoCheckForUpdates(QPointer<QObject>(this), keltoUpdateNotices(this));
}

void KeltoAppsButton::openPage()
{
    if (PageStack *stack = PageStack::of(this)) {
        stack->push(new KeltoAppsPage);
    }
}
