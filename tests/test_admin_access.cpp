/*
 * Tests the owner console's app access tab against a scripted server. The formatting helpers
 * (status, dates, app names, grant and level subtitles) are checked row by row. The tab tests read
 * the first reply, search, and stop a grant. The grant form tests cover how the discount decides
 * which fields show, the tab order, the start date picker and a language switch. The save tests
 * check the POST body or the notice for each kind of input. Each slot gets a fresh fixture from
 * init, with the clock set to one fixed day, and cleanup tears it down.
 */
#include "admin_console_fixture.h"
#include "kit/expandable_block.h"
#include "kit/tab_chain.h"
#include "pages/console/grant_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>

using namespace adminsample;

namespace {

// Path of the tab's read. Tests script it and count requests on it, and the re-read after a change
// shows up as one more request.
const QString kAccess = QStringLiteral("/api/v1/admin/app-access");
// The save request is posted here. The stop request goes to a longer path built under it.
const QString kGrant = QStringLiteral("/api/v1/admin/app-access/grant");

QJsonObject feature(const QString &id, const QString &label)
{
    return {{"id", id}, {"label", label}};
}

// A table of two apps. The three Kundli features stay in this order, so chip index 0 is charts, 1
// is match and 2 is dasha in the later clicks. QJsonObject keeps its keys sorted, so kundli comes
// before yoga in every list and combo box.
QJsonObject sampleApps()
{
    return {{"kundli", QJsonObject{{"emoji", "🪐"},
                                   {"name", "Kundli"},
                                   {"features", QJsonArray{feature("charts", "Birth charts"),
                                                           feature("match", "Matching"),
                                                           feature("dasha", "Periods")}}}},
            {"yoga", QJsonObject{{"emoji", "🧘"},
                                 {"name", "Yoga"},
                                 {"features", QJsonArray{feature("plans", "Daily plans")}}}}};
}

// A customer with id 501. Their apps hold one known app with a single feature, and the id "chess",
// which the apps table lacks, so the unnamed fallback shows.
QJsonObject asha()
{
    return {{"id", 501},
            {"name", "Asha K"},
            {"email", "asha@x.in"},
            {"phone", "+91 98"},
            {"apps", QJsonObject{{"kundli", QJsonObject{{"features", QJsonArray{"charts"}}}},
                                 {"chess", QJsonObject{}}}}};
}

// The id is taken as a QJsonValue, so a string id such as "g/1" can test how the id is encoded
// into the stop path.
QJsonObject grant(const QJsonValue &id, int pct, bool active)
{
    return {{"id", id},
            {"customer", QJsonObject{{"name", "Ravi"}}},
            {"app", "yoga"},
            {"discount_pct", pct},
            {"features", "all"},
            {"starts", "2026-12-01"},
            {"ends", "2026-12-31"},
            {"active", active}};
}

// A complete read reply holding one running grant, one paying subscriber and one course level. The
// apps table can be swapped so a test can send an empty one.
QJsonObject sampleReply(const QJsonArray &customers, const QJsonObject &apps = sampleApps())
{
    return {{"apps", apps},
            {"customers", customers},
            {"grants", QJsonArray{grant("g/1", 100, true)}},
            {"subscribers", QJsonArray{QJsonObject{{"customer", QJsonObject{{"name", "Meera"}}},
                                                   {"app", "kundli"},
                                                   {"paid_until", "2027-01-05"}}}},
            {"levels", QJsonArray{QJsonObject{
                           {"course", "Jyotish"},
                           {"app", "kundli"},
                           {"starter", QJsonArray{"Birth charts", "Matching"}},
                           {"level2", QJsonObject{{"level2", QJsonArray{"Periods"}},
                                                  {"pro", QJsonArray{"PDF", "Periods"}}}}}}}};
}

// Collects the texts of labels with this object name that would be visible inside the window.
// Labels in a closed block are left out.
QStringList shownTexts(const QWidget *view, const QString &name)
{
    QStringList out;
    for (const QLabel *label : view->findChildren<QLabel *>(name)) {
        // isVisibleTo judges against the window, not the screen. This also works for a view that
        // was never shown, such as the empty view built further down.
        if (label->isVisibleTo(view->window())) {
            out << label->text();
        }
    }
    return out;
}

// Keeps only the POST requests, so the tab's GET reads never count as changes.
QList<ScriptedServer::Request> posts(const ScriptedServer &server)
{
    QList<ScriptedServer::Request> out;
    for (const ScriptedServer::Request &request : server.requests()) {
        if (request.method == "POST") {
            out << request;
        }
    }
    return out;
}

// Returns nullptr while no matching dialog is open. QTRY_VERIFY polls it to wait for the dialog to
// open, and, negated, to wait for it to close.
QDialog *grantDialogShown()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(widget);
            dialog && dialog->isVisible() &&
            dialog->objectName() == QLatin1String("dialog-admin-grant")) {
            return dialog;
        }
    }
    return nullptr;
}

