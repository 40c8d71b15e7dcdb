/*
 * Implements the kit's buttons. HudButton is a QPushButton whose kind is passed to
 * hud::setButtonKind and whose optional icon glyph is painted from the icon font beside the
 * centred text, after the base paint. Chip and the hud factory functions only fix the kind.
 * SegmentedButtons joins checkable Segment buttons in an exclusive QButtonGroup, maps toggles back
 * to keys and tags each button with its position for the stylesheet. HudSwitch and
 * hud::paintSwitch draw an on/off track and thumb from the palette.
 */
#include "kit/hud_button.h"

#include "kit/icons.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOptionButton>

namespace {
int glyphSize(hud::ButtonKind kind)
{
    // Chips take a 16-pixel glyph; all other kinds take 18.
    return kind == hud::ButtonKind::Chip ? 16 : 18;
}
constexpr int kGlyphGap = 6;
} // namespace

// Each "&" is doubled so QPushButton shows it instead of treating it as a mnemonic. For example,
// "Save & quit" becomes "Save && quit" in text(), while the accessible name keeps the text as
// given.
HudButton::HudButton(const QString &text, hud::ButtonKind kind, const QString &icon,
                     QWidget *parent)
    : QPushButton(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")), parent),
      m_kind(kind)
{
    setAccessibleName(text);
    setIconName(icon);
    hud::setButtonKind(this, kind);
}

void HudButton::setIconName(const QString &icon)
{
    m_icon = icon;
    // The stylesheet makes room on the left for the glyph.
    setProperty("glyph", icon.isEmpty() ? QString() : QStringLiteral("true"));
    hud::repolish(this);
    updateGeometry();
}

QColor HudButton::glyphColor() const
{
    const HudPalette &p = hud::palette();
    // A disabled button uses the same muted glyph colour whatever its kind.
    if (!isEnabled()) {
        return hud::alpha(p.muted, 0.6);
    }
    switch (m_kind) {
    case hud::ButtonKind::Filled:
    case hud::ButtonKind::Fab:
        return p.onAccent;
    case hud::ButtonKind::Chip:
        return isChecked() ? p.accent : p.text;
    case hud::ButtonKind::Segment:
        // A segment glyph is accent when checked, text colour when hovered or focused, and muted
        // otherwise.
        return isChecked() ? p.accent : (underMouse() || hasFocus() ? p.text : p.muted);
    default:
        return p.accent;
    }
}

void HudButton::paintEvent(QPaintEvent *event)
{
    // The base paint draws the frame and text first; the glyph is painted over it.
    QPushButton::paintEvent(event);
    if (m_icon.isEmpty()) {
        return;
    }
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const int size = glyphSize(m_kind);
    // The doubling is undone so the width measured is that of the text actually shown.
    const QString shown = QString(text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
    // Example: with the contents centred at x = 60, text 40 wide and an 18-pixel glyph, the glyph
    // starts at 60 − 20 − 6 − 18 = 16 and the text starts at 40.
    const int textWidth = shown.isEmpty() ? 0 : fontMetrics().horizontalAdvance(shown);
    // The text is centred in the contents; the glyph sits just before it.
    const int x = text().isEmpty() ? contents.center().x() - size / 2
                                   : contents.center().x() - textWidth / 2 - kGlyphGap - size;
    QPainter painter(this);
    painter.setFont(icons::font(size));
    painter.setPen(glyphColor());
    // The glyph box is a size × size square centred vertically on the contents.
    painter.drawText(QRect(x, contents.center().y() - size / 2, size, size), Qt::AlignCenter,
                     icons::glyph(m_icon));
}

Chip::Chip(const QString &text, const QString &icon, QWidget *parent)
    : HudButton(text, hud::ButtonKind::Chip, icon, parent)
{
}

namespace hud {
HudButton *filledButton(const QString &text, const QString &icon)
{
    return new HudButton(text, ButtonKind::Filled, icon);
}
HudButton *outlinedButton(const QString &text, const QString &icon)
{
    return new HudButton(text, ButtonKind::Outlined, icon);
}
HudButton *textButton(const QString &text, const QString &icon)
{
    return new HudButton(text, ButtonKind::Text, icon);
}
} // namespace hud

SegmentedButtons::SegmentedButtons(QWidget *parent)
    : QWidget(parent), m_row(new QHBoxLayout(this)), m_group(new QButtonGroup(this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_group->setExclusive(true);
    // An exclusive group reports the old button toggled off and the new one toggled on; only the
    // "on" toggle emits a signal.
    connect(m_group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton *b, bool on) {
        if (!on) {
            return;
        }
        for (const auto &[key, button] : std::as_const(m_segments)) {
            if (button == b) {
                emit selectedChanged(key);
            }
        }
    });
}

HudButton *SegmentedButtons::addSegment(const QString &key, const QString &text)
{
    auto *button = new HudButton(text, hud::ButtonKind::Segment);
    button->setCheckable(true);
    m_group->addButton(button);
    m_row->addWidget(button);
    m_segments.append({key, button});
    // Checking the first segment means selected() is never empty once any segment exists.
    if (m_segments.size() == 1) {
        button->setChecked(true);
    }
    // Every position is recomputed because adding a segment turns the previous last one into a
    // middle one.
    updatePositions();
    return button;
}

void SegmentedButtons::setSelected(const QString &key)
{
    // An unknown key matches nothing, so the current selection stays.
    for (const auto &[k, button] : std::as_const(m_segments)) {
        if (k == key) {
            button->setChecked(true);
        }
    }
}

QString SegmentedButtons::selected() const
{
    for (const auto &[key, button] : m_segments) {
        if (button->isChecked()) {
            return key;
        }
    }
    return {};
}

void SegmentedButtons::updatePositions()
{
    const int last = int(m_segments.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        // Three segments get "first", "middle" and "last"; a single segment gets "only".
        const char *where = last == 0 ? "only" : i == 0 ? "first" : i == last ? "last" : "middle";
        m_segments.at(i).second->setProperty("segment", QString::fromLatin1(where));
        hud::repolish(m_segments.at(i).second);
    }
}

HudSwitch::HudSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // The switch stays at its 44 × 24 size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
}

void HudSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    hud::paintSwitch(painter, rect(), isChecked(), hasFocus(), isEnabled());
}

namespace hud {

void paintSwitch(QPainter &painter, const QRectF &box, bool on, bool focused, bool enabled)
{
    const HudPalette &p = hud::palette();
    const qreal alpha = hudComponents(hud::brightness()).switchTrackAlpha;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!enabled) {
        // Opacity dims the whole switch; restore() at the end resets it for the caller's painter.
        painter.setOpacity(0.45);
    }
    // In a 44 × 24 box the track is 42 × 20 at (1, 2), with corner radius 10, so its ends are
    // fully round.
    const QRectF track = box.adjusted(1, 2, -1, -2);
    const qreal r = track.height() / 2;
    painter.setPen(focused ? QPen(p.accent, 1) : Qt::NoPen);
    painter.setBrush(on ? hud::alpha(p.accent, alpha) : p.line);
    painter.drawRoundedRect(track, r, r);
    // The thumb is 14 wide with a 3-pixel inset: x = 43 − 3 − 14 = 26 when on and 4 when off, and
    // its top is at 5.
    const qreal d = track.height() - 6;
    const qreal x = on ? track.right() - 3 - d : track.left() + 3;
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? p.accent : p.muted);
    painter.drawEllipse(QRectF(x, track.top() + 3, d, d));
    painter.restore();
}

} // namespace hud
