/*
 * A fixed-size spinner: a timer advances an angle and repaints, paintRing draws each frame, and an
 * OnScreenWatch starts the timer only while the ring can be seen, so isSpinning reports visibility
 * rather than mere construction.
 */
#include "kit/progress_ring.h"

#include "kit/on_screen.h"
#include "kit/palette.h"
#include "platform/i18n.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

namespace hud {
void paintRing(QPainter &painter, const QRectF &box, qreal angle, const QColor &color, qreal width)
{
    // Half the pen width plus half a pixel keeps the stroke inside the box: a 36-pixel box with a
    // 2.5 pen gives a circle 32.5 across.
    const qreal inset = width / 2 + 0.5;
    const QRectF circle = box.adjusted(inset, inset, -inset, -inset);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(hud::alpha(color, 0.18), width));
    painter.drawEllipse(circle);
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise; the ring turns clockwise.
    painter.drawArc(circle, int(-angle * 16), -100 * 16);
    painter.restore();
}
} // namespace hud

ProgressRing::ProgressRing(int diameter, QWidget *parent)
    : QWidget(parent), m_diameter(std::max(8, diameter)), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("progress-ring"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_timer->setInterval(hud::kRingFrameMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // 12 degrees every 33 ms: a full turn takes 30 frames, about one second; the modulo keeps
        // the angle within 0 to 359.
        m_angle = (m_angle + hud::kRingStep) % 360;
        update();
    });
    new OnScreenWatch(this, [this](bool onScreen) {
        if (onScreen) {
            m_timer->start();
        } else {
            m_timer->stop();
        }
    });
    retranslate();
}

bool ProgressRing::isSpinning() const
{
    return m_timer->isActive();
}

QSize ProgressRing::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Centred when the widget is given more room than the diameter.
    const QRectF box((width() - m_diameter) / 2.0, (height() - m_diameter) / 2.0, m_diameter,
                     m_diameter);
    hud::paintRing(painter, box, m_angle, hud::palette().accent, m_diameter >= 24 ? 2.5 : 2.0);
}

void ProgressRing::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void ProgressRing::retranslate()
{
    setAccessibleName(t(QStringLiteral("Loading…")));
}
