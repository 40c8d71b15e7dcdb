/*
 * A clickable card that paints one family app itself. The emoji sits at the left, with the bold
 * name and a description of up to two lines in the middle. At the right is either the translated
 * word "Open" or an open-in-new glyph, chosen by the Ending given at construction. readTexts
 * caches the description and "Open" and reuses them as the accessible name, description and tool
 * tip, and it runs again on every language change. The height is fixed at 84 while the width
 * expands, never hinting below 180.
 */
#include "kelto_app_tile.h"

#include "i18n/i18n.h"
#include "theme/theme.h"
#include "widgets/hud_paint.h"
#include "widgets/icons.h"

#include <QEvent>
#include <QPainter>

namespace {
constexpr int kTileHeight = 84;
} // namespace

KeltoAppTile::KeltoAppTile(const KeltoApp &app, Ending ending, const QString &objectPrefix,
                           QWidget *parent)
    : ClickableCard(parent), m_app(app), m_ending(ending)
{
    setObjectName(objectPrefix + app.id);
    setClickable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Read before the first paint, so paintEvent always has texts to draw.
    readTexts();
}

void KeltoAppTile::readTexts()
{
    m_about = keltoAbout(m_app);
    m_open = t(QStringLiteral("Open"));
    setAccessibleName(m_app.name);
    setAccessibleDescription(m_about);
    setToolTip(m_about);
    // The cached texts only reach the screen through paintEvent, so a repaint is requested.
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
    return QSize(300, kTileHeight);
}

QSize KeltoAppTile::minimumSizeHint() const
{
    return QSize(180, kTileHeight);
}

void KeltoAppTile::paintEvent(QPaintEvent *)
{
    const HudPalette &p = hud::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts a one-pixel antialiased outline on pixel centres inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Keyboard focus lights the tile exactly like hover.
    const bool lit = hovered() || hasFocus();
    // Lit tiles pass 0.35 to hudPanel and get a border of the accent at 0.8 alpha.
    HudDecoration look = hudPanel(p.accent, lit ? 0.35 : 0.0);
    if (lit) {
        look.border = hud::alpha(p.accent, 0.8);
    }
    if (isDown()) {
        // While pressed, the fill is the accent at 0.18 alpha composited over the surface colour.
        look.fillFrom = hud::over(hud::alpha(p.accent, 0.18), p.surface);
    }
    look.paint(painter, box);

    const QRectF inner = box.adjusted(14, 10, -14, -10);
    // A 42×42 box centred vertically (centre minus 21) at the left edge, drawn at size 32.
    paintEmoji(painter, QRectF(inner.left(), inner.center().y() - 21, 42, 42), m_app.emoji, 32);

    QRectF endBox;
    if (m_ending == Ending::OpenText) {
        QFont openFont = hudFont(HudText::Body);
        openFont.setWeight(QFont::Bold);
        // The box is the bold text's advance plus 4 px, right-aligned against the inner edge.
        const qreal openWidth = QFontMetricsF(openFont).horizontalAdvance(m_open) + 4;
        endBox = QRectF(inner.right() - openWidth, inner.top(), openWidth, inner.height());
        painter.setFont(openFont);
        painter.setPen(p.accent);
        painter.drawText(endBox, Qt::AlignRight | Qt::AlignVCenter, m_open);
    } else {
        // A 22×22 box centred vertically against the right inner edge.
        endBox = QRectF(inner.right() - 22, inner.center().y() - 11, 22, 22);
        painter.setFont(icons::font(20));
        painter.setPen(lit ? p.accent : p.muted);
        painter.drawText(endBox, Qt::AlignCenter, icons::glyph(QStringLiteral("open_in_new")));
    }

    // The text starts 54 px right of the inner edge, clearing the 42-px emoji, and ends 8 px
    // before endBox. At a width of 300 with the glyph: inner runs 14.5 to 285.5, endBox.left is
    // 263.5, and the width is 263.5 − 14.5 − 62 = 187.
    const QRectF textBox(inner.left() + 54, inner.top(), endBox.left() - inner.left() - 62,
                         inner.height());
    QFont nameFont = hudFont(HudText::BodyLarge);
    nameFont.setWeight(QFont::Bold);
    const QFontMetricsF nameMetrics(nameFont);
    painter.setFont(nameFont);
    painter.setPen(p.text);
    const QRectF nameBox(textBox.left(), textBox.top(), textBox.width(), nameMetrics.height());
    // One line tall at the top; a name that is too long ends in an ellipsis instead of wrapping.
    painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(m_app.name, Qt::ElideRight, textBox.width()));

    const QFont aboutFont = hudFont(HudText::BodySmall);
    const QFontMetricsF aboutMetrics(aboutFont);
    painter.setFont(aboutFont);
    painter.setPen(p.muted);
    // Starts 2 px under the name, and its height is the smaller of the space left and two line
    // spacings, so at most two lines show.
    const QRectF aboutBox(
        textBox.left(), nameBox.bottom() + 2, textBox.width(),
        qMin(textBox.bottom() - nameBox.bottom() - 2, aboutMetrics.lineSpacing() * 2));
    // Word-wrapped text can run past the box, so the clip cuts off a partial third line.
    painter.setClipRect(aboutBox);
    painter.drawText(aboutBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_about);
}
