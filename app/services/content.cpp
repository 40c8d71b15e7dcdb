#include "services/content.h"

#include "platform/caches.h"
#include "platform/config.h"
#include "platform/fetch.h"
#include "platform/file_writer.h"
#include "platform/module_state.h"
#include "platform/platform_dirs.h"
#include "platform/pref_keys.h"
#include "platform/preferences.h"
#include "platform/reply_reader.h"
#include "platform/services.h"
#include "platform/shared_task.h"
#include "platform/strict_json.h"

#include <QDir>
#include <QUrl>
#include <chrono>
#include <qcoro/qcorofuture.h>

namespace {

using namespace std::chrono_literals;

const QString kContentPath = QStringLiteral("/static/app-content/hub");
constexpr std::chrono::milliseconds kManifestTimeout = 20s;
constexpr std::chrono::milliseconds kFileTimeout = 90s;
// A content file is a small JSON document; a manifest naming more is not believed.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
constexpr qint64 kMaxManifestBytes = 512 * 1024;

SharedTask<int> &run()
{
    static SharedTask<int> instance;
    return instance;
}

// Bumped by the test reset, so a run of an earlier test cannot raise the version later.
int g_generation = 0;

qint64 numberOr0(const QJsonObject &object, const QString &key)
{
    return reply::numberInteger(object.value(key)).value_or(0);
}

// A local name must stay inside the content folder: nothing absolute, no "..", no drive.
bool staysInside(const QString &name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\') || name.contains(u':') ||
        QDir::isAbsolutePath(name)) {
        return false;
    }
    const QStringList segments = QString(name).replace(u'\\', u'/').split(u'/');
    return !segments.contains(QStringLiteral(".."));
}

void saveVersions(const QJsonObject &versions)
{
    services::caches().setText(prefkeys::contentVersions, reply::compact(versions));
}

QUrl manifestUrl()
{
    return fetch::withMinuteStamp(
        QUrl(platformBaseUrl() + kContentPath + QStringLiteral("/manifest.json")));
}

// Fetches one file and puts it in place; false leaves the old copy and version untouched.
QCoro::Task<bool> replaceFile(QString name, QJsonObject description, QString folder)
{
    const QJsonValue path = description.value(QStringLiteral("path"));
    const std::optional<qint64> bytes =
        reply::numberIntegerWithin(description.value(QStringLiteral("bytes")), 0, kMaxFileBytes);
    if (!path.isString() || path.toString().isEmpty() || !bytes) {
        co_return false;
    }
    fetch::Request request;
    request.url = QUrl(platformBaseUrl() + kContentPath + u'/' + path.toString());
    request.timeout = kFileTimeout;
    request.maxBodyBytes = *bytes + 1; // anything longer is wrong anyway
    request.expect = fetch::Expect::Json;
    const fetch::Result reply = co_await fetch::send(request);
    if (!reply.ok() || reply.body.size() != *bytes || !strictjson::isValid(reply.body)) {
        co_return false;
    }
    // Written aside and renamed over the old copy, off this thread: readers never see half a
    // file, and two hundred files do not hold the window.
    const QString text = reply.text;
    const QFuture<bool> written =
        fileWriter::write(folder + u'/' + name, [text] { return text.toUtf8(); });
    co_return co_await written;
}

QCoro::Task<int> refresh()
{
    const int generation = g_generation;
    fetch::Request request;
    request.url = manifestUrl();
    request.timeout = kManifestTimeout;
    request.maxBodyBytes = kMaxManifestBytes;
    const fetch::Result reply = co_await fetch::send(request);
    if (!reply.ok()) {
        co_return 0;
    }
    const QJsonObject manifest = reply.object();
    const QJsonObject files = reply::objectOrEmpty(manifest.value(QStringLiteral("files")));
    QJsonObject versions = keltoContentVersions();
    const QString folder = keltoContentDir();

    int replaced = 0;
    const QStringList names = keltoContentToFetch(manifest, versions);
    for (const QString &name : names) {
        const QJsonObject description = files.value(name).toObject();
        if (!co_await replaceFile(name, description, folder)) {
            continue;
        }
        if (generation != g_generation) {
            co_return replaced;
        }
        versions.insert(name, numberOr0(description, QStringLiteral("v")));
        saveVersions(versions);
        ++replaced;
    }
    if (replaced > 0 && generation == g_generation) {
        keltoContentVersion().raise();
    }
    co_return replaced;
}

} // namespace

CounterNotifier &keltoContentVersion()
{
    static CounterNotifier version;
    return version;
}

QCoro::Task<int> refreshKeltoContent()
{
    co_return co_await run().await(refresh);
}

QStringList keltoContentToFetch(const QJsonObject &manifest, const QJsonObject &versions)
{
    const qint64 own = ownBuild();
    const QJsonObject files = reply::objectOrEmpty(manifest.value(QStringLiteral("files")));
    QStringList names;
    // A decoded JSON object keeps its members sorted by name, so that is the order of the run.
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        if (!it.value().isObject() || !staysInside(it.key())) {
            continue;
        }
        const QJsonObject description = it.value().toObject();
        const qint64 version = numberOr0(description, QStringLiteral("v"));
        const qint64 stored = reply::integer(versions.value(it.key())).value_or(0);
        const qint64 minBuild = numberOr0(description, QStringLiteral("min_build"));
        if (version > own && version > stored && minBuild <= own) {
            names.append(it.key());
        }
    }
    return names;
}

QString keltoContentDir()
{
    return services::dirs().applicationSupport() + QStringLiteral("/kelto_content");
}

QJsonObject keltoContentVersions()
{
    const std::optional<QString> text = services::caches().text(prefkeys::contentVersions);
    if (!text) {
        return {};
    }
    return reply::objectOrEmpty(reply::parseJson(*text).value_or(QJsonValue()));
}

void resetKeltoContentForTest()
{
    run().reset();
    ++g_generation;
    keltoContentVersion().set(0);
}

namespace {
const moduleState::ResetRegistration kReset{&resetKeltoContentForTest};
}
