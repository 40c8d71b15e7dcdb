#include "platform/http_client.h"
#include "platform/lifecycle.h"
#include "platform/processes.h"
#include "platform/services.h"
#include "platform/shared_task.h"

#include "coro_test.h"
#include "scripted_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <cstdio>
#include <stdexcept>
#include <unistd.h>

namespace {
// Runs `work` with the process's stderr sent to a file and gives back what it printed.
QByteArray captureStderr(const std::function<void()> &work)
{
    QTemporaryFile file;
    if (!file.open()) {
        return {};
    }
    std::fflush(stderr);
    const int saved = dup(fileno(stderr));
    dup2(file.handle(), fileno(stderr));
    work();
    std::fflush(stderr);
    dup2(saved, fileno(stderr));
    close(saved);
    file.seek(0);
    return file.readAll();
}
} // namespace

class TestServices : public QObject
{
    Q_OBJECT
private slots:
    void failedRegistrationPrintsOneLineAndGoesOn()
    {
        QStringList ran;
        const std::vector<services::Registration> steps = {
            {"platform directories",
             [&] {
                 ran << "dirs";
             }},
            {"preferences store",
             [&] {
                 ran << "prefs";
                 throw std::runtime_error("disk full");
             }},
            {"link opener",
             [&] {
                 ran << "links";
             }},
        };
        int failures = -1;
        const QByteArray printed =
            captureStderr([&] { failures = services::registerInOrder(steps); });
        QCOMPARE(failures, 1);
        QCOMPARE(ran, QStringList({"dirs", "prefs", "links"}));
        QCOMPARE(printed.count('\n'), 1);
        QVERIFY(printed.contains("preferences store"));
        QVERIFY(printed.contains("disk full"));
        QVERIFY(printed.contains("may not function as expected"));
    }

    void desktopRegistrationOrder()
    {
        QStringList names;
        for (const auto &step : services::desktopRegistrations()) {
            names << step.service;
        }
        QCOMPARE(names, QStringList({"platform directories", "preferences store", "cache store",
                                     "link opener"}));
    }

    void exitHooksRunInOrderOnceAndSurviveAThrow()
    {
        lifecycle::resetForTest();
        QStringList ran;
        QObject owner;
        auto *gone = new QObject;
        lifecycle::addExitHook([&]() -> QCoro::Task<> {
            ran << "first";
            co_return;
        });
        lifecycle::addExitHook([]() -> QCoro::Task<> {
            throw std::runtime_error("broken hook");
            co_return;
        });
        lifecycle::addExitHook(
            [&]() -> QCoro::Task<> {
                ran << "dropped";
                co_return;
            },
            gone);
        lifecycle::addExitHook(
            [&]() -> QCoro::Task<> {
                ran << "last";
                co_return;
            },
            &owner);
        delete gone;

        QVERIFY(coro_test::waitFor(lifecycle::requestExit()));
        QVERIFY(coro_test::waitFor(lifecycle::requestExit()));
        QCOMPARE(ran, QStringList({"first", "last"}));
        lifecycle::resetForTest();
    }

    // The shared client keeps no cookies: what a reply sets never comes back on its own, and a
    // cookie the caller sends goes out as given.
    void clientKeepsNoCookies_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("no session") << QByteArray();
        QTest::newRow("caller's own cookie") << QByteArray("sid=mine");
    }

    void clientKeepsNoCookies()
    {
        QFETCH(QByteArray, sent);
        ScriptedServer server;
        QVERIFY(server.listen());
        server.on("/set", ScriptedServer::Answer::json("{}")
                              .withHeader("Set-Cookie", "tracker=abc; Path=/")
                              .withHeader("Set-Cookie", "sid=theirs; Path=/"));
        server.on("/next", ScriptedServer::Answer::json("{}"));

        HttpClient client;
        const auto request = [&](const QString &path) {
            HttpRequest req{.url = server.url(path)};
            if (!sent.isEmpty()) {
                req.headers.append({"Cookie", sent});
            }
            return coro_test::waitFor(client.send(req));
        };
        QVERIFY(request("/set").isOk());
        QVERIFY(request("/next").isOk());
        QVERIFY(request("/set").isOk());

        const QList<ScriptedServer::Request> seen = server.requests();
        QCOMPARE(seen.size(), 3);
        for (const ScriptedServer::Request &one : seen) {
            QCOMPARE(one.hasHeader("Cookie"), !sent.isEmpty());
            QCOMPARE(one.header("Cookie"), sent);
        }
    }

    // Work that reaches a caller before its first wait (a cached registry applied at once
    // raising its notifier) must join the run it is part of, not start it again: that
    // recursed until the stack ran out on a returning user's start.
    void sharedTaskJoinsAReentrantStart()
    {
        SharedTask<void> once;
        int runs = 0;
        std::function<void()> reenter;
        const auto work = [&]() -> QCoro::Task<> {
            ++runs;
            reenter(); // as a listener of what the work just did would
            co_return;
        };
        reenter = [&] {
            if (runs < 3) {
                once.start(work);
            }
        };
        once.start(work);
        QCOMPARE(runs, 1);
        QVERIFY(once.finished());
    }

    // A started program runs in the folder it is given, not in this program's current one
    // (the update's script must not hold the install folder it renames).
    void startedProgramRunsInItsFolder()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString record = folder.filePath(QStringLiteral("current.txt"));
#ifdef Q_OS_WIN
        const QString program = QStringLiteral("cmd.exe");
        const QStringList arguments = {QStringLiteral("/c"), QStringLiteral("cd > current.txt")};
#else
        const QString program = QStringLiteral("/bin/sh");
        const QStringList arguments = {QStringLiteral("-c"), QStringLiteral("pwd > current.txt")};
#endif
        Processes processes;
        QVERIFY(processes.startDetached(program, arguments, folder.path()));
        QTRY_VERIFY_WITH_TIMEOUT(QFile(record).size() > 0, 30000);
        QFile file(record);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString current = QString::fromLocal8Bit(file.readAll()).trimmed();
        QCOMPARE(QDir(current).canonicalPath(), QDir(folder.path()).canonicalPath());
    }
};

QTEST_GUILESS_MAIN(TestServices)
#include "test_services.moc"
