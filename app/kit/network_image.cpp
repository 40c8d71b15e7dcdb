/*
 * Shows a picture fetched by address through the picture cache, sized in one of three Sizing
 * modes. The constructor either takes a cached image at once or starts an asynchronous load whose
 * result reaches setPicture. setPicture records the image and marks the view settled. For Natural
 * and Height it also shows or hides the view by whether an image arrived, then refreshes layout
 * and paint. Sizes are measured in logical pixels: the image size divided by its device pixel
 * ratio.
 */
#include "kit/network_image.h"

#include "platform/picture_cache.h"

#include <QPainter>
#include <qcoro/qcorotask.h>

NetworkImage::NetworkImage(const QString &address, Sizing sizing, int height, QWidget *parent)
    : ClickableCard(parent), m_sizing(sizing), m_height(std::max(0, height))
{
    setClickable(false);
    setFocusRingRadius(2);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    if (m_sizing == Sizing::Fill) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    } else {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Only Natural trades height for width. Height has a fixed height, and Fill expands both
        // ways.
        policy.setHeightForWidth(m_sizing == Sizing::Natural);
        setSizePolicy(policy);
        // Nothing to show yet: no room taken either.
        setVisible(false);
    }
    const QUrl url(address.trimmed());
    if (const auto image = pictures::cached(url)) {
        setPicture(*image);
        return;
    }
    // The context drops the result when this view went away in the meantime.
    QCoro::connect(pictures::load(url), this, [this](const QImage &image) { setPicture(image); });
}

void NetworkImage::setPicture(const QImage &picture)
{
    m_picture = picture;
    m_settled = true;
    if (m_sizing != Sizing::Fill) {
        setVisible(!m_picture.isNull());
    }
    updateGeometry();
    update();
    // Emitted on every result, including a null image, so a waiting caller learns that the load
    // ended.
    emit settledChanged(hasPicture());
}

namespace {
QSize logicalSize(const QImage &image)
{
    // A ratio below 1 is treated as 1. For example, 200×100 pixels at ratio 2 gives 100×50.
    return (QSizeF(image.size()) / std::max<qreal>(1.0, image.devicePixelRatio())).toSize();
}
} // namespace

QSize NetworkImage::sizeHint() const
{
    if (m_picture.isNull()) {
        return {0, m_sizing == Sizing::Height ? m_height : 0};
    }
    const QSize natural = logicalSize(m_picture);
    switch (m_sizing) {
    case Sizing::Natural:
        return natural;
    case Sizing::Height:
        // Fits the picture to the height. For example, a 400×200 picture with height 50 gives
        // 100×50.
        return natural.scaled(QSize(QWIDGETSIZE_MAX, m_height), Qt::KeepAspectRatio)
            .boundedTo(QSize(QWIDGETSIZE_MAX, m_height));
    case Sizing::Fill:
        break;
    }
    return {0, 0};
}

QSize NetworkImage::minimumSizeHint() const
{
    if (m_sizing == Sizing::Height) {
        return {0, m_height};
    }
    return {0, 0};
}

bool NetworkImage::hasHeightForWidth() const
{
    return m_sizing == Sizing::Natural;
}

int NetworkImage::heightForWidth(int width) const
{
    if (m_sizing == Sizing::Height) {
        return m_height;
    }
    if (m_picture.isNull() || m_sizing != Sizing::Natural) {
        return 0;
    }
    const QSize natural = logicalSize(m_picture);
    // Never widened: at or below the natural width the natural height stands. A zero width also
    // avoids the division.
    if (natural.width() <= width || natural.width() <= 0) {
        return natural.height();
    }
    // Scales the height with the width through 64-bit arithmetic. For example, 300×150 at width
    // 100 gives 50.
    return int(qint64(natural.height()) * width / natural.width());
}

QRect NetworkImage::focusRingRect() const
{
    const QRect picture = m_sizing == Sizing::Fill ? rect() : pictureRect();
    return picture.isEmpty() ? rect() : picture;
}

QRect NetworkImage::pictureRect() const
{
    const QSize natural = logicalSize(m_picture);
    if (natural.isEmpty()) {
        return {};
    }
    const QSize box = m_sizing == Sizing::Natural ? natural.boundedTo(size()) : size();
    // Natural is boxed at no more than its own size. The fitted picture sits at the top left.
    return {QPoint(0, 0), natural.scaled(box, Qt::KeepAspectRatio)};
}

void NetworkImage::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_sizing == Sizing::Fill) {
        // Cover: the middle of the picture, cut to the widget's proportions.
        const QSizeF source = QSizeF(m_picture.size());
        // The largest part of the picture with the widget's proportions. For example, a 100×100
        // widget over 400×200 gives 200×200, cut from (100, 0).
        const QSizeF wanted = QSizeF(size()).scaled(source, Qt::KeepAspectRatio);
        const QRectF cut(
            QPointF((source.width() - wanted.width()) / 2, (source.height() - wanted.height()) / 2),
            wanted);
        painter.drawImage(QRectF(rect()), m_picture, cut);
        return;
    }
    painter.drawImage(QRectF(pictureRect()), m_picture);
}
