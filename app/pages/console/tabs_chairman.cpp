// The Chairman tab: the owner decides on money — spending requests, renewals, what goes on
// sale and at which affiliate commission — and reads what the Admin did at no cost.
#include "kit/accessibility.h"
#include "kit/dialogs.h"
#include "kit/flow_layout.h"
#include "kit/hud_button.h"
#include "kit/icons.h"
#include "kit/labels.h"
#include "kit/long_press.h"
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

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace admin {

namespace {

const QString kFreeApps = QStringLiteral("Free apps");

// A label the server names in English, in the language.
QString label(const QJsonObject &object, const QString &name)
{
    return t(field(object, name));
}

QFrame *card(const QString &name, QVBoxLayout **column)
{
    QFrame *box = hud::cardFrame(name);
    *column = new QVBoxLayout(box);
    (*column)->setContentsMargins(12, 12, 12, 12);
    (*column)->setSpacing(2);
    return box;
}

// A card holding one list row.
QFrame *rowCard(const QString &name, QWidget *row)
{
    QFrame *box = hud::cardFrame(name);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 4, 12, 4);
    column->addWidget(row);
    return box;
}

// Cards one under the other, a little apart, as one child of a section.
QList<QWidget *> spaced(const QList<QWidget *> &cards)
{
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (QWidget *card : cards) {
        column->addWidget(card);
    }
    return {holder};
}

QWidget *plainRow(const QString &title, std::function<QString()> subtitle)
{
    return listRow(
        nullptr, [title] { return title; }, std::move(subtitle), nullptr, 1, 2);
}

// Asks for a note, then sends what `action` makes of it, while `from` is still shown.
QCoro::Task<> noteThenAct(QWidget *from, QString title, QString hint, bool required,
                          std::function<Action(const QString &note)> action, Reload reload,
                          QString fallback)
{
    QPointer<QWidget> tab = from;
    const std::optional<QString> typed =
        co_await note(from, std::move(title), std::move(hint), required);
    if (!typed || !tab) {
        co_return;
    }
    // Named first: a temporary inside a co_await expression is not safe with GCC 12.
    Action send = action(*typed);
    const QString report = t(fallback);
    co_await act(tab, std::move(send), std::move(reload), report);
}

void startNoteThenAct(QWidget *from, const QString &title, const QString &hint, bool required,
                      std::function<Action(const QString &note)> action, const Reload &reload,
                      const QString &fallback)
{
    QCoro::connect(noteThenAct(from, title, hint, required, std::move(action), reload, fallback),
                   from, [] {});
}

// One of the three decisions on a request: its action, its button and its report.
struct Decision
{
    QString action;
    QString label;
    hud::ButtonKind kind;
    bool noteRequired;
    QString done;
};

QWidget *requestCard(const QJsonObject &request, const Reload &reload)
{
    QVBoxLayout *column = nullptr;
    QFrame *box = card(QStringLiteral("admin-request"), &column);
    const QString title = field(request, QStringLiteral("title"));
    column->addWidget(hud::liveLabel(
        HudText::SmallTitle, [title] { return title; }, QStringLiteral("admin-request-title")));
    column->addWidget(hud::liveLabel(
        HudText::BodySmall, [request] { return requestLine(request); },
        QStringLiteral("admin-request-cost")));
    column->addWidget(hud::liveLabel(
        HudText::BodySmall, [request] { return askedLine(request); },
        QStringLiteral("admin-request-by")));
    const QString detail = field(request, QStringLiteral("detail"));
    if (!detail.isEmpty()) {
        column->addSpacing(4);
        column->addWidget(hud::liveLabel(
            HudText::Body, [detail] { return detail; }, QStringLiteral("admin-request-detail")));
    }
    column->addSpacing(8);

    static const QList<Decision> decisions = {
        {QStringLiteral("approve"), QStringLiteral("Approve"), hud::ButtonKind::Filled, false,
         QStringLiteral("Approved — the Admin can go ahead")},
        {QStringLiteral("send_back"), QStringLiteral("Send back"), hud::ButtonKind::Outlined, true,
         QStringLiteral("Sent back to the Admin")},
        {QStringLiteral("reject"), QStringLiteral("Reject"), hud::ButtonKind::Text, true,
         QStringLiteral("Not approved")},
    };
    auto *buttons = new QWidget;
    auto *flow = new FlowLayout(buttons, 8, 4);
    const QString path = QStringLiteral("/chairman/requests/") +
                         segment(field(request, QStringLiteral("id"))) + QStringLiteral("/");
    for (const Decision &decision : decisions) {
        auto *button = liveButton(new HudButton(QString(), decision.kind), decision.label);
        button->setObjectName(QStringLiteral("admin-decide-") + decision.action);
        // Every card has the same three buttons: the request's title tells them apart.
        button->setAccessibleDescription(title);
        if (decision.action == QLatin1String("reject")) {
            button->setStyleSheet(
                QStringLiteral("color: %1;").arg(hud::color(HudColor::Red).name()));
        }
        QObject::connect(button, &QPushButton::clicked, box, [box, decision, path, reload] {
            const QString hint =
                decision.noteRequired
                    ? t(QStringLiteral("Your note (needed to reject or send back)"))
                    : QString();
            startNoteThenAct(
                box, t(decision.label), hint, decision.noteRequired,
                [path, decision](const QString &text) {
                    return post(path + decision.action, {{QStringLiteral("note"), text}});
                },
                reload, decision.done);
        });
        flow->addWidget(button);
    }
    column->addWidget(buttons);
    return box;
}

QToolButton *rowButton(const QString &name, const QString &icon, const QColor &colour,
                       const QString &english, const QString &about)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(icons::icon(icon, colour));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    retranslate::bind(button, [button, english, about] {
        button->setToolTip(t(english));
        button->setAccessibleName(t(english) + QStringLiteral(": ") + about);
    });
    return button;
}

