/*
 * Turns the JSON of the insights reply into widgets. The myself helpers read and bound fields:
 * texts are cut to a length, lists are cut to a count with the rest counted, and links are kept on
 * the platform's host. Three frames build on those helpers. A pillar card lays out up to kMaxTiles
 * figure tiles two to a row and, for the wealth pillar, the money heads. A finding block shows one
 * finding and turns its Done and Hide clicks into actRequested signals carrying the finding's key.
 * Labels bound through retranslate are set again on each language change, and the frames paint
 * their own backgrounds.
 */
#include "pages/insights/views.h"

#include "kit/hud_button.h"
#include "kit/hud_panel.h"
#include "kit/kit_text.h"
#include "kit/labels.h"
#include "kit/retranslate.h"
#include "kit/theme.h"
#include "platform/config.h"
#include "platform/i18n.h"
#include "platform/link_opener.h"
#include "platform/readable_text.h"
#include "platform/reply_reader.h"
#include "platform/services.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace myself {

std::optional<ChangeLine> changeLine(const QJsonObject &tile)
{
    const QJsonValue change = tile.value(QStringLiteral("change"));
    // Zero, non-numbers and non-finite values give no line, so a flat figure shows nothing under
    // it.
    if (!change.isDouble() || change.toDouble() == 0 || !std::isfinite(change.toDouble())) {
        return std::nullopt;
    }
    const double value = change.toDouble();
    const QString arrow = value > 0 ? QStringLiteral("▲") : QStringLiteral("▼");
    // The arrow carries the sign and the figure its size, so -3.5 gives "▼ 3.5%". The colour comes
    // from the reply's good flag, not from the sign, so a rise can still be bad news.
    return ChangeLine{arrow + QLatin1Char(' ') + reply::textForm(QJsonValue(std::abs(value))) +
                          QLatin1Char('%'),
                      reply::isTrue(tile.value(QStringLiteral("good")))};
}

HudColor levelColor(const QJsonValue &level)
{
    const QString name = level.toString();
    if (name == QLatin1String("alert")) {
        return HudColor::Red;
    }
    if (name == QLatin1String("watch")) {
        return HudColor::Amber;
    }
    // Any other text, and a missing or non-string level, falls to green.
    return HudColor::Green;
}

std::optional<QUrl> webLink(const QJsonValue &path)
{
    const QString text = path.toString();
    // Only a single leading slash passes, since "//host" would be parsed as a host of its own.
    // Texts over 2000 characters are refused before any parsing.
    if (!text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1String("//")) ||
        text.size() > 2000) {
        return std::nullopt;
    }
    const QUrl url(platformBaseUrl() + text, QUrl::StrictMode);
    // This second check is on the parsed result: its host must equal the base address's host,
    // whatever the path text turned into.
    if (!url.isValid() || url.host() != QUrl(platformBaseUrl()).host()) {
        return std::nullopt;
    }
    return url;
}

QString text(const QJsonObject &object, const QString &name, qsizetype maxChars)
{
    const QJsonValue value = object.value(name);
    // Non-string values, numbers included, give an empty text rather than a text form.
    return value.isString() ? readableText(value.toString(), maxChars) : QString();
}

QList<QJsonObject> objects(const QJsonValue &list, qsizetype max, qsizetype *leftOut)
{
    QList<QJsonObject> found;
    qsizetype past = 0;
    // Entries that are not objects are skipped and are not counted as left out. Each object past
    // max adds one to the count.
    for (const QJsonValue &entry : reply::listOrEmpty(list)) {
        if (!entry.isObject()) {
            continue;
        }
        if (found.size() < max) {
            found.append(entry.toObject());
        } else {
            ++past;
        }
    }
    // leftOut may be null when the caller does not need the count.
    if (leftOut) {
        *leftOut = past;
    }
    return found;
}

QLabel *moreLine(qsizetype more)
{
    // The line is always built and only hidden at zero, so a caller may add it either way.
    QLabel *line = hud::plainLabel(HudText::BodySmall, {}, QStringLiteral("myself-more"));
    retranslate::bind(
        line, [line, more] { line->setText(t(QStringLiteral("%1 more not shown.")).arg(more)); });
    line->setVisible(more > 0);
    return line;
}

} // namespace myself

