/*
 * Tests the self-update flow from reading the desktop offer to starting the installer. keltoOffer
 * and keltoBuildDate are checked as pure functions; the others drive the update module through a
 * fresh AppFixture per test, which supplies a scripted HTTP server, a prefs store and a process
 * launcher that records each start and exit request. State passes between steps through two prefs
 * keys: "kelto.update.ready", a JSON record of build, path, size and digest for a downloaded
 * archive, and "kelto.update.tried", the last build an install was started for. An install shows
 * as a start of the installer's copy in the updates folder with --archive and, when the app should
 * come back, --restart; an exit code of 0 means the app was asked to end. lifecycle and
 * kelto_update keep module state between tests, so init and cleanup reset both.
 */
#include "app_fixture.h"
#include "coro_test.h"
#include "kit/notice_host.h"
#include "platform/config.h"
#include "platform/lifecycle.h"
#include "platform/platform_dirs.h"
#include "platform/services.h"
#include "platform/timeouts.h"
#include "scripted_server.h"
#include "services/apps.h"
#include "services/update.h"
#include "services/update_install.h"
#include "test_files.h"
#include "views/update_dialog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using Answer = ScriptedServer::Answer;

using namespace test_files;

namespace {

// The registry path and archive path that the scripted server answers on; request counts are read
// per path.
const QString kRegistryPath = QStringLiteral("/static/kelto-apps.json");
const QString kArchiveUrlPath = QStringLiteral("/dl/hub-491500.zip");
// The exact archive bytes served; checks compare files and digests against them.
const QByteArray kBody = QByteArrayLiteral("PK-new-archive-bytes");
// Written as the installer beside the program; verifyStartedInstall compares the started copy with
// these bytes to prove it was copied from there.
const QByteArray kInstallerBytes = QByteArrayLiteral("the installer program");
// The installer beside the program, and the copy of it that runs from the downloads folder.
#ifdef Q_OS_WIN
const QString kInstallerName = QStringLiteral("hub-installer.exe");
// The copy's name differs from the installer's, so a start of the copy can be told from a start of
// the original.
const QString kInstallerCopyName = QStringLiteral("hub_installer.exe");
#else
const QString kInstallerName = QStringLiteral("hub-installer");
const QString kInstallerCopyName = QStringLiteral("hub_installer");
#endif

// Archives, the installer copy and the install log are all expected in this folder.
QString updatesDir()
{
    return services::dirs().temporary() + QStringLiteral("/kelto_updates");
}

KeltoApp appWithOffer(const QJsonObject &offer)
{
    // The first built-in app is the hub, which is why offer() can expect isSelf() for every
    // accepted row.
    KeltoApp app = builtInApps().constFirst();
    app.desktopOffer = offer;
    return app;
}

// A registry whose hub row offers `offer` on every desktop platform.
QByteArray registryOffering(const std::optional<QJsonObject> &offer)
{
    // The hub row gets the same offer under "windows" and "linux", so the test behaves alike on
    // either platform; with nullopt the row carries no offer at all.
    QJsonObject hub{{"id", "hub"},
                    {"name", "NUVORA Hub"},
                    {"emoji", "🔗"},
                    {"scheme", "keltohub"},
                    {"package", "com.kelto.solvane"}};
    if (offer) {
        hub.insert("windows", *offer);
        hub.insert("linux", *offer);
    }
    // A second app keeps the registry a list of more than one row.
    const QJsonObject notes{{"id", "notes"}, {"name", "Notes"}, {"scheme", "s"}, {"package", "p"}};
    return QJsonDocument(QJsonObject{{"apps", QJsonArray{hub, notes}}})
        .toJson(QJsonDocument::Compact);
}

QJsonObject readyRecord(qint64 build, const QString &path, qint64 size = kBody.size(),
                        const QString &sha256 = {})
{
    return QJsonObject{{"build", build}, {"path", path}, {"size", size}, {"sha256", sha256}};
}

QString sha256Of(const QByteArray &bytes)
{
    // toHex gives lowercase digits; the row at 729 checks that capitals are accepted too.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The notice at the foot of the screen's window, if any.
NoticeBar *noticeOn(QWidget &screen)
{
    // current() can be null when no notice is shown; noticeText then yields an empty string.
    return NoticeHost::of(&screen)->current();
}

QString noticeText(QWidget &screen)
{
    NoticeBar *bar = noticeOn(screen);
    return bar ? bar->textView()->text() : QString();
}

} // namespace

class TestUpdate : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> m_app;
    // Points into m_app, so it is valid only until m_app is reset.
    ScriptedServer *m_server = nullptr; // the fixture's

