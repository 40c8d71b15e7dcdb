/*
 * Keeps a local folder of JSON content files up to date with a manifest on the platform server.
 * refreshKeltoContent runs refresh through one process-wide SharedTask. refresh downloads the
 * manifest and asks keltoContentToFetch which entries to take: entries with safe names, a version
 * above both the own build and the stored version, and a min_build the own build meets. Each file
 * is then downloaded, checked for its declared size and for valid JSON, and written atomically.
 * Its version goes into preferences right after it is written. keltoContentVersion is raised once
 * when anything was replaced. g_generation lets resetKeltoContentForTest cut off a run that is
 * still in flight.
 */
#include "kelto_content.h"

#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/config.h"
#include "platform/http_client.h"
#include "platform/platform_dirs.h"
#include "platform/preferences.h"
#include "platform/reply_reader.h"
#include "platform/services.h"
#include "platform/shared_task.h"

#include <QDir>
#include <QUrl>
#include <chrono>

namespace {

using namespace std::chrono_literals;

// Preferences key holding a JSON object that maps each file name to the version last written.
const QString kVersionsKey = QStringLiteral("kelto.content.versions");
const QString kContentPath = QStringLiteral("/static/app-content/hub");
constexpr std::chrono::milliseconds kManifestTimeout = 20s;
constexpr std::chrono::milliseconds kFileTimeout = 90s;

SharedTask<int> &run()
{
    static SharedTask<int> instance;
    return instance;
}

// Bumped by the test reset, so a run of an earlier test cannot raise the version later.
int g_generation = 0;

// A missing or non-integer value counts as 0.
qint64 numberOr0(const QJsonObject &object, const QString &key)
{
    return reply::numberInteger(object.value(key)).value_or(0);
}

// A local name must stay inside the content folder: nothing absolute, no "..", no drive.
bool staysInside(const QString &name)
{
    // Rejects names like "/x", "\x" and "c:x"; refusing any ':' also rules out drive letters.
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\') || name.contains(u':') ||
        QDir::isAbsolutePath(name)) {
        return false;
    }
    // Backslashes are normalised first, so "a\..\b" is caught. Only a whole ".." segment is
    // refused, so "a..b" passes.
    const QStringList segments = QString(name).replace(u'\\', u'/').split(u'/');
    return !segments.contains(QStringLiteral(".."));
}

void saveVersions(const QJsonObject &versions)
{
    // The whole map is rewritten on each save.
    services::prefs().setText(kVersionsKey, reply::compact(versions));
}

QUrl manifestUrl()
{
    // The minute stamp gets past caches; it changes once a minute.
    const qint64 minutes = services::clock().now().toSecsSinceEpoch() / 60;
    QUrl url(platformBaseUrl() + kContentPath + QStringLiteral("/manifest.json"));
    url.setQuery(QStringLiteral("t=%1").arg(minutes));
    return url;
}

// Fetches one file and puts it in place; false leaves the old copy and version untouched.
QCoro::Task<bool> replaceFile(QString name, QJsonObject description, QString folder)
{
    const QJsonValue path = description.value(QStringLiteral("path"));
    const std::optional<qint64> bytes =
        reply::numberInteger(description.value(QStringLiteral("bytes")));
    // Needs a non-empty string path and a non-negative integer size, or nothing is fetched.
    if (!path.isString() || path.toString().isEmpty() || !bytes || *bytes < 0) {
        co_return false;
    }
    HttpRequest request;
    request.url = QUrl(platformBaseUrl() + kContentPath + u'/' + path.toString());
    request.timeout = kFileTimeout;
    // The cap is one byte above the declared size, and the check below accepts only a body of
    // exactly that size.
    request.maxBodyBytes = *bytes + 1; // anything longer is wrong anyway
    const HttpResponse response = co_await services::http().send(request);
    if (!response.isOk() || response.body.size() != *bytes) {
        co_return false;
    }
    // Content must decode as UTF-8 and parse as JSON before it replaces anything.
    const std::optional<QString> text = reply::decodeUtf8(response.body);
    if (!text || !reply::parseJson(*text)) {
        co_return false;
    }
    // Written aside and renamed over the old copy: readers never see half a file.
    co_return writeFileAtomically(folder + u'/' + name, text->toUtf8());
}

QCoro::Task<int> refresh()
{
    // Captured before the first await, so a reset during any await is noticed afterwards.
    const int generation = g_generation;
    HttpRequest request;
    request.url = manifestUrl();
    request.timeout = kManifestTimeout;
    const HttpResponse response = co_await services::http().send(request);
    if (!response.isOk()) {
        co_return 0;
    }
    const std::optional<QJsonValue> manifest = reply::readJson(response.body);
    if (!manifest || !manifest->isObject()) {
        co_return 0;
    }
    const QJsonObject files =
        reply::objectOrEmpty(manifest->toObject().value(QStringLiteral("files")));
    // Stored versions are loaded once and updated in memory as files land.
    QJsonObject versions = keltoContentVersions();
    const QString folder = keltoContentDir();

    int replaced = 0;
    const QStringList names = keltoContentToFetch(manifest->toObject(), versions);
    for (const QString &name : names) {
        const QJsonObject description = files.value(name).toObject();
        // A failed file is skipped without touching its version, so the next refresh lists it
        // again; the other files are still tried.
        if (!co_await replaceFile(name, description, folder)) {
            continue;
        }
        // Checked after each download; a reset since the start ends the run without recording that
        // file or raising the counter.
        if (generation != g_generation) {
            co_return replaced;
        }
        versions.insert(name, numberOr0(description, QStringLiteral("v")));
        // Saved after every file, so the progress survives a later failure or an abort.
        saveVersions(versions);
        ++replaced;
    }
    // Raised once per run, however many files were replaced.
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
        // Example with own build 500: v 510, stored 505 and min_build 490 is fetched; stored 510
        // or min_build 520 skips it. A missing v is 0 and is never fetched.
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
    const std::optional<QString> text = services::prefs().text(kVersionsKey);
    if (!text) {
        return {};
    }
    // A stored text that is not a JSON object yields an empty map, so every file counts as stored
    // version 0.
    return reply::objectOrEmpty(reply::parseJson(*text).value_or(QJsonValue()));
}

void resetKeltoContentForTest()
{
    // The task is reset and the generation bumped before the counter is zeroed, so an older run
    // can neither save versions nor raise the counter afterwards.
    run().reset();
    ++g_generation;
    keltoContentVersion().set(0);
}
