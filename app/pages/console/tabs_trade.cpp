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
    const bool active = store.value(QStringLiteral("status")).toString() == QLatin1String("active");
    RowLook look;
    look.icon = active ? QStringLiteral("storefront") : QStringLiteral("block");
    look.iconColor = active ? hud::color(HudColor::Green) : hud::color(HudColor::Red);
    look.title = field(store, QStringLiteral("name"));
    look.subtitle = field(store, QStringLiteral("slug")) + dot() +
                    field(store, QStringLiteral("owner")) + dot() +
                    field(store, QStringLiteral("kind")) + dot() +
                    field(store, QStringLiteral("plan")) + dot() +
                    t(active ? QStringLiteral("Active") : QStringLiteral("Suspended"));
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
    look.title = field(order, QStringLiteral("order_no")) + dot() +
                 inr(total.isDouble() ? total.toDouble() : 0.0);
    look.subtitle = field(order, QStringLiteral("store")) + dot() +
                    field(order, QStringLiteral("customer")) + dot() +
                    field(order, QStringLiteral("at"));
    look.end = RowLook::End::Lines;
    const QString status = statusKey(field(order, QStringLiteral("status")));
    look.endTop = status.isEmpty() ? QString() : t(status);
    const QString payment = field(order, QStringLiteral("payment"));
    look.endBottom = payment;
    look.endBottomColor = payment == QLatin1String("paid") ? hud::color(HudColor::Green)
                                                           : hud::color(HudColor::Amber);
    return look;
}

RowLook codeLook(const QJsonObject &code)
{
    const bool active = reply::isTrue(code.value(QStringLiteral("active")));
    RowLook look;
    look.icon = QStringLiteral("local_offer");
    look.iconColor = active ? hud::color(HudColor::Green) : hud::palette().muted;
    look.title =
        (reply::isTrue(code.value(QStringLiteral("special"))) ? QStringLiteral("⭐ ") : QString()) +
        field(code, QStringLiteral("code")) + dot() + codeValue(code);
    look.subtitle = field(code, QStringLiteral("store")) + dot() + t(QStringLiteral("used")) +
                    QStringLiteral(" ") + field(code, QStringLiteral("used"));
    const QJsonValue validTo = code.value(QStringLiteral("valid_to"));
    if (!validTo.isUndefined() && !validTo.isNull()) {
        look.subtitle += dot() + t(QStringLiteral("until")) + QStringLiteral(" ") +
                         field(code, QStringLiteral("valid_to"));
    }
    look.end = RowLook::End::Switch;
    look.on = active;
    return look;
}

QWidget *storesView(const QJsonObject &reply, Reload reload)
{
    auto *view =
        new RowList(QStringLiteral("admin-store-list"), list(reply, QStringLiteral("stores")),
                    &storeLook, {}, QStringLiteral("Stores"));
    view->setAct([view, reload](const QJsonObject &store, QPoint) {
        const QString name = field(store, QStringLiteral("name"));
        const bool turnOn = !storeLook(store).on;
        startConfirmThenAct(
            view,
            t(turnOn ? QStringLiteral("Activate this store?")
                     : QStringLiteral("Suspend this store?")),
            turnOn ? name
                   : name + QStringLiteral(" — ") +
                         t(QStringLiteral("its shop and courses close for customers until you "
                                          "activate it again.")),
            post(QStringLiteral("/stores/") + segment(field(store, QStringLiteral("slug"))),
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

QWidget *ordersView(const QJsonObject &reply, Reload)
{
    const QList<QJsonObject> orders = list(reply, QStringLiteral("orders"));
    if (orders.isEmpty()) {
        return emptyView(QStringLiteral("receipt_long"), QStringLiteral("No orders yet."));
    }
    return new RowList(QStringLiteral("admin-order-list"), orders, &orderLook, {},
                       QStringLiteral("Orders"));
}

QWidget *ordersTab()
{
    return new Loaded(QStringLiteral("/orders?limit=60"), &ordersView);
}

QWidget *codesView(const QJsonObject &reply, Reload reload)
{
    const QList<QJsonObject> codes = list(reply, QStringLiteral("coupons"));
    if (codes.isEmpty()) {
        return emptyView(QStringLiteral("local_offer"), QStringLiteral("No coupon codes yet."));
    }
    auto *view = new RowList(QStringLiteral("admin-code-list"), codes, &codeLook, {},
                             QStringLiteral("Codes"));
    view->setAct([view, reload](const QJsonObject &code, QPoint) {
        const bool turnOn = !codeLook(code).on;
        startConfirmThenAct(
            view,
            t(turnOn ? QStringLiteral("Switch this code on?")
                     : QStringLiteral("Switch this code off?")),
            field(code, QStringLiteral("code")) + QStringLiteral(" — ") +
                field(code, QStringLiteral("store")),
            post(QStringLiteral("/coupons/") + segment(field(code, QStringLiteral("slug"))) +
                     QStringLiteral("/") + segment(field(code, QStringLiteral("id"))),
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