    // Build 491500 is above the program's own build here; a size of 0 leaves the dialog to rely on
    // what the server reports.
    KeltoUpdate selfOffer(qint64 size = 0) const
    {
        KeltoUpdate offer;
        offer.app = builtInApps().constFirst();
        offer.build = 491500;
        offer.size = size;
        offer.url = m_server->url(kArchiveUrlPath).toString();
        return offer;
    }

    // The record is stored as indented JSON, while the row at 823 stores compact JSON, so both
    // forms are read.
    void setReady(qint64 build, const QString &path, qint64 size = kBody.size(),
                  const QString &sha256 = {})
    {
        m_app->prefs.setText("kelto.update.ready",
                             QJsonDocument(readyRecord(build, path, size, sha256)).toJson());
    }

    // The last start: the installer's copy, started in the downloads folder for `archive`,
    // asked to restart the hub exactly when `restart`.
    void verifyStartedInstall(const QString &archive, bool restart)
    {
        // The last start is the one checked; earlier starts in the same test are not examined.
        QVERIFY(!m_app->processes.started.isEmpty());
        const auto &started = m_app->processes.started.constLast();
        QCOMPARE(started.program,
                 QDir::toNativeSeparators(updatesDir() + "/" + kInstallerCopyName));
        QCOMPARE(readFile(started.program), kInstallerBytes);
        QCOMPARE(started.folder, QDir::toNativeSeparators(updatesDir()));
        const QStringList &arguments = started.arguments;
        // If "--archive" were missing, indexOf gives -1 and value(0) returns the first argument,
        // which would not match the archive path, so the check still fails.
        QCOMPARE(arguments.value(arguments.indexOf("--archive") + 1),
                 QDir::toNativeSeparators(archive));
        QCOMPARE(arguments.contains("--restart"), restart);
    }

    // Lies beside processes.filePath set in init, which the update module takes as the program's
    // own path.
    QString installer() const { return m_app->root() + "/install/" + kInstallerName; }

private slots:
    void init()
    {
        // A new fixture per test gives each one its own server, prefs and process record.
        m_app = std::make_unique<AppFixture>();
        m_server = &m_app->serve(true);
        // Reset after the fixture exists, so no state from a previous test's exit hook or
        // once-per-process check leaks in.
        lifecycle::resetForTest();
        kelto_update::resetForTest();
        // The installer ships beside the program.
        m_app->processes.filePath = m_app->root() + "/install/solvane";
        QVERIFY(writeFile(installer(), kInstallerBytes));
    }

    void cleanup()
    {
        // Module state is cleared before the fixture it may refer to is destroyed.
        kelto_update::resetForTest();
        lifecycle::resetForTest();
        m_app.reset();
    }

