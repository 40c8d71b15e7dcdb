/*
 * Builds three admin lists: stores, recent orders and coupon codes, each a Loaded that fetches one
 * path and turns the reply into a RowList. storeLook, orderLook and codeLook map one JSON row to a
 * RowLook, that is, its icon, colour, title, subtitle and end control. The store and code views
 * turn a row's on state into a confirmation and a POST through startConfirmThenAct. They read the
 * current on value back from the same look function that drew the row, so the question and the
 * request always take the opposite of what the row shows. Orders are read-only.
 */
#include "kit/hud_button.h"
#include "kit/labels.h"
#include "kit/palette.h"
#include "kit/retranslate.h"
#include "kit/theme.h"
#include "pages/console/blocks.h"
#include "pages/console/rows.h"
#include "pages/console/rules.h"
#include "pages/console/tabs.h"
#include "platform/i18n.h"
#include "platform/reply_reader.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace admin {

RowLook storeLook(const QJsonObject &store)
{
    // Only the exact status "active" counts as active; any other value, or a missing one, is shown
    // as suspended.
    const bool active = store.value(QStringLiteral("status")).toString() == QLatin1String("active");
    RowLook look;
    look.icon = active ? QStringLiteral("storefront") : QStringLiteral("block");
    look.iconColor = active ? stateGreen() : stateRed();
    look.title = textOf(store, QStringLiteral("name"));
    look.subtitle =
        joinedParts({textOf(store, QStringLiteral("slug")), textOf(store, QStringLiteral("owner")),
                     textOf(store, QStringLiteral("kind")), textOf(store, QStringLiteral("plan")),
                     t(active ? QStringLiteral("Active") : QStringLiteral("Suspended"))});
    // The root store is never switched off.
    if (!isRootStore(store)) {
        look.end = RowLook::End::Switch;
        look.on = active;
    }
    return look;
}

RowLook orderLook(const QJsonObject &order)
{
    const QJsonValue total = order.value(QStringLiteral("total"));
    RowLook look;
    look.icon = QStringLiteral("receipt_long");
    look.iconColor = hud::palette().muted;
    look.title = textOf(order, QStringLiteral("order_no")) + partSeparator() +
                 inr(total.isDouble() ? total.toDouble() : 0.0);
    look.subtitle = joinedParts({textOf(order, QStringLiteral("store")),
                                 textOf(order, QStringLiteral("customer")),
                                 textOf(order, QStringLiteral("at"))});
    look.end = RowLook::End::Lines;
    const QString status = statusKey(textOf(order, QStringLiteral("status")));
    // When statusKey gives an empty key for an unknown status, the top line stays blank rather
    // than showing an untranslated key.
    look.endTop = status.isEmpty() ? QString() : t(status);
    const QString payment = textOf(order, QStringLiteral("payment"));
    look.endBottom = payment;
    // Only the exact text "paid" is green. Every other payment value, including an empty one, is
    // amber.
    look.endBottomColor = payment == QLatin1String("paid") ? stateGreen() : stateAmber();
    return look;
}

RowLook codeLook(const QJsonObject &code)
{
    const bool active = reply::isTrue(code.value(QStringLiteral("active")));
    RowLook look;
    look.icon = QStringLiteral("local_offer");
    look.iconColor = active ? stateGreen() : hud::palette().muted;
    look.title =
        (reply::isTrue(code.value(QStringLiteral("special"))) ? QStringLiteral("⭐ ") : QString()) +
        textOf(code, QStringLiteral("code")) + partSeparator() + codeValue(code);
    look.subtitle = joinedParts(
        {textOf(code, QStringLiteral("store")),
         t(QStringLiteral("used")) + QStringLiteral(" ") + textOf(code, QStringLiteral("used"))});
    const QJsonValue validTo = code.value(QStringLiteral("valid_to"));
    // The "until" part is added only when valid_to is present and not null, so a code without an
    // end date shows just its store and its use count.
    if (!validTo.isUndefined() && !validTo.isNull()) {
        look.subtitle += partSeparator() + t(QStringLiteral("until")) + QStringLiteral(" ") +
                         textOf(code, QStringLiteral("valid_to"));
    }
    look.end = RowLook::End::Switch;
    look.on = active;
    return look;
}

QWidget *storesView(const QJsonObject &reply, const Reload &reload)
{
    auto *view =
        new RowList(QStringLiteral("admin-store-list"), objectsOf(reply, QStringLiteral("stores")),
                    &storeLook, {}, QStringLiteral("Stores"));
    view->setAct([view, reload](const QJsonObject &store, QPoint) {
        const QString name = textOf(store, QStringLiteral("name"));
        // Whether this acts as activation or suspension is the inverse of the switch state that
        // storeLook gives for the row.
        const bool turnOn = !storeLook(store).on;
        startConfirmThenAct(
            view,
            t(turnOn ? QStringLiteral("Activate this store?")
                     : QStringLiteral("Suspend this store?")),
            turnOn ? name
                   : name + QStringLiteral(" — ") +
                         t(QStringLiteral("its shop and courses close for customers until you "
                                          "activate it again.")),
            post(QStringLiteral("/stores/") + segment(textOf(store, QStringLiteral("slug"))),
                 {{QStringLiteral("status"),
                   turnOn ? QStringLiteral("active") : QStringLiteral("suspended")}}),
            reload, t(QStringLiteral("Done")));
    });
    return view;
}

QWidget *storesTab()
{
    return new Loaded(QStringLiteral("/stores"), &storesView);
}

QWidget *ordersView(const QJsonObject &reply, const Reload &)
{
    const QList<QJsonObject> orders = objectsOf(reply, QStringLiteral("orders"));
    if (orders.isEmpty()) {
        return emptyView(QStringLiteral("receipt_long"), QStringLiteral("No orders yet."));
    }
    return new RowList(QStringLiteral("admin-order-list"), orders, &orderLook, {},
                       QStringLiteral("Orders"));
}

QWidget *ordersTab()
{
    // The limit is fixed in the path; this view only ever shows what one request returns, and
    // ordersView ignores the reload.
    return new Loaded(QStringLiteral("/orders?limit=60"), &ordersView);
}

QWidget *codesView(const QJsonObject &reply, const Reload &reload)
{
    const QList<QJsonObject> codes = objectsOf(reply, QStringLiteral("coupons"));
    if (codes.isEmpty()) {
        return emptyView(QStringLiteral("local_offer"), QStringLiteral("No coupon codes yet."));
    }
    auto *view = new RowList(QStringLiteral("admin-code-list"), codes, &codeLook, {},
                             QStringLiteral("Codes"));
    view->setAct([view, reload](const QJsonObject &code, QPoint) {
        // As for stores, the new state is the inverse of the row's switch.
        const bool turnOn = !codeLook(code).on;
        startConfirmThenAct(
            view,
            t(turnOn ? QStringLiteral("Switch this code on?")
                     : QStringLiteral("Switch this code off?")),
            textOf(code, QStringLiteral("code")) + QStringLiteral(" — ") +
                textOf(code, QStringLiteral("store")),
            post(QStringLiteral("/coupons/") + segment(textOf(code, QStringLiteral("slug"))) +
                     QStringLiteral("/") + segment(textOf(code, QStringLiteral("id"))),
                 {{QStringLiteral("active"), turnOn}}),
            reload, t(QStringLiteral("Done")));
    });
    return view;
}

QWidget *codesTab()
{
    return new Loaded(QStringLiteral("/coupons"), &codesView);
}

} // namespace admin
