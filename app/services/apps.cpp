/*
 * Holds the app catalogue: a fixed list of five sections, a built-in list of apps, and a current
 * list that starts as a copy of the built-in one and is replaced whole by setKeltoApps.
 * KeltoApp::fromJson turns one registry entry into an app: it caps the texts a tile shows, settles
 * the section through sectionOf and picks this platform's desktop offer when it is compiled.
 * Lookups by id read the current list, keltoBySection groups whatever list it is given, and
 * keltoAbout picks the description for the app's language.
 */
#include "services/apps.h"

#include "platform/config.h"
#include "platform/i18n.h"
#include "platform/link_text.h"
#include "platform/readable_text.h"
#include "platform/reply_reader.h"

using namespace Qt::StringLiterals;

namespace {

// The scheme and package come from the id: "vaastu_plan" gives the scheme "keltovaastuplan"
// (underscores removed) and the package "com.kelto.vaastu_plan" (id as it is).
KeltoApp builtIn(const char *id, const char *name, const char *emoji, const char *web,
                 const char *about, const char *section)
{
    KeltoApp app;
    app.id = QString::fromUtf8(id);
    app.name = QString::fromUtf8(name);
    app.emoji = QString::fromUtf8(emoji);
    // remove() works in place, so it runs on a copy and app.id keeps its underscores.
    app.scheme = QStringLiteral("kelto") + QString(app.id).remove(u'_');
    app.package = QStringLiteral("com.kelto.") + app.id;
    app.web = QString::fromUtf8(web);
    app.about = QString::fromUtf8(about);
    app.section = QString::fromUtf8(section);
    return app;
}

// A function-local static, so the built-in list is copied in on first use; setKeltoApps later
// replaces its whole content.
QList<KeltoApp> &current()
{
    static QList<KeltoApp> apps = builtInApps();
    return apps;
}

} // namespace

const QList<KeltoSection> &keltoSections()
{
    // This order is the group order of keltoBySection, and these ids are the only sections
    // sectionOf accepts.
    static const QList<KeltoSection> sections = {
        {u"general"_s, u"🌐"_s, u"General purpose apps"_s, u"Everyday apps for everyone."_s},
        {u"social"_s, u"💬"_s, u"Social & communication"_s,
         u"Chat, mail, photos and videos with the people you know."_s},
        {u"business"_s, u"💼"_s, u"Business apps"_s,
         u"Run a shop or a trade — credit, stock, sales and books."_s},
        {u"occult"_s, u"🔮"_s, u"Specialised: Astrology & occult"_s,
         u"Expert tools for astrologers, numerologists and readers — and for their clients."_s},
        {u"vaastu"_s, u"🧭"_s, u"Specialised: Vaastu & home"_s,
         u"Expert tools for Vaastu consultants, architects and home owners."_s},
    };
    return sections;
}

