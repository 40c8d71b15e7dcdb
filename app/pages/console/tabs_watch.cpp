// The watching tabs of the console: Messages, Vendor reviews and Activity.
#include "kit/hud_button.h"
#include "kit/kit_text.h"
#include "kit/labels.h"
#include "kit/palette.h"
#include "kit/retranslate.h"
#include "kit/theme.h"
#include "pages/console/blocks.h"
#include "pages/console/rows.h"
#include "pages/console/rules.h"
#include "pages/console/tabs.h"
#include "platform/config.h"
#include "platform/i18n.h"
#include "platform/link_opener.h"
#include "platform/reply_reader.h"
#include "platform/services.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace admin {

namespace {

// Held Outbox messages and feedback entries show at most their first 15 rows through mid(0,
// kShownRows). Tickets, reviews and vendors are not capped here. The Outbox heading counts the
// whole held list, so it can read 20 while only 15 rows appear.
constexpr int kShownRows = 15;
// The largest rating drawn as repeated stars. Anything above it is written by stars() as a star
// followed by the number.
constexpr int kMostStars = 5;

// A text button that opens a page of the admin website in the browser.
QWidget *websiteButton(const QString &english, const QString &icon, const QString &path)
{
    // The English text is captured so that t() runs again on each language change through
    // retranslate::bind. The button then follows the new language without being rebuilt.
    auto *button = hud::textButton(t(english), icon);
    button->setObjectName(QStringLiteral("admin-open-website"));
    retranslate::bind(button, [button, english] { hud::setButtonText(button, t(english)); });
    // platformBaseUrl() is read inside the click handler, so the link is built when pressed, not
    // when the button is made. For example, path "/outbox" is appended to whatever base is current
    // at that moment.
    QObject::connect(button, &QPushButton::clicked, button, [path] {
        // Whether a browser opened is not reported.
        services::links().open(QUrl(platformBaseUrl() + path));
    });
    // The holder adds a stretch after the button, so the button keeps its own width at the left
    // instead of filling the card's width.
    auto *holder = new QWidget;
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(button);
    line->addStretch(1);
    return holder;
}

// A row with fixed texts. Each lambda returns the string captured here, so these rows keep the
// text they were built with and do not change with the language.
QWidget *textRow(const QString &icon, const QColor &colour, const QString &title,
                 const QString &subtitle)
{
    return listRow(
        hud::iconLabel(icon, colour), [title] { return title; }, [subtitle] { return subtitle; });
}

// The view of one review or vendor: every entry of its menu asks first, then acts.
QWidget *withMenu(QWidget *leading, const QString &title, const QString &subtitle,
                  int subtitleLines, const QString &about, const QList<RowChoice> &choices,
                  const QString &pathStart, const Reload &reload)
{
    // The row widget is created before the menu entries so that each entry can capture it as the
    // widget the confirmation belongs to. Its layout is attached only after the loop.
    QList<MenuEntry> entries;
    auto *row = new QWidget;
    for (const RowChoice &choice : choices) {
        // Each entry captures its own choice by value. Picking it calls startConfirmThenAct with
        // the translated question, the `about` text and a post to pathStart plus the action with
        // an empty body, along with reload and a translated "Done". For example,
        // "/vendor-reviews/42/" plus "hide" gives "/vendor-reviews/42/hide".
        entries.append({choice.label, [row, choice, about, pathStart, reload] {
                            startConfirmThenAct(row, t(choice.question), about,
                                                post(pathStart + choice.action, {}), reload,
                                                t(QStringLiteral("Done")));
                        }});
    }
    auto *line = new QVBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // subtitleLines is passed on unchanged. Reviews ask for 3 subtitle lines and vendors for 1.
    // The menu button is given the row title along with the entries.
    line->addWidget(listRow(
        leading, [title] { return title; }, [subtitle] { return subtitle; },
        menuButton(title, entries), 1, subtitleLines));
    return row;
}

} // namespace

// Worked values: 3 gives "★★★" and 7 gives "★ 7". A missing or non-numeric rating reads as 0
// through toInt(). A negative one is clamped by std::max. Both give an empty string.
QString stars(const QJsonValue &rating)
{
    // A rating past five is written as a number: a row never draws more stars than a review can
    // give, however large the number that came.
    const int given = rating.toInt();
    if (given > kMostStars) {
        return QStringLiteral("★ ") + QString::number(given);
    }
    return QString(QStringLiteral("★")).repeated(std::max(0, given));
}

