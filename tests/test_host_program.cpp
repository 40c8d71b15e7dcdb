// The real program as a user starts it, headless: it loads the app from its "data" folder,
// draws, shows its window only after the first frame, ends through the app's exit hooks with
// code 0, and refuses a missing or broken app library with one line and code 1.
#include "platform/config.h"
#include "program_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <csignal>
#include <memory>

namespace {

// Asks base for /healthz and is true only when the reply finishes within 3000 ms with no error and
// a body of exactly "ok"; a refused connection or a timeout gives false, so initTestCase can use
// it both to find a running platform and to poll one that is starting.
bool healthy(const QUrl &base)
{
    QNetworkAccessManager network;
    // The reply is declared after the manager, so it is deleted first when the function returns,
    // whether it finished or timed out.
    std::unique_ptr<QNetworkReply> reply(
        network.get(QNetworkRequest(base.resolved(QUrl(QStringLiteral("/healthz"))))));
    // wait() runs the event loop until finished is emitted or the time runs out.
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // The error and the body are read only when finished was seen, because && stops at the first
    // false.
    return finished.wait(3000) && reply->error() == QNetworkReply::NoError &&
           reply->readAll() == "ok";
}

} // namespace

class TestHostProgram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The program talks to the address compiled into the app: have the local platform
        // answer there (one that already runs, as the run script leaves it, is used as it is).
        const QUrl base(platformBaseUrl());
        // QUrl::port() is -1 when the address names no port, so this rejects an address with no
        // explicit port as well as any host other than 127.0.0.1.
        QVERIFY2(base.host() == QStringLiteral("127.0.0.1") && base.port() > 0,
                 "the app is not built for a local platform address");
        if (!healthy(base)) {
            // Starts a platform only when none answers; m_server then owns it and cleanupTestCase
            // stops it, while a platform that was already running leaves m_server NotRunning and
            // is left alone.
            m_server.start(QStringLiteral(LOCAL_PLATFORM_PATH),
                           {QStringLiteral("--port"), QString::number(base.port())});
            QVERIFY(m_server.waitForStarted());
            // Also ends early when the process dies (for example, when the port is taken), so the
            // check below can report the port instead of waiting out the full 20 s.
            QTRY_VERIFY_WITH_TIMEOUT(m_server.state() == QProcess::NotRunning || healthy(base),
                                     20000);
            QVERIFY2(m_server.state() == QProcess::Running,
                     qPrintable(QStringLiteral("the local platform could not listen on port %1")
                                    .arg(base.port())));
        }
        QVERIFY(healthy(base));
    }

    void cleanupTestCase()
    {
        // Only a platform this test started is stopped.
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(5000);
        }
    }

    void runsAndEndsThroughTheExitHook_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }

    // Runs once per data row, each with its own home folder, so each run writes its own cache.
    void runsAndEndsThroughTheExitHook()
    {
        QFETCH(int, signal);
        QTemporaryDir home;
        ProgramRun run(home.path());
        run.start(QStringLiteral(SOLVANE_PATH));
        // If the probe line never comes, the program's other output is shown as the failure
        // message.
        QVERIFY2(run.waitForLine(QStringLiteral("solvane-probe painted")),
                 qPrintable(run.otherLines().join(u'\n')));

        // Drawn off screen first, then shown, then painted on screen.
        QCOMPARE(run.milestones().mid(0, 3),
                 QStringList({QStringLiteral("frame"), QStringLiteral("shown"),
                              QStringLiteral("painted")}));

        // The app reached the local platform: its catalogue fetch was stored.
        const QString cache =
            home.path() + QStringLiteral("/data/NUVORA/NUVORA Hub/caches/kelto.registry");
        // QTRY evaluates the lambda again on each try, and it succeeds only once the stored file
        // holds the "apps" key, so an empty or partly written file does not pass.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&cache] {
                QFile file(cache);
                return file.open(QIODevice::ReadOnly) && file.readAll().contains("\"apps\"");
            }(),
            30000);

        // What it wrote is the user's alone, and so is its folder.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        // Checks three levels (the cache file, the caches folder and that folder's parent);
        // masking with the group and other bits must leave nothing.
        const QFileInfo cacheFolder(QFileInfo(cache).absolutePath());
        QCOMPARE(QFileInfo(cache).permissions() & others, QFileDevice::Permissions());
        QCOMPARE(cacheFolder.permissions() & others, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(cacheFolder.absolutePath()).permissions() & others,
                 QFileDevice::Permissions());

        // A normal exit with code 0 after the signal, followed by the three closing milestones,
        // shows the signal went through the close and the exit hooks and did not kill the process.
        run.signal(signal);
        QVERIFY(run.finish());
        QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process().exitCode(), 0);
        QCOMPARE(run.milestones().mid(3),
                 QStringList({QStringLiteral("close-requested"), QStringLiteral("exit-answered"),
                              QStringLiteral("window-destroyed")}));
        // Nothing of the program's own on the console (the toolkit may add its notes).
        for (const QString &line : run.otherLines()) {
            // Any line in the program's own voice fails the test, whether it is a solvane message
            // or a failed plug-in registration.
            QVERIFY2(!line.startsWith(QStringLiteral("solvane")) &&
                         !line.startsWith(QStringLiteral("Could not register")),
                     qPrintable(line));
        }
    }

    // The shell gets SOLVANE_PATH as $0, and exec replaces the shell with solvane, so the process
    // ProgramRun watches and signals is solvane itself.
    void argumentsOfAnyBytesAreIgnored()
    {
        QTemporaryDir home;
        ProgramRun run(home.path());
        // Raw bytes that are no UTF-8, and options the toolkit would otherwise act on.
        run.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("exec \"$0\" \"$(printf '\\377\\376x')\" -platform nowhere "
                                  "-style none --help -qwindowgeometry 1x1 '' \"$(printf "
                                  "'\\355\\240\\200')\""),
                   QStringLiteral(SOLVANE_PATH)});
        QVERIFY2(run.waitForLine(QStringLiteral("solvane-probe painted")),
                 qPrintable(run.otherLines().join(u'\n')));
        run.signal(SIGTERM);
        QVERIFY(run.finish());
        QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
        // Exit code 0 shows the arguments neither stopped start-up nor changed how the program
        // ends.
        QVERIFY2(run.process().exitCode() == 0, qPrintable(run.otherLines().join(u'\n')));
    }

    // kind picks how data/app.so is prepared ("missing" prepares nothing), and reason is a
    // fragment the single error line must contain.
    void brokenAppLibraryEndsWithOneLine_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QStringLiteral("missing") << QStringLiteral("is missing");
        QTest::newRow("empty file") << QStringLiteral("empty") << QStringLiteral("could not");
        QTest::newRow("random bytes") << QStringLiteral("random") << QStringLiteral("could not");
        QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("not a file");
        QTest::newRow("foreign library")
            << QStringLiteral("foreign") << QStringLiteral("no entry point");
        QTest::newRow("another contract version")
            << QStringLiteral("version") << QStringLiteral("another version");
    }

    void brokenAppLibraryEndsWithOneLine()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir home;
        // The program is copied into a fresh install folder so that it looks for data/app.so
        // beside the copy and not in the build's own data folder.
        QTemporaryDir install;
        const QString program = install.path() + QStringLiteral("/solvane");
        QVERIFY(QFile::copy(QStringLiteral(SOLVANE_PATH), program));
        QVERIFY(QDir(install.path()).mkdir(QStringLiteral("data")));
        const QString library = install.path() + QStringLiteral("/data/app.so");
        // Opening for writing creates the library as a zero-length file.
        if (kind == QStringLiteral("empty")) {
            QFile file(library);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == QStringLiteral("random")) {
            QFile file(library);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The filler is computed, not random, so every run tests the same file.
            QByteArray bytes(4096, '\0');
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
            }
            // A leading ELF magic makes the file look like a shared library at first glance, yet
            // it still cannot be loaded.
            file.write(QByteArray("\x7f"
                                  "ELF") +
                       bytes); // even the magic cannot fool it
        } else if (kind == QStringLiteral("folder")) {
            QVERIFY(QDir(install.path()).mkdir(QStringLiteral("data/app.so")));
        } else if (kind == QStringLiteral("foreign")) {
            // A real shared library that loads but lacks the app's entry point.
            const QString qtTest = QLibraryInfo::path(QLibraryInfo::LibrariesPath) +
                                   QStringLiteral("/libQt6Test.so.6");
            QVERIFY(QFile::copy(qtTest, library));
        } else if (kind == QStringLiteral("version")) {
            QVERIFY(QFile::copy(QStringLiteral(FAKE_APP_PATH), library));
        }

        ProgramRun run(home.path());
        run.start(program);
        // No signal is sent: the program is expected to end by itself.
        QVERIFY(run.finish());
        QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process().exitCode(), 1);
        // No milestone means nothing was drawn or shown before the library was refused.
        QVERIFY2(run.milestones().isEmpty(), qPrintable(run.milestones().join(u' ')));
        const QStringList lines = run.otherLines();
        // Exactly one line, starting with the program's prefix and the full library path.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(QStringLiteral("solvane: the app library ") + library),
                 qPrintable(lines[0]));
        QVERIFY2(lines[0].contains(reason), qPrintable(lines[0]));
    }

private:
    // Runs only when initTestCase had to start the local platform itself.
    QProcess m_server;
};

QTEST_MAIN(TestHostProgram)
#include "test_host_program.moc"