const QList<KeltoApp> &builtInApps()
{
    // Built once, on the first call, by the lambda below.
    static const QList<KeltoApp> apps = [] {
        QList<KeltoApp> list = {
            builtIn("hub", "NUVORA Hub", "🔗", "hub",
                    "All your NUVORA apps in one place — your details entered once, every app "
                    "connected in one tap.",
                    "general"),
            builtIn("notes", "NUVORA Notes", "📝", "notes",
                    "Quick notes, lists and reminders that stay on your device.", "general"),
            builtIn("calc", "NUVORA Calc", "🧮", "calc",
                    "A calculator for everyday sums, percentages and loan EMIs.", "general"),
            builtIn("mausam", "NUVORA Mausam", "🌦️", "mausam",
                    "Today's weather and the week ahead for your city.", "general"),
            builtIn("docs", "NUVORA Docs", "📄", "docs",
                    "Keep your ID cards and papers safe and at hand.", "general"),
            builtIn("chat", "NUVORA Chat", "💬", "chat", "Chat and call with family and friends.",
                    "social"),
            builtIn("mail", "NUVORA Mail", "✉️", "mail",
                    "Simple email for your personal and work mail.", "social"),
            builtIn("photos", "NUVORA Photos", "🖼️", "photos",
                    "Your photos and videos, sorted and shared with family.", "social"),
            builtIn("samaj", "NUVORA Samaj", "👥", "samaj",
                    "Groups for your neighbourhood, housing society and community.", "social"),
            builtIn("khata", "NUVORA Khata", "📒", "khata",
                    "Credit and payments of your customers, with reminders.", "business"),
            builtIn("stock", "NUVORA Stock", "📦", "stock",
                    "Stock in, stock out and low-stock alerts for your shop.", "business"),
            builtIn("billing", "NUVORA Billing", "🧾", "billing",
                    "GST bills and receipts in seconds.", "business"),
            builtIn("books", "NUVORA Books", "📊", "books",
                    "Daily sales, expenses and profit at a glance.", "business"),
            builtIn("kundli", "NUVORA Kundli", "🪐", "kundli",
                    "Birth charts, matching and planetary periods.", "occult"),
            builtIn("ank", "NUVORA Ank", "🔢", "ank",
                    "Numerology readings from name and date of birth.", "occult"),
            builtIn("tarot", "NUVORA Tarot", "🃏", "tarot",
                    "Tarot spreads and readings for readers and their clients.", "occult"),
            builtIn("muhurat", "NUVORA Muhurat", "📅", "muhurat",
                    "Auspicious times for weddings, travel and new work.", "occult"),
            builtIn("vaastu_plan", "NUVORA Vaastu Plan", "🧭", "vaastu-plan",
                    "Check a plot or floor plan against the Vaastu directions.", "vaastu"),
            builtIn("disha", "NUVORA Disha", "🧲", "disha",
                    "A bearing compass for plots, doors and rooms.", "vaastu"),
            builtIn("griha", "NUVORA Griha", "🛋️", "griha",
                    "Room colours, placement and décor by direction.", "vaastu"),
            builtIn("upay", "NUVORA Upay", "🏠", "upay",
                    "Simple Vaastu remedies for homes and shops.", "vaastu"),
        };
        // Overrides the package derived from "hub"; this relies on the hub staying the first
        // entry.
        list.first().package = QStringLiteral("com.kelto.solvane"); // the host program's id
        return list;
    }();
    return apps;
}

QString KeltoApp::webUrl() const
{
    // For example, web "vaastu-plan" gives the base URL followed by "/static/vaastu-plan/".
    return platformBaseUrl() + QStringLiteral("/static/") + web + QStringLiteral("/");
}

// For example, id "disha" with section "" gives "vaastu" from the built-in row; an unknown id with
// an unknown section gives "general".
QString sectionOf(const QString &id, const QString &section)
{
    for (const KeltoSection &known : keltoSections()) {
        if (known.id == section) {
            return section;
        }
    }
    for (const KeltoApp &app : builtInApps()) {
        if (app.id == id) {
            return app.section;
        }
    }
    return QStringLiteral("general");
}

namespace {
// Names and descriptions are shown on every tile: a registry cannot make them noise, or so
// long that painting one tile stalls the window.
constexpr qsizetype kMaxNameChars = 200;
constexpr qsizetype kMaxEmojiChars = 16;
constexpr qsizetype kMaxAboutChars = 500;

// Absent and null both become an empty string rather than going through textForm.
QString textOrEmpty(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull() ? QString() : reply::textForm(value);
}

// Absent or null gives no object; any other type throws, so one malformed member fails the whole
// entry.
std::optional<QJsonObject> objectMember(const QJsonValue &value, const char *name)
{
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isObject()) {
        throw KeltoAppError(std::string("\"") + name + "\" is not an object");
    }
    return value.toObject();
}
} // namespace

