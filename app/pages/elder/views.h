#pragma once

#include "kit/clickable_card.h"
#include "pages/elder/screen_state.h"

#include <QCache>
#include <QPixmap>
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
// carrying the phase's label in bold white. Each whole-pixel diameter is drawn once into a
// picture and copied from then on; a frame repaints only the square the disc and its halo
// cover, and only when the whole-pixel diameter changes.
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
    // Holds the movement where it is (nobody sees it) or lets it go on.
    void setPaused(bool paused);
    // Pictures made so far, for the tests: the same size and label never make a second one.
    int picturesMade() const { return m_picturesMade; }

    void setLabel(const QString &label);
    QString label() const { return m_label; }
    // The label's font at the circle's present size: the widget's font, made smaller when the
    // label, wrapped, would not fit inside the disc.
    QFont labelFont() const;
    // The room the label has: a square inside the disc, this wide and high.
    qreal labelRoom() const { return m_diameter * 0.7; }
    // The label's wrapped size in that room with `font`.
    QSizeF labelSize(const QFont &font) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The square the disc of `diameter` and its halo cover, centred in the view.
    QRect discRect(int diameter) const;
    QPixmap picture(int diameter, qreal scale);

    qreal m_diameter = ElderScreenState::kExhaleSize;
    int m_shownDiameter = ElderScreenState::kExhaleSize;
    QString m_label;
    QPropertyAnimation m_animation;
    bool m_paused = false;
    // Pictures by diameter, scale, label and font, capped in bytes: a whole breath of them at
    // normal size fits, a magnified one keeps the most recent.
    QCache<QString, QPixmap> m_pictures;
    int m_picturesMade = 0;
};