// Replaces the whole text with key events, as a person would, instead of calling setText.
void retype(QLineEdit *field, const QString &text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

} // namespace

class TestAdminAccess : public AdminConsoleFixture
{
    Q_OBJECT

private slots:
    void init()
    {
        setUp();
        // 09:30 in India on 17 December.
        m_app->clock.set(QDateTime(QDate(2026, 12, 17), QTime(4, 0), Qt::UTC));
    }
    void cleanup() { tearDown(); }

    // --- Texts ---

    void statusOfAnAccessEntry_data()
    {
        // A row's status comes from the entry alone: "full" wins over features, then any courses
        // are added after.
        QTest::addColumn<QJsonObject>("entry");
        QTest::addColumn<QString>("status");
        QTest::newRow("whole app until a date")
            << QJsonObject{{"full", "2025-03-31"}} << QStringLiteral("whole app until 31-03-2025");
        // A "full" value of "open" is not a date. It reads as running until the course ends.
        QTest::newRow("course without end")
            << QJsonObject{{"full", "open"}} << QStringLiteral("whole app until course (no end)");
        QTest::newRow("features do not count beside full")
            << QJsonObject{{"full", "2025-03-31"}, {"features", QJsonArray{"a", "b"}}}
            << QStringLiteral("whole app until 31-03-2025");
        QTest::newRow("features only")
            << QJsonObject{{"features", QJsonArray{"a", "b", "c"}}} << QStringLiteral("3 features");
        // A null "full" counts as absent, so the feature count is used: one feature reads "1
        // features".
        QTest::newRow("null full counts as absent")
            << QJsonObject{{"full", QJsonValue::Null}, {"features", QJsonArray{"a"}}}
            << QStringLiteral("1 features");
        // The non-object "junk" course is skipped. Each remaining level is joined with " · " after
        // the feature count.
        QTest::newRow("courses after the rest")
            << QJsonObject{{"features", QJsonArray{"a"}},
                           {"courses", QJsonArray{QJsonObject{{"level", "Level 1"}}, "junk",
                                                  QJsonObject{{"level", "Level 2"}}}}}
            << QStringLiteral("1 features · course Level 1 · course Level 2");
        // An empty feature list reads the same as an entry with no keys at all.
        QTest::newRow("empty features")
            << QJsonObject{{"features", QJsonArray{}}} << QStringLiteral("nothing open");
        QTest::newRow("nothing") << QJsonObject{} << QStringLiteral("nothing open");
    }
    void statusOfAnAccessEntry()
    {
        QFETCH(QJsonObject, entry);
        QFETCH(QString, status);
        QCOMPARE(admin::status(entry), status);
    }

