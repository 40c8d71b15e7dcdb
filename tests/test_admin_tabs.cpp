/*
 * Runs the admin console's tab builders and tabs under Qt Test, on the shared admin console
 * fixture. Pure builders such as overviewSections, accountActions, accountLook, storeLook,
 * orderLook and codeValue are fed hand-built JSON and their results compared field by field. The
 * widget tests (PeopleTab and the Loaded pages) run against m_server, a ScriptedServer that
 * answers registered admin paths, answers any other request through a fallback, and records every
 * request. Each widget test follows the same order: register replies, show the view, wait with
 * QTRY until the load finishes, queue a dialog answer, trigger the action, then inspect the
 * recorded POST's path and JSON body.
 */
#include "admin_console_fixture.h"
#include "kit/palette.h"

using namespace adminsample;

class TestAdminTabs : public AdminConsoleFixture
{
    Q_OBJECT

private slots:
    // Every slot runs between the fixture's setUp and tearDown, so server scripts, queued dialog
    // answers and sign-in state set in one test are handled by the fixture before the next one
    // starts.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // --- Overview ---

    void overviewAccents_data()
    {
        // Each row gives the pending and locked counts and the disk use fed into the reply, and
        // the accent expected on the approvals, locked and disk cards, stored as ints so QFETCH
        // can carry the enum.
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("locked");
        QTest::addColumn<int>("usedPct");
        QTest::addColumn<int>("approveAccent");
        QTest::addColumn<int>("lockedAccent");
        QTest::addColumn<int>("diskAccent");
        const int none = int(admin::Accent::None);
        // The two rows sit on either side of the disk threshold: 84% used leaves the disk card
        // plain and 85% turns it red. In the same rows, zero pending and zero locked stay plain,
        // while one pending gives amber and one locked gives red.
        QTest::newRow("calm") << 0 << 0 << 84 << none << none << none;
        QTest::newRow("work") << 1 << 1 << 85 << int(admin::Accent::Amber)
                              << int(admin::Accent::Red) << int(admin::Accent::Red);
    }
    void overviewAccents()
    {
        QFETCH(int, pending);
        QFETCH(int, locked);
        QFETCH(int, usedPct);
        QFETCH(int, approveAccent);
        QFETCH(int, lockedAccent);
        QFETCH(int, diskAccent);
        // The overview helper's third argument is the disk group; a true last flag adds one more
        // card to the last section, as the card counts below show.
        const auto sections = admin::overviewSections(overview(
            pending, locked,
            QJsonObject{{QStringLiteral("free_gb"), 12}, {QStringLiteral("used_pct"), usedPct}},
            true));
        // The indices below rely on this fixed layout: section 1 starts with the approvals card,
        // section 2 holds the locked card second, and section 3 starts with the disk card.
        QCOMPARE(sections.size(), 4);
        QCOMPARE(int(sections.at(1).cards.at(0).accent), approveAccent);
        QCOMPARE(int(sections.at(2).cards.at(1).accent), lockedAccent);
        const admin::OverviewCard disk = sections.at(3).cards.at(0);
        QCOMPARE(disk.label, QStringLiteral("Disk free"));
        // Free space is written as a whole number with " GB"; the JSON here holds 12.
        QCOMPARE(disk.value, QStringLiteral("12 GB"));
        // The caption lead is the percentage followed by one space, so 85 gives "85% ".
        QCOMPARE(disk.captionLead, QString::number(usedPct) + QStringLiteral("% "));
        QCOMPARE(int(disk.accent), diskAccent);
        // With a disk group and the flag set, the last section holds four cards; the next test
        // shows how this count drops.
        QCOMPARE(sections.at(3).cards.size(), 4);
        // The price caption keeps two decimals after the rupee sign.
        QCOMPARE(sections.at(0).cards.at(1).captionLead, QStringLiteral("₹99.50"));
    }