// A numeric count goes through countedNoun, which picks between the singular and plural words. Any
// other form, such as a string, falls back to the raw text followed by the plural word.
QString reportCount(const QJsonObject &review)
{
    const QJsonValue reports = review.value(QStringLiteral("reports"));
    if (reports.isDouble()) {
        return countedNoun(reports.toInteger(), t(QStringLiteral("report")),
                           t(QStringLiteral("reports")));
    }
    return textOf(review, QStringLiteral("reports")) + QStringLiteral(" ") +
           t(QStringLiteral("reports"));
}

// Keep is always first and Delete always last. Hide appears between them only while the review is
// not already hidden, so a hidden review's menu has two entries and a visible one has three.
QList<RowChoice> reviewChoices(const QJsonObject &review)
{
    QList<RowChoice> choices{
        {QStringLiteral("Keep"), QStringLiteral("Keep — show it again"), QStringLiteral("keep")}};
    if (!reply::isTrue(review.value(QStringLiteral("hidden")))) {
        choices.append(
            {QStringLiteral("Hide"), QStringLiteral("Hide this review"), QStringLiteral("hide")});
    }
    choices.append({QStringLiteral("Delete"), QStringLiteral("Delete this review?"),
                    QStringLiteral("delete")});
    return choices;
}

// The menu always has exactly two entries. Show or Hide is chosen from the hidden flag, and Delete
// comes after it.
QList<RowChoice> vendorChoices(const QJsonObject &vendor)
{
    QList<RowChoice> choices;
    if (reply::isTrue(vendor.value(QStringLiteral("hidden")))) {
        choices.append({QStringLiteral("Show"), QStringLiteral("Show this vendor again"),
                        QStringLiteral("show")});
    } else {
        choices.append(
            {QStringLiteral("Hide"), QStringLiteral("Hide this vendor"), QStringLiteral("hide")});
    }
    choices.append({QStringLiteral("Delete"),
                    QStringLiteral("Delete this vendor and all its reviews?"),
                    QStringLiteral("delete")});
    return choices;
}

// The city is always the first part. The rating part appears only when "avg" is present and not
// null; for example, avg 4.2 with reviews 7 gives "★ 4.2 (7)". The flag part appears only when
// "reported" reads above zero as a double, so a string value there reads as 0 and is left out.
QString vendorSubtitle(const QJsonObject &vendor)
{
    QStringList parts{textOf(vendor, QStringLiteral("city"))};
    const QJsonValue avg = vendor.value(QStringLiteral("avg"));
    if (!avg.isUndefined() && !avg.isNull()) {
        parts.append(QStringLiteral("★ ") + textOf(vendor, QStringLiteral("avg")) +
                     QStringLiteral(" (") + textOf(vendor, QStringLiteral("reviews")) +
                     QStringLiteral(")"));
    }
    if (vendor.value(QStringLiteral("reported")).toDouble() > 0) {
        parts.append(QStringLiteral("⚑ ") + textOf(vendor, QStringLiteral("reported")));
    }
    parts.append(t(QStringLiteral("Shared by")) + QStringLiteral(" ") +
                 textOf(vendor, QStringLiteral("added_by")));
    return joinedParts(parts);
}

RowLook activityLook(const QJsonObject &record)
{
    const QString action = textOf(record, QStringLiteral("action"));
    RowLook look;
    look.icon = action.startsWith(QLatin1String("ADMINAPP_"))
                    ? QStringLiteral("admin_panel_settings")
                    : QStringLiteral("note");
    // Only the upper-case words count: they are the server's codes.
    const bool bad =
        action.contains(QLatin1String("FAIL")) || action.contains(QLatin1String("LOCK"));
    look.iconColor = bad ? stateRed() : hud::palette().text;
    // The title is the action code made readable. For example, "ADMINAPP_LOGIN_FAIL" becomes
    // "adminapp login fail", shown with the admin icon in red.
    look.title = QString(action).replace(QLatin1Char('_'), QLatin1Char(' ')).toLower();
    // The four parts keep a fixed order: who, what, detail, at.
    look.subtitle = joinedParts(
        {textOf(record, QStringLiteral("who")), textOf(record, QStringLiteral("what")),
         textOf(record, QStringLiteral("detail")), textOf(record, QStringLiteral("at"))});
    return look;
}

