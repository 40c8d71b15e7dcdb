#pragma once

#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "admin/admin_blocks.h"
#include "admin/admin_rows.h"
class QVBoxLayout;

// The operations tabs of the console. Each gives a new view that reads its data at once.
namespace admin {

QWidget *overviewTab();
QWidget *approvalsTab();
QWidget *peopleTab();
QWidget *storesTab();
QWidget *ordersTab();
QWidget *codesTab();

// The content of each tab for one reply (the loader's builder); `reload` reads again.
using Reload = std::function<void()>;
QWidget *overviewView(const QJsonObject &reply, Reload reload);
QWidget *approvalsView(const QJsonObject &reply, Reload reload);
QWidget *peopleView(const QJsonObject &reply, Reload reload);
QWidget *storesView(const QJsonObject &reply, Reload reload);
QWidget *ordersView(const QJsonObject &reply, Reload reload);
QWidget *codesView(const QJsonObject &reply, Reload reload);

// How a row of each long list looks (admin_rows.h): texts, icon, and its switch or menu.
RowLook accountLook(const QJsonObject &user);
RowLook storeLook(const QJsonObject &store);
RowLook orderLook(const QJsonObject &order);
RowLook codeLook(const QJsonObject &code);

// The People tab: the search field over a loader for the submitted search text.
class PeopleTab final : public QWidget
{
    Q_OBJECT
public:
    explicit PeopleTab(QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    Loaded *loaded() const { return m_loaded; }
    QString query() const { return m_query; }
    // Sets the search text (trimmed); a new text makes a new loader, the same one reads nothing.
    void search(const QString &text);

private:
    QLineEdit *m_search;
    QVBoxLayout *m_column;
    QPointer<Loaded> m_loaded;
    QString m_query;
};

} // namespace admin
