// The App access tab: discounts and free access for customers of the course store.
#include "kit/expandable_block.h"
#include "kit/hud_button.h"
#include "kit/kit_text.h"
#include "kit/labels.h"
#include "kit/palette.h"
#include "kit/retranslate.h"
#include "kit/theme.h"
#include "pages/console/blocks.h"
#include "pages/console/grant_dialog.h"
#include "pages/console/rules.h"
#include "pages/console/tabs.h"
#include "platform/i18n.h"
#include "platform/readable_text.h"
#include "platform/reply_reader.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QVBoxLayout>

namespace admin {

namespace {

// Card for one found customer: the name, a contact line, one line per app in its "apps" object,
// and a button that starts giving access. The contact line joins e-mail and phone, skipping empty
// ones; with neither, no contact label is added.
QWidget *customerCard(const QJsonObject &customer, const QJsonObject &apps, const Reload &reload)
{
    QFrame *card = hud::cardFrame(QStringLiteral("admin-customer"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(2);
    QString name = textOf(customer, QStringLiteral("name"));
    column->addWidget(hud::liveLabel(
        HudText::SmallTitle, [name] { return name; }, QStringLiteral("admin-customer-name")));
    QStringList reach;
    for (const QString &key : {QStringLiteral("email"), QStringLiteral("phone")}) {
        const QString value = textOf(customer, key);
        if (!value.isEmpty()) {
            reach.append(value);
        }
    }
    if (!reach.isEmpty()) {
        QString contact = reach.join(partSeparator());
        column->addWidget(hud::liveLabel(
            HudText::BodySmall, [contact] { return contact; },
            QStringLiteral("admin-customer-contact")));
    }
    column->addSpacing(6);
    // A missing or non-object "apps" reads as empty, and the card then lists no app lines.
    const QJsonObject access = reply::objectOrEmpty(customer.value(QStringLiteral("apps")));
    for (auto it = access.constBegin(); it != access.constEnd(); ++it) {
        const QString app = it.key();
        const QJsonObject entry = reply::objectOrEmpty(it.value());
        column->addWidget(hud::liveLabel(
            HudText::BodySmall,
            [apps, app, entry] {
                return appName(apps, app) + QStringLiteral(": ") + accessStatus(entry);
            },
            QStringLiteral("admin-customer-app")));
    }
    column->addSpacing(8);
    auto *give = hud::filledButton({}, QStringLiteral("card_giftcard"));
    give->setObjectName(QStringLiteral("admin-give-access"));
    // The customer's name is added to the accessible name so screen readers can tell the buttons
    // of different cards apart.
    retranslate::bind(give, [give, name] {
        hud::setButtonText(give, t(QStringLiteral("Give discount / free access")));
        give->setAccessibleName(t(QStringLiteral("Give discount / free access")) +
                                QStringLiteral(": ") + name);
    });
    // The card is the context of both the click and the task. Customer, apps and reload are copied
    // in because the card outlives this function.
    QObject::connect(give, &QPushButton::clicked, card, [card, customer, apps, reload] {
        QCoro::connect(giveAccess(card, customer, apps, reload), card, [] {});
    });
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(give);
    buttonRow->addStretch(1);
    column->addLayout(buttonRow);
    return card;
}

// Row for one running grant: who and which app, its subtitle, and a red Stop button that confirms
// before posting the revoke.
QWidget *grantCard(const QJsonObject &grant, const QJsonObject &apps, const Reload &reload)
{
    QFrame *card = hud::cardFrame(QStringLiteral("admin-grant-row"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 4, 8, 4);
    const QJsonObject customer = reply::objectOrEmpty(grant.value(QStringLiteral("customer")));
    const QString who = textOf(customer, QStringLiteral("name"));
    const QString app = textOf(grant, QStringLiteral("app"));
    // Shared by the row title and the button's accessible name, so both read the same.
    const auto title = [who, apps, app] {
        return who + partSeparator() + appName(apps, app);
    };
    auto *stop = hud::textButton({});
    stop->setObjectName(QStringLiteral("admin-grant-stop"));
    stop->setStyleSheet(QStringLiteral("color: %1;").arg(stateRed().name()));
    retranslate::bind(stop, [stop, title] {
        hud::setButtonText(stop, t(QStringLiteral("Stop")));
        stop->setAccessibleName(t(QStringLiteral("Stop")) + QStringLiteral(": ") + title());
    });
    // The grant's id sits between the fixed parts, e.g. id 42 gives "/app-access/grant/42/revoke".
    const QString path = QStringLiteral("/app-access/grant/") +
                         segment(textOf(grant, QStringLiteral("id"))) + QStringLiteral("/revoke");
    QObject::connect(stop, &QPushButton::clicked, card, [card, path, reload] {
        // The post is prepared now and sent only after confirmation, after which reload reads the
        // tab again.
        startConfirmThenAct(card, t(QStringLiteral("Stop this now?")),
                            t(QStringLiteral("It ends at once. No reason is needed.")),
                            post(path, {}), reload, t(QStringLiteral("Stopped")));
    });
    column->addWidget(listRow(
        nullptr, title, [grant] { return grantSubtitle(grant); }, stop, 1, 4));
    return card;
}

// Collapsible list of which course level opens which app, one row per level in reply order.
QWidget *levelsBlock(const QList<QJsonObject> &levels, const QJsonObject &apps)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("admin-levels"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    for (const QJsonObject &level : levels) {
        const QString course = textOf(level, QStringLiteral("course"));
        const QString app = textOf(level, QStringLiteral("app"));
        column->addWidget(listRow(
            nullptr,
            [course, apps, app] { return t(course) + QStringLiteral(" → ") + appName(apps, app); },
            [level] { return levelSubtitle(level); }, nullptr, 2, 6));
    }
    auto *block = new ExpandableBlock(
        [] { return QStringLiteral("🎓 ") + t(QStringLiteral("What each course level opens")); },
        body);
    block->setObjectName(QStringLiteral("admin-levels-block"));
    return block;
}

} // namespace

// Blocks stack in a fixed order: the search hint or the customers found, running grants, paying
// subscribers, then the levels. A list with no entries shows a one-line placeholder instead.
QWidget *appAccessView(const QJsonObject &reply, const Reload &reload, const QString &query)
{
    const QJsonObject apps = reply::objectOrEmpty(reply.value(QStringLiteral("apps")));
    QList<QWidget *> blocks;
    // An empty query means no search yet: the hint replaces the customer results, even if the
    // reply carried some.
    if (query.isEmpty()) {
        QLabel *hint = smallText(
            QStringLiteral(
                "Search a customer of the course store to give a discount or free access."),
            QStringLiteral("admin-access-hint"));
        hint->setContentsMargins(0, 0, 0, 12);
        blocks.append(hint);
    } else {
        QList<QWidget *> found;
        for (const QJsonObject &customer : objectsOf(reply, QStringLiteral("customers"))) {
            found.append(customerCard(customer, apps, reload));
        }
        // Reached only for a non-empty query that matched no one.
        if (found.isEmpty()) {
            found.append(
                smallText(QStringLiteral("No customer found."), QStringLiteral("admin-none")));
        }
        blocks.append(
            section([] { return QStringLiteral("🔎 ") + t(QStringLiteral("Customers")); }, found));
    }

    QList<QWidget *> running;
    for (const QJsonObject &grant : objectsOf(reply, QStringLiteral("grants"))) {
        running.append(grantCard(grant, apps, reload));
    }
    if (running.isEmpty()) {
        running.append(smallText(QStringLiteral("None running."), QStringLiteral("admin-none")));
    }
    blocks.append(section(
        [] { return QStringLiteral("🎁 ") + t(QStringLiteral("Discounts and free access")); },
        running));

    QList<QWidget *> paying;
    for (const QJsonObject &subscriber : objectsOf(reply, QStringLiteral("subscribers"))) {
        const QString who =
            textOf(reply::objectOrEmpty(subscriber.value(QStringLiteral("customer"))),
                   QStringLiteral("name"));
        const QString app = textOf(subscriber, QStringLiteral("app"));
        // paid_until is turned into day, month and year once, before the label is built.
        const QString until = dayMonthYear(textOf(subscriber, QStringLiteral("paid_until")));
        paying.append(hud::liveLabel(
            HudText::Body,
            [who, apps, app, until] {
                return who + partSeparator() + appName(apps, app) + partSeparator() +
                       t(QStringLiteral("paid until")) + QStringLiteral(" ") + until;
            },
            QStringLiteral("admin-subscriber")));
    }
    if (paying.isEmpty()) {
        paying.append(smallText(QStringLiteral("None yet."), QStringLiteral("admin-none")));
    }
    blocks.append(section(
        [] { return QStringLiteral("💳 ") + t(QStringLiteral("Paying subscribers")); }, paying));

    blocks.append(levelsBlock(objectsOf(reply, QStringLiteral("levels")), apps));
    QWidget *view = cardList(blocks);
    view->setObjectName(QStringLiteral("admin-app-access"));
    return view;
}

// One loader is made per submitted search text, and the text is captured so that each reply's view
// knows which search it answers.
AppAccessTab::AppAccessTab(QWidget *parent)
    : SearchTab(
          QStringLiteral("admin-access"), QStringLiteral("Customer name, email or phone"),
          [](const QString &query) {
              return new Loaded(appAccessPath(query),
                                [query](const QJsonObject &reply, const Reload &reload) {
                                    return appAccessView(reply, reload, query);
                                });
          },
          parent)
{
}

QWidget *appAccessTab()
{
    return new AppAccessTab;
}

} // namespace admin
