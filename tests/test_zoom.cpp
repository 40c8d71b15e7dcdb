/*
 * Drives a KeltoZoom view through its state object and through wheel, pinch, key and mouse input,
 * then checks the magnification it ends with. ZoomedPage builds a page holding a button and a
 * field inside a PageStack. It hands the stack and a KeltoZoomState to a KeltoZoom and shows it at
 * 600 × 400. Every test except the last builds its own ZoomedPage, so no zoom carries over between
 * them. The last test builds a whole HubApp under an AppFixture to check a language switch and a
 * fresh start.
 */
#include "app_fixture.h"
#include "kit/page_stack.h"
#include "kit/theme.h"
#include "platform/i18n.h"
#include "root/hub_app.h"
#include "views/zoom.h"

#include <QGraphicsProxyWidget>
#include <QLineEdit>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
// A page with a button and a field, held by a zoom view of 600 × 400.
struct ZoomedPage
{
    ZoomedPage()
    {
        // The page is complete, with both widgets in its column, before the PageStack receives it.
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        button = new QPushButton(QStringLiteral("Press"));
        field = new QLineEdit;
        column->addWidget(button);
        column->addWidget(field);
        // The stretch keeps the button and the field at the top, which leaves empty page area
        // below them for the drag test to press on.
        column->addStretch(1);
        stack = new PageStack(page);
        zoom = std::make_unique<KeltoZoom>(state, stack);
        zoom->resize(600, 400);
        zoom->show();
    }

    // Where a point of the page is on the view's viewport now.
    QPoint onView(QWidget *widget, QPoint local) const
    {
        // The point is first mapped into the stack's coordinates, then through the proxy into the
        // scene, then out through the view's current transform, so the result follows any zoom and
        // pan in force.
        const QPoint inPage = widget->mapTo(stack, local);
        return zoom->mapFromScene(zoom->proxy()->mapToScene(QPointF(inPage)));
    }

    // The default point is the viewport centre of a 600 × 400 view, and a delta of 120 is one
    // wheel notch.
    void wheel(int delta, Qt::KeyboardModifiers modifiers, QPoint at = QPoint(300, 200))
    {
        // The global position comes from the same viewport point so both positions agree; the
        // pixel delta is empty and only the vertical angle delta is set.
        QWheelEvent event(at, zoom->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(zoom->viewport(), &event);
    }

    // Declared before zoom, so it is constructed first and destroyed last, after the view it was
    // given.
    KeltoZoomState state;
    PageStack *stack = nullptr;
    QPushButton *button = nullptr;
    QLineEdit *field = nullptr;
    std::unique_ptr<KeltoZoom> zoom;
};
} // namespace

class TestZoom : public QObject
{
    Q_OBJECT
private slots:
    // The dark theme is applied once, before any test, so every view is styled as in the app.
    void initTestCase() { applyHudTheme(buildHudTheme(HudBrightness::Dark)); }

    // From these rows, the state keeps a new scale only when it moves by about 0.01 or more from
    // the last kept one: 2.5 then 2.505 stays at 2.5, while 2.5 then 2.52 becomes 2.52. The badge
    // shows only above 1.01, and its text is the rounded percentage followed by the 100% target.
    void badgeFollowsTheMagnification_data()
    {
        QTest::addColumn<QList<double>>("steps");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("tracked");
        QTest::newRow("1.005: below the step, nothing shows")
            << QList<double>{1.005} << false << QString() << 1.0;
        QTest::newRow("1.02") << QList<double>{1.02} << true << QStringLiteral("102%  →  100%")
                              << 1.02;
        QTest::newRow("2.5") << QList<double>{2.5} << true << QStringLiteral("250%  →  100%")
                             << 2.5;
        // 1.125 is 112.5%, which is shown as 113%.
        QTest::newRow("half rounds away from zero")
            << QList<double>{1.125} << true << QStringLiteral("113%  →  100%") << 1.125;
        QTest::newRow("a change of 0.005 does not rebuild")
            << QList<double>{2.5, 2.505} << true << QStringLiteral("250%  →  100%") << 2.5;
        QTest::newRow("a change of 0.02 does")
            << QList<double>{2.5, 2.52} << true << QStringLiteral("252%  →  100%") << 2.52;
        QTest::newRow("back under 1.01") << QList<double>{2.0, 1.0} << false << QString() << 1.0;
    }
    void badgeFollowsTheMagnification()
    {
        QFETCH(QList<double>, steps);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        QFETCH(double, tracked);
        ZoomedPage z;
        for (const double s : steps) {
            z.state.setController(QTransform::fromScale(s, s));
        }
        // QCOMPARE on doubles compares fuzzily, so 1.02 matches the stored value.
        QCOMPARE(z.state.scale(), tracked);
        auto *badge = z.zoom->findChild<ZoomResetBadge *>(QStringLiteral("kelto-zoom-reset"));
        QVERIFY(badge);
        QCOMPARE(badge->isVisible(), shown);
        // Panning is expected on exactly when the badge shows, so both checks use the same column.
        QCOMPARE(z.zoom->panning(), shown);
        if (shown) {
            QCOMPARE(badge->text(), text);
            // 6 below the top, 10 from the right edge, drawn at the window's own scale.
            QCOMPARE(badge->parentWidget(), z.zoom.get());
        }
    }

