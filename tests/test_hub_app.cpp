/*
 * Builds the real hub root window on top of an AppFixture and checks it end to end. Each test gets
 * a fresh fixture from init, and cleanup destroys it. A test creates a HubApp, finds its parts by
 * type or object name, and drives the page stack, the zoom view, the catalogue grid and the
 * language setting. Through m_app->links a test can make opening an app fail and can read back
 * which URLs were opened.
 */
#include "app_fixture.h"
#include "kit/notice_host.h"
#include "kit/page_frame.h"
#include "kit/page_stack.h"
#include "kit/theme.h"
#include "kit/title_bar.h"
#include "pages/console/home.h"
#include "pages/console/screen.h"
#include "pages/elder/screen.h"
#include "pages/home/app_list.h"
#include "pages/home/screen.h"
#include "pages/insights/screen.h"
#include "platform/i18n.h"
#include "root/hub_app.h"
#include "services/apps.h"
#include "services/link.h"
#include "views/app_grid.h"
#include "views/place_views.h"
#include "views/places_host.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

class TestHubApp : public QObject
{
    Q_OBJECT
private slots:
    // A new fixture for every test keeps the recorded links and the chosen answer from leaking
    // from one test into the next.
    void init() { m_app = std::make_unique<AppFixture>(); }
    void cleanup() { m_app.reset(); }

    void rootComposition()
    {
        HubApp root;
        // The expected title goes through t() as well, so the check holds in whichever language is
        // active.
        QCOMPARE(root.windowTitle(), t(QStringLiteral("NUVORA Hub")));
        // HubApp → placements host → zoom view → page stack → home page.
        auto *host = root.findChild<KeltoPlacesHost *>();
        QVERIFY(host && host->parentWidget() == &root);
        QVERIFY(root.zoom());
        QCOMPARE(host->content(), root.zoom());
        QCOMPARE(root.zoom()->objectName(), QStringLiteral("kelto-zoom"));
        QCOMPARE(root.zoom()->child(), root.pages());
        // The stack starts with the home screen on top.
        QVERIFY(qobject_cast<HubScreen *>(root.pages()->top()));
        // The root applies the dark look to the whole application.
        QCOMPARE(qApp->styleSheet(), buildHudTheme(HudBrightness::Dark).styleSheet);
        QCOMPARE(QApplication::palette().color(QPalette::Window),
                 hud::palette(HudBrightness::Dark).background);
    }

    void homeShowsTheCatalogueBySection()
    {
        HubApp root;
        auto *home = qobject_cast<HubScreen *>(root.pages()->top());
        // The installed list arrives later, so the check polls until it has a value before the
        // sections are read.
        QTRY_VERIFY(home->state().installed().has_value());
        // Each section from keltoBySection needs a box named "hub-section-" plus its id, whose
        // grid lists that section's apps in the same order.
        for (const auto &[section, apps] : keltoBySection(home->state().appList())) {
            QWidget *box = home->findChild<QWidget *>(QStringLiteral("hub-section-") + section.id);
            QVERIFY2(box, qPrintable(section.id));
            auto *grid = box->findChild<KeltoAppGrid *>();
            QVERIFY(grid);
            QCOMPARE(grid->apps()->rowCount(), apps.size());
            for (int row = 0; row < apps.size(); ++row) {
                QCOMPARE(grid->apps()->app(row).id, apps.at(row).id);
            }
        }
        auto *language = home->findChild<QToolButton *>(QStringLiteral("hub-language"));
        QVERIFY(language && language->menu());
        emit language->menu()->aboutToShow(); // the menu is filled when first opened
        // Emitting aboutToShow fills the menu, after which it holds one action per app language.
        QCOMPARE(language->menu()->actions().size(), appLanguages().size());
    }

