#pragma once

#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "pages/console/blocks.h"
#include "pages/console/rows.h"
#include "pages/console/rules.h"
class QVBoxLayout;
class StatCard;

// The operations tabs of the console. Each gives a new view that reads its data at once.
namespace admin {

QWidget *overviewTab();
QWidget *chairmanTab();
QWidget *approvalsTab();
QWidget *peopleTab();
QWidget *storesTab();
QWidget *ordersTab();
QWidget *codesTab();
QWidget *messagesTab();
QWidget *vendorReviewsTab();
QWidget *activityTab();
QWidget *appAccessTab();

// The content of each tab for one reply (the loader's builder); `reload` reads again.
using Reload = std::function<void()>;
QWidget *overviewView(const QJsonObject &reply, Reload reload);
QWidget *chairmanView(const QJsonObject &reply, Reload reload);
QWidget *approvalsView(const QJsonObject &reply, Reload reload);
QWidget *peopleView(const QJsonObject &reply, Reload reload);
QWidget *storesView(const QJsonObject &reply, Reload reload);
QWidget *ordersView(const QJsonObject &reply, Reload reload);
QWidget *codesView(const QJsonObject &reply, Reload reload);
QWidget *messagesView(const QJsonObject &reply, Reload reload);
QWidget *vendorReviewsView(const QJsonObject &reply, Reload reload);
QWidget *activityView(const QJsonObject &reply, Reload reload);
// The App access tab's content for the search text it was read with.
QWidget *appAccessView(const QJsonObject &reply, Reload reload, const QString &query);

// One menu entry of a reported review or a directory vendor: its English label, the English
// title of the question it asks and the action it sends.
struct RowChoice
{
    QString label;
    QString question;
    QString action;
};
QList<RowChoice> reviewChoices(const QJsonObject &review);
QList<RowChoice> vendorChoices(const QJsonObject &vendor);
// "★" as many times as the rating says (none for a rating that is no positive number).
QString stars(const QJsonValue &rating);
QString vendorSubtitle(const QJsonObject &vendor);

// A figure of the console as a stat card, its texts looked up again on a language change.
StatCard *statCard(const OverviewCard &entry);

// The chairman's rules. Texts come out in the language, server labels through `t`.
// What a request costs: once, then " + " the monthly amount "/month" when there is one.
QString requestCost(const QJsonObject &request);
// A percentage from the reply: the number written by `decimal` and "%" (0% when no number).
QString percent(const QJsonValue &rate);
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
// The note dialog: the text trimmed on "Yes, do it"; nothing on "Back", nor for an empty
// note that is required. An empty hint shows "Your note".
QCoro::Task<std::optional<QString>> note(QWidget *from, QString title, QString hint = {},
                                         bool required = false);

// How a row of each long list looks (admin_rows.h): texts, icon, and its switch or menu.
RowLook accountLook(const QJsonObject &user);
RowLook storeLook(const QJsonObject &store);
RowLook orderLook(const QJsonObject &order);
RowLook codeLook(const QJsonObject &code);
RowLook activityLook(const QJsonObject &record);

// A tab that reads for a search text: the search field (object name `name` + "-search",
// labelled `hint`) over a loader for the submitted text, trimmed; a new text makes a new
// loader, the same one reads nothing. People and App access are two of them.
class SearchTab : public QWidget
{
    Q_OBJECT
public:
    QLineEdit *searchField() const { return m_search; }
    Loaded *loaded() const { return m_loaded; }
    QString query() const { return m_query; }
    void search(const QString &text);

protected:
    // The loader for one search text.
    using MakeLoader = std::function<Loaded *(const QString &query)>;
    SearchTab(const QString &name, const QString &hint, MakeLoader make, QWidget *parent);

private:
    void makeLoader();

    MakeLoader m_make;
    QLineEdit *m_search;
    QVBoxLayout *m_column;
    QPointer<Loaded> m_loaded;
    QString m_query;
};

// The People tab: accounts searched by user name.
class PeopleTab final : public SearchTab
{
    Q_OBJECT
public:
    explicit PeopleTab(QWidget *parent = nullptr);
};

// The texts of the App access tab. `apps` is the reply's "apps" object (app id → entry).
// The app's emoji (none when absent), a space and its name in the language, or the id itself
// when "apps" has no entry or no name for it.
QString appName(const QJsonObject &apps, const QString &id);
// A year-month-day date as day-month-year; any text that is not three parts joined with "-"
// unchanged.
QString ddmm(const QString &date);
// Until when a whole app is open ("full"): "—" for none, the course's "no end" for "open".
QString end(const QJsonValue &full);
// What a customer has in one app: the whole app until a date, else the number of features,
// then each course level; "nothing open" when there is nothing.
QString status(const QJsonObject &access);
// A running grant's line under its title: the discount, the features, the days, whether it
// started, and the note on a line of its own.
QString grantSubtitle(const QJsonObject &grant);
// What a course level opens: level 1, level 2 by track, and the whole app at full level.
QString levelSubtitle(const QJsonObject &level);
// The tab's read for a search text.
QString appAccessPath(const QString &query);

// The App access tab (its state, the search text, is the search tab's query): customers
// searched by name, e-mail or phone.
class AppAccess final : public SearchTab
{
    Q_OBJECT
public:
    explicit AppAccess(QWidget *parent = nullptr);
};

} // namespace admin
