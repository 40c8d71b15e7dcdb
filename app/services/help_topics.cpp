/*
 * Builds the help list that ships with the program and turns it into the same topic list a server
 * reply would give. Each row goes through topic() into a JSON object, the objects go into one
 * array, and the array is written out as compact text under "topics". That text is then read back
 * through decode, so the list and a fetched reply follow the same rules. builtInTopics builds the
 * list once and keeps it. builtInTexts walks it to gather every shown text for the translation
 * table.
 */
#include "services/help.h"

#include "platform/reply_reader.h"

#include <QJsonArray>

// The help that ships with the program, for a first start without internet: the same shape as
// the server's reply, read through the same decode. Its shown texts have rows in the built-in
// translation table and are listed in assets/i18n_keys.txt.
namespace {

// UTF-8 rows, kept as plain literals so the table reads as text.
struct Lists
{
    // The members must be given in this order (steps, flow, tips, related, tags) in each
    // designated Lists{...} initialiser; any member left out gives an empty array.
    QList<const char *> steps;
    QList<const char *> flow;
    QList<const char *> tips;
    QList<const char *> related;
    QList<const char *> tags;
};

// Reads each literal as UTF-8, so the icons, dashes and other non-ASCII characters in the rows
// come through whole.
QString text(const char *value)
{
    return QString::fromUtf8(value);
}

// Keeps the rows in their given order; an empty list gives an empty array, not a missing field.
QJsonArray texts(const QList<const char *> &values)
{
    QJsonArray array;
    for (const char *value : values) {
        array.append(text(value));
    }
    return array;
}

// Every scalar argument is stored as text under its own key and every list as an array of texts.
// The order of the arguments does not carry into the object, because QJsonObject keeps its keys
// sorted.
QJsonObject topic(const char *id, const char *cat, const char *icon, const char *title,
                  const char *route, const char *summary, const char *purpose, const char *who,
                  const Lists &lists)
{
    return {{QStringLiteral("id"), text(id)},
            {QStringLiteral("cat"), text(cat)},
            {QStringLiteral("icon"), text(icon)},
            {QStringLiteral("title"), text(title)},
            {QStringLiteral("route"), text(route)},
            {QStringLiteral("summary"), text(summary)},
            {QStringLiteral("purpose"), text(purpose)},
            {QStringLiteral("who"), text(who)},
            {QStringLiteral("steps"), texts(lists.steps)},
            {QStringLiteral("flow"), texts(lists.flow)},
            {QStringLiteral("tips"), texts(lists.tips)},
            {QStringLiteral("related"), texts(lists.related)},
            {QStringLiteral("tags"), texts(lists.tags)}};
}

// The built-in list as the JSON text {"topics": [...]}.
QString builtInJson()
{
    // The topics are appended in the order they are shown before any search, and decode keeps that
    // order. There are eight topics in all. Each "related" entry below names the id of another
    // topic in this list.
    QJsonArray topics;
    // As a worked count for builtInTexts, this topic gives 3 single texts plus 4 steps, 1 flow and
    // 1 tip, which is 9 texts.
    topics.append(topic(
        "hub-app", "apps", "🛰️", "NUVORA Hub app", "/static/hub/",
        "One screen for all your NUVORA apps: open, install, update and share your details with "
        "all of them.",
        "The home base for the app family — see which apps you have, get new ones, and keep "
        "everything connected.",
        "Everyone with more than one NUVORA app; the platform owner also manages the platform from "
        "it.",
        Lists{
            .steps =
                {"Install the Hub and open it: installed apps come first, then apps you can add.",
                 "Fill My details once and press Save & connect all — every installed app receives "
                 "them.",
                 "Use the Updates card to update apps; a banner tells you when a new app joins the "
                 "family.",
                 "Platform owner only: the 🛡️ button opens Admin (overview, approvals, "
                 "people, stores, orders, codes, messages, activity and app access grants)."},
            .flow = {"The Hub is free. It does not need to stay open for the other apps to work."},
            .tips =
                {"Install the Hub first on a new phone — it is the quickest way to get the rest."},
            .related = {"apps-overview", "app-access"},
            .tags = {"hub", "kelto hub", "hub app", "all apps", "app launcher", "my details",
                     "connect all", "admin app"},
        }));
    // This topic gives 3 + 3 + 1 + 1 = 8 texts to builtInTexts, and its only related id points
    // back at the first topic.
    topics.append(
        topic("apps-overview", "apps", "🧩", "The NUVORA app family", "/apps/",
              "Everyday, business and expert apps that share one set of your details.",
              "Each app does one job well, and together they cover home, shop and specialist work.",
              "Anyone choosing which NUVORA apps to use.",
              Lists{
                  .steps = {"Open the Hub to see every app, grouped by section.",
                            "Press an app to open it; apps you do not have yet open on the web.",
                            "Fill My details once so every app starts with your name and numbers."},
                  .flow = {"Every app works on its own; the Hub only connects them."},
                  .tips = {"Start with the apps of your own section — everyday, business, "
                           "astrology or Vaastu."},
                  .related = {"hub-app"},
                  .tags = {"apps", "app list", "sections", "all apps", "family", "which app"},
              }));
    // This is the only topic in the "admin" category; the others are "apps" or "customer".
    topics.append(topic(
        "app-access", "admin", "🎟️", "App access and free grants", "/admin/app-access",
        "How paid apps are unlocked, and how the platform owner gives a discount or free access.",
        "Lets the owner reward loyal customers and try new apps with chosen people.",
        "The platform owner, and customers who received a grant.",
        Lists{
            .steps = {"Platform owner: open Admin and choose the App access tab.",
                      "Find the customer, pick the app and set a discount or free access with an "
                      "end date.",
                      "The customer's app unlocks the next time it checks in."},
            .flow = {"A grant ends by itself on its end date; free access is never charged."},
            .tips = {"Give a short end date first — you can always extend it."},
            .related = {"hub-app", "my-account"},
            .tags = {"access", "free access", "discount", "grant", "paid apps", "unlock", "admin"},
        }));
    topics.append(topic("khata-app", "apps", "📒", "NUVORA Khata app", "/static/khata/",
                        "Write down what your customers owe and send friendly payment reminders.",
                        "Keeps a shop's credit book safe, tidy and always with you.",
                        "Shop owners and traders who sell on credit.",
                        Lists{
                            .steps = {"Add a customer with name and mobile number.",
                                      "Write each sale on credit and each payment received.",
                                      "Press Remind to send the customer their balance."},
                            .flow = {"Balances are worked out for you after every entry."},
                            .tips = {"Send reminders in the morning — they are answered fastest."},
                            .related = {"apps-overview"},
                            .tags = {"khata", "credit", "udhaar", "ledger", "payments", "reminder",
                                     "shop", "business"},
                        }));
    topics.append(
        topic("kundli-app", "apps", "🪐", "NUVORA Kundli app", "/static/kundli/",
              "Birth charts, matching and planetary periods from a date, time and place of birth.",
              "Gives astrologers and their clients an accurate chart in seconds.",
              "Astrologers, and anyone curious about their own chart.",
              Lists{
                  .steps = {"Enter the name, date, time and place of birth.",
                            "Open the chart, the planetary periods or a match with a second chart.",
                            "Share the chart as a picture or keep it for later."},
                  .flow = {"Your date of birth from My details is filled in for you."},
                  .tips = {"An exact birth time gives the most accurate chart."},
                  .related = {"apps-overview"},
                  .tags = {"kundli", "horoscope", "birth chart", "matching", "dasha", "astrology"},
              }));
    topics.append(topic(
        "vaastu-plan-app", "apps", "🧭", "NUVORA Vaastu Plan app", "/static/vaastu-plan/",
        "Check a plot or a floor plan against the Vaastu directions.",
        "Shows what fits and what to change before you build or buy.",
        "Home owners, architects and Vaastu consultants.",
        Lists{
            .steps = {"Enter the plot length, breadth and facing, or draw the rooms.",
                      "Set the bearing with NUVORA Disha or by hand.",
                      "Read the report for each zone and the suggested changes."},
            .flow = {"Plot size, bearing and facing from My details are filled in for you."},
            .tips = {"Take the bearing at the main door, away from metal and phones."},
            .related = {"apps-overview"},
            .tags = {"vaastu", "plot", "floor plan", "facing", "bearing", "direction", "home"},
        }));
    // Its related ids reach both an admin topic and a customer topic, so the related links cross
    // categories.
    topics.append(topic(
        "my-account", "customer", "👤", "Your NUVORA account", "/account/",
        "Sign in once to keep your purchases, grants and Insights with you.",
        "One account for the whole app family and the website.",
        "Everyone who buys an app or uses Insights.",
        Lists{
            .steps = {"Sign in with your email or mobile and your password.",
                      "When a two-step code is asked, enter the code we send you.",
                      "Open Insights — Myself to see your own summary."},
            .flow = {"Only you can see your Insights; nothing is shared unless you share it."},
            .tips = {"Use a password you do not use anywhere else."},
            .related = {"app-access", "support-help"},
            .tags = {"account", "sign in", "login", "password", "two-step code", "insights"},
        }));
    topics.append(topic(
        "support-help", "customer", "🎫", "Help Center and support", "/help/",
        "Search the help, ask a question in your own words, or write to our support team.",
        "Answers come quickly, even without internet, and a person replies when you need one.",
        "Everyone using a NUVORA app or the website.",
        Lists{
            .steps = {"Type a few words in Search help to find a topic.",
                      "Ask a question and press a 📖 chip to open the matching topic.",
                      "Press Contact support and write your message and your phone or email."},
            .flow = {"Help topics are saved on your device, so they open without internet."},
            .tips = {"Give your ticket number when you write to us again."},
            .related = {"hub-app", "my-account"},
            .tags = {"help", "support", "ticket", "question", "contact", "help center"},
        }));
    // An object whose one member is "topics" holding a list is the shape decode accepts. Every
    // element here is an object, so decode drops none of them.
    return reply::compact(QJsonObject{{QStringLiteral("topics"), topics}});
}

} // namespace

