#include "app_fixture.h"
#include "coro_test.h"
#include "gallery_views.h"
#include "kit/accessibility.h"
#include "kit/focus_ring.h"
#include "kit/page_frame.h"
#include "kit/page_stack.h"
#include "kit/tab_chain.h"
#include "kit/theme.h"
#include "pages/home/screen.h"
#include "platform/i18n.h"
#include "platform/shared_task.h"
#include "root/hub_app.h"
#include "scripted_server.h"
#include "services/places.h"
#include "views/place_views.h"
#include "views/places_host.h"
#include "views/zoom.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QFocusFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using Answer = ScriptedServer::Answer;

namespace {

QString describe(const QWidget *widget)
{
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QLatin1String(widget->metaObject()->className()), widget->objectName(),
             widget->accessibleName());
}

// Something a person can act on with the mouse: it must be reachable with the keyboard too.
bool isInteractive(QAccessibleInterface *iface)
{
    switch (iface->role()) {
    case QAccessible::ScrollBar: // the scroll area it belongs to scrolls with the keyboard
        return false;
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
        return true;
    default:
        break;
    }
    if (QAccessibleActionInterface *actions = iface->actionInterface()) {
        const QStringList names = actions->actionNames();
        return names.contains(QAccessibleActionInterface::pressAction()) ||
               names.contains(QAccessibleActionInterface::toggleAction()) ||
               names.contains(QAccessibleActionInterface::showMenuAction());
    }
    return false;
}

// The group of exclusive choices a button belongs to (its group, or its parent for buttons
// that exclude their siblings), or null.
const QObject *choiceGroup(const QWidget *widget)
{
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    if (!button || !button->isCheckable()) {
        return nullptr;
    }
    if (button->group() && button->group()->exclusive()) {
        return button->group();
    }
    return button->autoExclusive() ? button->parent() : nullptr;
}

// What the walk through the accessible tree found in one window.
struct Walk
{
    QList<QWidget *> focusable;
    // Of a group of exclusive choices one is a Tab stop, and the arrows move among them.
    QHash<const QObject *, QList<QWidget *>> choices;
    QStringList faults;
};

void walk(QAccessibleInterface *iface, Walk &out, int depth = 0)
{
    if (!iface || depth > 80) {
        return;
    }
    const QAccessible::State state = iface->state();
    if (state.invisible) {
        return; // hidden pages, closed menus, decoration
    }
    auto *widget = qobject_cast<QWidget *>(iface->object());
    if (!widget) {
        return; // the entries of a list or a table are the view's own business
    }
    if (!state.disabled) {
        if (state.focusable) {
            if (iface->text(QAccessible::Name).trimmed().isEmpty()) {
                out.faults << describe(widget) + QStringLiteral(" takes the focus without a name");
            }
            // A widget that hands its focus on is reached through the one that takes it.
            const QObject *group = choiceGroup(widget);
            const bool groupSeen = group && out.choices.contains(group);
            if (group) {
                out.choices[group].append(widget);
            }
            if (!out.focusable.contains(widget) && !widget->focusProxy() && !groupSeen) {
                out.focusable.append(widget);
            }
        } else if (isInteractive(iface)) {
            out.faults << describe(widget) + QStringLiteral(" can be used but takes no focus");
        }
    }
    if (qobject_cast<QAbstractItemView *>(widget) || qobject_cast<QMenu *>(widget)) {
        return;
    }
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        auto *childWidget = child ? qobject_cast<QWidget *>(child->object()) : nullptr;
        if (childWidget && !childWidget->isWindow() &&
            child->parent()->object() != iface->object()) {
            out.faults << describe(widget) + QStringLiteral(": a child names another parent");
        }
        walk(child, out, depth + 1);
    }
}