    void tappingATileThroughTheZoomOpensTheApp()
    {
        HubApp root;
        root.resize(1280, 720);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        // The first load renders the tiles again; click the ones that stay.
        auto *home = qobject_cast<HubScreen *>(root.pages()->top());
        QTRY_VERIFY(home->state().installed().has_value());
        QCoreApplication::processEvents();
        // Zooming by 1.5 about the origin means the click below only lands on the tile if it is
        // mapped through the zoom.
        root.zoom()->zoomBy(1.5, QPointF(0, 0));
        const KeltoApp app = home->state().appList().first();
        auto *grid = root.pages()->findChild<KeltoAppGrid *>();
        QVERIFY(grid);
        QCOMPARE(grid->apps()->app(0).id, app.id);
        // The tile centre is mapped from the grid's viewport into page coordinates, then through
        // the proxy into the scene, then into the view. Clicking the view's viewport proves the
        // zoom forwards the click to the right tile.
        const QPoint inPage = grid->viewport()->mapTo(root.pages(), grid->tileRect(0).center());
        const QPoint onView =
            root.zoom()->mapFromScene(root.zoom()->proxy()->mapToScene(QPointF(inPage)));
        QTest::mouseClick(root.zoom()->viewport(), Qt::LeftButton, {}, onView);
        // The open succeeds, so exactly the first app's launch URL is recorded and no notice
        // appears.
        QCOMPARE(m_app->links.opened, QList<QUrl>{keltoAppLaunchUrl(app)});
        QVERIFY(!root.findChild<NoticeBar *>());
    }

