/*
 * Builds one update archive for the hub at startup and serves it together with a registry that
 * offers it. addUpdateRoutes has makeArchive zip either a generated sample folder or a folder the
 * developer names, and keep the bytes and SHA-256 in a shared Archive. It then opens a TLS
 * listener and stores the archive's https URL before adding any route. The archive route goes on
 * both the TLS and the plain server, while the registry route rebuilds the hub's "linux" entry
 * from that Archive on every request. Downloads can resume through single byte ranges, guarded by
 * an ETag that is the digest.
 */
#include "replies.h"
#include "routes.h"
#include "sample_data.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// One archive for the run, made at start and served from memory (it is small, or a build
// folder the developer chose).
struct Archive
{
    QString name;
    QByteArray bytes;
    // Lower-case hex SHA-256 of bytes; it is both the ETag and the registry's "sha256".
    QString sha256;
    qint64 build = 0;
    // Empty until addUpdateRoutes knows the TLS port; makeArchive leaves it unset.
    QUrl url;
};

QString makeArchive(const UpdateSettings &settings, Archive &archive)
{
    // Checks for the tool first, so a missing zip gives this message rather than a failed process
    // start.
    if (QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty()) {
        return QStringLiteral("--offer-update needs the zip tool");
    }
    // The staging folder and the zip inside it are removed when this object goes out of scope,
    // which is why the archive is read into memory before returning.
    QTemporaryDir staging;
    if (!staging.isValid()) {
        return QStringLiteral("cannot make a temporary folder");
    }
    // The archive's first folder is the new install folder.
    const QString top = QStringLiteral("hub-%1").arg(settings.build);
    const QString topPath = staging.filePath(top);
    if (settings.from.isEmpty()) {
        QDir().mkpath(topPath);
        QFile marker(topPath + QStringLiteral("/UPDATED.txt"));
        if (!marker.open(QIODevice::WriteOnly)) {
            return QStringLiteral("cannot write the sample update");
        }
        marker.write(QStringLiteral("Installed from the local platform server's offer of build "
                                    "%1.\n")
                         .arg(settings.build)
                         .toUtf8());
        // A development build reads its number from this file: once installed, the hub is
        // the build that was offered, and the offer is no longer newer than it.
        QFile build(topPath + QStringLiteral("/development-build.txt"));
        if (!build.open(QIODevice::WriteOnly) ||
            build.write(QByteArray::number(settings.build) + '\n') < 0) {
            return QStringLiteral("cannot write the sample update");
        }
    } else if (!QDir(settings.from).exists() ||
               !QFile::link(QDir(settings.from).absolutePath(), topPath)) {
        return QStringLiteral("cannot use \"%1\" as the update's content").arg(settings.from);
    }

    archive.name = QStringLiteral("hub-%1-linux.zip").arg(settings.build);
    const QString zipPath = staging.filePath(archive.name);
    QProcess zip;
    zip.setWorkingDirectory(staging.path());
    // Links are followed: a build folder named by --update-from is packed as plain files.
    zip.start(QStringLiteral("zip"),
              {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-X"), zipPath, top});
    // Waits up to two minutes. A timeout, a zip that never started, or a nonzero exit all report
    // zip's stderr.
    if (!zip.waitForFinished(120000) || zip.exitCode() != 0) {
        return QStringLiteral("zip failed: %1")
            .arg(QString::fromLocal8Bit(zip.readAllStandardError()));
    }
    QFile file(zipPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot read the archive");
    }
    archive.bytes = file.readAll();
    archive.sha256 = QString::fromLatin1(
        QCryptographicHash::hash(archive.bytes, QCryptographicHash::Sha256).toHex());
    archive.build = settings.build;
    return {};
}

// The sample registry with the hub's "linux" offer pointing at the archive.
QByteArray registryWithOffer(const Sample &sample, const Archive &archive)
{
    QJsonObject document = sample.object(QStringLiteral("kelto-apps.json"));
    QJsonArray apps = document.value(QStringLiteral("apps")).toArray();
    for (qsizetype i = 0; i < apps.size(); ++i) {
        QJsonObject app = apps.at(i).toObject();
        // Every app whose id is "hub" gets the offer; if there is none, the registry is returned
        // with its apps unchanged.
        if (app.value(QStringLiteral("id")).toString() != u"hub") {
            continue;
        }
        // insert replaces any "linux" entry the sample already had.
        app.insert(QStringLiteral("linux"), QJsonObject{{"build", archive.build},
                                                        {"zip", archive.url.toString()},
                                                        {"size", archive.bytes.size()},
                                                        {"sha256", archive.sha256}});
        apps.replace(i, app);
    }
    document.insert(QStringLiteral("apps"), apps);
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

// The archive, or the byte range a resuming client asks for ("Range: bytes=S-" or "bytes=S-E",
// guarded by If-Range with the ETag, which is the archive's digest).
QHttpServerResponse archiveReply(const Archive &archive, const QHttpServerRequest &request)
{
    const QByteArray etag = '"' + archive.sha256.toLatin1() + '"';
    const qint64 total = archive.bytes.size();
    const QByteArray range = request.value("Range").trimmed();
    const QByteArray ifRange = request.value("If-Range").trimmed();
    // Every reply, full or partial, carries the same ETag and advertises byte ranges, so a client
    // can resume later.
    const auto reply = [&etag](QByteArray body, QHttpServerResponse::StatusCode status) {
        QHttpServerResponse response(QByteArray("application/zip"), std::move(body), status);
        response.setHeader("ETag", etag);
        response.setHeader("Accept-Ranges", "bytes");
        return response;
    };
    // Several ranges, a missing "bytes=" prefix, or an If-Range that differs from the current
    // digest all fall through to the full 200 body.
    if (range.startsWith("bytes=") && !range.contains(',') &&
        (ifRange.isEmpty() || ifRange == etag)) {
        // For "bytes=100-199" the span is ["100","199"]. For "bytes=100-" the end is empty and
        // becomes total-1. For "bytes=-500" the start is empty, startOk is false, and the whole
        // archive is sent.
        const QList<QByteArray> span = range.mid(6).split('-');
        bool startOk = false;
        const qint64 start = span.value(0).toLongLong(&startOk);
        bool endOk = span.value(1).isEmpty();
        qint64 end = endOk ? total - 1 : span.value(1).toLongLong(&endOk);
        // If end < start while start < total, the range is ignored and the full body is sent. If
        // start is at or past the end, the reply is 416 whatever the end is.
        if (span.size() == 2 && startOk && endOk && start >= 0 &&
            (end >= start || start >= total)) {
            if (start >= total) {
                QHttpServerResponse response =
                    reply({}, QHttpServerResponse::StatusCode::RequestRangeNotSatisfiable);
                response.setHeader("Content-Range", "bytes */" + QByteArray::number(total));
                return response;
            }
            // With 1000 bytes, "bytes=900-5000" is clamped to 900-999: 100 bytes with
            // Content-Range "bytes 900-999/1000".
            end = std::min(end, total - 1);
            QHttpServerResponse response = reply(archive.bytes.mid(start, end - start + 1),
                                                 QHttpServerResponse::StatusCode::PartialContent);
            response.setHeader("Content-Range", "bytes " + QByteArray::number(start) + '-' +
                                                    QByteArray::number(end) + '/' +
                                                    QByteArray::number(total));
            return response;
        }
    }
    return reply(archive.bytes, QHttpServerResponse::StatusCode::Ok);
}

void addArchiveRoute(QHttpServer &server, std::shared_ptr<const Archive> archive)
{
    server.route(QStringLiteral("/static/updates/<arg>"), QHttpServerRequest::Method::Get,
                 [archive](const QString &name, const QHttpServerRequest &request) {
                     // Only the archive's exact file name is served under this path; anything else
                     // is 404.
                     if (name != archive->name) {
                         return notFoundReply();
                     }
                     return archiveReply(*archive, request);
                 });
}

} // namespace

QString addUpdateRoutes(QHttpServer &server, const Sample &sample, const UpdateSettings &settings)
{
    // Shared, so the routes on both servers and the registry route all see the url that is set
    // after listening.
    auto archive = std::make_shared<Archive>();
    if (const QString error = makeArchive(settings, *archive); !error.isEmpty()) {
        return error;
    }

    // The app fetches archives over https only: a second listener speaks TLS with a
    // certificate for localhost (scripts/run makes a throw-away one; the test certificate
    // otherwise) whose CA the app trusts through NUVORA_EXTRA_CA_CERTS.
    QFile certFile(settings.certFile.isEmpty()
                       ? QStringLiteral(LOCAL_PLATFORM_CERT_DIR "/server.crt")
                       : settings.certFile);
    QFile keyFile(settings.keyFile.isEmpty() ? QStringLiteral(LOCAL_PLATFORM_CERT_DIR "/server.key")
                                             : settings.keyFile);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot read the certificate %1 or its key %2")
            .arg(certFile.fileName(), keyFile.fileName());
    }
    const QSslCertificate certificate(certFile.readAll());
    const QByteArray keyBytes = keyFile.readAll();
    // The key's algorithm is not known in advance, so EC is tried first and RSA second.
    QSslKey key(keyBytes, QSsl::Ec);
    if (key.isNull()) {
        key = QSslKey(keyBytes, QSsl::Rsa);
    }
    if (certificate.isNull() || key.isNull()) {
        return QStringLiteral("%1 or %2 is not a PEM certificate and key")
            .arg(certFile.fileName(), keyFile.fileName());
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(key);

    // Parented to the plain server, so the TLS server and its listener are destroyed with it.
    auto *tlsServer = new QHttpServer(&server);
    auto *listener = new QSslServer(tlsServer);
    listener->setSslConfiguration(tls);
    if (!listener->listen(settings.host, settings.tlsPort)) {
        return QStringLiteral("cannot listen on %1:%2 for TLS: %3")
            .arg(settings.host.toString())
            .arg(settings.tlsPort)
            .arg(listener->errorString());
    }
    tlsServer->bind(listener);
    // The port comes from serverPort(), so a tlsPort of 0 yields the port the system picked. The
    // host is always localhost, the name the certificate is for.
    archive->url = QUrl(QStringLiteral("https://localhost:%1/static/updates/%2")
                            .arg(listener->serverPort())
                            .arg(archive->name));

    addArchiveRoute(*tlsServer, archive);
    // Both routes share one Archive, so plain and https downloads serve identical bytes and ETag.
    addArchiveRoute(server, archive); // plain http too, for curl
    // Registered before the registry's own route, so this one answers.
    server.route(
        QStringLiteral("/static/kelto-apps\\.json"), QHttpServerRequest::Method::Get,
        [&sample, archive] { return jsonBytesReply(registryWithOffer(sample, *archive)); });

    // Logged to stderr after all routes exist, so the printed URL can already be fetched.
    std::fprintf(stderr, "local_platform: offering build %lld at %s (%lld bytes)\n",
                 static_cast<long long>(archive->build), qUtf8Printable(archive->url.toString()),
                 static_cast<long long>(archive->bytes.size()));
    return {};
}
