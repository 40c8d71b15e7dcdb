/*
 * Builds the elder-mode page inside a PageFrame and keeps it in step with one ElderScreenState.
 * The body is a single column: greeting with city picker, text-size chips with read-aloud and
 * stop, a tile grid, then the help, breathing and family cards. Every user action is handed to the
 * state, and each state `changed` signal runs render(), which refreshes the labels, the city box,
 * the chosen chip and the three cards, then rebuilds the Tab chain and applies the text scale.
 * Tiles either scroll to one of the cards with an animation or open a web page. retranslate()
 * refreshes only the words that render() does not rebuild.
 */
#include "pages/elder/screen.h"

#include "kit/dialogs.h"
#include "kit/flow_layout.h"
#include "kit/hud_button.h"
#include "kit/hud_panel.h"
#include "kit/icons.h"
#include "kit/kit_text.h"
#include "kit/labels.h"
#include "kit/notice_host.h"
#include "kit/page_frame.h"
#include "kit/palette.h"
#include "kit/responsive_grid.h"
#include "kit/retranslate.h"
#include "kit/text_scale.h"
#include "kit/theme.h"
#include "kit/title_bar.h"
#include "pages/elder/cards.h"
#include "platform/i18n.h"
#include "platform/link_opener.h"
#include "platform/services.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The body's margins on either side; the tile rule sees the grid's width, not the screen's.
constexpr int kSideMargin = 16;

// The grid reports its own width, so the side margins are added back before comparing with the
// screen threshold. For example, a grid 668 wide gives 668 + 32 = 700, which reaches
// kFourColumnsWidth and yields 4 columns; a grid 667 wide yields 2.
int tileColumns(int gridWidth)
{
    return gridWidth + 2 * kSideMargin >= ElderScreen::kFourColumnsWidth ? 4 : 2;
}

} // namespace

ElderScreen::ElderScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("elder-screen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new PageFrame([] { return QStringLiteral("🙏 ") + t(QStringLiteral("Elder mode")); });
    m_body = buildBody();
    m_frame->setBody(m_body);
    outer->addWidget(m_frame);

    // Connected before the first render() and reload(), so every state change from the load onward
    // redraws the page.
    connect(&m_state, &PageState::changed, this, &ElderScreen::render);
    retranslate::bind(this, [this] { retranslate(); });
    // Renders once from the state's starting values so every widget has content before any load
    // result arrives.
    render();
    m_state.reload();
}

QWidget *ElderScreen::buildBody()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("elder-body"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(kSideMargin, 16, kSideMargin, 24);
    column->setSpacing(16);
    column->addWidget(buildGreeting());
    column->addWidget(buildControls());
    column->addWidget(buildTiles());
    m_help = new ElderHelpCard(&m_state);
    column->addWidget(m_help);
    m_breath = new ElderBreathCard(&m_state);
    column->addWidget(m_breath);
    m_family = new ElderFamilyCard(&m_state);
    connect(m_family, &ElderFamilyCard::addRequested, this, [this] { addPerson(); });
    column->addWidget(m_family);
    column->addStretch(1);
    return body;
}

QWidget *ElderScreen::buildGreeting()
{
    auto *card = new HudPanel(hud::neon(), 0.5, 18);
    card->setObjectName(QStringLiteral("elder-greeting"));
    auto *column = new QVBoxLayout(card);
    column->setSpacing(8);
    m_namaste = new QLabel;
    m_namaste->setObjectName(QStringLiteral("elder-namaste"));
    QFont big = hudFont(HudText::Display);
    big.setPixelSize(30);
    big.setWeight(QFont::ExtraBold);
    m_namaste->setFont(big);
    column->addWidget(m_namaste);
    m_panchangLine = hud::plainLabel(HudText::BodyLarge, {}, QStringLiteral("elder-panchang"));
    column->addWidget(m_panchangLine);
    m_sunLine = hud::plainLabel(HudText::BodySmall, {}, QStringLiteral("elder-sun"));
    column->addWidget(m_sunLine);

    auto *cityRow = new QHBoxLayout;
    cityRow->setSpacing(10);
    m_cityLabel = new QLabel;
    m_cityLabel->setObjectName(QStringLiteral("elder-city-label"));
    hud::setTextStyle(m_cityLabel, HudText::Body);
    m_city = new QComboBox;
    m_city->setObjectName(QStringLiteral("elder-city"));
    m_city->setMinimumHeight(48);
    m_city->setMinimumContentsLength(12);
    m_city->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_cityLabel->setBuddy(m_city);
    // `activated` fires only on a user choice. The programmatic setCurrentIndex in renderCities()
    // therefore never feeds back into chooseCity().
    connect(m_city, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) {
            m_state.chooseCity(m_city->itemText(index));
        }
    });
    cityRow->addWidget(m_cityLabel);
    cityRow->addWidget(m_city);
    cityRow->addStretch(1);
    column->addLayout(cityRow);
    return card;
}