QWidget *renewalCard(const QJsonObject &renewal, const Reload &reload)
{
    const QString title = field(renewal, QStringLiteral("title"));
    const QString path = QStringLiteral("/chairman/expenses/") +
                         segment(field(renewal, QStringLiteral("id"))) + QStringLiteral("/");
    auto *ends = new QWidget;
    auto *line = new QHBoxLayout(ends);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    QToolButton *renew = rowButton(QStringLiteral("admin-renew"), QStringLiteral("check_circle"),
                                   hud::palette().accent, QStringLiteral("Paid — renew"), title);
    QToolButton *stop = rowButton(QStringLiteral("admin-stop"), QStringLiteral("block"),
                                  hud::color(HudColor::Red), QStringLiteral("Stop it"), title);
    line->addWidget(renew);
    line->addWidget(stop);
    QWidget *row = listRow(
        nullptr, [title] { return title; }, [renewal] { return renewalLine(renewal); }, ends);
    if (reply::isTrue(renewal.value(QStringLiteral("late")))) {
        hud::setErrorColor(row->findChild<QLabel *>(QStringLiteral("admin-row-subtitle")));
    }
    QObject::connect(renew, &QToolButton::clicked, row, [row, path, reload] {
        startAct(row, post(path + QStringLiteral("renew"), {}), reload,
                 t(QStringLiteral("Renewal recorded")));
    });
    QObject::connect(stop, &QToolButton::clicked, row, [row, title, path, reload] {
        startConfirmThenAct(row, t(QStringLiteral("Stop it")), title,
                            post(path + QStringLiteral("stop"), {}), reload,
                            t(QStringLiteral("Stopped — no more renewals")));
    });
    return rowCard(QStringLiteral("admin-renewal"), row);
}

Action switchTo(const QString &key, bool on)
{
    return post(QStringLiteral("/chairman/services/switch"),
                {{QStringLiteral("key"), key}, {QStringLiteral("on"), on}});
}

QWidget *readyCard(const QJsonObject &service, const Reload &reload)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    const QString name = field(service, QStringLiteral("name"));
    line->addWidget(
        hud::liveLabel(
            HudText::SmallTitle, [name] { return name; }, QStringLiteral("admin-ready-name")),
        1);
    if (reply::isTrue(service.value(QStringLiteral("switch")))) {
        auto *on =
            liveButton(hud::filledButton(QString()), QStringLiteral("Switch on — put on sale"));
        on->setObjectName(QStringLiteral("admin-switch-on"));
        on->setAccessibleDescription(name);
        const QString key = field(service, QStringLiteral("key"));
        QObject::connect(on, &QPushButton::clicked, row, [row, key, reload] {
            startAct(row, switchTo(key, true), reload, t(QStringLiteral("On sale")));
        });
        line->addWidget(on);
    }
    return rowCard(QStringLiteral("admin-ready"), row);
}