    void offer_data()
    {
        QTest::addColumn<QJsonObject>("offer");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<qint64>("build");
        QTest::addColumn<qint64>("size");
        const QString zip = "https://example.com/hub-491500.zip";
        // Only a build strictly above the program's own is offered; an equal one is not.
        QTest::newRow("build equal to own")
            << QJsonObject{{"build", ownBuild()}, {"zip", zip}} << false << qint64(0) << qint64(0);
        QTest::newRow("build above, empty zip")
            << QJsonObject{{"build", 491500}, {"zip", ""}} << false << qint64(0) << qint64(0);
        // The archive must come over https and its URL must name a file; both plain http and a
        // bare host are refused.
        QTest::newRow("zip over plain http")
            << QJsonObject{{"build", 491500}, {"zip", "http://example.com/hub-491500.zip"}} << false
            << qint64(0) << qint64(0);
        QTest::newRow("zip without a file name")
            << QJsonObject{{"build", 491500}, {"zip", "https://example.com/"}} << false << qint64(0)
            << qint64(0);
        QTest::newRow("zip not a text")
            << QJsonObject{{"build", 491500}, {"zip", 7}} << false << qint64(0) << qint64(0);
        QTest::newRow("build not a number")
            << QJsonObject{{"build", "491500"}, {"zip", zip}} << false << qint64(0) << qint64(0);
        QTest::newRow("build missing")
            << QJsonObject{{"zip", zip}} << false << qint64(0) << qint64(0);
        QTest::newRow("size missing")
            << QJsonObject{{"build", 491500}, {"zip", zip}} << true << qint64(491500) << qint64(0);
        QTest::newRow("size not a number")
            << QJsonObject{{"build", 491500}, {"zip", zip}, {"size", "12"}} << true
            << qint64(491500) << qint64(0);
        // Fractions are cut toward zero: 491500.9 becomes 491500 and 1234.7 becomes 1234.
        QTest::newRow("fractions are cut")
            << QJsonObject{{"build", 491500.9}, {"zip", zip}, {"size", 1234.7}} << true
            << qint64(491500) << qint64(1234);
        // Absurd numbers count as missing (and never reach the date arithmetic).
        QTest::newRow("build near 9.2e18")
            << QJsonObject{{"build", 9.2e18}, {"zip", zip}} << false << qint64(0) << qint64(0);
        QTest::newRow("size near 9.2e18")
            << QJsonObject{{"build", 491500}, {"zip", zip}, {"size", 9.2e18}} << true
            << qint64(491500) << qint64(0);
        QTest::newRow("negative size") << QJsonObject{{"build", 491500}, {"zip", zip}, {"size", -5}}
                                       << true << qint64(491500) << qint64(0);
        // A digest that is there must be one.
        const QString digest = sha256Of("archive");
        // A digest, when present, must be exactly 64 hex digits with no surrounding spaces; a null
        // digest counts as absent.
        QTest::newRow("sha256 a number")
            << QJsonObject{{"build", 491500}, {"zip", zip}, {"sha256", 5}} << false << qint64(0)
            << qint64(0);
        QTest::newRow("sha256 not hex")
            << QJsonObject{{"build", 491500}, {"zip", zip}, {"sha256", "xyz"}} << false << qint64(0)
            << qint64(0);
        QTest::newRow("sha256 empty")
            << QJsonObject{{"build", 491500}, {"zip", zip}, {"sha256", ""}} << false << qint64(0)
            << qint64(0);
        QTest::newRow("sha256 one digit short")
            << QJsonObject{{"build", 491500}, {"zip", zip}, {"sha256", digest.chopped(1)}} << false
            << qint64(0) << qint64(0);
        QTest::newRow("sha256 with spaces around")
            << QJsonObject{{"build", 491500}, {"zip", zip}, {"sha256", ' ' + digest + ' '}} << false
            << qint64(0) << qint64(0);
        QTest::newRow("sha256 in capitals")
            << QJsonObject{{"build", 491500}, {"zip", zip}, {"sha256", digest.toUpper()}} << true
            << qint64(491500) << qint64(0);
        QTest::newRow("sha256 null")
            << QJsonObject{{"build", 491500}, {"zip", zip}, {"sha256", QJsonValue::Null}} << true
            << qint64(491500) << qint64(0);
    }
    void offer()
    {
        QFETCH(QJsonObject, offer);
        QFETCH(bool, offered);
        QFETCH(qint64, build);
        QFETCH(qint64, size);
        // Offers are judged against ownBuild(), the same value the first row uses as an equal
        // build.
        const std::optional<KeltoUpdate> update = keltoOffer(appWithOffer(offer), ownBuild());
        QCOMPARE(update.has_value(), offered);
        if (update) {
            QCOMPARE(update->build, build);
            QCOMPARE(update->size, size);
            QCOMPARE(update->url, offer.value("zip").toString());
            // The digest is kept as given, so the capitals row yields an uppercase digest and the
            // null row an empty one.
            QCOMPARE(update->sha256, offer.value("sha256").toString());
            QVERIFY(update->isSelf());
        }
    }

    // The built-in hub carries no desktop offer, so even against build 0 nothing is offered.
    void noDesktopOfferNoUpdate() { QVERIFY(!keltoOffer(builtInApps().constFirst(), 0)); }

