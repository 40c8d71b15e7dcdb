/*
 * Builds the overview tab: a read-only page that shows the reply's "overview" object as titled
 * groups of stat cards under an "As of" time line. overviewTab hands the "/overview" path and
 * overviewView to Loaded, and overviewView turns the reply into widgets. For each card, statCard
 * copies its entry into a retranslate callback, so the label, caption and accessible name can be
 * rebuilt in a new language without the reply.
 */
#include "kit/hud_panel.h"
#include "kit/labels.h"
#include "kit/palette.h"
#include "kit/responsive_grid.h"
#include "kit/retranslate.h"
#include "kit/stat_card.h"
#include "kit/theme.h"
#include "pages/console/blocks.h"
#include "pages/console/rules.h"
#include "pages/console/tabs.h"
#include "platform/i18n.h"
#include "platform/reply_reader.h"

#include <QLabel>
#include <QVBoxLayout>

namespace admin {

namespace {

// Maps a card's accent to its state colour. Accent::None, and any value the switch does not list,
// gives std::nullopt, which is passed on to StatCard unchanged.
std::optional<QColor> accentColor(Accent accent)
{
    switch (accent) {
    case Accent::Amber:
        return stateAmber();
    case Accent::Red:
        return stateRed();
    case Accent::Green:
        return stateGreen();
    case Accent::None:
        break;
    }
    return std::nullopt;
}

} // namespace

StatCard *statCard(const OverviewCard &entry)
{
    // Copies the entry by value so the callback below can rebuild the caption after the card
    // outlives this call. With an empty captionKey only captionLead is shown; otherwise the
    // translated key is appended to it, e.g. lead "12 " plus the translation of the key.
    const auto caption = [entry] {
        return entry.captionKey.isEmpty() ? entry.captionLead
                                          : entry.captionLead + t(entry.captionKey);
    };
    auto *card =
        new StatCard(t(entry.label), entry.value, entry.icon, caption(), accentColor(entry.accent));
    card->setObjectName(QStringLiteral("admin-stat"));
    // A long label ("Messages held in the Outbox") wraps onto a second line before it is cut.
    card->labelView()->setMaxLines(2);
    // Keeps the untranslated label key and the accent, as an int, on the widget, so they can be
    // read back from the card itself.
    card->setProperty("labelKey", entry.label);
    card->setProperty("accent", static_cast<int>(entry.accent));
    retranslate::bind(card, [card, entry, caption] {
        card->labelView()->setText(t(entry.label).toUpper());
        if (card->captionView()) {
            card->captionView()->setText(caption());
        }
        card->setAccessibleName(t(entry.label));
    });
    return card;
}

QWidget *overviewView(const QJsonObject &reply, const Reload &)
{
    const QList<OverviewSection> sections =
        overviewSections(reply::objectOrEmpty(reply.value(QStringLiteral("overview"))));
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("admin-overview"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    // The time is read once from the reply; only the words "As of" are translated again when the
    // language changes.
    const QString asOf = asOfText(reply);
    column->addWidget(hud::liveLabel(
        HudText::BodySmall,
        [asOf] {
            return t(QStringLiteral("As of")) + QStringLiteral(" ") + asOf + QStringLiteral(" IST");
        },
        QStringLiteral("admin-as-of")));
    column->addSpacing(10);
    for (const OverviewSection &group : sections) {
        auto *grid = new ResponsiveGrid;
        grid->setObjectName(QStringLiteral("admin-grid"));
        for (const OverviewCard &entry : group.cards) {
            grid->addWidget(statCard(entry));
        }
        const QString emoji = group.emoji;
        const QString title = group.title;
        // emoji and title are copied out of the loop variable so the section title can be
        // re-translated later.
        column->addWidget(section([emoji, title] { return emoji + t(title); }, {grid}));
    }
    // The stretch keeps the sections packed at the top when they are shorter than the page.
    column->addStretch(1);
    return view;
}

QWidget *overviewTab()
{
    return new Loaded(QStringLiteral("/overview"), &overviewView);
}

} // namespace admin
