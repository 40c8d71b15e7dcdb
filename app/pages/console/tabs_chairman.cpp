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
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace admin {

namespace {

// Room beside a card for its focus ring (the frame's margin and the ring's width).
constexpr int kRingRoom = 4;

// Card frame with a column padded by 12; the column is handed back through `column` so the caller
// can fill it.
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
    // Less vertical padding than card(), since the row inside brings its own height.
    QFrame *box = hud::cardFrame(name);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 4, 12, 4);
    column->addWidget(row);
    return box;
}

// Cards one under the other, a little apart, as one child of a section. The focus ring is
// drawn around a card, outside it: the edges leave it room.
QList<QWidget *> spaced(const QList<QWidget *> &cards)
{
    // One holder keeps the cards' margins and spacing together as a single section child; an empty
    // list still gives an empty holder.
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(kRingRoom, kRingRoom, kRingRoom, kRingRoom);
    column->setSpacing(6);
    for (QWidget *card : cards) {
        column->addWidget(card);
    }
    return {holder};
}

// A row with no icon and no end widget; the title is fixed and the subtitle is recomputed.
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
    // The note dialog may outlive the tab; the guarded pointer lets the step stop if the tab has
    // gone.
    QPointer<QWidget> tab = from;
    const std::optional<QString> typed =
        co_await askNote(from, std::move(title), std::move(hint), required);
    // A cancelled dialog, a required note left empty and a closed tab all end here, with nothing
    // sent.
    if (!typed || !tab) {
        co_return;
    }
    // Named first: a temporary inside a co_await expression is not safe with GCC 12.
    Action send = action(*typed);
    // The report is translated from the English fallback at the moment of sending.
    const QString report = t(fallback);
    co_await act(tab, std::move(send), std::move(reload), report);
}

void startNoteThenAct(QWidget *from, const QString &title, const QString &hint, bool required,
                      std::function<Action(const QString &note)> action, Reload reload,
                      const QString &fallback)
{
    // The task is tied to `from` and its outcome is not used.
    QCoro::connect(
        noteThenAct(from, title, hint, required, std::move(action), std::move(reload), fallback),
        from, [] {});
}

// One of the three decisions on a request: its action, its button and its report.
struct Decision
{
    // Both the last part of the request path and the suffix of the button's object name.
    QString action;
    QString label;
    hud::ButtonKind kind;
    // When set, an empty note cancels the decision.
    bool noteRequired;
    // English report shown after the decision is sent.
    QString done;
};

// Card for one spending request: title, cost line, who asked, an optional detail, then the three
// decision buttons. Each decision asks for a note and posts it to the request path plus the
// action, e.g. id 7 with "reject" posts to "/chairman/requests/7/reject".
QWidget *requestCard(const QJsonObject &request, const Reload &reload)
{
    QVBoxLayout *column = nullptr;
    QFrame *box = card(QStringLiteral("admin-request"), &column);
    QString title = textOf(request, QStringLiteral("title"));
    column->addWidget(hud::liveLabel(
        HudText::SmallTitle, [title] { return title; }, QStringLiteral("admin-request-title")));
    column->addWidget(hud::liveLabel(
        HudText::BodySmall, [request] { return requestLine(request); },
        QStringLiteral("admin-request-cost")));
    column->addWidget(hud::liveLabel(
        HudText::BodySmall, [request] { return askedLine(request); },
        QStringLiteral("admin-request-by")));
    QString detail = textOf(request, QStringLiteral("detail"));
    if (!detail.isEmpty()) {
        column->addSpacing(4);
        column->addWidget(hud::liveLabel(
            HudText::Body, [detail] { return detail; }, QStringLiteral("admin-request-detail")));
    }
    column->addSpacing(8);

    // Built once and shared by every card: approve takes an optional note, while send back and
    // reject need one.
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
                         segment(textOf(request, QStringLiteral("id"))) + QStringLiteral("/");
    for (const Decision &decision : decisions) {
        auto *button = liveButton(new HudButton(QString(), decision.kind), decision.label);
        button->setObjectName(QStringLiteral("admin-decide-") + decision.action);
        // Every card has the same three buttons: the request's title tells them apart.
        button->setAccessibleDescription(title);
        // Only reject is drawn in the error red.
        if (decision.action == QLatin1String("reject")) {
            button->setStyleSheet(QStringLiteral("color: %1;").arg(stateRed().name()));
        }
        QObject::connect(button, &QPushButton::clicked, box, [box, decision, path, reload] {
            // Only decisions that need a note get the longer hint; the others get the dialog's
            // default hint.
            const QString hint =
                decision.noteRequired
                    ? t(QStringLiteral("Your note (needed to reject or send back)"))
                    : QString();
            startNoteThenAct(
                box, t(decision.label), hint, decision.noteRequired,
                [path, decision](const QString &text) {
                    // The note is always sent, empty when approve is given no text.
                    return post(path + decision.action, {{QStringLiteral("note"), text}});
                },
                reload, decision.done);
        });
        flow->addWidget(button);
    }
    column->addWidget(buttons);
    return box;
}

