/*
 * Builds the apps page and the row that shows whether this program has an update. The page owns a
 * KeltoAppsPageState whose changed signal drives render. On each change, render toggles visibility
 * and busy states, and rebuilds the detail chips and the app sections only when the texts they
 * would show differ from the last build. A connect card on top lists the filled-in details as
 * chips beside a Connect button; an updates card shows this program's offer with a Check again
 * button. The sections of the other apps follow in m_sections. All visible text passes through rt
 * in retranslate, which runs at construction, on language change and after chips are rebuilt.
 */
#include "pages/apps/page.h"

#include "kit/flow_layout.h"
#include "kit/form_kit.h"
#include "kit/hud_button.h"
#include "kit/icons.h"
#include "kit/labels.h"
#include "kit/loader_view.h"
#include "kit/notice_host.h"
#include "kit/page_frame.h"
#include "kit/palette.h"
#include "kit/progress_ring.h"
#include "kit/responsive_grid.h"
#include "kit/theme.h"
#include "platform/link_text.h"
#include "services/link.h"
#include "services/update.h"
#include "views/section_header.h"
#include "views/update_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// This is the same English key as the apps button's tooltip, so the title and the tooltip
// translate alike.
QString pageTitle()
{
    return rt(QStringLiteral("NUVORA apps"));
}

} // namespace

// The child widgets start with empty texts, and the closing setOffer call fills them with the "Up
// to date" state, so the row never shows blank labels.
KeltoUpdateRow::KeltoUpdateRow(const QString &englishLabel, QWidget *parent)
    : QWidget(parent), m_label(englishLabel), m_emoji(hud::emojiLabel({}, 24)),
      m_name(hud::plainLabel(HudText::Body, {}, QStringLiteral("kelto-update-label"))),
      m_status(hud::plainLabel(HudText::BodySmall, {}, QStringLiteral("kelto-update-status"))),
      m_check(hud::iconLabel(QStringLiteral("check_circle"), hud::color(HudColor::Green), 24)),
      m_update(hud::filledButton({}, QStringLiteral("system_update")))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    row->addWidget(m_emoji);

    QFont nameFont = hudFont(HudText::Body);
    nameFont.setWeight(QFont::DemiBold);
    m_name->setFont(nameFont);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_name);
    texts->addWidget(m_status);
    row->addLayout(texts, 1);

    m_check->setObjectName(QStringLiteral("kelto-update-current"));
    row->addWidget(m_check);
    m_update->setObjectName(QStringLiteral("kelto-update-button"));
    row->addWidget(m_update);
    // The row keeps only the offer's build, not the offer, so the page has to supply the offer
    // when this signal fires.
    connect(m_update, &QAbstractButton::clicked, this, &KeltoUpdateRow::updateRequested);
    setOffer(std::nullopt, std::nullopt);
}

// With no offer, the check icon shows and Update hides; with one, the reverse. The emoji hides
// when no app is given.
void KeltoUpdateRow::setOffer(const std::optional<KeltoApp> &app,
                              const std::optional<KeltoUpdate> &offer)
{
    m_emoji->setText(app ? app->emoji : QString());
    m_emoji->setVisible(app.has_value());
    // Only the build is kept, and it is used for the release date text.
    m_build = offer ? std::optional<qint64>(offer->build) : std::nullopt;
    m_check->setVisible(!offer);
    m_update->setVisible(offer.has_value());
    retranslate();
}

void KeltoUpdateRow::retranslate()
{
    m_name->setText(rt(m_label));
    // With a build the status reads "Released" plus keltoBuildDate of the build; without one it
    // reads "Up to date".
    m_status->setText(m_build ? rt(QStringLiteral("Released")) + QLatin1Char(' ') +
                                    keltoBuildDate(*m_build)
                              : rt(QStringLiteral("Up to date")));
    m_check->setAccessibleName(m_status->text());
    hud::setButtonText(m_update, rt(QStringLiteral("Update")));
    // The row's accessible name joins both texts, for example "This app: Up to date".
    setAccessibleName(m_name->text() + QStringLiteral(": ") + m_status->text());
}