    void overviewWithoutDiskOrLoad()
    {
        // With no disk group the last section drops to three cards with the flag set, or two
        // without it. Its first card is then the data size.
        const auto sections = admin::overviewSections(overview(0, 0, {}, true));
        QCOMPARE(sections.at(3).cards.size(), 3);
        QCOMPARE(admin::overviewSections(overview(0, 0, {}, false)).at(3).cards.size(), 2);
        QCOMPARE(sections.at(3).cards.at(0).label, QStringLiteral("Data size"));
        QCOMPARE(sections.at(3).cards.at(0).value, QStringLiteral("512 MB"));
        // A group that is not an object is a reply the tab cannot show.
        QJsonObject broken = overview(0, 0, {}, false);
        // Replacing the server group with a plain number makes overviewSections throw BadReply
        // rather than build partial sections.
        broken.insert(QStringLiteral("server"), 3);
        QVERIFY_THROWS_EXCEPTION(admin::BadReply, admin::overviewSections(broken));
    }

    void overviewViewShowsCardsAndTheTime()
    {
        // overviewView returns a new widget; the unique_ptr deletes it when the test ends.
        std::unique_ptr<QWidget> view(
            admin::overviewView({{QStringLiteral("overview"), overview(1, 0, {}, false)}}, {}));
        // The reply carries no as_of, so the label still shows the lead text and the time zone,
        // with nothing between them, hence the double space.
        QCOMPARE(view->findChild<QLabel *>(QStringLiteral("admin-as-of"))->text(),
                 QStringLiteral("As of  IST"));
        // Cards are found by object name in tree order, so the indices below follow the order of
        // sections and cards.
        const auto cards = view->findChildren<StatCard *>(QStringLiteral("admin-stat"));
        QCOMPARE(cards.size(), 14); // no disk, no load
        // Card labels are shown in upper case.
        QCOMPARE(cards.at(4)->labelView()->text(), QStringLiteral("MEMBERS TO APPROVE"));
        QCOMPARE(cards.at(8)->captionView()->text(), QStringLiteral("+6 in 7 days"));
    }

    // --- People ---

    void accountMenus_data()
    {
        // The user helper's arguments, going by the row names, are active, locked, failed
        // sign-ins, role and whether the row is the signed-in owner.
        QTest::addColumn<QJsonObject>("account");
        QTest::addColumn<QStringList>("actions");
        // An active plain user can only be deactivated, and another admin gets no actions at all.
        QTest::newRow("active user") << user(true, false, 0, QStringLiteral("user"), false)
                                     << QStringList{QStringLiteral("deactivate")};
        QTest::newRow("active admin")
            << user(true, false, 0, QStringLiteral("admin"), false) << QStringList{};
        // Being locked adds unlock ahead of the activation toggle.
        QTest::newRow("locked") << user(true, true, 0, QStringLiteral("user"), false)
                                << QStringList{QStringLiteral("unlock"),
                                               QStringLiteral("deactivate")};
        // Two failed sign-ins also offer unlock although the lock flag is false, and an inactive
        // account gets activate.
        QTest::newRow("two failures, inactive")
            << user(false, false, 2, QStringLiteral("user"), false)
            << QStringList{QStringLiteral("unlock"), QStringLiteral("activate")};
        // The owner's own row offers nothing, even when it is locked, inactive and has failures.
        QTest::newRow("me") << user(false, true, 3, QStringLiteral("admin"), true) << QStringList{};
    }
    void accountMenus()
    {
        QFETCH(QJsonObject, account);
        QFETCH(QStringList, actions);
        // QCOMPARE on the whole list checks the order of the actions as well as which ones are
        // present.
        QCOMPARE(admin::accountActions(account), actions);
    }

