#pragma once

#include <QColor>
#include <QWidget>

class QPainter;
class QTimer;

namespace hud {
// One frame of the spinning ring: a faint full circle and an accent arc that starts at
// `angle` degrees, drawn with a `width`-pixel pen inside `box`.
void paintRing(QPainter &painter, const QRectF &box, qreal angle, const QColor &color,
               qreal width = 2.5);
// How far the ring turns per frame and how often it is redrawn.
constexpr int kRingStep = 12;
constexpr int kRingFrameMs = 33;
} // namespace hud

// The look's progress ring: an accent arc turning round a faint circle, while it is shown.
// Its timer runs only while it is on the screen.
class ProgressRing final : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressRing(int diameter = 36, QWidget *parent = nullptr);

    int diameter() const { return m_diameter; }
    bool isSpinning() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    int m_diameter;
    int m_angle = 0;
    QTimer *m_timer;
};
