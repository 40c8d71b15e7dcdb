#include "platform/atomic_file.h"
#include "platform/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

        const auto othersMay = [](const QString &file) {
            return QFileInfo(file).permissions() &
                   (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
        };
        QVERIFY(QFileInfo(path).permissions().testFlags(QFileDevice::ReadOwner |
                                                        QFileDevice::WriteOwner));
        QCOMPARE(othersMay(path), QFileDevice::Permissions());
        QCOMPARE(othersMay(folder), QFileDevice::Permissions());
        if (!leftOpen) {
            QCOMPARE(othersMay(dir.path() + QStringLiteral("/data")), QFileDevice::Permissions());
        }
    }

    void everyTypeSurvivesARestart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs/preferences.json");
        {
            FilePreferences store(path);
            QVERIFY(store.setText("lang", "हिंदी"));
            QVERIFY(store.setTexts("ids", {"a", "", "c"}));
            QVERIFY(store.setInteger("big", 9007199254740993LL));
            QVERIFY(store.setReal("scale", 1.25));
            QVERIFY(store.setText("gone", "x"));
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

    void typesDoNotMix()
    {
        MemoryPreferences store;
        store.setInteger("n", 12);
        QVERIFY(!store.text("n"));
        QVERIFY(!store.real("n"));
        QCOMPARE(store.integer("n"), std::optional<qint64>(12));
    }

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

        FilePreferences store(path);
        QVERIFY(store.keys().isEmpty());
        QFile aside(path + ".bad");
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), content);

        // The store works on: the next write makes a good file again.
        QVERIFY(store.setText("k", "v"));
        QCOMPARE(FilePreferences(path).text("k"), std::optional<QString>("v"));
    }

    void failedWriteLeavesTheValueAsItWas()
    {
        MemoryPreferences store;
        store.setText("k", "old");
        store.failWrites = true;
        QVERIFY(!store.setText("k", "new"));
        QVERIFY(!store.remove("k"));
        QCOMPARE(store.text("k"), std::optional<QString>("old"));
    }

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