    void ownRowHasNoMenuAndSubtitleSaysWhy()
    {
        // A locked user with two failures keeps a menu and stays usable. Its subtitle joins role,
        // approval, last sign-in (a dash when absent), the lock and the failure count with " · ".
        const admin::RowLook other =
            admin::accountLook(user(true, true, 2, QStringLiteral("user"), false));
        QCOMPARE(other.end, admin::RowLook::End::Menu);
        QVERIFY(other.usable);
        QCOMPARE(other.subtitle,
                 QStringLiteral("user · approved · last sign-in — · 🔒 locked · 2 wrong passwords"));
        // Another admin's row is drawn as not usable, which matches the empty action list for
        // admins above.
        QVERIFY(!admin::accountLook(user(true, false, 0, QStringLiteral("admin"), false)).usable);
        const admin::RowLook me =
            admin::accountLook(user(true, false, 0, QStringLiteral("admin"), true));
        // The owner's row has no end widget, and its title gets " (you)" appended.
        QCOMPARE(me.end, admin::RowLook::End::None);
        QCOMPARE(me.title, QStringLiteral("ravi (you)"));
    }

    // The menu key on a row opens its menu; an entry asks, then sends the action.
    void accountMenuFromTheKeyboard()
    {
        QJsonObject locked = user(true, true, 2, QStringLiteral("user"), false);
        // The id contains a slash so the test can check that it is escaped in the POST path.
        locked.insert(QStringLiteral("id"), QStringLiteral("7/a"));
        const QJsonObject me = user(true, false, 0, QStringLiteral("admin"), true);
        // The owner comes first in the list, so the first row has no menu and the second is the
        // locked user.
        m_server->on(kUsers,
                     Answer::json(json({{QStringLiteral("users"), QJsonArray{me, locked}}})));
        // Any request without a script, such as the action POST, gets an empty JSON object back.
        m_server->setFallback([](const ScriptedServer::Request &) { return Answer::json("{}"); });
        admin::PeopleTab tab;
        tab.resize(800, 600);
        tab.show();
        // The list is built only after the users reply arrives, so the test waits for it before
        // looking it up.
        QTRY_VERIFY(tab.findChild<admin::RowList *>());
        auto *rows = tab.findChild<admin::RowList *>();
        QCOMPARE(rows->accessibleName(), QStringLiteral("People"));
        // The menu key opens nothing here because the current row is the owner's, which has no
        // menu.
        QTest::keyClick(rows, Qt::Key_Menu); // the owner's own row: nothing opens
        QVERIFY(!QApplication::activePopupWidget());
        // Down moves to the locked user, whose menu opens with the unlock entry first.
        QTest::keyClick(rows, Qt::Key_Down);
        QTest::keyClick(rows, Qt::Key_Menu);
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QStringList entries;
        for (QAction *entry : menu->actions()) {
            entries << entry->text();
        }
        QCOMPARE(entries, (QStringList{QStringLiteral("Unlock sign-in"),
                                       QStringLiteral("Deactivate account")}));
        // The answer is queued before the entry fires, so the confirmation returns yes without
        // waiting for input.
        dialogs::answerNextForTest(dialogs::Answer::yes());
        menu->actions().at(0)->trigger();
        menu->close();
        // The "Done" notice appears only after the POST is answered, so waiting for it also waits
        // for the request.
        QTRY_COMPARE(noticeText(), QStringLiteral("Done"));
        QCOMPARE(dialogs::lastShownForTest().body, QStringLiteral("ravi: Unlock sign-in"));
        QTRY_COMPARE(m_server->requestCount(kUsers), 2);
        for (const ScriptedServer::Request &request : m_server->requests()) {
            if (request.method == "POST") {
                // The slash in the id is percent-encoded so it stays one path segment: "7/a"
                // becomes "7%2Fa".
                QCOMPARE(request.target, QByteArray("/api/v1/admin/users/7%2Fa"));
                QCOMPARE(
                    QJsonDocument::fromJson(request.body).object().value(QStringLiteral("action")),
                    QJsonValue(QStringLiteral("unlock")));
            }
        }
    }

