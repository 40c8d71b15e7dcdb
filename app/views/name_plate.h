#pragma once

#include "kit/hud_paint.h"
#include "services/brand.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QMarginsF>
#include <QStaticText>
#include <QWidget>
#include <memory>
#include <optional>

// Everything the name plate paints, worked out from the design, the shown fallback and the
// scale. Every size is in logical pixels and already multiplied by the scale.
struct KeltoNamePlateStyle
{
    QString name;       // "" draws nothing and takes no space
    bool plate = false; // false: plain text
    qreal scale = 1;
    QFont font; // families and weight; its pixel size is textSize rounded
    qreal textSize = 0;
    qreal lineHeight = 0; // 0: the font's own line spacing (plain text)
    QColor textColor;
    int maxLines = 2;
    // The plate: inner spacing, corners, gradient and drop shadow.
    QMarginsF padding;
    qreal radius = 0;
    QColor top;
    QColor bottom;
    std::optional<HudShadow> plateShadow;
    // The name's shadows, in drawing order (none without emboss).
    QList<HudShadow> textShadows;
    // The stripe under the name, when shown.
    bool stripe = false;
    qreal stripeHeight = 0;
    qreal stripeOverhang = 0; // beyond the name's left and right edges
    qreal stripeDrop = 0;     // its lower edge below the name's lower edge
    qreal stripeRadius = 0;
    qreal split = 0; // 0 to 1: stripeLeft up to here, stripeRight after, with a hard edge
    QColor stripeLeft;
    QColor stripeRight;
};

// The style for a design (or none), the name to show when the design has none, and a scale.
KeltoNamePlateStyle keltoNamePlateStyle(const std::optional<KeltoDesign> &design,
                                        const QString &fallback, qreal scale);

// The brand's name plate: the design's name drawn as a shop sign (gradient plate, embossed
// text, two-colour stripe) or as plain extra-bold text, following the design as it changes.
// Building one starts the design load of the process.
//
// `scale` multiplies every size. `fallback` is an English text shown (through t) when the
// design has no name; empty shows nothing then. By default the plate wraps its name to its
// width (two lines at most, then an ellipsis); with shrinkToFit it keeps its natural size and
// scales down as a whole when its box is smaller, as in a title bar.
class KeltoNamePlate final : public QWidget
{
    Q_OBJECT
public:
    explicit KeltoNamePlate(qreal scale = 1, const QString &fallback = {},
                            QWidget *parent = nullptr);

    qreal scale() const { return m_scale; }

    void setShrinkToFit(bool shrink);
    bool shrinkToFit() const { return m_shrink; }

    // Where the plate sits when the view is larger than it (default: left, centred
    // vertically, as a title).
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return m_alignment; }

    const KeltoNamePlateStyle &plateStyle() const { return m_style; }
    // The lines shown at the current width, after wrapping and the ellipsis.
    QStringList shownLines() const;
    // The factor the plate is shrunk by to fit (1 when it fits or does not shrink).
    qreal shrinkFactor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Block
    {
        QStringList lines;
        QList<QStaticText> texts;
        QList<qreal> widths;
        QSizeF size;
    };
    struct Placement
    {
        std::shared_ptr<const Block> block;
        QRectF plate; // the plate (or the plain text) before shrinking
        qreal shrink = 1;
        QPointF origin; // where the shrunk drawing starts in the view
    };

    void restyle();
    QFont layoutFont() const;
    qreal fontCorrection() const;
    std::shared_ptr<const Block> block(qreal maxWidth) const;
    QMarginsF outerMargins() const;
    QMarginsF chrome() const; // outer margins plus the plate's inner spacing
    QSizeF naturalSize() const;
    Placement place(const QSize &size) const;
    void paintLines(QPainter &painter, const Block &block, const QPointF &topLeft,
                    const QColor &color) const;
    void paintBlurredShadow(QPainter &painter, const Block &block, const QPointF &topLeft,
                            const HudShadow &shadow) const;

    qreal m_scale;
    QString m_fallback;
    bool m_shrink = false;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    KeltoNamePlateStyle m_style;
    // Laid-out lines per available width (-1: unbounded), so a repaint shapes nothing.
    mutable QHash<int, std::shared_ptr<const Block>> m_blocks;
    // The blurred shadow of the last painted lines, at the last device scale.
    mutable QImage m_blur;
    mutable QString m_blurKey;
};
