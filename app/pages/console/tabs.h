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
QWidget *overviewView(const QJsonObject &reply, const Reload &reload);
QWidget *chairmanView(const QJsonObject &reply, const Reload &reload);
QWidget *approvalsView(const QJsonObject &reply, const Reload &reload);
// The People tab's content for the search text it was read with.
QWidget *peopleView(const QJsonObject &reply, const Reload &reload, const QString &query);
QWidget *storesView(const QJsonObject &reply, const Reload &reload);
QWidget *ordersView(const QJsonObject &reply, const Reload &reload);
QWidget *codesView(const QJsonObject &reply, const Reload &reload);
QWidget *messagesView(const QJsonObject &reply, const Reload &reload);
QWidget *vendorReviewsView(const QJsonObject &reply, const Reload &reload);
QWidget *activityView(const QJsonObject &reply, const Reload &reload);
// The App access tab's content for the search text it was read with.
QWidget *appAccessView(const QJsonObject &reply, const Reload &reload, const QString &query);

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
// "★" as many times as the rating says, up to five; a larger rating is "★ " and its number
// (none for a rating that is no positive number).
QString stars(const QJsonValue &rating);
// How many families reported a review: "1 report", "3 reports".
QString reportCount(const QJsonObject &review);
QString vendorSubtitle(const QJsonObject &vendor);

// A figure of the console as a stat card, its texts looked up again on a language change.
StatCard *statCard(const OverviewCard &entry);

// The note dialog: the text trimmed on "Yes, do it"; nothing on "Back", nor for an empty
// note that is required. An empty hint shows "Your note".
QCoro::Task<std::optional<QString>> askNote(QWidget *from, QString title, QString hint = {},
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

// The App access tab (its state, the search text, is the search tab's query): customers
// searched by name, e-mail or phone.
class AppAccessTab final : public SearchTab
{
    Q_OBJECT
public:
    explicit AppAccessTab(QWidget *parent = nullptr);
};

} // namespace admin