    void searchReadsOncePerText()
    {
        // An empty users list is enough here; the test only watches which queries are sent.
        m_server->on(kUsers, Answer::json("{\"users\":[]}"));
        admin::PeopleTab tab;
        tab.show();
        QTRY_COMPARE(m_server->requestCount(kUsers), 1);
        // The first read runs when the tab is shown and sends an empty q.
        QCOMPARE(m_server->requests(kUsers).at(0).target, QByteArray("/api/v1/admin/users?q="));
        tab.searchField()->setText(QStringLiteral("a b"));
        QTest::keyClick(tab.searchField(), Qt::Key_Return);
        QTRY_COMPARE(m_server->requestCount(kUsers), 2);
        // A space in the search is sent as "+", so "a b" becomes "q=a+b".
        QCOMPARE(m_server->requests(kUsers).at(1).target, QByteArray("/api/v1/admin/users?q=a+b"));
        // Padding spaces are trimmed before comparing, and " a b " matches the last search, so
        // after the wait the count is still two.
        tab.searchField()->setText(QStringLiteral(" a b "));
        QTest::keyClick(tab.searchField(), Qt::Key_Return);
        QTest::qWait(100);
        QCOMPARE(m_server->requestCount(kUsers), 2);
        QCOMPARE(tab.searchField()->text(), QStringLiteral(" a b ")); // what was typed stays
        // usersPath escapes "+" and "&" so they stay inside the q value: "x+y&z" becomes
        // "x%2By%26z".
        QCOMPARE(admin::usersPath(QStringLiteral("x+y&z")), QStringLiteral("/users?q=x%2By%26z"));
    }

    // --- Stores, Orders, Codes ---

    void rootStoreHasNoSwitch()
    {
        // The first store is recognised by its "root" slug and the second by its "root" kind. The
        // third is an ordinary store that is suspended.
        const QJsonObject reply{
            {QStringLiteral("stores"),
             QJsonArray{QJsonObject{{QStringLiteral("slug"), QStringLiteral("root")},
                                    {QStringLiteral("status"), QStringLiteral("active")}},
                        QJsonObject{{QStringLiteral("slug"), QStringLiteral("x")},
                                    {QStringLiteral("kind"), QStringLiteral("root")}},
                        QJsonObject{{QStringLiteral("slug"), QStringLiteral("gita")},
                                    {QStringLiteral("status"), QStringLiteral("suspended")}}}}};
        const auto stores = admin::objectsOf(reply, QStringLiteral("stores"));
        // A root store, whichever way it is marked, gets no end widget, so it cannot be switched.
        QCOMPARE(admin::storeLook(stores.at(0)).end, admin::RowLook::End::None);
        QCOMPARE(admin::storeLook(stores.at(1)).end, admin::RowLook::End::None);
        const admin::RowLook gita = admin::storeLook(stores.at(2));
        // An ordinary store gets a switch that is on only when its status is active; "suspended"
        // leaves it off.
        QCOMPARE(gita.end, admin::RowLook::End::Switch);
        QVERIFY(!gita.on);
    }

