/*
 * Drives the help page as a user would, using key and mouse events on a page shown in its own
 * window, backed by a scripted server and a fixture that records the cache and opened links.
 * `ShownPage` owns the fixture, the server and the page, and scripts the topics route before it
 * makes the page. Tests then wait in `loaded` for the first fetch to end. Cards are found by
 * object name, and `shownCardNames` reports only visible cards. The tests cover the cards and
 * their open state, the offline line, search, the ask chat and its source chips, the contact
 * dialog, the browser link, language switching, keyboard focus and the help button.
 */
#include "app_fixture.h"
#include "kit/clickable_card.h"
#include "kit/form_kit.h"
#include "kit/hud_button.h"
#include "kit/notice_host.h"
#include "kit/page_stack.h"
#include "kit/retranslate.h"
#include "kit/theme.h"
#include "page_test.h"
#include "pages/help/card.h"
#include "pages/help/contact.h"
#include "pages/help/page.h"
#include "platform/i18n.h"
#include "platform/link_text.h"
#include "platform/timeouts.h"
#include "scripted_server.h"
#include "services/help.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using Answer = ScriptedServer::Answer;
using page_test::child;
using page_test::noticeText;
using page_test::q;

namespace {

// The routes for questions, tickets and the topic list on the scripted server.
const QString kAskPath = QStringLiteral("/api/v1/help/ask");
const QString kTicketPath = QStringLiteral("/api/v1/help/ticket");
const QString kTopicsPath = QStringLiteral("/api/v1/help/app/hub");

QStringList shownCardNames(KeltoHelpPage &page)
{
    QStringList names;
    // Cards hidden by the search are skipped, so the list matches what the user sees. The
    // expectations show that a card name ends in true only when a chip focus created the card;
    // opening it with `setOpen` leaves false.
    for (KeltoHelpTopicCard *card : page.shownCards()) {
        if (card->isVisible()) {
            names.append(card->objectName());
        }
    }
    return names;
}

// A page shown in a window of its own, with the server's topics loaded.
struct ShownPage
{
    AppFixture app;
    ScriptedServer &server = app.serve();
    // Declared last, so the page is destroyed before the server and fixture it uses.
    std::unique_ptr<KeltoHelpPage> page;

    explicit ShownPage(const QByteArray &topics = {})
    {
        // With no topics the route stays unscripted, and the server answers 404.
        if (!topics.isEmpty()) {
            // Scripted before the page exists, so the route is in place whenever the page starts
            // its fetch.
            server.on(kTopicsPath, Answer::json(topics));
        }
        page = std::make_unique<KeltoHelpPage>();
        // A fixed size makes the layout the same on every run, which the button position test
        // relies on.
        page->resize(1280, 720);
        page->show();
    }

    bool loaded()
    {
        // Returns false if reading has not ended within `qWaitFor`'s default time, so a hung fetch
        // fails the test.
        return QTest::qWaitFor([this] { return !page->state()->isReading(); });
    }
};

// Topic one fills every list, topic two has only a summary, and topic three can be found by its
// tag.
const QByteArray kTopics = q(R"({'topics':[
  {'id':'one','icon':'🧪','title':'First topic','summary':'About one','purpose':'Why one',
   'steps':['Do this','Then that'],'flow':['It flows'],'tips':['A tip']},
  {'id':'two','title':'Second topic','summary':'About two'},
  {'id':'three','title':'Third topic','summary':'About three','tags':['third']}]})");

} // namespace