// The reload callback goes unused because none of these rows has an action. The view has three
// sections in a fixed order: Outbox, tickets and feedback.
QWidget *messagesView(const QJsonObject &reply, const Reload &)
{
    const QList<QJsonObject> held = objectsOf(reply, QStringLiteral("outbox_held"));
    const QList<QJsonObject> tickets = objectsOf(reply, QStringLiteral("tickets"));
    const QList<QJsonObject> feedback = objectsOf(reply, QStringLiteral("feedback"));

    // The note comes first, then the capped rows, then the website button last.
    QList<QWidget *> outbox{smallText(QStringLiteral(
        "Nothing is sent automatically. Release or discard these on the website Outbox."))};
    for (const QJsonObject &message : held.mid(0, kShownRows)) {
        outbox.append(textRow(
            QStringLiteral("mail"), hud::palette().text, textOf(message, QStringLiteral("subject")),
            joinedParts({textOf(message, QStringLiteral("channel")) + QStringLiteral(" → ") +
                             textOf(message, QStringLiteral("to")),
                         textOf(message, QStringLiteral("at"))})));
    }
    outbox.append(websiteButton(QStringLiteral("Open the Outbox"), QStringLiteral("open_in_new"),
                                QStringLiteral("/outbox")));

    QList<QWidget *> open;
    // Every ticket in the reply gets a row. This list is not cut to kShownRows.
    for (const QJsonObject &ticket : tickets) {
        open.append(textRow(QStringLiteral("support_agent"), hud::palette().text,
                            textOf(ticket, QStringLiteral("subject")),
                            joinedParts({textOf(ticket, QStringLiteral("owner")),
                                         textOf(ticket, QStringLiteral("status")),
                                         textOf(ticket, QStringLiteral("at"))})));
    }
    open.append(websiteButton(QStringLiteral("Open support tickets"),
                              QStringLiteral("support_agent"), QStringLiteral("/help/tickets")));

    QList<QWidget *> latest;
    for (const QJsonObject &entry : feedback.mid(0, kShownRows)) {
        const QJsonValue rating = entry.value(QStringLiteral("rating"));
        // The lead shows stars only when the rating is a JSON number. Otherwise it shows a speech
        // balloon, in the same amber.
        QLabel *lead = hud::plainLabel(HudText::BodySmall,
                                       rating.isDouble() ? stars(rating) : QStringLiteral("💬"),
                                       QStringLiteral("admin-feedback-lead"));
        lead->setStyleSheet(QStringLiteral("color: %1;").arg(stateAmber().name()));
        // Up to five stars: the titles start in one column.
        lead->setFixedWidth(lead->fontMetrics().horizontalAdvance(QStringLiteral("★★★★★")) + 4);
        // An empty subject falls back to the message body, so the row title is not blank when only
        // a message was sent.
        QString title = textOf(entry, QStringLiteral("subject"));
        if (title.isEmpty()) {
            title = textOf(entry, QStringLiteral("message"));
        }
        QString subtitle = joinedParts({textOf(entry, QStringLiteral("from")),
                                        textOf(entry, QStringLiteral("kind")),
                                        textOf(entry, QStringLiteral("at"))});
        latest.append(listRow(
            lead, [title] { return title; }, [subtitle] { return subtitle; }, nullptr, 2));
    }

    // The sizes are taken here so the heading lambdas capture plain numbers rather than copies of
    // the lists.
    const qsizetype heldCount = held.size();
    const qsizetype ticketCount = tickets.size();
    return cardList(
        {section(
             [heldCount] {
                 return counted(QStringLiteral("📤 "), QStringLiteral("Held in the Outbox"),
                                heldCount);
             },
             outbox),
         section(
             [ticketCount] {
                 return counted(QStringLiteral("🎫 "), QStringLiteral("Open support tickets"),
                                ticketCount);
             },
             open),
         section([] { return QStringLiteral("💬 ") + t(QStringLiteral("Latest feedback")); },
                 latest)},
        0, QStringLiteral("admin-messages"));
}