// Icon-only tool button. With no visible text, the tooltip and accessible name carry the
// translated label, and `about` is added to the name to tell rows apart.
QToolButton *rowButton(const QString &name, const QString &icon, const QColor &colour,
                       const QString &english, const QString &about)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(icons::icon(icon, colour));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // Strong focus, so the buttons can be reached with Tab as well as clicked.
    button->setFocusPolicy(Qt::StrongFocus);
    retranslate::bind(button, [button, english, about] {
        button->setToolTip(t(english));
        button->setAccessibleName(t(english) + QStringLiteral(": ") + about);
    });
    return button;
}

// Row for a renewal falling due, e.g. id 3 posts to "/chairman/expenses/3/renew" or ".../stop".
// Renew acts at once; stop confirms first.
QWidget *renewalCard(const QJsonObject &renewal, const Reload &reload)
{
    QString title = textOf(renewal, QStringLiteral("title"));
    const QString path = QStringLiteral("/chairman/expenses/") +
                         segment(textOf(renewal, QStringLiteral("id"))) + QStringLiteral("/");
    auto *ends = new QWidget;
    auto *line = new QHBoxLayout(ends);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    QToolButton *renew = rowButton(QStringLiteral("admin-renew"), QStringLiteral("check_circle"),
                                   hud::palette().accent, QStringLiteral("Paid — renew"), title);
    QToolButton *stop = rowButton(QStringLiteral("admin-stop"), QStringLiteral("block"), stateRed(),
                                  QStringLiteral("Stop it"), title);
    line->addWidget(renew);
    line->addWidget(stop);
    QWidget *row = listRow(
        nullptr, [title] { return title; }, [renewal] { return renewalLine(renewal); }, ends, 1, 1,
        reply::isTrue(renewal.value(QStringLiteral("late"))));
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

// The one request that puts a service on or off sale: the service key and the wanted state.
Action switchTo(const QString &key, bool on)
{
    return post(QStringLiteral("/chairman/services/switch"),
                {{QStringLiteral("key"), key}, {QStringLiteral("on"), on}});
}

// Row for a service at stage "ready". The switch-on button appears only when the service has a
// true "switch" field, so some ready rows show just the name.
QWidget *readyCard(const QJsonObject &service, const Reload &reload)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    QString name = textOf(service, QStringLiteral("name"));
    line->addWidget(
        hud::liveLabel(
            HudText::SmallTitle, [name] { return name; }, QStringLiteral("admin-ready-name")),
        1);
    if (reply::isTrue(service.value(QStringLiteral("switch")))) {
        auto *on =
            liveButton(hud::filledButton(QString()), QStringLiteral("Switch on — put on sale"));
        on->setObjectName(QStringLiteral("admin-switch-on"));
        on->setAccessibleDescription(name);
        const QString key = textOf(service, QStringLiteral("key"));
        // Switching on from a ready row needs no confirmation.
        QObject::connect(on, &QPushButton::clicked, row, [row, key, reload] {
            startAct(row, switchTo(key, true), reload, t(QStringLiteral("On sale")));
        });
        line->addWidget(on);
    }
    return rowCard(QStringLiteral("admin-ready"), row);
}

// Enter or Space on a switch that would take a service off sale asks first: a key pressed
// while working down the list must not stop a sale on its own. The mouse acts at once.
class AskBeforeOffSale final : public QObject
{
public:
    AskBeforeOffSale(QAbstractButton *toggle, std::function<void()> byKey)
        : QObject(toggle), m_byKey(std::move(byKey))
    {
        // Watching the switch's own events lets the filter take keys before the switch handles
        // them.
        toggle->installEventFilter(this);
    }

protected:
    // Events other than key presses and releases pass through. Enter, Return and Space with no
    // modifier are swallowed on both press and release, so the switch's own key handling never
    // toggles it.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
            return false;
        }
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool press = key->key() == Qt::Key_Space || key->key() == Qt::Key_Return ||
                           key->key() == Qt::Key_Enter;
        // A key with any modifier is let through unchanged.
        if (!press || key->modifiers() != Qt::NoModifier) {
            return false;
        }
        // Only a first, non-repeated press calls the handler; releases and repeats are still
        // consumed, so holding the key cannot toggle the switch.
        if (event->type() == QEvent::KeyPress && !key->isAutoRepeat()) {
            m_byKey();
        }
        return true;
    }

private:
    std::function<void()> m_byKey;
};

