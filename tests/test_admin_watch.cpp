/*
 * Runs the admin console's watch tabs (messages, vendor reviews and activity) under Qt Test, on
 * the same fixture and scripted server as the other admin tab tests. Three local helpers flatten
 * results for comparison: repeated builds a JSON array of copies, labels lists the labels of menu
 * choices, and texts gathers label texts by object name. Builders such as messagesView,
 * reviewChoices, stars, reportCount, vendorSubtitle and activityLook are checked directly on JSON.
 * The reviews page is loaded through Loaded, acted on with a queued yes answer, and checked
 * through the POST the server recorded.
 */
#include "admin_console_fixture.h"
#include "kit/palette.h"

using namespace adminsample;

namespace {

// Returns count copies of entry; zero or a negative count gives an empty array.
QJsonArray repeated(int count, const QJsonObject &entry)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        list.append(entry);
    }
    return list;
}

// Keeps the choices' order, so comparisons also check the menu order.
QStringList labels(const QList<admin::RowChoice> &choices)
{
    QStringList out;
    for (const admin::RowChoice &choice : choices) {
        out << choice.label;
    }
    return out;
}

// findChildren searches the whole widget tree in order, and an empty name matches every QLabel,
// which the empty-page check relies on.
QStringList texts(const QWidget *view, const QString &name)
{
    QStringList out;
    for (const QLabel *label : view->findChildren<QLabel *>(name)) {
        out << label->text();
    }
    return out;
}

} // namespace

class TestAdminWatch : public AdminConsoleFixture
{
    Q_OBJECT

private slots:
    // Each slot runs between setUp and tearDown of the fixture.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // --- Messages ---

    void messagesCountEverythingButShowFifteen()
    {
        // Twenty held messages and twenty tickets test that counts cover every entry while the
        // held list shows only part of it.
        const QJsonObject held{
            {"subject", "Receipt"}, {"channel", "email"}, {"to", "a@x.in"}, {"at", "09:10"}};
        const QJsonObject ticket{
            {"subject", "Help"}, {"owner", "asha"}, {"status", "open"}, {"at", "08:00"}};
        const QJsonObject reply{
            {"outbox_held", repeated(20, held)},
            {"tickets", repeated(20, ticket)},
            {"feedback", QJsonArray{QJsonObject{{"rating", 3},
                                                {"subject", ""},
                                                {"message", "Make it faster"},
                                                {"from", "dev"},
                                                {"kind", "speed"},
                                                {"at", "07:00"}},
                                    QJsonObject{{"subject", "Nice"}, {"from", "lata"}}}}};
        std::unique_ptr<QWidget> view(admin::messagesView(reply, {}));
        const QStringList sections = texts(view.get(), QStringLiteral("admin-section-title"));
        // Held and ticket section titles carry the full count, 20, while feedback gets no count.
        QCOMPARE(sections, (QStringList{QStringLiteral("📤 Held in the Outbox (20)"),
                                        QStringLiteral("🎫 Open support tickets (20)"),
                                        QStringLiteral("💬 Latest feedback")}));
        const QStringList titles = texts(view.get(), QStringLiteral("admin-row-title"));
        // Held rows are capped at 15 but all 20 ticket rows are shown, so the cap applies only to
        // the held list.
        QCOMPARE(titles.count(QStringLiteral("Receipt")), 15);
        QCOMPARE(titles.count(QStringLiteral("Help")), 20);
        // When the subject is empty, the feedback row's title falls back to the message.
        QVERIFY(titles.contains(QStringLiteral("Make it faster"))); // the empty subject
        // A held message's subtitle is the channel, an arrow, the recipient and the time.
        QCOMPARE(texts(view.get(), QStringLiteral("admin-row-subtitle")).value(0),
                 QStringLiteral("email → a@x.in · 09:10"));
        // A rating of 3 leads with three stars, and feedback with no rating leads with a speech
        // bubble instead.
        QCOMPARE(texts(view.get(), QStringLiteral("admin-feedback-lead")),
                 (QStringList{QStringLiteral("★★★"), QStringLiteral("💬")}));
        // The two website buttons open their pages.
        const auto buttons =
            view->findChildren<QPushButton *>(QStringLiteral("admin-open-website"));
        QCOMPARE(buttons.size(), 2);
        buttons.at(0)->click();
        buttons.at(1)->click();
        // The clicks are recorded in m_app->links.opened in order: the outbox page, then the
        // tickets page, both on the scripted server's URL.
        QCOMPARE(m_app->links.opened,
                 (QList<QUrl>{m_server->url(QStringLiteral("/outbox")),
                              m_server->url(QStringLiteral("/help/tickets"))}));
    }

