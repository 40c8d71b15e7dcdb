// Every request the hub makes, against every way a server fails it: the hub keeps its event
// loop turning, shows what its page shows for that cause, keeps what it saved before, and works
// again as soon as the server answers.
#include "app_fixture.h"
#include "coro_test.h"
#include "platform/i18n.h"
#include "platform/preferences.h"
#include "platform/timeouts.h"
#include "scripted_server.h"
#include "services/admin_api.h"
#include "services/apps.h"
#include "services/brand.h"
#include "services/client_io.h"
#include "services/content.h"
#include "services/help.h"
#include "services/myself_api.h"
#include "services/places.h"
#include "services/registry.h"
#include "services/update.h"
#include "services/update_download.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>

using Answer = ScriptedServer::Answer;

namespace {

// Each fault is one way the scripted server answers a single path. faulty() builds that answer
// from the working body, and seenAs() sorts it into the kind of failure the hub can tell apart.
enum class Fault {
    Refused,          // nothing listens
    Never,            // the request is read, no reply ever comes
    OneBytePerSecond, // the head, then the body a byte a second
    ResetMidBody,     // half the announced body, then the connection closes
    Html500,          // 500 with a server's HTML error page
    Unavailable,      // 503
    TooMany,          // 429
    Truncated,        // 200, the body cut in half (its length says so)
    Garbage,          // 200, bytes that are neither UTF-8 nor JSON
    WrongType,        // 200, the right body declared as an HTML page
};

// How a fault looks from the hub: no reply, a refusing status, a reply it cannot read, or
// nothing wrong at all (the declared type is never trusted).
enum class Seen { NoReply, Status, Unreadable, Fine };

// The four transport faults leave no usable reply, and the three statuses refuse. A cut or
// undecodable 200 is unreadable. WrongType still carries the full working body, so it counts as a
// success.
Seen seenAs(Fault fault)
{
    switch (fault) {
    case Fault::Refused:
    case Fault::Never:
    case Fault::OneBytePerSecond:
    case Fault::ResetMidBody:
        return Seen::NoReply;
    case Fault::Html500:
    case Fault::Unavailable:
    case Fault::TooMany:
        return Seen::Status;
    case Fault::Truncated:
    case Fault::Garbage:
        return Seen::Unreadable;
    case Fault::WrongType:
        return Seen::Fine;
    }
    // Reached only for a value outside the enum; it keeps a return on every path.
    return Seen::Fine;
}

// This is meaningful only for the three Status faults, and serviceText calls it only for them. Any
// other fault, Refused included, would come back as 429.
int statusOf(Fault fault)
{
    return fault == Fault::Html500 ? 500 : fault == Fault::Unavailable ? 503 : 429;
}

// Faults that end only through a time-out: the run shrinks every time-out for them.
bool waits(Fault fault)
{
    return fault == Fault::Never || fault == Fault::OneBytePerSecond;
}

// The failing answer is built from the body a working server would send and its content type. Cut
// and slow answers therefore carry the real generation-2 data, not filler.
Answer faulty(Fault fault, const QByteArray &good, const QByteArray &type)
{
    switch (fault) {
    case Fault::Refused:
        return Answer::bytes(good, type); // the server is closed instead
    case Fault::Never:
        return Answer::noAnswer();
    case Fault::OneBytePerSecond: {
        // There is one chunk per byte, each with a delay of 1000. The 600-byte archive would take
        // ten minutes this way, so only the shrunk time-outs can end this case.
        QList<ScriptedServer::Chunk> bytes;
        for (const char byte : good) {
            bytes.append({QByteArray(1, byte), 1000});
        }
        return Answer::inChunks(bytes).withHeader("Content-Type", type);
    }
    case Fault::ResetMidBody:
        // The reply announces good.size() bytes but sends only half. For the archive that is 300
        // bytes sent against a declared length of 600.
        return Answer::truncated(good.left(good.size() / 2), good.size());
    case Fault::Html500:
        return Answer::bytes("<html><body><h1>Internal Server Error</h1></body></html>",
                             "text/html", 500);
    case Fault::Unavailable:
        return Answer::withStatus(503, "Service Unavailable");
    case Fault::TooMany:
        return Answer::withStatus(429, "Too Many Requests").withHeader("Retry-After", "60");
    case Fault::Truncated:
        // The transfer itself completes. The hub can only notice when the cut body fails to parse
        // or fails the download's own checks.
        return Answer::bytes(good.left(good.size() / 2), type);
    case Fault::Garbage:
        // The explicit length of 16 keeps the embedded zero byte inside the array. Without it, the
        // literal would end at that zero.
        return Answer::bytes(QByteArray("\xff\xfe\x00<!x\x01\x80garbage\xc3", 16), type);
    case Fault::WrongType:
        // The body is intact, so the test expects the generation-2 result, as if nothing failed.
        return Answer::bytes(good, "text/html; charset=iso-8859-1");
    }
    return Answer::bytes(good, type);
}

QByteArray json(const QJsonObject &object)
{
    // Compact output makes tips(generation).size() in the manifest equal the byte count actually
    // served for tips.json.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString number(int generation)
{
    return QString::number(generation);
}

// One app fixture with a TLS server that every address points at, and the service clients.
struct Scene
{
    AppFixture app;
    // This is initialized after app, since members are built in declaration order and the server
    // belongs to the fixture.
    ScriptedServer &server = app.serve(true);
    // serveAll sets this value, and runDownload reads it to build its offer.
    int generation = 1; // which version of its data the server hands out

    // The scripted server's test CA is trusted for the scene's whole lifetime. The destructor
    // clears it, so the next row starts without it.
    Scene() { clientio::setExtraRootsForTest({ScriptedServer::testCaCertificate()}); }
    ~Scene() { clientio::setExtraRootsForTest({}); }

    std::unique_ptr<MyselfApi> myself()
    {
        // Each call builds a new MyselfApi aimed at the scripted server's base URL.
        return std::make_unique<MyselfApi>(makeClient(), server.baseUrl().toString());
    }
    std::unique_ptr<AdminApi> admin()
    {
        return std::make_unique<AdminApi>(makeClient(), server.baseUrl().toString());
    }
};

QByteArray archive(int generation)
{
    // The archive is 600 copies of one letter that moves with the generation: 'B' for 1, 'C' for
    // 2. Each generation therefore has a different SHA-256.
    return QByteArray(600, char('A' + generation));
}

QString archivePath(int generation)
{
    // The generation is padded to two digits, so generation 2 gives /dl/hub-491602.zip.
    return QStringLiteral("/dl/hub-4916%1.zip").arg(generation, 2, 10, QLatin1Char('0'));
}

// The registry and update-offer rows both serve this list. The offer's hash comes from
// archive(generation), so downloading the offered URL passes its check.
QByteArray registry(const Scene &scene, int generation)
{
    const QByteArray body = archive(generation);
    // Generation 1 gives build 491601 and this server's URL for /dl/hub-491601.zip. The same offer
    // is listed under both platform keys.
    const QJsonObject offer{
        {"build", 491600 + generation},
        {"zip", scene.server.url(archivePath(generation)).toString()},
        {"sha256",
         QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex())}};
    QJsonArray apps{QJsonObject{{"id", "hub"},
                                {"name", "NUVORA Hub"},
                                {"scheme", "keltohub"},
                                {"package", "com.kelto.solvane"},
                                {"windows", offer},
                                {"linux", offer}},
                    QJsonObject{{"id", "notes"}, {"name", "Notes"}, {"scheme", "s"}}};
    // Generation 2 adds a third app, so a refresh that took effect shows "hub notes tasks" instead
    // of "hub notes".
    if (generation > 1) {
        apps.append(QJsonObject{{"id", "tasks"}, {"name", "Tasks"}, {"scheme", "t"}});
    }
    return json({{"apps", apps}});
}

QByteArray tips(int generation)
{
    return json({{"tips", QJsonArray{QStringLiteral("Drink water ") + number(generation)}}});
}

// The manifest lists tips.json with a version and byte count that both follow the generation. A
// changed manifest therefore points the sync at a newer file.
QByteArray manifest(int generation)
{
    return json(
        {{"files", QJsonObject{{"tips.json", QJsonObject{{"path", "tips.json"},
                                                         {"v", 491500 + generation},
                                                         {"bytes", tips(generation).size()}}}}}});
}

QByteArray insights(int generation)
{
    return json({{"name", QStringLiteral("Asha ") + number(generation)},
                 {"used", true},
                 {"findings", QJsonArray{}},
                 {"pillars", QJsonArray{}}});
}

// Both content rows are served under this prefix, one for the manifest and one for tips.json.
const QString kContentFiles = QStringLiteral("/static/app-content/hub/");

// What a failure of a service call shows: its message.
QString serviceText(Seen seen, Fault fault)
{
    // The default arm covers Unreadable. Fine never reaches here, because the test compares the
    // working result for it instead.
    switch (seen) {
    case Seen::NoReply:
        return clientio::unreachableText();
    case Seen::Status:
        return clientio::statusText(statusOf(fault));
    default:
        return clientio::unreadableText();
    }
}

// ---- each request as the hub makes it, giving what it shows

QCoro::Task<QString> runRegistry(Scene &)
{
    // The registry is refreshed first. The known ids, joined by spaces, are what the row compares
    // against.
    co_await refreshKeltoRegistry(true);
    QStringList ids;
    for (const KeltoApp &app : keltoApps()) {
        ids.append(app.id);
    }
    co_return ids.join(u' ');
}

QCoro::Task<QString> runOffer(Scene &)
{
    const std::optional<KeltoUpdate> offer = co_await keltoSelfUpdate(true);
    // The build number is shown, or "no offer" when the refresh yields none.
    co_return offer ? QString::number(offer->build) : QStringLiteral("no offer");
}

QCoro::Task<QString> runPlacements(Scene &)
{
    co_await KeltoPlaces::refresh(QStringLiteral("en"));
    QStringList ids;
    for (const KeltoPlace &item : KeltoPlaces::items().value()) {
        ids.append(KeltoPlaces::id(item));
    }
    co_return ids.join(u' ');
}

QCoro::Task<QString> runDesign(Scene &)
{
    co_await KeltoBrand::refresh();
    // design() holds an optional. With none, "no design" is shown, and the test never expects that
    // text.
    const auto &design = KeltoBrand::design().value();
    co_return design ? KeltoBrand::nameOf(*design) : QStringLiteral("no design");
}

// The content syncs once a run: each call here is the next start of the hub.
QCoro::Task<QString> runContent(Scene &)
{
    // Without this reset, the once-a-run sync would be skipped on the second and third calls. The
    // file read would then always be generation 1's.
    resetKeltoContentForTest();
    co_await refreshKeltoContent();
    // The synced copy is read from disk. That saved file is therefore what shows when a later sync
    // fails.
    QFile file(keltoContentDir() + QStringLiteral("/tips.json"));
    co_return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                             : QStringLiteral("no file");
}

QCoro::Task<QString> runHelpTopics(Scene &)
{
    const keltoHelp::Refreshed refreshed = co_await keltoHelpRefresh();
    // Without topics, the problem's text is shown. Otherwise the first topic's id is shown: t1 or
    // t2.
    if (!refreshed.topics) {
        co_return keltoHelp::problemText(refreshed.problem);
    }
    co_return keltoHelp::idOf(refreshed.topics->value(0));
}

QCoro::Task<QString> runHelpAsk(Scene &)
{
    const keltoHelp::Answer answer = co_await keltoHelp::ask(QStringLiteral("How?"));
    co_return answer.text;
}

QCoro::Task<QString> runHelpTicket(Scene &)
{
    const keltoHelp::Note note = co_await keltoHelp::sendTicket(
        QStringLiteral("Asha"), QStringLiteral("a@b.c"), QStringLiteral("Help"));
    co_return note.shown();
}

QCoro::Task<QString> runDownload(Scene &scene)
{
    // The offer is built by hand, so this row does not depend on the registry. Its URL and hash
    // follow scene.generation, which serveAll set.
    KeltoUpdate offer;
    offer.app.id = QStringLiteral("hub");
    offer.build = 491600 + scene.generation;
    offer.url = scene.server.url(archivePath(scene.generation)).toString();
    offer.sha256 = QString::fromLatin1(
        QCryptographicHash::hash(archive(scene.generation), QCryptographicHash::Sha256).toHex());
    const kelto_update::Download got = co_await kelto_update::download(offer);
    // Only the file name is compared, so a working run reads hub-491601.zip or hub-491602.zip.
    co_return got.ok() ? QFileInfo(got.file).fileName() : QStringLiteral("failed");
}

// The service clients throw their failure; its message is what the page shows.
QCoro::Task<QString> runInsightsRead(Scene &scene)
{
    const std::unique_ptr<MyselfApi> api = scene.myself();
    try {
        // A failure arrives as a thrown MyselfError, and its message becomes the shown text. Any
        // other exception escapes the task.
        const QJsonObject reply = co_await api->me(7);
        co_return reply.value(QStringLiteral("name")).toString();
    } catch (const MyselfError &error) {
        co_return error.message;
    }
}

QCoro::Task<QString> runInsightsAction(Scene &scene)
{
    const std::unique_ptr<MyselfApi> api = scene.myself();
    try {
        const QJsonObject reply =
            co_await api->act(QStringLiteral("f1"), QStringLiteral("done"), 7);
        co_return reply.value(QStringLiteral("name")).toString();
    } catch (const MyselfError &error) {
        co_return error.message;
    }
}

QCoro::Task<QString> runConsoleRead(Scene &scene)
{
    const std::unique_ptr<AdminApi> api = scene.admin();
    try {
        // AdminError is caught the same way, and its message is the shown text.
        const QJsonObject reply = co_await api->get(QStringLiteral("/overview"));
        co_return reply.value(QStringLiteral("figures")).toString();
    } catch (const AdminError &error) {
        co_return error.message;
    }
}

QCoro::Task<QString> runConsoleAction(Scene &scene)
{
    const std::unique_ptr<AdminApi> api = scene.admin();
    const QJsonObject body{{"id", "r1"}};
    try {
        const QJsonObject reply = co_await api->post(QStringLiteral("/approve"), body);
        co_return reply.value(QStringLiteral("message")).toString();
    } catch (const AdminError &error) {
        co_return error.message;
    }
}

// ---- the table's rows

struct Request
{
    // The name forms the first half of every data row's name, as in "registry, 503".
    const char *name;
    QString path; // the address whose answer fails
    // This content type is used by the working answer and by the faults that keep the declared
    // type.
    QByteArray type;
    QByteArray (*body)(const Scene &, int generation); // its answer when it works
    // It runs the request as the hub does. Its text is compared against shown or failed.
    QCoro::Task<QString> (*run)(Scene &);
    QString (*shown)(const Scene &, int generation); // what shows when it works
    // What shows when it fails that way; none: what was shown before (its saved copy).
    std::optional<QString> (*failed)(Seen, Fault);
};

// Rows that use this expect the failing run to show exactly what the first, working run showed.
std::optional<QString> keepsItsCopy(Seen, Fault)
{
    return std::nullopt;
}

std::optional<QString> serviceFailure(Seen seen, Fault fault)
{
    return serviceText(seen, fault);
}

// The console reads a 2xx reply that is no JSON object as an empty one.
std::optional<QString> consoleFailure(Seen seen, Fault fault)
{
    // Truncated and Garbage thus expect an empty string, not an error message.
    return seen == Seen::Unreadable ? QString() : serviceText(seen, fault);
}

std::optional<QString> helpTopicsFailure(Seen seen, Fault)
{
    using keltoHelp::Problem;
    // Help topics get one problem per kind of failure, whichever status or transport fault caused
    // it.
    const Problem problem = seen == Seen::NoReply  ? Problem::NoInternet
                            : seen == Seen::Status ? Problem::ServerError
                                                   : Problem::Unreadable;
    return keltoHelp::problemText(problem);
}

std::optional<QString> helpAskFailure(Seen seen, Fault fault)
{
    if (seen == Seen::NoReply) {
        return QStringLiteral("No internet — showing the help saved on this device.");
    }
    if (seen == Seen::Unreadable) {
        return QStringLiteral("The help server's reply could not be read — please try again "
                              "later.");
    }
    // Of the status faults, only 429 gets its own text. The 500 and 503 faults share the generic
    // server message.
    return fault == Fault::TooMany
               ? QStringLiteral("Too many requests — please try again later.")
               : QStringLiteral(
                     "The help server could not answer right now — please try again later.");
}

std::optional<QString> helpTicketFailure(Seen, Fault fault)
{
    // The help ticket does not tell failures apart: every fault except 429 shows the same retry
    // text.
    return fault == Fault::TooMany ? QStringLiteral("Too many requests — please try again later.")
                                   : QStringLiteral("Could not send — please try again.");
}

std::optional<QString> downloadFailure(Seen, Fault)
{
    // The download shows "failed" for every fault, whatever kind it is.
    return QStringLiteral("failed");
}

const QList<Request> &requests()
{
    // The list is built once and held static, so the indices stored in the data rows point at the
    // same entries in every test function.
    static const QList<Request> list = {
        {"registry", QStringLiteral("/static/kelto-apps.json"), "application/json",
         [](const Scene &scene, int generation) { return registry(scene, generation); },
         runRegistry,
         [](const Scene &, int generation) {
             // These strings match registry(): generation 2's extra app adds "tasks".
             return generation > 1 ? QStringLiteral("hub notes tasks")
                                   : QStringLiteral("hub notes");
         },
         keepsItsCopy},
        {"update offer", QStringLiteral("/static/kelto-apps.json"), "application/json",
         [](const Scene &scene, int generation) { return registry(scene, generation); }, runOffer,
         [](const Scene &, int generation) { return QString::number(491600 + generation); },
         keepsItsCopy},
        {"placements", QStringLiteral("/api/v1/apps/placements"), "application/json",
         [](const Scene &, int generation) {
             const QJsonObject item{{"id", QStringLiteral("p") + number(generation)},
                                    {"pos", "top"},
                                    {"type", "plain"},
                                    {"title", "Today"}};
             return json({{"ok", true}, {"items", QJsonArray{item}}});
         },
         runPlacements,
         [](const Scene &, int generation) { return QStringLiteral("p") + number(generation); },
         keepsItsCopy},
        {"design", QStringLiteral("/api/v1/design"), "application/json",
         [](const Scene &, int generation) {
             return json({{"ok", true},
                          {"text", QStringLiteral("Name ") + number(generation)},
                          {"plate", QJsonObject{}}});
         },
         runDesign,
         [](const Scene &, int generation) { return QStringLiteral("Name ") + number(generation); },
         keepsItsCopy},
        {"content manifest", kContentFiles + QStringLiteral("manifest.json"), "application/json",
         [](const Scene &, int generation) { return manifest(generation); }, runContent,
         [](const Scene &, int generation) { return QString::fromUtf8(tips(generation)); },
         keepsItsCopy},
        {"content file", kContentFiles + QStringLiteral("tips.json"), "application/json",
         [](const Scene &, int generation) { return tips(generation); }, runContent,
         [](const Scene &, int generation) { return QString::fromUtf8(tips(generation)); },
         keepsItsCopy},
        {"help topics", QStringLiteral("/api/v1/help/app/hub"), "application/json",
         [](const Scene &, int generation) {
             const QJsonObject topic{{"id", QStringLiteral("t") + number(generation)},
                                     {"title", "Topic"}};
             return json({{"topics", QJsonArray{topic}}});
         },
         runHelpTopics,
         [](const Scene &, int generation) { return QStringLiteral("t") + number(generation); },
         helpTopicsFailure},
        {"help question", QStringLiteral("/api/v1/help/ask"), "application/json",
         [](const Scene &, int generation) {
             return json({{"answer", QStringLiteral("Answer ") + number(generation)}});
         },
         runHelpAsk,
         [](const Scene &, int generation) {
             return QStringLiteral("Answer ") + number(generation);
         },
         helpAskFailure},
        {"help ticket", QStringLiteral("/api/v1/help/ticket"), "application/json",
         [](const Scene &, int generation) {
             return json({{"ok", true}, {"ticket_id", generation}});
         },
         runHelpTicket,
         [](const Scene &, int generation) {
             return QStringLiteral(
                        "Thank you — we will reply on your phone or email. Ticket no. ") +
                    number(generation);
         },
         helpTicketFailure},
        {"update download", QString(), "application/zip",
         [](const Scene &, int generation) { return archive(generation); }, runDownload,
         [](const Scene &, int generation) {
             return QFileInfo(archivePath(generation)).fileName();
         },
         downloadFailure},
        {"insights read", QStringLiteral("/api/v1/insights/me"), "application/json",
         [](const Scene &, int generation) { return insights(generation); }, runInsightsRead,
         [](const Scene &, int generation) { return QStringLiteral("Asha ") + number(generation); },
         serviceFailure},
        {"insights action", QStringLiteral("/api/v1/insights/me/act"), "application/json",
         [](const Scene &, int generation) { return insights(generation); }, runInsightsAction,
         [](const Scene &, int generation) { return QStringLiteral("Asha ") + number(generation); },
         serviceFailure},
        {"console read", QStringLiteral("/api/v1/admin/overview"), "application/json",
         [](const Scene &, int generation) {
             return json({{"figures", QStringLiteral("Figures ") + number(generation)}});
         },
         runConsoleRead,
         [](const Scene &, int generation) {
             return QStringLiteral("Figures ") + number(generation);
         },
         consoleFailure},
        {"console action", QStringLiteral("/api/v1/admin/approve"), "application/json",
         [](const Scene &, int generation) {
             return json({{"message", QStringLiteral("Approved ") + number(generation)}});
         },
         runConsoleAction,
         [](const Scene &, int generation) {
             return QStringLiteral("Approved ") + number(generation);
         },
         consoleFailure},
    };
    return list;
}

// The path a request's answer is scripted on (the download's changes with the generation).
QString pathOf(const Request &request, int generation)
{
    // Only the download row has an empty path. In the failing phase it resolves to
    // /dl/hub-491602.zip.
    return request.path.isEmpty() ? archivePath(generation) : request.path;
}

// Every address answers as a working server with this generation of the data.
void serveAll(Scene &scene, int generation)
{
    // generation is set before anything is scripted, because runDownload reads it afterwards to
    // build its offer. The two registry rows script the same path with the same body.
    scene.generation = generation;
    for (const Request &request : requests()) {
        scene.server.on(pathOf(request, generation),
                        Answer::bytes(request.body(scene, generation), request.type));
    }
}

// What the hub keeps between runs: its preferences, its caches and its content files.
QStringList kept(const AppFixture &app)
{
    QStringList lines;
    for (const QString &key : app.prefs.keys()) {
        // Each preference becomes key=text followed by its integer, with 0 when absent. A change
        // in either value shows up as a different line.
        lines.append(key + u'=' + app.prefs.text(key).value_or(QString()) +
                     QString::number(app.prefs.integer(key).value_or(0)));
    }
    QStringList names = app.caches.namesForTest();
    names.sort();
    for (const QString &name : std::as_const(names)) {
        lines.append(name + u'=' + app.caches.text(name).value_or(QString()));
    }
    // Content files are listed with their full path and text. A file that cannot be opened is left
    // out.
    QDirIterator files(keltoContentDir(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly)) {
            lines.append(file.fileName() + u'=' + QString::fromUtf8(file.readAll()));
        }
    }
    return lines;
}