QWidget *serviceCard(const QJsonObject &service, const QString &standard, const Reload &reload)
{
    const QString name = field(service, QStringLiteral("name"));
    const QString key = field(service, QStringLiteral("key"));
    const bool on = reply::isTrue(service.value(QStringLiteral("on")));
    QWidget *end = nullptr;
    if (reply::isTrue(service.value(QStringLiteral("switch")))) {
        auto *toggle = new HudSwitch;
        toggle->setObjectName(QStringLiteral("admin-service-switch"));
        toggle->setChecked(on);
        toggle->setEnabled(canSwitch(service));
        retranslate::bind(toggle, [toggle, name] {
            toggle->setToolTip(t(QStringLiteral("On sale")));
            toggle->setAccessibleName(t(QStringLiteral("On sale")) + QStringLiteral(": ") + name);
        });
        QObject::connect(toggle, &QAbstractButton::clicked, toggle, [toggle, key, on, reload] {
            // It shows what the platform holds: the reload brings the change, or not.
            toggle->setChecked(on);
            startAct(toggle, switchTo(key, !on), reload,
                     on ? t(QStringLiteral("Taken off sale")) : t(QStringLiteral("On sale")));
        });
        end = toggle;
    } else {
        end = hud::liveLabel(
            HudText::BodySmall,
            [on] { return on ? t(QStringLiteral("On sale")) : t(QStringLiteral("Off sale")); },
            QStringLiteral("admin-service-state"));
    }
    QWidget *row = listRow(
        nullptr, [name] { return name; }, [service] { return serviceLine(service); }, end, 1, 2);
    QFrame *box = rowCard(QStringLiteral("admin-service"), row);
    box->setProperty("key", key);
    if (!isFreeApp(service)) {
        // Press and hold (or Enter, or the menu key) sets the commission.
        longpress::attach(box, [box, key, standard, reload] {
            startNoteThenAct(
                box, t(QStringLiteral("Affiliate commission")),
                t(QStringLiteral("Standard affiliate commission")) + QStringLiteral(": ") +
                    standard,
                false,
                [key](const QString &pct) {
                    return post(QStringLiteral("/chairman/services/commission"),
                                {{QStringLiteral("key"), key}, {QStringLiteral("pct"), pct}});
                },
                reload, QStringLiteral("Commission saved"));
        });
        retranslate::bind(box, [box, name] {
            box->setAccessibleName(name);
            box->setAccessibleDescription(t(QStringLiteral(
                "Press and hold a service to set its affiliate commission (empty = the "
                "standard rate).")));
        });
    }
    return box;
}

StatCard *spending(const QJsonObject &expenses, const QString &english, const QString &name,
                   const QString &icon)
{
    return statCard({english, inr(numberField(expenses, name).value_or(0)), icon, {}, {}, {}});
}

int upToThreeColumns(int width)
{
    return std::min(3, ResponsiveGridLayout::columnsFor(width));
}

} // namespace

QString requestCost(const QJsonObject &request)
{
    QString text = inr(numberField(request, QStringLiteral("cost_once")).value_or(0));
    const double monthly = numberField(request, QStringLiteral("cost_monthly")).value_or(0);
    if (monthly > 0) {
        text +=
            QStringLiteral(" + ") + inr(monthly) + QStringLiteral("/") + t(QStringLiteral("month"));
    }
    return text;
}

QString percent(const QJsonValue &rate)
{
    return decimal(rate.isDouble() ? rate.toDouble() : 0.0) + QStringLiteral("%");
}

bool isFreeApp(const QJsonObject &service)
{
    return service.value(QStringLiteral("group")).toString() == kFreeApps;
}

bool canSwitch(const QJsonObject &service)
{
    return reply::isTrue(service.value(QStringLiteral("on"))) ||
           service.value(QStringLiteral("stage")).toString() != QLatin1String("development");
}

