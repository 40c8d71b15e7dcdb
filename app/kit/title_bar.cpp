/*
 * Builds a fixed-height styled row with a title label, an optional back button placed before the
 * title, and action widgets appended at the right-hand end. The back button is created on demand
 * by showBack. Its accessible name and tool tip are read through t(), and read again on each
 * language change once the button exists. setTitleView puts a caller's view in the label's place
 * and hides the label instead of deleting it, so titleView() still returns it.
 */
#include "kit/title_bar.h"

#include "kit/accessibility.h"
#include "kit/icons.h"
#include "kit/theme.h"
#include "platform/i18n.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

TitleBar::TitleBar(const QString &title, QWidget *parent)
    : QFrame(parent), m_row(new QHBoxLayout(this)), m_title(new QLabel(title))
{
    // Lets the stylesheet's background and border rules paint this QFrame subclass.
    setAttribute(Qt::WA_StyledBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_row->setContentsMargins(16, 10, 12, 10);
    m_row->setSpacing(8);
    m_title->setObjectName(QStringLiteral("title-bar-title"));
    hud::setTextStyle(m_title, HudText::BarTitle);
    m_title->setMinimumHeight(36);
    accessibility::markHeading(m_title);
    m_row->addWidget(m_title, 1);
}

void TitleBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

void TitleBar::showBack()
{
    // A second call keeps the existing button, so no duplicate is inserted and no second clicked
    // connection is made.
    if (m_back) {
        return;
    }
    m_back = new QToolButton;
    m_back->setObjectName(QStringLiteral("title-bar-back"));
    m_back->setIcon(icons::icon(QStringLiteral("arrow_back"), hud::palette().text));
    m_back->setIconSize(QSize(22, 22));
    nameBack();
    connect(m_back, &QToolButton::clicked, this, &TitleBar::backRequested);
    // Index 0 puts the button before the title, which was added first.
    m_row->insertWidget(0, m_back);
}

void TitleBar::nameBack()
{
    const QString name = t(QStringLiteral("Back"));
    m_back->setAccessibleName(name);
    m_back->setToolTip(name);
}

void TitleBar::changeEvent(QEvent *event)
{
    // Before showBack there is no button to rename.
    if (event->type() == QEvent::LanguageChange && m_back) {
        nameBack();
    }
    QFrame::changeEvent(event);
}

void TitleBar::addAction(QWidget *action)
{
    m_row->addWidget(action);
}

void TitleBar::setTitleView(QWidget *view)
{
    m_row->replaceWidget(m_title, view);
    // replaceWidget only takes the label out of the layout; hiding it keeps it from being drawn as
    // a loose child.
    m_title->hide();
}