QWidget *ElderScreen::buildControls()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("elder-controls"));
    auto *flow = new FlowLayout(row, 10, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    m_sizeLabel = new QLabel;
    m_sizeLabel->setObjectName(QStringLiteral("elder-size-label"));
    m_sizeLabel->setMinimumHeight(48);
    hud::setTextStyle(m_sizeLabel, HudText::BodyLarge);
    flow->addWidget(m_sizeLabel);
    // No button group: each chip is its own Tab stop, and render() marks the chosen one.
    for (const auto &[label, factor] : ElderScreenState::textSizes()) {
        auto *chip = new Chip(label);
        chip->setObjectName(QStringLiteral("elder-size-") + label);
        chip->setCheckable(true);
        chip->setMinimumSize(64, 48);
        // Copied into its own const so each lambda captures a plain value of the size it belongs
        // to, not the structured binding.
        const double chosen = factor;
        connect(chip, &QPushButton::clicked, this, [this, chosen] { m_state.chooseScale(chosen); });
        flow->addWidget(chip);
        m_sizes.append(chip);
    }
    m_read = hud::outlinedButton({}, QStringLiteral("volume_up"));
    m_read->setObjectName(QStringLiteral("elder-read"));
    m_read->setMinimumHeight(48);
    connect(m_read, &QPushButton::clicked, this, [this] { m_state.say(); });
    flow->addWidget(m_read);
    m_stop = new QToolButton;
    m_stop->setObjectName(QStringLiteral("elder-stop"));
    m_stop->setIcon(icons::icon(QStringLiteral("stop"), hud::palette().text));
    m_stop->setIconSize(QSize(28, 28));
    m_stop->setMinimumSize(48, 48);
    m_stop->setCursor(Qt::PointingHandCursor);
    connect(m_stop, &QToolButton::clicked, this, [this] { m_state.stopSpeaking(); });
    flow->addWidget(m_stop);
    return row;
}

QWidget *ElderScreen::buildTiles()
{
    m_grid = new ResponsiveGrid;
    m_grid->setObjectName(QStringLiteral("elder-tiles"));
    m_grid->gridLayout()->setColumnRule(&tileColumns);
    m_grid->gridLayout()->setSpacing(10);
    // Gives each tile a stable object name by its position in ElderScreenState::tiles(): the first
    // is "elder-tile-0".
    int index = 0;
    for (const ElderTileEntry &entry : ElderScreenState::tiles()) {
        auto *tile = new ElderTile(entry);
        tile->setObjectName(QStringLiteral("elder-tile-%1").arg(index++));
        // The entry is captured by value, so the handler does not depend on the static list
        // outliving the tile.
        connect(tile, &ClickableCard::clicked, this, [this, entry] { runTile(entry); });
        m_grid->addWidget(tile);
        m_tiles.append(tile);
    }
    return m_grid;
}

void ElderScreen::runTile(const ElderTileEntry &tile)
{
    switch (tile.action) {
    case ElderTileEntry::Action::HelpCard:
        scrollToCard(m_help);
        break;
    case ElderTileEntry::Action::FamilyCard:
        scrollToCard(m_family);
        break;
    case ElderTileEntry::Action::BreathCard:
        scrollToCard(m_breath);
        break;
    case ElderTileEntry::Action::WebPage:
        services::links().open(ElderScreenState::tileUrl(tile)); // not reported when refused
        break;
    }
}

void ElderScreen::scrollToCard(QWidget *card)
{
    QScrollArea *scroll = m_frame->scrollArea();
    // A hidden card or one not yet laid out has no meaningful position, so nothing scrolls.
    if (!card || !scroll || !card->isVisible() || card->height() <= 0) {
        return;
    }
    QScrollBar *bar = scroll->verticalScrollBar();
    // The card's top in body coordinates minus 8 px of breathing room, clamped to the scroll bar's
    // range. A card near the end of the page therefore stops at the bar's maximum rather than
    // overshooting.
    const int target =
        qBound(bar->minimum(), card->mapTo(m_body, QPoint(0, 0)).y() - 8, bar->maximum());
    // A second tap while scrolling stops the earlier animation first, so two animations never
    // drive the same scroll bar.
    if (m_scroll) {
        m_scroll->stop();
        m_scroll->deleteLater();
    }
    m_scroll = new QPropertyAnimation(bar, "value", this);
    m_scroll->setDuration(kScrollMs);
    m_scroll->setEasingCurve(QEasingCurve::InOutCubic);
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(target);
    // With DeleteWhenStopped the animation frees itself when it finishes. m_scroll is a QPointer,
    // so it reads null afterwards and the check above skips it.
    m_scroll->start(QAbstractAnimation::DeleteWhenStopped);
}

