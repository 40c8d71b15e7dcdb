/*
 * Tests the shared profile file: writing a key/value profile into a JSON file under the folder
 * that APPDATA names, reading such files back, and opening or listing catalogue apps. Each test
 * gets a new AppFixture in init. APPDATA points at the fixture root, so both the share and load
 * calls resolve to m_file. The share tests pin the fixture clock, so the `_at` stamp in the
 * written bytes is fixed. The load tests write raw bytes first and compare the resulting map.
 * cleanup clears the variable before the fixture goes away.
 */
#include "app_fixture.h"
#include "coro_test.h"
#include "services/link.h"
#include "services/registry.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrlQuery>

using Profile = QMap<QString, QString>;

using namespace test_files;

namespace {

} // namespace

class TestProfile : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_app = std::make_unique<AppFixture>();
        // The profile path is taken from APPDATA, so pointing it at the fixture root keeps every
        // write inside the test's own folder.
        qputenv("APPDATA", m_app->root().toUtf8());
        m_file = m_app->root() + "/NUVORA/profile.json";
    }
    void cleanup()
    {
        qunsetenv("APPDATA");
        m_app.reset();
    }

    void sharedFileBytes_data()
    {
        QTest::addColumn<Profile>("values");
        QTest::addColumn<QByteArray>("bytes");
        // Every shared file ends with the clock reading in milliseconds as decimal text under
        // `_at`, then `_by` set to "hub", after all the user's fields.
        const QByteArray tail = "\"_at\":\"1765194600000\",\"_by\":\"hub\"}";
        QTest::newRow("trimmed name only")
            << Profile{{"name", "  Asha Rao  "}} << QByteArray("{\"name\":\"Asha Rao\",") + tail;
        // The output order is dob, plot_l, facing. That is neither the input order nor QMap's
        // sorted order, which would put extra and mobile in between. A value that is blank after
        // trimming is dropped, and so is a key the writer does not know.
        QTest::newRow("table order, blanks left out, unknown keys ignored")
            << Profile{{"facing", "NE"},
                       {"mobile", "   "},
                       {"dob", "1990-01-01"},
                       {"extra", "x"},
                       {"plot_l", "40"}}
            << QByteArray("{\"dob\":\"1990-01-01\",\"plot_l\":\"40\",\"facing\":\"NE\",") + tail;
        QTest::newRow("unicode as it is, quotes escaped")
            << Profile{{"name", "आशा \"A\""}, {"business", "a/b\\c"}}
            << QByteArray("{\"name\":\"आशा \\\"A\\\"\",\"business\":\"a/b\\\\c\",") + tail;
    }
    void sharedFileBytes()
    {
        QFETCH(Profile, values);
        QFETCH(QByteArray, bytes);
        // The clock is fixed to the same millisecond value that `tail` spells out, so the
        // comparison can be exact.
        m_app->clock.set(QDateTime::fromMSecsSinceEpoch(1765194600000LL, Qt::UTC));
        // The expected count is the catalogue size less one. The 21 built-in rows give 20 here,
        // and the two-app registry with its appended hub row gives 2 further down. Zero means the
        // write failed.
        QCOMPARE(shareKeltoProfile(values), 20);
        QCOMPARE(readFile(m_file), bytes);
    }

    void shareReplacesEarlierContentWhole()
    {
        // A 4096-byte old file checks that the new content replaces it whole rather than
        // overwriting only a prefix.
        writeFile(m_file, QByteArray(4096, 'x'));
        QCOMPARE(shareKeltoProfile({{"name", "A"}}), 20);
        QVERIFY(readFile(m_file).startsWith("{\"name\":\"A\",\"_at\":\""));
        // No file whose name contains a tilde may be left beside the profile once the write
        // finishes.
        QVERIFY(!QDir(m_app->root() + "/NUVORA").entryList(QDir::Files).join(',').contains('~'));
    }

    void shareGivesZeroWhenTheFolderCannotBeWritten()
    {
        // A plain file sitting where the folder belongs makes the folder impossible to create, so
        // the share must report 0.
        writeFile(m_app->root() + "/NUVORA", "a file where the folder should be");
        QCOMPARE(shareKeltoProfile({{"name", "A"}}), 0);
    }

    void shareCountsTheCurrentCatalogue()
    {
        QVERIFY(applyKeltoRegistry("{\"apps\":[{\"id\":\"a\"},{\"id\":\"b\"}]}"));
        QCOMPARE(shareKeltoProfile({{"name", "A"}}), 2); // a, b and the appended hub
    }

    void load_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Profile>("profile");
        // A file written by another app loads with its `_at` and `_by` keys kept as ordinary
        // entries.
        QTest::newRow("another app's file")
            << QByteArray("{\"name\":\"R\",\"_at\":\"17\",\"_by\":\"khata\"}")
            << Profile{{"name", "R"}, {"_at", "17"}, {"_by", "khata"}};
        // Values that are not strings come back as their JSON text: 40 as "40", null as "null",
        // true as "true".
        QTest::newRow("non-strings as text")
            << QByteArray("{\"plot_l\":40,\"plot_b\":12.5,\"x\":null,\"ok\":true}")
            << Profile{{"plot_l", "40"}, {"plot_b", "12.5"}, {"x", "null"}, {"ok", "true"}};
        QTest::newRow("array") << QByteArray("[1,2]") << Profile{};
        QTest::newRow("empty file") << QByteArray() << Profile{};
        QTest::newRow("malformed") << QByteArray("{\"name\":") << Profile{};
        QTest::newRow("not utf-8") << QByteArray("{\"name\":\"\xff\"}") << Profile{};
        // Files written by other programs are read up to 1 MiB; a larger one is no profile.
        const QByteArray small = "{\"name\":\"R\"}";
        // The padding is spaces, so the JSON stays valid and only the size decides. With cap =
        // 1048576, the first row is exactly cap bytes and the second is cap + 1.
        const qsizetype cap = 1024 * 1024;
        QTest::newRow("exactly 1 MiB")
            << small + QByteArray(cap - small.size(), ' ') << Profile{{"name", "R"}};
        QTest::newRow("one byte over 1 MiB")
            << small + QByteArray(cap + 1 - small.size(), ' ') << Profile{};
    }
    void load()
    {
        QFETCH(QByteArray, content);
        QFETCH(Profile, profile);
        writeFile(m_file, content);
        QCOMPARE(loadKeltoProfile(), profile);
    }

    // With no file written at all, loading yields an empty map rather than an error.
    void missingFileLoadsEmpty() { QVERIFY(loadKeltoProfile().isEmpty()); }

    void roundTrip()
    {
        shareKeltoProfile({{"name", "Meera"}, {"bearing", "270"}});
        const auto profile = loadKeltoProfile();
        QCOMPARE(profile.value("name"), QStringLiteral("Meera"));
        QCOMPARE(profile.value("bearing"), QStringLiteral("270"));
        QCOMPARE(profile.value("_by"), QStringLiteral("hub"));
    }

    void openAddsTheHandOffQuery()
    {
        // The hand-off URL is built from the server base, then /static/, the app's web field and
        // "/?do=home&from=hub".
        m_app->useServer(QUrl("http://platform.test"));
        QVERIFY(openKeltoApp(*keltoAppById("hub")));
        QCOMPARE(m_app->links.opened,
                 QList<QUrl>{QUrl("http://platform.test/static/hub/?do=home&from=hub")});
        // openKeltoApp returns whatever the link opener answers, so a refused open gives false.
        m_app->links.answer = false;
        QVERIFY(!openKeltoApp(*keltoAppById("hub")));
    }

    void installedHoldsTheWholeCatalogue()
    {
        // The refresh further down is expected to fail, so the installed set can only come from
        // the built-in catalogue of 21 ids.
        m_app->useServer(QUrl("http://127.0.0.1:1"));
        const QSet<QString> ids = coro_test::waitFor(installedKeltoApps());
        QVERIFY(ids.contains("hub"));
        QCOMPARE(ids.size(), 21);
        QVERIFY(!coro_test::waitFor(refreshKeltoRegistry())); // the background fetch ends
    }

private:
    std::unique_ptr<AppFixture> m_app;
    QString m_file;
};

QTEST_GUILESS_MAIN(TestProfile)
#include "test_profile.moc"