    void buildDate_data()
    {
        QTest::addColumn<qint64>("build");
        QTest::addColumn<QString>("date");
        QTest::newRow("start of the count") << qint64(0) << "01-01-2026";
        // The date changes between build 1109 and 1110, a difference of one minute; negative
        // builds and the qint64 maximum give an empty string.
        QTest::newRow("18:30 UTC on the first day") << qint64(1110) << "02-01-2026";
        QTest::newRow("one minute earlier") << qint64(1109) << "01-01-2026";
        QTest::newRow("this release") << qint64(491450) << "08-12-2026";
        QTest::newRow("beyond any offer") << std::numeric_limits<qint64>::max() << "";
        QTest::newRow("negative") << qint64(-1) << "";
    }
    void buildDate()
    {
        QFETCH(qint64, build);
        QFETCH(QString, date);
        QCOMPARE(keltoBuildDate(build), date);
    }

    void pendingCheckClearsRecordsThatNoLongerApply_data()
    {
        QTest::addColumn<qint64>("build");
        QTest::addColumn<bool>("fileExists");
        QTest::newRow("build not above own") << ownBuild() << true;
        QTest::newRow("archive gone") << qint64(491500) << false;
    }
    // Both rows end with the record removed, the check returning false and no process started.
    void pendingCheckClearsRecordsThatNoLongerApply()
    {
        QFETCH(qint64, build);
        QFETCH(bool, fileExists);
        const QString archive = updatesDir() + "/hub-491500.zip";
        if (fileExists) {
            writeFile(archive, kBody);
        }
        setReady(build, archive);
        QWidget screen;
        // waitFor runs the task to its end and returns its result.
        QVERIFY(!coro_test::waitFor(
            kelto_update::pendingWindows(&screen, keltoUpdateNotices(&screen))));
        QVERIFY(!m_app->prefs.text("kelto.update.ready"));
        QVERIFY(m_app->processes.started.isEmpty());
    }

    // tried already equals the ready build, so the start-up check leaves the install to the exit
    // hook and shows nothing.
    void pendingCheckNeverStartsTheSameBuildTwice()
    {
        const QString archive = updatesDir() + "/hub-491500.zip";
        writeFile(archive, kBody);
        setReady(491500, archive);
        m_app->prefs.setInteger("kelto.update.tried", 491500);
        QWidget screen;
        QVERIFY(!coro_test::waitFor(
            kelto_update::pendingWindows(&screen, keltoUpdateNotices(&screen))));
        QVERIFY(m_app->prefs.text("kelto.update.ready")); // kept for the exit hook
        QVERIFY(m_app->processes.started.isEmpty());
        QVERIFY(!noticeOn(screen));
    }

    void pendingCheckInstallsAndRestarts_data()
    {
        QTest::addColumn<bool>("buildAndPathOnly");
        QTest::newRow("record with size and digest") << false;
        QTest::newRow("record of build and path only") << true;
    }
    // Both rows install: size and digest in the record are optional.
    void pendingCheckInstallsAndRestarts()
    {
        QFETCH(bool, buildAndPathOnly);
        // Shortens the pause before a pending install so the test does not wait the real time.
        timeouts::setDivisorForTest(100);
        const QString archive = updatesDir() + "/hub-491500.zip";
        writeFile(archive, kBody);
        if (buildAndPathOnly) {
            m_app->prefs.setText("kelto.update.ready",
                                 QJsonDocument(QJsonObject{{"build", 491500}, {"path", archive}})
                                     .toJson(QJsonDocument::Compact));
        } else {
            setReady(491500, archive, kBody.size(), sha256Of(kBody));
        }
        // tried is below the ready build, so this start may install; afterwards it equals that
        // build.
        m_app->prefs.setInteger("kelto.update.tried", 491400);
        QWidget screen;
        QVERIFY(
            coro_test::waitFor(kelto_update::pendingWindows(&screen, keltoUpdateNotices(&screen))));
        verifyStartedInstall(archive, true);
        QCOMPARE(m_app->prefs.integer("kelto.update.tried"), std::optional<qint64>(491500));
        // One exit request with code 0 ends the app so the installer can restart it.
        QCOMPARE(m_app->processes.exitCodes, QList<int>({0}));
        QCOMPARE(noticeText(screen), QString("Updating to the new version…"));
        QVERIFY(!noticeOn(screen)->actionButton()); // an ordinary notice
    }

