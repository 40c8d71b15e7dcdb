/*
 * Builds the Stores, Orders and Coupon-code tabs. Each tab is a Loaded for a fixed path whose
 * builder turns one named list of the reply into cards. Store and code cards carry a switch that
 * shows the stored state: a click snaps it back and passes a post of the opposite state, with
 * reload, to startConfirmThenAct, so the switch only moves once the reload redraws it. Order cards
 * have no actions, so ordersView ignores its reload.
 */
#include "admin/admin_blocks.h"
#include "admin/admin_rules.h"
#include "admin/admin_tabs.h"
#include "i18n/i18n.h"
#include "platform/reply_reader.h"
#include "theme/palette.h"
#include "theme/theme.h"
#include "widgets/hud_button.h"
#include "widgets/labels.h"
#include "widgets/retranslate.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace admin {

namespace {

// Separator between the parts of a row's subtitle.
QString dot()
{
    return QStringLiteral(" · ");
}

// A switch that shows the stored state: a press asks, and only the reload moves it.
HudSwitch *stateSwitch(bool on, const QString &name)
{
    // Checkable and keyboard-focusable. The caller owns the click handling that keeps the switch
    // on the stored state.
    auto *toggle = new HudSwitch;
    toggle->setObjectName(name);
    toggle->setCheckable(true);
    toggle->setChecked(on);
    toggle->setFocusPolicy(Qt::StrongFocus);
    return toggle;
}

QWidget *storeCard(const QJsonObject &store, Reload reload)
{
    QFrame *box = hud::cardFrame(QStringLiteral("admin-store"));
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(12, 8, 12, 8);
    // Only the exact status "active" counts as active; any other value, including a missing one,
    // is drawn and handled as suspended.
    const bool active = store.value(QStringLiteral("status")).toString() == QLatin1String("active");
    const QString name = field(store, QStringLiteral("name"));
    const QString slug = field(store, QStringLiteral("slug"));
    const QString owner = field(store, QStringLiteral("owner"));
    const QString kind = field(store, QStringLiteral("kind"));
    const QString plan = field(store, QStringLiteral("plan"));
    HudSwitch *toggle = nullptr;
    // A root store gets no switch, so toggle stays null and its row has no control.
    if (!isRootStore(store)) {
        toggle = stateSwitch(active, QStringLiteral("admin-store-switch"));
        retranslate::bind(toggle, [toggle, name] {
            toggle->setAccessibleName(t(QStringLiteral("Active")) + QStringLiteral(": ") + name);
        });
        // The path uses the raw "slug" value read with toString, while the subtitle shows the slug
        // read through field.
        const QString path =
            QStringLiteral("/stores/") + segment(store.value(QStringLiteral("slug")).toString());
        QObject::connect(
            toggle, &QAbstractButton::clicked, box, [box, toggle, active, name, path, reload] {
                // A checkable button has already flipped its own state when clicked fires; setting
                // it back undoes that.
                toggle->setChecked(active); // the data decides where it stands
                // Example: an active store gives turnOn false, so it asks to suspend, adds the
                // closing warning to the detail and posts status "suspended".
                const bool turnOn = !active;
                startConfirmThenAct(
                    box,
                    t(turnOn ? QStringLiteral("Activate this store?")
                             : QStringLiteral("Suspend this store?")),
                    turnOn
                        ? name
                        : name + QStringLiteral(" — ") +
                              t(QStringLiteral("its shop and courses close for customers until you "
                                               "activate it again.")),
                    post(path, {{QStringLiteral("status"),
                                 turnOn ? QStringLiteral("active") : QStringLiteral("suspended")}}),
                    reload, t(QStringLiteral("Done")));
            });
    }
    // Active stores get a green storefront icon and the others a red block icon; the subtitle ends
    // with the translated state.
    inner->addWidget(listRow(
        active ? QStringLiteral("storefront") : QStringLiteral("block"),
        active ? hud::color(HudColor::Green) : hud::color(HudColor::Red), [name] { return name; },
        [slug, owner, kind, plan, active] {
            return slug + dot() + owner + dot() + kind + dot() + plan + dot() +
                   t(active ? QStringLiteral("Active") : QStringLiteral("Suspended"));
        },
        toggle));
    return box;
}

// An order as a read-only two-column card: order number and amount with store, customer and time
// on the left, and status and payment on the right.
QWidget *orderCard(const QJsonObject &order)
{
    QFrame *box = hud::cardFrame(QStringLiteral("admin-order"));
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(12, 6, 12, 6);
    // A total that is not a JSON number (a string or missing) is shown as inr(0.0).
    const QJsonValue total = order.value(QStringLiteral("total"));
    const QString title = field(order, QStringLiteral("order_no")) + dot() +
                          inr(total.isDouble() ? total.toDouble() : 0.0);
    const QString subtitle = field(order, QStringLiteral("store")) + dot() +
                             field(order, QStringLiteral("customer")) + dot() +
                             field(order, QStringLiteral("at"));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(hud::liveLabel(
        HudText::SmallTitle, [title] { return title; }, QStringLiteral("admin-row-title")));
    texts->addWidget(hud::liveLabel(
        HudText::BodySmall, [subtitle] { return subtitle; }, QStringLiteral("admin-row-subtitle")));
    line->addLayout(texts, 1);
    auto *right = new QVBoxLayout;
    right->setSpacing(2);
    // An empty status key leaves the label blank; any other key is translated on each language
    // change.
    const QString status = statusKey(field(order, QStringLiteral("status")));
    QLabel *statusLabel = hud::liveLabel(
        HudText::BodySmall, [status] { return status.isEmpty() ? QString() : t(status); },
        QStringLiteral("admin-order-status"));
    statusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(statusLabel);
    const QString payment = field(order, QStringLiteral("payment"));
    // Plain-text format keeps the payment text from being read as markup.
    auto *paymentLabel = new QLabel(payment);
    paymentLabel->setObjectName(QStringLiteral("admin-order-payment"));
    paymentLabel->setTextFormat(Qt::PlainText);
    paymentLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Only "paid" is green; every other payment value, including empty, is amber.
    const QColor colour = payment == QLatin1String("paid") ? hud::color(HudColor::Green)
                                                           : hud::color(HudColor::Amber);
    paymentLabel->setProperty("colour", colour.name());
    paymentLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 11pt;").arg(colour.name()));
    right->addWidget(paymentLabel);
    line->addLayout(right);
    return box;
}

QWidget *codeCard(const QJsonObject &code, Reload reload)
{
    QFrame *box = hud::cardFrame(QStringLiteral("admin-code"));
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(12, 8, 12, 8);
    const bool active = reply::isTrue(code.value(QStringLiteral("active")));
    const QString text = field(code, QStringLiteral("code"));
    const QString store = field(code, QStringLiteral("store"));
    const QString used = field(code, QStringLiteral("used"));
    // The "until" part is added only when valid_to is present and not null.
    const bool hasEnd = code.contains(QStringLiteral("valid_to")) &&
                        !code.value(QStringLiteral("valid_to")).isNull();
    const QString validTo = field(code, QStringLiteral("valid_to"));
    // Special codes get a star in front of the code and its value.
    const QString title =
        (reply::isTrue(code.value(QStringLiteral("special"))) ? QStringLiteral("⭐ ") : QString()) +
        text + dot() + codeValue(code);
    // Path is /coupons/<slug>/<id>, with each part passed through segment.
    const QString path = QStringLiteral("/coupons/") +
                         segment(code.value(QStringLiteral("slug")).toString()) +
                         QStringLiteral("/") + segment(field(code, QStringLiteral("id")));
    HudSwitch *toggle = stateSwitch(active, QStringLiteral("admin-code-switch"));
    retranslate::bind(toggle, [toggle, text] {
        toggle->setAccessibleName(t(QStringLiteral("Active")) + QStringLiteral(": ") + text);
    });
    QObject::connect(toggle, &QAbstractButton::clicked, box,
                     [box, toggle, active, text, store, path, reload] {
                         // Undoes the switch's own flip, as for stores.
                         toggle->setChecked(active);
                         const bool turnOn = !active;
                         // Posts {"active": true} or {"active": false}, the opposite of the
                         // current state.
                         startConfirmThenAct(box,
                                             t(turnOn ? QStringLiteral("Switch this code on?")
                                                      : QStringLiteral("Switch this code off?")),
                                             text + QStringLiteral(" — ") + store,
                                             post(path, {{QStringLiteral("active"), turnOn}}),
                                             reload, t(QStringLiteral("Done")));
                     });
    inner->addWidget(listRow(
        QStringLiteral("local_offer"), active ? hud::color(HudColor::Green) : hud::palette().muted,
        [title] { return title; },
        [store, used, hasEnd, validTo] {
            QString line = store + dot() + t(QStringLiteral("used")) + QStringLiteral(" ") + used;
            if (hasEnd) {
                line += dot() + t(QStringLiteral("until")) + QStringLiteral(" ") + validTo;
            }
            return line;
        },
        toggle));
    return box;
}

} // namespace

