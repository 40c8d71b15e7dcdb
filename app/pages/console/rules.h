#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// What the operations tabs decide from a reply, apart from the widgets that show it.
namespace admin {

enum class Accent { None, Amber, Red, Green };

// One figure of the overview. `label` and `captionKey` are English (shown through `t`);
// the caption is `captionLead` followed by the translated `captionKey`, when either is set.
struct OverviewCard
{
    QString label;
    QString value;
    QString icon;
    QString captionLead;
    QString captionKey;
    Accent accent = Accent::None;
};

struct OverviewSection
{
    QString emoji;
    QString title; // English
    QList<OverviewCard> cards;
};

// The four sections of the overview from its "overview" object. Throws BadReply when one of
// the five groups is not an object.
QList<OverviewSection> overviewSections(const QJsonObject &overview);

// "As of <as_of> IST" without its translated lead: the time as it came, empty when absent.
QString asOfText(const QJsonObject &reply);

// A read for a search text: `path` + "?q=" and the trimmed text as a query component (spaces
// as "+").
QString searchPath(const QString &path, const QString &query);
// The People tab's read for a search text: "/users?q=" and the trimmed text as a query
// component (spaces as "+").
QString usersPath(const QString &query);

// The actions the menu of an account offers, in order: "unlock", "activate", "deactivate".
// None on the owner's own row.
QStringList accountActions(const QJsonObject &user);
// The English label of an account action.
QString accountActionLabel(const QString &action);
// The subtitle of an account; English pieces translated through `t` as it is built.
QString accountSubtitle(const QJsonObject &user);

// A store that cannot be switched: slug "root" or kind "root".
bool isRootStore(const QJsonObject &store);

// An order's status with its first letter upper case (the translation key); "" stays "".
QString statusKey(const QString &status);

// A code's value: "pct" rounded to a whole number with "%", any other type in rupees.
QString codeValue(const QJsonObject &code);

// A field that is a JSON number; nothing for any other value (a text that holds a number too).
std::optional<double> numberField(const QJsonObject &object, const QString &name);

// A reply field as text as it arrives ("" when absent).
QString textOf(const QJsonObject &object, const QString &name);

// The chairman's rules. Texts come out in the language, server labels through `t`.
// What a request costs: once, then " + " the monthly amount "/month" when there is one.
QString requestCost(const QJsonObject &request);
// A percentage from the reply: the number written by `decimal` and "%" (0% when no number).
QString percent(const QJsonValue &rate);
// The standard affiliate commission as `percent` writes it; none when the reply has no number.
std::optional<QString> standardRate(const QJsonObject &reply);
// The group whose services have no affiliate commission.
bool isFreeApp(const QJsonObject &service);
// A service in development that is off cannot be put on sale; any other can be switched.
bool canSwitch(const QJsonObject &service);
// The services by group, the groups in the order they first occur.
QList<std::pair<QString, QList<QJsonObject>>> serviceGroups(const QList<QJsonObject> &services);
// The lines under a title: a pending request's cost and kind (and vendor), who asked and
// when, a service's price, users, stage and commission, a renewal's amount and day, a past
// decision, a log entry.
QString requestLine(const QJsonObject &request);
QString askedLine(const QJsonObject &request);
QString serviceLine(const QJsonObject &service);
QString renewalLine(const QJsonObject &renewal);
QString decidedLine(const QJsonObject &request);
QString logLine(const QJsonObject &entry);
// The texts of the App access tab. `apps` is the reply's "apps" object (app id → entry).
// The app's emoji (none when absent), a space and its name in the language, or the id itself
// when "apps" has no entry or no name for it.
QString appName(const QJsonObject &apps, const QString &id);
// A year-month-day date as day-month-year; any text that is not three parts joined with "-"
// unchanged.
QString dayMonthYear(const QString &date);
// Until when a whole app is open ("full"): "—" for none, the course's "no end" for "open".
QString fullAccessEnd(const QJsonValue &full);
// What a customer has in one app: the whole app until a date, else the number of features,
// then each course level; "nothing open" when there is nothing.
QString accessStatus(const QJsonObject &access);
// A running grant's line under its title: the discount, the features, the days, whether it
// started, and the note on a line of its own.
QString grantSubtitle(const QJsonObject &grant);
// What a course level opens: level 1, level 2 by track, and the whole app at full level.
QString levelSubtitle(const QJsonObject &level);
// The tab's read for a search text.
QString appAccessPath(const QString &query);

} // namespace admin
