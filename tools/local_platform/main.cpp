/*
 * Parses the command line, checks the port, host and data folder, then registers every feature's
 * routes on one QHttpServer. The routes share one Sample that reads the data folder and one
 * Accounts object whose secrets come from the options. Routes are added in a fixed order: the
 * update routes (only with --offer-update) come before the registry routes, and the static routes
 * come after the other features. Finally it binds its own QTcpServer, prints the address it really
 * listens on and runs the event loop. Any setup failure prints one line to stderr and makes the
 * process exit with status 1.
 */
#include "accounts.h"
#include "replies.h"
#include "routes.h"
#include "sample_data.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QHttpServer>
#include <QTcpServer>

#include <cstdio>

namespace {

// Returns 1 so that callers can write "return fail(...)" and hand the exit status straight back
// from main.
int fail(const QString &message)
{
    std::fprintf(stderr, "local_platform: %s\n", qUtf8Printable(message));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // The application object must exist before parser.process() reads its arguments and before any
    // Qt networking object is made.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("local_platform"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local platform server with sample data, for running the hub."));
    parser.addHelpOption();
    // With "0" the system picks the port, and the start-up line below reads the real one back from
    // the socket.
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on; 0 picks a free one."),
                                        QStringLiteral("port"), QStringLiteral("8787"));
    const QCommandLineOption hostOption(QStringLiteral("host"),
                                        QStringLiteral("Address to listen on."),
                                        QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    // The default is the LOCAL_PLATFORM_DATA_DIR macro, so the build must define it for this file
    // to compile.
    const QCommandLineOption dataOption(
        QStringLiteral("data"), QStringLiteral("Folder with the sample data."),
        QStringLiteral("folder"), QStringLiteral(LOCAL_PLATFORM_DATA_DIR));
    // A plain flag that takes no value; only isSet() is consulted below.
    const QCommandLineOption offerUpdateOption(
        QStringLiteral("offer-update"),
        QStringLiteral("Offer the hub an update (the registry's \"linux\" entry) and serve it."));
    const QCommandLineOption tlsPortOption(
        QStringLiteral("tls-port"), QStringLiteral("Port of the https listener of the update."),
        QStringLiteral("port"), QStringLiteral("8788"));
    const QCommandLineOption updateFromOption(
        QStringLiteral("update-from"),
        QStringLiteral("Folder packed as the offered update (default: a one-file sample)."),
        QStringLiteral("folder"));
    const QCommandLineOption tlsCertOption(
        QStringLiteral("tls-cert"),
        QStringLiteral("PEM certificate of the https listener (default: the test certificate)."),
        QStringLiteral("file"));
    const QCommandLineOption allPlacementsOption(
        QStringLiteral("all-placements"),
        QStringLiteral("Serve an item of every placement type (default: a normal day, one item at "
                       "the top, one at the foot and one pop-up)."));
    const QCommandLineOption tlsKeyOption(QStringLiteral("tls-key"),
                                          QStringLiteral("PEM private key of --tls-cert."),
                                          QStringLiteral("file"));
    // QCommandLineParser lists options in --help in the order they are added, so this order is the
    // order a user sees.
    parser.addOption(allPlacementsOption);
    parser.addOptions({portOption, hostOption, dataOption, offerUpdateOption, tlsPortOption,
                       updateFromOption, tlsCertOption, tlsKeyOption});
    // The demo accounts' secrets are settings of this server, never of the app.
    const Accounts demo;
    // The defaults come from a default-constructed Accounts, so leaving out these three options
    // keeps that struct's own secrets. The help text shows the account names from the same struct.
    const QCommandLineOption ownerPasswordOption(
        QStringLiteral("owner-password"),
        QStringLiteral("Password of the owner account \"%1\".").arg(demo.ownerName),
        QStringLiteral("text"), demo.ownerPassword);
    const QCommandLineOption ownerCodeOption(QStringLiteral("owner-code"),
                                             QStringLiteral("The owner's two-step code."),
                                             QStringLiteral("digits"), demo.ownerCode);
    const QCommandLineOption userPasswordOption(
        QStringLiteral("user-password"),
        QStringLiteral("Password of the plain user \"%1\".").arg(demo.userName),
        QStringLiteral("text"), demo.userPassword);
    parser.addOptions({ownerPasswordOption, ownerCodeOption, userPasswordOption});
    const QCommandLineOption requestLogOption(
        QStringLiteral("request-log"),
        QStringLiteral("Append one JSON line per answered request (method, path, query and body "
                       "with its secrets left out) to this file, for tests of the whole program."),
        QStringLiteral("file"));
    parser.addOption(requestLogOption);
    // Handles --help itself, and exits on an unknown option or a missing value before any of the
    // checks below run.
    parser.process(app);

    bool portOk = false;
    // toUInt turns down signs and non-digits through portOk. The upper bound catches values such
    // as 70000 that fit a uint but would wrap to 4464 in the quint16 cast at listen().
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        return fail(QStringLiteral("--port must be a number from 0 to 65535, not \"%1\"")
                        .arg(parser.value(portOption)));
    }
    const QString hostText = parser.value(hostOption);
    QHostAddress host;
    // setAddress only takes numeric addresses, so "localhost" is mapped by hand to the IPv4
    // loopback address.
    if (hostText == QLatin1String("localhost")) {
        host = QHostAddress(QHostAddress::LocalHost);
    } else if (!host.setAddress(hostText)) {
        return fail(QStringLiteral("--host must be an IP address, not \"%1\"").arg(hostText));
    }
    const QString dataDir = parser.value(dataOption);
    // Only the folder's existence is checked here; a missing file inside it shows up later as a
    // 404 for that route.
    if (!QDir(dataDir).exists()) {
        return fail(QStringLiteral("data folder \"%1\" does not exist").arg(dataDir));
    }