namespace keltoHelp {

const QList<KeltoHelpTopic> &builtInTopics()
{
    // A function-local static is built on the first call, and the language makes that first build
    // happen once even across threads. Every later call gets the same list, and the reference
    // stays valid for the whole run.
    static const QList<KeltoHelpTopic> topics = decode(builtInJson());
    return topics;
}

QStringList builtInTexts()
{
    QStringList shown;
    // Goes through the topics in list order, so the texts come out topic by topic.
    for (const KeltoHelpTopic &topic : builtInTopics()) {
        // Only title, summary and purpose are gathered among the single texts. Id, cat, icon,
        // route and who are not gathered here.
        for (const char *key : {"title", "summary", "purpose"}) {
            // Inside keltoHelp, unqualified lookup finds the namespace's own text(object, key),
            // the field reader from the header, and stops there. The literal helper above is
            // hidden at this point. A missing field would add "".
            shown.append(text(topic, QString::fromLatin1(key)));
        }
        // Related ids and tags are not gathered, so they are never translated.
        for (const char *key : {"steps", "flow", "tips"}) {
            // As on the text call above, this resolves to keltoHelp::texts(object, key), which
            // skips non-text elements. Nothing is de-duplicated, so a text used twice appears
            // twice.
            shown += texts(topic, QString::fromLatin1(key));
        }
    }
    return shown;
}

} // namespace keltoHelp
