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

// A server text of a list of texts ("starter", a level-2 track) as it arrives.
QStringList texts(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &entry : reply::listOrEmpty(value)) {
        out.append(readableText(reply::textForm(entry), 200));
    }
    return out;
}

QWidget *customerCard(const QJsonObject &customer, const QJsonObject &apps, const Reload &reload)
{
    QFrame *card = hud::cardFrame(QStringLiteral("admin-customer"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(2);
    const QString name = field(customer, QStringLiteral("name"));
    column->addWidget(hud::liveLabel(
        HudText::SmallTitle, [name] { return name; }, QStringLiteral("admin-customer-name")));
    QStringList reach;
    for (const QString &key : {QStringLiteral("email"), QStringLiteral("phone")}) {
        const QString value = field(customer, key);
        if (!value.isEmpty()) {
            reach.append(value);
        }
    }
    if (!reach.isEmpty()) {
        const QString contact = reach.join(dot());
        column->addWidget(hud::liveLabel(
            HudText::BodySmall, [contact] { return contact; },
            QStringLiteral("admin-customer-contact")));
    }
    column->addSpacing(6);
    const QJsonObject access = reply::objectOrEmpty(customer.value(QStringLiteral("apps")));
    for (auto it = access.constBegin(); it != access.constEnd(); ++it) {
        const QString app = it.key();
        const QJsonObject entry = reply::objectOrEmpty(it.value());
        column->addWidget(hud::liveLabel(
            HudText::BodySmall,
            [apps, app, entry] {
                return appName(apps, app) + QStringLiteral(": ") + status(entry);
            },
            QStringLiteral("admin-customer-app")));
    }
    column->addSpacing(8);
    auto *give = hud::filledButton({}, QStringLiteral("card_giftcard"));
    give->setObjectName(QStringLiteral("admin-give-access"));
    retranslate::bind(give, [give, name] {
        hud::setButtonText(give, t(QStringLiteral("Give discount / free access")));
        give->setAccessibleName(t(QStringLiteral("Give discount / free access")) +
                                QStringLiteral(": ") + name);
    });
    QObject::connect(give, &QPushButton::clicked, card, [card, customer, apps, reload] {
        QCoro::connect(giveAccess(card, customer, apps, reload), card, [] {});
    });
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(give);
    buttonRow->addStretch(1);
    column->addLayout(buttonRow);
    return card;
}

QWidget *grantCard(const QJsonObject &grant, const QJsonObject &apps, const Reload &reload)
{
    QFrame *card = hud::cardFrame(QStringLiteral("admin-grant-row"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 4, 8, 4);
    const QJsonObject customer = reply::objectOrEmpty(grant.value(QStringLiteral("customer")));
    const QString who = field(customer, QStringLiteral("name"));
    const QString app = field(grant, QStringLiteral("app"));
    const auto title = [who, apps, app] {
        return who + dot() + appName(apps, app);
    };
    auto *stop = hud::textButton({});
    stop->setObjectName(QStringLiteral("admin-grant-stop"));
    stop->setStyleSheet(QStringLiteral("color: %1;").arg(hud::color(HudColor::Red).name()));
    retranslate::bind(stop, [stop, title] {
        hud::setButtonText(stop, t(QStringLiteral("Stop")));
        stop->setAccessibleName(t(QStringLiteral("Stop")) + QStringLiteral(": ") + title());
    });
    const QString path = QStringLiteral("/app-access/grant/") +
                         segment(field(grant, QStringLiteral("id"))) + QStringLiteral("/revoke");
    QObject::connect(stop, &QPushButton::clicked, card, [card, path, reload] {
        startConfirmThenAct(card, t(QStringLiteral("Stop this now?")),
                            t(QStringLiteral("It ends at once. No reason is needed.")),
                            post(path, {}), reload, t(QStringLiteral("Stopped")));
    });
    column->addWidget(listRow(
        nullptr, title, [grant] { return grantSubtitle(grant); }, stop, 1, 4));
    return card;
}

QWidget *levelsBlock(const QList<QJsonObject> &levels, const QJsonObject &apps)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("admin-levels"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    for (const QJsonObject &level : levels) {
        const QString course = field(level, QStringLiteral("course"));
        const QString app = field(level, QStringLiteral("app"));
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

QString appName(const QJsonObject &apps, const QString &id)
{
    const QJsonObject app = reply::objectOrEmpty(apps.value(id));
    const QString name = field(app, QStringLiteral("name"));
    return field(app, QStringLiteral("emoji")) + QStringLiteral(" ") +
           t(name.isEmpty() ? readableText(id, 200) : name);
}

QString ddmm(const QString &date)
{
    QStringList parts = date.split(QLatin1Char('-'));
    if (parts.size() != 3) {
        return date;
    }
    std::reverse(parts.begin(), parts.end());
    return parts.join(QLatin1Char('-'));
}

QString end(const QJsonValue &full)
{
    if (full.isUndefined() || full.isNull()) {
        return QStringLiteral("—");
    }
    const QString text = readableText(reply::textForm(full), 200);
    if (text == QLatin1String("open")) {
        return t(QStringLiteral("course (no end)"));
    }
    return ddmm(text);
}

QString status(const QJsonObject &access)
{
    QStringList parts;
    const QJsonValue full = access.value(QStringLiteral("full"));
    if (!full.isUndefined() && !full.isNull()) {
        parts.append(t(QStringLiteral("whole app until")) + QStringLiteral(" ") + end(full));
    } else {
        const QJsonArray features = reply::listOrEmpty(access.value(QStringLiteral("features")));
        if (!features.isEmpty()) {
            parts.append(QString::number(features.size()) + QStringLiteral(" ") +
                         t(QStringLiteral("features")));
        }
    }
    for (const QJsonValue &course : reply::listOrEmpty(access.value(QStringLiteral("courses")))) {
        if (course.isObject()) {
            parts.append(t(QStringLiteral("course")) + QStringLiteral(" ") +
                         t(field(course.toObject(), QStringLiteral("level"))));
        }
    }
    return parts.isEmpty() ? t(QStringLiteral("nothing open")) : parts.join(dot());
}

QString grantSubtitle(const QJsonObject &grant)
{
    const QJsonValue pct = grant.value(QStringLiteral("discount_pct"));
    QString text = pct.isDouble() && pct.toDouble() == 100
                       ? t(QStringLiteral("Free"))
                       : field(grant, QStringLiteral("discount_pct")) + QStringLiteral("% ") +
                             t(QStringLiteral("off"));
    const QString features = field(grant, QStringLiteral("features"));
    if (features != QLatin1String("all")) {
        text += dot() + features;
    }
    text += dot() + ddmm(field(grant, QStringLiteral("starts"))) + QStringLiteral(" → ") +
            ddmm(field(grant, QStringLiteral("ends")));
    if (!reply::isTrue(grant.value(QStringLiteral("active")))) {
        text += QStringLiteral(" (") + t(QStringLiteral("not started")) + QStringLiteral(")");
    }
    const QString note = field(grant, QStringLiteral("note"));
    if (!note.isEmpty()) {
        text += QLatin1Char('\n') + note;
    }
    return text;
}

QString levelSubtitle(const QJsonObject &level)
{
    QStringList tracks;
    const QJsonObject level2 = reply::objectOrEmpty(level.value(QStringLiteral("level2")));
    for (auto it = level2.constBegin(); it != level2.constEnd(); ++it) {
        const QString track = it.key() == QLatin1String("level2") ? t(QStringLiteral("any track"))
                                                                  : readableText(it.key(), 200);
        tracks.append(track + QStringLiteral(": ") + texts(it.value()).join(QStringLiteral(", ")));
    }
    return t(QStringLiteral("Level 1")) + QStringLiteral(": ") +
           texts(level.value(QStringLiteral("starter"))).join(QStringLiteral(", ")) +
           QLatin1Char('\n') + t(QStringLiteral("Level 2")) + QStringLiteral(": ") +
           tracks.join(dot()) + QLatin1Char('\n') + t(QStringLiteral("Full")) +
           QStringLiteral(": ") + t(QStringLiteral("whole app"));
}

QString appAccessPath(const QString &query)
{
    return searchPath(QStringLiteral("/app-access"), query);
}

QWidget *appAccessView(const QJsonObject &reply, Reload reload, const QString &query)
{
    const QJsonObject apps = reply::objectOrEmpty(reply.value(QStringLiteral("apps")));
    QList<QWidget *> blocks;
    if (query.isEmpty()) {
        QLabel *hint = smallText(
            QStringLiteral(
                "Search a customer of the course store to give a discount or free access."),
            QStringLiteral("admin-access-hint"));
        hint->setContentsMargins(0, 0, 0, 12);
        blocks.append(hint);
    } else {
        QList<QWidget *> found;
        for (const QJsonObject &customer : list(reply, QStringLiteral("customers"))) {
            found.append(customerCard(customer, apps, reload));
        }
        if (found.isEmpty()) {
            found.append(
                smallText(QStringLiteral("No customer found."), QStringLiteral("admin-none")));
        }
        blocks.append(
            section([] { return QStringLiteral("🔎 ") + t(QStringLiteral("Customers")); }, found));
    }

    QList<QWidget *> running;
    for (const QJsonObject &grant : list(reply, QStringLiteral("grants"))) {
        running.append(grantCard(grant, apps, reload));
    }
    if (running.isEmpty()) {
        running.append(smallText(QStringLiteral("None running."), QStringLiteral("admin-none")));
    }
    blocks.append(section(
        [] { return QStringLiteral("🎁 ") + t(QStringLiteral("Discounts and free access")); },
        running));

    QList<QWidget *> paying;
    for (const QJsonObject &subscriber : list(reply, QStringLiteral("subscribers"))) {
        const QString who =
            field(reply::objectOrEmpty(subscriber.value(QStringLiteral("customer"))),
                  QStringLiteral("name"));
        const QString app = field(subscriber, QStringLiteral("app"));
        const QString until = ddmm(field(subscriber, QStringLiteral("paid_until")));
        paying.append(hud::liveLabel(
            HudText::Body,
            [who, apps, app, until] {
                return who + dot() + appName(apps, app) + dot() + t(QStringLiteral("paid until")) +
                       QStringLiteral(" ") + until;
            },
            QStringLiteral("admin-subscriber")));
    }
    if (paying.isEmpty()) {
        paying.append(smallText(QStringLiteral("None yet."), QStringLiteral("admin-none")));
    }
    blocks.append(section(
        [] { return QStringLiteral("💳 ") + t(QStringLiteral("Paying subscribers")); }, paying));

    blocks.append(levelsBlock(list(reply, QStringLiteral("levels")), apps));
    QWidget *view = cardList(blocks);
    view->setObjectName(QStringLiteral("admin-app-access"));
    return view;
}

AppAccess::AppAccess(QWidget *parent)
    : SearchTab(
          QStringLiteral("admin-access"), QStringLiteral("Customer name, email or phone"),
          [](const QString &query) {
              return new Loaded(appAccessPath(query),
                                [query](const QJsonObject &reply, Reload reload) {
                                    return appAccessView(reply, std::move(reload), query);
                                });
          },
          parent)
{
}

QWidget *appAccessTab()
{
    return new AppAccess;
}

} // namespace admin