// Switch showing whether a service is on sale. A click sends the opposite state at once, while the
// keys go through AskBeforeOffSale, which confirms only when switching off.
QWidget *saleSwitch(const QJsonObject &service, const Reload &reload)
{
    QString name = textOf(service, QStringLiteral("name"));
    const QString key = textOf(service, QStringLiteral("key"));
    const bool on = reply::isTrue(service.value(QStringLiteral("on")));
    auto *toggle = new HudSwitch;
    toggle->setObjectName(QStringLiteral("admin-service-switch"));
    toggle->setChecked(on);
    // canSwitch decides whether the switch is usable; the key handler below checks this too.
    toggle->setEnabled(canSwitch(service));
    retranslate::bind(toggle, [toggle, name] {
        toggle->setToolTip(t(QStringLiteral("On sale")));
        toggle->setAccessibleName(t(QStringLiteral("On sale")) + QStringLiteral(": ") + name);
    });
    // The report follows the state before the change: a service that is on now reports "Taken off
    // sale".
    const auto report = [on] {
        return on ? t(QStringLiteral("Taken off sale")) : t(QStringLiteral("On sale"));
    };
    QObject::connect(toggle, &QAbstractButton::clicked, toggle, [toggle, key, on, reload, report] {
        // It shows what the platform holds: the reload brings the change, or not.
        toggle->setChecked(on);
        startAct(toggle, switchTo(key, !on), reload, report());
    });
    // The filter is parented to the switch, so it lives and dies with it.
    new AskBeforeOffSale(toggle, [toggle, name, key, on, reload, report] {
        // The key handler checks whether the switch is enabled itself, since the filter does not.
        if (!toggle->isEnabled()) {
            return;
        }
        if (on) {
            startConfirmThenAct(toggle, t(QStringLiteral("Take this off sale?")), name,
                                switchTo(key, false), reload, report());
        } else {
            startAct(toggle, switchTo(key, true), reload, report());
        }
    });
    return toggle;
}