    // A pending install ends the check before the registry is fetched.
    void pendingInstallEndsTheCheckBeforeAnyRequest()
    {
        timeouts::setDivisorForTest(100);
        const QString archive = updatesDir() + "/hub-491500.zip";
        writeFile(archive, kBody);
        setReady(491500, archive);
        QWidget screen;
        QVERIFY(coro_test::waitFor(keltoCheckForUpdates(&screen, keltoUpdateNotices(&screen))));
        QCOMPARE(m_app->processes.started.size(), 1);
        QCOMPARE(m_server->requestCount(kRegistryPath), 0);
    }

    // An installer that is missing or does not start: one line in the install log, the app
    // keeps running, and the archive with its ready record stays for the next close.
    void failedInstallerStartKeepsTheAppRunning_data()
    {
        QTest::addColumn<bool>("installerThere");
        QTest::addColumn<QString>("logged");
        QTest::newRow("installer missing") << false << "is missing";
        QTest::newRow("start refused") << true << "cannot start the installer";
    }
    void failedInstallerStartKeepsTheAppRunning()
    {
        QFETCH(bool, installerThere);
        QFETCH(QString, logged);
        if (!installerThere) {
            QVERIFY(QFile::remove(installer()));
        }
        const QString archive = updatesDir() + "/hub-491500.zip";
        writeFile(archive, kBody);
        setReady(491500, archive);
        // Makes the recorded start report failure; with the installer removed no start is even
        // attempted, hence 0 starts.
        m_app->processes.answer = false;
        QVERIFY(!coro_test::waitFor(
            kelto_update::applyWindows(archive, 491500, true, {{}, kBody.size()})));
        QVERIFY(m_app->processes.exitCodes.isEmpty());
        QCOMPARE(m_app->processes.started.size(), installerThere ? 1 : 0);
        const QString log = QString::fromUtf8(readFile(updatesDir() + "/hub_install.log"));
        QVERIFY2(log.contains(logged), qPrintable(log));
        // Exactly one line is logged for the failure.
        QCOMPARE(log.count(u'\n'), 1);
        QCOMPARE(readFile(archive), kBody);
        QVERIFY(m_app->prefs.text("kelto.update.ready"));
        // Recorded all the same: the next start does not try again on its own.
        QCOMPARE(m_app->prefs.integer("kelto.update.tried"), std::optional<qint64>(491500));
    }

    // Covers the full background path: registry, download, ready record, notice, install on close,
    // then install with restart.
    void backgroundCheckDownloadsArmsExitAndOffersRestart()
    {
        m_server->on(kRegistryPath, Answer::json(registryOffering(QJsonObject{
                                        {"build", 491500},
                                        {"zip", m_server->url(kArchiveUrlPath).toString()},
                                        {"size", kBody.size()}})));
        m_server->on(kArchiveUrlPath, Answer::bytes(kBody));
        QWidget screen;
        QVERIFY(coro_test::waitFor(keltoCheckForUpdates(&screen, keltoUpdateNotices(&screen))));

        // The update count shows one offer to the rest of the app.
        QCOMPARE(keltoUpdateCount().value(), 1);
        const QString archive = QDir::toNativeSeparators(updatesDir() + "/hub-491500.zip");
        QCOMPARE(readFile(archive), kBody);
        const auto record =
            QJsonDocument::fromJson(m_app->prefs.text("kelto.update.ready").value_or("").toUtf8());
        // The offer carried no digest, so the record holds an empty sha256.
        QCOMPARE(record.object(), readyRecord(491500, archive, kBody.size()));

        QCOMPARE(noticeText(screen),
                 QString("Update downloaded — it installs when you close the app."));
        // QPointer, so the button is detected as gone if the notice is destroyed.
        QPointer<QPushButton> restart = noticeOn(screen)->actionButton();
        QVERIFY(restart);
        QCOMPARE(restart->text(), QString("Restart now"));
        QVERIFY(noticeOn(screen)->closeButton()); // persistent: stays until dismissed
        QVERIFY(m_app->processes.started.isEmpty());

        // Closing the app installs without a restart.
        QVERIFY(coro_test::waitFor(lifecycle::requestExit()));
        QCOMPARE(m_app->processes.started.size(), 1);
        verifyStartedInstall(archive, false);
        QVERIFY(m_app->processes.exitCodes.isEmpty());

        // "Restart now" installs and ends the app.
        restart->click();
        QTRY_COMPARE(m_app->processes.started.size(), 2);
        verifyStartedInstall(archive, true);
        QCOMPARE(m_app->processes.exitCodes, QList<int>({0}));

        // Once per process.
        const int requests = m_server->requestCount();
        QVERIFY(coro_test::waitFor(keltoCheckForUpdates(&screen, keltoUpdateNotices(&screen))));
        QCOMPARE(m_server->requestCount(), requests);
    }