    // --- Vendor reviews ---

    void reviewAndVendorMenus()
    {
        // A hidden review loses Hide but keeps Keep and Delete.
        QCOMPARE(labels(admin::reviewChoices({{"hidden", true}})),
                 (QStringList{QStringLiteral("Keep"), QStringLiteral("Delete")}));
        QCOMPARE(labels(admin::reviewChoices({{"hidden", false}})),
                 (QStringList{QStringLiteral("Keep"), QStringLiteral("Hide"),
                              QStringLiteral("Delete")}));
        // A vendor's first choice flips with hidden (Show when hidden, Hide otherwise), and Delete
        // is always last; an empty object counts as not hidden.
        QCOMPARE(labels(admin::vendorChoices({{"hidden", true}})),
                 (QStringList{QStringLiteral("Show"), QStringLiteral("Delete")}));
        QCOMPARE(labels(admin::vendorChoices({})),
                 (QStringList{QStringLiteral("Hide"), QStringLiteral("Delete")}));
    }

    // However large the rating that came, a row draws at most five stars.
    void starsAreBounded_data()
    {
        // Up to five the rating is drawn as that many stars. From six on it becomes one star and
        // the number.
        QTest::addColumn<QJsonValue>("rating");
        QTest::addColumn<QString>("shown");
        QTest::newRow("three") << QJsonValue(3) << QStringLiteral("★★★");
        QTest::newRow("five") << QJsonValue(5) << QStringLiteral("★★★★★");
        QTest::newRow("six") << QJsonValue(6) << QStringLiteral("★ 6");
        QTest::newRow("two million") << QJsonValue(2000000) << QStringLiteral("★ 2000000");
        // A value beyond the int range, or a negative one, gives an empty string and no stars.
        QTest::newRow("past the int range") << QJsonValue(4294967296.0) << QString();
        QTest::newRow("negative") << QJsonValue(-4) << QString();
    }
    void starsAreBounded()
    {
        QFETCH(QJsonValue, rating);
        QFETCH(QString, shown);
        QCOMPARE(admin::stars(rating), shown);
    }

    void reportsAreCounted_data()
    {
        QTest::addColumn<QJsonValue>("reports");
        QTest::addColumn<QString>("shown");
        // The word is singular only for 1. A string value is used as it is, followed by "reports".
        QTest::newRow("one") << QJsonValue(1) << QStringLiteral("1 report");
        QTest::newRow("three") << QJsonValue(3) << QStringLiteral("3 reports");
        QTest::newRow("as text") << QJsonValue(QStringLiteral("many"))
                                 << QStringLiteral("many reports");
    }
    void reportsAreCounted()
    {
        QFETCH(QJsonValue, reports);
        QFETCH(QString, shown);
        QCOMPARE(admin::reportCount({{"reports", reports}}), shown);
    }

    void vendorSubtitles_data()
    {
        QTest::addColumn<QJsonObject>("vendor");
        QTest::addColumn<QString>("subtitle");
        // Only the parts present are joined with " · "; the city and "Shared by" always appear.
        QTest::newRow("bare") << QJsonObject{{"city", "Pune"}, {"added_by", "kiran"}}
                              << QStringLiteral("Pune · Shared by kiran");
        // The average comes with the review count in brackets, and the report count follows a flag
        // sign.
        QTest::newRow("rated and reported")
            << QJsonObject{{"city", "Pune"},
                           {"avg", 4.5},
                           {"reviews", 8},
                           {"reported", 2},
                           {"added_by", "kiran"}}
            << QStringLiteral("Pune · ★ 4.5 (8) · ⚑ 2 · Shared by kiran");
    }
    void vendorSubtitles()
    {
        QFETCH(QJsonObject, vendor);
        QFETCH(QString, subtitle);
        QCOMPARE(admin::vendorSubtitle(vendor), subtitle);
    }