QCoro::Task<> ElderScreen::addPerson()
{
    // The dialog is awaited, and the screen may be destroyed meanwhile. The guard is checked
    // before touching any member after the co_await.
    QPointer<ElderScreen> self(this);
    QList<dialogs::Field> fields;
    fields.append({QStringLiteral("name"), t(QStringLiteral("Name"))});
    fields.append(
        {QStringLiteral("relation"), t(QStringLiteral("Relation (son, daughter, neighbour…)"))});
    fields.append({QStringLiteral("phone"), t(QStringLiteral("Phone number")),
                   Qt::ImhDialableCharactersOnly});
    auto asking =
        dialogs::askFields(this, t(QStringLiteral("Add to my family list")), fields, &t,
                           QStringLiteral("Save"), QStringLiteral("Cancel"), m_state.scale());
    const std::optional<QMap<QString, QString>> answer = co_await std::move(asking);
    // An empty answer from the dialog ends quietly without a notice.
    if (!self || !answer) {
        co_return;
    }
    // The state does the validation: it trims the name and keeps only the phone's digits. A false
    // return means the entry was rejected and nothing was stored.
    if (!m_state.addPerson(answer->value(QStringLiteral("name")),
                           answer->value(QStringLiteral("relation")),
                           answer->value(QStringLiteral("phone")))) {
        showNotice(this, t(QStringLiteral("Enter a name and a phone number")));
    }
}

void ElderScreen::render()
{
    const QString panchang = m_state.panchangLine();
    m_panchangLine->setText(panchang);
    m_panchangLine->setVisible(!panchang.isEmpty());
    const QString sun = m_state.sunLine();
    m_sunLine->setText(sun);
    m_sunLine->setVisible(!sun.isEmpty());
    renderCities();
    // Chips and textSizes() share an index because buildControls() created one chip per entry in
    // order. A stored scale that matches none of the factors, such as 1.3, leaves every chip
    // unchecked.
    for (int i = 0; i < m_sizes.size(); ++i) {
        m_sizes.at(i)->setChecked(
            qFuzzyCompare(ElderScreenState::textSizes().at(i).second, m_state.scale()));
    }
    m_help->render();
    m_breath->render();
    m_family->render();
    // Runs after the cards render, because their focusable widgets change as members are added or
    // removed.
    chainTabOrder();
    textScale::apply(this, m_state.scale());
}

// Refills the combo box only when the list itself changes. It re-applies the chosen city only when
// the city changed or after a refill.
void ElderScreen::renderCities()
{
    const QStringList &cities = m_state.cities();
    if (cities != m_shownCities) {
        m_city->clear();
        m_city->addItems(cities);
        m_shownCities = cities;
        // clear() leaves the string null, so the early return below is skipped and the selection
        // is applied to the new items.
        m_shownCity.clear();
    }
    if (m_state.city() == m_shownCity && !m_shownCity.isNull()) {
        return;
    }
    m_shownCity = m_state.city();
    // A stored city the server does not list stays chosen: it shows as the placeholder.
    const int index = cities.indexOf(m_state.city());
    m_city->setPlaceholderText(index < 0 ? m_state.city() : QString());
    // An index of -1 leaves no item selected, so the placeholder shows instead. For example, a
    // stored "Pune" missing from the server list appears as the placeholder while staying the
    // state's city.
    m_city->setCurrentIndex(index);
}

void ElderScreen::retranslate()
{
    // The title's emoji is decoration: the name is the words.
    m_frame->titleBar()->titleView()->setAccessibleName(t(QStringLiteral("Elder mode")));
    const QString namaste = t(QStringLiteral("Namaste"));
    m_namaste->setText(QStringLiteral("🙏 ") + namaste);
    m_namaste->setAccessibleName(namaste);
    m_cityLabel->setText(t(QStringLiteral("Your city")) + QStringLiteral(": "));
    m_city->setAccessibleName(t(QStringLiteral("Your city")));
    const QString size = t(QStringLiteral("Text size"));
    m_sizeLabel->setText(size + QLatin1Char(':'));
    for (Chip *chip : std::as_const(m_sizes)) {
        // Each chip's accessible name joins the label and the chip's text, for example "Text size
        // A+", since the chip text alone is not a full name.
        chip->setAccessibleName(size + QLatin1Char(' ') + chip->text());
    }
    hud::setButtonText(m_read, t(QStringLiteral("Read aloud")));
    const QString stop = t(QStringLiteral("Stop"));
    m_stop->setToolTip(stop);
    m_stop->setAccessibleName(stop);
    // The panchang lines carry translated words too.
    m_panchangLine->setText(m_state.panchangLine());
    m_sunLine->setText(m_state.sunLine());
}

// The order is the city box, the size chips, read and stop, each tile, then each card's
// focusables. Each adjacent pair is linked with setTabOrder, so Tab walks the page top to bottom.
void ElderScreen::chainTabOrder()
{
    QList<QWidget *> order = {m_city};
    for (Chip *chip : std::as_const(m_sizes)) {
        order.append(chip);
    }
    order << m_read << m_stop;
    for (ElderTile *tile : std::as_const(m_tiles)) {
        order.append(tile);
    }
    order << m_help->focusables() << m_breath->focusables() << m_family->focusables();
    for (qsizetype i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
    }
}
