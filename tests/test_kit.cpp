// The page kit: page state, loader view, awaitable dialogs, form kit, clickable card and the
// JSON table model.

#include "app_fixture.h"
#include "coro_test.h"
#include "kit/clickable_card.h"
#include "kit/dialogs.h"
#include "kit/empty_state.h"
#include "kit/expandable_block.h"
#include "kit/form_kit.h"
#include "kit/hud_button.h"
#include "kit/hud_paint.h"
#include "kit/json_table_model.h"
#include "kit/labels.h"
#include "kit/loader_view.h"
#include "kit/long_press.h"
#include "kit/progress_ring.h"
#include "kit/text_scale.h"
#include "kit/theme.h"
#include "platform/i18n.h"
#include "views/zoom.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyleHints>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

namespace {

// Opens when the test says so; a read waits on it.
class Gate final : public QObject
{
    Q_OBJECT
public:
    // Each emit resumes every read that is waiting on this gate at that moment; a read that starts
    // after an open waits for the next one, so tests call open() once for each read they let
    // through.
    void open() { emit opened(); }
signals:
    void opened();
};

// A page's state whose reads wait for the gate and then end as the test scripted.
class ScriptedState final : public PageState
{
public:
    // Each read that gets past its gate takes the front entry. For example, {Failed, Ready} makes
    // the first read fail and the second one ready.
    QList<PageStatus> outcomes; // one per read; Failed when none is left
    // Counted before the read waits on its gate, so a test can see that a read started while that
    // read is still pending.
    int reads = 0;
    // Never reset here. While it is set, every read that gets past the gate throws instead of
    // taking an outcome.
    bool throwNext = false;
    // The default gate. It is a member, so it is destroyed with the state.
    Gate gate;
    // A gate outside the state, which outlives it; set when a read resumed after the state went.
    Gate *outerGate = nullptr;
    // Points at the test's own flag. Only a read that resumes after the state was deleted sets it
    // to true.
    bool *resumedAfterGone = nullptr;

protected:
    // Each read counts itself and waits for a gate. It then either bails out (state deleted),
    // throws, or ends in the next scripted status. Every reload the tests ask for that starts a
    // read arrives here.
    QCoro::Task<> load() override
    {
        ++reads;
        // The QPointer lives in the coroutine frame and becomes null if the state is deleted while
        // the read waits. It is the only way back to `this` that can still be checked after
        // resuming.
        QPointer<ScriptedState> self(this);
        // Copied into the frame before waiting, because the member cannot be read once the state
        // has been deleted.
        bool *resumed = resumedAfterGone;
        // Uses the outer gate when one is set. The member gate dies with the state, so a read of a
        // deleted state could never be resumed through it.
        co_await qCoro(outerGate ? outerGate : &gate, &Gate::opened);
        // The state was deleted during the wait. The read returns without reading or writing any
        // member.
        if (!self) {
            if (resumed) {
                *resumed = true;
            }
            co_return;
        }
        // Lets an exception escape load() so the test can check how PageState copes with a read
        // that throws.
        if (throwNext) {
            throw std::runtime_error("read failed");
        }
        // An empty list yields Failed. This keeps an unexpected extra read visible as a failure
        // rather than a crash.
        const PageStatus next = outcomes.isEmpty() ? PageStatus::Failed : outcomes.takeFirst();
        switch (next) {
        case PageStatus::Ready:
            setReady();
            break;
        case PageStatus::Empty:
            setEmpty();
            break;
        case PageStatus::Failed:
            setFailed(QStringLiteral("Could not reach the server."));
            break;
        // The read ends with the status still Loading; the tests expect PageState to turn this
        // into Failed with its generic error.
        case PageStatus::Loading:
            break; // forgets to end
        }
    }
};

// Returns the first visible page among the ring's parent, the error view's parent, the empty view
// and the content. Null entries are skipped, and null is returned if none of them is visible.
QWidget *shownPage(LoaderView &view)
{
    for (QWidget *page : {view.ring()->parentWidget(), view.errorView()->parentWidget(),
                          static_cast<QWidget *>(view.emptyView()), view.content()}) {
        if (page && page->isVisible()) {
            return page;
        }
    }
    return nullptr;
}

} // namespace

