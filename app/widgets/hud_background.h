#pragma once

#include <QColor>
#include <QPicture>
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

// Paints a screen's background behind its child. The painting is recorded once and replayed
// (as drawing commands, so it stays sharp under magnification); it is painted again only when
// the size or one of the painter's inputs changes.
class HudBackground final : public QWidget
{
    Q_OBJECT
  public:
    explicit HudBackground(QWidget *child = nullptr, QWidget *parent = nullptr);

    // Replaces the child (the old one is deleted).
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

    const HudPainter &painter() const { return m_painter; }

    // How often the painter actually painted; replays are not counted.
    int paintCount() const { return m_paintCount; }

  protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    HudPainter m_painter;
    QPicture m_picture;
    QSize m_pictureSize;
    bool m_recorded = false;
    int m_paintCount = 0;
    QPointer<QWidget> m_child;
};
