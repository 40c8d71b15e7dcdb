#pragma once

#include <QPointer>
#include <QWidget>

// A card that acts as one button: a left click, Enter, Return or Space emits clicked; while
// it has the keyboard focus a 2-pixel accent ring (the look of a focused field) is drawn on
// top of it and its children. Subclasses paint the card itself; hovered() and isDown() let
// them light it. A card that is not clickable takes no focus and ignores clicks.
class ClickableCard : public QWidget
{
    Q_OBJECT
public:
    explicit ClickableCard(QWidget *parent = nullptr);
    ~ClickableCard() override;

    void setClickable(bool clickable);
    bool isClickable() const { return m_clickable; }

    bool hovered() const { return m_hovered; }
    bool isDown() const { return m_down; }

    // Where the focus ring is drawn (the whole card unless a subclass says otherwise), and
    // the radius of its corners.
    virtual QRect focusRingRect() const { return rect(); }
    void setFocusRingRadius(qreal radius);
    qreal focusRingRadius() const { return m_ringRadius; }
    bool focusRingShown() const;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeRing();

    bool m_clickable = false;
    bool m_hovered = false;
    bool m_down = false;
    qreal m_ringRadius = 12;
    QPointer<QWidget> m_ring;
};
