#pragma once

#include "kit/theme.h"

#include <QAbstractButton>
#include <QPushButton>

class QButtonGroup;
class QHBoxLayout;
class QPainter;
class QRectF;

// A push button of one of the look's kinds, with an optional icon glyph drawn beside its text
// (as a glyph, so it stays sharp when magnified). The text is shown as given: an "&" is a
// character, not a keyboard mnemonic (text() holds it doubled, the accessible name as given).
class HudButton : public QPushButton
{
    Q_OBJECT
public:
    HudButton(const QString &text, hud::ButtonKind kind, const QString &icon = {},
              QWidget *parent = nullptr);

    void setIconName(const QString &icon);
    QString iconName() const { return m_icon; }
    hud::ButtonKind kind() const { return m_kind; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor glyphColor() const;

    hud::ButtonKind m_kind;
    QString m_icon;
};

// A chip: a small rounded button, optionally with an icon and checkable as a filter.
class Chip final : public HudButton
{
    Q_OBJECT
public:
    explicit Chip(const QString &text, const QString &icon = {}, QWidget *parent = nullptr);
};

namespace hud {
HudButton *filledButton(const QString &text, const QString &icon = {});
HudButton *outlinedButton(const QString &text, const QString &icon = {});
HudButton *textButton(const QString &text, const QString &icon = {});
} // namespace hud

// A row of joined, mutually exclusive choices.
class SegmentedButtons final : public QWidget
{
    Q_OBJECT
public:
    explicit SegmentedButtons(QWidget *parent = nullptr);

    // Adds a choice; the first added is selected until another is.
    HudButton *addSegment(const QString &key, const QString &text);
    void setSelected(const QString &key);
    QString selected() const;

signals:
    void selectedChanged(const QString &key);

private:
    void updatePositions();

    QHBoxLayout *m_row;
    QButtonGroup *m_group;
    QList<QPair<QString, HudButton *>> m_segments;
};

namespace hud {
// Draws the switch below in `box` (44 × 24 as a widget), for views that paint their own rows.
void paintSwitch(QPainter &painter, const QRectF &box, bool on, bool focused, bool enabled);
} // namespace hud

// An on/off switch: accent thumb on a tinted track when on, muted on the line colour when off.
class HudSwitch final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit HudSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(44, 24); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
