// One hub per user: the first start holds the lock and listens; a later start asks it to come
// forward and ends; the real program does exactly that.
#include "single_instance.h"

#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void laterStartBringsTheFirstForward()
    {
        QTemporaryDir folder;
        SingleInstance first(folder.path());
        QCOMPARE(first.claim(), SingleInstance::Claim::First);
        QSignalSpy raised(&first, &SingleInstance::activationRequested);

        SingleInstance second(folder.path());
        QCOMPARE(second.claim(), SingleInstance::Claim::Forwarded);
        QTRY_COMPARE(raised.count(), 1);
        QCOMPARE(second.lockPath(), folder.filePath("nuvora-hub.lock"));
    }

    // The lock held by someone who does not answer: a hub still starting, or the update's
    // installer while it swaps the install folder.
    void heldButSilentIsBusy()
    {
        QTemporaryDir folder;
        QLockFile script(folder.filePath("nuvora-hub.lock"));
        QVERIFY(script.tryLock(0));
        SingleInstance start(folder.path());
        QCOMPARE(start.claim(200), SingleInstance::Claim::Busy);
    }

    // A folder where no lock can be made is said to be so, at once, not taken for a busy hub.
    void folderWithoutALockIsUnwritable()
    {
        QTemporaryDir home;
        QFile file(home.filePath("runtime"));
        QVERIFY(file.open(QIODevice::WriteOnly)); // a file where the folder should be
        file.close();
        SingleInstance start(home.filePath("runtime/hub"));
        QCOMPARE(start.claim(60000), SingleInstance::Claim::Unwritable);
    }

    void freeAgainOnceTheHubHasGone()
    {
        QTemporaryDir folder;
        {
            SingleInstance first(folder.path());
            QCOMPARE(first.claim(), SingleInstance::Claim::First);
        }
        SingleInstance next(folder.path());
        QCOMPARE(next.claim(), SingleInstance::Claim::First);
        SingleInstance after(folder.path());
        QCOMPARE(after.claim(), SingleInstance::Claim::Forwarded);
    }

    // The real program: a second start ends at once with code 0 and the first runs on.
    void secondProgramStartEnds()
    {
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_CACHE_HOME", home.filePath("cache"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
        env.insert("QT_LOGGING_RULES", "qt.*=false");
        QVERIFY(QDir(home.path()).mkpath("runtime"));
        QFile::setPermissions(home.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#ifdef Q_OS_WIN
        // The lock lives in the temporary folder and the socket is a named pipe, no file; the
        // close message that ends the first start needs a real window.
        env.insert("TEMP", home.filePath("runtime"));
        env.insert("TMP", home.filePath("runtime"));
        env.insert("QT_QPA_PLATFORM", "windows");
        const QString claimed = home.filePath("runtime/nuvora-hub.lock");
#else
        const QString claimed = home.filePath("runtime/nuvora-hub.socket");
#endif

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(SOLVANE_PATH, {});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(claimed), 60000);

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(SOLVANE_PATH, {});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        first.terminate(); // ends like a closed window
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitCode(), 0);
        QVERIFY(!QFile::exists(home.filePath("runtime/nuvora-hub.lock")));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
