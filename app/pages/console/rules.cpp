#include "pages/console/rules.h"

#include "pages/console/blocks.h"
#include "platform/i18n.h"
#include "platform/readable_text.h"
#include "platform/reply_reader.h"

#include <QUrlQuery>
#include <cmath>

namespace admin {

namespace {

// Counts far beyond anything a platform holds count as missing.
constexpr qint64 kMaxCount = 1'000'000'000'000LL;

QJsonObject group(const QJsonObject &overview, const QString &name)
{
    const QJsonValue value = overview.value(name);
    if (!value.isObject()) {
        throw BadReply();
    }
    return value.toObject();
}

qint64 count(const QJsonObject &object, const QString &name)
{
    return reply::numberIntegerWithin(object.value(name), -kMaxCount, kMaxCount).value_or(0);
}

double amount(const QJsonObject &object, const QString &name)
{
    return numberField(object, name).value_or(0.0);
}

} // namespace

std::optional<double> numberField(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

QString field(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull()) {
        return {};
    }
    return readableText(reply::textForm(value), 200);
}

QList<OverviewSection> overviewSections(const QJsonObject &overview)
{
    const QJsonObject sales = group(overview, QStringLiteral("sales"));
    const QJsonObject waiting = group(overview, QStringLiteral("waiting"));
    const QJsonObject people = group(overview, QStringLiteral("people"));
    const QJsonObject stores = group(overview, QStringLiteral("stores"));
    const QJsonObject server = group(overview, QStringLiteral("server"));

    OverviewSection salesSection{QStringLiteral("💰 "), QStringLiteral("Sales"), {}};
    salesSection.cards = {
        {QStringLiteral("Orders today"),
         field(sales, QStringLiteral("orders_today")),
         QStringLiteral("today"),
         inr(amount(sales, QStringLiteral("amount_today"))),
         {}},
        {QStringLiteral("Orders, last 7 days"),
         field(sales, QStringLiteral("orders_7d")),
         QStringLiteral("date_range"),
         inr(amount(sales, QStringLiteral("amount_7d"))),
         {}},
        {QStringLiteral("New customers, 7 days"),
         field(sales, QStringLiteral("new_customers_7d")),
         QStringLiteral("person_add"),
         {},
         {}},
        {QStringLiteral("Course enrolments, 7 days"),
         field(sales, QStringLiteral("enrolments_7d")),
         QStringLiteral("school"),
         {},
         {}},
    };

    OverviewSection waitingSection{QStringLiteral("⏳ "), QStringLiteral("Waiting for you"), {}};
    OverviewCard approve{QStringLiteral("Members to approve"),
                         field(waiting, QStringLiteral("pending_approval")),
                         QStringLiteral("how_to_reg"),
                         {},
                         {}};
    if (count(waiting, QStringLiteral("pending_approval")) >= 1) {
        approve.accent = Accent::Amber;
    }
    waitingSection.cards = {
        approve,
        {QStringLiteral("Messages held in the Outbox"),
         field(waiting, QStringLiteral("outbox_held")),
         QStringLiteral("outbox"),
         {},
         {}},
        {QStringLiteral("Open support tickets"),
         field(waiting, QStringLiteral("tickets_open")),
         QStringLiteral("support_agent"),
         {},
         {}},
        {QStringLiteral("New feedback"),
         field(waiting, QStringLiteral("feedback_new")),
         QStringLiteral("rate_review"),
         {},
         {}},
    };

    OverviewSection peopleSection{QStringLiteral("👥 "), QStringLiteral("People & stores"), {}};
    OverviewCard locked{QStringLiteral("Locked after wrong passwords"),
                        field(people, QStringLiteral("locked")),
                        QStringLiteral("lock_clock"),
                        {},
                        {}};
    if (count(people, QStringLiteral("locked")) >= 1) {
        locked.accent = Accent::Red;
    }
    peopleSection.cards = {
        {QStringLiteral("Accounts"), field(people, QStringLiteral("users")),
         QStringLiteral("people"),
         QStringLiteral("+") + field(people, QStringLiteral("new_7d")) + QStringLiteral(" "),
         QStringLiteral("in 7 days")},
        locked,
        {QStringLiteral("Active stores"),
         field(stores, QStringLiteral("active")),
         QStringLiteral("storefront"),
         {},
         {}},
        {QStringLiteral("Suspended stores"),
         field(stores, QStringLiteral("suspended")),
         QStringLiteral("block"),
         {},
         {}},
    };

    OverviewSection serverSection{QStringLiteral("🖥️ "), QStringLiteral("Server"), {}};
    const QJsonValue disk = server.value(QStringLiteral("disk"));
    if (disk.isObject()) {
        const QJsonObject d = disk.toObject();
        OverviewCard free{
            QStringLiteral("Disk free"),
            field(d, QStringLiteral("free_gb")) + QStringLiteral(" GB"), QStringLiteral("storage"),
            field(d, QStringLiteral("used_pct")) + QStringLiteral("% "), QStringLiteral("used")};
        if (count(d, QStringLiteral("used_pct")) >= 85) {
            free.accent = Accent::Red;
        }
        serverSection.cards.append(free);
    }
    serverSection.cards.append({QStringLiteral("Data size"),
                                field(server, QStringLiteral("data_mb")) + QStringLiteral(" MB"),
                                QStringLiteral("dataset"),
                                {},
                                {}});
    serverSection.cards.append(
        {QStringLiteral("Running since restart"),
         field(server, QStringLiteral("app_uptime_h")) + QStringLiteral(" h"),
         QStringLiteral("timer"),
         {},
         {}});
    if (server.contains(QStringLiteral("load_1m"))) {
        serverSection.cards.append({QStringLiteral("Server load"),
                                    field(server, QStringLiteral("load_1m")),
                                    QStringLiteral("speed"),
                                    {},
                                    {}});
    }
    return {salesSection, waitingSection, peopleSection, serverSection};
}

QString asOfText(const QJsonObject &reply)
{
    return field(reply, QStringLiteral("as_of"));
}

QString searchPath(const QString &path, const QString &query)
{
    // Spaces become "+"; "+" itself and the other delimiters are percent-encoded first.
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(query.trimmed(), " "));
    encoded.replace(QLatin1Char(' '), QLatin1Char('+'));
    return path + QStringLiteral("?q=") + encoded;
}