    // Each direction asks its own question and sends the status the switch was moved to.
    void storeSwitchAsksAndFollowsTheData_data()
    {
        // Each row gives the store's current status, the expected dialog title and body, and the
        // status the POST must carry.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("sent");
        QTest::newRow("suspend")
            << "active"
            << "Suspend this store?"
            << "Gita — its shop and courses close for customers until you activate it again."
            << "suspended";
        QTest::newRow("activate") << "suspended"
                                  << "Activate this store?"
                                  << "Gita"
                                  << "active";
    }
    void storeSwitchAsksAndFollowsTheData()
    {
        QFETCH(QString, status);
        QFETCH(QString, question);
        QFETCH(QString, body);
        QFETCH(QString, sent);
        // The slug contains a slash to check escaping, and %1 puts in the row's starting status.
        m_server->on(kStores, Answer::json(QStringLiteral("{\"stores\":[{\"slug\":\"s/1\","
                                                          "\"name\":\"Gita\",\"status\":\"%1\"}]}")
                                               .arg(status)
                                               .toUtf8()));
        m_server->setFallback([](const ScriptedServer::Request &) { return Answer::json("{}"); });
        // Loaded fetches "/stores" and builds its page with storesView once the reply is in.
        Loaded loaded(QStringLiteral("/stores"), &admin::storesView);
        loaded.show();
        // The list exists only when the page reaches Ready, so the test waits for it first.
        QTRY_COMPARE(loaded.loader()->shownStatus(), PageStatus::Ready);
        auto *rows = loaded.findChild<admin::RowList *>(QStringLiteral("admin-store-list"));
        const bool wasOn = rows->look(0).on;
        QCOMPARE(wasOn, status == "active");
        dialogs::answerNextForTest(dialogs::Answer::yes());
        // Space on the current row flips its switch, which asks the queued question before
        // anything is sent.
        QTest::keyClick(rows, Qt::Key_Space);
        QCOMPARE(rows->look(0).on, wasOn); // it moves only with the data
        // The second request to the stores endpoint shows the action went out.
        QTRY_COMPARE(m_server->requestCount(kStores), 2);
        QCOMPARE(dialogs::lastShownForTest().title, question);
        QCOMPARE(dialogs::lastShownForTest().body, body);
        bool posted = false;
        for (const ScriptedServer::Request &request : m_server->requests()) {
            if (request.method == "POST") {
                posted = true;
                // "s/1" is sent as "s%2F1".
                QCOMPARE(request.target, QByteArray("/api/v1/admin/stores/s%2F1"));
                QCOMPARE(
                    QJsonDocument::fromJson(request.body).object().value(QStringLiteral("status")),
                    QJsonValue(sent));
            }
        }
        QVERIFY(posted);
    }

    void ordersShowStatusAndPayment()
    {
        // The first order has a status and is paid. The second has no status and is still due,
        // with a whole-number total.
        const QJsonObject reply{
            {QStringLiteral("orders"),
             QJsonArray{QJsonObject{{QStringLiteral("order_no"), QStringLiteral("N-1")},
                                    {QStringLiteral("total"), 12.5},
                                    {QStringLiteral("status"), QStringLiteral("shipped")},
                                    {QStringLiteral("payment"), QStringLiteral("paid")}},
                        QJsonObject{{QStringLiteral("order_no"), QStringLiteral("N-2")},
                                    {QStringLiteral("total"), 1500},
                                    {QStringLiteral("payment"), QStringLiteral("due")}}}}};
        const auto orders = admin::objectsOf(reply, QStringLiteral("orders"));
        const admin::RowLook shipped = admin::orderLook(orders.at(0));
        // The status is shown with a capital first letter.
        QCOMPARE(shipped.endTop, QStringLiteral("Shipped"));
        // The title joins the order number and a two-decimal total: 12.5 becomes "₹12.50".
        QCOMPARE(shipped.title, QStringLiteral("N-1 · ₹12.50"));
        // The payment line's colour depends on payment: paid and due each get their own palette
        // colour.
        QCOMPARE(shipped.endBottomColor, QColor(QStringLiteral("#2BF0A0")));
        const admin::RowLook due = admin::orderLook(orders.at(1));
        // A missing status leaves the top end text empty instead of showing a placeholder.
        QCOMPARE(due.endTop, QString());
        QCOMPARE(due.endBottomColor, QColor(QStringLiteral("#FFB23F")));
        // With no reply an EmptyState is shown; the check accepts it as the view itself or as a
        // child.
        std::unique_ptr<QWidget> empty(admin::ordersView({}, {}));
        QVERIFY(empty->findChild<EmptyState *>() || qobject_cast<EmptyState *>(empty.get()));
    }

