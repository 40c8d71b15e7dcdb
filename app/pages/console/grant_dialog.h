#pragma once

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class FlowLayout;
class HudButton;
class QComboBox;
class QLabel;
class QLineEdit;
class SegmentedButtons;

// The dialog that gives a customer a discount on one app, or free access to the whole app or
// to chosen features, for a number of days from a chosen date.
namespace admin {

// What the dialog holds; the texts as typed.
struct GrantChoice
{
    QString app;
    QString discount = QStringLiteral("100");
    QString days = QStringLiteral("30");
    QDate starts;
    bool wholeApp = true;
    QStringList features; // in the order they were chosen
    QString note;
};

// A text that is a whole number (spaces around it allowed) within the int range; none else.
std::optional<int> wholeNumber(const QString &text);

// What stops the grant from being sent, translated, judging the discount first; none when it
// can be sent.
std::optional<QString> grantProblem(const GrantChoice &choice);

// The request body for the customer whose "id" is `customerId` (sent as it came).
QJsonObject grantBody(const QJsonValue &customerId, const GrantChoice &choice);

// The dialog's fields over the "apps" object of the reply: opened on its first app, "100" %,
// 30 days from `today`, the whole app, no feature and no note.
class GrantForm final : public QWidget
{
    Q_OBJECT
public:
    GrantForm(QJsonObject apps, QDate today, QWidget *parent = nullptr);

    const GrantChoice &choice() const { return m_choice; }
    QComboBox *appBox() const { return m_app; }
    QLineEdit *discountField() const { return m_discount; }
    QLineEdit *daysField() const { return m_days; }
    QLineEdit *noteField() const { return m_note; }
    HudButton *fromButton() const { return m_from; }
    SegmentedButtons *scope() const { return m_scope; }
    QList<HudButton *> featureChips() const { return m_chips; }
    // The whole-app / chosen-features choice, shown only for a discount of 100.
    QWidget *scopeBlock() const { return m_scopeBlock; }
    QLabel *discountNote() const { return m_discountNote; }
    // The first and last day the date picker offers.
    QDate firstDay() const { return m_today.addDays(-1); }
    QDate lastDay() const { return m_today.addDays(3650); }

    // Makes `date` the start date, as a pick in the date picker does.
    void setStart(QDate date);

private:
    void chooseApp(int index);
    void makeChips();
    void render();
    void pickStart();

    QJsonObject m_apps;
    QDate m_today;
    GrantChoice m_choice;
    QComboBox *m_app;
    QLineEdit *m_discount;
    QLineEdit *m_days;
    QLineEdit *m_note;
    HudButton *m_from;
    QWidget *m_scopeBlock;
    SegmentedButtons *m_scope;
    QWidget *m_chipBox;
    FlowLayout *m_chipFlow;
    QList<HudButton *> m_chips;
    QLabel *m_discountNote;
};

// Opens the dialog for `customer`; what it holds when "Save" closed it, none otherwise. With
// no app to offer it does not open.
QCoro::Task<std::optional<GrantChoice>> grantDialog(QWidget *from, QJsonObject customer,
                                                    QJsonObject apps);

// The dialog, then the checks of what was entered (reported at the foot of the window, nothing
// sent), then the grant request through `act`, which reloads the tab when it succeeds.
QCoro::Task<> giveAccess(QWidget *from, QJsonObject customer, QJsonObject apps,
                         std::function<void()> reload);

} // namespace admin
