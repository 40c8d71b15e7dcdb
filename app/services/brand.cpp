#include "services/brand.h"

#include "platform/caches.h"
#include "platform/config.h"
#include "platform/fetch.h"
#include "platform/module_state.h"
#include "platform/pref_keys.h"
#include "platform/preferences.h"
#include "platform/readable_text.h"
#include "platform/reply_reader.h"
#include "platform/services.h"
#include "platform/shared_task.h"

#include <QRegularExpression>
#include <QUrl>
#include <chrono>
#include <cmath>

namespace KeltoBrand {
namespace {

constexpr std::chrono::seconds kFetchTimeout{8};
// A design is a few hundred bytes; this leaves room for keys other stores add.
constexpr qint64 kMaxDesignBytes = 256 * 1024;
// A plate shows two lines at most; beyond this a name only costs layout time.
constexpr int kMaxNameLength = 200;

// Outside values are held to what a plate can sensibly draw, so an absurd number costs
// nothing: a 1e9 text size would otherwise ask the font engine for a giant glyph.
constexpr qreal kMinSize = 0.25;
constexpr qreal kMaxSize = 6;
constexpr qreal kMaxRadius = 200;

const QString kStore = QStringLiteral("root");

struct StoreState
{
    SharedTask<void> loading;
    QString store;
    std::optional<QFuture<bool>> fetching;
};

StoreState &state()
{
    static StoreState instance;
    return instance;
}

// Bumped by the test reset, so a fetch of an earlier run cannot write into the next one.
int g_generation = 0;

void applyCached()
{
    const auto cached = services::caches().text(prefkeys::brandCachePrefix + state().store);
    if (!cached) {
        return;
    }
    // A cache that does not decode to an object is ignored; the fetch may still replace it.
    if (const auto value = reply::parseJson(*cached); value && value->isObject()) {
        design().set(value->toObject());
    }
}

QCoro::Task<> run()
{
    state().store = kStore;
    applyCached();
    co_await refresh();
}

QCoro::Task<bool> fetchDesign()
{
    const int generation = g_generation;
    QUrl url(platformBaseUrl() + QStringLiteral("/api/v1/design"));
    const QString store = state().store.isEmpty() ? kStore : state().store;
    url.setQuery(QStringLiteral("store=") + QString::fromLatin1(QUrl::toPercentEncoding(store)));

    fetch::Request request;
    request.url = url;
    request.timeout = kFetchTimeout;
    request.maxBodyBytes = kMaxDesignBytes;
    const fetch::Result reply = co_await fetch::send(request);
    if (generation != g_generation) {
        co_return false;
    }
    // Only the boolean true counts: any other reply keeps the design and the cache we have.
    if (!reply.ok() || !reply::isTrue(reply.object().value(QStringLiteral("ok")))) {
        co_return false;
    }
    const KeltoDesign fresh = reply.object();
    // The same design again would only make every plate lay itself out anew.
    if (design().value() != fresh) {
        design().set(fresh);
    }
    // A full disk only costs the plate at the next start.
    services::caches().setText(prefkeys::brandCachePrefix + store, reply::compact(fresh));
    co_return true;
}

// A JSON number; a value of any other type counts as missing.
std::optional<qreal> numberOf(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble()) {
        return std::nullopt;
    }
    return value.toDouble();
}

// Only the JSON value false turns a feature off.
bool notFalse(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return !(value.isBool() && !value.toBool());
}

int weightOf(qreal value)
{
    // Hundreds with the remainder dropped; anything from 1000 up is the heaviest weight. Bound
    // first, so no cast sees a number past the integer range.
    const int hundreds = int(std::trunc(qBound<qreal>(-1000, value, 10000) / 100));
    return qBound(1, hundreds, 9) * 100;
}

} // namespace

Notifier<std::optional<KeltoDesign>> &design()
{
    static Notifier<std::optional<KeltoDesign>> notifier;
    return notifier;
}

QString store()
{
    return state().store;
}

QFuture<void> load()
{
    return state().loading.start(run);
}

void ensure()
{
    if (!state().loading.started()) {
        load();
    }
}

QCoro::Task<bool> refresh()
{
    // One request at most: a call while one runs shares its result instead of sending again.
    if (!state().fetching || state().fetching->isFinished()) {
        state().fetching = SharedTask<bool>::launch(fetchDesign);
    }
    const QFuture<bool> running = *state().fetching;
    co_return co_await running;
}

QColor colour(const QJsonValue &text, const QColor &fallback)
{
    static const QRegularExpression pattern(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    if (!text.isString()) {
        return fallback;
    }
    const QString value = text.toString();
    // matchView would accept a trailing line break before "$"; the length check refuses it.
    if (value.size() != 7 || !pattern.match(value).hasMatch()) {
        return fallback;
    }
    return QColor::fromRgb(QRgb(0xff000000u | value.mid(1).toUInt(nullptr, 16)));
}

QString nameOf(const KeltoDesign &design)
{
    const QJsonValue value = design.value(QStringLiteral("text"));
    if (!value.isString()) {
        return {};
    }
    const QString name = readableText(value.toString(), kMaxNameLength);
    // A name of blanks alone would draw an empty plate.
    return name.trimmed().isEmpty() ? QString() : name;
}

std::optional<KeltoPlate> plateOf(const KeltoDesign &design)
{
    const QJsonValue plateValue = design.value(QStringLiteral("plate"));
    if (!plateValue.isObject() || !notFalse(design, QStringLiteral("on"))) {
        return std::nullopt;
    }
    const QJsonObject p = plateValue.toObject();
    KeltoPlate plate;
    if (const auto size = numberOf(p, QStringLiteral("size"))) {
        plate.size = qBound(kMinSize, *size, kMaxSize);
    }
    if (const auto weight = numberOf(p, QStringLiteral("weight"))) {
        plate.weight = weightOf(*weight);
    }
    if (const auto radius = numberOf(p, QStringLiteral("radius"))) {
        plate.radius = qBound<qreal>(0, *radius, kMaxRadius);
    }
    if (const auto split = numberOf(p, QStringLiteral("split"))) {
        plate.split = qBound<qreal>(0, *split, 100) / 100;
    }
    plate.stripe = notFalse(p, QStringLiteral("stripe"));
    plate.emboss = notFalse(p, QStringLiteral("emboss"));
    plate.shadow = notFalse(p, QStringLiteral("shadow"));
    const QJsonValue font = p.value(QStringLiteral("font"));
    plate.serif =
        font == QJsonValue(QStringLiteral("serif")) || font == QJsonValue(QStringLiteral("slab"));
    // The design's own defaults: the platform's red sign with a yellow and green stripe.
    plate.top = colour(p.value(QStringLiteral("bg1")), QColor(0xF2, 0x14, 0x1F));
    plate.bottom = colour(p.value(QStringLiteral("bg2")), QColor(0xD5, 0x0C, 0x17));
    plate.text = colour(p.value(QStringLiteral("color")), QColor(Qt::white));
    plate.stripeLeft = colour(p.value(QStringLiteral("stripe1")), QColor(0xFA, 0xCC, 0x15));
    plate.stripeRight = colour(p.value(QStringLiteral("stripe2")), QColor(0x22, 0xC5, 0x5E));
    return plate;
}

void resetForTest()
{
    state() = StoreState{};
    ++g_generation;
    design().set(std::nullopt);
}

namespace {
const moduleState::ResetRegistration kReset{&resetForTest};
}

} // namespace KeltoBrand