// Runs the request to its end and counts the turns of the event loop meanwhile.
QString runCounting(const Request &request, Scene &scene, int &turns)
{
    // A zero-interval timer fires on each pass of the event loop, so turns counts the passes while
    // waitFor runs the task. The timer stops when it leaves scope on return.
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&turns] { ++turns; });
    turn.start(0);
    return coro_test::waitFor(request.run(scene), 60000);
}

} // namespace

// Each row pairs a request with a fault and runs three phases: a working exchange, the failing
// one, and a recovery once the server works again.
class TestFaultMatrix : public QObject
{
    Q_OBJECT
private slots:
    void requestSurvivesTheFault_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("fault");
        const QList<QPair<Fault, const char *>> faults = {
            {Fault::Refused, "refused"},
            {Fault::Never, "no reply"},
            {Fault::OneBytePerSecond, "a byte a second"},
            {Fault::ResetMidBody, "reset mid-body"},
            {Fault::Html500, "500 with a page"},
            {Fault::Unavailable, "503"},
            {Fault::TooMany, "429"},
            {Fault::Truncated, "200 cut short"},
            {Fault::Garbage, "200 garbage"},
            {Fault::WrongType, "wrong content type"},
        };
        // Fourteen requests by ten faults give 140 rows. The request index and the fault go in as
        // ints and are cast back in the test.
        for (qsizetype r = 0; r < requests().size(); ++r) {
            for (const auto &[fault, name] : faults) {
                QTest::addRow("%s, %s", requests().at(r).name, name) << int(r) << int(fault);
            }
        }
    }
    void requestSurvivesTheFault()
    {
        QFETCH(int, request);
        QFETCH(int, fault);
        const Request &r = requests().at(request);
        const Fault f = Fault(fault);
        // Each row gets a fresh fixture, so nothing saved by one row shows up in another's kept()
        // lists.
        Scene scene;

        // A first, working exchange leaves its copy.
        serveAll(scene, 1);
        int turns = 0;
        const QString before = runCounting(r, scene, turns);
        QCOMPARE(before, r.shown(scene, 1));
        // This is the snapshot the failing run must not lose.
        const QStringList saved = kept(scene.app);

        // The server has news, but this request fails.
        serveAll(scene, 2);
        // Only this request's path is re-scripted after serveAll. Its failing body is still built
        // from generation-2 data.
        scene.server.on(pathOf(r, 2), faulty(f, r.body(scene, 2), r.type));
        // Closing the server makes every path fail, not just this one. reopen() brings it back for
        // the recovery phase.
        if (f == Fault::Refused) {
            scene.server.close();
        }
        // Only the faults that end by a time-out have the time-outs shrunk: the others must
        // fail for what they are, however slow the machine.
        timeouts::setDivisorForTest(waits(f) ? 100 : 1);
        turns = 0;
        const QString during = runCounting(r, scene, turns);
        QVERIFY(turns > 0); // the event loop ran on while the request was out
        const Seen seen = seenAs(f);
        if (seen == Seen::Fine) {
            // WrongType carries the full body, so the generation-2 result must show.
            QCOMPARE(during, r.shown(scene, 2));
        } else {
            // value_or(before): rows whose failure keeps their copy expect exactly the first run's
            // text.
            QCOMPARE(during, r.failed(seen, f).value_or(before));
            // Everything saved before is still there as it was (other requests of the same
            // run, which worked, may have saved more).
            const QStringList after = kept(scene.app);
            for (const QString &entry : saved) {
                QVERIFY2(after.contains(entry), qPrintable(entry));
            }
        }

        // The server answers again: so does the hub.
        timeouts::setDivisorForTest(1);
        // Time-outs are back to full length first, so recovery cannot fail on a shrunk limit.
        // reopen() is checked because a Refused row closed the server.
        QVERIFY(scene.server.reopen());
        // Serving generation 2 again replaces the faulty answer with the working one.
        serveAll(scene, 2);
        QCOMPARE(runCounting(r, scene, turns), r.shown(scene, 2));
    }
};

QTEST_MAIN(TestFaultMatrix)
#include "test_fault_matrix.moc"
