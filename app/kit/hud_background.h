#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

class QPainter;

// The painted background of a screen: a vertical gradient, two soft glows and a faint grid.
class HudPainter
{
public:
    HudPainter() = default;
    HudPainter(QColor primary, QColor secondary, QColor background, bool dark);

    // The inputs of the current theme.
    static HudPainter fromTheme();

    void paint(QPainter &painter, const QSizeF &size) const;
    // The two layers of paint: the gradient with its glows (smooth, so it may be cached as an
    // image and scaled), and the grid (thin lines, drawn as shapes to stay sharp).
    void paintGlows(QPainter &painter, const QSizeF &size) const;
    void paintGrid(QPainter &painter, const QSizeF &size) const;
    // The grid as a brush of one cell, for painting at normal size.
    QBrush gridTile() const;
    static constexpr int kGridStep = 36;

    // Only a change of one of the four inputs needs a new painting.
    bool shouldRepaint(const HudPainter &old) const { return !(*this == old); }
    bool operator==(const HudPainter &) const = default;

    QColor primary() const { return m_primary; }
    QColor secondary() const { return m_secondary; }
    QColor background() const { return m_background; }
    bool dark() const { return m_dark; }

private:
    QColor gridColor() const;
    void paintGlowsAtSize(QPainter &painter, qreal w, qreal h) const;

    static constexpr qreal kGlowsScale = 8;

    QColor m_primary;
    QColor m_secondary;
    QColor m_background;
    bool m_dark = true;
};

// Paints a screen's background behind its child. The smooth layer (gradient and glows) is kept
// as an image, made on a pool thread: until it is there (the first frame, a new size or theme)
// it is painted straight onto the screen, which looks the same. At normal size the image is
// copied as it is; magnified it is scaled, which it survives unchanged. The grid is drawn over
// it on every paint: at normal size as one tiled brush, magnified as lines so it stays sharp.
class HudBackground final : public QWidget
{
    Q_OBJECT
public:
    explicit HudBackground(QWidget *child = nullptr, QWidget *parent = nullptr);

    // Replaces the child (the old one is deleted).
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

    const HudPainter &painter() const { return m_painter; }

    // How many images of the smooth layer were made; paints that reuse one are not counted.
    int paintCount() const { return m_paintCount; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void makeGlowsImage(QSize pixels, qreal ratio);

    HudPainter m_painter;
    QImage m_glows;     // gradient and glows for the current size and painter, or null
    QSize m_glowsAsked; // the size of the image being made, if any
    QBrush m_gridTile;  // made on first use for the current painter
    int m_generation = 0;
    int m_paintCount = 0;
    QPointer<QWidget> m_child;
};