QString usersPath(const QString &query)
{
    return searchPath(QStringLiteral("/users"), query);
}

QStringList accountActions(const QJsonObject &user)
{
    if (reply::isTrue(user.value(QStringLiteral("is_me")))) {
        return {};
    }
    const bool active = reply::isTrue(user.value(QStringLiteral("active")));
    const qint64 failed = count(user, QStringLiteral("failed_logins"));
    QStringList actions;
    if (reply::isTrue(user.value(QStringLiteral("locked"))) || failed > 0) {
        actions.append(QStringLiteral("unlock"));
    }
    if (!active) {
        actions.append(QStringLiteral("activate"));
    }
    if (active && user.value(QStringLiteral("role")).toString() != QLatin1String("admin")) {
        actions.append(QStringLiteral("deactivate"));
    }
    return actions;
}

QString accountActionLabel(const QString &action)
{
    if (action == QLatin1String("unlock")) {
        return QStringLiteral("Unlock sign-in");
    }
    if (action == QLatin1String("activate")) {
        return QStringLiteral("Activate account");
    }
    return QStringLiteral("Deactivate account");
}

QString accountSubtitle(const QJsonObject &user)
{
    const QString dot = QStringLiteral(" · ");
    QString lastLogin = field(user, QStringLiteral("last_login"));
    if (lastLogin.isEmpty()) {
        lastLogin = QStringLiteral("—");
    }
    QString text = field(user, QStringLiteral("role")) + dot +
                   field(user, QStringLiteral("approval")) + dot +
                   t(QStringLiteral("last sign-in")) + QStringLiteral(" ") + lastLogin;
    if (reply::isTrue(user.value(QStringLiteral("locked")))) {
        text += QStringLiteral(" · 🔒 ") + t(QStringLiteral("locked"));
    }
    const qint64 failed = count(user, QStringLiteral("failed_logins"));
    if (failed > 0) {
        text += dot + QString::number(failed) + QStringLiteral(" ") +
                t(QStringLiteral("wrong passwords"));
    }
    return text;
}

bool isRootStore(const QJsonObject &store)
{
    return store.value(QStringLiteral("slug")).toString() == QLatin1String("root") ||
           store.value(QStringLiteral("kind")).toString() == QLatin1String("root");
}

QString statusKey(const QString &status)
{
    if (status.isEmpty()) {
        return {};
    }
    return status.left(1).toUpper() + status.mid(1);
}

QString codeValue(const QJsonObject &code)
{
    const double number = amount(code, QStringLiteral("value"));
    if (code.value(QStringLiteral("type")).toString() == QLatin1String("pct")) {
        // A percentage past any count the console shows reads as 0: the cast to an integer
        // must never see a number beyond its range.
        const double rounded = std::round(number);
        const bool sensible = std::isfinite(rounded) && std::fabs(rounded) <= double(kMaxCount);
        return QString::number(sensible ? static_cast<qint64>(rounded) : 0) + QStringLiteral("%");
    }
    return inr(number);
}

} // namespace admin