QWidget *vendorReviewsView(const QJsonObject &reply, const Reload &reload)
{
    const QList<QJsonObject> reviews = objectsOf(reply, QStringLiteral("reviews"));
    const QList<QJsonObject> vendors = objectsOf(reply, QStringLiteral("vendors"));
    // The reported heading uses the server's "pending" number, not reviews.size(). It reads as 0
    // when the field is missing or not a number.
    const int pending = reply.value(QStringLiteral("pending")).toInt();

    QList<QWidget *> reported{smallText(
        QStringLiteral("A review reported by three families is hidden until you decide."))};
    // The explanatory note is always present. The "Nothing to look at" line is added only when the
    // list is empty and gets 8px of space above and below.
    if (reviews.isEmpty()) {
        QLabel *none = smallText(QStringLiteral("Nothing to look at."));
        none->setContentsMargins(0, 8, 0, 8);
        reported.append(none);
    }
    const QColor red = stateRed();
    for (const QJsonObject &review : reviews) {
        const bool hidden = reply::isTrue(review.value(QStringLiteral("hidden")));
        const QString vendor = textOf(review, QStringLiteral("vendor"));
        const QString starred = stars(review.value(QStringLiteral("rating")));
        const QString text = textOf(review, QStringLiteral("text"));
        const QString subtitle =
            joinedParts({text + QStringLiteral(" — ") + textOf(review, QStringLiteral("shown_as")) +
                             QStringLiteral(" (") + textOf(review, QStringLiteral("reviewer")) +
                             QStringLiteral(")"),
                         reportCount(review), textOf(review, QStringLiteral("at"))});
        // The title is the vendor and the stars. The confirmation's `about` text also includes the
        // review text, so the question names the exact review. The action path is
        // "/vendor-reviews/", then the id through segment(), then "/".
        reported.append(withMenu(
            hud::iconLabel(hidden ? QStringLiteral("visibility_off") : QStringLiteral("flag"), red),
            vendor + partSeparator() + starred, subtitle, 3,
            vendor + partSeparator() + starred + QStringLiteral(" ") + text, reviewChoices(review),
            QStringLiteral("/vendor-reviews/") + segment(textOf(review, QStringLiteral("id"))) +
                QStringLiteral("/"),
            reload));
    }

    QList<QWidget *> directory;
    for (const QJsonObject &vendor : vendors) {
        const bool hidden = reply::isTrue(vendor.value(QStringLiteral("hidden")));
        const QString title = textOf(vendor, QStringLiteral("name")) + partSeparator() +
                              textOf(vendor, QStringLiteral("kind"));
        // A hidden vendor gets the crossed-eye icon in red. A visible one gets the storefront icon
        // in the palette text colour.
        directory.append(withMenu(
            hud::iconLabel(hidden ? QStringLiteral("visibility_off") : QStringLiteral("storefront"),
                           hidden ? red : hud::palette().text),
            title, vendorSubtitle(vendor), 1,
            title + partSeparator() + textOf(vendor, QStringLiteral("city")), vendorChoices(vendor),
            QStringLiteral("/vendor-dir/") + segment(textOf(vendor, QStringLiteral("id"))) +
                QStringLiteral("/"),
            reload));
    }

    const qsizetype vendorCount = vendors.size();
    return cardList(
        {section(
             [pending] {
                 return counted(QStringLiteral("⚑ "), QStringLiteral("Reported reviews"), pending);
             },
             reported),
         section(
             [vendorCount] {
                 return counted(QStringLiteral("🏪 "), QStringLiteral("Vendors in the directory"),
                                vendorCount);
             },
             directory)},
        0, QStringLiteral("admin-vendor-reviews"));
}

QWidget *activityView(const QJsonObject &reply, const Reload &)
{
    // Each activity record becomes a row through activityLook. The empty braces and the "Activity"
    // text are passed to RowList as they stand.
    return new RowList(QStringLiteral("admin-activity-list"),
                       objectsOf(reply, QStringLiteral("activity")), &activityLook, {},
                       QStringLiteral("Activity"));
}

QWidget *messagesTab()
{
    // Each tab is a Loaded widget that pairs a request path with the view function that builds the
    // page from its reply.
    return new Loaded(QStringLiteral("/messages"), &messagesView);
}

QWidget *vendorReviewsTab()
{
    return new Loaded(QStringLiteral("/vendor-reviews"), &vendorReviewsView);
}

QWidget *activityTab()
{
    // Only this request sets a limit, asking the server for at most 80 activity records.
    return new Loaded(QStringLiteral("/activity?limit=80"), &activityView);
}

} // namespace admin
