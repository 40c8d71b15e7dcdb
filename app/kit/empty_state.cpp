/*
 * Builds the empty-list placeholder entirely in its constructor. The column has equal stretch
 * above and below, so the glowing icon and the muted, wrapped message stay centred in whatever
 * height the widget is given.
 */
#include "kit/empty_state.h"

#include "kit/hud_panel.h"
#include "kit/labels.h"
#include "kit/theme.h"

#include <QLabel>
#include <QVBoxLayout>

EmptyState::EmptyState(const QString &icon, const QString &message, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("empty-state"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 28, 16, 28);
    column->setSpacing(10);
    column->addStretch(1);
    const QColor neon = hud::neon();
    // The glyph box leaves room for its 16-pixel glow.
    m_icon = GlowLabel::icon(icon, 40, hud::alpha(neon, 0.7),
                             HudShadow{hud::alpha(neon, 0.6), 16, 0, {}});
    m_icon->setMinimumSize(56, 48);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_message = new WrappedLabel(message);
    m_message->setObjectName(QStringLiteral("empty-state-message"));
    m_message->setAlignment(Qt::AlignCenter);
    hud::setTextStyle(m_message, HudText::Body);
    // Only WindowText changes, so the message turns muted while keeping the rest of its palette.
    QPalette pal = m_message->palette();
    pal.setColor(QPalette::WindowText, hud::palette().muted);
    m_message->setPalette(pal);
    column->addWidget(m_message);
    column->addStretch(1);
    // The message doubles as the widget's accessible name, so assistive tools read it without
    // reaching into the label.
    setAccessibleName(message);
}