    void codeValues_data()
    {
        // Each row gives a code type, its value and the text codeValue should return.
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Percentages are rounded to a whole number, so 12.5 becomes "13%". Flat amounts keep two
        // decimals, and drop them only when the amount is whole, as 100 shows.
        QTest::newRow("pct") << QStringLiteral("pct") << 12.5 << QStringLiteral("13%");
        QTest::newRow("flat") << QStringLiteral("flat") << 12.5 << QStringLiteral("₹12.50");
        QTest::newRow("flat whole") << QStringLiteral("flat") << 100.0 << QStringLiteral("₹100");
        // Past the integer range the cast would give a garbage figure (undefined behaviour).
        QTest::newRow("pct absurd") << QStringLiteral("pct") << 1e300 << QStringLiteral("0%");
    }
    void codeValues()
    {
        QFETCH(QString, type);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(
            admin::codeValue({{QStringLiteral("type"), type}, {QStringLiteral("value"), value}}),
            text);
    }

    void codesShowTheStarAndSendToTheirPath()
    {
        // Both the id ("a/b?c") and the slug ("s 1") contain characters that must be escaped in
        // the action path.
        const QJsonObject code{{QStringLiteral("id"), QStringLiteral("a/b?c")},
                               {QStringLiteral("slug"), QStringLiteral("s 1")},
                               {QStringLiteral("code"), QStringLiteral("DIWALI")},
                               {QStringLiteral("type"), QStringLiteral("pct")},
                               {QStringLiteral("value"), 10},
                               {QStringLiteral("special"), true},
                               {QStringLiteral("active"), false},
                               {QStringLiteral("store"), QStringLiteral("Gita")},
                               {QStringLiteral("used"), 4},
                               {QStringLiteral("valid_to"), QStringLiteral("2026-12-31")}};
        m_server->on(QStringLiteral("/api/v1/admin/coupons"),
                     Answer::json(json({{QStringLiteral("coupons"), QJsonArray{code}}})));
        m_server->setFallback([](const ScriptedServer::Request &) { return Answer::json("{}"); });
        // The coupons page loads from "/coupons" through codesView.
        Loaded loaded(QStringLiteral("/coupons"), &admin::codesView);
        loaded.show();
        QTRY_COMPARE(loaded.loader()->shownStatus(), PageStatus::Ready);
        auto *rows = loaded.findChild<admin::RowList *>(QStringLiteral("admin-code-list"));
        // A special code gets a star in front, and a pct value of 10 shows as "10%".
        QCOMPARE(rows->look(0).title, QStringLiteral("⭐ DIWALI · 10%"));
        // The subtitle joins store, use count and end date with " · ".
        QCOMPARE(rows->look(0).subtitle, QStringLiteral("Gita · used 4 · until 2026-12-31"));
        // For screen readers the row's text is the title, the subtitle and the switch state ("Off"
        // for an inactive code), joined by commas.
        QCOMPARE(rows->rows()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("⭐ DIWALI · 10%, Gita · used 4 · until 2026-12-31, Off"));
        // A click on the row's switch, not elsewhere on the row, acts.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                          rows->endRect(0).center() - QPoint(80, 0));
        // The short wait gives any dialog time to appear; an empty title shows none did.
        QTest::qWait(50);
        QVERIFY(dialogs::lastShownForTest().title.isEmpty());
        dialogs::answerNextForTest(dialogs::Answer::yes());
        // A click on the switch itself uses the queued yes answer.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->endRect(0).center());
        QTRY_COMPARE(noticeText(), QStringLiteral("Done"));
        // The question names the direction: an inactive code asks to be switched on.
        QCOMPARE(dialogs::lastShownForTest().title, QStringLiteral("Switch this code on?"));
        QCOMPARE(dialogs::lastShownForTest().body, QStringLiteral("DIWALI — Gita"));
        for (const ScriptedServer::Request &request : m_server->requests()) {
            if (request.method == "POST") {
                // The slug comes first, then the id: "s 1" becomes "s%201" and "a/b?c" becomes
                // "a%2Fb%3Fc". The body sends the new state, true.
                QCOMPARE(request.target, QByteArray("/api/v1/admin/coupons/s%201/a%2Fb%3Fc"));
                QCOMPARE(
                    QJsonDocument::fromJson(request.body).object().value(QStringLiteral("active")),
                    QJsonValue(true));
            }
        }
    }