    void screenClosedDuringTheDownloadStillArmsTheInstall()
    {
        m_server->on(kRegistryPath, Answer::json(registryOffering(QJsonObject{
                                        {"build", 491500},
                                        {"zip", m_server->url(kArchiveUrlPath).toString()},
                                        {"size", kBody.size()}})));
        // The archive arrives 100 ms late, leaving time to delete the screen while the download
        // runs.
        m_server->on(kArchiveUrlPath, Answer::bytes(kBody).withDelay(100));
        auto *screen = new QWidget;
        auto check = keltoCheckForUpdates(screen, keltoUpdateNotices(screen));
        QTRY_COMPARE(m_server->requestCount(kArchiveUrlPath), 1);
        // The check holds only the screen pointer; after the delete it must finish without
        // touching the screen.
        delete screen; // the page goes while its download is under way
        QVERIFY(coro_test::waitFor(std::move(check)));

        // The download is kept and installs on exit; there is no page left for the notice.
        const QString archive = QDir::toNativeSeparators(updatesDir() + "/hub-491500.zip");
        QCOMPARE(readFile(archive), kBody);
        QVERIFY(m_app->prefs.text("kelto.update.ready"));
        QVERIFY(coro_test::waitFor(lifecycle::requestExit()));
        verifyStartedInstall(archive, false);
    }

    void backgroundCheckWithoutOffer()
    {
        m_server->on(kRegistryPath, Answer::json(registryOffering(std::nullopt)));
        // Set to 1 first so the test shows that a check without an offer resets it to 0.
        keltoUpdateCount().set(1);
        QWidget screen;
        QVERIFY(coro_test::waitFor(keltoCheckForUpdates(&screen, keltoUpdateNotices(&screen))));
        QCOMPARE(keltoUpdateCount().value(), 0);
        QCOMPARE(m_server->requestCount(kArchiveUrlPath), 0);
        QVERIFY(!noticeOn(screen));
        QVERIFY(coro_test::waitFor(lifecycle::requestExit()));
        QVERIFY(m_app->processes.started.isEmpty());
    }

    void failedBackgroundDownloadIsQuiet()
    {
        m_server->on(kRegistryPath,
                     Answer::json(registryOffering(QJsonObject{
                         {"build", 491500}, {"zip", m_server->url(kArchiveUrlPath).toString()}})));
        // The offer stays counted, but a failed download writes no record and shows no notice.
        m_server->on(kArchiveUrlPath, Answer::withStatus(404));
        QWidget screen;
        QVERIFY(coro_test::waitFor(keltoCheckForUpdates(&screen, keltoUpdateNotices(&screen))));
        QCOMPARE(keltoUpdateCount().value(), 1);
        QVERIFY(!m_app->prefs.text("kelto.update.ready"));
        QVERIFY(!noticeOn(screen));
    }

