/*
 * Builds a HUD panel that shows one figure. A row holds an icon chip and the label in capitals,
 * elided; under it come the value in glowing type and an optional wrapped caption, and a stretch
 * keeps all of it at the top. The accessible name joins label and value, and setValue keeps it
 * current.
 */
#include "kit/stat_card.h"

#include "kit/labels.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

StatCard::StatCard(const QString &label, const QString &value, const QString &icon,
                   const QString &caption, std::optional<QColor> color, QWidget *parent)
    : HudPanel(hud::neon(), 0.5, 16, parent)
{
    setObjectName(QStringLiteral("stat-card"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_icon = new IconChip(icon, hud::neon());
    row->addWidget(m_icon);
    QFont labelFont = hudFont(HudText::MediumLabel);
    labelFont.setPixelSize(11);
    m_label = new ElidedLabel(label.toUpper());
    m_label->setObjectName(QStringLiteral("stat-card-label"));
    m_label->setFont(labelFont);
    hud::setTextStyle(m_label, HudText::MediumLabel);
    // setTextStyle sets the role's own 12-pixel font, so the 11-pixel font is set again after it,
    // while the role's colour stays.
    m_label->setFont(labelFont);
    row->addWidget(m_label, 1);
    column->addLayout(row);

    column->addSpacing(10);
    // Without a colour, the figure glows in the palette's text colour.
    m_value = new GlowLabel(value, glowText(color.value_or(hud::palette().text)));
    m_value->setObjectName(QStringLiteral("stat-card-value"));
    column->addWidget(m_value);

    if (!caption.isEmpty()) {
        column->addSpacing(2);
        m_caption = new WrappedLabel(caption);
        m_caption->setObjectName(QStringLiteral("stat-card-caption"));
        hud::setTextStyle(m_caption, HudText::BodySmall);
        column->addWidget(m_caption);
    }
    column->addStretch(1);
    setAccessibleName(label + QStringLiteral(": ") + value);
}

void StatCard::setValue(const QString &value)
{
    m_value->setText(value);
    setAccessibleName(m_label->text() + QStringLiteral(": ") + value);
}
