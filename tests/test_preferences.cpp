/*
 * Checks the persistent key-value stores and the file writer behind them: FilePreferences,
 * MemoryPreferences and FileCaches, plus fileWriter, writeFileAtomically and moveCachesOutOf. File
 * writes run off the caller's thread, so tests call fileWriter::waitForWrites or reopen a store
 * before reading the disk. Stores are reopened on the same path to prove values survive, and write
 * failures are forced by putting a plain file where a folder must go. Typed getters return an
 * empty optional for a missing key or one stored under another type.
 */
#include "platform/atomic_file.h"
#include "platform/caches.h"
#include "platform/file_writer.h"
#include "platform/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

class TestPreferences : public QObject
{
    Q_OBJECT
private slots:
    // What the app writes is the user's alone, whatever was there before: new folders and
    // files, and folders or files an older version left readable to others.
    void writtenFilesAreTheUsersAlone_data()
    {
        QTest::addColumn<bool>("leftOpen");
        QTest::newRow("first run") << false;
        QTest::newRow("left readable by an older version") << true;
    }
    void writtenFilesAreTheUsersAlone()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows keeps the per-user application-data folder private by its own access "
              "rules; the toolkit shows no Unix modes there to check");
#endif
        // Before the run, the folder gets owner rwx with group and others r-x (0755) and the file
        // the same without execute (0644).
        QFETCH(bool, leftOpen);
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/data/NUVORA");
        const QString path = folder + QStringLiteral("/preferences.json");
        const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                              QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther;
        if (leftOpen) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, open));
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            QVERIFY(old.setPermissions(open & ~QFileDevice::ExeOwner & ~QFileDevice::ExeGroup &
                                       ~QFileDevice::ExeOther));
        }
        FilePreferences prefs(path);
        QVERIFY(prefs.setText(QStringLiteral("hub.profile.mobile"), QStringLiteral("98765")));
        fileWriter::waitForWrites(); // the file is written off the caller's thread

        // Masks the group and other bits; an empty result means only the owner has any access.
        const auto othersMay = [](const QString &file) {
            return QFileInfo(file).permissions() &
                   (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
        };
        QVERIFY(QFileInfo(path).permissions().testFlags(QFileDevice::ReadOwner |
                                                        QFileDevice::WriteOwner));
        QCOMPARE(othersMay(path), QFileDevice::Permissions());
        QCOMPARE(othersMay(folder), QFileDevice::Permissions());
        // On a fresh run the store creates the data folder itself, so its mode is checked; in the
        // other case the test created it with default modes.
        if (!leftOpen) {
            QCOMPARE(othersMay(dir.path() + QStringLiteral("/data")), QFileDevice::Permissions());
        }
    }

    // The first store lives in its own scope so it is destroyed before the second opens the same
    // file.
    void everyTypeSurvivesARestart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs/preferences.json");
        {
            FilePreferences store(path);
            QVERIFY(store.setText("lang", "हिंदी"));
            QVERIFY(store.setTexts("ids", {"a", "", "c"}));
            // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so it only
            // survives if integers are stored without a double round-trip.
            QVERIFY(store.setInteger("big", 9007199254740993LL));
            QVERIFY(store.setReal("scale", 1.25));
            QVERIFY(store.setText("gone", "x"));
            // After removing gone, four keys remain: lang, ids, big and scale.
            QVERIFY(store.remove("gone"));
        }
        FilePreferences store(path);
        QCOMPARE(store.text("lang"), std::optional<QString>("हिंदी"));
        QCOMPARE(store.texts("ids"), std::optional<QStringList>({"a", "", "c"}));
        QCOMPARE(store.integer("big"), std::optional<qint64>(9007199254740993LL));
        QCOMPARE(store.real("scale"), std::optional<double>(1.25));
        QVERIFY(!store.text("gone"));
        QCOMPARE(store.keys().size(), 4);
    }

    // A value stored as an integer is not readable as text or real; getters check the stored type
    // instead of converting.
    void typesDoNotMix()
    {
        MemoryPreferences store;
        store.setInteger("n", 12);
        QVERIFY(!store.text("n"));
        QVERIFY(!store.real("n"));
        QCOMPARE(store.integer("n"), std::optional<qint64>(12));
    }

    // Truncated JSON, bytes that are not text, and valid JSON whose top level is a list all count
    // as corrupt.
    void corruptFileStartsEmptyAndIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("truncated") << QByteArray("{\"app_lang\":{\"t\":\"text\",\"v\":\"h");
        QTest::newRow("garbage") << QByteArray("\x00\xff\xfe garbage", 11);
        QTest::newRow("a list") << QByteArray("[1,2]");
    }
    void corruptFileStartsEmptyAndIsKeptAside()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        // Opening a corrupt file leaves the store empty and copies the original bytes unchanged to
        // path + ".bad".
        FilePreferences store(path);
        QVERIFY(store.keys().isEmpty());
        QFile aside(path + ".bad");
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), content);

        // The store works on: the next write makes a good file again.
        QVERIFY(store.setText("k", "v"));
        // A fresh store reading v on the same path shows the write replaced the corrupt file.
        QCOMPARE(FilePreferences(path).text("k"), std::optional<QString>("v"));
    }

    void failedWriteLeavesTheValueAsItWas()
    {
        MemoryPreferences store;
        store.setText("k", "old");
        // failWrites makes every write on this in-memory store fail; both the set and the remove
        // must report false and leave old in place.
        store.failWrites = true;
        QVERIFY(!store.setText("k", "new"));
        QVERIFY(!store.remove("k"));
        QCOMPARE(store.text("k"), std::optional<QString>("old"));
    }

    // Writes leave the caller at once and land in order: whatever was queued, the file ends
    // with the last value, never an older snapshot after a newer one.
    void queuedWritesEndWithTheLastOne()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("caches/one");
        // Two hundred writes to one path, each given as a lambda producing its bytes; the file
        // must end with 199.
        for (int i = 0; i < 200; ++i) {
            fileWriter::write(path, [i] { return QByteArray::number(i); });
        }
        fileWriter::waitForWrites();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("199"));
    }

    // A write that fails says so, and the store's next write says whether the disk takes it
    // again rather than claiming success.
    void failedBackgroundWriteIsReported()
    {
        QTemporaryDir dir;
        // A plain file named blocked stands where a folder is needed, so no path under it can be
        // created.
        QFile blocker(dir.filePath("blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString path = dir.filePath("blocked/cache");
        // The returned result is false for this failure, and lastWriteFailed remembers it for that
        // path.
        QVERIFY(!fileWriter::write(path, [] { return QByteArray("x"); }).result());
        QVERIFY(fileWriter::lastWriteFailed(path));

        FileCaches caches(dir.filePath("blocked"));
        QVERIFY(!caches.setText("cache", "y"));
        // Removing the blocker lets the cache folder be created; the next write succeeds and the
        // check on the same path expects its failure flag to clear.
        QVERIFY(QFile::remove(dir.filePath("blocked")));
        QVERIFY(caches.setText("cache", "z"));
        QVERIFY(!fileWriter::lastWriteFailed(path));
        QCOMPARE(FileCaches(dir.filePath("blocked")).text("cache"), std::optional<QString>("z"));
    }

    // Cache names become file names inside the folder, whatever characters a store id brings.
    void cacheNamesStayInsideTheirFolder_data()
    {
        // Names with path separators, a bare "..", and non-Latin letters must each map to a file
        // directly inside the folder.
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "kelto.registry";
        QTest::newRow("separators") << "kelto.brand.../../x\\y";
        QTest::newRow("dots only") << "..";
        QTest::newRow("non-Latin") << "kelto.places.हि";
    }
    void cacheNamesStayInsideTheirFolder()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString folder = dir.filePath("caches");
        {
            FileCaches caches(folder);
            QVERIFY(caches.setText(name, "value ✓"));
            QCOMPARE(QFileInfo(caches.pathOf(name)).absolutePath(), folder);
        }
        QCOMPARE(FileCaches(folder).text(name), std::optional<QString>("value ✓"));
        // Counting files, hidden ones included, shows the name became exactly one file there, even
        // if it begins with a dot.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // Preferences an earlier version wrote with the caches inside: each cache moves to a file
    // of its own with every byte, settings stay, and the preferences fit their budget again.
    // When a cache cannot be written, it stays where it was.
    void cachesMoveOutOfEarlierPreferences_data()
    {
        QTest::addColumn<bool>("cacheFolderWritable");
        QTest::newRow("cache folder writable") << true;
        QTest::newRow("cache folder blocked") << false;
    }
    void cachesMoveOutOfEarlierPreferences()
    {
        QFETCH(bool, cacheFolderWritable);
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.json");
        const QString folder = dir.filePath("caches");
        // Builds an entry in the stored form, a type tag text plus the value.
        const auto text = [](const QString &value) {
            return QJsonObject{{"t", "text"}, {"v", value}};
        };
        // 4 << 20 is 4,194,304 characters, so the preferences start far above the 64 KiB size
        // checked at the end.
        const QString registry = "{\"apps\":[" + QString(4 << 20, u'a') + "]}";
        const QJsonObject old{
            {"app_lang", text("hi")},
            {"kelto.registry", text(registry)},
            {"kelto.help.topics", text("[{\"id\":\"t\"}]")},
            {"kelto.places.hi", text("[]")},
            {"kelto.places.closed.p1", text("2026-12-08")},
            {"kelto.brand.root", text("{\"name\":\"N\"}")},
            {"kelto.content.versions", text("{\"a.json\":1}")},
        };
        QVERIFY(writeFileAtomically(path, QJsonDocument(old).toJson()));
        // For the blocked case a plain file takes the caches path; QFile creates it on open.
        if (!cacheFolderWritable) {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        {
            FilePreferences prefs(path);
            FileCaches caches(folder);
            // Prefs and caches are closed at the end of this scope, before being reopened to read
            // what reached the disk.
            moveCachesOutOf(prefs, caches);
        }
        FilePreferences prefs(path);
        // When the caches cannot be written nothing moves: the registry is still in the
        // preferences and all seven keys remain.
        if (!cacheFolderWritable) {
            QCOMPARE(prefs.text("kelto.registry"), std::optional(registry));
            QCOMPARE(prefs.keys().size(), old.size());
            return;
        }
        FileCaches caches(folder);
        QCOMPARE(caches.text("kelto.registry"), std::optional(registry));
        QCOMPARE(caches.text("kelto.help.topics"), std::optional<QString>("[{\"id\":\"t\"}]"));
        QCOMPARE(caches.text("kelto.places.hi"), std::optional<QString>("[]"));
        QCOMPARE(caches.text("kelto.brand.root"), std::optional<QString>("{\"name\":\"N\"}"));
        QCOMPARE(caches.text("kelto.content.versions"), std::optional<QString>("{\"a.json\":1}"));
        // The closed marker is a setting, not a cache, so it stays in the preferences and gets no
        // cache file.
        QVERIFY(!caches.text("kelto.places.closed.p1"));
        QCOMPARE(prefs.keys(), QStringList({"app_lang", "kelto.places.closed.p1"}));
        QCOMPARE(prefs.text("app_lang"), std::optional<QString>("hi"));
        QVERIFY(QFileInfo(path).size() < 64 * 1024);
    }

    // The parent path is a plain file, so the folder cannot be created; setText fails and the
    // value is not kept in memory either.
    void unwritableFolderFailsWrites()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        FilePreferences store(dir.filePath("file/preferences.json"));
        QVERIFY(!store.setText("k", "v"));
        QVERIFY(!store.text("k"));
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "test_preferences.moc"