    // The archive waits on disk between its download and its install: whatever starts the
    // install checks it once more, and a changed archive is deleted instead of installed.
    void changedArchiveIsNeverInstalled_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("pending install at start") << "start";
        QTest::newRow("exit hook") << "exit";
        QTest::newRow("Restart now") << "restart";
    }
    void changedArchiveIsNeverInstalled()
    {
        QFETCH(QString, way);
        const QString archive = QDir::toNativeSeparators(updatesDir() + "/hub-491500.zip");
        // other has the same length as kBody, so a size check passes and only the digest can catch
        // the change.
        QByteArray other = kBody;
        other[0] = 'X'; // same length, other bytes
        QWidget screen;
        if (way == "start") {
            // Only the pause before a pending install is shortened: the download of the other
            // rows keeps its real time limits, which a slow (sanitized) run would overrun.
            timeouts::setDivisorForTest(100);
            writeFile(archive, other);
            // The record holds the digest of kBody while the file holds other.
            setReady(491500, archive, kBody.size(), sha256Of(kBody));
            QVERIFY(!coro_test::waitFor(
                kelto_update::pendingWindows(&screen, keltoUpdateNotices(&screen))));
        } else {
            m_server->on(kRegistryPath, Answer::json(registryOffering(QJsonObject{
                                            {"build", 491500},
                                            {"zip", m_server->url(kArchiveUrlPath).toString()},
                                            {"sha256", sha256Of(kBody)}})));
            m_server->on(kArchiveUrlPath, Answer::bytes(kBody));
            QVERIFY(coro_test::waitFor(keltoCheckForUpdates(&screen, keltoUpdateNotices(&screen))));
            // The archive is compared once its download has ended and been announced.
            QTRY_COMPARE(noticeText(screen),
                         QString("Update downloaded — it installs when you close the app."));
            QCOMPARE(readFile(archive), kBody);
            // Overwritten after the download was checked and announced, so only the check at
            // install time can notice.
            writeFile(archive, other);
            if (way == "exit") {
                QVERIFY(coro_test::waitFor(lifecycle::requestExit()));
            } else {
                noticeOn(screen)->actionButton()->click();
            }
        }
        // Every way ends alike: archive deleted, nothing started, no exit requested, both prefs
        // keys cleared.
        QTRY_VERIFY(!QFileInfo::exists(archive));
        QVERIFY(m_app->processes.started.isEmpty());
        QVERIFY(m_app->processes.exitCodes.isEmpty());
        QVERIFY(!m_app->prefs.text("kelto.update.ready"));
        QVERIFY(!m_app->prefs.integer("kelto.update.tried"));
    }

    void exitHookIsReplacedNotAdded()
    {
        const QString first = updatesDir() + "/hub-491500.zip";
        const QString second = updatesDir() + "/hub-491600.zip";
        writeFile(first, kBody);
        writeFile(second, kBody);
        kelto_update::installOnExit(first, 491500, {{}, kBody.size()});
        // The second call replaces the first hook: one start on exit, for 491600, recorded as
        // tried.
        kelto_update::installOnExit(second, 491600, {{}, kBody.size()});
        QVERIFY(coro_test::waitFor(lifecycle::requestExit()));
        QCOMPARE(m_app->processes.started.size(), 1);
        verifyStartedInstall(second, false);
        QCOMPARE(m_app->prefs.integer("kelto.update.tried"), std::optional<qint64>(491600));
    }

    void manualUpdateShowsProgressThenInstalls()
    {
        // Two equal chunks; after the first one the dialog should read 50 %. The served bytes
        // differ from kBody but the offer has no digest, so they are accepted.
        const QByteArray half(kBody.size() / 2, 'a');
        // The second half comes after a pause, long enough to look at the dialog in between.
        m_server->on(kArchiveUrlPath, Answer::inChunks({{half, 0}, {half, 600}}));
        QWidget screen;
        screen.show();
        // The task runs while the test inspects the dialog it opens.
        auto task = runKeltoUpdate(&screen, selfOffer());

        QPointer<KeltoUpdateDialog> dialog;
        QTRY_VERIFY((dialog = screen.findChild<KeltoUpdateDialog *>()));
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->windowTitle(), QString("🔗 NUVORA Hub"));
        QPointer<QLabel> text = dialog->findChild<QLabel *>("kelto-update-progress-text");
        QPointer<QProgressBar> bar = dialog->findChild<QProgressBar *>("kelto-update-progress-bar");
        QVERIFY(text && bar);
        QTRY_VERIFY(text && text->text() == QString("Downloading…  50%"));
        QVERIFY(bar);
        QCOMPARE(bar->maximum() > 0, true);
        // Half of the maximum matches the first chunk being half of the body.
        QCOMPARE(bar->value(), bar->maximum() / 2);

        // Neither Escape nor a close request dismisses it.
        QTest::keyClick(dialog, Qt::Key_Escape);
        // close() returning false means the dialog refused the close request.
        QVERIFY(!dialog->close());
        QVERIFY(dialog->isVisible());

        QVERIFY(coro_test::waitFor(std::move(task)));
        // The dialog is deleted once the task ends, which clears the QPointer.
        QTRY_VERIFY(!dialog);
        verifyStartedInstall(updatesDir() + "/hub-491500.zip", true);
        QCOMPARE(m_app->processes.exitCodes, QList<int>({0}));
        QVERIFY(!noticeOn(screen));
    }

    void manualUpdateBarIsIndeterminateWithoutSizes()
    {
        // A first chunk larger than the file's write buffer, so it shows in the ".part".
        m_server->on(kArchiveUrlPath,
                     Answer::inChunks({{QByteArray(64 * 1024, 'a'), 0}, {"cd", 600}}, false));
        QWidget screen;
        auto task = runKeltoUpdate(&screen, selfOffer());
        QPointer<KeltoUpdateDialog> dialog;
        QTRY_VERIFY((dialog = screen.findChild<KeltoUpdateDialog *>()));
        QPointer<QLabel> text = dialog->findChild<QLabel *>("kelto-update-progress-text");
        QPointer<QProgressBar> bar = dialog->findChild<QProgressBar *>("kelto-update-progress-bar");
        QTRY_COMPARE(m_server->requestCount(kArchiveUrlPath), 1);
        // Look once the first chunk is in the ".part": bytes arrived, the size is still unknown.
        const auto received = [this] {
            // Searches the whole fixture root, since only the ".part" suffix of the partial
            // download is known here.
            QDirIterator it(m_app->root(), {QStringLiteral("*.part")}, QDir::Files,
                            QDirIterator::Subdirectories);
            return it.hasNext() && QFileInfo(it.next()).size() > 0;
        };
        QTRY_VERIFY(received());
        QVERIFY(text && bar);
        QCOMPARE(text->text(), QString("Downloading…"));
        // A maximum of 0 makes QProgressBar show a busy indicator instead of a percentage.
        QCOMPARE(bar->maximum(), 0);
        QVERIFY(coro_test::waitFor(std::move(task)));
    }

    void manualUpdateFailureShowsNotice_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QString>("notice");
        QTest::newRow("server error")
            << false << "Could not download — check your internet connection.";
        QTest::newRow("digest differs") << true << "The download was damaged — please try again.";
    }
    // Both failures close the dialog, show a notice and start nothing; the notice text tells a
    // network error from a digest mismatch.
    void manualUpdateFailureShowsNotice()
    {
        QFETCH(bool, damaged);
        QFETCH(QString, notice);
        KeltoUpdate offer = selfOffer();
        if (damaged) {
            m_server->on(kArchiveUrlPath, Answer::bytes(kBody));
            offer.sha256 = sha256Of("other bytes");
        } else {
            m_server->on(kArchiveUrlPath, Answer::withStatus(503));
        }
        QWidget screen;
        QVERIFY(!coro_test::waitFor(runKeltoUpdate(&screen, offer)));
        QTRY_VERIFY(!screen.findChild<KeltoUpdateDialog *>());
        QCOMPARE(noticeText(screen), notice);
        QVERIFY(m_app->processes.started.isEmpty());
    }

    void manualUpdateOnlyForTheHub()
    {
        KeltoUpdate offer = selfOffer();
        // The second built-in app is not the hub, so the update is refused before any request or
        // dialog.
        offer.app = builtInApps().at(1);
        QWidget screen;
        QVERIFY(!coro_test::waitFor(runKeltoUpdate(&screen, offer)));
        QVERIFY(!screen.findChild<KeltoUpdateDialog *>());
        QCOMPARE(m_server->requestCount(), 0);
    }
};

// A full QApplication is needed because the tests create and show widgets.
QTEST_MAIN(TestUpdate)
#include "test_update.moc"
