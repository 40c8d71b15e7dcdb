// The real program as a user starts it, headless: it loads the app from its "data" folder,
// draws, shows its window only after the first frame, ends through the app's exit hooks with
// code 0, and refuses a missing or broken app library with one line and code 1.
#include "platform/config.h"

#include <QDir>
#include <QFile>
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

#ifdef Q_OS_WIN
const QString kProgramName = QStringLiteral("solvane.exe");
const QString kAppLibrary = QStringLiteral("data/app.dll");
#else
const QString kProgramName = QStringLiteral("solvane");
const QString kAppLibrary = QStringLiteral("data/app.so");
#endif

constexpr int kStartTimeoutMs = 60000;

// One run of the program with its own user folders and the start-up milestones switched on.
class ProgramRun
{
public:
    explicit ProgramRun(const QString &home) : m_home(home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
#ifdef Q_OS_WIN
        // Real windows, for the close message that ends a program from outside.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("windows"));
#else
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
#endif
        env.insert(QStringLiteral("SOLVANE_STARTUP_PROBE"), QStringLiteral("1"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
        // Windows keeps the instance lock in the temporary folder.
        env.insert(QStringLiteral("TEMP"), home + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("TMP"), home + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.*=false"));
        QDir(home).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(home + QStringLiteral("/runtime"), QFileDevice::ReadOwner |
                                                                     QFileDevice::WriteOwner |
                                                                     QFileDevice::ExeOwner);
        m_process.setProcessEnvironment(env);
    }

    ~ProgramRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void start(const QString &program, const QStringList &arguments = {})
    {
        m_process.start(program, arguments);
    }

    // Waits until a standard-error line starts with `prefix`.
    bool waitForLine(const QString &prefix, int timeoutMs = kStartTimeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!hasLine(prefix)) {
            if (m_process.state() == QProcess::NotRunning || timer.elapsed() > timeoutMs) {
                collect();
                return hasLine(prefix);
            }
            m_process.waitForReadyRead(100);
            collect();
        }
        return true;
    }

    bool finish(int timeoutMs = kStartTimeoutMs)
    {
        const bool done = m_process.waitForFinished(timeoutMs);
        collect();
        return done;
    }

    // Ends the program from outside as the system would: a signal on Linux; on Windows the
    // close message to its windows, as "End task" sends it.
    void endFromOutside(int signal)
    {
#ifdef Q_OS_WIN
        Q_UNUSED(signal);
        m_process.terminate();
#else
        ::kill(static_cast<pid_t>(m_process.processId()), signal);
#endif
    }

    // The milestones in the order they came ("frame", "shown", ...).
    QStringList milestones() const
    {
        QStringList names;
        for (const QString &line : m_lines) {
            if (line.startsWith(QStringLiteral("solvane-probe "))) {
                names.append(line.section(u' ', 1, 1));
            }
        }
        return names;
    }

    // Everything on standard error that is not a milestone.
    QStringList otherLines() const
    {
        QStringList other;
        for (const QString &line : m_lines) {
            if (!line.startsWith(QStringLiteral("solvane-probe ")) && !line.isEmpty()) {
                other.append(line);
            }
        }
        return other;
    }

    QProcess &process()
    {
        return m_process;
    }

private:
    bool hasLine(const QString &prefix) const
    {
        for (const QString &line : m_lines) {
            if (line.startsWith(prefix)) {
                return true;
            }
        }
        return false;
    }

    void collect()
    {
        m_pending += m_process.readAllStandardError();
        qsizetype end = -1;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            m_lines.append(QString::fromUtf8(m_pending.left(end)));
            m_pending.remove(0, end + 1);
        }
    }

    QString m_home;
    QProcess m_process;
    QByteArray m_pending;
    QStringList m_lines;
};

// Where a run keeps its preferences: under its home on Linux; on Windows in the user's roaming
// app-data folder, which no environment variable moves (ctest runs this test alone).
QString preferencesFile(const QString &home)
{
#ifdef Q_OS_WIN
    Q_UNUSED(home);
    return qEnvironmentVariable("APPDATA") + QStringLiteral("/NUVORA/NUVORA Hub/preferences.json");
#else
    return home + QStringLiteral("/data/NUVORA/NUVORA Hub/preferences.json");
#endif
}

bool healthy(const QUrl &base)
{
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(
        network.get(QNetworkRequest(base.resolved(QUrl(QStringLiteral("/healthz"))))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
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
        QVERIFY2(base.host() == QStringLiteral("127.0.0.1") && base.port() > 0,
                 "the app is not built for a local platform address");
#ifndef LOCAL_PLATFORM_PATH
        QVERIFY2(healthy(base),
                 qPrintable(QStringLiteral("no local platform server answers at %1 (this build "
                                           "has none; scripts/test-windows starts the Linux one)")
                                .arg(base.toString())));
#else
        if (!healthy(base)) {
            m_server.start(QStringLiteral(LOCAL_PLATFORM_PATH),
                           {QStringLiteral("--port"), QString::number(base.port())});
            QVERIFY(m_server.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(m_server.state() == QProcess::NotRunning || healthy(base),
                                     20000);
            QVERIFY2(m_server.state() == QProcess::Running,
                     qPrintable(QStringLiteral("the local platform could not listen on port %1")
                                    .arg(base.port())));
        }
#endif
        QVERIFY(healthy(base));
    }

    void cleanupTestCase()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(5000);
        }
    }

    void runsAndEndsThroughTheExitHook_data()
    {
        QTest::addColumn<int>("signal");
#ifdef Q_OS_WIN
        QTest::newRow("close message") << 0;
#else
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
#endif
    }

    void runsAndEndsThroughTheExitHook()
    {
        QFETCH(int, signal);
        QTemporaryDir home;
        QFile::remove(preferencesFile(home.path())); // Windows: the user's own, from earlier runs
        ProgramRun run(home.path());
        run.start(QStringLiteral(SOLVANE_PATH));
        QVERIFY2(run.waitForLine(QStringLiteral("solvane-probe painted")),
                 qPrintable(run.otherLines().join(u'\n')));

        // Drawn off screen first, then shown, then painted on screen.
        QCOMPARE(run.milestones().mid(0, 3),
                 QStringList({QStringLiteral("frame"), QStringLiteral("shown"),
                              QStringLiteral("painted")}));

        // The app reached the local platform: its catalogue fetch was stored.
        const QString prefs = preferencesFile(home.path());
        QTRY_VERIFY_WITH_TIMEOUT(
            [&prefs] {
                QFile file(prefs);
                return file.open(QIODevice::ReadOnly) && file.readAll().contains("kelto.registry");
            }(),
            30000);

        run.endFromOutside(signal);
        QVERIFY(run.finish());
        QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process().exitCode(), 0);
        QCOMPARE(run.milestones().mid(3),
                 QStringList({QStringLiteral("close-requested"), QStringLiteral("exit-answered"),
                              QStringLiteral("window-destroyed")}));
        // Nothing of the program's own on the console (the toolkit may add its notes).
        for (const QString &line : run.otherLines()) {
            QVERIFY2(!line.startsWith(QStringLiteral("solvane")) &&
                         !line.startsWith(QStringLiteral("Could not register")),
                     qPrintable(line));
        }
    }

