#include "services/places.h"

#include "platform/caches.h"
#include "platform/clock.h"
#include "platform/config.h"
#include "platform/fetch.h"
#include "platform/http_client.h"
#include "platform/link_opener.h"
#include "platform/module_state.h"
#include "platform/pref_keys.h"
#include "platform/preferences.h"
#include "platform/reply_reader.h"
#include "platform/services.h"
#include "platform/shared_task.h"

#include <QJsonArray>
#include <QUrl>
#include <chrono>

namespace KeltoPlaces {
namespace {

constexpr std::chrono::seconds kFetchTimeout{8};
// Fifty items of 2,000-character texts fit well inside this.
constexpr qint64 kMaxPlacementsBytes = 2 * 1024 * 1024;

struct StoreState
{
    SharedTask<void> starting;
};

StoreState &state()
{
    static StoreState instance;
    return instance;
}

// Bumped by the test reset, so a fetch of an earlier run cannot write into the next one.
int g_generation = 0;

void applyCached(const QString &language)
{
    const auto cached = services::caches().text(prefkeys::placesCachePrefix + language);
    if (!cached) {
        return;
    }
    // A cache that does not decode leaves the list as it is (empty at start).
    if (const auto value = reply::parseJson(*cached)) {
        items().set(list(*value));
    }
}

// The ids closed today. Records of other days are dropped from the store, so it does not grow
// with every item ever closed.
QSet<QString> closedToday()
{
    const QString day = today();
    QSet<QString> ids;
    PreferencesStore &prefs = services::prefs();
    const QStringList keys = prefs.keys();
    for (const QString &key : keys) {
        if (!key.startsWith(prefkeys::placesClosedPrefix)) {
            continue;
        }
        if (prefs.text(key) == day) {
            ids.insert(key.mid(prefkeys::placesClosedPrefix.size()));
        } else {
            prefs.remove(key);
        }
    }
    return ids;
}

// Any JSON value as JSON text (a text keeps its quotes, a missing value is null).
QString jsonEncoded(const QJsonValue &value)
{
    const QString wrapped = reply::compact(QJsonArray{value.isUndefined() ? QJsonValue() : value});
    return wrapped.mid(1, wrapped.size() - 2);
}

QCoro::Task<> run()
{
    const QString language = storedLanguage();
    applyCached(language);
    closed().set(closedToday());
    co_await refresh(language);
}

} // namespace

Notifier<QList<KeltoPlace>> &items()
{
    static Notifier<QList<KeltoPlace>> notifier;
    return notifier;
}

Notifier<QSet<QString>> &closed()
{
    static Notifier<QSet<QString>> notifier;
    return notifier;
}

QFuture<void> start()
{
    return state().starting.start(run);
}

QCoro::Task<bool> refresh(const QString &language)
{
    const int generation = g_generation;
    QUrl url(platformBaseUrl() + QStringLiteral("/api/v1/apps/placements"));
    // Encoded by hand: every reserved character of the language code stays inside its value.
    url.setQuery(QStringLiteral("app=hub&lang=") +
                 QString::fromLatin1(QUrl::toPercentEncoding(language)));

    fetch::Request request;
    request.url = url;
    request.timeout = kFetchTimeout;
    request.maxBodyBytes = kMaxPlacementsBytes;
    const fetch::Result reply = co_await fetch::send(request);
    if (generation != g_generation || !reply.ok()) {
        co_return false;
    }
    const QJsonObject object = reply.object();
    // Only the boolean true counts; the text "true" is not a good reply.
    if (!reply::isTrue(object.value(QStringLiteral("ok")))) {
        co_return false;
    }
    const QJsonValue received = object.value(QStringLiteral("items"));
    QList<KeltoPlace> fresh = list(received);
    // The same list again would only make every view rebuild (and flicker) for nothing.
    if (fresh != items().value()) {
        items().set(std::move(fresh));
    }
    // The next start shows this list at once. A full disk only costs that.
    services::caches().setText(prefkeys::placesCachePrefix + language, jsonEncoded(received));
    co_return true;
}

QList<KeltoPlace> list(const QJsonValue &value)
{
    QList<KeltoPlace> result;
    const QJsonArray elements = reply::listOrEmpty(value);
    for (const auto &element : elements) {
        if (element.isObject()) {
            result.append(element.toObject());
        }
    }
    return result;
}

void close(const QString &id)
{
    QSet<QString> ids = closed().value();
    ids.insert(id);
    closed().set(std::move(ids));
    // Failing to remember only means the item comes back at the next start.
    services::prefs().setText(prefkeys::placesClosedPrefix + id, today());
}

void open(const QString &link)
{
    const QUrl url(link.trimmed());
    if (LinkOpener::isOpenable(url)) {
        services::links().open(url);
    }
}

QString today()
{
    return todayInIndia(services::clock().now()).toString(QStringLiteral("yyyy-MM-dd"));
}

QString storedLanguage()
{
    const auto stored = services::prefs().text(prefkeys::language);
    return stored ? *stored : QStringLiteral("en");
}

QString text(const KeltoPlace &item, const QString &key)
{
    return rawText(item, key).trimmed();
}

QString rawText(const KeltoPlace &item, const QString &key)
{
    return reply::optionalText(item, key);
}

void resetForTest()
{
    state() = StoreState{};
    ++g_generation;
    items().set({});
    closed().set({});
}

namespace {
const moduleState::ResetRegistration kReset{&resetForTest};
}

} // namespace KeltoPlaces
