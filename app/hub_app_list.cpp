/*
 * Shows the family's apps grouped by section, each app as a clickable tile. HubAppList::setApps
 * groups the ordered list with keltoBySection and gives each section a header with its app count
 * and a responsive grid of AppTile cards. Each tile paints its own emoji, name, two-line
 * description and an accent "Open" label, and rereads its translated texts on a language change.
 * Clicking a tile emits openRequested with that tile's app. A repeated list with the same ids,
 * names and sections leaves the existing tiles in place.
 */
#include "hub_app_list.h"

#include "i18n/i18n.h"
#include "link/kelto_section_header.h"
#include "theme/theme.h"
#include "widgets/hud_paint.h"
#include "widgets/responsive_grid.h"
#include "widgets/retranslate.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// Both size hints use this height, and the vertical size policy is Fixed, so tiles never grow
// taller in the grid.
constexpr int kTileHeight = 84;
constexpr int kTileGap = 8;
} // namespace

AppTile::AppTile(const KeltoApp &app, QWidget *parent) : ClickableCard(parent), m_app(app)
{
    setObjectName(QStringLiteral("hub-app-") + app.id);
    setClickable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Reading the texts here means the first paint already has the description and the "Open"
    // label.
    readTexts();
}

void AppTile::readTexts()
{
    // Both texts are cached in members, so paintEvent does no translation on each repaint.
    m_about = keltoAbout(m_app);
    m_open = t(QStringLiteral("Open"));
    setAccessibleName(m_app.name);
    setAccessibleDescription(m_about);
    setToolTip(m_about);
    update();
}

void AppTile::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        readTexts();
    }
    // The base class still receives every change event, including the language change handled
    // above.
    ClickableCard::changeEvent(event);
}

QSize AppTile::sizeHint() const
{
    return QSize(300, kTileHeight);
}

QSize AppTile::minimumSizeHint() const
{
    return QSize(180, kTileHeight);
}

void AppTile::paintEvent(QPaintEvent *)
{
    const HudPalette &p = hud::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased border stroke inside the widget's rectangle.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Keyboard focus lights the tile the same way as mouse hover.
    const bool lit = hovered() || hasFocus();
    HudDecoration look = hudPanel(p.accent, lit ? 0.35 : 0.0);
    if (lit) {
        look.border = hud::alpha(p.accent, 0.8);
    }
    if (isDown()) {
        look.fillFrom = hud::over(hud::alpha(p.accent, 0.18), p.surface);
    }
    look.paint(painter, box);

    const QRectF inner = box.adjusted(14, 10, -14, -10);
    // The 42-pixel emoji box is centred vertically: in an 84-high tile, inner spans 10 to 74, its
    // centre is 42, and the box spans 21 to 63.
    paintEmoji(painter, QRectF(inner.left(), inner.center().y() - 21, 42, 42), m_app.emoji, 32);

    // "Open" on the right, in the accent colour, bold.
    QFont openFont = hudFont(HudText::Body);
    openFont.setWeight(QFont::Bold);
    const QFontMetricsF openMetrics(openFont);
    // Four extra pixels keep the right-aligned "Open" from being clipped by fractional widths.
    const qreal openWidth = openMetrics.horizontalAdvance(m_open) + 4;
    painter.setFont(openFont);
    painter.setPen(p.accent);
    const QRectF openBox(inner.right() - openWidth, inner.top(), openWidth, inner.height());
    painter.drawText(openBox, Qt::AlignRight | Qt::AlignVCenter, m_open);

    // The text column starts 54 pixels in (the 42-pixel emoji plus a 12-pixel gap) and stops 8
    // pixels before "Open". For example, with inner width 272 and "Open" 40 wide, openBox starts
    // at 232, so the column is 232 - 62 = 170 wide.
    const QRectF textBox(inner.left() + 54, inner.top(), openBox.left() - inner.left() - 62,
                         inner.height());
    QFont nameFont = hudFont(HudText::BodyLarge);
    nameFont.setWeight(QFont::Bold);
    const QFontMetricsF nameMetrics(nameFont);
    painter.setFont(nameFont);
    painter.setPen(p.text);
    // The name is one line tall and elided with an ellipsis, so a long name never runs into
    // "Open".
    const QRectF nameBox(textBox.left(), textBox.top(), textBox.width(), nameMetrics.height());
    painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(m_app.name, Qt::ElideRight, textBox.width()));

    const QFont aboutFont = hudFont(HudText::BodySmall);
    const QFontMetricsF aboutMetrics(aboutFont);
    painter.setFont(aboutFont);
    painter.setPen(p.muted);
    // The description starts 2 pixels below the name and is at most two lines tall, or shorter if
    // the tile has less room left.
    const QRectF aboutBox(
        textBox.left(), nameBox.bottom() + 2, textBox.width(),
        qMin(textBox.bottom() - nameBox.bottom() - 2, aboutMetrics.lineSpacing() * 2));
    // drawText would draw wrapped lines past the box, so the clip cuts off any third line.
    painter.setClipRect(aboutBox);
    painter.drawText(aboutBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_about);
}

HubAppList::HubAppList(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hub-apps"));
    // The heading sits above m_sections, the only part that setApps empties and refills.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *heading = new QLabel;
    heading->setObjectName(QStringLiteral("hub-apps-title"));
    hud::setTextStyle(heading, HudText::LargeTitle);
    retranslate::bind(heading,
                      [heading] { heading->setText(t(QStringLiteral("Your NUVORA apps"))); });
    column->addWidget(heading);
    m_sections = new QVBoxLayout;
    m_sections->setSpacing(16);
    column->addLayout(m_sections);
}

int HubAppList::tilesPerLine(int width)
{
    // A width of 640 or more gives two tiles per line, anything narrower gives one: 639 gives 1,
    // 640 gives 2.
    return width >= 640 ? 2 : 1;
}

void HubAppList::setApps(const QList<KeltoApp> &apps)
{
    // Each key joins id, name and section, so a rename or a move to another section counts as a
    // change. The comparison is ordered, so a reordered list also rebuilds.
    QList<QString> ids;
    for (const KeltoApp &app : apps) {
        ids.append(app.id + u'\n' + app.name + u'\n' + app.section);
    }
    if (ids == m_shownIds) {
        return; // the same list again: keep the tiles (and the focus on one of them)
    }
    m_shownIds = ids;
    // takeAt hands the item to the caller, so both the old section box and its layout item are
    // deleted here.
    while (QLayoutItem *item = m_sections->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto &[section, group] : keltoBySection(apps)) {
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("hub-section-") + section.id);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        // The header receives the number of apps in this section.
        column->addWidget(new KeltoSectionHeader(section, int(group.size())));
        auto *grid = new ResponsiveGrid;
        grid->gridLayout()->setColumnRule(&HubAppList::tilesPerLine);
        grid->gridLayout()->setSpacing(kTileGap);
        for (const KeltoApp &app : group) {
            auto *tile = new AppTile(app);
            // The app is captured by value, so the signal still carries it after the caller's list
            // is gone.
            connect(tile, &AppTile::clicked, this, [this, app] { emit openRequested(app); });
            grid->addWidget(tile);
        }
        column->addWidget(grid);
        m_sections->addWidget(box);
    }
}
