/*
 * Drives the placements host through a scripted server and checks where fetched items end up: the
 * top and bottom strips, a single pop-up over a dimmed layer, and the page between them. Each test
 * builds an AppFixture, registers a JSON answer on the placements route, wraps a plain page in a
 * KeltoPlacesHost, and waits on KeltoPlaces::start() before inspecting widgets. Placement state
 * and the picture cache are process-wide, so init and cleanup reset both around every test. Strips
 * and the pop-up are reached through the host's accessors, which return null when nothing is
 * shown, and items are told apart by their ids.
 */
#include "app_fixture.h"
#include "coro_test.h"
#include "kit/notice_host.h"
#include "kit/theme.h"
#include "platform/lifecycle.h"
#include "platform/picture_cache.h"
#include "platform/shared_task.h"
#include "scripted_server.h"
#include "services/places.h"
#include "test_files.h"
#include "views/place_views.h"
#include "views/places_host.h"
#include "views/zoom.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <cmath>

using Answer = ScriptedServer::Answer;

using namespace test_files;

namespace {
// Route the scripted server answers with the placement list; every test registers its reply here
// before the host starts fetching.
const QString kPath = QStringLiteral("/api/v1/apps/placements");

// Builds a minimal placement item whose text is derived from the id, so every item's body differs;
// callers vary pos to steer it into a strip or the pop-up.
QJsonObject place(const QString &id, const QString &pos, const QString &title = "Title")
{
    return {{"id", id}, {"pos", pos}, {"title", title}, {"text", "Some words for " + id}};
}

// Wraps the items in the reply envelope with ok set to true, serialised compactly as the server's
// body.
QByteArray replyWith(const QJsonArray &items)
{
    return QJsonDocument(QJsonObject{{"ok", true}, {"items", items}})
        .toJson(QJsonDocument::Compact);
}

// Collects the id of every KeltoPlaceItem below root in findChildren order, which the comparisons
// expect to follow the reply's order. A null root gives an empty list, so an absent strip compares
// like an empty one.
QStringList itemIds(const QWidget *root)
{
    QStringList ids;
    if (root) {
        for (const KeltoPlaceItem *item : root->findChildren<KeltoPlaceItem *>()) {
            ids.append(item->id());
        }
    }
    return ids;
}

// A window-sized page under the placements, painted plain white so the dim layer shows.
QWidget *page()
{
    auto *content = new QWidget;
    content->setObjectName("page");
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, Qt::white);
    content->setPalette(pal);
    auto *button = new QPushButton("Page button", content);
    button->setObjectName("page-button");
    // The button covers far more than any window used here, so a click anywhere on the page lands
    // on it; tappingTheDimLayerDoesNothing counts its clicks to detect input passing through the
    // pop-up.
    button->setGeometry(0, 0, 2000, 2000);
    return content;
}

// Runs KeltoPlaces::start() to completion on the test's event loop and returns whether the wait
// succeeded, so callers wrap it in QVERIFY.
bool startAndWait()
{
    return coro_test::waitFor(SharedTask<void>::awaitFuture(KeltoPlaces::start()));
}

// A shown host over a page, with the server answering `items`.
struct Rig
{
    // app is declared before server, so the fixture exists when serve() is called here; members
    // are destroyed in reverse order, so the host goes before the server and the fixture.
    Rig() : server(app.serve()) {}
    // Shows the host and returns once the placement fetch ended.
    void start(const QJsonArray &items, QSize size = QSize(1280, 720))
    {
        // The answer is registered before the host is built, so the first fetch already finds it.
        server.on(kPath, Answer::json(replyWith(items)));
        host = std::make_unique<KeltoPlacesHost>(page());
        host->resize(size);
        host->show();
        QVERIFY(startAndWait());
    }

    AppFixture app;
    // Reference into the fixture, valid only while app lives.
    ScriptedServer &server;
    // Empty until start(), or assigned directly by tests that build their own page.
    std::unique_ptr<KeltoPlacesHost> host;
};

} // namespace