    void argumentsOfAnyBytesAreIgnored()
    {
        QTemporaryDir home;
        ProgramRun run(home.path());
#ifdef Q_OS_WIN
        // UTF-16 that is no text (lone surrogates), and options the toolkit would otherwise
        // act on.
        run.start(QStringLiteral(SOLVANE_PATH),
                  {QString(QChar(0xD800)) + u'x', QStringLiteral("-platform"),
                   QStringLiteral("nowhere"), QStringLiteral("-style"), QStringLiteral("none"),
                   QStringLiteral("--help"), QStringLiteral("-qwindowgeometry"),
                   QStringLiteral("1x1"), QString(), QString(QChar(0xDC00))});
#else
        // Raw bytes that are no UTF-8, and options the toolkit would otherwise act on.
        run.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("exec \"$0\" \"$(printf '\\377\\376x')\" -platform nowhere "
                                  "-style none --help -qwindowgeometry 1x1 '' \"$(printf "
                                  "'\\355\\240\\200')\""),
                   QStringLiteral(SOLVANE_PATH)});
#endif
        QVERIFY2(run.waitForLine(QStringLiteral("solvane-probe painted")),
                 qPrintable(run.otherLines().join(u'\n')));
        run.endFromOutside(SIGTERM);
        QVERIFY(run.finish());
        QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
        QVERIFY2(run.process().exitCode() == 0, qPrintable(run.otherLines().join(u'\n')));
    }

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
        QTemporaryDir install;
        const QString program = install.path() + u'/' + kProgramName;
        QVERIFY(QFile::copy(QStringLiteral(SOLVANE_PATH), program));
        QVERIFY(QDir(install.path()).mkdir(QStringLiteral("data")));
        const QString library = install.path() + u'/' + kAppLibrary;
        if (kind == QStringLiteral("empty")) {
            QFile file(library);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == QStringLiteral("random")) {
            QFile file(library);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray bytes(4096, '\0');
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
            }
#ifdef Q_OS_WIN
            file.write(QByteArray("MZ") + bytes); // even the magic cannot fool it
#else
            file.write(QByteArray("\x7f"
                                  "ELF") +
                       bytes); // even the magic cannot fool it
#endif
        } else if (kind == QStringLiteral("folder")) {
            QVERIFY(QDir(install.path()).mkdir(kAppLibrary));
        } else if (kind == QStringLiteral("foreign")) {
#ifdef Q_OS_WIN
            const QString qtTest =
                QLibraryInfo::path(QLibraryInfo::BinariesPath) + QStringLiteral("/Qt6Test.dll");
#else
            const QString qtTest = QLibraryInfo::path(QLibraryInfo::LibrariesPath) +
                                   QStringLiteral("/libQt6Test.so.6");
#endif
            QVERIFY(QFile::copy(qtTest, library));
        } else if (kind == QStringLiteral("version")) {
            QVERIFY(QFile::copy(QStringLiteral(FAKE_APP_PATH), library));
        }

        ProgramRun run(home.path());
        run.start(program);
        QVERIFY(run.finish());
        QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process().exitCode(), 1);
        QVERIFY2(run.milestones().isEmpty(), qPrintable(run.milestones().join(u' ')));
        QStringList lines = run.otherLines();
        // Wine's User32 lacks EnableNonClientDpiScaling, and the toolkit says so per window.
        lines.removeIf([](const QString &line) {
            return line.startsWith(QStringLiteral("EnableNonClientDpiScaling() failed"));
        });
        QVERIFY2(lines.size() == 1, qPrintable(lines.join(u'\n')));
        QVERIFY2(lines[0].startsWith(QStringLiteral("solvane: the app library ") +
                                     QDir::toNativeSeparators(library)),
                 qPrintable(lines[0]));
        QVERIFY2(lines[0].contains(reason), qPrintable(lines[0]));
    }

private:
    QProcess m_server;
};

QTEST_MAIN(TestHostProgram)
#include "test_host_program.moc"
