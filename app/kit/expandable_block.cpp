/*
 * A collapsible section driven entirely by the checked state of its header button. Each toggle
 * calls render, which swaps the chevron and shows or hides the body, and then re-emits toggled.
 * isOpen and setOpen only read and write that checked state, so setOpen takes the same path as a
 * click. Setting the state it already has emits nothing.
 */
#include "kit/expandable_block.h"

#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/retranslate.h"
#include "kit/theme.h"

#include <QToolButton>
#include <QVBoxLayout>

ExpandableBlock::ExpandableBlock(std::function<QString()> title, QWidget *body, QWidget *parent)
    : QWidget(parent), m_header(new QToolButton), m_body(body)
{
    setObjectName(QStringLiteral("expandable-block"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_header->setObjectName(QStringLiteral("expandable-header"));
    m_header->setCheckable(true);
    m_header->setAutoRaise(true);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setIconSize(QSize(20, 20));
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_header->setFocusPolicy(Qt::StrongFocus);
    m_header->setCursor(Qt::PointingHandCursor);
    hud::setTextStyle(m_header, HudText::SmallTitle);
    column->addWidget(m_header);
    // The body may be null; the block is then just a header whose chevron flips.
    if (m_body) {
        column->addWidget(m_body);
    }
    connect(m_header, &QToolButton::toggled, this, [this](bool open) {
        render();
        emit toggled(open);
    });
    retranslate::bind(m_header, [this, title = std::move(title)] {
        const QString text = title();
        m_header->setText(text);
        m_header->setAccessibleName(text);
    });
    // The button starts unchecked and toggled does not fire for that, so this first render is what
    // hides the body at start.
    render();
}

bool ExpandableBlock::isOpen() const
{
    return m_header->isChecked();
}

void ExpandableBlock::setOpen(bool open)
{
    m_header->setChecked(open);
}

void ExpandableBlock::render()
{
    const bool open = isOpen();
    m_header->setIcon(
        icons::icon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                    hud::palette().accent));
    if (m_body) {
        m_body->setVisible(open);
    }
}