// Covers the kit's widgets and helpers through real widgets, key and mouse events, and scripted
// reads and dialog answers.
class TestKit : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before all slots. Later pixel checks compare against hud::palette().accent, so
    // they depend on this dark theme being in force.
    void initTestCase() { applyHudTheme(buildHudTheme(HudBrightness::Dark)); }

    // Layouts ask a wrapped label for its height at the same widths again and again: it lays
    // its text out once per width, and anew for whatever else changes the height.
    void wrappedLabelLaysOutOncePerWidth_data()
    {
        // Each row names one change that makes the text taller at width 60, so the cached height
        // must be dropped.
        QTest::addColumn<QString>("change");
        QTest::newRow("longer text") << "text";
        QTest::newRow("larger font") << "font";
        QTest::newRow("wider margins") << "margins";
        QTest::newRow("indent") << "indent";
    }

    // Trace: the first query at width 60 and the first at width 400 lay out once each, giving 2.
    // The repeats hit the cache and the count stays 2. After the change, only width 60 is asked
    // again, giving 3.
    void wrappedLabelLaysOutOncePerWidth()
    {
        QFETCH(QString, change);
        WrappedLabel label(QStringLiteral("a few words that wrap onto more lines"));
        // The layout counter is static across all labels, so only the difference from this
        // starting value is compared.
        const int before = WrappedLabel::layoutsForTest();
        const int narrow = label.heightForWidth(60);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(label.heightForWidth(60), narrow);
            label.heightForWidth(400);
        }
        QCOMPARE(WrappedLabel::layoutsForTest() - before, 2);

        if (change == QLatin1String("text")) {
            label.setText(label.text().repeated(3));
        } else if (change == QLatin1String("font")) {
            QFont font = label.font();
            // pixelSize() is -1 when the font was set in points; in that case 30 px is used, which
            // is larger than any usual default.
            font.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() * 2 : 30);
            label.setFont(font);
        } else if (change == QLatin1String("margins")) {
            label.setContentsMargins(0, 20, 0, 20);
        } else {
            label.setIndent(40);
        }
        // Height must grow, which proves the width-60 height was laid out anew rather than served
        // from the cache.
        QVERIFY2(label.heightForWidth(60) > narrow, qPrintable(change));
        QCOMPARE(WrappedLabel::layoutsForTest() - before, 3);
    }

    void loaderRendersEachStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("loading") << int(PageStatus::Loading);
        QTest::newRow("failed") << int(PageStatus::Failed);
        QTest::newRow("empty") << int(PageStatus::Empty);
        QTest::newRow("ready") << int(PageStatus::Ready);
    }
    // Sets each status directly on a plain PageState, with no read, and checks that only the
    // matching view shows.
    void loaderRendersEachStatus()
    {
        QFETCH(int, status);
        AppFixture app;
        PageState state;
        auto *content = new QLabel(QStringLiteral("the data"));
        LoaderView view(&state, content);
        view.setEmptyText(QStringLiteral("inbox"), QStringLiteral("No orders yet."));
        view.resize(400, 300);
        view.show();
        switch (PageStatus(status)) {
        case PageStatus::Loading:
            state.setLoading();
            break;
        case PageStatus::Failed:
            state.setFailed(QStringLiteral("Could not reach the server."));
            break;
        case PageStatus::Empty:
            state.setEmpty();
            break;
        case PageStatus::Ready:
            state.setReady();
            break;
        }
        // The cast is needed because the data column holds ints. The view's reported status must
        // match what was set.
        QCOMPARE(int(view.shownStatus()), status);
        QWidget *shown = shownPage(view);
        QVERIFY(shown);
        // Each of the next checks ties one widget to one status. The reload button is the
        // exception: it is disabled only while loading.
        QCOMPARE(view.ring()->isVisible(), PageStatus(status) == PageStatus::Loading);
        QCOMPARE(view.ring()->isSpinning(), PageStatus(status) == PageStatus::Loading);
        QCOMPARE(view.retryButton()->isVisible(), PageStatus(status) == PageStatus::Failed);
        QCOMPARE(view.emptyView()->isVisible(), PageStatus(status) == PageStatus::Empty);
        QCOMPARE(content->isVisible(), PageStatus(status) == PageStatus::Ready);
        QCOMPARE(view.reloadButton()->isEnabled(), PageStatus(status) != PageStatus::Loading);
        if (PageStatus(status) == PageStatus::Failed) {
            QCOMPARE(view.errorView()->messageView()->text(),
                     QStringLiteral("Could not reach the server."));
            QCOMPARE(view.retryButton()->accessibleName(), QStringLiteral("Try again"));
        }
        if (PageStatus(status) == PageStatus::Empty) {
            QCOMPARE(view.emptyView()->messageView()->text(), QStringLiteral("No orders yet."));
        }
    }

    // A page whose content is there at once makes none of the other states' views; the error
    // view, made when a read first fails, takes its Tab place right after the reload button.
    void loaderMakesStateViewsWhenFirstShown()
    {
        // The state is Ready before the view exists, so the view never needs a ring or an empty
        // view when it is first shown.
        AppFixture app;
        PageState state;
        state.setReady();
        auto *content = new QLineEdit;
        LoaderView view(&state, content);
        view.show();
        QVERIFY(view.findChildren<EmptyState *>().isEmpty());
        QVERIFY(view.findChildren<ProgressRing *>().isEmpty());

        // The first failure creates exactly one EmptyState child, the error view, and makes its
        // retry button visible.
        state.setFailed(QStringLiteral("Could not reach the server."));
        QCOMPARE(view.findChildren<EmptyState *>().size(), 1);
        QVERIFY(view.retryButton()->isVisible());
        QCOMPARE(view.errorView()->messageView()->text(),
                 QStringLiteral("Could not reach the server."));
        // The new error view's button is placed right after the reload button in the focus chain,
        // not at the end where a late child would fall.
        QCOMPARE(view.reloadButton()->nextInFocusChain(), view.retryButton());
        // No ring was ever made, because the status never passed through Loading.
        QVERIFY(view.findChildren<ProgressRing *>().isEmpty());
    }

    void tryAgainReadsAgain()
    {
        AppFixture app;
        ScriptedState state;
        state.outcomes = {PageStatus::Failed, PageStatus::Ready};
        auto *content = new QLabel(QStringLiteral("the data"));
        LoaderView view(&state, content);
        view.show();
        // The read stops at the gate, so the status is already Loading when reload() returns.
        state.reload();
        QCOMPARE(view.shownStatus(), PageStatus::Loading);
        // Lets read 1 through; it takes Failed from the outcomes.
        state.gate.open();
        QTRY_COMPARE(view.shownStatus(), PageStatus::Failed);
        QCOMPARE(state.reads, 1);

        // The press starts one read; the ring shows until it ends.
        QTest::mouseClick(view.retryButton(), Qt::LeftButton);
        QCOMPARE(view.shownStatus(), PageStatus::Loading);
        QVERIFY(view.ring()->isVisible());
        // The click starts read 2 synchronously, before its gate opens.
        QCOMPARE(state.reads, 2);
        state.gate.open();
        QTRY_COMPARE(view.shownStatus(), PageStatus::Ready);
        QVERIFY(content->isVisible());
        // Still 2: reaching Ready starts no further read.
        QCOMPARE(state.reads, 2);
    }

    // What a read brings may be out of date when a reload was asked meanwhile (an action
    // changed the data): it reads once more when it ends, however many times it was asked.
    void aReloadAskedDuringAReadReadsOnceMore_data()
    {
        // Trace: 0 extra asks gives 1 read; 1 ask gives 2; 3 asks also give 2, because asks made
        // during a read fold into a single follow-up read.
        QTest::addColumn<int>("asks");
        QTest::addColumn<int>("reads");
        QTest::newRow("none") << 0 << 1;
        QTest::newRow("one") << 1 << 2;
        QTest::newRow("three") << 3 << 2;
    }
    void aReloadAskedDuringAReadReadsOnceMore()
    {
        QFETCH(int, asks);
        QFETCH(int, reads);
        AppFixture app;
        ScriptedState state;
        state.outcomes = {PageStatus::Ready, PageStatus::Ready};
        // Starts read 1, which waits at the gate. The reloads below are asked while it is pending
        // and start nothing yet, as reads staying 1 shows.
        state.reload();
        for (int i = 0; i < asks; ++i) {
            state.reload();
        }
        QCOMPARE(state.reads, 1);
        // Ends read 1. Any pending ask then starts read 2, which waits at the same gate, so the
        // status goes back to Loading until the gate opens again.
        state.gate.open();
        QTRY_COMPARE(state.reads, reads);
        if (reads > 1) {
            QCOMPARE(state.status(), PageStatus::Loading);
            state.gate.open();
        }
        QTRY_COMPARE(state.status(), PageStatus::Ready);
        // After the last read ends, nothing is left reading.
        QVERIFY(!state.isReading());
        QCOMPARE(state.reads, reads);
    }

    void reloadButtonAndF5ReadAgain()
    {
        AppFixture app;
        ScriptedState state;
        state.outcomes = {PageStatus::Ready, PageStatus::Empty, PageStatus::Ready};
        LoaderView view(&state, new QLabel(QStringLiteral("data")));
        view.show();
        // The window must be active so the F5 key event below reaches the view.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        state.reload();
        state.gate.open();
        QTRY_COMPARE(view.shownStatus(), PageStatus::Ready);

        // The click starts read 2 at once; the gate then lets it end Empty.
        QTest::mouseClick(view.reloadButton(), Qt::LeftButton);
        QCOMPARE(state.reads, 2);
        state.gate.open();
        QTRY_COMPARE(view.shownStatus(), PageStatus::Empty);

        // F5 sent to the view starts read 3 and shows Loading again.
        QTest::keyClick(&view, Qt::Key_F5);
        QCOMPARE(state.reads, 3);
        QCOMPARE(view.shownStatus(), PageStatus::Loading);
        state.gate.open();
        QTRY_COMPARE(view.shownStatus(), PageStatus::Ready);
    }

    // A spinning ring wakes nobody up while it cannot be seen: its page under another, its
    // window hidden or minimised, also through the zoom view's proxy.
    void ringTurnsOnlyWhileSeen_data()
    {
        QTest::addColumn<QString>("hiding");
        QTest::addColumn<bool>("zoomed");
        for (const bool zoomed : {false, true}) {
            const char *where = zoomed ? ", inside the zoom view" : "";
            for (const char *hiding : {"page under another", "window minimised", "ring hidden"}) {
                QTest::addRow("%s%s", hiding, where) << QString::fromLatin1(hiding) << zoomed;
            }
        }
    }
    // The ring sits on a page in a stack, optionally wrapped in KeltoZoom. Each way of hiding it
    // must stop the spinning, and undoing it must restart the spinning.
    void ringTurnsOnlyWhileSeen()
    {
        QFETCH(QString, hiding);
        QFETCH(bool, zoomed);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *pages = new QStackedWidget;
        auto *page = new QWidget;
        auto *ring = new ProgressRing(36, page);
        auto *other = new QWidget;
        pages->addWidget(page);
        pages->addWidget(other);
        KeltoZoomState zoomState;
        // The cast gives both branches of the conditional the common type QWidget*.
        column->addWidget(zoomed ? static_cast<QWidget *>(new KeltoZoom(zoomState, pages)) : pages);
        // A ring that was never shown does not spin.
        QVERIFY(!ring->isSpinning());
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Spinning starts once the window is exposed, which may take a pass of the event loop,
        // hence QTRY.
        QTRY_VERIFY(ring->isSpinning());
        // Applies or undoes the hiding chosen by the row: another stack page, a minimised window,
        // or the ring's own visibility.
        const auto hide = [&](bool hidden) {
            if (hiding == u"page under another") {
                pages->setCurrentWidget(hidden ? other : page);
            } else if (hiding == u"window minimised") {
                hidden ? window.showMinimized() : window.showNormal();
            } else {
                ring->setVisible(!hidden);
            }
        };
        hide(true);
        // Checked at once, without waiting: hiding must stop the ring synchronously.
        QVERIFY(!ring->isSpinning());
        hide(false);
        QTRY_VERIFY(ring->isSpinning());
    }

    // A glow is the same all along each edge and the same on every side, at every
    // magnification: its pieces meet without a seam and are drawn at their place.
    void shadowIsEvenAlongItsEdges_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::newRow("normal size") << 1.0;
        QTest::newRow("twice") << 2.0;
        QTest::newRow("four times") << 4.0;
    }
    // Paints one glow around a 300-by-300 box at 50,50 and samples alpha along all four edges at
    // 1x, 2x and 4x device scale.
    void shadowIsEvenAlongItsEdges()
    {
        QFETCH(qreal, scale);
        const int side = 400;
        // The image is 400 logical pixels scaled to device pixels, for example 800 by 800 at 2x,
        // and starts fully transparent.
        QImage image(QSize(side, side) * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.scale(scale, scale);
            paintShadow(painter, QRectF(50, 50, 300, 300), 16, HudShadow{QColor(0, 200, 255), 18});
        }
        // Takes logical coordinates and reads the device pixel under them.
        const auto alphaAt = [&](qreal x, qreal y) {
            return qAlpha(image.pixel(int(x * scale), int(y * scale)));
        };
        // Along the straight part of each edge (past the corners' reach), a few pixels outside
        // the box; the far edges at the mirrored pixel.
        const int near = int(44 * scale);
        const int far = image.width() - 1 - near;
        // The reference is the middle of the top edge. Requiring more than 20 keeps the
        // comparisons from passing between two empty pixels.
        const int top = qAlpha(image.pixel(int(200 * scale), near));
        QVERIFY(top > 20);
        // Walks logical 100 to 300 in device steps on all four sides; every sample must be within
        // 1 of the reference.
        for (int along = int(100 * scale); along <= int(300 * scale); ++along) {
            const QString where = QString::number(along);
            QVERIFY2(qAbs(qAlpha(image.pixel(along, near)) - top) <= 1, qPrintable(where));
            QVERIFY2(qAbs(qAlpha(image.pixel(along, far)) - top) <= 1, qPrintable(where));
            QVERIFY2(qAbs(qAlpha(image.pixel(near, along)) - top) <= 1, qPrintable(where));
            QVERIFY2(qAbs(qAlpha(image.pixel(far, along)) - top) <= 1, qPrintable(where));
        }
        // Inside, the glow is full; far out, nothing.
        QVERIFY(alphaAt(200, 200) >= 250);
        QCOMPARE(alphaAt(2, 2), 0);
    }

    // F5 pressed in a field next to the loader, with both inside KeltoZoom, must still reach the
    // loader and start a read.
    void f5ReachesALoaderInsideTheZoomView()
    {
        AppFixture app;
        ScriptedState state;
        state.outcomes = {PageStatus::Ready, PageStatus::Ready};
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *page = new QWidget;
        auto *pageColumn = new QVBoxLayout(page);
        auto *field = new QLineEdit;
        pageColumn->addWidget(field);
        pageColumn->addWidget(new LoaderView(&state, new QLabel(QStringLiteral("data"))));
        KeltoZoomState zoomState;
        column->addWidget(new KeltoZoom(zoomState, page));
        window.resize(500, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        state.reload();
        state.gate.open();
        QTRY_COMPARE(state.status(), PageStatus::Ready);
        field->setFocus();
        // The key goes to whatever holds focus, the line edit here, not to the loader itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QCOMPARE(state.reads, 2);
        // No read is left waiting when the state goes (the sanitized run reports its frame).
        state.gate.open();
        QTRY_VERIFY(!state.isReading());
    }

    void aReadThatThrowsOrNeverEndsShowsTheError_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::newRow("throws") << true;
        QTest::newRow("ends still loading") << false;
    }
    void aReadThatThrowsOrNeverEndsShowsTheError()
    {
        QFETCH(bool, throws);
        AppFixture app;
        ScriptedState state;
        // With throwNext set, the outcome is never taken. Otherwise the Loading outcome makes the
        // read end without setting any status.
        state.throwNext = throws;
        state.outcomes = {PageStatus::Loading};
        LoaderView view(&state);
        state.reload();
        state.gate.open();
        QTRY_COMPARE(view.shownStatus(), PageStatus::Failed);
        // In both cases the error shown is PageState's generic message, since no scripted message
        // was set.
        QCOMPARE(state.errorText(), PageState::genericError());
        QVERIFY(!state.isReading());
    }

    // The page closes while its read waits (with one more read asked): the read resumes later,
    // finds the state gone and touches nothing of it, and no further read starts.
    void aStateGoneDuringItsReadIsLeftAlone()
    {
        AppFixture app;
        Gate outside;
        bool resumed = false;
        // Made on the heap so it can be deleted while its read is suspended.
        auto *state = new ScriptedState;
        state->outerGate = &outside;
        state->resumedAfterGone = &resumed;
        state->outcomes = {PageStatus::Ready};
        // The first reload starts a read waiting on the outside gate; the second is asked during
        // it and is left pending.
        state->reload();
        state->reload();
        delete state;
        // Resumes the suspended read. Its QPointer is now null, so it only sets the flag and
        // returns.
        outside.open();
        // Runs queued events so any follow-up work queued for the deleted state would run here.
        QCoreApplication::processEvents();
        QVERIFY(resumed);
    }

    void loaderRetranslatesInPlace()
    {
        AppFixture app;
        // Installs a Hindi catalog mapping the English source strings; the loader is expected to
        // look them up again on LanguageChange.
        setCatalogForTest({{QStringLiteral("hi"),
                            {{QStringLiteral("Try again"), QStringLiteral("फिर से कोशिश करें")},
                             {QStringLiteral("Could not reach the server."),
                              QStringLiteral("सर्वर तक नहीं पहुँच सके।")}}}});
        PageState state;
        LoaderView view(&state);
        // The failure message is given in English source text. The translated text after the
        // language event shows the view re-translates the message, not just its own labels.
        state.setFailed(QStringLiteral("Could not reach the server."));
        appLang().set(QStringLiteral("hi"));
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&view, &change);
        QCOMPARE(view.retryButton()->accessibleName(), QStringLiteral("फिर से कोशिश करें"));
        QCOMPARE(view.errorView()->messageView()->text(), QStringLiteral("सर्वर तक नहीं पहुँच सके।"));
        // Switching back restores English; the language is reset so later slots see English
        // strings.
        appLang().set(QStringLiteral("en"));
        QCoreApplication::sendEvent(&view, &change);
        QCOMPARE(view.retryButton()->accessibleName(), QStringLiteral("Try again"));
    }

    // ---- form kit

    void busySubmitIgnoresASecondPress()
    {
        // Checks that a busy submit button swallows mouse, Space and Enter presses while still
        // keeping focusability.
        AppFixture app;
        HudForm form;
        QLineEdit *name = form.addLineEdit(QStringLiteral("name"), QStringLiteral("Name"));
        BusyButton *submit = form.setSubmit(QStringLiteral("Save & connect all"));
        int sent = 0;
        // Counts submissions and marks the form busy, as a page would when its work begins.
        connect(&form, &HudForm::submitted, &form, [&] {
            ++sent;
            form.setBusy(true); // the page starts its work
        });
        // Spies on the button's own clicked signal, separately from the form's submitted signal.
        QSignalSpy pressed(submit, &QPushButton::clicked);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::mouseClick(submit, Qt::LeftButton);
        QCOMPARE(sent, 1);
        QVERIFY(submit->isBusy());

        // Mouse, Space on the button and Enter in a field all do nothing while busy.
        QTest::mouseClick(submit, Qt::LeftButton);
        submit->setFocus();
        QTest::keyClick(submit, Qt::Key_Space);
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(sent, 1);
        QCOMPARE(pressed.count(), 1); // the button itself took no press
        QVERIFY(submit->isEnabled()); // and keeps its place in the Tab order

        // Clearing busy makes the same press submit again.
        form.setBusy(false);
        QTest::mouseClick(submit, Qt::LeftButton);
        QCOMPARE(sent, 2);
    }

    // Return in a line edit submits the form. Return in a plain-text note inserts a line break
    // instead, and Enter on another button presses only that button.
    void enterSubmitsButNotInAButtonOrAText()
    {
        AppFixture app;
        HudForm form;
        QLineEdit *user = form.addLineEdit(QStringLiteral("user"), QStringLiteral("User name"));
        auto *note = new QPlainTextEdit;
        form.addRow(QStringLiteral("note"), QStringLiteral("Note"), note);
        auto *dob = hud::outlinedButton(QStringLiteral("Date of birth"));
        form.addRow(QStringLiteral("dob"), QStringLiteral("Date of birth"), dob);
        form.setSubmit(QStringLiteral("Sign in"));
        int sent = 0;
        int dobPresses = 0;
        connect(&form, &HudForm::submitted, &form, [&] { ++sent; });
        connect(dob, &QPushButton::clicked, &form, [&] { ++dobPresses; });
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        user->setFocus();
        QTest::keyClicks(user, QStringLiteral("asha"));
        // Return in a single-line field submits.
        QTest::keyClick(user, Qt::Key_Return);
        QCOMPARE(sent, 1);
        note->setFocus();
        // The note receives a line break and the form does not submit.
        QTest::keyClick(note, Qt::Key_Return);
        QCOMPARE(sent, 1);
        QCOMPARE(note->toPlainText(), QStringLiteral("\n"));
        dob->setFocus();
        // Enter on a focused button clicks it rather than submitting the form.
        QTest::keyClick(dob, Qt::Key_Enter);
        QCOMPARE(sent, 1);
        QCOMPARE(dobPresses, 1);
    }

    // Tab order follows the order rows were added, then the submit button, then extra buttons,
    // whatever the order the widgets were made in.
    void tabFollowsTheRowsThenTheButtons()
    {
        AppFixture app;
        HudForm form;
        // Rows added in this order, though the widgets were made in another.
        auto *third = new QLineEdit;
        auto *first = new QLineEdit;
        form.addRow(QStringLiteral("mobile"), QStringLiteral("Mobile"), first);
        // The row's key becomes the field's objectName, which is what the loop below compares
        // against.
        form.addLineEdit(QStringLiteral("name"), QStringLiteral("Name"));
        form.addRow(QStringLiteral("business"), QStringLiteral("Business"), third);
        form.setSubmit(QStringLiteral("Save"));
        auto *other = hud::textButton(QStringLiteral("Clear"));
        form.addButton(other);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        first->setFocus();
        const QStringList expected = {QStringLiteral("name"), QStringLiteral("business"),
                                      QStringLiteral("form-submit")};
        // Starting in "mobile", each Tab must land on the next row's field, then on the submit
        // button named "form-submit".
        for (const QString &name : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), name);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), other);
    }

    // Field names and accessible names come from a row's key and label. The label, the accessible
    // name and the shown error all follow a language change.
    void rowsAreNamedAndRetranslated()
    {
        AppFixture app;
        setCatalogForTest({{QStringLiteral("hi"),
                            {{QStringLiteral("Mobile"), QStringLiteral("मोबाइल")},
                             {QStringLiteral("Wrong code."), QStringLiteral("गलत कोड।")}}}});
        HudForm form;
        QLineEdit *mobile = form.addLineEdit(QStringLiteral("mobile"), QStringLiteral("Mobile"));
        QCOMPARE(mobile->objectName(), QStringLiteral("mobile"));
        QCOMPARE(mobile->accessibleName(), QStringLiteral("Mobile"));
        // The error line stays hidden until an error is set.
        QVERIFY(form.errorLine()->isHidden());
        form.setError(QStringLiteral("Wrong code."));
        QVERIFY(!form.errorLine()->isHidden());

        appLang().set(QStringLiteral("hi"));
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&form, &change);
        QCOMPARE(mobile->accessibleName(), QStringLiteral("मोबाइल"));
        QCOMPARE(form.labelOf(QStringLiteral("mobile"))->text(), QStringLiteral("मोबाइल"));
        QCOMPARE(form.errorLine()->text(), QStringLiteral("गलत कोड।"));
        // An empty error hides the line again.
        form.setError({});
        QVERIFY(form.errorLine()->isHidden());
    }

    // ---- clickable card

    void cardClicksWithMouseAndKeys_data()
    {
        QTest::addColumn<int>("key"); // 0: the mouse
        QTest::newRow("mouse") << 0;
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    // One accepted input makes exactly one click. The second input in each branch, a right click
    // or the A key, must not add another.
    void cardClicksWithMouseAndKeys()
    {
        QFETCH(int, key);
        ClickableCard card;
        card.setAccessibleName(QStringLiteral("Ledger"));
        card.resize(190, 120);
        card.show();
        QVERIFY(QTest::qWaitForWindowActive(&card));
        QSignalSpy clicked(&card, &ClickableCard::clicked);
        if (key == 0) {
            QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(20, 20));
            QTest::mouseClick(&card, Qt::RightButton, {}, QPoint(20, 20));
        } else {
            card.setFocus();
            QTest::keyClick(&card, Qt::Key(key));
            QTest::keyClick(&card, Qt::Key_A);
        }
        QCOMPARE(clicked.count(), 1);

        // A card that is not clickable loses its focus and ignores the left click, so the count
        // stays 1.
        card.setClickable(false);
        QCOMPARE(card.focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(clicked.count(), 1);
    }

    // ---- buttons and the Enter key

    void enterPressesAFocusedButton_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("clicks");
        QTest::newRow("tool button, Return") << "tool" << int(Qt::Key_Return) << true;
        QTest::newRow("tool button, Enter") << "tool" << int(Qt::Key_Enter) << true;
        QTest::newRow("push button, Return") << "push" << int(Qt::Key_Return) << true;
        QTest::newRow("busy button") << "busy" << int(Qt::Key_Return) << false;
        QTest::newRow("other key") << "tool" << int(Qt::Key_A) << false;
    }
    // Sends one key to a focused button of the given kind; Return or Enter must click it unless it
    // is busy or the key is another one.
    void enterPressesAFocusedButton()
    {
        QFETCH(QString, kind);
        QFETCH(int, key);
        QFETCH(bool, clicks);
        QWidget page;
        QAbstractButton *button = nullptr;
        if (kind == u"tool") {
            button = new QToolButton(&page);
        } else if (kind == u"push") {
            // HudButton stands for the push-button rows.
            button = new HudButton(QStringLiteral("Save"), hud::ButtonKind::Filled, {}, &page);
        } else {
            auto *busy = new BusyButton(QStringLiteral("Save"), hud::ButtonKind::Filled, {}, &page);
            // A busy button must ignore Return, so its row expects no click.
            busy->setBusy(true);
            button = busy;
        }
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        button->setFocus();
        QTest::keyClick(button, Qt::Key(key));
        QCOMPARE(clicked.count(), clicks ? 1 : 0);
    }

    // A child covers the whole card with its own background. The focus ring must still be drawn on
    // top when the card takes keyboard focus.
    void cardShowsItsFocusRingOverItsChildren()
    {
        QWidget window;
        auto *before = new QLineEdit(&window);
        auto *card = new ClickableCard(&window);
        card->setGeometry(10, 40, 190, 120);
        // A child that covers the whole card, as a picture does.
        auto *cover = new QWidget(card);
        // Filling its background means the child would hide anything the card paints underneath
        // it.
        cover->setAutoFillBackground(true);
        cover->setGeometry(card->rect());
        window.resize(260, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        QVERIFY(!card->focusRingShown());
        // Tab from the line edit moves focus to the card, and the ring appears.
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(card->hasFocus());
        QVERIFY(card->focusRingShown());
        const QImage image = card->grab().toImage();
        // Pixel (95, 0) is the middle of the 190-px top edge and must carry the accent colour. The
        // centre at (95, 60) must not, so the ring is an outline.
        QCOMPARE(image.pixelColor(95, 0), hud::palette().accent); // the top edge, mid-way
        QVERIFY(image.pixelColor(95, 60) != hud::palette().accent);
        // Losing focus takes the ring away.
        before->setFocus();
        QVERIFY(!card->focusRingShown());
    }

    // ---- JSON table model

    void modelHoldsTwoThousandRowsSoundly()
    {
        // Checks the model's structure under QAbstractItemModelTester, its handling of bad rows,
        // and that a view formats only the rows it shows.
        AppFixture app;
        int formatted = 0;
        // Two columns: "user" with no formatter, and "paid" right-aligned, formatted with a rupee
        // sign by a function that counts its calls.
        JsonTableModel model({{QStringLiteral("user"), QStringLiteral("User name"), {}},
                              {QStringLiteral("paid"), QStringLiteral("Amount"),
                               [&formatted](const QJsonValue &value, const QJsonObject &) {
                                   ++formatted;
                                   return QStringLiteral("₹") + QString::number(value.toDouble());
                               },
                               Qt::AlignRight | Qt::AlignVCenter}});
        // The tester watches the model's signals and reports broken model rules as QtTest
        // failures.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QJsonArray rows;
        for (int i = 0; i < 2000; ++i) {
            rows.append(QJsonObject{{QStringLiteral("user"), QStringLiteral("user%1").arg(i)},
                                    {QStringLiteral("paid"), i * 1.5}});
        }
        // Inserted at index 5, the string moves user5 to index 6. The array then holds 2002
        // entries, and a row count of 2001 shows the non-object is dropped, putting user5 back at
        // row 5.
        rows.insert(5, QStringLiteral("not an object"));
        rows.append(QJsonObject{{QStringLiteral("paid"), 2}}); // no user
        model.setRows(rows);
        QCOMPARE(model.rowCount(), 2001);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.index(5, 0).data().toString(), QStringLiteral("user5"));
        // Row 3 pays 3 * 1.5 = 4.5, formatted as "₹4.5".
        QCOMPARE(model.index(3, 1).data().toString(), QStringLiteral("₹4.5"));
        // Row 2000 is the appended object without "user"; a missing key gives an empty string.
        QCOMPARE(model.index(2000, 0).data().toString(), QString()); // missing: blank, not "null"
        // RowRole returns the whole row as its JSON object.
        QCOMPARE(model.index(7, 0).data(JsonTableModel::RowRole).toJsonObject().value("user"),
                 QJsonValue(QStringLiteral("user7")));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Amount"));

        // A view asks only for what it shows, so 2,000 rows cost one screen.
        formatted = 0;
        QTableView *view = hud::jsonTableView(&model, QStringLiteral("Orders"));
        view->resize(500, 400);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QVERIFY(formatted > 0);
        // Only visible rows are formatted, far fewer than 2001.
        QVERIFY2(formatted < 200, qPrintable(QString::number(formatted)));
        view->scrollToBottom();
        QCoreApplication::processEvents();
        // A point near the viewport's bottom lies on a row past 1900, so the view really reached
        // the end.
        QVERIFY(view->indexAt(QPoint(5, view->viewport()->height() - 5)).row() > 1900);
        // Scrolling to the bottom formats only the rows shown there, keeping the total under 400.
        QVERIFY(formatted < 400);
        delete view;

        // An empty array leaves the model with no rows.
        model.setRows(QJsonArray{});
        QCOMPARE(model.rowCount(), 0);
    }

    void modelHeadersFollowTheLanguage()
    {
        AppFixture app;
        setCatalogForTest(
            {{QStringLiteral("hi"), {{QStringLiteral("Status"), QStringLiteral("स्थिति")}}}});
        JsonTableModel model({{QStringLiteral("status"), QStringLiteral("Status"), {}}});
        // Counts headerDataChanged emissions, which a view needs in order to repaint its header.
        QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Status"));
        appLang().set(QStringLiteral("hi"));
        // One language change emits exactly one header change.
        QCOMPARE(headers.count(), 1);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("स्थिति"));
    }

    // ---- dialogs

    void confirmAnsweredNoSendsNothing()
    {
        AppFixture app;
        QWidget page;
        int sent = 0;
        // The queued answer is consumed by the next dialog instead of it being shown.
        dialogs::answerNextForTest(dialogs::Answer::no());
        // Counts only confirmations answered yes.
        const auto ask = [&]() -> QCoro::Task<> {
            if (co_await dialogs::confirm(&page, QStringLiteral("Stop this now?"),
                                          QStringLiteral("It ends at once."))) {
                ++sent;
            }
        };
        QVERIFY(coro_test::waitFor(ask()));
        QCOMPARE(sent, 0);
        // The title and body are recorded even when the answer was queued.
        QCOMPARE(dialogs::lastShownForTest().title, QStringLiteral("Stop this now?"));
        QCOMPARE(dialogs::lastShownForTest().body, QStringLiteral("It ends at once."));

        dialogs::answerNextForTest(dialogs::Answer::yes());
        QVERIFY(coro_test::waitFor(ask()));
        QCOMPARE(sent, 1);
        // Both queued answers have been used up.
        QCOMPARE(dialogs::pendingAnswersForTest(), 0);
    }

    void confirmWithTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Enter: yes") << int(Qt::Key_Return) << true;
        QTest::newRow("Escape: no") << int(Qt::Key_Escape) << false;
    }
    void confirmWithTheKeyboard()
    {
        QFETCH(int, key);
        QFETCH(bool, answer);
        AppFixture app;
        QWidget window;
        window.show();
        // No queued answer: a real dialog waits for the keys.
        QTimer::singleShot(0, [key] {
            // This runs from the event loop after confirm has opened its modal dialog, so the
            // dialog is the active modal widget.
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            // The yes button has the default label "Yes, do it".
            QCOMPARE(dialog->findChild<HudButton *>(QStringLiteral("dialog-yes"))->text(),
                     QStringLiteral("Yes, do it"));
            // Return answers yes, Escape answers no.
            QTest::keyClick(dialog, Qt::Key(key));
        });
        const bool got = coro_test::waitFor(
            dialogs::confirm(&window, QStringLiteral("Sure?"), QStringLiteral("It goes.")));
        QCOMPARE(got, answer);
    }

    void askTextGivesWhatWasTyped()
    {
        AppFixture app;
        dialogs::answerNextForTest(dialogs::Answer::typed(QStringLiteral("  renewed  ")));
        auto got = coro_test::waitFor(
            dialogs::askText(nullptr, QStringLiteral("Note"), QStringLiteral("Why?")));
        // The typed text comes back unchanged, spaces included.
        QCOMPARE(got, std::optional<QString>(QStringLiteral("  renewed  ")));

        dialogs::answerNextForTest(dialogs::Answer::no());
        // Answering no gives an empty optional even when an initial text was given.
        got = coro_test::waitFor(
            dialogs::askText(nullptr, QStringLiteral("Note"), {}, QStringLiteral("kept")));
        QVERIFY(!got);

        dialogs::answerNextForTest(dialogs::Answer::yes());
        // A plain yes with nothing typed gives back the initial text.
        got = coro_test::waitFor(
            dialogs::askText(nullptr, QStringLiteral("Note"), {}, QStringLiteral("kept")));
        QCOMPARE(got, std::optional<QString>(QStringLiteral("kept")));
    }

    // A note is typed over several lines: Enter starts a line, Ctrl+Enter answers yes, Escape
    // answers nothing.
    void askLinesWithTheKeyboard_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<std::optional<QString>>("got");
        QTest::newRow("Ctrl+Enter") << false << std::optional<QString>(QStringLiteral("a\nb"));
        QTest::newRow("Escape") << true << std::optional<QString>();
    }
    void askLinesWithTheKeyboard()
    {
        QFETCH(bool, escape);
        QFETCH(std::optional<QString>, got);
        AppFixture app;
        QWidget window;
        window.show();
        QTimer::singleShot(0, [escape] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            auto *field = dialog->findChild<QPlainTextEdit *>(QStringLiteral("dialog-field"));
            // The multi-line field has focus at once, and the prompt argument becomes its
            // placeholder.
            QCOMPARE(dialog->focusWidget(), field);
            QCOMPARE(field->placeholderText(), QStringLiteral("Your note"));
            QTest::keyClicks(field, QStringLiteral("a"));
            // A plain Return inside the field starts a new line, giving "a\nb".
            QTest::keyClick(field, Qt::Key_Return);
            QTest::keyClicks(field, QStringLiteral("b"));
            // Ctrl+Return answers with the text, while Escape cancels.
            QTest::keyClick(field, escape ? Qt::Key_Escape : Qt::Key_Return,
                            escape ? Qt::NoModifier : Qt::ControlModifier);
        });
        const auto typed = coro_test::waitFor(
            dialogs::askLines(&window, QStringLiteral("Approve"), QStringLiteral("Your note")));
        QCOMPARE(typed, got);
        QCOMPARE(dialogs::lastShownForTest().kind, QStringLiteral("askLines"));
    }

    // The fields take the asking page's text size, the first one the focus; Tab walks them and
    // Enter answers with everything typed.
    void askFieldsWithTheKeyboard()
    {
        AppFixture app;
        QWidget window;
        window.show();
        QTimer::singleShot(0, [] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("dialog-field-name"));
            auto *label = dialog->findChild<QLabel *>(QStringLiteral("dialog-label-name"));
            QCOMPARE(dialog->focusWidget(), name);
            // The label's pixel size is its base size times the 1.7 factor given to askFields,
            // rounded; a base of 14 px gives qRound(23.8) = 24.
            QCOMPARE(label->font().pixelSize(),
                     qRound(textScale::baseFont(label).pixelSize() * 1.7));
            QTest::keyClicks(name, QStringLiteral("Asha"));
            QTest::keyClick(name, Qt::Key_Tab);
            // After Tab, focus is on the phone field.
            QTest::keyClicks(dialog->focusWidget(), QStringLiteral("98765"));
            // Return in the last field answers with both values.
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        });
        QList<dialogs::Field> fields;
        fields.append({QStringLiteral("name"), QStringLiteral("Name")});
        fields.append({QStringLiteral("phone"), QStringLiteral("Phone")});
        const auto typed = coro_test::waitFor(dialogs::askFields(&window, QStringLiteral("Add"),
                                                                 fields, &t, QStringLiteral("Save"),
                                                                 QStringLiteral("Cancel"), 1.7));
        QVERIFY(typed);
        // The answer maps each field's key to its typed text.
        QCOMPARE(typed->value(QStringLiteral("name")), QStringLiteral("Asha"));
        QCOMPARE(typed->value(QStringLiteral("phone")), QStringLiteral("98765"));
    }

    // Only a press held in place counts; the keyboard reaches the same from the view itself.
    void longPress_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("held");
        QTest::newRow("held") << "hold" << true;
        QTest::newRow("clicked") << "click" << false;
        QTest::newRow("dragged away") << "drag" << false;
        QTest::newRow("menu key") << "menu" << true;
        QTest::newRow("Enter") << "enter" << true;
        QTest::newRow("Enter in a child") << "child" << false;
    }
    // A long press counts only when held in place past the hold interval. The context-menu key and
    // Return on the view count too, but Return in a child does not.
    void longPress()
    {
        QFETCH(QString, how);
        QFETCH(bool, held);
        // A 30 ms interval lets a hold fire quickly. The value is set back at the end of the slot.
        QGuiApplication::styleHints()->setMousePressAndHoldInterval(30);
        QWidget view;
        auto *child = new QPushButton(QStringLiteral("Inside"), &view);
        view.resize(200, 100);
        int calls = 0;
        // Besides the callback, attach gives the view strong focus so that keys can reach it.
        longpress::attach(&view, [&calls] { ++calls; });
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QCOMPARE(view.focusPolicy(), Qt::StrongFocus);
        const QPoint at(150, 80);
        if (how == QLatin1String("hold") || how == QLatin1String("click")) {
            QTest::mousePress(&view, Qt::LeftButton, {}, at);
            if (how == QLatin1String("hold")) {
                // A hold calls the callback while the button is still down.
                QTRY_COMPARE(calls, 1);
            }
            QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
        } else if (how == QLatin1String("drag")) {
            QTest::mousePress(&view, Qt::LeftButton, {}, at);
            // Moving well away before the interval ends cancels the press.
            QTest::mouseMove(&view, at - QPoint(60, 40));
        } else if (how == QLatin1String("menu")) {
            // A keyboard-triggered context-menu event counts as a long press.
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(4, 4), QPoint(4, 4));
            QApplication::sendEvent(&view, &event);
        } else {
            // Return counts on the view itself but not when a child button holds focus.
            QWidget *target = how == QLatin1String("child") ? child : &view;
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Return);
        }
        // Waits past the 30 ms interval, so a late or unwanted call would be counted.
        QTest::qWait(80);
        QCOMPARE(calls, held ? 1 : 0);
        QGuiApplication::styleHints()->setMousePressAndHoldInterval(-1);
    }

    // Columns: the allowed range, the requested start date, the queued pick, the date the dialog
    // opens at, and the result. Picks outside the range are clamped to the nearest bound.
    void dateIsKeptWithinItsBounds_data()
    {
        const QDate today(2026, 12, 8);
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QDate>("initial");
        QTest::addColumn<QDate>("picked");
        QTest::addColumn<QDate>("shownFirst");
        QTest::addColumn<QDate>("got");
        const QDate dobFirst(1900, 1, 1);
        QTest::newRow("birth date inside")
            << dobFirst << today << QDate(1990, 1, 1) << QDate(1985, 6, 15) << QDate(1990, 1, 1)
            << QDate(1985, 6, 15);
        // One day after the last allowed date is clamped back to the last date.
        QTest::newRow("birth date after today") << dobFirst << today << QDate(1990, 1, 1)
                                                << today.addDays(1) << QDate(1990, 1, 1) << today;
        // Before the first bound is clamped to the first bound.
        QTest::newRow("birth date before 1900")
            << dobFirst << today << QDate(1990, 1, 1) << QDate(1899, 12, 31) << QDate(1990, 1, 1)
            << dobFirst;
        // A start date after the range opens the dialog at the last bound. A plain yes then
        // returns that date.
        QTest::newRow("initial in the future starts at today")
            << dobFirst << today << QDate(2030, 1, 1) << QDate() << today << today;
        const QDate yesterday = today.addDays(-1);
        const QDate far = today.addDays(3650);
        // One day past far is clamped to far, the range's end.
        QTest::newRow("grant start far ahead")
            << yesterday << far << today << far.addDays(1) << today << far;
        // Two days back lies before yesterday, the first bound, so the result is yesterday.
        QTest::newRow("grant start two days back")
            << yesterday << far << today << today.addDays(-2) << today << yesterday;
        // With no start date, the dialog opens at the first bound and yes returns it.
        QTest::newRow("no initial date starts at the first")
            << yesterday << far << QDate() << QDate() << yesterday << yesterday;
    }
    void dateIsKeptWithinItsBounds()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QDate, initial);
        QFETCH(QDate, picked);
        QFETCH(QDate, shownFirst);
        QFETCH(QDate, got);
        AppFixture app;
        // With no pick, a plain yes accepts the date the dialog opened at.
        dialogs::answerNextForTest(picked.isValid() ? dialogs::Answer::picked(picked)
                                                    : dialogs::Answer::yes());
        const auto date = coro_test::waitFor(
            dialogs::pickDate(nullptr, QStringLiteral("Date of birth"), initial, first, last));
        // The recorded opening date is already clamped to the range.
        QCOMPARE(dialogs::lastShownForTest().initial, shownFirst);
        QCOMPARE(date, std::optional<QDate>(got));
    }

    void dateDismissedGivesNothing()
    {
        AppFixture app;
        dialogs::answerNextForTest(dialogs::Answer::no());
        const auto date =
            coro_test::waitFor(dialogs::pickDate(nullptr, QStringLiteral("From"), QDate(2026, 1, 1),
                                                 QDate(2025, 1, 1), QDate(2027, 1, 1)));
        // Dismissing gives an empty optional, not a date.
        QVERIFY(!date);
    }

    void aDialogDeletedUnderItsCallerCountsAsNo()
    {
        AppFixture app;
        auto *window = new QWidget;
        window->show();
        // The window is deleted from the event loop while its dialog is up; the pending confirm
        // must then end as no.
        QTimer::singleShot(0, [window] { delete window; });
        const bool got = coro_test::waitFor(
            dialogs::confirm(window, QStringLiteral("Sure?"), QStringLiteral("Body")), 2000);
        QVERIFY(!got);
    }

    // The caller's own fields inside the kit's dialog: Enter in one is "yes", Escape "no".
    void askWithShowsTheCallersContent_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Enter in the field: yes") << int(Qt::Key_Return) << true;
        QTest::newRow("Escape: no") << int(Qt::Key_Escape) << false;
    }
    void askWithShowsTheCallersContent()
    {
        QFETCH(int, key);
        QFETCH(bool, answer);
        AppFixture app;
        QWidget window;
        window.resize(800, 600);
        window.show();
        auto *content = new QWidget;
        // The dialog takes the name "dialog-" plus the content's objectName, as the check below
        // shows.
        content->setObjectName(QStringLiteral("mine"));
        auto *field = new QLineEdit(content);
        field->setAccessibleName(QStringLiteral("Days"));
        QString typed;
        // Records the field's text from outside, so it can be compared after the dialog has ended.
        QObject::connect(field, &QLineEdit::textChanged,
                         [&typed](const QString &text) { typed = text; });
        QTimer::singleShot(0, [key] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QCOMPARE(dialog->objectName(), QStringLiteral("dialog-mine"));
            // askWith labels its yes button "Save".
            QCOMPARE(dialog->findChild<HudButton *>(QStringLiteral("dialog-yes"))->text(),
                     QStringLiteral("Save"));
            auto *edit = dialog->findChild<QLineEdit *>();
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("12"));
            // Return in the caller's field answers yes and Escape answers no; "12" is typed in
            // both cases.
            QTest::keyClick(edit, Qt::Key(key));
        });
        const bool got =
            coro_test::waitFor(dialogs::askWith(&window, QStringLiteral("Give"), content));
        QCOMPARE(got, answer);
        QCOMPARE(typed, QStringLiteral("12"));
        QCOMPARE(dialogs::lastShownForTest().kind, QStringLiteral("askWith"));
    }

    void expandableBlockOpensByClickSpaceAndEnter()
    {
        AppFixture app;
        auto *body = new QLabel(QStringLiteral("inside"));
        // The title is given as a function, so it can be asked again when the language changes.
        ExpandableBlock block([] { return t(QStringLiteral("More")); }, body);
        block.show();
        QVERIFY(!block.isOpen());
        QVERIFY(!body->isVisible());
        QCOMPARE(block.header()->accessibleName(), QStringLiteral("More"));
        // A click opens the block, Space on the header closes it, and Return opens it again.
        block.header()->click();
        QVERIFY(block.isOpen());
        QVERIFY(body->isVisible());
        block.header()->setFocus();
        QTest::keyClick(block.header(), Qt::Key_Space);
        QVERIFY(!body->isVisible());
        QTest::keyClick(block.header(), Qt::Key_Return);
        QVERIFY(body->isVisible());
        setCatalogForTest(
            {{QStringLiteral("hi"), {{QStringLiteral("More"), QStringLiteral("और")}}}});
        appLang().set(QStringLiteral("hi"));
        // The header's text may update after the language change, hence QTRY.
        QTRY_COMPARE(block.header()->text(), QStringLiteral("और"));
        // Sets the language back to English.
        appLang().set(QStringLiteral("en"));
    }
};

// Generates main(), which runs every private slot of TestKit, with each _data slot feeding its
// rows.
QTEST_MAIN(TestKit)
#include "test_kit.moc"
