#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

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
QString field(const QJsonObject &object, const QString &name);

} // namespace admin