    void aFailedOpenShowsANoticeAtTheFoot()
    {
        // Opening is made to fail, so clicking a tile has to raise a notice.
        m_app->links.answer = false;
        HubApp root;
        root.resize(1280, 720);
        root.show();
        // The grid appears only once the catalogue has loaded. The click then goes straight to the
        // grid's viewport at the unzoomed tile centre.
        QTRY_VERIFY(root.pages()->findChild<KeltoAppGrid *>());
        auto *grid = root.pages()->findChild<KeltoAppGrid *>();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->tileRect(0).center());
        auto *bar = root.findChild<NoticeBar *>();
        QVERIFY(bar);
        // The notice belongs to the root window, not to the page that failed.
        QCOMPARE(bar->parentWidget(), &root);
        QCOMPARE(bar->textView()->text(), QStringLiteral("Could not open it."));
    }

    // A language switch re-reads every text in place: nothing is rebuilt, so the pushed page,
    // what was typed, the scroll position, the focus and the zoom's scale and pan all stay.
    void languageSwitchKeepsTheUsersPlace()
    {
        // The packaged catalogue supplies the Hindi texts the loop below expects.
        initI18n(); // the packaged catalogue
        HubApp root;
        root.resize(1280, 720);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        QWidget *home = root.pages()->top();

        // The title is given as a function returning t(...), and the title view shows the new
        // language after each switch.
        auto *page = new PageFrame([] { return t(QStringLiteral("Language")); });
        auto *body = new QWidget;
        // A 3000-pixel body makes the scroll area tall enough to hold a scroll value of 700.
        body->setMinimumHeight(3000);
        auto *field = new QLineEdit(body);
        page->setBody(body);
        root.pages()->push(page);
        QTRY_VERIFY(page->isVisible());
        QTest::keyClicks(field, QStringLiteral("typed by hand"));
        page->scrollArea()->verticalScrollBar()->setValue(700);
        // Zooming 2.5 about (900, 300) gives a scale above 2.4 and a negative horizontal pan. This
        // transform is captured so it can be compared after each switch.
        root.zoom()->zoomBy(2.5, QPointF(900, 300));
        const QTransform zoomed = root.zoomState().controller();
        QVERIFY(KeltoZoomState::scaleOf(zoomed) > 2.4 && zoomed.dx() < 0);
        field->setFocus();
        auto *back = page->titleBar()->findChild<QToolButton *>(QStringLiteral("title-bar-back"));
        QVERIFY(back);

        const auto texts = [&] {
            return QStringList{root.windowTitle(), page->titleBar()->titleView()->text(),
                               back->accessibleName()};
        };
        const QStringList english = texts();
        QCOMPARE(english, QStringList({"NUVORA Hub", "Language", "Back"}));

        // The language switches to Hindi and then back. After each switch the stack, the typed
        // text, the scroll value, the zoom transform and the focus must be unchanged, and at the
        // end the texts match the English ones.
        for (const QString &code : {QStringLiteral("hi"), QStringLiteral("en")}) {
            setLang(code);
            QCOMPARE(root.pages()->top(), page);
            QCOMPARE(root.pages()->widget(0), home);
            QCOMPARE(field->text(), QStringLiteral("typed by hand"));
            QCOMPARE(page->scrollArea()->verticalScrollBar()->value(), 700);
            QCOMPARE(root.zoomState().controller(), zoomed);
            QVERIFY(field->hasFocus());
            if (code == u"hi") {
                QCOMPARE(page->titleBar()->titleView()->text(), QStringLiteral("भाषा"));
                QCOMPARE(back->accessibleName(), QStringLiteral("वापस"));
            }
        }
        QCOMPARE(texts(), english);
    }

    void adminButtonOpensTheConsole()
    {
        HubApp root;
        root.resize(1280, 720);
        root.show();
        // The admin button is found by its object name on the home page.
        auto *admin = root.pages()->top()->findChild<QToolButton *>("hub-admin");
        QVERIFY(admin->isEnabled());
        admin->click();
        QVERIFY(qobject_cast<AdminScreen *>(root.pages()->top()));
        // Going back pops the console off the stack.
        root.pages()->back();
        QVERIFY(!qobject_cast<AdminScreen *>(root.pages()->top()));
    }

    // In the real window the page sits in the zoom view, which holds the keyboard focus: the
    // console's tab keys must still reach it, and only while it is shown.
    void consoleTabKeysWorkThroughTheZoomView()
    {
        HubApp root;
        root.resize(1280, 720);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        // The console is pushed directly with an empty callback, so it sits inside the zoom view
        // like any page.
        auto *console = new AdminHome([] {});
        root.pages()->push(console);
        QCOMPARE(console->currentTab(), 0);
        QWidget *focused = QApplication::focusWidget();
        // Focus stays outside the console, so the Ctrl+Tab keys sent below must be forwarded to
        // it.
        QVERIFY(focused && !console->isAncestorOf(focused));
        QTest::keyClick(focused, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(console->currentTab(), 1);
        QTest::keyClick(focused, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(console->currentTab(), 0);
        QTest::keyClick(focused, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        // Going back from the first tab wraps around to the last one.
        QCOMPARE(console->currentTab(), int(adminTabs().size()) - 1);
        // Under another page the console keeps its tab.
        root.pages()->push(new QWidget);
        QTest::keyClick(focused, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(console->currentTab(), int(adminTabs().size()) - 1);
    }

    void modeCardsOpenTheirPages()
    {
        HubApp root;
        root.resize(1280, 720);
        root.show();
        // Each card is found by name and activated with Return, and the lambda returns whatever
        // page ends up on top.
        const auto open = [&root](const char *card) {
            auto *view = root.pages()->top()->findChild<ClickableCard *>(card);
            QTest::keyClick(view, Qt::Key_Return);
            return root.pages()->top();
        };
        QVERIFY(qobject_cast<ElderScreen *>(open("hub-elder")));
        root.pages()->back();
        QVERIFY(qobject_cast<MyselfScreen *>(open("hub-myself")));
        root.pages()->back();
        // After two steps back, the home screen is on top again.
        QVERIFY(qobject_cast<HubScreen *>(root.pages()->top()));
    }

    void choosingTheShownLanguageChangesNothing()
    {
        HubApp root;
        // Setting the language that is already shown must not emit changed.
        QSignalSpy changes(&appLang(), &NotifierBase::changed);
        setLang(appLang().value());
        QCOMPARE(changes.count(), 0);
    }

private:
    std::unique_ptr<AppFixture> m_app;
};

QTEST_MAIN(TestHubApp)
#include "test_hub_app.moc"
