/*
 * HudPainter holds four theme inputs and draws a screen's background in two layers: a vertical
 * gradient with two radial glows, then a grid of one-pixel lines every 36 units. HudBackground
 * holds one child in a margin-less vertical layout and paints behind it. It keeps the glow layer,
 * and a copy of it with the grid, as images at device-pixel resolution, and rebuilds both only
 * when the size, the pixel ratio or the painter's inputs change. Under a transform beyond plain
 * translation it scales the glow image and draws the grid live, and it paints halos last.
 */
#include "widgets/hud_background.h"

#include "theme/palette.h"
#include "widgets/hud_panel.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

HudPainter::HudPainter(QColor primary, QColor secondary, QColor background, bool dark)
    : m_primary(primary), m_secondary(secondary), m_background(background), m_dark(dark)
{
}

HudPainter HudPainter::fromTheme()
{
    const HudPalette &p = hud::palette();
    // The palette's accent becomes the primary colour, and changeEvent compares these four values
    // to detect a theme change.
    return HudPainter(p.accent, p.secondary, p.background, hud::isDark());
}

void HudPainter::paint(QPainter &painter, const QSizeF &size) const
{
    paintGlows(painter, size);
    paintGrid(painter, size);
}

void HudPainter::paintGlows(QPainter &painter, const QSizeF &size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    // An empty size returns before save(), so nothing is drawn and the painter's state is left as
    // it was.
    if (w <= 0 || h <= 0) {
        return;
    }
    painter.save();
    painter.setPen(Qt::NoPen);

    QLinearGradient base(0, 0, 0, h);
    base.setColorAt(0, m_background);
    // The bottom of the gradient is the background with a few percent of the primary laid over it
    // (5% when dark, 4% when light).
    base.setColorAt(1, hud::over(hud::alpha(m_primary, m_dark ? 0.05 : 0.04), m_background));
    painter.fillRect(QRectF(0, 0, w, h), base);

    painter.setRenderHint(QPainter::Antialiasing);
    // The glow radius follows the longer side: at 1280 × 720, r is 704, so the top-left glow,
    // centred at (102.4, 14.4), reaches past the middle of the width.
    const qreal r = 0.55 * qMax(w, h);
    const auto glow = [&painter](QPointF centre, qreal radius, const QColor &colour, qreal a) {
        QRadialGradient gradient(centre, radius);
        gradient.setColorAt(0, hud::alpha(colour, a));
        gradient.setColorAt(1, hud::alpha(colour, 0));
        painter.setBrush(gradient);
        painter.drawEllipse(centre, radius, radius);
    };
    glow(QPointF(0.08 * w, 0.02 * h), r, m_primary, m_dark ? 0.16 : 0.07);
    glow(QPointF(0.95 * w, 0.92 * h), 0.9 * r, m_secondary, m_dark ? 0.12 : 0.05);
    painter.restore();
}

void HudPainter::paintGrid(QPainter &painter, const QSizeF &size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    // Lines one logical pixel wide, as thin filled rectangles.
    const QColor line = m_dark ? hud::alpha(Qt::white, 0.035) : hud::alpha(m_primary, 0.05);
    // The lines start at 0 and stay below the size: a width of 100 gets lines at x = 0, 36 and 72.
    // An empty size draws nothing, because the loops never run.
    constexpr qreal kStep = 36;
    for (qreal x = 0; x < w; x += kStep) {
        painter.fillRect(QRectF(x, 0, 1, h), line);
    }
    for (qreal y = 0; y < h; y += kStep) {
        painter.fillRect(QRectF(0, y, w, 1), line);
    }
}

HudBackground::HudBackground(QWidget *child, QWidget *parent)
    : QWidget(parent), m_painter(HudPainter::fromTheme())
{
    // The opaque-paint attribute holds because paintEvent covers the whole widget with an opaque
    // RGB32 image before anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    HaloWidget::markHaloHost(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // setChild runs after the layout exists, because it adds the child through layout().
    setChild(child);
}

void HudBackground::setChild(QWidget *child)
{
    // Passing the current child again does nothing; without this check it would be deleted and
    // then added back to the layout.
    if (m_child == child) {
        return;
    }
    if (m_child) {
        layout()->removeWidget(m_child);
        // The old child is deleted, not just removed. m_child is a QPointer, so a child already
        // deleted elsewhere reads as null and is skipped here.
        delete m_child;
    }
    m_child = child;
    if (child) {
        layout()->addWidget(child);
    }
}

void HudBackground::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
        const HudPainter next = HudPainter::fromTheme();
        // Only a real change of the four inputs clears m_recorded. A style or palette event that
        // keeps the same colours keeps the cached images.
        if (next.shouldRepaint(m_painter)) {
            m_painter = next;
            m_recorded = false;
            update();
        }
    }
}

void HudBackground::paintEvent(QPaintEvent *event)
{
    const qreal dpr = devicePixelRatioF();
    // The size is compared in device pixels. A 400 × 300 widget at ratio 1.5 needs a 600 × 450
    // image, so moving to a screen with another ratio rebuilds it.
    if (!m_recorded || m_glows.size() != size() * dpr) {
        m_glows = QImage(size() * dpr, QImage::Format_RGB32);
        m_glows.setDevicePixelRatio(dpr);
        {
            QPainter layer(&m_glows);
            // Both layers are painted at the logical size; the image's pixel ratio scales the
            // drawing to its pixels.
            m_painter.paintGlows(layer, QSizeF(size()));
        }
        // m_whole starts as a copy of the glow layer, so the glows are painted once for both
        // images.
        m_whole = m_glows.copy();
        {
            QPainter layer(&m_whole);
            m_painter.paintGrid(layer, QSizeF(size()));
        }
        m_recorded = true;
        ++m_paintCount;
    }
    QPainter painter(this);
    painter.setClipRegion(event->region());
    const QTransform device = painter.deviceTransform();
    // With at most a translation, the cached image maps pixel for pixel. Under scaling, a scaled
    // grid image would blur, so only the glows are scaled.
    if (device.type() <= QTransform::TxTranslate) {
        painter.drawImage(QPointF(0, 0), m_whole);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QPointF(0, 0), m_glows);
        m_painter.paintGrid(painter, QSizeF(size()));
    }
    HaloWidget::paintHalos(this, painter, event->region());
}