    void datesReadDayFirst_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("shown");
        // Only a text with exactly two dashes is turned day first: "2025-03-09" has the parts
        // 2025, 03 and 09, and becomes "09-03-2025". Any other shape stays as it was.
        QTest::newRow("two dashes") << QStringLiteral("2025-03-09") << QStringLiteral("09-03-2025");
        QTest::newRow("one dash") << QStringLiteral("2025-03") << QStringLiteral("2025-03");
        QTest::newRow("three dashes")
            << QStringLiteral("2025-03-09-x") << QStringLiteral("2025-03-09-x");
        QTest::newRow("no dash") << QStringLiteral("soon") << QStringLiteral("soon");
    }
    void datesReadDayFirst()
    {
        QFETCH(QString, date);
        QFETCH(QString, shown);
        QCOMPARE(admin::ddmm(date), shown);
        // admin::end on a string value gives the same text as ddmm.
        QCOMPARE(admin::end(QJsonValue(date)), shown);
    }

    void appNames_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        // A known app shows its emoji, a space, then its name.
        QTest::newRow("known") << QStringLiteral("kundli") << QStringLiteral("🪐 Kundli");
        // An unknown id has no emoji, so the text starts with the lone space.
        QTest::newRow("unknown id after a space")
            << QStringLiteral("chess") << QStringLiteral(" chess");
        QTest::newRow("entry without a name") << QStringLiteral("bare") << QStringLiteral("🎯 bare");
        // An entry that is not an object is handled like an unknown id.
        QTest::newRow("entry that is no object") << QStringLiteral("odd") << QStringLiteral(" odd");
    }
    void appNames()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QJsonObject apps = sampleApps();
        // Two extra entries: one with an emoji but no name, which falls back to the id, and one
        // that is a plain number.
        apps.insert("bare", QJsonObject{{"emoji", "🎯"}});
        apps.insert("odd", 7);
        QCOMPARE(admin::appName(apps, id), name);
    }

    void grantSubtitles_data()
    {
        QTest::addColumn<QJsonObject>("grant");
        QTest::addColumn<QString>("subtitle");
        // 100% reads "Free". The features value "all" adds nothing to the line.
        QTest::newRow("free and running")
            << grant(1, 100, true) << QStringLiteral("Free · 01-12-2026 → 31-12-2026");
        QJsonObject later = grant(2, 40, false);
        later.insert("features", "Birth charts, Matching");
        later.insert("note", "Thank you for testing");
        // "(not started)" follows from "active" being false, even though the start date, 01-12, is
        // before the test clock's 17-12. The note goes on its own line after a newline.
        QTest::newRow("discount, features, not started, note")
            << later
            << QStringLiteral("40% off · Birth charts, Matching · 01-12-2026 → 31-12-2026 "
                              "(not started)\nThank you for testing");
        QJsonObject absurd = grant(3, 0, true);
        // A percentage far out of range is printed as is, in exponent form, and the empty note
        // adds no second line.
        absurd.insert("discount_pct", 1e300);
        absurd.insert("note", "");
        QTest::newRow("an absurd percentage is only shown")
            << absurd << QStringLiteral("1e+300% off · 01-12-2026 → 31-12-2026");
    }
    void grantSubtitles()
    {
        QFETCH(QJsonObject, grant);
        QFETCH(QString, subtitle);
        QCOMPARE(admin::grantSubtitle(grant), subtitle);
    }

    void levelSubtitleHasThreeLines()
    {
        // The level from the sample reply. Its "level2" track reads as "any track" and the "pro"
        // track goes by its own name.
        const QJsonObject level = sampleReply({}).value("levels").toArray().at(0).toObject();
        QCOMPARE(admin::levelSubtitle(level),
                 QStringLiteral("Level 1: Birth charts, Matching\n"
                                "Level 2: any track: Periods · pro: PDF, Periods\n"
                                "Full: whole app"));
    }

    // --- The tab ---

    void startShowsTheHintAndTheLists()
    {
        // The reply has no customers, so the hint shows instead of a customer list.
        m_server->on(kAccess, Answer::json(json(sampleReply({}))));
        admin::AppAccess tab;
        tab.resize(900, 700);
        tab.show();
        QTRY_COMPARE(tab.loaded()->loader()->shownStatus(), PageStatus::Ready);
        // Without this turn of the event loop, the labels checked below would still be the old
        // ones.
        QCoreApplication::processEvents(); // the new content shows on the next turn
        // The first read sends an empty query parameter rather than none.
        QCOMPARE(m_server->requests(kAccess).at(0).target,
                 QByteArray("/api/v1/admin/app-access?q="));
        QCOMPARE(shownTexts(&tab, QStringLiteral("admin-access-hint")),
                 QStringList{QStringLiteral("Search a customer of the course store to give a "
                                            "discount or free access.")});
        // With no search result there is no customers section, so only the grants and subscribers
        // titles show.
        QCOMPARE(shownTexts(&tab, QStringLiteral("admin-section-title")),
                 (QStringList{QStringLiteral("🎁 Discounts and free access"),
                              QStringLiteral("💳 Paying subscribers")}));
        QCOMPARE(shownTexts(&tab, QStringLiteral("admin-subscriber")),
                 QStringList{QStringLiteral("Meera · 🪐 Kundli · paid until 05-01-2027")});
        // A grant row joins the customer name and the app name with " · ".
        QVERIFY(shownTexts(&tab, QStringLiteral("admin-row-title"))
                    .contains(QStringLiteral("Ravi · 🧘 Yoga")));
        // The levels are behind their closed header.
        auto *levels = tab.findChild<ExpandableBlock *>(QStringLiteral("admin-levels-block"));
        // The level rows are inside this block, and the block starts closed, so shownTexts cannot
        // see them yet.
        QCOMPARE(levels->header()->text(), QStringLiteral("🎓 What each course level opens"));
        QVERIFY(!shownTexts(&tab, QStringLiteral("admin-row-title"))
                     .contains(QStringLiteral("Jyotish → 🪐 Kundli")));
        // Clicking the header opens the block, and the level row becomes visible to the window.
        levels->header()->click();
        QVERIFY(shownTexts(&tab, QStringLiteral("admin-row-title"))
                    .contains(QStringLiteral("Jyotish → 🪐 Kundli")));

        // A view built from empty values and never shown. The unique_ptr owns it because it has no
        // parent.
        const std::unique_ptr<QWidget> empty(admin::appAccessView({}, {}, {}));
        // With no grants the first list says "None running.", and with no subscribers the second
        // says "None yet."
        QCOMPARE(shownTexts(empty.get(), QStringLiteral("admin-none")),
                 (QStringList{QStringLiteral("None running."), QStringLiteral("None yet.")}));
    }

    void searchReadsOncePerTrimmedText()
    {
        // Answers every read with the sample customer, except when the query is "nobody".
        m_server->onHandler(kAccess, [](const ScriptedServer::Request &request) {
            const bool found = request.query.queryItemValue(QStringLiteral("q")) != "nobody";
            return Answer::json(json(sampleReply(found ? QJsonArray{asha()} : QJsonArray{})));
        });
        admin::AppAccess tab;
        tab.resize(900, 700);
        tab.show();
        // Waits for the read the tab makes when it opens, so the search becomes the second
        // request.
        QTRY_COMPARE(m_server->requestCount(kAccess), 1);
        QTest::keyClicks(tab.searchField(), QStringLiteral(" Asha K+ "));
        QTest::keyClick(tab.searchField(), Qt::Key_Return);
        QTRY_COMPARE(m_server->requestCount(kAccess), 2);
        // The typed text is trimmed before it is sent. The space is encoded as "+" and the literal
        // plus as "%2B", so the two stay apart.
        QCOMPARE(m_server->requests(kAccess).at(1).target,
                 QByteArray("/api/v1/admin/app-access?q=Asha+K%2B"));
        QTRY_COMPARE(tab.loaded()->loader()->shownStatus(), PageStatus::Ready);
        QCoreApplication::processEvents(); // the new content shows on the next turn
        QCOMPARE(shownTexts(&tab, QStringLiteral("admin-section-title")).value(0),
                 QStringLiteral("🔎 Customers"));
        QCOMPARE(shownTexts(&tab, QStringLiteral("admin-customer-contact")),
                 QStringList{QStringLiteral("asha@x.in · +91 98")});
        // The customer's apps are listed in sorted order. The unknown "chess" has no emoji and has
        // nothing open.
        QCOMPARE(shownTexts(&tab, QStringLiteral("admin-customer-app")),
                 (QStringList{QStringLiteral(" chess: nothing open"),
                              QStringLiteral("🪐 Kundli: 1 features")}));
        // The same text again, after trimming, reads nothing.
        tab.searchField()->setText(QStringLiteral("Asha K+"));
        // The field now holds the same text as the last search, once trimmed, so Return must not
        // read again.
        QTest::keyClick(tab.searchField(), Qt::Key_Return);
        // A short wait gives a wrongly sent request time to arrive before the count is checked.
        QTest::qWait(50);
        QCOMPARE(m_server->requestCount(kAccess), 2);
        // search() is called directly, not through the field. It still reads, because the text
        // differs from the last one.
        tab.search(QStringLiteral("nobody"));
        QTRY_COMPARE(m_server->requestCount(kAccess), 3);
        QTRY_COMPARE(tab.loaded()->loader()->shownStatus(), PageStatus::Ready);
        QCoreApplication::processEvents(); // the new content shows on the next turn
        QCOMPARE(shownTexts(&tab, QStringLiteral("admin-none")).value(0),
                 QStringLiteral("No customer found."));
    }

    void stopAsksThenRevokes_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void stopAsksThenRevokes()
    {
        QFETCH(bool, yes);
        m_server->on(kAccess, Answer::json(json(sampleReply({}))));
        // Every path not scripted above gets "{}", so the stop request succeeds.
        m_server->setFallback([](const ScriptedServer::Request &) { return Answer::json("{}"); });
        admin::AppAccess tab;
        tab.show();
        QTRY_COMPARE(tab.loaded()->loader()->shownStatus(), PageStatus::Ready);
        QCoreApplication::processEvents(); // the new content shows on the next turn
        auto *stop = tab.findChild<QPushButton *>(QStringLiteral("admin-grant-stop"));
        // The stop button's accessible name includes its grant row's title, so each button can be
        // told apart by name.
        QCOMPARE(stop->accessibleName(), QStringLiteral("Stop: Ravi · 🧘 Yoga"));
        // The answer is queued before the click, because the confirm dialog takes it from the
        // queue.
        dialogs::answerNextForTest(yes ? dialogs::Answer::yes() : dialogs::Answer::no());
        stop->click();
        // The pending count drops to zero once the dialog has taken the answer and closed.
        QTRY_COMPARE(dialogs::pendingAnswersForTest(), 0);
        QCOMPARE(dialogs::lastShownForTest().title, QStringLiteral("Stop this now?"));
        QCOMPARE(dialogs::lastShownForTest().body,
                 QStringLiteral("It ends at once. No reason is needed."));
        if (!yes) {
            // With a "no" answer, the short wait leaves room for any wrongly sent POST before
            // checking that none went out.
            QTest::qWait(50);
            QVERIFY(posts(*m_server).isEmpty());
            return;
        }
        QTRY_COMPARE(noticeText(), QStringLiteral("Stopped"));
        // After a stop the tab reads again, which makes the second read.
        QTRY_COMPARE(m_server->requestCount(kAccess), 2); // read again
        const QList<ScriptedServer::Request> sent = posts(*m_server);
        QCOMPARE(sent.size(), 1);
        // The id "g/1" is percent-encoded into one path segment, so its slash cannot split the
        // path.
        QCOMPARE(sent.at(0).target, QByteArray("/api/v1/admin/app-access/grant/g%2F1/revoke"));
        QCOMPARE(QJsonDocument::fromJson(sent.at(0).body).object(), QJsonObject());
    }

    // --- The grant dialog ---

    void grantDialogFollowsTheDiscount()
    {
        // The form gets its apps and today's date directly, with no tab or server behind it.
        admin::GrantForm form(sampleApps(), QDate(2026, 12, 17));
        form.show();
        // The first app in sorted order is chosen at the start.
        QCOMPARE(form.appBox()->currentText(), QStringLiteral("🪐 Kundli"));
        // The start date begins at the given day.
        QCOMPARE(form.fromButton()->text(), QStringLiteral("From 17-12-2026"));
        QVERIFY(form.scopeBlock()->isVisible());
        QVERIFY(!form.discountNote()->isVisible());
        // Below 100% the whole-app or features choice hides and a discount note shows in its
        // place.
        retype(form.discountField(), QStringLiteral("99"));
        QVERIFY(!form.scopeBlock()->isVisible());
        QVERIFY(form.discountNote()->isVisible());
        retype(form.discountField(), QStringLiteral("100"));
        QVERIFY(form.scopeBlock()->isVisible());
        // The chips show only for chosen features; another app clears what was chosen.
        QVERIFY(!form.featureChips().at(0)->isVisible());
        form.findChild<QPushButton *>(QStringLiteral("grant-scope-features"))->click();
        QVERIFY(form.featureChips().at(0)->isVisible());
        // Chip index 1 is "match". The choice records feature ids, not labels.
        form.featureChips().at(1)->click();
        QCOMPARE(form.choice().features, QStringList{QStringLiteral("match")});
        form.appBox()->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, a signal that only a user's pick sends, so it
        // is emitted by hand to reach the form's handler.
        emit form.appBox()->activated(1);
        QCOMPARE(form.choice().app, QStringLiteral("yoga"));
        QVERIFY(form.choice().features.isEmpty());
        // The chips are rebuilt for the new app: yoga has one feature, and its chip starts
        // unchecked.
        QCOMPARE(form.featureChips().size(), 1);
        QVERIFY(!form.featureChips().at(0)->isChecked());
        // Tab follows the reading order, the new app's chip included.
        QCoreApplication::processEvents(); // the new chip shows on the next turn
        // The feature chip comes after the two scope buttons and before the note field.
        QCOMPARE(tabchain::stops(&form),
                 (QList<QWidget *>{
                     form.appBox(), form.discountField(), form.daysField(), form.fromButton(),
                     form.findChild<QWidget *>(QStringLiteral("grant-scope-whole")),
                     form.findChild<QWidget *>(QStringLiteral("grant-scope-features")),
                     form.featureChips().at(0), form.noteField()}));
        // The start date: from yesterday to 3650 days on, in the picker.
        dialogs::answerNextForTest(dialogs::Answer::picked(QDate(2020, 1, 1)));
        form.fromButton()->click();
        // The picker answered with 2020-01-01, which is before its range, yet the button shows the
        // range's first day, yesterday.
        QTRY_COMPARE(form.fromButton()->text(), QStringLiteral("From 16-12-2026"));
        QCOMPARE(dialogs::lastShownForTest().first, QDate(2026, 12, 16));
        // The last day is 3650 days after 17-12-2026. Ten years on, 17-12-2036, would be 3653
        // days, since 2028, 2032 and 2036 each add a leap day, so the last day is three days
        // earlier: 14-12-2036.
        QCOMPARE(dialogs::lastShownForTest().last, QDate(2036, 12, 14));
        QCOMPARE(dialogs::lastShownForTest().initial, QDate(2026, 12, 17));
        // A language switch keeps what was typed.
        retype(form.daysField(), QStringLiteral("45"));
        // A one-word Hindi catalogue, enough to see the button text change.
        setCatalogForTest(
            {{QStringLiteral("hi"), {{QStringLiteral("From"), QStringLiteral("से")}}}});
        appLang().set(QStringLiteral("hi"));
        QTRY_COMPARE(form.fromButton()->text(), QStringLiteral("से 16-12-2026"));
        // The days field still holds what was typed before the switch.
        QCOMPARE(form.daysField()->text(), QStringLiteral("45"));
        // Switches back so the language does not carry into later slots.
        appLang().set(QStringLiteral("en"));
    }

    // What the owner enters, as the request body or the note at the foot of the window.
    void savingAGrant_data()
    {
        // Each row gives the typed discount and days, whether to pick chips, the expected notice,
        // and the expected "features" of the body. A null value means no POST should be sent.
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("days");
        QTest::addColumn<bool>("chooseFeatures");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QJsonValue>("features");
        const QString badDiscount = QStringLiteral("Discount must be from 1% to 100%.");
        const QString badDays = QStringLiteral("Enter the number of days.");
        const QJsonValue all(QStringLiteral("all"));
        // The chips are clicked dasha, match, charts, then match again. Match is removed, and the
        // others keep the order they were chosen in: dasha, charts.
        QTest::newRow("free, two chips in the order chosen")
            << "100"
            << "30" << true << "Saved" << QJsonValue(QJsonArray{"dasha", "charts"});
        QTest::newRow("free, whole app") << "100"
                                         << "30" << false << "Saved" << all;
        // At 50% the scope choice is hidden, so the body says "all" even though chips were
        // clicked.
        QTest::newRow("50 % sends all, chips or not") << "50"
                                                      << "7" << true << "Saved" << all;
        QTest::newRow("discount 0") << "0"
                                    << "30" << false << badDiscount << QJsonValue();
        QTest::newRow("discount 101") << "101"
                                      << "30" << false << badDiscount << QJsonValue();
        QTest::newRow("discount not a number") << "x"
                                               << "30" << false << badDiscount << QJsonValue();
        // Both fields are wrong, but the discount message wins, so the discount is checked first.
        QTest::newRow("discount judged first") << "0"
                                               << "0" << false << badDiscount << QJsonValue();
        QTest::newRow("days 0") << "50"
                                << "0" << false << badDays << QJsonValue();
        QTest::newRow("days empty") << "50"
                                    << "" << false << badDays << QJsonValue();
        // A number too large for the days field counts as no number.
        QTest::newRow("days beyond any number")
            << "50"
            << "99999999999" << false << badDays << QJsonValue();
    }
    void savingAGrant()
    {
        QFETCH(QString, discount);
        QFETCH(QString, days);
        QFETCH(bool, chooseFeatures);
        QFETCH(QString, notice);
        QFETCH(QJsonValue, features);
        // A search answered with the sample customer, whose id 501 goes into the body as
        // customer_id.
        m_server->on(kAccess, Answer::json(json(sampleReply({asha()}))));
        m_server->on(kGrant, Answer::json("{}"));
        admin::AppAccess tab;
        tab.resize(900, 700);
        tab.show();
        tab.search(QStringLiteral("asha"));
        QTRY_COMPARE(tab.loaded()->loader()->shownStatus(), PageStatus::Ready);
        QCoreApplication::processEvents(); // the new content shows on the next turn
        auto *give = tab.findChild<QPushButton *>(QStringLiteral("admin-give-access"));
        // The give button's accessible name ends with the customer's name.
        QCOMPARE(give->accessibleName(), QStringLiteral("Give discount / free access: Asha K"));
        give->click();
        QDialog *dialog = nullptr;
        // The dialog may open on a later turn, so this polls for it.
        QTRY_VERIFY((dialog = grantDialogShown()));
        QCOMPARE(dialogs::lastShownForTest().title,
                 QStringLiteral("Give discount / free access — Asha K"));
        auto *form = dialog->findChild<admin::GrantForm *>();
        if (chooseFeatures) {
            form->findChild<QPushButton *>(QStringLiteral("grant-scope-features"))->click();
            // Indexes follow the order in sampleApps.
            form->featureChips().at(2)->click(); // dasha
            form->featureChips().at(1)->click(); // match, then taken away again
            form->featureChips().at(0)->click(); // charts
            form->featureChips().at(1)->click();
        }
        retype(form->discountField(), discount);
        retype(form->daysField(), days);
        // Spaces around the note are typed here and trimmed in the body.
        QTest::keyClicks(form->noteField(), QStringLiteral("  for testing  "));
        // Presses the dialog's confirm button. Its result is either a POST or a notice about the
        // wrong field.
        dialog->findChild<QPushButton *>(QStringLiteral("dialog-yes"))->click();
        QTRY_COMPARE(noticeText(), notice);
        // For failing rows, the notice shows and no POST is sent, even after a short wait.
        if (features.isNull()) {
            QTest::qWait(50);
            QVERIFY(posts(*m_server).isEmpty());
            return;
        }
        // Three reads: on opening, for the search, and again after the save.
        QTRY_COMPARE(m_server->requestCount(kAccess), 3); // read again after saving
        const QList<ScriptedServer::Request> sent = posts(*m_server);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).path, kGrant);
        // The body gets the discount and days as numbers, today's date as the start, and the
        // trimmed note.
        QCOMPARE(QJsonDocument::fromJson(sent.at(0).body).object(),
                 (QJsonObject{{"customer_id", 501},
                              {"app", "kundli"},
                              {"discount_pct", discount.toInt()},
                              {"days", days.toInt()},
                              {"starts", "2026-12-17"},
                              {"features", features},
                              {"note", "for testing"}}));
    }

    void noAppsNoDialog()
    {
        // The same customer, but the reply's apps table is empty.
        m_server->on(kAccess, Answer::json(json(sampleReply({asha()}, QJsonObject{}))));
        admin::AppAccess tab;
        tab.show();
        tab.search(QStringLiteral("asha"));
        QTRY_COMPARE(tab.loaded()->loader()->shownStatus(), PageStatus::Ready);
        QCoreApplication::processEvents(); // the new content shows on the next turn
        dialogs::answerNextForTest(dialogs::Answer::yes());
        tab.findChild<QPushButton *>(QStringLiteral("admin-give-access"))->click();
        QTest::qWait(50);
        // The queued answer is still waiting, which shows that no dialog opened.
        QCOMPARE(dialogs::pendingAnswersForTest(), 1); // nothing opened to take it
        QVERIFY(posts(*m_server).isEmpty());
    }

    void theTabIsLastInTheRow()
    {
        const QList<AdminTab> &tabs = adminTabs();
        // The tab's key, label and icon are all read from the last entry of the tab list.
        QCOMPARE(tabs.last().key, QStringLiteral("app-access"));
        QCOMPARE(tabs.last().label, QStringLiteral("App access"));
        QCOMPARE(tabs.last().icon, QStringLiteral("workspace_premium"));
    }

    // Pictures for the README, only when asked: NUVORA_SCREENSHOT_DIR=docs.
    void screenshots()
    {
        PAGE_TEST_SCREENSHOTS_INTO(dir);
        // Loads the real translations, so the pictures show the shipped texts.
        initI18n(); // the packaged catalogue
        const QJsonObject apps{
            {"kundli", QJsonObject{{"emoji", "🪐"},
                                   {"name", "NUVORA Kundli"},
                                   {"features", QJsonArray{feature("charts", "Birth charts"),
                                                           feature("match", "Matching"),
                                                           feature("dasha", "Planetary periods"),
                                                           feature("pdf", "PDF reports")}}}},
            {"vaastu", QJsonObject{{"emoji", "🏠"}, {"name", "NUVORA Vaastu Plan"}}},
            {"yoga", QJsonObject{{"emoji", "🧘"}, {"name", "Ashtaang Yog"}}}};
        // A grant starting 20-12 with "active" false, so its row reads as not started.
        QJsonObject ravi = grant(8999, 40, false);
        ravi.insert("app", "vaastu");
        ravi.insert("starts", "2026-12-20");
        ravi.insert("ends", "2027-01-19");
        QJsonObject kiran = grant(9000, 100, true);
        kiran.insert("customer", QJsonObject{{"name", "Kiran Joshi"}});
        kiran.insert("app", "kundli");
        kiran.insert("features", "Planetary periods, PDF reports");
        kiran.insert("note", "Helped test the new reports");
        // One customer with a feature, a course level and a whole app, plus two grants, two
        // subscribers and two course levels, so every kind of row appears in the picture.
        const QJsonObject reply{
            {"apps", apps},
            {"customers",
             QJsonArray{QJsonObject{
                 {"id", 501},
                 {"name", "Asha Kulkarni"},
                 {"email", "asha.k@example.in"},
                 {"phone", "+91 98220 11402"},
                 {"apps",
                  QJsonObject{{"kundli", QJsonObject{{"features", QJsonArray{"charts"}},
                                                     {"courses", QJsonArray{QJsonObject{
                                                                     {"level", "Level 2"}}}}}},
                              {"yoga", QJsonObject{{"full", "open"}}}}}}}},
            {"grants", QJsonArray{kiran, ravi}},
            {"subscribers",
             QJsonArray{QJsonObject{{"customer", QJsonObject{{"name", "Meera Pillai"}}},
                                    {"app", "yoga"},
                                    {"paid_until", "2026-12-26"}},
                        QJsonObject{{"customer", QJsonObject{{"name", "Arjun Rao"}}},
                                    {"app", "vaastu"},
                                    {"paid_until", "2027-10-13"}}}},
            {"levels",
             QJsonArray{
                 QJsonObject{{"course", "Jyotish course"},
                             {"app", "kundli"},
                             {"starter", QJsonArray{"Birth charts", "Matching"}},
                             {"level2", QJsonObject{{"level2", QJsonArray{"Planetary periods"}},
                                                    {"pro", QJsonArray{"PDF reports"}}}}},
                 QJsonObject{{"course", "Yoga teacher training"},
                             {"app", "yoga"},
                             {"starter", QJsonArray{"Daily plans"}},
                             {"level2", QJsonObject{{"teacher", QJsonArray{"Live classes"}}}}}}}};
        m_server->on(kAccess, Answer::json(json(reply)));
        // Each language gets its own set of three pictures, named by the suffix.
        for (const QString &lang : {QStringLiteral("en"), QStringLiteral("hi")}) {
            setLang(lang);
            // Signs in on every pass, because the end of the pass signs out.
            signInOwner();
            AdminScreen *screen = nullptr;
            auto console = open(&screen);
            screen->home()->showTab(adminTabIndex(QStringLiteral("app-access")));
            auto *tab = qobject_cast<admin::AppAccess *>(screen->home()->currentContent());
            // Also fills the field, so the picture shows what was searched.
            tab->searchField()->setText(QStringLiteral("asha"));
            tab->search(QStringLiteral("asha"));
            QTRY_COMPARE(tab->loaded()->loader()->shownStatus(), PageStatus::Ready);
            QTest::qWait(100);
            // Opens the levels block so its rows appear in the pictures.
            tab->findChild<ExpandableBlock *>()->setOpen(true);
            QTest::qWait(50);
            QVERIFY(console->grab().save(QDir(dir).filePath(
                QStringLiteral("screenshot-admin-app-access-%1.png").arg(lang))));
            auto *scroll = tab->findChild<QScrollArea *>(QStringLiteral("admin-loaded-scroll"));
            // Scrolls to the bottom so the second picture shows the levels.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            QTest::qWait(50);
            QVERIFY(console->grab().save(QDir(dir).filePath(
                QStringLiteral("screenshot-admin-app-access-levels-%1.png").arg(lang))));

            tab->findChild<QPushButton *>(QStringLiteral("admin-give-access"))->click();
            QDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = grantDialogShown()));
            auto *form = dialog->findChild<admin::GrantForm *>();
            form->findChild<QPushButton *>(QStringLiteral("grant-scope-features"))->click();
            // Chips 2 and 3 are the last two Kundli features in this table.
            form->featureChips().at(2)->click();
            form->featureChips().at(3)->click();
            QTest::keyClicks(form->noteField(), QStringLiteral("Thank you for the feedback"));
            QTest::qWait(100);
            QVERIFY(dialog->grab().save(QDir(dir).filePath(
                QStringLiteral("screenshot-admin-app-access-grant-%1.png").arg(lang))));
            // Closes the dialog without saving. The next pass waits until it is gone.
            dialog->reject();
            QTRY_VERIFY(!grantDialogShown());
            adminApi().signOut();
        }
        // Leaves English in place for anything that runs after.
        setLang(QStringLiteral("en"));
    }
};

QTEST_MAIN(TestAdminAccess)
#include "test_admin_access.moc"