    void reviewsAskThenActOnTheirPath()
    {
        // The id contains a slash to check escaping, and the reply has no pending count.
        const QJsonObject reply{{"reviews", QJsonArray{QJsonObject{{"id", "r/1"},
                                                                   {"vendor", "Sharma Tents"},
                                                                   {"rating", 2},
                                                                   {"text", "Late"},
                                                                   {"shown_as", "A family"},
                                                                   {"reviewer", "kiran"},
                                                                   {"reports", 3},
                                                                   {"at", "2026-12-14"}}}}};
        m_server->on(QStringLiteral("/api/v1/admin/vendor-reviews"), Answer::json(json(reply)));
        m_server->setFallback([](const ScriptedServer::Request &) { return Answer::json("{}"); });
        Loaded loaded(QStringLiteral("/vendor-reviews"), &admin::vendorReviewsView);
        loaded.show();
        QTRY_COMPARE(loaded.loader()->shownStatus(), PageStatus::Ready);
        // The title's count is 0 although one review is listed, so it comes from the pending count
        // rather than the number of rows.
        QCOMPARE(texts(&loaded, QStringLiteral("admin-section-title")).value(0),
                 QStringLiteral("⚑ Reported reviews (0)")); // "pending" absent
        auto *menu = loaded.findChild<QToolButton *>(QStringLiteral("admin-row-menu"));
        // The menu button's accessible name names the vendor and draws the rating, so 2 gives two
        // stars.
        QCOMPARE(menu->accessibleName(), QStringLiteral("Actions: Sharma Tents · ★★"));
        dialogs::answerNextForTest(dialogs::Answer::yes());
        // For a review that is not hidden the choices are Keep, Hide, Delete, so index 1 is Hide.
        menu->menu()->actions().at(1)->trigger(); // Hide
        QTRY_COMPARE(noticeText(), QStringLiteral("Done"));
        QCOMPARE(dialogs::lastShownForTest().title, QStringLiteral("Hide this review"));
        // The confirmation body repeats the row's vendor and stars and adds the review text.
        QCOMPARE(dialogs::lastShownForTest().body, QStringLiteral("Sharma Tents · ★★ Late"));
        bool posted = false;
        for (const ScriptedServer::Request &request : m_server->requests()) {
            if (request.method == "POST") {
                posted = true;
                // The escaped id ("r/1" becomes "r%2F1") is followed by the action as the last
                // path segment, and the body is an empty JSON object.
                QCOMPARE(request.target, QByteArray("/api/v1/admin/vendor-reviews/r%2F1/hide"));
                QCOMPARE(QJsonDocument::fromJson(request.body).object(), QJsonObject());
            }
        }
        QVERIFY(posted);
        // With no reply the page still builds, and an empty name makes texts search every label
        // for the empty-state message.
        const std::unique_ptr<QWidget> empty(admin::vendorReviewsView({}, {}));
        QVERIFY(texts(empty.get(), {}).contains(QStringLiteral("Nothing to look at.")));
    }

    // --- Activity ---

    void activityLooks_data()
    {
        // Each row gives an action code, the expected icon, whether its colour should be red, and
        // the expected title.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("red");
        QTest::addColumn<QString>("title");
        // Codes starting with ADMINAPP get the admin-panel icon; the others get a plain note icon.
        QTest::newRow("console failure")
            << QStringLiteral("ADMINAPP_LOGIN_FAIL") << QStringLiteral("admin_panel_settings")
            << true << QStringLiteral("adminapp login fail");
        // In these rows red follows upper-case FAIL or LOCKED, while the lower-case "payment_fail"
        // stays plain.
        QTest::newRow("lock") << QStringLiteral("USER_LOCKED") << QStringLiteral("note") << true
                              << QStringLiteral("user locked");
        // The title is the code in lower case with underscores turned into spaces.
        QTest::newRow("plain") << QStringLiteral("ORDER_PAID") << QStringLiteral("note") << false
                               << QStringLiteral("order paid");
        QTest::newRow("lower-case fail") << QStringLiteral("payment_fail") << QStringLiteral("note")
                                         << false << QStringLiteral("payment fail");
    }
    void activityLooks()
    {
        QFETCH(QString, action);
        QFETCH(QString, icon);
        QFETCH(bool, red);
        QFETCH(QString, title);
        const admin::RowLook look = admin::activityLook({{"action", action},
                                                         {"who", "asha"},
                                                         {"what", "NV-1"},
                                                         {"detail", ""},
                                                         {"at", "09:00"}});
        QCOMPARE(look.icon, icon);
        // Red is compared with one fixed palette colour rather than checked through a flag.
        QCOMPARE(look.iconColor == QColor(QStringLiteral("#FF4D6D")), red);
        QCOMPARE(look.title, title);
        QCOMPARE(look.subtitle, QStringLiteral("asha · NV-1 · 09:00")); // no empty detail
        // Empty parts leave no empty place between separators.
        QCOMPARE(admin::activityLook({{"detail", "x"}}).subtitle, QStringLiteral("x"));
    }

