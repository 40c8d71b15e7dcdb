/*
 * Checks that a sign-in needing a second code, done once in the console and once in insights
 * against a scripted server, leaves none of five distinctive secret texts in anything the process
 * prints, logs or writes. The test points preferences at a file under the fixture root and secrets
 * at an in-memory store, then scripts the server's replies. It routes Qt messages through
 * keepMessage into g_log, and the process's stdout and stderr through CapturedOutput into a
 * temporary file. After the UI steps and a sign-out it restores both, confirms the sign-ins really
 * used the secrets and that markers reached each capture, then searches both captures and every
 * file under the fixture root for each secret.
 */
#include "app_fixture.h"
#include "kit/form_kit.h"
#include "kit/notice_host.h"
#include "kit/page_stack.h"
#include "page_test.h"
#include "pages/console/screen.h"
#include "pages/console/sign_in.h"
#include "pages/insights/screen.h"
#include "platform/preferences.h"
#include "platform/secret_store.h"
#include "platform/services.h"
#include "scripted_server.h"
#include "services/admin_api.h"

#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

using Answer = ScriptedServer::Answer;

namespace {

// Texts no output of the app may hold. Each is distinctive, so a hit is never chance.
const QString kPassword = QStringLiteral("pw-7Qx!secret");
const QString kCode = QStringLiteral("864209");
const QString kMfaToken = QStringLiteral("mfa-Zr4kw9");
const QString kAdminToken = QStringLiteral("tok-admin-Vb81qa");
const QString kMyselfToken = QStringLiteral("tok-myself-Hc55pe");

// Guards g_log, since Qt may call the message handler from any thread that logs.
QMutex g_logLock;
QByteArray g_log;

// Ignores the message type so every level is kept, and writes an empty category when the context
// has none, giving lines such as "category: text".
void keepMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    const QMutexLocker lock(&g_logLock);
    g_log += QByteArray(context.category ? context.category : "") + ": " + message.toUtf8() + '\n';
}

// Sends what the process writes to stdout and stderr into a file while it lives.
class CapturedOutput
{
public:
    // If the file cannot be opened, m_file stays null and nothing is redirected, so restore only
    // reads whatever the path holds.
    explicit CapturedOutput(const QString &path) : m_path(path)
    {
        // Flushing first sends text buffered before the capture to the original streams instead of
        // the file.
        std::fflush(stdout);
        std::fflush(stderr);
        m_file = std::fopen(QFile::encodeName(path).constData(), "wb");
        if (m_file) {
            // Duplicates of the original descriptors are kept so restore can put them back; dup2
            // then points both streams at the same file.
            m_out = dup(fileno(stdout));
            m_err = dup(fileno(stderr));
            dup2(fileno(m_file), fileno(stdout));
            dup2(fileno(m_file), fileno(stderr));
        }
    }
    // A second call after an explicit restore leaves the streams alone because m_file is then
    // null.
    ~CapturedOutput() { restore(); }

    // Puts the streams back and gives what was written.
    QByteArray restore()
    {
        if (m_file) {
            // Flushing before switching back makes buffered text land in the file rather than on
            // the restored streams.
            std::fflush(stdout);
            std::fflush(stderr);
            dup2(m_out, fileno(stdout));
            dup2(m_err, fileno(stderr));
            close(m_out);
            close(m_err);
            std::fclose(m_file);
            m_file = nullptr;
        }
        // The file is read even when redirection never began, and an empty array is returned when
        // it cannot be opened.
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QString m_path;
    std::FILE *m_file = nullptr;
    int m_out = -1;
    int m_err = -1;
};

} // namespace

