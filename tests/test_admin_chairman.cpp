/*
 * Tests the owner's chairman tab of the admin console: the spending figures, the pending spending
 * requests and how they are decided, the renewal cards, the service catalogue with its sale
 * switches and commission, past decisions, the log, retranslation and screenshots. Some tests
 * build the view straight from a JSON reply with admin::chairmanView and read its labels by object
 * name. Others load the tab as a Loaded page fed by the fixture's scripted server, act on it, and
 * check the POSTs the server recorded and the notice that was shown. Dialog answers are queued
 * with dialogs::answerNextForTest before the action that opens the dialog. The test then waits
 * until pendingAnswersForTest drops to zero and reads lastShownForTest to see what was asked.
 */
#include "admin_console_fixture.h"
#include "kit/focus_ring.h"
#include "kit/palette.h"

#include <QContextMenuEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QVBoxLayout>

using namespace adminsample;

namespace {

// The path the loaded tab reads its reply from. Every action path checked below begins with it.
const QString kChairman = QStringLiteral("/api/v1/admin/chairman");

// Returns the text of each QLabel under view with this object name, in findChildren order. An
// empty name matches every label, which is how tests search the whole view for an empty-state
// sentence.
QStringList texts(const QWidget *view, const QString &name)
{
    QStringList out;
    for (const QLabel *label : view->findChildren<QLabel *>(name)) {
        out << label->text();
    }
    return out;
}

// A catalogue entry with a fixed price of 99, a rate of 10 and a stage label equal to the stage.
// Its display name is key plus " service", which is the text tests match, such as "c service" or
// the accessible name "paid service". canSwitch fills the "switch" field and defaults to true.
QJsonObject service(const QString &key, const QString &group, const QString &stage, bool on,
                    bool canSwitch = true)
{
    return {{"key", key},           {"name", key + " service"},
            {"group", group},       {"price", 99},
            {"unit", "a month"},    {"stage", stage},
            {"stage_label", stage}, {"rate_pct", 10},
            {"switch", canSwitch},  {"on", on}};
}

// A pending request costing 500 once and 99.5 a month, with an empty vendor and detail and no "at"
// date. requestCardLines shows that these empty fields drop out of the card's lines.
QJsonObject request(const QString &id)
{
    return {{"id", id},          {"title", "Backups to a second city"},
            {"cost_once", 500},  {"cost_monthly", 99.5},
            {"kind", "Hosting"}, {"vendor", ""},
            {"by", "admin"},     {"detail", ""}};
}

// Finds the catalogue card whose dynamic "key" property equals key. It returns null when there is
// none, so callers either check the result or rely on the key being present in the reply.
QFrame *serviceCard(QWidget *view, const QString &key)
{
    for (QFrame *card : view->findChildren<QFrame *>(QStringLiteral("admin-service"))) {
        if (card->property("key").toString() == key) {
            return card;
        }
    }
    return nullptr;
}

} // namespace

// Each slot runs between the fixture's setUp and tearDown through init and cleanup, so the
// scripted server and its recorded requests start empty for every test.
class TestAdminChairman : public AdminConsoleFixture
{
    Q_OBJECT

    QList<ScriptedServer::Request> posts() const
    {
        // Keeps only the recorded POSTs, in arrival order. GET reads and reloads are left out, so
        // index 0 is always the first action the test took.
        QList<ScriptedServer::Request> out;
        for (const ScriptedServer::Request &request : m_server->requests()) {
            if (request.method == "POST") {
                out << request;
            }
        }
        return out;
    }

    // The tab over `reply`, read from the scripted server; every action there answers {}.
    std::unique_ptr<Loaded> loadedTab(const QJsonObject &reply)
    {
        // The reply for kChairman is registered first. The fallback then answers every other path,
        // including each action POST, with an empty object, so actions succeed unless a test
        // overrides one path.
        m_server->on(kChairman, Answer::json(json(reply)));
        m_server->setFallback([](const ScriptedServer::Request &) { return Answer::json("{}"); });
        // The page is routed as "/chairman" and built by admin::chairmanView. It is sized and
        // shown so that layout, focus and painting behave as they do in the app.
        auto loaded = std::make_unique<Loaded>(QStringLiteral("/chairman"), &admin::chairmanView);
        loaded->resize(1000, 700);
        loaded->show();
        // QTRY_COMPARE returns from the enclosing function when it fails, which a function
        // returning unique_ptr cannot do. The void lambda gives the macro a place to return from,
        // and the page is still handed back after the wait.
        [&] {
            QTRY_COMPARE(loaded->loader()->shownStatus(), PageStatus::Ready);
        }();
        return loaded;
    }

private slots:
    // QtTest calls init before each test function and cleanup after it, including every row of a
    // data-driven test.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void sitsSecondInTheTabRow()
    {
        // The chairman tab must be the second tab, and its icon is checked by name.
        QCOMPARE(adminTabIndex(QStringLiteral("chairman")), 1);
        QCOMPARE(adminTabs().at(1).icon, QStringLiteral("workspace_premium"));
    }