// Presses Tab (or Shift+Tab) as many times as there are focusable widgets, starting from
// the first: every one must come up once, and the last press must come back to the start.
QStringList tabCycle(const Walk &walked, bool forward)
{
    const QList<QWidget *> &focusable = walked.focusable;
    const auto sameStop = [&walked](QWidget *a, QWidget *b) {
        const QObject *group = choiceGroup(a);
        return a == b || (group && walked.choices.value(group).contains(b));
    };
    QStringList faults;
    tabchain::focusStop(focusable.constFirst(), Qt::OtherFocusReason);
    if (tabchain::focused() != focusable.constFirst()) {
        return {QStringLiteral("the first focusable widget does not take the focus")};
    }
    QList<QWidget *> visited;
    for (qsizetype i = 0; i < focusable.size(); ++i) {
        QWidget *receiver = QApplication::focusWidget();
        if (forward) {
            QTest::keyClick(receiver, Qt::Key_Tab);
        } else {
            QTest::keyClick(receiver, Qt::Key_Backtab, Qt::ShiftModifier);
        }
        visited.append(tabchain::focused());
    }
    for (QWidget *widget : focusable) {
        if (std::none_of(visited.cbegin(), visited.cend(),
                         [&](QWidget *seen) { return sameStop(widget, seen); })) {
            faults << describe(widget) + QStringLiteral(" is never reached");
        }
    }
    if (!sameStop(focusable.constFirst(), visited.constLast())) {
        faults << QStringLiteral("the cycle does not come back to the start");
    }
    if (!faults.isEmpty()) {
        QStringList order;
        for (QWidget *widget : visited) {
            order << (widget ? describe(widget) : QStringLiteral("nothing"));
        }
        faults << QStringLiteral("visited: ") + order.join(QStringLiteral(", "));
    }
    return faults;
}

