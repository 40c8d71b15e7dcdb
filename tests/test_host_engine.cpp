// The host's engine layer in this process: the window loads the real app library through its
// entry point, shows itself only after the first frame, registers the plug-ins and closes only
// after the app's exit hooks ran.
#include "coro_test.h"
#include "engine/view_controller.h"
#include "engine_window.h"
#include "platform/config.h"
#include "platform/http_client.h"
#include "platform/lifecycle.h"
#include "platform/link_opener.h"
#include "platform/services.h"
#include "platform/speech.h"
#ifdef NUVORA_SPEECH_PLUGIN
#include "plugins/speech_plugin.h"
#endif
#include "scripted_server.h"
#include "services/registry.h"
#include <stdexcept>

#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <qcoro/qcorosignal.h>
#include <unistd.h>

namespace {

// The build's own install layout: solvane with data/app.so beside it.
EngineSettings buildSettings()
{
    EngineSettings settings = EngineSettings::forProgramFolder(QStringLiteral(NUVORA_BUILD_ROOT));
    // The app linked into this test, so the test's seams reach the app the window runs.
    settings.linkedEntry = &nuvora_app_entry;
    return settings;
}

// Records what the window's first Show found: how many frames the app had drawn.
class ShowWatcher final : public QObject
{
public:
    explicit ShowWatcher(EngineWindow &window) : m_window(window)
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show && framesAtShow < 0) {
            framesAtShow = m_window.controller() ? m_window.controller()->framesDrawn() : 0;
        }
        return false;
    }

    int framesAtShow = -1;

private:
    EngineWindow &m_window;
};

// Collects standard error while it lives (the console line of a failed registration).
class StderrCapture
{
public:
    StderrCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }

    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    void restore()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

// Waits until the app's first frame is on the screen and its start-up fetches, released by
// that frame, have failed against the closed port: an app stopped with a request in flight
// leaves that request's coroutines waiting for good.
void waitUntilSettled(EngineWindow &window)
{
    QTRY_VERIFY(window.controller() && window.controller()->hasShownFrame());
    QTest::qWait(100);
}

// What a slow exit hook waits for.
class Gate final : public QObject
{
    Q_OBJECT
signals:
    void opened();
};

// Counts the font changes a widget is told of.
class FontChangeCounter final : public QObject
{
public:
    explicit FontChangeCounter(QWidget *widget) { widget->installEventFilter(this); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FontChange) {
            ++count;
        }
        return false;
    }

    int count = 0;
};

class LinkCatcher final : public QObject
{
    Q_OBJECT
public slots:
    void open(const QUrl &url) { opened.append(url); }

public:
    QList<QUrl> opened;
};

} // namespace

class TestHostEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The app keeps its files under the user's folders: keep them in a folder of ours.
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (m_home.path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_CACHE_HOME", (m_home.path() + QStringLiteral("/cache")).toUtf8());
        // Nothing listens on the discard port: background fetches fail at once.
        setPlatformBaseUrlForTest(QStringLiteral("http://127.0.0.1:9"));
    }

    void init() { lifecycle::resetForTest(); }

    void showsOnlyAfterTheFirstFrame()
    {
        EngineWindow window(buildSettings());
        ShowWatcher watcher(window);
        QVERIFY2(window.create(QStringLiteral("NUVORA Hub"), {10, 10}, {1280, 720}),
                 qPrintable(window.failure()));
        QVERIFY(!window.isVisible());
        QCOMPARE(window.windowTitle(), QStringLiteral("NUVORA Hub"));

        QTRY_VERIFY(window.isVisible());
        QVERIFY(watcher.framesAtShow >= 1);
        QCOMPARE(window.child(), window.controller()->view());
        waitUntilSettled(window);
    }

    void placesTheWindowByTheMonitorDpi()
    {
        QScreen *screen = HostWindow::screenNearest({10, 10});
        QVERIFY(screen);
        if (Engine::monitorDpi(screen) != 96 || screen->devicePixelRatio() != 1.0) {
            QSKIP("the test screen is not at 100 %");
        }
        EngineWindow window(buildSettings());
        QVERIFY2(window.create(QStringLiteral("NUVORA Hub"), {10, 10}, {1280, 720}),
                 qPrintable(window.failure()));
        QCOMPARE(window.pos(), QPoint(10, 10));
#ifdef Q_OS_WIN
        // The size asked for is the frame's, as for any Windows window.
        QCOMPARE(window.size().grownBy(window.windowHandle()->frameMargins()), QSize(1280, 720));
#else
        QCOMPARE(window.size(), QSize(1280, 720));
#endif
        // The app's view was created at the client area's size, before anything was shown.
        QCOMPARE(window.controller()->view()->size(), window.size());
        waitUntilSettled(window);
    }

    void viewCoversTheClientAreaAndTakesTheFocus()
    {
        EngineWindow window(buildSettings());
        QVERIFY(window.create(QStringLiteral("NUVORA Hub"), {10, 10}, {1280, 720}));
        QTRY_VERIFY(window.isVisible());
        waitUntilSettled(window);
        QWidget *view = window.child();
        QVERIFY(view);
        QCOMPARE(view->geometry(), window.rect());

        window.resize(900, 600);
        QCOMPARE(view->geometry(), QRect(0, 0, 900, 600));

        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QTRY_VERIFY(!window.isActiveWindow());
        QApplication::setActiveWindow(&window);
        QTRY_VERIFY(window.isActiveWindow());
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused && (focused == view || view->isAncestorOf(focused)));
    }

    void networkWaitsUntilTheFirstFrameIsShown()
    {
        ScriptedServer server;
        QVERIFY(server.listen());
        server.setFallback([](const ScriptedServer::Request &) {
            return ScriptedServer::Answer::withStatus(404);
        });
        setPlatformBaseUrlForTest(server.baseUrl().toString());
        resetKeltoRegistryForTest(); // earlier tests' runs already fetched it once

        EngineWindow window(buildSettings());
        int requestsWhenShown = -1;
        connect(&window, &EngineWindow::controllerCreated, this,
                [&requestsWhenShown, &server](ViewController *controller) {
                    connect(controller, &ViewController::firstFrameShown, controller,
                            [&requestsWhenShown, &server] {
                                requestsWhenShown = server.requestCount();
                            });
                });
        QVERIFY(window.create(QStringLiteral("NUVORA Hub"), {10, 10}, {1280, 720}));
        // The home page asks for the catalogue as it is built; it goes out after the frame.
        QTRY_VERIFY(server.requestCount() > 0);
        QCOMPARE(requestsWhenShown, 0);
        waitUntilSettled(window);
        setPlatformBaseUrlForTest(QStringLiteral("http://127.0.0.1:9"));
    }

    void heldRequestOfAClientThatWentAwayFails()
    {
        ScriptedServer server;
        QVERIFY(server.listen());
        server.on(QStringLiteral("/x"), ScriptedServer::Answer::text("x"));
        lifecycle::holdUntilFirstFrame();
        auto client = std::make_unique<HttpClient>();
        HttpRequest request;
        request.url = server.url(QStringLiteral("/x"));
        QCoro::Task<HttpResponse> held = client->send(request);
        QCoro::Task<HttpResponse> kept = HttpClient().send(request); // gone at once as well
        client.reset();
        lifecycle::firstFrameShown();
        QCOMPARE(coro_test::waitFor(std::move(held)).failure, HttpFailure::Network);
        QCOMPARE(coro_test::waitFor(std::move(kept)).failure, HttpFailure::Network);
        QCOMPARE(server.requestCount(), 0);

        // Without a hold the same request goes straight out.
        HttpClient live;
        QVERIFY(coro_test::waitFor(live.send(request)).isOk());
    }

    void pluginsRegisterSpeechFirstThenLinks()
    {
        QStringList names;
        for (const HostPlugin &plugin : hostPlugins()) {
            names.append(plugin.name);
        }
#ifdef NUVORA_SPEECH_PLUGIN
        QCOMPARE(names, QStringList({QStringLiteral("speech"), QStringLiteral("link opener")}));
#else
        QCOMPARE(names, QStringList({QStringLiteral("link opener")}));
#endif
    }

    void realPluginsReachTheApp()
    {
        EngineWindow window(buildSettings());
        QVERIFY(window.create(QStringLiteral("NUVORA Hub"), {10, 10}, {1280, 720}));
        waitUntilSettled(window);

        // Link opening goes app → contract → plug-in → the system's handler, and the app's
        // own scheme rule still holds.
        LinkCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("javascript"), &catcher, "open");
        QVERIFY(services::links().open(QUrl(QStringLiteral("https://example.org/a?b=c"))));
        QVERIFY(!services::links().open(QUrl(QStringLiteral("javascript:alert(1)"))));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("javascript"));
        QCOMPARE(catcher.opened, QList<QUrl>({QUrl(QStringLiteral("https://example.org/a?b=c"))}));

        Speech *speech = services::speech();
        if (!speech) {
            QSKIP("no text-to-speech engine on this machine");
        }
        // Nothing to say completes at once, through the plug-in's done callback.
        QVERIFY(coro_test::waitFor(speech->speak(QString()), 5000));
    }

    void failedRegistrationPrintsTheLineAndGoesOn()
    {
        EngineWindow window(buildSettings(), {});
        QVERIFY(window.create(QStringLiteral("NUVORA Hub"), {10, 10}, {1280, 720}));
        waitUntilSettled(window);
        Engine &engine = *window.controller()->engine();

        QStringList ran;
        const std::vector<HostPlugin> plugins = {
            {QStringLiteral("speech"),
             [&ran](PluginRegistrar &registrar) {
                 ran.append(registrar.pluginName());
                 throw std::runtime_error("no voice\nat all");
             }},
            {QStringLiteral("link opener"),
             [&ran](PluginRegistrar &registrar) {
                 ran.append(registrar.pluginName());
                 registerLinkPluginForTest(registrar);
             }},
        };
        StderrCapture capture;
        const int failures = registerPlugins(engine, plugins);
        const QString printed = capture.text();

        QCOMPARE(failures, 1);
        QCOMPARE(ran, QStringList({QStringLiteral("speech"), QStringLiteral("link opener")}));
        QCOMPARE(printed, QStringLiteral("Could not register the speech service: no voice at all. "
                                         "The app may not function as expected until this "
                                         "service is removed.\n"));
    }

    void speechRateScale_data()
    {
        QTest::addColumn<double>("appRate");
        QTest::addColumn<double>("voiceRate");
        QTest::newRow("normal") << 0.5 << 0.0;
        QTest::newRow("elder mode's pace") << 0.42 << -0.16;
        QTest::newRow("slowest") << 0.0 << -1.0;
        QTest::newRow("fastest") << 1.0 << 1.0;
        QTest::newRow("beyond fastest") << 3.0 << 1.0;
        QTest::newRow("below slowest") << -2.0 << -1.0;
    }

    void speechRateScale()
    {
#ifdef NUVORA_SPEECH_PLUGIN
        QFETCH(double, appRate);
        QFETCH(double, voiceRate);
        QVERIFY(qAbs(SpeechPlugin::voiceRate(appRate) - voiceRate) < 1e-9);
#else
        QSKIP("this build has no speech plug-in (no text-to-speech module for Windows)");
#endif
    }

    // Fonts installed or removed: every widget lays out its text again, and the per-class
    // fonts the app set (its buttons' one) stay.
    void fontReloadKeepsPerClassFonts()
    {
        const QFont before = QApplication::font("QPushButton");
        QFont buttonFont = QApplication::font();
        buttonFont.setItalic(true);
        buttonFont.setWeight(QFont::Black);
        QApplication::setFont(buttonFont, "QPushButton");
        QWidget page;
        auto *button = new QPushButton(QStringLiteral("Connect"), &page);
        auto *label = new QLabel(QStringLiteral("Name"), &page);
        page.show(); // polished: the button takes its class's font
        FontChangeCounter labelChanges(label);
        QCOMPARE(button->font(), buttonFont);

        QString error;
        const std::unique_ptr<Engine> engine = Engine::create(buildSettings(), &error);
        QVERIFY2(engine, qPrintable(error));
        engine->reloadSystemFonts();

        QCOMPARE(QApplication::font("QPushButton"), buttonFont);
        QCOMPARE(button->font(), buttonFont);
        QVERIFY(labelChanges.count >= 1);
        QApplication::setFont(before, "QPushButton");
    }

    // Last of all: the application-wide exit that quitOnClose asks for ends every local event
    // loop started after it in this process as well.
    void closeWaitsForTheExitHooksThenEndsTheLoop()
    {
        EngineWindow window(buildSettings());
        QVERIFY(window.create(QStringLiteral("NUVORA Hub"), {10, 10}, {1280, 720}));
        QTRY_VERIFY(window.isVisible());
        waitUntilSettled(window);
        window.setQuitOnClose(true);
        QSignalSpy destroyed(&window, &HostWindow::windowDestroyed);

        // A hook that is still busy when the close arrives: the window must wait for it.
        Gate gate;
        int hookRuns = 0;
        bool visibleDuringHook = false;
        lifecycle::addExitHook([&]() -> QCoro::Task<> {
            ++hookRuns;
            visibleDuringHook = window.isVisible();
            co_await qCoro(&gate, &Gate::opened);
        });

        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, [&loop] { loop.exit(-1); });
        guard.start(20000);
        QTimer::singleShot(0, &window, [&] {
            window.close();
            window.close(); // a second request shares the first one's answer
            QVERIFY(window.isVisible());
            QTimer::singleShot(0, &gate, &Gate::opened);
        });
        QCOMPARE(loop.exec(), 0); // quitOnClose ends the loop with code 0

        QCOMPARE(hookRuns, 1);
        QVERIFY(visibleDuringHook);
        QVERIFY(!window.isVisible());
        QCOMPARE(destroyed.count(), 1);
        QVERIFY(!window.controller()); // the app stopped with the window
    }

private:
    static void registerLinkPluginForTest(PluginRegistrar &registrar)
    {
        for (const HostPlugin &plugin : hostPlugins()) {
            if (plugin.name == registrar.pluginName()) {
                plugin.registerWith(registrar);
            }
        }
    }

    QTemporaryDir m_home;
};

QTEST_MAIN(TestHostEngine)
#include "test_host_engine.moc"