class TestPlacesHost : public QObject
{
    Q_OBJECT
private slots:
    // Applied once before any test and not reset between them.
    void initTestCase() { applyHudTheme(buildHudTheme(HudBrightness::Dark)); }
    void init()
    {
        KeltoPlaces::resetForTest();
        pictures::resetForTest();
    }
    // Resetting again after each test keeps leftover placement and picture state from reaching the
    // next test.
    void cleanup()
    {
        KeltoPlaces::resetForTest();
        pictures::resetForTest();
    }

    // Only exact lowercase top, bottom and popup place an item: "Top", " top", an empty pos and a
    // missing pos are all dropped. Of the two pop-up items only the first, d, is on screen. The
    // second "a" lands in the bottom strip, so one id may appear in two positions.
    void itemsGoWhereTheirPosSays()
    {
        Rig rig;
        rig.start({place("a", "top"), place("b", "top"), place("c", "bottom"), place("d", "popup"),
                   place("e", "popup"), place("f", "Top"), place("g", " top"), place("h", ""),
                   QJsonObject{{"title", "no pos"}}, place("a", "bottom")});
        QCOMPARE(itemIds(rig.host->topStrip()), QStringList({"a", "b"}));
        QCOMPARE(itemIds(rig.host->bottomStrip()), QStringList({"c", "a"}));
        QCOMPARE(itemIds(rig.host->popup()), QStringList({"d"}));
        QCOMPARE(rig.host->topStrip()->objectName(), QString("kelto-places-top"));
        QCOMPARE(rig.host->bottomStrip()->objectName(), QString("kelto-places-bottom"));
        QCOMPARE(rig.host->popup()->objectName(), QString("kelto-places-popup"));
        // Strips around the page, the page between them.
        QCOMPARE(rig.host->topStrip()->geometry().top(), 0);
        // QRect's bottom() is inclusive, hence the +1 for the next row; likewise the foot strip's
        // last row is height - 1.
        QCOMPARE(rig.host->content()->geometry().top(),
                 rig.host->topStrip()->geometry().bottom() + 1);
        QCOMPARE(rig.host->bottomStrip()->geometry().bottom(), rig.host->height() - 1);
    }

    // An unknown pos yields no item anywhere, so no strip or pop-up widget is created and the page
    // fills the whole host.
    void nothingToShowLeavesThePageAlone()
    {
        Rig rig;
        rig.start({place("x", "sideways")});
        QVERIFY(!rig.host->topStrip() && !rig.host->bottomStrip() && !rig.host->popup());
        QCOMPARE(rig.host->content()->geometry(), rig.host->rect());
    }

    void itemClosedTodayIsHidden()
    {
        Rig rig;
        // The closed marker is a preference keyed by the item id; set for the current day, it
        // keeps b out of the first start.
        rig.app.prefs.setText("kelto.places.closed.b", "2026-12-08");
        rig.start({place("a", "top"), place("b", "top")});
        QCOMPARE(itemIds(rig.host->topStrip()), QStringList({"a"}));
        // Moving the fixture clock a day forward makes the marker stale; resetting places and
        // starting again acts as the next launch, and b shows once more.
        rig.app.clock.advance(24 * 3600);
        KeltoPlaces::resetForTest(); // the next day's start
        QVERIFY(startAndWait());
        QCOMPARE(itemIds(rig.host->topStrip()), QStringList({"a", "b"}));
    }

    // The cache entry is read when the host is built, before any reply, and the fetch is delayed
    // 100 ms so the check on "old" runs first. The reply then replaces the cached list entirely,
    // which is why the bottom strip disappears.
    void cachedStripsShowBeforeTheReply()
    {
        AppFixture app;
        ScriptedServer &server = app.serve();
        app.caches.setText("kelto.places.en",
                           QJsonDocument(QJsonArray{place("old", "bottom")}).toJson());
        server.on(kPath, Answer::json(replyWith({place("new", "top")})).withDelay(100));
        KeltoPlacesHost host(page());
        QCOMPARE(itemIds(host.bottomStrip()), QStringList({"old"}));
        QVERIFY(!host.topStrip());
        QVERIFY(startAndWait());
        QCOMPARE(itemIds(host.topStrip()), QStringList({"new"}));
        QVERIFY(!host.bottomStrip());
    }