namespace {

void setColor(QWidget *widget, const QColor &color)
{
    // Only WindowText is changed, on this widget's own palette, so other roles keep the theme's
    // values.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

void setWeight(QWidget *widget, QFont::Weight weight)
{
    QFont font = widget->font();
    font.setWeight(weight);
    widget->setFont(font);
}

// A button whose text is looked up again on every language change.
HudButton *textButton(const QString &name, std::function<QString()> shown)
{
    auto *button = hud::textButton({});
    button->setObjectName(name);
    retranslate::bind(button, [button, shown] { hud::setButtonText(button, shown()); });
    return button;
}

// "Open →", opening a page of the website; disabled when the reply named no plain path.
HudButton *openButton(const QString &name, const QJsonValue &path)
{
    // The arrow is appended outside the translated word, so translations see only "Open".
    HudButton *button = textButton(name, [] { return t(QStringLiteral("Open")) + u" →"_s; });
    const std::optional<QUrl> url = myself::webLink(path);
    // Without a link the button still shows but stays disabled and gets no click handler.
    button->setEnabled(url.has_value());
    if (url) {
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [url = *url] { services::links().open(url); });
    }
    return button;
}

} // namespace

MyselfFindingBlock::MyselfFindingBlock(const QJsonObject &finding, QWidget *parent)
    : QFrame(parent),
      m_color(hud::color(myself::levelColor(finding.value(QStringLiteral("level"))))),
      m_level(
          hud::plainLabel(HudText::SmallLabel, myself::text(finding, QStringLiteral("level_text"))))
{
    // The key goes back to the server exactly as it came; only the name made from it is cleaned.
    const QString key = reply::textForm(finding.value(QStringLiteral("key")));
    setObjectName(QStringLiteral("myself-f-") + readableText(key, 100));
    auto *column = new QVBoxLayout(this);
    // The left margin of 14 keeps the text clear of the 4-pixel bar that paintEvent draws at the
    // left edge.
    column->setContentsMargins(14, 10, 12, 8);
    column->setSpacing(4);
    m_level->setObjectName(QStringLiteral("myself-f-level"));
    setColor(m_level, m_color);
    setWeight(m_level, QFont::ExtraBold);
    column->addWidget(m_level);
    QLabel *title = hud::plainLabel(HudText::Body, myself::text(finding, QStringLiteral("title")));
    setWeight(title, QFont::DemiBold);
    column->addWidget(title);
    column->addWidget(
        hud::plainLabel(HudText::BodySmall,
                        QStringLiteral("💡 ") + myself::text(finding, QStringLiteral("step"), 400)));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(
        openButton(QStringLiteral("myself-f-open"), finding.value(QStringLiteral("url"))));
    HudButton *done = textButton(QStringLiteral("myself-f-done"),
                                 [] { return u"✓ "_s + t(QStringLiteral("Done")); });
    // The block is the connection's context, so the lambda and its captured key go away with the
    // block.
    connect(done, &QAbstractButton::clicked, this,
            [this, key] { emit actRequested(key, QStringLiteral("done")); });
    buttons->addWidget(done);
    HudButton *hide = textButton(QStringLiteral("myself-f-hide"),
                                 [] { return t(QStringLiteral("Hide for 7 days")); });
    connect(hide, &QAbstractButton::clicked, this,
            [this, key] { emit actRequested(key, QStringLiteral("hide")); });
    buttons->addWidget(hide);
    buttons->addStretch(1);
    column->addLayout(buttons);
}

void MyselfFindingBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The whole frame gets the level colour at 7% opacity with rounded corners, then a solid
    // 4-pixel bar is drawn over its left edge.
    painter.setBrush(hud::alpha(m_color, 0.07));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    painter.setBrush(m_color);
    painter.drawRect(QRectF(0, 0, 4, height()));
}

MyselfTile::MyselfTile(const QJsonObject &tile, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("myself-tile"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    QLabel *label =
        hud::plainLabel(HudText::BodySmall, myself::text(tile, QStringLiteral("label"), 120));
    // The label is capped at two lines of its font plus 2 pixels. A longer label of up to 120
    // characters is clipped rather than making the tile taller.
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 2); // two lines at most
    column->addWidget(label);
    QLabel *now = hud::plainLabel(
        HudText::BodyLarge, readableText(reply::textForm(tile.value(QStringLiteral("now"))), 60));
    now->setObjectName(QStringLiteral("myself-tile-now"));
    setWeight(now, QFont::Bold);
    column->addWidget(now);
    // m_change is created only when there is a change line; otherwise it stays null.
    if (const std::optional<myself::ChangeLine> line = myself::changeLine(tile)) {
        m_change = hud::plainLabel(HudText::BodySmall, line->text);
        m_change->setObjectName(QStringLiteral("myself-tile-change"));
        // The colour follows the good flag alone, independent of the arrow's direction.
        setColor(m_change, hud::color(line->good ? HudColor::Green : HudColor::Red));
        setWeight(m_change, QFont::Bold);
        column->addWidget(m_change);
    }
    // The stretch keeps the content at the top when the other tile in the same row is taller.
    column->addStretch(1);
}

void MyselfTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hud::alpha(hud::palette().surfaceHigh, 0.4));
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

MyselfPillarCard::MyselfPillarCard(const QJsonObject &pillar, const QJsonArray &heads,
                                   QWidget *parent)
    : QFrame(parent)
{
    // The cleaned key both names the card and decides below whether the wealth part is built.
    const QString key = readableText(reply::textForm(pillar.value(QStringLiteral("key"))), 100);
    setObjectName(QStringLiteral("myself-p-") + key);
    setProperty("hud", QStringLiteral("card"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 14);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    QLabel *name = hud::plainLabel(
        HudText::MediumTitle, myself::text(pillar, QStringLiteral("icon"), 8) + QLatin1Char(' ') +
                                  myself::text(pillar, QStringLiteral("name"), 80));
    setWeight(name, QFont::Bold);
    header->addWidget(name, 1);
    header->addWidget(
        openButton(QStringLiteral("myself-p-open"), pillar.value(QStringLiteral("url"))));
    column->addLayout(header);

    // Two tiles to a row, 8 pixels apart, each half of what is left.
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    // Equal stretch on both columns gives each tile half of the width left after the spacing.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    qsizetype moreTiles = 0;
    const QList<QJsonObject> cards =
        myself::objects(pillar.value(QStringLiteral("cards")), myself::kMaxTiles, &moreTiles);
    for (qsizetype i = 0; i < cards.size(); ++i) {
        auto *tile = new MyselfTile(cards.at(i));
        // Index i goes to row i/2 and column i%2, so the fifth tile (i=4) lands at row 2, column
        // 0. With an odd count, the last row's right cell stays empty.
        grid->addWidget(tile, int(i / 2), int(i % 2));
        m_tiles.append(tile);
    }
    column->addLayout(grid);
    if (moreTiles > 0) {
        column->addWidget(myself::moreLine(moreTiles));
    }

    // Other pillars, and wealth without heads, return here, leaving m_heads null.
    if (key != QLatin1String("wealth") || heads.isEmpty()) {
        return;
    }
    m_heads = new QWidget;
    m_heads->setObjectName(QStringLiteral("myself-heads"));
    auto *rows = new QVBoxLayout(m_heads);
    rows->setContentsMargins(0, 4, 0, 0);
    rows->setSpacing(4);
    QLabel *title = hud::plainLabel(HudText::MediumLabel);
    retranslate::bind(title,
                      [title] { title->setText(t(QStringLiteral("Where the money went"))); });
    rows->addWidget(title);
    qsizetype shown = 0;
    qsizetype moreHeads = 0;
    for (const QJsonValue &entry : heads) {
        // Each head is an array holding the label first and the amount second. Non-arrays become
        // empty arrays and, like arrays shorter than two, are skipped without being counted.
        const QJsonArray head = entry.toArray();
        if (head.size() < 2) {
            continue;
        }
        // shown counts every usable head. With seven usable heads and a limit of five, five rows
        // show and the more line says 2.
        if (++shown > myself::kMaxHeads) {
            ++moreHeads;
            continue;
        }
        auto *row = new QHBoxLayout;
        // The label takes the row's stretch and elides, while the amount below does not wrap, so a
        // long label never pushes the figure out.
        auto *label = new ElidedLabel(readableText(reply::textForm(head.at(0)), 120));
        hud::setTextStyle(label, HudText::Body);
        row->addWidget(label, 1);
        QLabel *amount =
            hud::plainLabel(HudText::Body, readableText(reply::textForm(head.at(1)), 40));
        amount->setWordWrap(false);
        setWeight(amount, QFont::DemiBold);
        row->addWidget(amount);
        rows->addLayout(row);
    }
    if (moreHeads > 0) {
        rows->addWidget(myself::moreLine(moreHeads));
    }
    column->addWidget(m_heads);
}