    // A click on the badge must clear the whole controller, translation included, and return the
    // view's transform to identity.
    void tapOnTheBadgeResets()
    {
        ZoomedPage z;
        z.state.setController(QTransform::fromScale(2.5, 2.5));
        ZoomResetBadge *badge = z.zoom->resetBadge();
        QVERIFY(badge->isVisible());
        QTest::mouseClick(badge, Qt::LeftButton, {}, badge->rect().center());
        QCOMPARE(z.state.controller(), QTransform());
        QCOMPARE(z.state.scale(), 1.0);
        QVERIFY(!badge->isVisible());
        QVERIFY(!z.zoom->panning());
        QCOMPARE(z.zoom->transform().m11(), 1.0);
    }

    // Both the state's scale and the view's m11 are checked. The later steps show that the view
    // clamps a controller set outside 1 to 4 when it displays it.
    void scaleStaysWithinOneAndFour()
    {
        ZoomedPage z;
        for (int i = 0; i < 20; ++i) {
            z.wheel(120, Qt::ControlModifier);
        }
        QCOMPARE(z.state.scale(), 4.0);
        QCOMPARE(z.zoom->transform().m11(), 4.0);
        for (int i = 0; i < 30; ++i) {
            z.wheel(-120, Qt::ControlModifier);
        }
        QCOMPARE(z.state.scale(), 1.0);
        QCOMPARE(z.zoom->transform().m11(), 1.0);
        // A controller set beyond the limits is shown within them.
        z.state.setController(QTransform::fromScale(9, 9));
        QCOMPARE(z.zoom->transform().m11(), 4.0);
        z.state.setController(QTransform::fromScale(0.3, 0.3));
        QCOMPARE(z.zoom->transform().m11(), 1.0);
    }

    void touchpadPinchZooms()
    {
        ZoomedPage z;
        const QPointF at(300, 200);
        // The gesture uses the same viewport point for its local and scene positions and is sent
        // straight to the viewport.
        const auto pinch = [&](qreal value) {
            QNativeGestureEvent event(Qt::ZoomNativeGesture,
                                      QPointingDevice::primaryPointingDevice(), 2, at, at,
                                      z.zoom->viewport()->mapToGlobal(at), value, QPointF());
            QApplication::sendEvent(z.zoom->viewport(), &event);
        };
        // From 1.0, a value of 0.5 gives 1.5, and −0.5 then brings the scale back to 1.0.
        pinch(0.5);
        QCOMPARE(z.state.scale(), 1.5);
        pinch(-0.5);
        QCOMPARE(z.state.scale(), 1.0);
    }

    // Without Ctrl, a wheel turn must leave the scale unchanged.
    void wheelWithoutControlDoesNotZoom()
    {
        ZoomedPage z;
        z.wheel(120, Qt::NoModifier);
        QCOMPARE(z.state.scale(), 1.0);
    }