    void languageSwitchKeepsTheTypedSearch()
    {
        m_server->on(kUsers, Answer::json("{\"users\":[]}"));
        admin::PeopleTab tab;
        tab.show();
        tab.searchField()->setText(QStringLiteral("ra"));
        // A catalogue with one Hindi entry stands in for translations, so only the placeholder
        // changes.
        setCatalogForTest(
            {{QStringLiteral("hi"),
              {{QStringLiteral("Search by username"), QStringLiteral("यूज़रनेम से खोजें")}}}});
        appLang().set(QStringLiteral("hi"));
        // Changing the language rebuilds the placeholder, but the text already typed in the field
        // stays.
        QTRY_COMPARE(tab.searchField()->placeholderText(), QStringLiteral("यूज़रनेम से खोजें"));
        QCOMPARE(tab.searchField()->text(), QStringLiteral("ra"));
    }

    // Pictures for the README, only when asked: NUVORA_SCREENSHOT_DIR=docs.
    void screenshots()
    {
        PAGE_TEST_SCREENSHOTS_INTO(dir);
        initI18n(); // the packaged catalogue
        // 86% used is above the 85% threshold, so the disk card shows red in the pictures.
        QJsonObject disk{{QStringLiteral("free_gb"), 18.4}, {QStringLiteral("used_pct"), 86}};
        QJsonObject reply{{QStringLiteral("as_of"), QStringLiteral("2026-12-17 09:48")},
                          {QStringLiteral("overview"), overview(2, 1, disk, true)}};
        m_server->on(kOverview, Answer::json(json(reply)));
        m_server->on(kUsers,
                     Answer::json(json(
                         {{QStringLiteral("users"),
                           QJsonArray{user(true, false, 0, QStringLiteral("admin"), true),
                                      user(true, true, 5, QStringLiteral("vendor"), false),
                                      user(false, false, 2, QStringLiteral("user"), false)}}})));
        // For each language the test saves three pictures in order: sign-in, overview, then
        // people.
        for (const QString &lang : {QStringLiteral("en"), QStringLiteral("hi")}) {
            setLang(lang);
            AdminScreen *screen = nullptr;
            auto stack = open(&screen);
            screen->signIn()->userField()->setText(QStringLiteral("owner"));
            screen->signIn()->passwordField()->setText(QStringLiteral("owner-pass"));
            // The short waits let painting settle before each grab.
            QTest::qWait(100);
            QVERIFY(stack->grab().save(
                QDir(dir).filePath(QStringLiteral("screenshot-admin-signin-%1.png").arg(lang))));
            // The sign-in stack is closed before the owner signs in, so the next open shows the
            // console.
            stack.reset();

            signInOwner();
            auto console = open(&screen);
            // A stat card shows the overview has loaded.
            QTRY_VERIFY(screen->home()->currentContent()->findChild<StatCard *>());
            QTest::qWait(100);
            QVERIFY(console->grab().save(
                QDir(dir).filePath(QStringLiteral("screenshot-admin-overview-%1.png").arg(lang))));
            screen->home()->showTab(adminTabIndex(QStringLiteral("people")));
            QTRY_VERIFY(screen->home()->currentContent()->findChild<admin::RowList *>());
            QTest::qWait(100);
            QVERIFY(console->grab().save(
                QDir(dir).filePath(QStringLiteral("screenshot-admin-people-%1.png").arg(lang))));
            // Signing out lets the next language start again at the sign-in screen.
            adminApi().signOut();
        }
        // English is set back so that later tests run in the default language.
        setLang(QStringLiteral("en"));
    }
};

QTEST_MAIN(TestAdminTabs)
#include "test_admin_tabs.moc"
