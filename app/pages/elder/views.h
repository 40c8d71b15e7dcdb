#pragma once

#include "kit/clickable_card.h"
#include "pages/elder/screen_state.h"

#include <QPropertyAnimation>
#include <QStringList>
#include <QWidget>

// One big tile of elder mode: its emoji large over its label (at most two lines). The label's
// size is the tile's font, so the screen's text size reaches it; the emoji follows at 40/18
// of it. Tiles keep a width : height of 1.05.
class ElderTile final : public ClickableCard
{
    Q_OBJECT
public:
    explicit ElderTile(const ElderTileEntry &entry, QWidget *parent = nullptr);

    const ElderTileEntry &entry() const { return m_entry; }
    QString shownLabel() const { return m_label; }
    // The label as painted into `width`: at most two lines, the second cut with an ellipsis.
    QStringList labelLines(int width) const;

    static constexpr double kAspect = 1.05;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void readTexts();

    ElderTileEntry m_entry;
    QString m_label;
};

// The breathing circle: an orange disc whose diameter moves smoothly to the phase's size,
// carrying the phase's label in bold white.
class ElderBreathCircle final : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal diameter READ diameter WRITE setDiameter)
public:
    explicit ElderBreathCircle(QWidget *parent = nullptr);

    qreal diameter() const { return m_diameter; }
    void setDiameter(qreal diameter);
    // Moves to `diameter` over `ms`, eased in and out, from wherever it is now.
    void animateTo(int diameter, int ms);
    const QPropertyAnimation &animation() const { return m_animation; }

    void setLabel(const QString &label);
    QString label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_diameter = ElderScreenState::kExhaleSize;
    QString m_label;
    QPropertyAnimation m_animation;
};