    // Started with the app, placements (their cache, pictures and fetch) wait for its first
    // frame on the screen.
    void placesWaitForTheFirstFrame()
    {
        AppFixture app;
        ScriptedServer &server = app.serve();
        app.caches.setText("kelto.places.en",
                           QJsonDocument(QJsonArray{place("old", "bottom")}).toJson());
        server.on(kPath, Answer::json(replyWith({place("old", "bottom")})));
        // The hold is set before the host is built; processEvents lets queued work run so the
        // checks below show the wait itself rather than a call still pending.
        lifecycle::holdUntilFirstFrame();
        KeltoPlacesHost host(page());
        QCoreApplication::processEvents();
        QVERIFY(!host.bottomStrip());
        QCOMPARE(server.requestCount(kPath), 0);
        // Releasing the hold lets the cache load and the fetch go out; QTRY_ polls because both
        // complete asynchronously.
        lifecycle::firstFrameShown();
        QTRY_COMPARE(itemIds(host.bottomStrip()), QStringList({"old"}));
        QTRY_COMPARE(server.requestCount(kPath), 1);
    }

    // Thirty top items overflow the cap, 720 × 0.3 = 216 pixels, and a positive scroll range shows
    // the rest scrolls. The lone bottom item fits, so its viewport equals the content's height for
    // that width and nothing scrolls. At 1000 high the cap becomes 300.
    void stripIsAtMostThirtyPercentHighAndScrolls()
    {
        QJsonArray many;
        for (int i = 0; i < 30; ++i) {
            many.append(place(QString("t%1").arg(i), "top"));
        }
        many.append(place("one", "bottom"));
        Rig rig;
        rig.start(many, QSize(800, 720));
        KeltoPlaceStrip *top = rig.host->topStrip();
        QTRY_COMPARE(top->height(), int(720 * 0.3));
        QVERIFY(top->verticalScrollBar()->maximum() > 0);
        // A short strip is as high as its item.
        KeltoPlaceStrip *bottom = rig.host->bottomStrip();
        QVERIFY(bottom->height() < int(720 * 0.3));
        QCOMPARE(bottom->viewport()->height(),
                 bottom->widget()->heightForWidth(bottom->viewport()->width()));
        QCOMPARE(bottom->verticalScrollBar()->maximum(), 0);
        rig.host->resize(800, 1000);
        QTRY_COMPARE(top->height(), 300);
    }

