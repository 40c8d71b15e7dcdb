/*
 * Paints a screen background in two layers. HudPainter turns four theme inputs into a vertical
 * gradient with two radial glows, drawn at an eighth of the size and scaled up, plus a faint grid
 * drawn either as one-pixel lines or as a tiled cell brush. HudBackground holds one painter and
 * caches the glow layer as a device-pixel image that makeGlowsImage renders on a pool thread.
 * Until that image matches the widget's pixel size, paintEvent paints the glows directly. A theme
 * change that alters any input drops the image and the tile, and bumps a generation counter so
 * late pool results are thrown away.
 */
#include "kit/hud_background.h"

#include "kit/hud_panel.h"
#include "kit/palette.h"
#include "platform/on_pool.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <QtMath>
#include <qcoro/qcorotask.h>

HudPainter::HudPainter(QColor primary, QColor secondary, QColor background, bool dark)
    : m_primary(primary), m_secondary(secondary), m_background(background), m_dark(dark)
{
}

HudPainter HudPainter::fromTheme()
{
    const HudPalette &p = hud::palette();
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
    if (w <= 0 || h <= 0) {
        return;
    }
    // The layer has no edges: painted at an eighth of the size and scaled up smoothly it differs
    // by at most two levels in 255, for a small part of the work (the glows cover the screen).
    const QSize small(qMax(1, qCeil(w / kGlowsScale)), qMax(1, qCeil(h / kGlowsScale)));
    // For a 1000 × 600 size the layer is 125 × 75 pixels; qMax(1, ...) keeps a very thin size at
    // least one pixel wide. RGB32 is enough because the base gradient is filled over every pixel
    // first.
    QImage layer(small, QImage::Format_RGB32);
    {
        QPainter shrunk(&layer);
        // This maps the logical w × h onto the small image, so paintGlowsAtSize works in logical
        // coordinates either way.
        shrunk.scale(small.width() / w, small.height() / h);
        paintGlowsAtSize(shrunk, w, h);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), size), layer);
    painter.restore();
}

void HudPainter::paintGlowsAtSize(QPainter &painter, qreal w, qreal h) const
{
    painter.setPen(Qt::NoPen);
    QLinearGradient base(0, 0, 0, h);
    base.setColorAt(0, m_background);
    base.setColorAt(1, hud::over(hud::alpha(m_primary, m_dark ? 0.05 : 0.04), m_background));
    painter.fillRect(QRectF(0, 0, w, h), base);

    painter.setRenderHint(QPainter::Antialiasing);
    // The radius is 55% of the longer side: for 1000 × 600, r = 550 and the second glow's radius
    // is 495.
    const qreal r = 0.55 * qMax(w, h);
    const auto glow = [&painter](QPointF centre, qreal radius, const QColor &colour, qreal a) {
        QRadialGradient gradient(centre, radius);
        gradient.setColorAt(0, hud::alpha(colour, a));
        gradient.setColorAt(1, hud::alpha(colour, 0));
        painter.setBrush(gradient);
        painter.drawEllipse(centre, radius, radius);
    };
    // The primary glow sits near the top-left and the secondary near the bottom-right; dark themes
    // use stronger alphas.
    glow(QPointF(0.08 * w, 0.02 * h), r, m_primary, m_dark ? 0.16 : 0.07);
    glow(QPointF(0.95 * w, 0.92 * h), 0.9 * r, m_secondary, m_dark ? 0.12 : 0.05);
}

void HudPainter::paintGrid(QPainter &painter, const QSizeF &size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    // Lines one logical pixel wide, as thin filled rectangles.
    const QColor line = gridColor();
    // Lines start at 0 and repeat every kGridStep: a width of 100 gets lines at x = 0, 36 and 72.
    for (qreal x = 0; x < w; x += kGridStep) {
        painter.fillRect(QRectF(x, 0, 1, h), line);
    }
    for (qreal y = 0; y < h; y += kGridStep) {
        painter.fillRect(QRectF(0, y, w, 1), line);
    }
}