// Catalogue row for one service. It ends in a sale switch when "switch" is true and otherwise in a
// plain on/off label. Services that are not free apps also take a press-and-hold to set their
// commission, where `standard` only feeds the hint.
QWidget *serviceCard(const QJsonObject &service, const std::optional<QString> &standard,
                     const Reload &reload)
{
    QString name = textOf(service, QStringLiteral("name"));
    const QString key = textOf(service, QStringLiteral("key"));
    const bool on = reply::isTrue(service.value(QStringLiteral("on")));
    QWidget *end = nullptr;
    if (reply::isTrue(service.value(QStringLiteral("switch")))) {
        end = saleSwitch(service, reload);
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
    // Free apps have no commission, so their cards get neither the press-and-hold nor its
    // description.
    if (!isFreeApp(service)) {
        // Press and hold (or Enter, or the menu key) sets the commission.
        longpress::attach(box, [box, name, key, standard, reload] {
            // Without a standard rate from the server there is no rate to hint at.
            const QString hint = standard ? t(QStringLiteral("Standard affiliate commission")) +
                                                QStringLiteral(": ") + *standard
                                          : QString();
            startNoteThenAct(
                box, t(QStringLiteral("Affiliate commission")) + QStringLiteral(" — ") + name, hint,
                false,
                [key](const QString &pct) {
                    // The trimmed text is sent as pct as it stands, and an empty entry is sent
                    // too, since the note is optional here.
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
    // A missing or non-number figure is passed to inr as 0, e.g. {"month": 1200} gives inr(1200)
    // for "Spent this month".
    return statCard({english, inr(numberField(expenses, name).value_or(0)), icon, {}, {}, {}});
}

// Caps the grid at three columns: a width that would give four gets three, and narrower widths
// keep the grid's own count.
int upToThreeColumns(int width)
{
    return std::min(3, ResponsiveGridLayout::columnsFor(width));
}

} // namespace

// Trimming happens before the check, so a note of only spaces counts as empty and cancels a
// required note, while an optional one comes back as "".
QCoro::Task<std::optional<QString>> askNote(QWidget *from, QString title, QString hint,
                                            bool required)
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

namespace {

// The note above everything and the three spending figures.
void addSpending(QVBoxLayout *column, const QJsonObject &expenses)
{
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
}

QWidget *waitingSection(const QList<QJsonObject> &pending, const Reload &reload)
{
    QList<QWidget *> waiting;
    // With no requests, only the placeholder is added, because the loop below then adds nothing.
    if (pending.isEmpty()) {
        waiting.append(
            smallText(QStringLiteral("Nothing waiting — no technical spending asked for.")));
    }
    for (const QJsonObject &request : pending) {
        waiting.append(requestCard(request, reload));
    }
    // The count is captured by value, so the heading can be rebuilt later without the list.
    const qsizetype waitingCount = pending.size();
    return section(
        [waitingCount] {
            return counted(QStringLiteral("🧰 "), QStringLiteral("Waiting for your decision"),
                           waitingCount);
        },
        spaced(waiting));
}

// None when nothing is due.
QWidget *renewalsSection(const QList<QJsonObject> &due, const Reload &reload)
{
    // Returning null lets chairmanView leave the section out.
    if (due.isEmpty()) {
        return nullptr;
    }
    QList<QWidget *> renewals;
    for (const QJsonObject &renewal : due) {
        renewals.append(renewalCard(renewal, reload));
    }
    return section(
        [] { return QStringLiteral("⏰ ") + t(QStringLiteral("Renewals due in the next 14 days")); },
        spaced(renewals));
}

// None when no service is ready.
QWidget *readySection(const QList<QJsonObject> &services, const Reload &reload)
{
    QList<QWidget *> ready;
    for (const QJsonObject &service : services) {
        // Only stage "ready" exactly qualifies; the same list also feeds the catalogue.
        if (service.value(QStringLiteral("stage")).toString() == QLatin1String("ready")) {
            ready.append(readyCard(service, reload));
        }
    }
    if (ready.isEmpty()) {
        return nullptr;
    }
    return section(
        [] {
            return QStringLiteral("🚦 ") + t(QStringLiteral("Ready — waiting for you to switch on"));
        },
        spaced(ready));
}

// The catalogue's heading and note, a section per group, and how to set a commission.
void addCatalogue(QVBoxLayout *column, const QList<QJsonObject> &services,
                  const std::optional<QString> &standard, const Reload &reload)
{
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
    // serviceGroups yields each group's English name with its services, and the name is translated
    // in the heading.
    for (const auto &[group, members] : serviceGroups(services)) {
        QList<QWidget *> rows;
        for (const QJsonObject &service : members) {
            rows.append(serviceCard(service, standard, reload));
        }
        // Copied so the heading's lambda holds its own group name.
        const QString name = group;
        column->addWidget(section([name] { return t(name); }, spaced(rows)));
    }
    column->addWidget(smallText(QStringLiteral(
        "Press and hold a service to set its affiliate commission (empty = the standard rate).")));
    column->addSpacing(16);
}

// None when nothing was decided before.
QWidget *decidedSection(const QList<QJsonObject> &recent)
{
    if (recent.isEmpty()) {
        return nullptr;
    }
    QList<QWidget *> rows;
    for (const QJsonObject &request : recent) {
        rows.append(plainRow(textOf(request, QStringLiteral("title")),
                             [request] { return decidedLine(request); }));
    }
    return section([] { return t(QStringLiteral("Decided before")); }, rows);
}

// Unlike the decided list, an empty log still shows its section, with a placeholder.
QWidget *logSection(const QList<QJsonObject> &log)
{
    QList<QWidget *> written;
    if (log.isEmpty()) {
        written.append(smallText(QStringLiteral("Nothing written yet.")));
    }
    for (const QJsonObject &entry : log) {
        written.append(
            plainRow(textOf(entry, QStringLiteral("title")), [entry] { return logLine(entry); }));
    }
    return section(
        [] {
            return QStringLiteral("📝 ") +
                   t(QStringLiteral("Technical log — what the Admin did at no cost"));
        },
        written);
}

} // namespace

// Blocks go in a fixed order: spending, waiting requests, renewals, ready services, the catalogue,
// past decisions, then the log. `add` skips sections returned as null, while the spending and
// catalogue parts add to the column themselves.
QWidget *chairmanView(const QJsonObject &reply, const Reload &reload)
{
    const QList<QJsonObject> pending = objectsOf(reply, QStringLiteral("pending"));
    const QList<QJsonObject> due = objectsOf(reply, QStringLiteral("due"));
    const QList<QJsonObject> services = objectsOf(reply, QStringLiteral("services"));
    const QList<QJsonObject> recent = objectsOf(reply, QStringLiteral("recent"));
    const QList<QJsonObject> log = objectsOf(reply, QStringLiteral("log"));

    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("admin-chairman"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    const auto add = [column](QWidget *block) {
        if (block) {
            column->addWidget(block);
        }
    };
    addSpending(column, reply::objectOrEmpty(reply.value(QStringLiteral("expenses"))));
    add(waitingSection(pending, reload));
    add(renewalsSection(due, reload));
    add(readySection(services, reload));
    addCatalogue(column, services, standardRate(reply), reload);
    add(decidedSection(recent));
    add(logSection(log));
    // The final stretch keeps the blocks at the top when the view is taller than its content.
    column->addStretch(1);
    return view;
}

QWidget *chairmanTab()
{
    // The loader reads "/chairman" and builds the view from each reply with chairmanView.
    return new Loaded(QStringLiteral("/chairman"), &chairmanView);
}

} // namespace admin