// No empty case: a reply without stores gives an empty card list.
QWidget *storesView(const QJsonObject &reply, Reload reload)
{
    QList<QWidget *> cards;
    for (const QJsonObject &store : list(reply, QStringLiteral("stores"))) {
        cards.append(storeCard(store, reload));
    }
    return cardList(cards);
}

QWidget *storesTab()
{
    return new Loaded(QStringLiteral("/stores"), &storesView);
}

// Orders have no actions, so the reload is unused.
QWidget *ordersView(const QJsonObject &reply, Reload)
{
    const QList<QJsonObject> orders = list(reply, QStringLiteral("orders"));
    if (orders.isEmpty()) {
        return emptyView(QStringLiteral("receipt_long"), QStringLiteral("No orders yet."));
    }
    QList<QWidget *> cards;
    for (const QJsonObject &order : orders) {
        cards.append(orderCard(order));
    }
    return cardList(cards);
}

QWidget *ordersTab()
{
    // Asks for at most 60 orders through the limit parameter.
    return new Loaded(QStringLiteral("/orders?limit=60"), &ordersView);
}

QWidget *codesView(const QJsonObject &reply, Reload reload)
{
    // Codes come from the reply's "coupons" list; an empty list gives the empty view.
    const QList<QJsonObject> codes = list(reply, QStringLiteral("coupons"));
    if (codes.isEmpty()) {
        return emptyView(QStringLiteral("local_offer"), QStringLiteral("No coupon codes yet."));
    }
    QList<QWidget *> cards;
    for (const QJsonObject &code : codes) {
        cards.append(codeCard(code, reload));
    }
    return cardList(cards);
}

QWidget *codesTab()
{
    // A fresh loader for the coupons path, with codesView as its builder.
    return new Loaded(QStringLiteral("/coupons"), &codesView);
}

} // namespace admin
