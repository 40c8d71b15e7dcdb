#pragma once

#include "platform/http_client.h"
#include "platform/platform_dirs.h"
#include "platform/reply_reader.h"
#include "platform/services.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <memory>

// What every fuzz target shares: the input in the shapes the readers take, and the
// application object some of them need (text measuring, the translation table).
namespace fuzzing {

// A client that never reaches the network: an address in a fuzzed reply must not become a
// request to a real host. Every request ends at once as a network failure.
class OfflineHttp final : public HttpClient
{
public:
    QCoro::Task<HttpResponse> send(HttpRequest) override { co_return HttpResponse{}; }
};

// A client whose every request is answered 200 with the body of the current input: a reader
// that sends a request reads the fuzzed bytes as its reply, without a network.
class ReplyHttp final : public HttpClient
{
public:
    int status = 200;
    QByteArray body;

    QCoro::Task<HttpResponse> send(HttpRequest) override
    {
        HttpResponse response;
        response.status = status;
        response.failure = HttpFailure::None;
        response.body = body;
        response.headers = {{"Content-Type", "application/json"}};
        co_return response;
    }
};

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input as a stored or decoded text: invalid UTF-8 becomes replacement characters, as any
// text a reader is handed may hold anything.
inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input as a reply body the fetch helper hands on: strict UTF-8 JSON, else nothing.
inline std::optional<QJsonValue> json(const uint8_t *data, size_t size)
{
    return reply::readJson(bytes(data, size));
}

// The input as a reply object; an empty one when it is not one.
inline QJsonObject object(const uint8_t *data, size_t size)
{
    return reply::objectOrEmpty(json(data, size).value_or(QJsonValue()));
}

// Writes the input to `path` (replacing it), for readers of files.
inline void writeInput(const QString &path, const uint8_t *data, size_t size)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
}

// The application object for the run, made once: a plain one, or one with widgets on the
// off-screen platform for targets that build views.
enum class App { Core, Widgets };

// This process's own temporary folder, removed at exit: two targets (or two jobs of one) may
// run at once and never share a path.
inline QString scratchDir()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/nuvora-fuzz-XXXXXX"));
    return dir.path();
}

inline void start(App kind)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    if (QCoreApplication::instance()) {
        return;
    }
    if (kind == App::Widgets) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    } else {
        new QCoreApplication(argc, argv);
    }
    services::setHttp(std::make_unique<OfflineHttp>());
    // Nothing a fuzzed reply names may land in the person's own folders.
    services::setDirs(std::make_unique<FixedDirs>(scratchDir()));
}

// Makes every request of the app answer with `body` (once start() ran).
inline void answerWith(const QByteArray &body)
{
    static ReplyHttp *client = nullptr;
    if (!client) {
        auto owned = std::make_unique<ReplyHttp>();
        client = owned.get();
        services::setHttp(std::move(owned));
    }
    client->body = body;
}

} // namespace fuzzing

// Every target defines this; the input is whatever one reply (or stored text) could hold.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