    // With an item of every type in both strips, the page keeps 60 % of the window at every
    // size, both strips stay whole inside the window, and a notice sits above the foot strip.
    void pageKeepsItsShareWithEveryType_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("640x480") << QSize(640, 480);
        QTest::newRow("900x600") << QSize(900, 600);
        QTest::newRow("1000x650") << QSize(1000, 650);
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1600x1000") << QSize(1600, 1000);
    }
    // Each position gets one item of every type plus a plain one, with a 400×110 picture served
    // for the image item and a card. The page must keep at least ceil(height × kPageShare) pixels,
    // and the strips must meet the page with no gap or overlap, top at row 0 and foot ending at
    // height - 1.
    void pageKeepsItsShareWithEveryType()
    {
        QFETCH(QSize, size);
        AppFixture app;
        ScriptedServer &server = app.serve();
        server.on("/b.png", Answer::bytes(pngBytes(400, 110), "image/png"));
        const QString picture = server.url("/b.png").toString();
        const QJsonArray cards{QJsonObject{{"title", "One"}, {"icon", "☀"}, {"text", "Words"}},
                               QJsonObject{{"title", "Two"}, {"img", picture}}};
        const QJsonArray buttons{QJsonObject{{"label", "Shop"}, {"url", "https://a.example"}},
                                 QJsonObject{{"label", "Help"}, {"kind", "ghost"}}};
        QJsonArray items;
        for (const QString pos : {"top", "bottom"}) {
            items.append(QJsonObject{{"id", pos + "-count"},
                                     {"pos", pos},
                                     {"type", "countdown"},
                                     {"title", "Diwali"},
                                     {"until", "2099-01-01T10:00"},
                                     {"label", "Shop"},
                                     {"url", "https://a.example"}});
            items.append(QJsonObject{{"id", pos + "-image"},
                                     {"pos", pos},
                                     {"type", "image"},
                                     {"src", picture},
                                     {"caption", "Lamps"}});
            items.append(QJsonObject{{"id", pos + "-cards"},
                                     {"pos", pos},
                                     {"type", "cards"},
                                     {"title", "New"},
                                     {"items", cards}});
            items.append(QJsonObject{
                {"id", pos + "-buttons"}, {"pos", pos}, {"type", "buttons"}, {"items", buttons}});
            items.append(QJsonObject{{"id", pos + "-quote"},
                                     {"pos", pos},
                                     {"type", "quote"},
                                     {"text", "Act well"},
                                     {"by", "A teacher"}});
            items.append(QJsonObject{{"id", pos + "-video"},
                                     {"pos", pos},
                                     {"type", "video"},
                                     {"title", "Watch"},
                                     {"url", "https://a.example"}});
            items.append(place(pos + "-plain", pos));
        }
        server.on(kPath, Answer::json(replyWith(items)));
        KeltoPlacesHost host(page());
        host.resize(size);
        host.show();
        QVERIFY(startAndWait());
        QVERIFY(host.topStrip() && host.bottomStrip());
        // Pictures arrive and the strips ask for more room; the share holds after them.
        QTRY_VERIFY(host.topStrip()->verticalScrollBar()->maximum() > 0);
        // A short wait plus flushing posted events lets layout requests queued by late pictures
        // run before any geometry is read.
        QTest::qWait(50);
        QCoreApplication::sendPostedEvents();

        const QWidget *content = host.content();
        QVERIFY2(content->height() >= std::ceil(size.height() * KeltoPlacesHost::kPageShare),
                 qPrintable(QString("page %1 of %2").arg(content->height()).arg(size.height())));
        QCOMPARE(host.topStrip()->geometry().top(), 0);
        QCOMPARE(host.bottomStrip()->geometry().bottom(), size.height() - 1);
        QCOMPARE(content->geometry().top(), host.topStrip()->geometry().bottom() + 1);
        QCOMPARE(host.bottomStrip()->geometry().top(), content->geometry().bottom() + 1);

        // The notice must fall strictly between the two strips so neither covers it.
        NoticeBar *notice = NoticeHost::of(&host)->show("Saved");
        QVERIFY(notice->geometry().bottom() < host.bottomStrip()->geometry().top());
        QVERIFY(notice->geometry().top() > host.topStrip()->geometry().bottom());
    }

    // The 400×100 picture arrives 50 ms late, so right after start the strip is still under 110
    // pixels high; once the image lands the strip must grow to at least 126 pixels with no new
    // fetch.
    void stripGrowsWhenItsPictureArrives()
    {
        AppFixture app;
        ScriptedServer &server = app.serve();
        server.on("/b.png", Answer::bytes(pngBytes(400, 100), "image/png").withDelay(50));
        QJsonObject image{{"id", "img"},
                          {"pos", "top"},
                          {"type", "image"},
                          {"src", server.url("/b.png").toString()}};
        server.on(kPath, Answer::json(replyWith({image})));
        KeltoPlacesHost host(page());
        host.resize(1000, 800);
        host.show();
        QVERIFY(startAndWait());
        const int before = host.topStrip()->height();
        QVERIFY(before < 110);
        QTRY_VERIFY(host.topStrip()->height() >= 110 + 16);
    }

    // In the narrow case the panel is 400 - 36 = 364 wide, matching the 18-pixel margins
    // tallPopupScrollsInsideTheWindow checks; the wide window gets 520.
    void popupLayerDimsTheWindowAndHoldsAPanel_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("panelWidth");
        QTest::newRow("wide window") << QSize(1280, 720) << 520;
        QTest::newRow("narrow window") << QSize(400, 720) << 364;
    }
    void popupLayerDimsTheWindowAndHoldsAPanel()
    {
        QFETCH(QSize, window);
        QFETCH(int, panelWidth);
        Rig rig;
        rig.start({place("p", "popup")}, window);
        KeltoPlacePopup *popup = rig.host->popup();
        // The layer spans the whole host; the panel inside it is centred horizontally and kept
        // within a 36-pixel vertical margin.
        QCOMPARE(popup->geometry(), rig.host->rect());
        const QRect panel = popup->panel()->geometry();
        QCOMPARE(panel.width(), panelWidth);
        QCOMPARE(panel.center().x(), popup->rect().center().x());
        QVERIFY(panel.height() > 0 && panel.height() <= window.height() - 36);
        // White under 54 % black.
        const QImage shot = rig.host->grab().toImage();
        // Pixel (2,2) is left of the panel at both window widths, over the white page; 255 × (1 -
        // 0.54) ≈ 117, with 2 units of tolerance for rounding.
        const QColor dimmed = shot.pixelColor(2, 2);
        QVERIFY2(qAbs(dimmed.red() - 117) <= 2, qPrintable(dimmed.name()));
    }

    // The title and a body of 180 × 11 = 1,980 characters need far more than 400 pixels, so the
    // panel is clamped 18 pixels from the top and 364 high, with the overflow scrolling inside it.
    void tallPopupScrollsInsideTheWindow()
    {
        Rig rig;
        QJsonObject tall = place("p", "popup", QString("Long title ").repeated(30));
        tall.insert("text", QString("Long words ").repeated(180)); // a body's 2,000 characters
        rig.start({tall}, QSize(600, 400));
        const QRect panel = rig.host->popup()->panel()->geometry();
        QCOMPARE(panel.top(), 18);
        QCOMPARE(panel.height(), 400 - 36);
    }

    void tappingTheDimLayerDoesNothing()
    {
        Rig rig;
        rig.start({place("p", "popup")});
        auto *pageButton = rig.host->content()->findChild<QPushButton *>("page-button");
        QSignalSpy clicks(pageButton, &QPushButton::clicked);
        // The click at (3,3) is outside the panel, above the page button; passing through would
        // count a click, and closing would remove the pop-up or record a closed id.
        QTest::mouseClick(rig.host->popup(), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(clicks.count(), 0);
        QVERIFY(rig.host->popup());
        QVERIFY(KeltoPlaces::closed().value().isEmpty());
    }

    void closingThePopupShowsTheNextAtOnce()
    {
        Rig rig;
        // The strip item s exists only so the test can confirm that closing a pop-up leaves the
        // strip widget untouched.
        rig.start({place("s", "top"), place("first", "popup"), place("second", "popup")});
        KeltoPlaceStrip *strip = rig.host->topStrip();
        // Close buttons are named kelto-place-close- followed by the item id.
        auto *close = rig.host->popup()->findChild<QToolButton *>("kelto-place-close-first");
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_COMPARE(itemIds(rig.host->popup()), QStringList({"second"}));
        // Counting KeltoPlacePopup children confirms the first pop-up was destroyed, not just
        // covered by the next.
        QCOMPARE(rig.host->findChildren<KeltoPlacePopup *>().size(), 1);
        QCOMPARE(rig.host->topStrip(), strip); // the strip was not rebuilt
        rig.host->popup()->findChild<QToolButton *>("kelto-place-close-second")->click();
        QTRY_VERIFY(!rig.host->popup());
        QCOMPARE(rig.host->findChildren<KeltoPlacePopup *>().size(), 0);
    }

    void popupStaysAboveStripsThatArriveLater()
    {
        Rig rig;
        // The cache holds a top item and the pop-up, so both exist before the reply; the reply's
        // different top item rebuilds the strip afterwards, and the new strip must still sit under
        // the pop-up layer.
        rig.app.caches.setText(
            "kelto.places.en",
            QString::fromUtf8(QJsonDocument(QJsonArray{place("a", "top"), place("p", "popup")})
                                  .toJson(QJsonDocument::Compact)));
        rig.start({place("b", "top"), place("p", "popup")});
        QTRY_COMPARE(itemIds(rig.host->topStrip()), QStringList({"b"}));
        const QPoint onStrip = rig.host->topStrip()->geometry().center();
        // childAt returns the topmost widget at the point, so hitting the pop-up or one of its
        // children proves the stacking order.
        QWidget *hit = rig.host->childAt(onStrip);
        QVERIFY(hit == rig.host->popup() || rig.host->popup()->isAncestorOf(hit));
    }

    void popupHoldsTheKeyboard()
    {
        Rig rig;
        // The test builds its own page with a text field and a window-wide Escape shortcut, so it
        // sets up rig.host by hand instead of calling start().
        QWidget *content = page();
        auto *field = new QLineEdit(content);
        field->setObjectName("page-field");
        bool windowKeyFired = false;
        auto *back = new QShortcut(QKeySequence(Qt::Key_Escape), content);
        back->setContext(Qt::WindowShortcut);
        QObject::connect(back, &QShortcut::activated, [&] { windowKeyFired = true; });
        rig.server.on(kPath, Answer::json(replyWith({place("p", "popup")})));
        rig.host = std::make_unique<KeltoPlacesHost>(content);
        rig.host->resize(800, 600);
        rig.host->show();
        // The field has focus before placements start, so the pop-up must take focus when it
        // appears and hand it back when it closes.
        field->setFocus();
        QVERIFY(startAndWait());
        QTRY_VERIFY(rig.host->popup());
        QVERIFY(QTest::qWaitForWindowActive(rig.host.get()));
        QTRY_VERIFY(!field->hasFocus());
        // Keys go to whatever has focus, so an empty field shows the pop-up kept them.
        QTest::keyClicks(QApplication::focusWidget(), "abc");
        QCOMPARE(field->text(), QString());
        // Escape closes the pop-up itself, not whatever the window would do with it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The flag staying false shows the pop-up consumed Escape before the window shortcut could
        // fire.
        QVERIFY(!windowKeyFired);
        QTRY_VERIFY(!rig.host->popup());
        QTRY_VERIFY(field->hasFocus());
    }

    // Closing one strip item removes only that item; closing the last one removes the strip widget
    // and the page grows back to the whole host.
    void closingAStripItemLeavesTheOthers()
    {
        Rig rig;
        rig.start({place("a", "top"), place("b", "top")});
        rig.host->topStrip()->findChild<QToolButton *>("kelto-place-close-a")->click();
        QTRY_COMPARE(itemIds(rig.host->topStrip()), QStringList({"b"}));
        rig.host->topStrip()->findChild<QToolButton *>("kelto-place-close-b")->click();
        QTRY_VERIFY(!rig.host->topStrip());
        QTRY_COMPARE(rig.host->content()->geometry(), rig.host->rect());
    }

    // Outside input: every type with fields of the wrong JSON types, and far too many items.
    // The page sits in the zoom view between the strips; what it opens must not be cut off by
    // the view: a long drop-down list and a menu are windows of their own above the strips.
    void dropDownsAndMenusOpenAboveTheStrips()
    {
        // The builder wraps content in the zoom view and returns the outer widget, which
        // qobject_cast confirms is a KeltoPlacesHost; Rig's start() and host are left unused here.
        Rig rig;
        rig.server.on(kPath, Answer::json(replyWith({place("t", "top"), place("b", "bottom")})));
        auto *content = new QWidget;
        auto *combo = new QComboBox(content);
        for (int i = 0; i < 17; ++i) {
            combo->addItem(QStringLiteral("Language %1").arg(i));
        }
        combo->setGeometry(20, 300, 200, 30);
        auto *menuButton = new QPushButton(QStringLiteral("Menu"), content);
        menuButton->setGeometry(300, 300, 100, 30);
        KeltoZoomState state;
        std::unique_ptr<QWidget> root(KeltoZoom::builder(state, content));
        root->resize(1280, 720);
        root->show();
        QVERIFY(startAndWait());
        auto *host = qobject_cast<KeltoPlacesHost *>(root.get());
        QVERIFY(host && host->topStrip() && host->bottomStrip());
        QVERIFY(QTest::qWaitForWindowExposed(root.get()));

        // The 17-entry list must open as a top-level window of its own rather than embedded
        // through a graphics proxy, where the zoom view would clip it.
        combo->showPopup();
        QWidget *list = combo->view()->window();
        QTRY_VERIFY(list->isVisible());
        QVERIFY(list != root.get());
        QVERIFY(!list->graphicsProxyWidget());
        // Placed at the combo box's place on the screen, through the zoom view's mapping.
        const QPoint comboOnScreen = combo->mapToGlobal(QPoint(0, 0));
        // Landing within 8 pixels of the combo's global left edge holds only if the zoom view's
        // mapping is applied to the list's position.
        QVERIFY(qAbs(list->geometry().left() - comboOnScreen.x()) <= 8);
        combo->hidePopup();

        QMenu menu(menuButton);
        for (int i = 0; i < 17; ++i) {
            menu.addAction(QStringLiteral("Language %1").arg(i));
        }
        menu.popup(menuButton->mapToGlobal(QPoint(0, menuButton->height())));
        QTRY_VERIFY(menu.isVisible());
        QVERIFY(menu.isWindow());
        QVERIFY(!menu.graphicsProxyWidget());
        // The strip's screen rectangle is built from its global origin and size so it can be
        // compared with the menu's screen geometry.
        const QRect stripOnScreen(host->bottomStrip()->mapToGlobal(QPoint(0, 0)),
                                  host->bottomStrip()->size());
        QVERIFY(menu.geometry().intersects(stripOnScreen)); // drawn over the foot strip
        menu.close();
    }

    // Nine types times eight odd values give 72 items cycling top, bottom and popup by n % 3, each
    // with every listed field set to the same odd value. Then 3,000 plain items alternate, even i
    // to the pop-up and odd i to the top. The top strip must stop at kMaxItems, only one pop-up
    // shows, and the bottom strip exists from the odd-valued items alone.
    void anyShapeShowsWhatItCan()
    {
        const QList<QJsonValue> odd = {
            QJsonValue(),      7, 1.5e300, true, QJsonArray{1, "x"}, QJsonObject{{"k", "v"}}, "",
            QString(5000, 'w')};
        const QStringList types = {"image",  "video", "countdown", "buttons", "cards",
                                   "slider", "quote", "plain",     "?"};
        const QStringList fields = {"id",      "title", "text",  "src",   "link",  "alt",
                                    "caption", "url",   "until", "after", "label", "items",
                                    "by",      "bg1",   "bg2",   "color"};
        QJsonArray items;
        int n = 0;
        for (const QString &type : types) {
            for (const QJsonValue &value : odd) {
                QJsonObject item{{"pos", n % 3 == 0 ? "top" : (n % 3 == 1 ? "bottom" : "popup")},
                                 {"type", type}};
                for (const QString &field : fields) {
                    item.insert(field, value);
                }
                // The nested list mixes the bare odd value with an object whose label, img and url
                // are odd too, covering card and button entries.
                item.insert("items", QJsonArray{value, QJsonObject{{"label", value},
                                                                   {"img", value},
                                                                   {"url", value}}});
                items.append(item);
                ++n;
            }
        }
        for (int i = 0; i < 3000; ++i) {
            items.append(place(QString::number(i), i % 2 ? "top" : "popup"));
        }
        Rig rig;
        rig.start(items);
        QVERIFY(rig.host->topStrip());
        QCOMPARE(rig.host->topStrip()->itemCount(), KeltoPlaceStrip::kMaxItems);
        QCOMPARE(itemIds(rig.host->popup()).size(), 1);
        QVERIFY(rig.host->bottomStrip());
    }
};

QTEST_MAIN(TestPlacesHost)
#include "test_places_host.moc"
