#pragma once

#include "kit/hud_paint.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

// A view whose glow reaches outside its own rectangle. A widget cannot paint outside itself, so
// the glow is painted by an ancestor with room for it (the halo host), underneath the view and
// its siblings, as a shadow would be. Layouts place the view's box exactly; the glow never
// takes layout space and never catches the mouse.
class HaloWidget : public QFrame
{
    Q_OBJECT
public:
    using QFrame::QFrame;
    ~HaloWidget() override;

    // Paints the glow around `box` (the view's rectangle, in the painter's coordinates).
    virtual void paintHalo(QPainter &painter, const QRectF &box) const = 0;
    // How far the glow reaches outside the view.
    virtual int haloReach() const = 0;

    // Views that paint an opaque background in paintEvent (the painted background, panels)
    // mark themselves and call paintHalos at its end, so the glows are not painted over.
    static void markHaloHost(QWidget *host);
    static void paintHalos(QWidget *host, QPainter &painter, const QRegion &region);

    QWidget *haloHost() const { return m_host; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Repaints the glow where it is now.
    void updateHalo();

private:
    void rehost();
    QRect haloRectIn(const QWidget *host) const;

    QPointer<QWidget> m_host;
};

// A framed, glowing panel (hudPanel) holding other views, with `padding` inside its border.
class HudPanel : public HaloWidget
{
    Q_OBJECT
public:
    explicit HudPanel(const QColor &color, qreal glow = 0.6, int padding = 16,
                      QWidget *parent = nullptr);
    explicit HudPanel(QWidget *parent = nullptr);

    void setColor(const QColor &color);
    void setGlow(qreal glow);
    void setPadding(int padding);

    QColor color() const { return m_color; }
    qreal glow() const { return m_glow; }
    int padding() const { return m_padding; }
    HudDecoration decoration() const { return hudPanel(m_color, m_glow); }

    void paintHalo(QPainter &painter, const QRectF &box) const override;
    int haloReach() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    qreal m_glow = 0.6;
    int m_padding = 16;
};

// A line of text (or an icon glyph) drawn with a glow, such as a figure in glowText. The
// glyph's glow stays inside the view: it keeps room for it around the text.
class GlowLabel final : public QWidget
{
    Q_OBJECT
public:
    explicit GlowLabel(const QString &text, const HudTextStyle &style, QWidget *parent = nullptr);

    // An icon glyph of the icon font at `size`, glowing with `shadow`.
    static GlowLabel *icon(const QString &name, qreal size, const QColor &color,
                           const HudShadow &shadow, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setTextStyle(const HudTextStyle &style);
    const HudTextStyle &textStyle() const { return m_style; }
    void setAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    HudTextStyle m_style;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// One line of text cut with an ellipsis when it does not fit.
class ElidedLabel final : public QWidget
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    // What is on screen now (the text, or its cut form).
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

// A small glowing square holding an icon, as at the head of a statistic card.
class IconChip final : public HaloWidget
{
    Q_OBJECT
public:
    explicit IconChip(const QString &icon, const QColor &color, QWidget *parent = nullptr);

    QString iconName() const { return m_icon; }
    QSize sizeHint() const override;

    void paintHalo(QPainter &painter, const QRectF &box) const override;
    int haloReach() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    QColor m_color;
};