void showActive(QWidget *window)
{
    if (!window->isVisible()) {
        if (!window->size().isValid() || window->width() < 200) {
            window->resize(900, 700);
        }
        window->show();
    }
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

QJsonObject place(const QString &id, const QString &pos, const QJsonArray &buttons)
{
    return {{"id", id}, {"pos", pos}, {"type", "buttons"}, {"items", buttons}};
}

QJsonObject button(const QString &label)
{
    return {{"label", label}, {"url", "https://example.com/" + label}};
}

// A window around a widget, as the program's window holds the app's root.
class Frame final : public QWidget
{
    Q_OBJECT
public:
    explicit Frame(QWidget *child)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(child);
    }
};

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        accessibility::install();
        applyHudTheme(buildHudTheme(HudBrightness::Dark));
    }
    void init()
    {
        KeltoPlaces::resetForTest();
        m_app = std::make_unique<AppFixture>();
    }
    void cleanup()
    {
        m_app.reset();
        KeltoPlaces::resetForTest();
    }

    // The whole tree of every page and dialog: names, keyboard reach, one Tab cycle each way.
    // A new page is one more view in the gallery's table (or, for the root, one row here).
    void everyViewIsUsableWithTheKeyboard_data()
    {
        QTest::addColumn<QString>("view");
        for (const GalleryView &view : galleryViews()) {
            QTest::newRow(qPrintable(view.name)) << view.name;
        }
        QTest::newRow("app root") << QStringLiteral("app root");
    }
    void everyViewIsUsableWithTheKeyboard()
    {
        QFETCH(QString, view);
        QWidget *window = nullptr;
        if (view == QLatin1String("app root")) {
            auto *root = new HubApp;
            window = new Frame(root);
            auto *home = qobject_cast<HubScreen *>(root->pages()->top());
            QTRY_VERIFY(home && home->state().installed().has_value());
        } else {
            for (const GalleryView &entry : galleryViews()) {
                if (entry.name == view) {
                    window = entry.build();
                }
            }
        }
        QVERIFY(window);
        const std::unique_ptr<QWidget> owner(window);
        showActive(window);

        Walk found;
        walk(QAccessible::queryAccessibleInterface(window), found);
        QVERIFY2(found.faults.isEmpty(), qPrintable(found.faults.join(QLatin1Char('\n'))));
        if (found.focusable.isEmpty()) {
            return;
        }
        QStringList faults = tabCycle(found, true);
        faults += tabCycle(found, false);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));

        if (auto *dialog = qobject_cast<QDialog *>(window)) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTRY_VERIFY(!dialog->isVisible());
        }
    }

    void windowIsAFrameNamedByTheTitleInTheLanguage()
    {
        Frame frame(new HubApp);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&frame);
        QCOMPARE(iface->role(), QAccessible::Window);
        QCOMPARE(iface->text(QAccessible::Name), t(QStringLiteral("NUVORA Hub")));
        // A container made before it is placed is a window only until then.
        auto *inner = new Frame(new QWidget);
        inner->setAccessibleName(QStringLiteral("Inner"));
        QAccessibleInterface *innerIface = QAccessible::queryAccessibleInterface(inner);
        QCOMPARE(innerIface->role(), QAccessible::Window);
        frame.layout()->addWidget(inner);
        QCOMPARE(innerIface->role(), QAccessible::Client);
        // Every language change names the window again.
        frame.setWindowTitle(QStringLiteral("stale"));
        setLang(QStringLiteral("hi"));
        QCOMPARE(iface->text(QAccessible::Name), t(QStringLiteral("NUVORA Hub")));
        setLang(QStringLiteral("en"));
    }

    // The page inside the zoom view is the view's child, a pane named by its title; the view
    // is a container that never claims the focus.
    void pagesAreChildrenOfTheirView()
    {
        auto *page = new PageFrame([] { return QStringLiteral("Orders"); });
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        auto *press = new QPushButton(QStringLiteral("Press"));
        column->addWidget(press);
        page->setBody(body);
        KeltoZoomState state;
        auto *stack = new PageStack(page);
        Frame frame(new KeltoZoom(state, stack));
        showActive(&frame);

        QAccessibleInterface *view =
            QAccessible::queryAccessibleInterface(frame.findChild<KeltoZoom *>());
        QAccessibleInterface *inner = QAccessible::queryAccessibleInterface(stack);
        QVERIFY(view->indexOfChild(inner) >= 0);
        QCOMPARE(inner->parent(), view);
        QAccessibleInterface *pane = QAccessible::queryAccessibleInterface(page);
        QCOMPARE(pane->role(), QAccessible::Pane);
        QCOMPARE(pane->text(QAccessible::Name), QStringLiteral("Orders"));

        tabchain::focusStop(press, Qt::TabFocusReason);
        QVERIFY(press->hasFocus());
        QVERIFY(!view->state().focused);
        QVERIFY(!view->state().focusable);
        QCOMPARE(view->focusChild(), QAccessible::queryAccessibleInterface(press));
        // Magnified, the reset badge is a Tab stop after the page, named by what it says.
        KeltoZoom *zoom = frame.findChild<KeltoZoom *>();
        zoom->zoomBy(2.0);
        QTRY_VERIFY(zoom->resetBadge()->isVisible());
        QCOMPARE(tabchain::stops(zoom), QList<QWidget *>({press, zoom->resetBadge()}));
        QCOMPARE(QAccessible::queryAccessibleInterface(zoom->resetBadge())->text(QAccessible::Name),
                 ZoomResetBadge::textFor(2.0));
        // The embedded window is no window of the application's own.
        QAccessibleInterface *app = QAccessible::queryAccessibleInterface(qApp);
        QCOMPARE(app->indexOfChild(inner), -1);
        QVERIFY(app->indexOfChild(QAccessible::queryAccessibleInterface(&frame)) >= 0);
    }

    void menuButtonOpensItsMenu_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("show menu") << QAccessibleActionInterface::showMenuAction();
        QTest::newRow("press") << QAccessibleActionInterface::pressAction();
    }
    void menuButtonOpensItsMenu()
    {
        QFETCH(QString, action);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *language = new QToolButton;
        language->setText(QStringLiteral("EN"));
        language->setAccessibleName(QStringLiteral("Language"));
        language->setToolTip(QStringLiteral("Language"));
        language->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(language);
        menu->addAction(QStringLiteral("English"));
        language->setMenu(menu);
        column->addWidget(language);
        showActive(&window);

        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(language);
        QCOMPARE(iface->role(), QAccessible::ButtonMenu);
        QVERIFY(iface->state().hasPopup);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Language"));
        QCOMPARE(iface->text(QAccessible::Description), QString()); // not the name again
        QVERIFY(iface->actionInterface()->actionNames().contains(action));
        // The menu runs its own loop while it is open: look at it from there, then close it.
        bool expanded = false;
        connect(menu, &QMenu::aboutToShow, menu, [&] {
            QTimer::singleShot(0, menu, [&] {
                expanded = iface->state().expanded;
                menu->close();
            });
        });
        iface->actionInterface()->doAction(action);
        QTRY_VERIFY(expanded);
    }

    // The home page's language button, through the same interface.
    void homeLanguageButtonIsAMenuButton()
    {
        auto *root = new HubApp;
        Frame frame(root);
        showActive(&frame);
        auto *language = root->pages()->findChild<QToolButton *>(QStringLiteral("hub-language"));
        QVERIFY(language && language->menu());
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(language);
        QCOMPARE(iface->role(), QAccessible::ButtonMenu);
        bool shown = false;
        QMenu *menu = language->menu();
        connect(menu, &QMenu::aboutToShow, menu, [&] {
            QTimer::singleShot(0, menu, [&] {
                shown = menu->isVisible();
                menu->close();
            });
        });
        iface->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(shown);
    }

    void headingsAndDecorationReadWithoutEmoji()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *title = new QLabel(QStringLiteral("🌐 General purpose apps"));
        accessibility::markHeading(title);
        auto *emoji = new QLabel(QStringLiteral("💬"));
        accessibility::markDecorative(emoji);
        column->addWidget(title);
        column->addWidget(emoji);
        showActive(&window);
        QAccessibleInterface *heading = QAccessible::queryAccessibleInterface(title);
        QCOMPARE(heading->role(), QAccessible::Heading);
        QCOMPARE(heading->text(QAccessible::Name), QStringLiteral("General purpose apps"));
        QVERIFY(QAccessible::queryAccessibleInterface(emoji)->state().invisible);
        QCOMPARE(title->text(), QStringLiteral("🌐 General purpose apps")); // still on screen
        QCOMPARE(accessibility::withoutEmoji(QStringLiteral("👨‍👩‍👧 Family ₹ 90°")),
                 QStringLiteral("Family ₹ 90°"));
    }

    // Strips and page in reading order, wrapping; the pop-up keeps Tab to itself until Escape
    // closes it, and the focus goes back where it was.
    void tabGoesRoundStripsAndPageAndThePopupHoldsIt()
    {
        ScriptedServer server;
        QVERIFY(server.listen());
        m_app->useServer(server.baseUrl());
        const QJsonArray items = {place("t", "top", {button("Top")}),
                                  place("b", "bottom", {button("Bottom")}),
                                  place("p", "popup", {button("One"), button("Two")})};
        server.on(QStringLiteral("/api/v1/apps/placements"),
                  Answer::json(QJsonDocument(QJsonObject{{"ok", true}, {"items", items}})
                                   .toJson(QJsonDocument::Compact)));
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        auto *first = new QPushButton(QStringLiteral("First"));
        auto *second = new QPushButton(QStringLiteral("Second"));
        column->addWidget(first);
        column->addWidget(second);
        KeltoZoomState state;
        auto *zoom = new KeltoZoom(state, new PageStack(page));
        Frame frame(new KeltoPlacesHost(zoom));
        auto *host = frame.findChild<KeltoPlacesHost *>();
        frame.resize(900, 700);
        showActive(&frame);
        tabchain::focusStop(second, Qt::OtherFocusReason);
        QVERIFY(coro_test::waitFor(SharedTask<void>::awaitFuture(KeltoPlaces::start())));
        QTRY_VERIFY(host->popup() && host->popup()->isVisible());

        // The pop-up took the focus: its first button, then round its own controls only.
        const QStringList popupNames = {"One", "Two", QStringLiteral("Close")};
        QStringList seen;
        for (int i = 0; i < 4; ++i) {
            seen << QAccessible::queryAccessibleInterface(tabchain::focused())
                        ->text(QAccessible::Name);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(seen, popupNames + QStringList{"One"});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!host->popup());
        QTRY_COMPARE(tabchain::focused(), second);

        // Reading order: top strip, page, bottom strip, and round again.
        tabchain::focusStop(first, Qt::OtherFocusReason);
        seen.clear();
        for (int i = 0; i < 9; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QAccessible::queryAccessibleInterface(tabchain::focused())
                        ->text(QAccessible::Name);
        }
        QCOMPARE(seen, QStringList({"Second", "Bottom", QStringLiteral("Close"), "Top",
                                    QStringLiteral("Close"), "First", "Second", "Bottom",
                                    QStringLiteral("Close")}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(tabchain::focused()->accessibleName(), QStringLiteral("Bottom"));
    }

    // Every focused control shows the ring, a page's inside the zoom view too; fields and
    // cards have their own.
    void focusedControlShowsTheRing()
    {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        auto *press = new QPushButton(QStringLiteral("Press"));
        auto *tool = new QToolButton;
        tool->setText(QStringLiteral("Tool"));
        tool->setFocusPolicy(Qt::StrongFocus);
        auto *field = new QLineEdit;
        column->addWidget(press);
        column->addWidget(tool);
        column->addWidget(field);
        KeltoZoomState state;
        Frame frame(new KeltoZoom(state, new PageStack(page)));
        frame.resize(400, 300);
        showActive(&frame);
        for (QWidget *control : {static_cast<QWidget *>(press), static_cast<QWidget *>(tool)}) {
            tabchain::focusStop(control, Qt::TabFocusReason);
            QTRY_COMPARE(focusring::ringedWidget(), control);
            auto *ring = control->parentWidget()->findChild<QFocusFrame *>();
            QVERIFY(ring && ring->isVisible());
            QVERIFY(ring->geometry().contains(control->geometry()));
        }
        tabchain::focusStop(field, Qt::TabFocusReason);
        QTRY_COMPARE(focusring::ringedWidget(), nullptr);
    }

    // The page's scrolling area is as tall as its content, or as the window when that is less.
    void scrollAreaFollowsItsContent_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("short page") << 2;
        QTest::newRow("long page") << 40;
    }
    void scrollAreaFollowsItsContent()
    {
        QFETCH(int, rows);
        PageFrame page([] { return QStringLiteral("Page"); });
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        QWidget *last = nullptr;
        for (int i = 0; i < rows; ++i) {
            auto *label =
                new QLabel(QStringLiteral("Row %1 with words that wrap when narrow").arg(i));
            label->setWordWrap(true);
            column->addWidget(label);
            last = label;
        }
        page.setBody(body);
        page.resize(600, 500);
        showActive(&page);
        QScrollArea *area = page.scrollArea();
        const int content = last->geometry().bottom() + column->contentsMargins().bottom() + 1;
        QCOMPARE(body->height(), std::max(content, area->viewport()->height()));
    }

    // The home page on a wide window: its sections reflow into two columns, and the page
    // ends where its last view does.
    void homePageEndsWithItsContent()
    {
        auto *root = new HubApp;
        Frame frame(root);
        frame.resize(1280, 720);
        showActive(&frame);
        auto *home = qobject_cast<HubScreen *>(root->pages()->top());
        QTRY_VERIFY(home && home->state().installed().has_value());
        auto *area = root->pages()->findChild<QScrollArea *>(QStringLiteral("page-scroll"));
        QVERIFY(area && area->widget());
        QWidget *body = area->widget();
        QTRY_VERIFY(body->height() > area->viewport()->height()); // a page that scrolls
        int bottom = 0;
        const QList<QWidget *> views = body->findChildren<QWidget *>();
        for (QWidget *view : views) {
            if (view->isVisible() && view->findChildren<QWidget *>().isEmpty()) {
                bottom = std::max(bottom, view->mapTo(body, QPoint(0, view->height())).y());
            }
        }
        QVERIFY2(
            body->height() <= bottom + 48,
            qPrintable(
                QStringLiteral("%1 tall, content ends at %2").arg(body->height()).arg(bottom)));
    }

private:
    std::unique_ptr<AppFixture> m_app;
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