    // Pictures for the README, only when asked: NUVORA_SCREENSHOT_DIR=docs.
    void screenshots()
    {
        PAGE_TEST_SCREENSHOTS_INTO(dir);
        initI18n(); // the packaged catalogue
        // Sample content for the pictures: two held messages, one ticket, and feedback with and
        // without a subject.
        m_server->on(QStringLiteral("/api/v1/admin/messages"),
                     Answer::json(json(
                         {{"outbox_held",
                           QJsonArray{QJsonObject{{"subject", "Your order NV-20480 is on its way"},
                                                  {"channel", "email"},
                                                  {"to", "asha@example.in"},
                                                  {"at", "2026-12-17 09:12"}},
                                      QJsonObject{{"subject", "Class reminder: Yoga at 7"},
                                                  {"channel", "sms"},
                                                  {"to", "+91 98xxxx1234"},
                                                  {"at", "2026-12-17 08:55"}}}},
                          {"tickets", QJsonArray{QJsonObject{{"subject", "Payment taken twice"},
                                                             {"owner", "asha"},
                                                             {"status", "open"},
                                                             {"at", "2026-12-17 08:40"}}}},
                          {"feedback",
                           QJsonArray{QJsonObject{{"rating", 5},
                                                  {"subject", "Lovely app"},
                                                  {"from", "lata"},
                                                  {"kind", "app"},
                                                  {"at", "2026-12-17 07:20"}},
                                      QJsonObject{{"subject", ""},
                                                  {"message", "Read-aloud in Marathi would help."},
                                                  {"from", "neha"},
                                                  {"kind", "idea"},
                                                  {"at", "2026-12-16 10:02"}}}}})));
        // One hidden, reported review and two vendors, one of them hidden, cover each menu and
        // subtitle case.
        m_server->on(QStringLiteral("/api/v1/admin/vendor-reviews"),
                     Answer::json(json(
                         {{"pending", 1},
                          {"reviews", QJsonArray{QJsonObject{{"id", 301},
                                                             {"vendor", "Sharma Tent House"},
                                                             {"rating", 1},
                                                             {"text", "Never came on the day."},
                                                             {"shown_as", "A family in Pune"},
                                                             {"reviewer", "kiran"},
                                                             {"reports", 3},
                                                             {"at", "2026-12-14"},
                                                             {"hidden", true}}}},
                          {"vendors", QJsonArray{QJsonObject{{"id", 41},
                                                             {"name", "Annapurna Caterers"},
                                                             {"kind", "caterer"},
                                                             {"city", "Nashik"},
                                                             {"avg", 4.4},
                                                             {"reviews", 21},
                                                             {"added_by", "asha"}},
                                                 QJsonObject{{"id", 43},
                                                             {"name", "Shubh Mehndi"},
                                                             {"kind", "mehndi"},
                                                             {"city", "Indore"},
                                                             {"reported", 2},
                                                             {"added_by", "lata"},
                                                             {"hidden", true}}}}})));
        QJsonArray records;
        // These five actions cover the admin icon, the red lines and plain lines in one list.
        for (const char *action : {"ADMINAPP_LOGIN_OK", "ADMINAPP_LOGIN_FAIL", "USER_LOCKED",
                                   "ORDER_PAID", "STORE_CREATED"}) {
            records.append(QJsonObject{{"action", action},
                                       {"who", "asha"},
                                       {"what", "NV-20480"},
                                       {"detail", ""},
                                       {"at", "2026-12-17 09:10"}});
        }
        m_server->on(QStringLiteral("/api/v1/admin/activity"),
                     Answer::json(json({{"activity", records}})));
        // For each language the owner signs in, then the messages, vendor reviews and activity
        // tabs are each shown, loaded and saved.
        for (const QString &lang : {QStringLiteral("en"), QStringLiteral("hi")}) {
            setLang(lang);
            signInOwner();
            AdminScreen *screen = nullptr;
            auto console = open(&screen);
            for (const QString &key : {QStringLiteral("messages"), QStringLiteral("vendor-reviews"),
                                       QStringLiteral("activity")}) {
                screen->home()->showTab(adminTabIndex(key));
                // Each of these tabs is a Loaded page, so waiting for Ready makes sure the data is
                // drawn before the grab.
                auto *loaded = qobject_cast<Loaded *>(screen->home()->currentContent());
                QTRY_COMPARE(loaded->loader()->shownStatus(), PageStatus::Ready);
                QTest::qWait(100);
                QVERIFY(console->grab().save(QDir(dir).filePath(
                    QStringLiteral("screenshot-admin-%1-%2.png").arg(key, lang))));
            }
            // Signing out lets the next language start from a fresh sign-in.
            adminApi().signOut();
        }
        // English is set back for any tests that run after this one.
        setLang(QStringLiteral("en"));
    }
};

QTEST_MAIN(TestAdminWatch)
#include "test_admin_watch.moc"