    // Declared before the server so that the routes' references outlive it.
    const Sample sample(dataDir);
    // The server owns the listening socket made below, so it has to be created before that socket.
    QHttpServer server;
    addHealthRoutes(server);
    // Everything in this block only runs for --offer-update, so --tls-port, --tls-cert and
    // --tls-key are neither checked nor used without it.
    if (parser.isSet(offerUpdateOption)) {
        UpdateSettings update;
        update.host = host;
        bool tlsPortOk = false;
        const uint tlsPort = parser.value(tlsPortOption).toUInt(&tlsPortOk);
        if (!tlsPortOk || tlsPort > 65535) {
            return fail(QStringLiteral("--tls-port must be a number from 0 to 65535"));
        }
        // The range check above means this cast cannot wrap.
        update.tlsPort = static_cast<quint16>(tlsPort);
        update.from = parser.value(updateFromOption);
        update.certFile = parser.value(tlsCertOption);
        update.keyFile = parser.value(tlsKeyOption);
        // A certificate without its key, or a key without its certificate, is refused. Leaving
        // both empty passes both strings on empty, and addUpdateRoutes makes the choice.
        if (update.certFile.isEmpty() != update.keyFile.isEmpty()) {
            return fail(QStringLiteral("--tls-cert and --tls-key go together"));
        }
        // An empty string means the routes were added; any other text becomes the exit message.
        if (const QString error = addUpdateRoutes(server, sample, update); !error.isEmpty()) {
            return fail(error);
        }
    }
    // Comes after the update routes when those are present, so both can claim the registry path
    // and the earlier registration is tried first.
    addRegistryRoutes(server, sample);
    addPlacementsRoutes(server, sample, parser.isSet(allPlacementsOption));
    addContentRoutes(server, sample);
    addAstroRoutes(server);
    addDesignRoutes(server, sample);
    addHelpRoutes(server, sample);
    // The three route groups below receive the same shared_ptr and therefore work on one Accounts
    // object. The names keep their defaults, and only the three secrets come from the options.
    auto accounts = std::make_shared<Accounts>();
    accounts->ownerPassword = parser.value(ownerPasswordOption);
    accounts->ownerCode = parser.value(ownerCodeOption);
    accounts->userPassword = parser.value(userPasswordOption);
    addAuthRoutes(server, accounts);
    addInsightsRoutes(server, accounts);
    addAdminRoutes(server, accounts);
    // QHttpServer tries routes in the order they were added, so the broad "/static/<arg>/"
    // patterns go after the more specific "/static/" routes of the features above.
    addStaticRoutes(server, sample);
    // The log file is only opened when the option is given, and a file that cannot be opened stops
    // start-up.
    if (parser.isSet(requestLogOption)) {
        if (const QString error = addRequestLog(server, parser.value(requestLogOption));
            !error.isEmpty()) {
            return fail(error);
        }
    }
    // Requests that match no route get the same JSON 404 body and no-store header as
    // notFoundReply, instead of Qt's default reply.
    server.setMissingHandler([](const QHttpServerRequest &, QHttpServerResponder &&responder) {
        writeNotFound(responder);
    });

    // Our own listening socket, so a taken port is reported with the system's reason.
    auto *tcp = new QTcpServer(&server);
    // listen() fails on a taken port or an address that is not on this machine, and errorString()
    // gives the system's reason. The socket's parent is the server, which deletes it.
    if (!tcp->listen(host, static_cast<quint16>(port))) {
        return fail(QStringLiteral("cannot listen on %1:%2: %3")
                        .arg(host.toString())
                        .arg(port)
                        .arg(tcp->errorString()));
    }
    // Hands the listening socket to the server, which answers its connections from here on.
    server.bind(tcp);

    const QString shownHost = host.protocol() == QAbstractSocket::IPv6Protocol
                                  ? QStringLiteral("[%1]").arg(host.toString())
                                  : host.toString();
    std::printf("local_platform listening on http://%s:%u\n", qUtf8Printable(shownHost),
                static_cast<unsigned>(tcp->serverPort()));
    // stdout is fully buffered when it is a pipe, so without the flush a parent process waiting
    // for this line would not see it until much later.
    std::fflush(stdout);
    // Runs the event loop that serves requests until the application quits.
    return app.exec();
}
