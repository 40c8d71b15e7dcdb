/*
 * Paints a filled stadium with its text centred in a bold 11-pixel font. setText and setColor keep
 * the accessible name, the layout size and the painting in step with the stored text and colour.
 */
#include "kit/badge.h"

#include "kit/palette.h"

#include <QFontMetrics>
#include <QPainter>

Badge::Badge(const QString &text, const QColor &color, QWidget *parent)
    : QWidget(parent), m_text(text), m_color(color.isValid() ? color : hud::color(HudColor::Red))
{
    setObjectName(QStringLiteral("badge"));
    QFont f = font();
    f.setPixelSize(11);
    f.setWeight(QFont::Bold);
    setFont(f);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void Badge::setText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void Badge::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize Badge::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int height = metrics.height() + 4;
    // The height is the line height plus 4 and the width is the text plus 12, but never less than
    // the height, so a one-digit count is drawn as a circle.
    return QSize(qMax(height, metrics.horizontalAdvance(m_text) + 12), height);
}

void Badge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2;
    painter.setPen(QPen(hud::alpha(m_color, 0.9), 1));
    painter.setBrush(m_color);
    painter.drawRoundedRect(box, radius, radius);
    // Dark text on light badges, white on deep ones.
    const bool light = m_color.lightnessF() > 0.55;
    painter.setPen(light ? hud::palette(HudBrightness::Dark).onAccent : QColor(Qt::white));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
