/*
 * TitleBar lays out one horizontal row: an optional back button inserted at the front, the title
 * label taking the stretch, and actions appended at the right end.
 */
#include "widgets/title_bar.h"

#include "theme/theme.h"
#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

TitleBar::TitleBar(const QString &title, QWidget *parent)
    : QFrame(parent), m_row(new QHBoxLayout(this)), m_title(new QLabel(title))
{
    setAttribute(Qt::WA_StyledBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_row->setContentsMargins(16, 10, 12, 10);
    m_row->setSpacing(8);
    m_title->setObjectName(QStringLiteral("title-bar-title"));
    hud::setTextStyle(m_title, HudText::BarTitle);
    m_title->setMinimumHeight(36);
    m_row->addWidget(m_title, 1);
}

void TitleBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

// Each call creates and inserts a new button at index 0, and its icon colour is read from the
// palette at the time of the call.
void TitleBar::showBack(const QString &accessibleName)
{
    auto *back = new QToolButton;
    back->setObjectName(QStringLiteral("title-bar-back"));
    back->setIcon(icons::icon(QStringLiteral("arrow_back"), hud::palette().text));
    back->setIconSize(QSize(22, 22));
    back->setAccessibleName(accessibleName);
    back->setToolTip(accessibleName);
    connect(back, &QToolButton::clicked, this, &TitleBar::backRequested);
    m_row->insertWidget(0, back);
}

void TitleBar::addAction(QWidget *action)
{
    m_row->addWidget(action);
}

void TitleBar::setTitleView(QWidget *view)
{
    // The label stays as m_title, only hidden, so setTitle still changes its text without showing
    // it.
    m_row->replaceWidget(m_title, view);
    m_title->hide();
}