QList<std::pair<QString, QList<QJsonObject>>> serviceGroups(const QList<QJsonObject> &services)
{
    QList<std::pair<QString, QList<QJsonObject>>> groups;
    for (const QJsonObject &service : services) {
        const QString group = field(service, QStringLiteral("group"));
        auto found = std::find_if(groups.begin(), groups.end(),
                                  [&group](const auto &entry) { return entry.first == group; });
        if (found == groups.end()) {
            groups.append({group, {service}});
        } else {
            found->second.append(service);
        }
    }
    return groups;
}

QString requestLine(const QJsonObject &request)
{
    QString text = requestCost(request) + dot() + label(request, QStringLiteral("kind"));
    const QString vendor = field(request, QStringLiteral("vendor"));
    if (!vendor.isEmpty()) {
        text += dot() + vendor;
    }
    return text;
}

QString askedLine(const QJsonObject &request)
{
    return t(QStringLiteral("asked by")) + QStringLiteral(" ") +
           field(request, QStringLiteral("by")) + dot() + field(request, QStringLiteral("at"));
}

QString serviceLine(const QJsonObject &service)
{
    QStringList parts;
    if (const std::optional<double> price = numberField(service, QStringLiteral("price"))) {
        parts << (*price == 0
                      ? t(QStringLiteral("free"))
                      : inr(*price) + QStringLiteral(" ") + label(service, QStringLiteral("unit")));
    }
    if (service.contains(QStringLiteral("users")) &&
        !service.value(QStringLiteral("users")).isNull()) {
        parts << t(QStringLiteral("Users")) + QStringLiteral(": ") +
                     field(service, QStringLiteral("users"));
    }
    const QString stageLabel = label(service, QStringLiteral("stage_label"));
    if (service.value(QStringLiteral("stage")).toString() != QLatin1String("live") &&
        !stageLabel.isEmpty()) {
        parts << stageLabel;
    }
    if (!isFreeApp(service)) {
        parts << t(QStringLiteral("Affiliate commission")) + QStringLiteral(": ") +
                     percent(service.value(QStringLiteral("rate_pct")));
    }
    return parts.join(dot());
}

QString renewalLine(const QJsonObject &renewal)
{
    return inr(numberField(renewal, QStringLiteral("amount")).value_or(0)) + dot() +
           t(QStringLiteral("due")) + QStringLiteral(" ") + field(renewal, QStringLiteral("due"));
}

QString decidedLine(const QJsonObject &request)
{
    QString text = requestCost(request) + dot() + label(request, QStringLiteral("status_label"));
    const QString said = field(request, QStringLiteral("note"));
    if (!said.isEmpty()) {
        text += dot() + QStringLiteral("“") + said + QStringLiteral("”");
    }
    return text;
}

QString logLine(const QJsonObject &entry)
{
    return label(entry, QStringLiteral("kind")) + dot() + field(entry, QStringLiteral("by")) +
           dot() + field(entry, QStringLiteral("at"));
}

QCoro::Task<std::optional<QString>> note(QWidget *from, QString title, QString hint, bool required)
{
    // Built before the wait: a temporary inside a co_await expression is not safe with GCC 12.
    const QString shownHint = hint.isEmpty() ? t(QStringLiteral("Your note")) : hint;
    const std::optional<QString> typed =
        co_await dialogs::askLines(from, std::move(title), shownHint);
    if (!typed) {
        co_return std::nullopt;
    }
    const QString text = typed->trimmed();
    if (required && text.isEmpty()) {
        co_return std::nullopt;
    }
    co_return text;
}