// Everything the app prints and writes during a sign-in with a two-step code, in the console
// and in insights, holds none of the password, the code or the session tokens.
class TestSecrets : public QObject
{
    Q_OBJECT
private slots:
    void nothingSecretIsPrintedOrWritten()
    {
        AppFixture app;
        const QString prefsPath = app.root() + QStringLiteral("/preferences.json");
        // Preferences go to a file under the fixture root, so the final scan of that root also
        // covers what they store.
        services::setPrefs(std::make_unique<FilePreferences>(prefsPath));
        services::setSecrets(std::make_unique<MemorySecretStore>());
        ScriptedServer &server = app.serve();
        NoticeHost::setDurationForTest(60000);
        // The login reply asks for the second step and carries kMfaToken, so that token passes
        // through the app.
        const QByteArray mfaReply =
            "{\"mfa_required\":true,\"mfa_token\":\"" + kMfaToken.toUtf8() + "\"}";
        server.on(QStringLiteral("/api/v1/auth/login"), Answer::json(mfaReply));
        // The two mfa calls are answered in turn: the console sign-in gets kAdminToken, the
        // insights one kMyselfToken.
        server.onSequence(QStringLiteral("/api/v1/auth/mfa"),
                          {Answer::json("{\"token\":\"" + kAdminToken.toUtf8() + "\"}"),
                           Answer::json("{\"token\":\"" + kMyselfToken.toUtf8() + "\"}")});
        server.on(QStringLiteral("/api/v1/admin/me"),
                  Answer::json("{\"user\":{\"username\":\"owner\"}}"));
        // The overview request fails with status 500, so an error path also runs while output is
        // captured.
        server.on(QStringLiteral("/api/v1/admin/overview"), Answer::withStatus(500));
        QFile sample(QStringLiteral(NUVORA_TESTS_DIR "/myself_sample/insights.en.json"));
        QVERIFY(sample.open(QIODevice::ReadOnly));
        server.on(QStringLiteral("/api/v1/insights/me"), Answer::json(sample.readAll()));

        // Debug output of every category is enabled so messages that would normally be filtered
        // out are captured and searched too.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        g_log.clear();
        // The previous handler is kept so it can be reinstalled after the capture.
        const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
        QTemporaryDir outputDir;
        QVERIFY(outputDir.isValid());
        CapturedOutput output(outputDir.filePath(QStringLiteral("output.txt")));

        // Markers that show the capture sees what is printed and logged.
        std::fprintf(stderr, "capture-check-err\n");
        qDebug() << "capture-check-log";
        {
            auto stack = std::make_unique<PageStack>(new QWidget);
            stack->resize(1280, 720);
            auto *console = new AdminScreen;
            stack->push(console);
            stack->show();
            AdminSignIn *view = console->signIn();
            view->userField()->setText(QStringLiteral("owner"));
            view->passwordField()->setText(kPassword);
            // Return sends the login; the code field appears only after the reply, so QTRY_VERIFY
            // waits for it.
            QTest::keyClick(view->passwordField(), Qt::Key_Return);
            QTRY_VERIFY(view->codeField()->isVisible());
            view->codeField()->setText(kCode);
            QTest::keyClick(view->codeField(), Qt::Key_Return);
            QTRY_VERIFY(console->home());
            stack->pop();

            // Insights has its own sign-in form, whose fields are found by name and driven the
            // same way, ending when its list shows.
            auto *insights = new MyselfScreen;
            stack->push(insights);
            QTRY_VERIFY(insights->state()->isStarted());
            auto *user = insights->form()->fieldAs<QLineEdit>(QStringLiteral("myself-user"));
            auto *pass = insights->form()->fieldAs<QLineEdit>(QStringLiteral("myself-pass"));
            auto *code = insights->form()->fieldAs<QLineEdit>(QStringLiteral("myself-code"));
            user->setText(QStringLiteral("asha"));
            pass->setText(kPassword);
            QTest::keyClick(pass, Qt::Key_Return);
            QTRY_VERIFY(code->isVisible());
            code->setText(kCode);
            QTest::keyClick(code, Qt::Key_Return);
            QTRY_VERIFY(insights->list()->isVisible());
        }
        // Signing out while output is still captured means whatever sign-out prints is searched as
        // well.
        adminApi().signOut();

        // Restoring before the checks lets QVERIFY failure messages reach the real streams.
        const QByteArray printed = output.restore();
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        // The sign-ins did happen with these texts, so their absence below means something.
        QCOMPARE(server.requests(QStringLiteral("/api/v1/auth/mfa")).size(), 2);
        // value(0) yields a default request with an empty body when no login arrived, so the check
        // fails rather than crashing.
        QVERIFY(server.requests(QStringLiteral("/api/v1/auth/login"))
                    .value(0)
                    .body.contains(kPassword.toUtf8()));

        // Without these markers, an empty capture would pass every search below.
        QVERIFY(printed.contains("capture-check-err"));
        QVERIFY(g_log.contains("capture-check-log"));

        QList<QPair<QString, QByteArray>> outputs{{QStringLiteral("stdout and stderr"), printed},
                                                  {QStringLiteral("log messages"), g_log}};
        // Every file under the fixture root, hidden and system ones included and searched in
        // subfolders, joins the two captures.
        QDirIterator files(app.root(), QDir::Files | QDir::Hidden | QDir::System,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            outputs.append({file.fileName(), file.readAll()});
        }
        // Each secret is searched for as UTF-8 bytes, and a failure names the output that holds
        // it.
        for (const auto &[where, text] : outputs) {
            for (const QString &secret : {kPassword, kCode, kMfaToken, kAdminToken, kMyselfToken}) {
                QVERIFY2(!text.contains(secret.toUtf8()),
                         qPrintable(QStringLiteral("%1 holds %2").arg(where, secret)));
            }
        }
    }
};

// QTEST_MAIN creates the application object the widgets need before the test slots run.
QTEST_MAIN(TestSecrets)
#include "test_secrets.moc"