class TestHelpPage : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test; the long notice time keeps notices on screen until the test reads
    // them.
    void init() { NoticeHost::setDurationForTest(60000); }

    void offlineShowsTheBuiltInTopicsAndTheOfflineLine()
    {
        ShownPage shown;
        // With the server closed, the fetch gets no answer, so the no-internet line and the eight
        // built-in cards show.
        shown.server.close();
        QVERIFY(shown.loaded());
        auto *offline = child<QLabel>(shown.page.get(), "kelto-help-offline");
        QTRY_VERIFY(offline->isVisible());
        QCOMPARE(offline->text(), QString("No internet — showing the help saved on this device."));
        const QStringList cards = shownCardNames(*shown.page);
        QCOMPARE(cards.size(), 8);
        QCOMPARE(cards.first(), QString("help-hub-app-false"));
        KeltoHelpTopicCard *hub = shown.page->cardFor("hub-app");
        // Cards start closed, with their details hidden.
        QVERIFY(!hub->isOpen());
        QVERIFY(!hub->details()->isVisible());
    }

    // A good fetch shows whether or not it could be saved; only a failed save says so.
    void fetchedTopicsShowWhenTheyCannotBeSaved_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("line");
        QTest::newRow("saved") << true << QString();
        QTest::newRow("not saved")
            << false << "Could not save the help on this device — showing what was just fetched.";
    }
    void fetchedTopicsShowWhenTheyCannotBeSaved()
    {
        QFETCH(bool, writable);
        QFETCH(QString, line);
        ShownPage shown(kTopics);
        // Makes cache writes fail, to check the fetched cards still show and only the line reports
        // the failed save.
        shown.app.caches.failWrites = !writable;
        QVERIFY(shown.loaded());
        QCOMPARE(shownCardNames(*shown.page),
                 QStringList({"help-one-false", "help-two-false", "help-three-false"}));
        auto *offline = child<QLabel>(shown.page.get(), "kelto-help-offline");
        QCOMPARE(offline->isVisible(), !line.isEmpty());
        if (!line.isEmpty()) {
            QCOMPARE(offline->text(), line);
        }
        // The topics reach the store only when writes succeed.
        QCOMPARE(shown.app.caches.text("kelto.help.topics").has_value(), writable);
    }

    void cardOpensWithTheKeyboardAndShowsItsLists()
    {
        ShownPage shown(kTopics);
        QVERIFY(shown.loaded());
        QCOMPARE(shownCardNames(*shown.page),
                 QStringList({"help-one-false", "help-two-false", "help-three-false"}));
        KeltoHelpTopicCard *card = shown.page->cardFor("one");
        card->header()->setFocus();
        // Return on the focused header opens the card, and Space below closes it again.
        QTest::keyClick(card->header(), Qt::Key_Return);
        QVERIFY(card->isOpen());
        QVERIFY(card->details()->isVisible());
        QStringList lines;
        for (QLabel *label : card->details()->findChildren<QLabel *>()) {
            lines.append(label->text());
        }
        // The purpose comes first, then numbered steps starting at 1 and bulleted flow and tips,
        // each list under its heading. The summary is not part of the details.
        QCOMPARE(lines, QStringList({"Why one", "Steps", "1. Do this", "2. Then that",
                                     "How it works", "• It flows", "Tips", "• A tip"}));
        QTest::keyClick(card->header(), Qt::Key_Space);
        QVERIFY(!card->isOpen());
        // A card without lists shows no headings when opened.
        KeltoHelpTopicCard *bare = shown.page->cardFor("two");
        bare->setOpen(true);
        // A topic with no purpose and no lists opens to an empty details area.
        QCOMPARE(bare->details()->findChildren<QLabel *>().size(), 0);
    }

    void searchFieldFiltersTheCards()
    {
        ShownPage shown(kTopics);
        QVERIFY(shown.loaded());
        auto *search = child<QLineEdit>(shown.page.get(), "kelto-help-search");
        // Blanks and capitals are ignored, and the tag "third" picks out one card.
        QTest::keyClicks(search, "  THIRD  ");
        QCOMPARE(shownCardNames(*shown.page), QStringList({"help-three-false"}));
        // The end-of-list line is hidden while any card matches.
        QVERIFY(!shown.page->listEnd()->isVisible());
        search->clear();
        QCOMPARE(shownCardNames(*shown.page).size(), 3);
        QTest::keyClicks(search, "no such words");
        QVERIFY(shownCardNames(*shown.page).isEmpty());
        QVERIFY(shown.page->listEnd()->isVisible());
        // When nothing matches, the end line says so.
        QCOMPARE(shown.page->listEnd()->text(), QString("No help topic matches your search."));
    }

    // More topics than the page makes cards for: the list says so at its end, and the search
    // still reaches the last topic.
    void aLongListSaysItWasCut()
    {
        QJsonArray topics;
        // Seven more topics than the page makes cards for.
        const qsizetype count = KeltoHelpPage::kMaxCards + 7;
        for (qsizetype i = 0; i < count; ++i) {
            topics.append(QJsonObject{{"id", QString("t%1").arg(i)},
                                      {"title", QString("Topic number %1").arg(i)}});
        }
        ShownPage shown(QJsonDocument(QJsonObject{{"topics", topics}}).toJson());
        QVERIFY(shown.loaded());
        // The card count settles at the limit.
        QTRY_COMPARE(shownCardNames(*shown.page).size(), KeltoHelpPage::kMaxCards);
        QVERIFY(shown.page->listEnd()->isVisible());
        // The end line counts the topics left without a card.
        QCOMPARE(shown.page->listEnd()->text(), QString("7 more topics — search to find them."));
        auto *search = child<QLineEdit>(shown.page.get(), "kelto-help-search");
        // The last index is the largest, so no other title contains its text; the search finds a
        // topic that had no card before.
        QTest::keyClicks(search, QString("number %1").arg(count - 1));
        QCOMPARE(shownCardNames(*shown.page),
                 QStringList{QString("help-t%1-false").arg(count - 1)});
        QVERIFY(!shown.page->listEnd()->isVisible());
    }

    void answerShowsChipsThatJumpToTheirTopic()
    {
        ShownPage shown(kTopics);
        QVERIFY(shown.loaded());
        // The delay keeps the question waiting while the tests below try to ask again.
        shown.server.on(kAskPath, Answer::json(q("{'answer':'See **Third topic** first','sources':["
                                                 "{'id':'three','title':'Third topic'},"
                                                 "{'id':'two','title':'Second topic'}]}"))
                                      .withDelay(150));
        auto *field = child<QLineEdit>(shown.page.get(), "kelto-help-ask");
        auto *button = child<BusyButton>(shown.page.get(), "kelto-help-ask-button");
        QTest::keyClicks(field, "Where is three?");
        QTest::keyClick(field, Qt::Key_Return);
        // A question that is sent clears the field, and the button shows busy.
        QCOMPARE(field->text(), QString());
        QVERIFY(button->isBusy());
        // Pressing Ask while the first question waits: nothing is sent.
        QTest::mouseClick(button, Qt::LeftButton);
        // Ask again while the first question waits: nothing is sent.
        QTest::keyClicks(field, "again");
        QTest::keyClick(field, Qt::Key_Return);
        // A refused question stays in the field, so the user's text is not lost.
        QCOMPARE(field->text(), QString("again"));
        QTRY_VERIFY(!button->isBusy());
        // Neither the click nor the second Return sent anything; only the first question reached
        // the server.
        QCOMPARE(shown.server.requestCount(kAskPath), 1);

        const QList<KeltoHelpChatView *> chats = shown.page->chatViews();
        QCOMPARE(chats.size(), 1);
        QCOMPARE(chats.first()->questionView()->text(), QString("❓ Where is three?"));
        // The bold marks are removed from the shown answer.
        QCOMPARE(chats.first()->answerView()->text(), QString("See Third topic first"));
        const QList<HudButton *> chips = chats.first()->chips();
        QCOMPARE(chips.size(), 2);
        QCOMPARE(chips.first()->accessibleName(), QString("📖 Third topic"));

        auto *search = child<QLineEdit>(shown.page.get(), "kelto-help-search");
        QTest::keyClicks(search, "second");
        QCOMPARE(shownCardNames(*shown.page), QStringList({"help-two-false"}));
        // A chip clears the search and brings its topic to the front, open, with the rest in list
        // order.
        QTest::mouseClick(chips.first(), Qt::LeftButton);
        QCOMPARE(search->text(), QString());
        QCOMPARE(shownCardNames(*shown.page),
                 QStringList({"help-three-true", "help-one-false", "help-two-false"}));
        QVERIFY(shown.page->cardFor("three")->isOpen());

        // Closed, then focused again from its chip: a fresh card that starts open.
        shown.page->cardFor("three")->setOpen(false);
        QTest::mouseClick(chips.at(1), Qt::LeftButton);
        QVERIFY(shown.page->cardFor("two")->isOpen());
        QTest::mouseClick(chips.first(), Qt::LeftButton);
        QCOMPARE(shownCardNames(*shown.page).first(), QString("help-three-true"));
        QVERIFY(shown.page->cardFor("three")->isOpen());
        QVERIFY(shown.page->cardFor("three")->details()->isVisible());
    }

    void pageClosedWhileAQuestionWaitsDropsTheAnswer()
    {
        ShownPage shown(kTopics);
        QVERIFY(shown.loaded());
        shown.server.on(kAskPath, Answer::json(q("{'answer':'late'}")).withDelay(100));
        auto *field = child<QLineEdit>(shown.page.get(), "kelto-help-ask");
        QTest::keyClicks(field, "question");
        QTest::keyClick(field, Qt::Key_Return);
        // Destroys the page while its question waits on the 100 ms delay.
        shown.page.reset();
        QTRY_COMPARE(shown.server.requestCount(kAskPath), 1);
        // The wait outlasts the delay; the test passes if the late answer does nothing.
        QTest::qWait(200); // the answer arrives into nothing
    }

    void contactDialog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("message");
        // Held as an int because it is compared with the server's request count.
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("notice");
        QTest::newRow("complete") << "Asha"
                                  << "98765 43210"
                                  << "My app is stuck" << 1
                                  << "Thank you — we will reply on your phone or email. "
                                     "Ticket no. 42";
        // An empty contact is refused before sending, and the notice asks for the missing fields.
        QTest::newRow("no contact")
            << "Asha"
            << ""
            << "My app is stuck" << 0 << "Please write your message and a phone number or email.";
    }
    void contactDialog()
    {
        QFETCH(QString, name);
        QFETCH(QString, contact);
        QFETCH(QString, message);
        QFETCH(int, sent);
        QFETCH(QString, notice);
        ShownPage shown(kTopics);
        QVERIFY(shown.loaded());
        shown.server.on(kTicketPath, Answer::json(q("{'ok':true,'ticket_id':42}")));
        QTest::mouseClick(child<HudButton>(shown.page.get(), "kelto-help-contact"), Qt::LeftButton);
        KeltoHelpContactDialog *dialog = shown.page->contactDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QTest::keyClicks(dialog->nameField(), name);
        QTest::keyClicks(dialog->contactField(), contact);
        QTest::keyClicks(dialog->messageField(), message);
        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
        // The outcome appears as a page notice, which stays up because of the long duration set in
        // `init`.
        QTRY_COMPARE(noticeText(shown.page.get()), notice);
        QCOMPARE(shown.server.requestCount(kTicketPath), sent);
    }

    // The contact dialog's buttons sit where every other dialog's do: at the end of the row,
    // in the order of a dialog's button box.
    void contactDialogButtonsSitAsInEveryDialog()
    {
        ShownPage shown(kTopics);
        QVERIFY(shown.loaded());
        shown.page->contactSupport();
        QPointer<KeltoHelpContactDialog> dialog = shown.page->contactDialog();
        // `QPointer` turns null if the dialog is deleted, so the wait fails cleanly instead of
        // reading a freed dialog.
        QTRY_VERIFY(dialog && dialog->isVisible());
        QWidget *send = dialog->sendButton();
        auto *cancel = child<QWidget>(dialog, "kelto-help-contact-cancel");
        const int sendX = send->mapTo(dialog, QPoint()).x();
        const int cancelX = cancel->mapTo(dialog, QPoint()).x();
        const int rightEdge = qMax(sendX + send->width(), cancelX + cancel->width());
        QVERIFY(dialog->width() - rightEdge < 40);     // at the end, within the margins
        // The left button starts more than one button width in, so the pair is not at the start of
        // the row.
        QVERIFY(qMin(sendX, cancelX) > send->width()); // not at the start

        // A standard button box takes its accept and reject order from the platform style. Its
        // layout is the reference for the order of send and cancel.
        QDialogButtonBox box;
        QPushButton *yes = box.addButton(QStringLiteral("Yes"), QDialogButtonBox::AcceptRole);
        QPushButton *no = box.addButton(QStringLiteral("No"), QDialogButtonBox::RejectRole);
        box.resize(400, 60);
        box.show();
        // Lets the box lay out its buttons before their positions are read.
        QCoreApplication::processEvents();
        QCOMPARE(sendX < cancelX, yes->x() < no->x());
        // Closes the dialog so it does not outlive the test.
        dialog->reject();
    }

    void escapeClosesTheDialogWithoutSending()
    {
        ShownPage shown(kTopics);
        QVERIFY(shown.loaded());
        shown.page->contactSupport();
        QPointer<KeltoHelpContactDialog> dialog = shown.page->contactDialog();
        QTRY_VERIFY(dialog && dialog->isVisible());
        QTest::keyClicks(dialog->contactField(), "a@b.c");
        QTest::keyClicks(dialog->messageField(), "hello");
        // Escape closes the dialog, and the `QPointer` going null shows it was deleted, not just
        // hidden.
        QTest::keyClick(dialog->contactField(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog);
        // A short wait catches any send that might still start after closing.
        QTest::qWait(50);
        QCOMPARE(shown.server.requestCount(kTicketPath), 0);
        QCOMPARE(noticeText(shown.page.get()), QString());
    }

    void helpCenterOpensInTheBrowser()
    {
        ShownPage shown(kTopics);
        QVERIFY(shown.loaded());
        QTest::mouseClick(child<HudButton>(shown.page.get(), "kelto-help-center"), Qt::LeftButton);
        // The help center link is the server's base address with the help path added, recorded by
        // the fixture.
        QCOMPARE(shown.app.links.opened,
                 QList<QUrl>({QUrl(shown.server.baseUrl().toString() + "/help/")}));
    }

    // A server that answers with an error is not "no internet": the line names the cause, in
    // the language on show.
    void offlineLineNamesTheServerError()
    {
        ShownPage shown; // no topics scripted: the server answers 404
        QVERIFY(shown.loaded());
        auto *offline = child<QLabel>(shown.page.get(), "kelto-help-offline");
        QTRY_VERIFY(offline->isVisible());
        const QString english("The help server could not send the help right now — showing the "
                              "help saved on this device.");
        // A 404 counts as a server error, so the line names the server instead of a lost
        // connection.
        QCOMPARE(offline->text(), english);
        appLang().set("hi");
        retranslate::announce();
        // After the language change is announced, the same line shows in Hindi, and it is not the
        // English text.
        QCOMPARE(offline->text(), rt(english));
        QVERIFY(offline->text() != english);
    }

    void languageChangeKeepsWhatWasTyped()
    {
        ShownPage shown;
        shown.server.close();
        QVERIFY(shown.loaded());
        auto *field = child<QLineEdit>(shown.page.get(), "kelto-help-ask");
        auto *search = child<QLineEdit>(shown.page.get(), "kelto-help-search");
        QTest::keyClicks(field, "half a question");
        QTest::keyClicks(search, "hub");
        shown.page->cardFor("hub-app")->setOpen(true);
        appLang().set("hi");
        retranslate::announce();
        // The translation table row for the hub title; the test reads its entry 0 as the title
        // shown in Hindi.
        const BuiltInRow &title = builtInTexts()[QStringLiteral("NUVORA Hub app")];
        // Both text fields keep what was typed, and the open card stays open, across a language
        // change.
        QCOMPARE(field->text(), QString("half a question"));
        QCOMPARE(search->text(), QString("hub"));
        QCOMPARE(search->placeholderText(), rt("Search help"));
        QVERIFY(search->placeholderText() != QString("Search help"));
        KeltoHelpTopicCard *hub = shown.page->cardFor("hub-app");
        QVERIFY(hub->isOpen());
        // The card header's accessible name follows the new language.
        QCOMPARE(hub->header()->accessibleName(), title[0]);
        // The Hindi title finds the topic too.
        search->setText(title[0]);
        // Searching by the translated title finds the hub card.
        QCOMPARE(shownCardNames(*shown.page).value(0), QString("help-hub-app-false"));
    }

    void everyControlIsNamedAndReachable()
    {
        ShownPage shown(kTopics);
        QVERIFY(shown.loaded());
        QWidget *page = shown.page.get();
        page->activateWindow();
        QStringList reached;
        QWidget *start = child<QLineEdit>(page, "kelto-help-ask");
        start->setFocus();
        QWidget *current = start;
        // Follows the Tab order from the ask field for at most 40 stops. Each control reached must
        // have an accessible name, and the walk stops when it returns to the start.
        for (int i = 0; i < 40; ++i) {
            QVERIFY2(!current->accessibleName().isEmpty(), qPrintable(current->objectName()));
            reached.append(current->objectName());
            current = current->nextInFocusChain();
            // Skips widgets Tab would pass over: hidden, disabled or not taking Tab focus.
            while (current->focusPolicy() == Qt::NoFocus || !current->isVisible() ||
                   !current->isEnabled() || !(current->focusPolicy() & Qt::TabFocus)) {
                current = current->nextInFocusChain();
            }
            if (current == start) {
                break;
            }
        }
        for (const char *name :
             {"kelto-help-ask-button", "kelto-help-search", "help-one-false-header",
              "kelto-help-contact", "kelto-help-center"}) {
            QVERIFY2(reached.contains(QLatin1String(name)), name);
        }
    }

    void helpButtonOpensThePageOverTheCurrentOne()
    {
        AppFixture app;
        auto *home = new QWidget;
        auto *button = new KeltoHelpButton(home);
        // The stack starts with the home widget that holds the button.
        PageStack stack(home);
        stack.show();
        QCOMPARE(button->toolTip(), QString("Help & support"));
        QCOMPARE(button->accessibleName(), QString("Help & support"));
        QCOMPARE(button->text(), QString("🛟"));
        QTest::mouseClick(button, Qt::LeftButton);
        // A click pushes the help page on top of the current page.
        QVERIFY(qobject_cast<KeltoHelpPage *>(stack.top()));
        // Going back pops the help page and shows home again.
        QVERIFY(stack.back());
        QCOMPARE(stack.top(), home);
    }

    // Pictures for the README, only when asked: NUVORA_SCREENSHOT_DIR=docs. English with an
    // answer and its sources, Hindi offline.
    void screenshots()
    {
        PAGE_TEST_SCREENSHOTS_INTO(dir);
        QJsonArray topics;
        for (const KeltoHelpTopic &topic : keltoHelp::builtInTopics()) {
            topics.append(topic);
        }
        const QByteArray served = QJsonDocument(topics).toJson(QJsonDocument::Compact);
        // The English run is served the built-in topics and gets an answer with sources. The Hindi
        // run has no topics route, so it shows offline.
        for (const QString &lang : {QStringLiteral("en"), QStringLiteral("hi")}) {
            const bool online = lang == u"en";
            ShownPage shown(online ? served : QByteArray());
            QVERIFY(shown.loaded());
            setLang(lang);
            shown.page->cardFor(QStringLiteral("hub-app"))->setOpen(true);
            shown.server.on(kAskPath,
                            Answer::json(q("{'answer':'Here is what helps with that. Start with "
                                           "NUVORA Khata app, then read NUVORA Hub app. Press a "
                                           "topic below to open it.','sources':[{'id':'khata-app',"
                                           "'title':'NUVORA Khata app'},{'id':'hub-app','title':"
                                           "'NUVORA Hub app'}]}")));
            if (!online) {
                // For the offline run, the later route for the ask path returns 503, so the
                // screenshot shows the server-down answer.
                shown.server.on(kAskPath, Answer::withStatus(503));
            }
            auto *field = child<QLineEdit>(shown.page.get(), "kelto-help-ask");
            field->setText(online ? QStringLiteral("How do I get updates for Khata?")
                                  : QStringLiteral("अपडेट कैसे करें?"));
            QTest::keyClick(field, Qt::Key_Return);
            // The short extra wait lets the answer and chips lay out before the grab.
            QTRY_VERIFY(!shown.page->state()->busy());
            QTest::qWait(100);
            QVERIFY(shown.page->grab().save(
                QDir(dir).filePath(QStringLiteral("screenshot-help-%1.png").arg(lang))));
            // Switches back to English so the next run, and any later test, starts in English.
            setLang(QStringLiteral("en"));
        }
    }
};

QTEST_MAIN(TestHelpPage)
#include "test_help_page.moc"