    void spendingCards_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QStringList>("values");
        // With no "expenses" object, all three figures show ₹0. Whole numbers show no decimals
        // (1500 gives ₹1500) and fractional ones show two (99.5 gives ₹99.50). The string "250" is
        // not taken as a number, so it shows ₹0.
        QTest::newRow("no expenses") << QJsonObject{} << QStringList{"₹0", "₹0", "₹0"};
        QTest::newRow("some, one not a number")
            << QJsonObject{{"expenses",
                            QJsonObject{{"month", 1500}, {"year", 99.5}, {"running", "250"}}}}
            << QStringList{"₹1500", "₹99.50", "₹0"};
    }
    void spendingCards()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QStringList, values);
        // Built without a loader, with an empty second argument. Comparing the full list checks
        // both that there are exactly three StatCards and their order: month, year, running.
        std::unique_ptr<QWidget> view(admin::chairmanView(reply, {}));
        QStringList shown;
        for (StatCard *card : view->findChildren<StatCard *>()) {
            shown << card->valueView()->text();
        }
        QCOMPARE(shown, values);
    }

    void requestCosts_data()
    {
        QTest::addColumn<QJsonObject>("request");
        QTest::addColumn<QString>("cost");
        // requestCost always shows the one-off part, even when it is 0. It appends " + ₹N/month"
        // only for a nonzero monthly amount, which is why "zero and zero" gives just ₹0 and
        // "monthly only" gives "₹0 + ₹250/month".
        QTest::newRow("nothing") << QJsonObject{} << QStringLiteral("₹0");
        QTest::newRow("zero and zero")
            << QJsonObject{{"cost_once", 0}, {"cost_monthly", 0}} << QStringLiteral("₹0");
        QTest::newRow("monthly only")
            << QJsonObject{{"cost_monthly", 250}} << QStringLiteral("₹0 + ₹250/month");
        QTest::newRow("both") << QJsonObject{{"cost_once", 500}, {"cost_monthly", 99.5}}
                              << QStringLiteral("₹500 + ₹99.50/month");
        // Amounts given as strings are treated like missing ones, so "500" and "99" give ₹0 with
        // no monthly part.
        QTest::newRow("texts count as missing")
            << QJsonObject{{"cost_once", "500"}, {"cost_monthly", "99"}} << QStringLiteral("₹0");
        // A huge amount is printed in exponent form rather than as a long string of digits.
        QTest::newRow("absurd amount")
            << QJsonObject{{"cost_once", 1e300}} << QStringLiteral("₹1e+300");
    }
    void requestCosts()
    {
        QFETCH(QJsonObject, request);
        QFETCH(QString, cost);
        QCOMPARE(admin::requestCost(request), cost);
    }

    void requestCardLines()
    {
        // The first request gains a vendor, a date and a detail. The second keeps its empty vendor
        // and detail and has no date, so the two cards show which parts are dropped.
        QJsonObject asked = request(QStringLiteral("1"));
        asked.insert("vendor", "CloudNine");
        asked.insert("at", "2026-12-16");
        asked.insert("detail", "Nightly copies.");
        std::unique_ptr<QWidget> view(
            admin::chairmanView({{"pending", QJsonArray{asked, request("2")}}}, {}));
        // The section title counts the pending requests, here 2.
        QCOMPARE(texts(view.get(), QStringLiteral("admin-section-title")).value(0),
                 QStringLiteral("🧰 Waiting for your decision (2)"));
        // The cost line joins cost, kind and vendor with " · ". An empty vendor adds no trailing
        // separator.
        QCOMPARE(texts(view.get(), QStringLiteral("admin-request-cost")),
                 (QStringList{"₹500 + ₹99.50/month · Hosting · CloudNine",
                              "₹500 + ₹99.50/month · Hosting"}));
        // The "asked by" line appends the date only when "at" is present.
        QCOMPARE(texts(view.get(), QStringLiteral("admin-request-by")),
                 (QStringList{"asked by admin · 2026-12-16", "asked by admin"}));
        // Only the first request has a detail label, so an empty detail creates no label at all.
        QCOMPARE(texts(view.get(), QStringLiteral("admin-request-detail")),
                 QStringList{"Nightly copies."});

        // With an empty reply the title still shows a count of (0). A sentence in an unnamed
        // label, found by searching every label, says nothing is waiting.
        std::unique_ptr<QWidget> none(admin::chairmanView({}, {}));
        QCOMPARE(texts(none.get(), QStringLiteral("admin-section-title")).value(0),
                 QStringLiteral("🧰 Waiting for your decision (0)"));
        QVERIFY(
            texts(none.get(), {})
                .contains(QStringLiteral("Nothing waiting — no technical spending asked for.")));
    }

    // The note decides what is sent: a required note left empty sends nothing at all.
    void decisions_data()
    {
        // Rows show the rules. Approve accepts an empty note and sends "". Reject and send back
        // need a note, and whitespace-only text counts as empty and sends nothing. Typed text is
        // trimmed before sending, and pressing Back sends nothing for any button.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed"); // "<back>" presses Back
        QTest::addColumn<QString>("sent");  // the note sent, "<none>" when nothing is
        QTest::addColumn<QString>("report");
        QTest::newRow("approve, empty note") << "approve"
                                             << ""
                                             << ""
                                             << "Approved — the Admin can go ahead";
        QTest::newRow("approve, trimmed") << "approve"
                                          << "  ok, go  "
                                          << "ok, go"
                                          << "Approved — the Admin can go ahead";
        QTest::newRow("reject, empty note") << "reject"
                                            << "   "
                                            << "<none>"
                                            << "";
        QTest::newRow("reject with a note") << "reject"
                                            << "Too dear"
                                            << "Too dear"
                                            << "Not approved";
        QTest::newRow("send back, empty") << "send_back"
                                          << ""
                                          << "<none>"
                                          << "";
        QTest::newRow("send back with a note") << "send_back"
                                               << "Ask two more firms"
                                               << "Ask two more firms"
                                               << "Sent back to the Admin";
        QTest::newRow("approve, back") << "approve"
                                       << "<back>"
                                       << "<none>"
                                       << "";
    }
    void decisions()
    {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QFETCH(QString, report);
        // The request id "r/7" holds a slash, which the POST target must carry percent-encoded as
        // r%2F7.
        auto tab = loadedTab({{"pending", QJsonArray{request(QStringLiteral("r/7"))}}});
        // The answer is queued before the click because the click opens the note dialog, and the
        // dialog takes the next queued answer.
        dialogs::answerNextForTest(typed == QLatin1String("<back>")
                                       ? dialogs::Answer::no()
                                       : dialogs::Answer::typed(typed));
        // Decision buttons are named "admin-decide-" plus the action, and the action is also the
        // last segment of the POST path.
        tab->findChild<QPushButton *>(QStringLiteral("admin-decide-") + button)->click();
        // A queue of zero means the dialog was shown and consumed its answer, so lastShownForTest
        // now describes it.
        QTRY_COMPARE(dialogs::pendingAnswersForTest(), 0);
        const dialogs::Shown shown = dialogs::lastShownForTest();
        QCOMPARE(shown.kind, QStringLiteral("askLines"));
        // Only approve asks for an optional note. Reject and send back say in the body that a note
        // is needed.
        QCOMPARE(shown.body, button == QLatin1String("approve")
                                 ? QStringLiteral("Your note")
                                 : QStringLiteral("Your note (needed to reject or send back)"));
        // When nothing should be sent there is no notice to wait for. A short fixed wait gives any
        // stray request time to arrive before checking that no POST and no notice appeared.
        if (sent == QLatin1String("<none>")) {
            QTest::qWait(50);
            QVERIFY(posts().isEmpty());
            QCOMPARE(noticeText(), QString());
            return;
        }
        // Waiting for the notice first ensures the POST has been answered. Exactly one POST goes
        // to requests/<encoded id>/<action>, and its body holds only the trimmed note.
        QTRY_COMPARE(noticeText(), report);
        QCOMPARE(posts().size(), 1);
        QCOMPARE(posts().at(0).target,
                 QByteArray("/api/v1/admin/chairman/requests/r%2F7/") + button.toLatin1());
        QCOMPARE(QJsonDocument::fromJson(posts().at(0).body).object(),
                 (QJsonObject{{"note", sent}}));
    }

    void renewals()
    {
        // e1 has an amount and is on time. e2 has no amount and is late, so it shows ₹0 and the
        // red colour.
        const QJsonArray due{
            QJsonObject{{"id", "e1"},
                        {"title", "Domain"},
                        {"amount", 899},
                        {"due", "2026-12-20"},
                        {"late", false}},
            QJsonObject{
                {"id", "e2"}, {"title", "Mail service"}, {"due", "2026-12-10"}, {"late", true}}};
        auto tab = loadedTab({{"due", due}});
        // The renewals section title appears only when "due" has entries, as the empty case at the
        // end shows.
        QVERIFY(texts(tab.get(), QStringLiteral("admin-section-title"))
                    .contains(QStringLiteral("⏰ Renewals due in the next 14 days")));
        const QList<QFrame *> cards = tab->findChildren<QFrame *>(QStringLiteral("admin-renewal"));
        QCOMPARE(cards.size(), 2);
        // The late card's subtitle uses the hud palette's red as its WindowText colour, and the
        // on-time one must not.
        const QColor red = hud::color(HudColor::Red);
        QLabel *onTime = cards.at(0)->findChild<QLabel *>(QStringLiteral("admin-row-subtitle"));
        QLabel *late = cards.at(1)->findChild<QLabel *>(QStringLiteral("admin-row-subtitle"));
        QCOMPARE(onTime->text(), QStringLiteral("₹899 · due 2026-12-20"));
        QCOMPARE(late->text(), QStringLiteral("₹0 · due 2026-12-10"));
        QVERIFY(onTime->palette().color(QPalette::WindowText) != red);
        QCOMPARE(late->palette().color(QPalette::WindowText), red);
        QCOMPARE(cards.at(0)->findChild<QToolButton *>(QStringLiteral("admin-renew"))->toolTip(),
                 QStringLiteral("Paid — renew"));

        // Paid: recorded at once, no question.
        cards.at(0)->findChild<QToolButton *>(QStringLiteral("admin-renew"))->click();
        // Renewing posts at once with an empty JSON body. An empty dialog kind shows no dialog was
        // raised.
        QTRY_COMPARE(noticeText(), QStringLiteral("Renewal recorded"));
        QCOMPARE(dialogs::lastShownForTest().kind, QString());
        QCOMPARE(posts().value(0).target, QByteArray("/api/v1/admin/chairman/expenses/e1/renew"));
        QCOMPARE(QJsonDocument::fromJson(posts().value(0).body).object(), QJsonObject());

        // Stop: asked first; "no" sends nothing, "yes" stops it.
        QTRY_COMPARE(tab->loader()->shownStatus(), PageStatus::Ready);
        // After the renewal the test waits for the tab to be Ready again. The lambda looks the
        // late card up anew on each call instead of reusing cards, so it acts on whatever the tab
        // shows at that moment.
        auto stop = [&] {
            tab->findChildren<QFrame *>(QStringLiteral("admin-renewal"))
                .at(1)
                ->findChild<QToolButton *>(QStringLiteral("admin-stop"))
                ->click();
        };
        // Stopping asks first. The dialog's title is the action and its body names the item, taken
        // from the card's title.
        dialogs::answerNextForTest(dialogs::Answer::no());
        stop();
        QTRY_COMPARE(dialogs::pendingAnswersForTest(), 0);
        QCOMPARE(dialogs::lastShownForTest().title, QStringLiteral("Stop it"));
        QCOMPARE(dialogs::lastShownForTest().body, QStringLiteral("Mail service"));
        // After a "no", the fixed wait lets any request arrive. The count must still be 1, which
        // is only the earlier renewal.
        QTest::qWait(50);
        QCOMPARE(posts().size(), 1);
        // A "yes" posts to expenses/<id>/stop as the second POST.
        dialogs::answerNextForTest(dialogs::Answer::yes());
        stop();
        QTRY_COMPARE(noticeText(), QStringLiteral("Stopped — no more renewals"));
        QCOMPARE(posts().value(1).target, QByteArray("/api/v1/admin/chairman/expenses/e2/stop"));

        // An empty "due" array builds no renewal cards and no renewals section title.
        std::unique_ptr<QWidget> none(admin::chairmanView({{"due", QJsonArray{}}}, {}));
        QVERIFY(none->findChildren<QFrame *>(QStringLiteral("admin-renewal")).isEmpty());
        QVERIFY(!texts(none.get(), QStringLiteral("admin-section-title"))
                     .contains(QStringLiteral("⏰ Renewals due in the next 14 days")));
    }

    void serviceLines_data()
    {
        QTest::addColumn<QJsonObject>("service");
        QTest::addColumn<QString>("line");
        // Every row starts from a live Business apps service at 10%. The with() lambda overlays or
        // adds the given keys on a copy of base.
        const QJsonObject base{{"group", "Business apps"}, {"stage", "live"}, {"rate_pct", 10}};
        auto with = [&base](const QJsonObject &more) {
            QJsonObject out = base;
            for (auto it = more.begin(); it != more.end(); ++it) {
                out.insert(it.key(), it.value());
            }
            return out;
        };
        // With no price, no users and no stage_label, only the commission part is left. A price of
        // 0 shows "free" in front of it.
        QTest::newRow("live, no price") << base << QStringLiteral("Affiliate commission: 10%");
        QTest::newRow("free") << with({{"price", 0}})
                              << QStringLiteral("free · Affiliate commission: 10%");
        // Parts are joined with " · " in this order: price with unit, users, stage label,
        // commission. Fractional values get two decimals, as 149.5 gives ₹149.50 and 12.5 gives
        // 12.50%.
        QTest::newRow("price, unit, users, stage")
            << with({{"price", 149.5},
                     {"unit", "a month"},
                     {"users", 42},
                     {"stage", "ready"},
                     {"stage_label", "Ready"},
                     {"rate_pct", 12.5}})
            << QStringLiteral("₹149.50 a month · Users: 42 · Ready · Affiliate commission: 12.50%");
        // In the "Free apps" group the commission part is left out entirely, so a free app's line
        // is just "free".
        QTest::newRow("free apps have no commission")
            << with({{"group", "Free apps"}, {"price", 0}}) << QStringLiteral("free");
        // A non-number rate shows 0%, and a huge one is printed in exponent form.
        QTest::newRow("absurd commission")
            << with({{"rate_pct", 1e300}}) << QStringLiteral("Affiliate commission: 1e+300%");
        QTest::newRow("commission not a number")
            << with({{"rate_pct", "lots"}}) << QStringLiteral("Affiliate commission: 0%");
    }
    void serviceLines()
    {
        QFETCH(QJsonObject, service);
        QFETCH(QString, line);
        QCOMPARE(admin::serviceLine(service), line);
    }

    void catalogueGroupsInFirstSeenOrder()
    {
        // The groups arrive as Business, Free, Business, Courses. Section titles list each group
        // once in first-seen order: the waiting section, the ready section, the groups, then the
        // log.
        const QJsonArray services{service("a", "Business apps", "live", true),
                                  service("b", "Free apps", "live", true),
                                  service("c", "Business apps", "ready", false),
                                  service("d", "Courses", "development", false)};
        std::unique_ptr<QWidget> view(
            admin::chairmanView({{"services", services}, {"log", QJsonArray{}}}, {}));
        QCOMPARE(
            texts(view.get(), QStringLiteral("admin-section-title")),
            (QStringList{"🧰 Waiting for your decision (0)",
                         "🚦 Ready — waiting for you to switch on", "Business apps", "Free apps",
                         "Courses", "📝 Technical log — what the Admin did at no cost"}));
        // Only services at stage "ready" are listed in the ready section, so only c appears there.
        QCOMPARE(texts(view.get(), QStringLiteral("admin-ready-name")), QStringList{"c service"});
        QStringList order;
        for (QFrame *card : view->findChildren<QFrame *>(QStringLiteral("admin-service"))) {
            order << card->property("key").toString();
        }
        // Cards are gathered under their group, so c follows a even though b came between them in
        // the reply.
        QCOMPARE(order, (QStringList{"a", "c", "b", "d"}));
        // No "Decided before" without decisions; an empty log says so.
        QVERIFY(texts(view.get(), {}).contains(QStringLiteral("Nothing written yet.")));
    }

    // The focus ring of a catalogue card shows on its left and right sides too, not only in
    // the gaps above and below it.
    void catalogueCardShowsItsWholeFocusRing()
    {
        // The focus ring is installed before the view exists so that the card's focus is drawn.
        focusring::install();
        const QJsonArray services{service("a", "Business apps", "live", true),
                                  service("b", "Business apps", "live", true)};
        // The view sits in a plain window, tall enough to show the whole catalogue. The window
        // must be active for setFocus to take effect.
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->addWidget(admin::chairmanView({{"services", services}, {"log", QJsonArray{}}}, {}));
        window.resize(1000, 1400);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QFrame *card = serviceCard(&window, "a");
        QVERIFY(card);
        // A tab focus reason is used so the ring is drawn as it would be for keyboard focus. The
        // test waits until the ring tracks this card before grabbing.
        card->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(focusring::ringedWidget(), card);
        const QImage image = window.grab().toImage();
        const QColor ring = focusring::colorFor(card);
        // A pixel counts as ring when the summed channel difference from the ring colour is under
        // 90. This allows for antialiased or blended edges.
        const auto ringAt = [&image, &ring](QPoint at) {
            const QColor c = image.pixelColor(at);
            return qAbs(c.red() - ring.red()) + qAbs(c.green() - ring.green()) +
                       qAbs(c.blue() - ring.blue()) <
                   90;
        };
        // The card's box in window coordinates. The probes sit one pixel outside its left, right
        // and top edges at their midpoints.
        const QRect box(card->mapTo(&window, QPoint(0, 0)), card->size());
        const int middle = box.center().y();
        QVERIFY2(ringAt({box.left() - 1, middle}), "left side");
        QVERIFY2(ringAt({box.right() + 1, middle}), "right side");
        QVERIFY2(ringAt({box.center().x(), box.top() - 1}), "top side");
    }

    void pastDecisionsAndLog()
    {
        // The first recent decision has a monthly cost and a note, and the second has neither. The
        // log entry has a kind and an author.
        const QJsonObject reply{
            {"recent",
             QJsonArray{QJsonObject{{"title", "CDN"},
                                    {"cost_monthly", 300},
                                    {"status_label", "Approved"},
                                    {"note", "Go"}},
                        QJsonObject{{"title", "Chat tool"}, {"status_label", "Not approved"}}}},
            {"log",
             QJsonArray{QJsonObject{
                 {"title", "Renewed the certificate"}, {"kind", "Security"}, {"by", "admin"}}}}};
        std::unique_ptr<QWidget> view(admin::chairmanView(reply, {}));
        QVERIFY(
            texts(view.get(), QStringLiteral("admin-section-title")).contains("Decided before"));
        // Subtitles come out with recent decisions first, then the log. A decision line is cost,
        // status label and the note in curly quotes. A missing cost shows ₹0, and a log line is
        // kind · author.
        const QStringList lines = texts(view.get(), QStringLiteral("admin-row-subtitle"));
        QCOMPARE(lines, (QStringList{"₹0 + ₹300/month · Approved · “Go”", "₹0 · Not approved",
                                     "Security · admin"}));
    }

    void switches_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("report");
        // Only a service that is in development and off cannot be switched. One that is on can
        // always be taken off sale. Turning a service on reports "On sale" and turning it off
        // reports "Taken off sale".
        QTest::newRow("development, off") << "development" << false << false << "";
        QTest::newRow("development, on") << "development" << true << true << "Taken off sale";
        QTest::newRow("live, off") << "live" << false << true << "On sale";
        QTest::newRow("live, on") << "live" << true << true << "Taken off sale";
    }
    void switches()
    {
        QFETCH(QString, stage);
        QFETCH(bool, on);
        QFETCH(bool, usable);
        QFETCH(QString, report);
        // The key "k/1" holds a slash, and it travels unchanged in the JSON body rather than in
        // the path.
        const QJsonObject one = service("k/1", "Business apps", stage, on);
        // canSwitch must agree with whether the switch is enabled.
        QCOMPARE(admin::canSwitch(one), usable);
        auto tab = loadedTab({{"services", QJsonArray{one}}});
        auto *toggle = tab->findChild<HudSwitch *>(QStringLiteral("admin-service-switch"));
        QCOMPARE(toggle->isChecked(), on);
        QCOMPARE(toggle->isEnabled(), usable);
        if (!usable) {
            return;
        }
        // A real mouse click is used. An enabled switch posts the opposite of its current state.
        QTest::mouseClick(toggle, Qt::LeftButton);
        // It keeps what the platform holds until the reload says otherwise.
        QCOMPARE(toggle->isChecked(), on);
        QTRY_COMPARE(noticeText(), report);
        // The body carries the key and the requested state, !on.
        QCOMPARE(posts().value(0).target, QByteArray("/api/v1/admin/chairman/services/switch"));
        QCOMPARE(QJsonDocument::fromJson(posts().value(0).body).object(),
                 (QJsonObject{{"key", "k/1"}, {"on", !on}}));
    }

    void switchWithoutLeaveShowsItsState()
    {
        // Both services forbid switching, with "switch" set to false. No HudSwitch is built for
        // either, and a state label shows "On sale" or "Off sale" instead.
        std::unique_ptr<QWidget> view(admin::chairmanView(
            {{"services", QJsonArray{service("a", "Courses", "live", true, false),
                                     service("b", "Courses", "live", false, false)}}},
            {}));
        QVERIFY(!view->findChild<HudSwitch *>());
        QCOMPARE(texts(view.get(), QStringLiteral("admin-service-state")),
                 (QStringList{"On sale", "Off sale"}));
    }

    void readyListSwitchesOn()
    {
        // Both services are ready and off, but x may not be switched. Only new gets a switch-on
        // button.
        auto tab =
            loadedTab({{"services", QJsonArray{service("new", "Courses", "ready", false),
                                               service("x", "Courses", "ready", false, false)}}});
        const auto buttons = tab->findChildren<QPushButton *>(QStringLiteral("admin-switch-on"));
        QCOMPARE(buttons.size(), 1); // none where the owner may not switch
        // Clicking it posts the same switch request as the toggle, always with on set to true.
        buttons.at(0)->click();
        QTRY_COMPARE(noticeText(), QStringLiteral("On sale"));
        QCOMPARE(QJsonDocument::fromJson(posts().value(0).body).object(),
                 (QJsonObject{{"key", "new"}, {"on", true}}));
    }

    // Press and hold, or the keyboard, asks for the commission; never on a free app.
    void commission_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("press and hold") << "hold";
        QTest::newRow("menu key") << "menu";
        QTest::newRow("enter") << "enter";
    }
    void commission()
    {
        QFETCH(QString, how);
        // The press-and-hold interval is cut to 30 ms so the 120 ms hold below is long enough to
        // trigger it.
        QGuiApplication::styleHints()->setMousePressAndHoldInterval(30);
        auto tab =
            loadedTab({{"standard_pct", 7.5},
                       {"services", QJsonArray{service("paid", "Business apps", "live", true),
                                               service("gift", "Free apps", "live", true)}}});
        QFrame *paid = serviceCard(tab.get(), QStringLiteral("paid"));
        QFrame *gift = serviceCard(tab.get(), QStringLiteral("gift"));
        // The free app's card takes no focus, so the keyboard paths cannot reach it. The hold path
        // must also raise nothing for it.
        QCOMPARE(gift->focusPolicy(), Qt::NoFocus);
        QCOMPARE(paid->accessibleName(), QStringLiteral("paid service"));

        // Each of the three ways to ask is acted out on the given card. The hold path keeps a
        // QPointer because a saved commission reloads the tab, and the release is sent only if the
        // card still exists.
        const auto ask = [&how](QWidget *card) {
            if (how == QLatin1String("hold")) {
                QPointer<QWidget> held = card;
                QTest::mousePress(card, Qt::LeftButton, {}, QPoint(20, 10));
                QTest::qWait(120);
                if (held) { // a saved commission reloads the tab
                    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(20, 10));
                }
            } else if (how == QLatin1String("menu")) {
                card->setFocus();
                QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), QPoint(5, 5));
                QApplication::sendEvent(card, &event);
            } else {
                card->setFocus();
                QTest::keyClick(card, Qt::Key_Return);
            }
        };
        // No dialog kind after asking on the free app means no commission dialog was opened for
        // it.
        ask(gift);
        QTest::qWait(50);
        QCOMPARE(dialogs::lastShownForTest().kind, QString());

        // The typed value is sent trimmed and as a string, "12.5", not as a number.
        dialogs::answerNextForTest(dialogs::Answer::typed(QStringLiteral(" 12.5 ")));
        ask(paid);
        QTRY_COMPARE(noticeText(), QStringLiteral("Commission saved"));
        // The dialog names the service it sets.
        QCOMPARE(dialogs::lastShownForTest().title,
                 QStringLiteral("Affiliate commission — paid service"));
        // The reply's standard_pct of 7.5 is shown in the dialog body with two decimals.
        QCOMPARE(dialogs::lastShownForTest().body,
                 QStringLiteral("Standard affiliate commission: 7.50%"));
        QCOMPARE(posts().size(), 1);
        QCOMPARE(posts().at(0).target, QByteArray("/api/v1/admin/chairman/services/commission"));
        QCOMPARE(QJsonDocument::fromJson(posts().at(0).body).object(),
                 (QJsonObject{{"key", "paid"}, {"pct", "12.5"}}));
        QGuiApplication::styleHints()->setMousePressAndHoldInterval(-1);
    }

    void emptyCommissionAsksForTheStandardRate()
    {
        // This reply has no standard_pct. The answer is whitespace only.
        auto tab = loadedTab({{"services", QJsonArray{service("paid", "Courses", "live", true)}}});
        dialogs::answerNextForTest(dialogs::Answer::typed(QStringLiteral("  ")));
        QFrame *paid = serviceCard(tab.get(), QStringLiteral("paid"));
        paid->setFocus();
        // Space opens the commission dialog too, along with Return and the menu key.
        QTest::keyClick(paid, Qt::Key_Space);
        QTRY_COMPARE(noticeText(), QStringLiteral("Commission saved"));
        // An empty answer is still sent, as an empty pct string.
        QCOMPARE(QJsonDocument::fromJson(posts().value(0).body).object(),
                 (QJsonObject{{"key", "paid"}, {"pct", ""}}));
        // The reply named no standard rate: no "0%" is hinted at.
        QCOMPARE(dialogs::lastShownForTest().body, QStringLiteral("Your note"));
    }

    void refusedActionKeepsTheTab()
    {
        // The approve path is overridden to fail with status 409 and an error message. Other paths
        // keep the empty-object fallback.
        auto tab = loadedTab({{"pending", QJsonArray{request(QStringLiteral("9"))}}});
        m_server->on(QStringLiteral("/api/v1/admin/chairman/requests/9/approve"),
                     Answer::json("{\"error\":\"Already decided.\"}", 409));
        dialogs::answerNextForTest(dialogs::Answer::typed(QString()));
        tab->findChild<QPushButton *>(QStringLiteral("admin-decide-approve"))->click();
        // The server's error text becomes the notice.
        QTRY_COMPARE(noticeText(), QStringLiteral("Already decided."));
        int reads = 0;
        for (const ScriptedServer::Request &request : m_server->requests()) {
            reads += request.method == "GET" ? 1 : 0;
        }
        // Only the first load was a GET, so a refused action does not reload the tab.
        QCOMPARE(reads, 1);
    }

    // A note answered after the owner moved to another tab sends nothing.
    void noteAnsweredAfterTheTabWentSendsNothing()
    {
        // This runs through the whole console as the signed-in owner rather than a lone Loaded
        // page. That way the tab can be switched away while the dialog is still open.
        signInOwner();
        m_server->on(kChairman, Answer::json(json({{"pending", QJsonArray{request("5")}}})));
        m_server->setFallback([](const ScriptedServer::Request &) { return Answer::json("{}"); });
        AdminScreen *screen = nullptr;
        auto console = open(&screen);
        screen->home()->showTab(adminTabIndex(QStringLiteral("chairman")));
        auto *loaded = qobject_cast<Loaded *>(screen->home()->currentContent());
        QTRY_COMPARE(loaded->loader()->shownStatus(), PageStatus::Ready);
        loaded->findChild<QPushButton *>(QStringLiteral("admin-decide-reject"))->click();
        QWidget *dialog = nullptr;
        // The assignment is wrapped in double parentheses so it can serve as the condition. The
        // loop waits until the modal note dialog is up.
        QTRY_VERIFY((dialog = QApplication::activeModalWidget()));
        // The owner moves to the messages tab before answering. The note is then typed and
        // confirmed in the still-open dialog.
        screen->home()->showTab(adminTabIndex(QStringLiteral("messages")));
        dialog->findChild<QPlainTextEdit *>(QStringLiteral("dialog-field"))
            ->setPlainText(QStringLiteral("Too dear"));
        dialog->findChild<QPushButton *>(QStringLiteral("dialog-yes"))->click();
        QTest::qWait(50);
        // Any POST to a chairman path would mean the answer outlived its tab. The target is
        // printed if the check fails.
        for (const ScriptedServer::Request &sent : posts()) {
            QVERIFY2(!sent.target.contains("/chairman/"), sent.target.constData());
        }
    }

    // A language change re-reads every text in place: figures, titles, lines and the switch.
    void languageChangeRetranslatesInPlace()
    {
        // Loads the translation catalogue so that switching to "hi" changes the texts.
        initI18n(); // the packaged catalogue
        std::unique_ptr<QWidget> view(admin::chairmanView(
            {{"services", QJsonArray{service("a", "Courses", "live", true)}}}, {}));
        setLang(QStringLiteral("hi"));
        // The figure's label is the translated text in upper case.
        QCOMPARE(view->findChild<StatCard *>()->labelView()->text(),
                 t(QStringLiteral("Spent this month")).toUpper());
        QCOMPARE(texts(view.get(), QStringLiteral("admin-section-title")).value(0),
                 QStringLiteral("🧰 ") + t(QStringLiteral("Waiting for your decision")) +
                     QStringLiteral(" (0)"));
        QVERIFY(texts(view.get(), QStringLiteral("admin-row-subtitle"))
                    .value(0)
                    .contains(t(QStringLiteral("Affiliate commission"))));
        // The switch's accessible name is the translated state, a colon and the service name.
        QCOMPARE(view->findChild<HudSwitch *>()->accessibleName(),
                 t(QStringLiteral("On sale")) + QStringLiteral(": a service"));
        // Checks that "On sale" really has a different Hindi text, so the comparisons above would
        // fail if nothing were retranslated.
        QVERIFY(t(QStringLiteral("On sale")) != QStringLiteral("On sale"));
        // Switches back to English so later tests see English texts.
        setLang(QStringLiteral("en"));
    }

    // Pictures for the README, only when asked: NUVORA_SCREENSHOT_DIR=docs.
    void screenshots()
    {
        PAGE_TEST_SCREENSHOTS_INTO(dir);
        initI18n(); // the packaged catalogue
        // Builds a catalogue entry with every field given, unlike service(), so the pictures show
        // real prices, user counts and stage labels.
        const auto offered = [](const QString &key, const QString &name, const QString &group,
                                double price, const QString &unit, int users, const QString &stage,
                                const QString &stageLabel, double pct, bool canSwitch, bool on) {
            return QJsonObject{{"key", key},      {"name", name},
                               {"group", group},  {"price", price},
                               {"unit", unit},    {"users", users},
                               {"stage", stage},  {"stage_label", stageLabel},
                               {"rate_pct", pct}, {"switch", canSwitch},
                               {"on", on}};
        };
        const QJsonObject reply{
            {"expenses", QJsonObject{{"month", 4250}, {"year", 61890.5}, {"running", 3120}}},
            {"pending",
             QJsonArray{QJsonObject{{"id", "REQ-31"},
                                    {"title", "Backups to a second city"},
                                    {"cost_monthly", 1499},
                                    {"kind", "Hosting"},
                                    {"vendor", "CloudNine"},
                                    {"by", "admin"},
                                    {"at", "2026-12-16"},
                                    {"detail", "Nightly copies of the database, kept 30 days."}},
                        QJsonObject{{"id", "REQ-32"},
                                    {"title", "SMS sender id for order updates"},
                                    {"cost_once", 2500},
                                    {"cost_monthly", 99.5},
                                    {"kind", "Messaging"},
                                    {"vendor", ""},
                                    {"by", "admin"},
                                    {"at", "2026-12-17"},
                                    {"detail", ""}}}},
            {"due", QJsonArray{QJsonObject{{"id", "EXP-7"},
                                           {"title", "Domain nuvora.in"},
                                           {"amount", 899},
                                           {"due", "2026-12-21"},
                                           {"late", false}},
                               QJsonObject{{"id", "EXP-9"},
                                           {"title", "Mail service"},
                                           {"amount", 1180},
                                           {"due", "2026-12-15"},
                                           {"late", true}}}},
            {"services",
             QJsonArray{offered("khata", "NUVORA Khata", "Business apps", 149, "a month", 1204,
                                "live", "Live", 12.5, true, true),
                        offered("vaastu", "Vaastu Plan", "Vaastu", 999, "a plan", 0, "ready",
                                "Ready", 15, true, false),
                        offered("sites", "Shop websites", "Business apps", 299, "a month", 42,
                                "development", "In development", 10, true, false),
                        offered("hub", "NUVORA Hub", "Free apps", 0, "", 5310, "live", "Live", 0,
                                false, true)}},
            {"standard_pct", 10},
            {"recent", QJsonArray{QJsonObject{{"title", "Bigger server for the festival"},
                                              {"cost_monthly", 1800},
                                              {"status_label", "Approved"},
                                              {"note", "Till 15 January only"}}}},
            {"log", QJsonArray{QJsonObject{{"title", "Renewed the TLS certificate"},
                                           {"kind", "Security"},
                                           {"by", "admin"},
                                           {"at", "2026-12-16 22:10"}}}}};
        // The same reply serves both languages.
        m_server->on(kChairman, Answer::json(json(reply)));
        // For each language the owner signs in, opens the console and waits for the tab. The loop
        // then saves three pictures and signs out so the next pass starts fresh.
        for (const QString &lang : {QStringLiteral("en"), QStringLiteral("hi")}) {
            setLang(lang);
            signInOwner();
            AdminScreen *screen = nullptr;
            auto console = open(&screen);
            screen->home()->showTab(adminTabIndex(QStringLiteral("chairman")));
            auto *loaded = qobject_cast<Loaded *>(screen->home()->currentContent());
            QTRY_COMPARE(loaded->loader()->shownStatus(), PageStatus::Ready);
            QTest::qWait(100);
            const QDir out(dir);
            QVERIFY(console->grab().save(
                out.filePath(QStringLiteral("screenshot-admin-chairman-%1.png").arg(lang))));
            // Further down: the catalogue with its switches.
            auto *scroll = loaded->findChild<QScrollArea *>(QStringLiteral("admin-loaded-scroll"));
            QWidget *catalogue =
                loaded->findChild<QLabel *>(QStringLiteral("admin-catalogue-title"));
            // Scrolls until the catalogue title sits 12 px below the top of the scroll area's
            // content.
            scroll->verticalScrollBar()->setValue(catalogue->mapTo(scroll->widget(), QPoint()).y() -
                                                  12);
            QTest::qWait(50);
            QVERIFY(console->grab().save(out.filePath(
                QStringLiteral("screenshot-admin-chairman-catalogue-%1.png").arg(lang))));
            // The note of a refusal, which cannot be sent empty.
            loaded->findChild<QPushButton *>(QStringLiteral("admin-decide-reject"))->click();
            QWidget *dialog = nullptr;
            QTRY_VERIFY((dialog = QApplication::activeModalWidget()));
            QTest::qWait(50);
            QVERIFY(dialog->grab().save(
                out.filePath(QStringLiteral("screenshot-admin-chairman-note-%1.png").arg(lang))));
            QTest::keyClick(dialog, Qt::Key_Escape);
            adminApi().signOut();
        }
        setLang(QStringLiteral("en"));
    }
};

// QTEST_MAIN supplies main() and the application object. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestAdminChairman)
#include "test_admin_chairman.moc"