KeltoApp KeltoApp::fromJson(const QJsonObject &object)
{
    // One pass over the members: registries can hold thousands of entries.
    QJsonValue id, name, emoji, scheme, package, web, about, section, aboutT, android, windows,
        linuxOffer;
    // Maps each wanted key to its slot; keys not listed here are skipped, and each key stops at
    // its first match.
    const std::pair<QLatin1StringView, QJsonValue *> members[] = {
        {QLatin1StringView("id"), &id},           {QLatin1StringView("name"), &name},
        {QLatin1StringView("emoji"), &emoji},     {QLatin1StringView("scheme"), &scheme},
        {QLatin1StringView("package"), &package}, {QLatin1StringView("web"), &web},
        {QLatin1StringView("about"), &about},     {QLatin1StringView("section"), &section},
        {QLatin1StringView("about_t"), &aboutT},  {QLatin1StringView("android"), &android},
        {QLatin1StringView("windows"), &windows}, {QLatin1StringView("linux"), &linuxOffer},
    };
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString key = it.key();
        for (const auto &[memberName, slot] : members) {
            if (key == memberName) {
                *slot = it.value();
                break;
            }
        }
    }

    KeltoApp app;
    // Expected members read "null" when absent; optional ones read "".
    app.id = reply::textForm(id);
    app.name = readableText(reply::textForm(name), kMaxNameChars);
    app.emoji = readableText(textOrEmpty(emoji), kMaxEmojiChars);
    app.scheme = reply::textForm(scheme);
    app.package = reply::textForm(package);
    // Falls back to the id, so an entry "notes" without "web" points at the folder "notes".
    app.web = (web.isUndefined() || web.isNull()) ? app.id : reply::textForm(web);
    app.about = readableText(textOrEmpty(about), kMaxAboutChars);
    // The raw section is checked against the five known ids before it is stored.
    app.section = sectionOf(app.id, textOrEmpty(section));
    // Each translation is capped like the English description; its keys are later matched against
    // the app language in keltoAbout.
    if (const auto texts = objectMember(aboutT, "about_t")) {
        for (auto entry = texts->begin(); entry != texts->end(); ++entry) {
            app.aboutT.insert(entry.key(),
                              readableText(reply::textForm(entry.value()), kMaxAboutChars));
        }
    }
    app.android = objectMember(android, "android");
    app.windows = objectMember(windows, "windows");
    // Read and checked before the platform split, so a malformed "linux" member throws on Windows
    // too.
    const auto linux_ = objectMember(linuxOffer, "linux");
#ifdef Q_OS_WIN
    app.desktopOffer = app.windows;
    Q_UNUSED(linux_);
#else
    app.desktopOffer = linux_;
#endif
    return app;
}

const QList<KeltoApp> &keltoApps()
{
    return current();
}

// The built-in list is not empty and an empty list is refused, so the current catalogue always
// holds at least one app.
void setKeltoApps(QList<KeltoApp> apps)
{
    if (!apps.isEmpty()) {
        current() = std::move(apps);
    }
}

// Returns a copy of the first app with that id in the current list, found by a linear scan.
std::optional<KeltoApp> keltoAppById(const QString &id)
{
    for (const KeltoApp &app : keltoApps()) {
        if (app.id == id) {
            return app;
        }
    }
    return std::nullopt;
}

// Sections form the outer loop and apps the inner one, so apps keep their input order within each
// group; apps whose section is not one of the five appear in no group.
QList<QPair<KeltoSection, QList<KeltoApp>>> keltoBySection(const QList<KeltoApp> &apps)
{
    QList<QPair<KeltoSection, QList<KeltoApp>>> groups;
    for (const KeltoSection &section : keltoSections()) {
        QList<KeltoApp> members;
        for (const KeltoApp &app : apps) {
            if (app.section == section.id) {
                members.append(app);
            }
        }
        if (!members.isEmpty()) {
            groups.append({section, members});
        }
    }
    return groups;
}

QString keltoAbout(const KeltoApp &app)
{
    // QHash::value gives an empty string for a missing language, and an empty translation is
    // treated the same way, so both fall back to the English text through rt.
    const QString localised = app.aboutT.value(appLang().value());
    return localised.isEmpty() ? rt(app.about) : localised;
}