QWidget *chairmanView(const QJsonObject &reply, Reload reload)
{
    const QJsonObject expenses = reply::objectOrEmpty(reply.value(QStringLiteral("expenses")));
    const QList<QJsonObject> pending = list(reply, QStringLiteral("pending"));
    const QList<QJsonObject> due = list(reply, QStringLiteral("due"));
    const QList<QJsonObject> services = list(reply, QStringLiteral("services"));
    const QList<QJsonObject> recent = list(reply, QStringLiteral("recent"));
    const QList<QJsonObject> log = list(reply, QStringLiteral("log"));
    const QString standard = percent(reply.value(QStringLiteral("standard_pct")));

    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("admin-chairman"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);

    column->addWidget(smallText(QStringLiteral(
        "The Admin does technical work on his own when it costs nothing. Anything that costs "
        "money waits here for your decision. When he finishes approved work, its cost goes into "
        "your Platform expenses.")));
    column->addSpacing(8);
    auto *cards =
        new ResponsiveGrid({spending(expenses, QStringLiteral("Spent this month"),
                                     QStringLiteral("month"), QStringLiteral("calendar_month")),
                            spending(expenses, QStringLiteral("Spent this year"),
                                     QStringLiteral("year"), QStringLiteral("note")),
                            spending(expenses, QStringLiteral("Running costs a month"),
                                     QStringLiteral("running"), QStringLiteral("autorenew"))});
    cards->setObjectName(QStringLiteral("admin-spending"));
    cards->gridLayout()->setSpacing(8);
    cards->gridLayout()->setColumnRule(&upToThreeColumns);
    column->addWidget(cards);
    column->addSpacing(12);

    QList<QWidget *> waiting;
    if (pending.isEmpty()) {
        waiting.append(
            smallText(QStringLiteral("Nothing waiting — no technical spending asked for.")));
    }
    for (const QJsonObject &request : pending) {
        waiting.append(requestCard(request, reload));
    }
    const qsizetype waitingCount = pending.size();
    column->addWidget(section(
        [waitingCount] {
            return counted(QStringLiteral("🧰 "), QStringLiteral("Waiting for your decision"),
                           waitingCount);
        },
        spaced(waiting)));

    if (!due.isEmpty()) {
        QList<QWidget *> renewals;
        for (const QJsonObject &renewal : due) {
            renewals.append(renewalCard(renewal, reload));
        }
        column->addWidget(section(
            [] {
                return QStringLiteral("⏰ ") + t(QStringLiteral("Renewals due in the next 14 days"));
            },
            spaced(renewals)));
    }

    QList<QWidget *> ready;
    for (const QJsonObject &service : services) {
        if (service.value(QStringLiteral("stage")).toString() == QLatin1String("ready")) {
            ready.append(readyCard(service, reload));
        }
    }
    if (!ready.isEmpty()) {
        column->addWidget(section(
            [] {
                return QStringLiteral("🚦 ") +
                       t(QStringLiteral("Ready — waiting for you to switch on"));
            },
            spaced(ready)));
    }

    QLabel *catalogue = hud::liveLabel(
        HudText::MediumTitle,
        [] { return QStringLiteral("🧭 ") + t(QStringLiteral("Services catalogue")); },
        QStringLiteral("admin-catalogue-title"));
    accessibility::markHeading(catalogue);
    column->addWidget(catalogue);
    column->addWidget(smallText(QStringLiteral(
        "A new service stays off sale until the Admin marks it ready and you switch it on. "
        "Prices are changed where each service is managed.")));
    column->addSpacing(8);
    for (const auto &[group, members] : serviceGroups(services)) {
        QList<QWidget *> rows;
        for (const QJsonObject &service : members) {
            rows.append(serviceCard(service, standard, reload));
        }
        const QString name = group;
        column->addWidget(section([name] { return t(name); }, spaced(rows)));
    }
    column->addWidget(smallText(QStringLiteral(
        "Press and hold a service to set its affiliate commission (empty = the standard rate).")));
    column->addSpacing(16);

    if (!recent.isEmpty()) {
        QList<QWidget *> rows;
        for (const QJsonObject &request : recent) {
            rows.append(plainRow(field(request, QStringLiteral("title")),
                                 [request] { return decidedLine(request); }));
        }
        column->addWidget(section([] { return t(QStringLiteral("Decided before")); }, rows));
    }

    QList<QWidget *> written;
    if (log.isEmpty()) {
        written.append(smallText(QStringLiteral("Nothing written yet.")));
    }
    for (const QJsonObject &entry : log) {
        written.append(
            plainRow(field(entry, QStringLiteral("title")), [entry] { return logLine(entry); }));
    }
    column->addWidget(section(
        [] {
            return QStringLiteral("📝 ") +
                   t(QStringLiteral("Technical log — what the Admin did at no cost"));
        },
        written));
    column->addStretch(1);
    return view;
}

QWidget *chairmanTab()
{
    return new Loaded(QStringLiteral("/chairman"), &chairmanView);
}

} // namespace admin
