#include "app_fixture.h"
#include "hub_app.h"
#include "hub_screen.h"
#include "i18n/i18n.h"
#include "link/kelto_apps.h"
#include "link/kelto_link.h"
#include "link/kelto_place_views.h"
#include "link/kelto_places_host.h"
#include "page_stack.h"
#include "theme/theme.h"
#include "widgets/notice_host.h"

#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

class TestHubApp : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_app = std::make_unique<AppFixture>(); }
    void cleanup() { m_app.reset(); }

    void rootComposition()
    {
        HubApp root;
        QCOMPARE(root.windowTitle(), t(QStringLiteral("NUVORA Hub")));
        // HubApp → placements host → zoom view → page stack → home page.
        auto *host = root.findChild<KeltoPlacesHost *>();
        QVERIFY(host && host->parentWidget() == &root);
        QVERIFY(root.zoom());
        QCOMPARE(host->content(), root.zoom());
        QCOMPARE(root.zoom()->objectName(), QStringLiteral("kelto-zoom"));
        QCOMPARE(root.zoom()->child(), root.pages());
        QVERIFY(qobject_cast<HubScreen *>(root.pages()->top()));
        // The root applies the dark look to the whole application.
        QCOMPARE(qApp->styleSheet(), buildHudTheme(HudBrightness::Dark).styleSheet);
        QCOMPARE(QApplication::palette().color(QPalette::Window),
                 hud::palette(HudBrightness::Dark).background);
    }

    void homeShowsTheCatalogueBySection()
    {
        HubApp root;
        auto *home = root.pages()->top();
        for (const auto &[section, apps] : keltoBySection(keltoApps())) {
            QWidget *box = home->findChild<QWidget *>(QStringLiteral("hub-section-") + section.id);
            QVERIFY2(box, qPrintable(section.id));
            for (const KeltoApp &app : apps) {
                QVERIFY(box->findChild<AppTile *>(QStringLiteral("hub-app-") + app.id));
            }
        }
        auto *language = home->findChild<QToolButton *>(QStringLiteral("hub-language"));
        QVERIFY(language && language->menu());
        emit language->menu()->aboutToShow(); // the menu is filled when first opened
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
        QTRY_VERIFY(home->state().loaded());
        QCoreApplication::processEvents();
        root.zoom()->zoomBy(1.5, QPointF(0, 0));
        const KeltoApp app = keltoApps().first();
        auto *tile = root.pages()->findChild<AppTile *>(QStringLiteral("hub-app-") + app.id);
        QVERIFY(tile);
        const QPoint inPage = tile->mapTo(root.pages(), tile->rect().center());
        const QPoint onView =
            root.zoom()->mapFromScene(root.zoom()->proxy()->mapToScene(QPointF(inPage)));
        QTest::mouseClick(root.zoom()->viewport(), Qt::LeftButton, {}, onView);
        QCOMPARE(m_app->links.opened, QList<QUrl>{keltoAppLaunchUrl(app)});
        QVERIFY(!root.findChild<NoticeBar *>());
    }

    void aFailedOpenShowsANoticeAtTheFoot()
    {
        m_app->links.answer = false;
        HubApp root;
        root.resize(1280, 720);
        root.show();
        auto *tile = root.pages()->findChild<AppTile *>();
        QVERIFY(tile);
        tile->click();
        auto *bar = root.findChild<NoticeBar *>();
        QVERIFY(bar);
        QCOMPARE(bar->parentWidget(), &root);
        QCOMPARE(bar->textView()->text(), QStringLiteral("Could not open it."));
    }

private:
    std::unique_ptr<AppFixture> m_app;
};

QTEST_MAIN(TestHubApp)
#include "test_hub_app.moc"
