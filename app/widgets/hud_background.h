#pragma once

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

    // Only a change of one of the four inputs needs a new painting.
    bool shouldRepaint(const HudPainter &old) const { return !(*this == old); }
    bool operator==(const HudPainter &) const = default;

    QColor primary() const { return m_primary; }
    QColor secondary() const { return m_secondary; }
    QColor background() const { return m_background; }
    bool dark() const { return m_dark; }

private:
    QColor m_primary;
    QColor m_secondary;
    QColor m_background;
    bool m_dark = true;
};

// Paints a screen's background behind its child. The painting is kept as an image: at normal
// size it is copied as it is; magnified, the smooth layer (gradient and glows) is scaled, which
// it survives unchanged, and the grid is drawn as lines so it stays sharp. The painter runs
// again only when the size or one of its four inputs changes.
class HudBackground final : public QWidget
{
    Q_OBJECT
public:
    explicit HudBackground(QWidget *child = nullptr, QWidget *parent = nullptr);

    // Replaces the child (the old one is deleted).
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

    const HudPainter &painter() const { return m_painter; }

    // How often the painter actually painted; reuses of the image are not counted.
    int paintCount() const { return m_paintCount; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    HudPainter m_painter;
    QImage m_glows; // gradient and glows
    QImage m_whole; // with the grid, for painting at normal size
    bool m_recorded = false;
    int m_paintCount = 0;
    QPointer<QWidget> m_child;
};