    // The window is active and the field focused before any key is sent. This proves the view
    // takes Ctrl+=, Ctrl+- and Ctrl+0 even while a line edit has focus. One Ctrl+= raises the
    // scale by more than 0.2, and one Ctrl+- after it returns exactly to 1.0.
    void keyboardZoomsWhileTheFocusIsInThePage()
    {
        ZoomedPage z;
        QVERIFY(QTest::qWaitForWindowActive(z.zoom.get()));
        z.field->setFocus();
        QTRY_VERIFY(z.field->hasFocus());
        QTest::keyClick(z.zoom.get(), Qt::Key_Equal, Qt::ControlModifier);
        QVERIFY(z.state.scale() > 1.2);
        QTest::keyClick(z.zoom.get(), Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(z.state.scale(), 1.0);
        QTest::keyClick(z.zoom.get(), Qt::Key_Equal, Qt::ControlModifier);
        QTest::keyClick(z.zoom.get(), Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(z.state.scale(), 1.0);
        // None of it was typed into the field.
        QCOMPARE(z.field->text(), QString());
    }

    // Two notches (delta 240) must leave the scene point under the pointer within 1.5 pixels of
    // where it was, so the zoom is anchored at the pointer.
    void zoomKeepsThePointUnderTheWheel()
    {
        ZoomedPage z;
        const QPoint at(450, 300);
        const QPointF before = z.zoom->mapToScene(at);
        z.wheel(240, Qt::ControlModifier, at);
        QVERIFY(z.state.scale() > 1.3);
        const QPointF after = z.zoom->mapToScene(at);
        QVERIFY(qAbs(before.x() - after.x()) < 1.5 && qAbs(before.y() - after.y()) < 1.5);
    }

    void clicksAndTypingReachThePageAt250()
    {
        ZoomedPage z;
        QVERIFY(QTest::qWaitForWindowActive(z.zoom.get()));
        // The translation keeps the button and the field inside the 600 × 400 viewport at 2.5.
        // Each target is checked to be in view before it is clicked, so a bad mapping fails here
        // rather than as a missed click.
        z.state.setController(QTransform(2.5, 0, 0, 2.5, -400, -20));
        QCOMPARE(z.zoom->transform().m11(), 2.5);
        QSignalSpy clicked(z.button, &QPushButton::clicked);

        const QPoint onButton = z.onView(z.button, z.button->rect().center());
        QVERIFY(z.zoom->viewport()->rect().contains(onButton));
        QTest::mouseClick(z.zoom->viewport(), Qt::LeftButton, {}, onButton);
        QCOMPARE(clicked.count(), 1);

        const QPoint onField = z.onView(z.field, z.field->rect().center());
        QVERIFY(z.zoom->viewport()->rect().contains(onField));
        QTest::mouseClick(z.zoom->viewport(), Qt::LeftButton, {}, onField);
        QTRY_VERIFY(z.field->hasFocus());
        // The keys go to the view, not to the field, so this checks that the view passes typing on
        // to the focused page widget.
        QTest::keyClicks(z.zoom.get(), QStringLiteral("asha"));
        QCOMPARE(z.field->text(), QStringLiteral("asha"));
        // Clicks and typing did not move the magnification.
        QCOMPARE(z.state.scale(), 2.5);
    }

    // Before any zoom, a drag must leave the controller untouched. At scale 2, the same drag of
    // (−120, −80) viewport pixels moves the controller's translation by exactly that amount.
    void dragPansOnlyWhileZoomed()
    {
        ZoomedPage z;
        QVERIFY(QTest::qWaitForWindowExposed(z.zoom.get()));
        const QPoint from(300, 350); // empty page area below the field
        const auto drag = [&] {
            QTest::mousePress(z.zoom->viewport(), Qt::LeftButton, {}, from);
            QTest::mouseMove(z.zoom->viewport(), from + QPoint(-60, -40));
            QTest::mouseMove(z.zoom->viewport(), from + QPoint(-120, -80));
            QTest::mouseRelease(z.zoom->viewport(), Qt::LeftButton, {}, from + QPoint(-120, -80));
        };
        drag();
        QCOMPARE(z.state.controller(), QTransform());

        z.state.setController(QTransform::fromScale(2, 2));
        drag();
        // The page follows the pointer up and to the left.
        QCOMPARE(z.state.controller().dx(), -120.0);
        QCOMPARE(z.state.controller().dy(), -80.0);
        QCOMPARE(z.state.scale(), 2.0);
    }

    // The test waits for the pushed line edit to get focus before sending Escape, so the key goes
    // through the view as it would in use.
    void magnificationSurvivesPageChanges()
    {
        ZoomedPage z;
        z.state.setController(QTransform::fromScale(2.5, 2.5));
        QVERIFY(QTest::qWaitForWindowActive(z.zoom.get()));
        auto *page = new QLineEdit;
        z.stack->push(page);
        QTRY_VERIFY(page->hasFocus());
        QCOMPARE(z.zoom->transform().m11(), 2.5);
        // The back key reaches the page stack through the view.
        QTest::keyClick(z.zoom.get(), Qt::Key_Escape);
        // A count of 1 means the pushed page was popped and only the first page remains.
        QCOMPARE(z.stack->count(), 1);
        QCOMPARE(z.zoom->transform().m11(), 2.5);
        QVERIFY(z.zoom->resetBadge()->isVisible());
    }

    // The stack takes the viewport's unmagnified size, both at first and after the view is
    // resized.
    void pageIsLaidOutAtTheViewSize()
    {
        ZoomedPage z;
        z.state.setController(QTransform::fromScale(3, 3));
        QCOMPARE(z.stack->size(), z.zoom->viewport()->size());
        z.zoom->resize(700, 500);
        QCOMPARE(z.stack->size(), z.zoom->viewport()->size());
    }

    // The first HubApp is destroyed at the end of the inner block, before a second one is built.
    // The second must start at 1.0, so one app's magnification does not reach the next.
    void magnificationSurvivesLanguageSwitchAndStartsAt100()
    {
        AppFixture app;
        {
            HubApp root;
            root.resize(1280, 720);
            root.show();
            QCOMPARE(root.zoomState().scale(), 1.0);
            root.zoom()->zoomBy(2.5);
            QCOMPARE(root.zoomState().scale(), 2.5);
            KeltoZoom *before = root.zoom();

            // After the switch the badge text is unchanged, since the percentage and the arrow
            // need no translation.
            setLang(QStringLiteral("hi"));
            QCOMPARE(root.zoom(), before); // retranslated in place, not built again
            QCOMPARE(root.zoom()->transform().m11(), 2.5);
            QVERIFY(root.zoom()->resetBadge()->isVisible());
            QCOMPARE(root.zoom()->resetBadge()->text(), QStringLiteral("250%  →  100%"));
        }
        HubApp next;
        QCOMPARE(next.zoomState().scale(), 1.0);
        QCOMPARE(next.zoom()->transform().m11(), 1.0);
    }
};

// QTEST_MAIN creates the application object that the widget tests need and runs each private slot
// as a test.
QTEST_MAIN(TestZoom)
#include "test_zoom.moc"