QBrush HudPainter::gridTile() const
{
    // One cell of the grid: its left and top line, the corner where both cross. Filling with
    // it costs one pass over the pixels; the lines one by one cost many times that.
    QImage tile(kGridStep, kGridStep, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter cell(&tile);
    cell.fillRect(QRect(0, 0, 1, kGridStep), gridColor());
    cell.fillRect(QRect(0, 0, kGridStep, 1), gridColor());
    cell.end();
    return QBrush(tile);
}

QColor HudPainter::gridColor() const
{
    // Dark themes use faint white, light themes a faint tint of the primary colour.
    return m_dark ? hud::alpha(Qt::white, 0.035) : hud::alpha(m_primary, 0.05);
}

HudBackground::HudBackground(QWidget *child, QWidget *parent)
    : QWidget(parent), m_painter(HudPainter::fromTheme())
{
    // paintEvent covers every pixel with the glows, so Qt can skip erasing the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    HaloWidget::markHaloHost(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setChild(child);
}

void HudBackground::setChild(QWidget *child)
{
    // Setting the current child again does nothing; this keeps the child that is being installed
    // from being deleted.
    if (m_child == child) {
        return;
    }
    if (m_child) {
        layout()->removeWidget(m_child);
        // m_child is a QPointer, so a child that was already destroyed elsewhere reads as null and
        // is skipped here.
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
        if (next.shouldRepaint(m_painter)) {
            m_painter = next;
            m_glows = QImage();
            m_glowsAsked = QSize();
            m_gridTile = QBrush();
            // Any glow image still being made on the pool for the old painter is discarded when it
            // arrives.
            ++m_generation;
            update();
        }
    }
}

void HudBackground::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    // True when the device transform is at most a translation, as opposed to scaled by
    // magnification; then the cached image maps pixel for pixel and the tile brush stays aligned.
    const bool normalSize = painter.deviceTransform().type() <= QTransform::TxTranslate;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    // The image must match the device-pixel size: 800 × 600 at ratio 1.5 needs 1200 × 900.
    if (m_glows.size() == pixels) {
        if (!normalSize) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
        }
        painter.drawImage(QPointF(0, 0), m_glows);
    } else {
        // Making the image first would hold this frame for a new image's memory and a copy.
        m_painter.paintGlows(painter, QSizeF(size()));
        // The direct paint has already covered this frame; the image request is ignored if one of
        // this size is already pending.
        makeGlowsImage(pixels, ratio);
    }
    if (normalSize) {
        if (m_gridTile.style() == Qt::NoBrush) {
            m_gridTile = m_painter.gridTile();
        }
        painter.fillRect(rect(), m_gridTile);
    } else {
        m_painter.paintGrid(painter, QSizeF(size()));
    }
    HaloWidget::paintHalos(this, painter, event->region());
}

void HudBackground::makeGlowsImage(QSize pixels, qreal ratio)
{
    // An equal m_glowsAsked means a job for this size is already running; an empty size has
    // nothing to make.
    if (m_glowsAsked == pixels || pixels.isEmpty()) {
        return;
    }
    m_glowsAsked = pixels;
    const int generation = m_generation;
    // The painter is copied into the lambda, so the pool thread never reads m_painter while a
    // theme change replaces it.
    auto paint = [painter = m_painter, pixels, ratio] {
        QImage image(pixels, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        QPainter layer(&image);
        // Painting at the logical size with the image's ratio set gives the same glows as the
        // direct paint.
        painter.paintGlows(layer, QSizeF(pixels) / ratio);
        return image;
    };
    QCoro::connect(imageOnPool(std::move(paint)), this,
                   [this, pixels, generation](const QImage &image) {
                       // A newer theme or size asked for another image meanwhile.
                       if (generation != m_generation || m_glowsAsked != pixels) {
                           return;
                       }
                       m_glows = image;
                       // Clearing the pending size lets a later resize back to this size ask
                       // again.
                       m_glowsAsked = QSize();
                       ++m_paintCount;
                   });
}
