/*
 * Paints app tiles in two settings: KeltoAppTile is a clickable card widget that holds its
 * language-dependent texts and paints itself, and paintKeltoAppTile is the shared painter that the
 * card and the app grid both call with any rectangle. The card reads its texts when built and
 * again on each language change. Each paint passes them, with the hover, focus and press state, in
 * a KeltoAppTileLook. The painter puts the emoji at the left, the ending ("Open" or the new-window
 * glyph) at the right, and the name with up to two description lines between them.
 */
#include "views/app_tile.h"

#include "kit/hud_paint.h"
#include "kit/icons.h"
#include "kit/theme.h"
#include "platform/i18n.h"

#include <QEvent>
#include <QPainter>

KeltoAppTile::KeltoAppTile(const KeltoApp &app, Ending ending, const QString &objectPrefix,
                           QWidget *parent)
    : ClickableCard(parent), m_app(app), m_ending(ending)
{
    setObjectName(objectPrefix + app.id);
    setClickable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    readTexts();
}

// Everything here depends on the shown language, which is why the constructor and every
// LanguageChange both come through this; update() repaints with the new strings.
void KeltoAppTile::readTexts()
{
    m_about = keltoAbout(m_app);
    m_open = t(QStringLiteral("Open"));
    setAccessibleName(m_app.name);
    setAccessibleDescription(m_about);
    setToolTip(m_about);
    update();
}

void KeltoAppTile::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        readTexts();
    }
    ClickableCard::changeEvent(event);
}

QSize KeltoAppTile::sizeHint() const
{
    return QSize(300, kKeltoAppTileHeight);
}

QSize KeltoAppTile::minimumSizeHint() const
{
    return QSize(180, kKeltoAppTileHeight);
}

void KeltoAppTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    KeltoAppTileLook look;
    look.ending = m_ending;
    look.about = m_about;
    look.open = m_open;
    // Keyboard focus lights the card like a hover, but `focused` stays false, so the card itself
    // never draws the focus ring.
    look.lit = hovered() || hasFocus();
    look.down = isDown();
    paintKeltoAppTile(painter, QRectF(rect()), m_app, look);
}

void paintKeltoAppTile(QPainter &painter, const QRectF &tile, const KeltoApp &app,
                       const KeltoAppTileLook &look)
{
    const HudPalette &p = hud::palette();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts a one-pixel border on pixel centres, so its antialiased edge stays
    // sharp and inside the tile.
    const QRectF box = tile.adjusted(0.5, 0.5, -0.5, -0.5);
    HudDecoration panel = hudPanel(p.accent, look.lit ? 0.35 : 0.0);
    if (look.lit) {
        panel.border = hud::alpha(p.accent, 0.8);
    }
    if (look.down) {
        panel.fillFrom = hud::over(hud::alpha(p.accent, 0.18), p.surface);
    }
    panel.paint(painter, box);
    if (look.focused) {
        painter.setPen(QPen(p.accent, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 12, 12);
    }

    const QRectF inner = box.adjusted(14, 10, -14, -10);
    paintEmoji(painter, QRectF(inner.left(), inner.center().y() - 21, 42, 42), app.emoji, 32);

    QRectF endBox;
    if (look.ending == KeltoAppTile::Ending::OpenText) {
        QFont openFont = hudFont(HudText::Body);
        openFont.setWeight(QFont::Bold);
        // The width of "Open" in bold plus 4 px of slack; the end box takes exactly that much from
        // the right of the inner box.
        const qreal openWidth = QFontMetricsF(openFont).horizontalAdvance(look.open) + 4;
        endBox = QRectF(inner.right() - openWidth, inner.top(), openWidth, inner.height());
        painter.setFont(openFont);
        painter.setPen(p.accent);
        painter.drawText(endBox, Qt::AlignRight | Qt::AlignVCenter, look.open);
    } else {
        endBox = QRectF(inner.right() - 22, inner.center().y() - 11, 22, 22);
        painter.setFont(icons::font(20));
        painter.setPen(look.lit ? p.accent : p.muted);
        painter.drawText(endBox, Qt::AlignCenter, icons::glyph(QStringLiteral("open_in_new")));
    }

    // Text starts 54 px in (the 42 px emoji plus a 12 px gap) and stops 8 px before the end box:
    // width = (endBox.left − 8) − (inner.left + 54) = endBox.left − inner.left − 62.
    const QRectF textBox(inner.left() + 54, inner.top(), endBox.left() - inner.left() - 62,
                         inner.height());
    QFont nameFont = hudFont(HudText::BodyLarge);
    nameFont.setWeight(QFont::Bold);
    const QFontMetricsF nameMetrics(nameFont);
    painter.setFont(nameFont);
    painter.setPen(p.text);
    const QRectF nameBox(textBox.left(), textBox.top(), textBox.width(), nameMetrics.height());
    painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(app.name, Qt::ElideRight, textBox.width()));

    const QFont aboutFont = hudFont(HudText::BodySmall);
    const QFontMetricsF aboutMetrics(aboutFont);
    painter.setFont(aboutFont);
    painter.setPen(p.muted);
    // At most two description lines, and never taller than what is left under the name; the clip
    // cuts off any third wrapped line.
    const QRectF aboutBox(
        textBox.left(), nameBox.bottom() + 2, textBox.width(),
        qMin(textBox.bottom() - nameBox.bottom() - 2, aboutMetrics.lineSpacing() * 2));
    painter.setClipRect(aboutBox);
    painter.drawText(aboutBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, look.about);
    // Restores the clip, font, pen and render hints, so a caller painting many tiles with one
    // painter starts each from the same state.
    painter.restore();
}