// The cards are built before retranslate so that every label exists when it runs. The connection
// and the first render come before reload, so any change during the first load is already
// rendered.
KeltoAppsPage::KeltoAppsPage(QWidget *parent)
    : QWidget(parent), m_state(new KeltoAppsPageState(this)), m_frame(new PageFrame(&pageTitle))
{
    setObjectName(QStringLiteral("kelto-apps-page"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 24);
    column->setSpacing(16);
    column->addWidget(buildConnectCard());
    column->addWidget(buildUpdatesCard());
    m_sections = new QVBoxLayout;
    m_sections->setSpacing(10);
    column->addLayout(m_sections);
    column->addStretch(1);

    // The ring until the first load has read the apps and the profile; the page's own
    // refresh is "Check again", so the loader's reload button stays out of sight.
    m_loader = new LoaderView(m_state, content, nullptr, &rt);
    m_loader->reloadButton()->hide();
    m_frame->setBody(m_loader);

    retranslate();
    // The connection is made before reload, so a change emitted while loading is not missed.
    connect(m_state, &PageState::changed, this, &KeltoAppsPage::render);
    render();
    m_state->reload();
}

KeltoAppsPage::~KeltoAppsPage() = default;

// Keeps the title, line, chip row, empty-state label and button in members that render and
// retranslate fill in later.
QWidget *KeltoAppsPage::buildConnectCard()
{
    QFrame *box = hud::cardFrame(QStringLiteral("kelto-apps-connect"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(hud::iconLabel(QStringLiteral("device_hub"), hud::palette().accent));
    m_connectTitle =
        hud::plainLabel(HudText::MediumTitle, {}, QStringLiteral("kelto-apps-connect-title"));
    heading->addWidget(m_connectTitle, 1);
    column->addLayout(heading);

    m_connectLine =
        hud::plainLabel(HudText::BodySmall, {}, QStringLiteral("kelto-apps-connect-line"));
    column->addWidget(m_connectLine);

    m_chipRow = new QWidget;
    m_chipRow->setObjectName(QStringLiteral("kelto-apps-chips"));
    m_chipFlow = new FlowLayout(m_chipRow);
    m_chipFlow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chipRow);
    // Shown in place of the chips when no field is filled.
    m_nothing = hud::plainLabel(HudText::BodySmall, {}, QStringLiteral("kelto-apps-nothing"));
    column->addWidget(m_nothing);

    m_connect = new BusyButton({}, hud::ButtonKind::Filled, QStringLiteral("link"));
    m_connect->setObjectName(QStringLiteral("kelto-apps-connect-button"));
    connect(m_connect, &QAbstractButton::clicked, this, &KeltoAppsPage::connectApps);
    column->addWidget(m_connect, 0, Qt::AlignLeft);
    return box;
}

QWidget *KeltoAppsPage::buildUpdatesCard()
{
    QFrame *box = hud::cardFrame(QStringLiteral("kelto-apps-updates"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(8);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(hud::iconLabel(QStringLiteral("system_update"), hud::palette().accent));
    m_updatesTitle =
        hud::plainLabel(HudText::MediumTitle, {}, QStringLiteral("kelto-apps-updates-title"));
    heading->addWidget(m_updatesTitle, 1);
    m_checking = new ProgressRing(20);
    m_checking->setObjectName(QStringLiteral("kelto-apps-checking"));
    heading->addWidget(m_checking);
    m_checkAgain = new QToolButton;
    m_checkAgain->setObjectName(QStringLiteral("kelto-apps-check-again"));
    m_checkAgain->setIcon(icons::icon(QStringLiteral("refresh"), hud::palette().accent));
    m_checkAgain->setIconSize(QSize(20, 20));
    m_checkAgain->setAutoRaise(true);
    m_checkAgain->setCursor(Qt::PointingHandCursor);
    m_checkAgain->setFocusPolicy(Qt::StrongFocus);
    connect(m_checkAgain, &QToolButton::clicked, this, [this] {
        // Hiding the button while a check runs takes its focus away. render gives focus back once
        // the check ends, but only when the button held focus at the click.
        m_refocusCheck = m_checkAgain->hasFocus();
        m_state->checkForUpdates();
    });
    heading->addWidget(m_checkAgain);
    column->addLayout(heading);

    m_ownRow = new KeltoUpdateRow(QStringLiteral("This app"));
    m_ownRow->setObjectName(QStringLiteral("kelto-apps-own-update"));
    connect(m_ownRow, &KeltoUpdateRow::updateRequested, this, [this] {
        // The offer is read from the state at click time, so a click after the offer has gone does
        // nothing.
        if (const std::optional<KeltoUpdate> offer = m_state->ownOffer()) {
            runKeltoUpdate(QPointer<QWidget>(this), *offer);
        }
    });
    column->addWidget(m_ownRow);

    m_allCurrent =
        hud::plainLabel(HudText::BodySmall, {}, QStringLiteral("kelto-apps-all-current"));
    column->addWidget(m_allCurrent);
    return box;
}

void KeltoAppsPage::render()
{
    renderChips();
    // With nothing filled, Connect is disabled and the empty-state line replaces the chips.
    const bool anything = !m_state->filledFields().isEmpty();
    m_chipRow->setVisible(anything);
    m_nothing->setVisible(!anything);
    // Busy, the button shows its ring; it keeps the keyboard's place either way.
    m_connect->setBusy(m_state->connecting());
    m_connect->setEnabled(anything);

    const bool checking = m_state->checking();
    m_checking->setVisible(checking);
    m_checkAgain->setVisible(!checking);
    // Focus is restored once, and the flag is cleared so later renders leave focus alone.
    if (!checking && m_refocusCheck) {
        m_refocusCheck = false;
        m_checkAgain->setFocus(Qt::OtherFocusReason);
    }
    m_ownRow->setOffer(keltoAppById(QStringLiteral("hub")), m_state->ownOffer());
    // Shown only when no check is running and no offer exists, so it never appears beside an
    // Update button.
    m_allCurrent->setVisible(!checking && !m_state->ownOffer());

    renderSections();
}

void KeltoAppsPage::renderChips()
{
    // The list alternates field and value, for example ["k", "v"]. Equal lists skip the rebuild,
    // so chips are not recreated on every change.
    QStringList texts;
    const QStringList filled = m_state->filledFields();
    for (const QString &key : filled) {
        texts << key << m_state->details().value(key);
    }
    if (texts == m_chipTexts) {
        return;
    }
    m_chipTexts = texts;
    // The old chips are deleted before new ones are added to the flow layout. The new chips start
    // with empty text.
    qDeleteAll(m_chips);
    m_chips.clear();
    for (const QString &key : filled) {
        auto *chip = new Chip({});
        chip->setObjectName(QStringLiteral("kelto-apps-chip-") + key);
        // Shown, not pressed: the chips only say what Connect hands over.
        chip->setFocusPolicy(Qt::NoFocus);
        chip->setProperty("field", key);
        m_chipFlow->addWidget(chip);
        m_chips.append(chip);
    }
    // This call fills the new chips' texts.
    retranslate();
}

void KeltoAppsPage::renderSections()
{
    // The comparison key holds each section id followed by one entry per app, made of id, name,
    // emoji and about joined by newlines. Any change to what a tile shows, or to the order,
    // rebuilds all sections.
    const auto sections = KeltoAppsPageState::otherAppsBySection();
    QStringList key;
    for (const auto &[section, apps] : sections) {
        key << section.id;
        for (const KeltoApp &app : apps) {
            key << app.id + QLatin1Char('\n') + app.name + QLatin1Char('\n') + app.emoji +
                       QLatin1Char('\n') + app.about;
        }
    }
    if (key == m_sectionKey) {
        return;
    }
    m_sectionKey = key;
    // The tile list is cleared first, because the loop below deletes the grids that own those
    // tiles.
    m_tiles.clear();
    // Spacing items have no widget, and deleting their null pointer does nothing.
    while (QLayoutItem *item = m_sections->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto &[section, apps] : sections) {
        auto *header = new KeltoSectionHeader(section, int(apps.size()));
        m_sections->addSpacing(6);
        m_sections->addWidget(header);
        auto *grid = new ResponsiveGrid;
        grid->setObjectName(QStringLiteral("kelto-apps-grid-") + section.id);
        grid->gridLayout()->setSpacing(8);
        // A section of two or three apps fills a wide page instead of leaving its end empty.
        grid->gridLayout()->setSpreadsShortList(true);
        for (const KeltoApp &app : apps) {
            auto *tile = new KeltoAppTile(app, KeltoAppTile::Ending::OpensOutside,
                                          QStringLiteral("kelto-app-"));
            // The app is captured by value, so each lambda keeps its own copy after `sections`
            // goes out of scope.
            connect(tile, &ClickableCard::clicked, this, [this, app] { openApp(app); });
            grid->addWidget(tile);
            m_tiles.append(tile);
        }
        m_sections->addWidget(grid);
    }
}

void KeltoAppsPage::retranslate()
{
    m_connectTitle->setText(rt(QStringLiteral("Connect my NUVORA apps")));
    m_connectLine->setText(rt(QStringLiteral(
        "Shares these details with every NUVORA app on this device, so you enter them once.")));
    for (HudButton *chip : std::as_const(m_chips)) {
        const QString key = chip->property("field").toString();
        // Each chip reads "<translated field name>: <value>", and only the field name is
        // translated.
        hud::setButtonText(chip, rt(keltoFieldName(key)) + QStringLiteral(": ") +
                                     m_state->details().value(key));
    }
    m_nothing->setText(
        rt(QStringLiteral("Nothing to share yet — fill in your details in this app first.")));
    hud::setButtonText(m_connect, rt(QStringLiteral("Connect")));
    m_updatesTitle->setText(rt(QStringLiteral("Updates")));
    const QString checkAgain = rt(QStringLiteral("Check again"));
    m_checkAgain->setToolTip(checkAgain);
    m_checkAgain->setAccessibleName(checkAgain);
    // Passed on to the row so that its status and button text follow the language too.
    m_ownRow->retranslate();
    m_allCurrent->setText(rt(QStringLiteral("All your NUVORA apps are up to date.")));
}

void KeltoAppsPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void KeltoAppsPage::connectApps()
{
    // The state returns a notice only when there is something to tell, and the notice is
    // translated here.
    if (const std::optional<QString> notice = m_state->connectApps()) {
        showNotice(this, rt(*notice));
    }
}

void KeltoAppsPage::openApp(const KeltoApp &app)
{
    // A notice appears when the app cannot be opened.
    if (!openKeltoApp(app)) {
        showNotice(this, rt(QStringLiteral("Could not open it.")));
    }
}
