/*
 * Builds place views from JSON items and checks what they show and do. The tests cover colour
 * parsing, each item type's parts (plain, quote, image, video, button rows, countdown, card rows),
 * cleaning and cutting of text, link opening, keyboard focus, the strip's shadow, lazy creation in
 * long rows and strips, layout counts and countdown text. Items are written as single-quoted JSON
 * and turned into KeltoPlace objects by item. Most tests build an AppFixture, whose clock, prefs
 * and recorded links (app.links.opened) the assertions read. init and cleanup reset the picture
 * loader and the KeltoPlaces state around every slot, and initTestCase applies the dark theme once
 * before all of them.
 */
#include "app_fixture.h"
#include "kit/hud_button.h"
#include "kit/labels.h"
#include "kit/network_image.h"
#include "kit/theme.h"
#include "platform/picture_cache.h"
#include "scripted_server.h"
#include "services/places.h"
#include "test_files.h"
#include "views/place_countdown.h"
#include "views/place_parts.h"
#include "views/place_views.h"

#include <QApplication>
#include <QBuffer>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using Answer = ScriptedServer::Answer;

using namespace test_files;

namespace {

// JSON written with single quotes, so the tables stay readable.
KeltoPlace item(const char *json)
{
    // Every single quote becomes a double quote, so no value can hold a literal apostrophe. Text
    // that fails to parse yields an empty object.
    return QJsonDocument::fromJson(QByteArray(json).replace('\'', '"')).object();
}

template <typename T = QWidget>
T *find(const QWidget &root, const QString &name)
{
    // Returns null when no child has that name and type, which the tests use to check that a part
    // was never made.
    return root.findChild<T *>(name);
}

// Hidden labels are left out so the list matches what a person reads. The order is findChildren's,
// and the expected lists below are written in that order.
QStringList labelTexts(const QWidget &root)
{
    QStringList texts;
    for (const QLabel *label : root.findChildren<QLabel *>()) {
        if (!label->isHidden()) {
            texts.append(label->text());
        }
    }
    return texts;
}

} // namespace

class TestPlaceViews : public QObject
{
    Q_OBJECT
private slots:
    // Several checks compare against hud::palette() colours, so the theme must be in place before
    // any slot runs.
    void initTestCase() { applyHudTheme(buildHudTheme(HudBrightness::Dark)); }
    void init()
    {
        pictures::resetForTest();
        KeltoPlaces::resetForTest();
    }
    void cleanup()
    {
        pictures::resetForTest();
        KeltoPlaces::resetForTest();
    }

    void colours_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("foreground");
        // The theme's text colour is expected as the foreground whenever no background is
        // accepted.
        const QString text = hud::palette().text.name();
        // Colours come back lowercase, since QColor::name is used. With only bg1 given, the
        // foreground is white.
        QTest::newRow("bg1 alone, texts white") << QByteArray("{'bg1':'#1A2B3C'}") << "#1a2b3c"
                                                << ""
                                                << "#ffffff";
        QTest::newRow("bg1 and color")
            << QByteArray("{'bg1':'#1A2B3C','color':'#FFCC00'}") << "#1a2b3c"
            << ""
            << "#ffcc00";
        // 'gold' is a colour name rather than #RRGGBB, so it is refused and the foreground falls
        // back to white while the gradient stays.
        QTest::newRow("gradient, bad color is white")
            << QByteArray("{'bg1':'#1a2b3c','bg2':'#000000','color':'gold'}") << "#1a2b3c"
            << "#000000"
            << "#ffffff";
        // A five-digit bg2 is dropped, leaving a one-colour background.
        QTest::newRow("bad bg2 is one colour")
            << QByteArray("{'bg1':'#1A2B3C','bg2':'#00000'}") << "#1a2b3c"
            << ""
            << "#ffffff";
        // Once bg1 is refused nothing else applies: even a valid color gives way to the theme text
        // colour.
        QTest::newRow("five digits: no background, color ignored")
            << QByteArray("{'bg1':'#1A2B3','color':'#FF0000'}") << ""
            << "" << text;
        QTest::newRow("no hash: no background")
            << QByteArray("{'bg1':'1A2B3C','color':'#FF0000'}") << ""
            << "" << text;
        QTest::newRow("color without background")
            << QByteArray("{'color':'#FF0000','bg2':'#000000'}") << ""
            << "" << text;
        // These rows show that bg1 must be a string of '#' and exactly six hex digits. Leading
        // spaces, a trailing line break, a sign, a non-hex letter, a number or a list each refuse
        // it.
        QTest::newRow("not trimmed") << QByteArray("{'bg1':' #1A2B3C'}") << ""
                                     << "" << text;
        QTest::newRow("line break after") << QByteArray("{'bg1':'#1A2B3C\\n'}") << ""
                                          << "" << text;
        QTest::newRow("not hex") << QByteArray("{'bg1':'#1A2B3G'}") << ""
                                 << "" << text;
        QTest::newRow("signed") << QByteArray("{'bg1':'#+1A2B3'}") << ""
                                << "" << text;
        QTest::newRow("a number") << QByteArray("{'bg1':123456}") << ""
                                  << "" << text;
        QTest::newRow("a list") << QByteArray("{'bg1':['#1A2B3C']}") << ""
                                << "" << text;
    }
    void colours()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, foreground);
        const KeltoPlaceColors colors = keltoPlaceColors(item(json.constData()));
        // A missing colour compares as an empty string, matching the empty columns in the rows.
        QCOMPARE(colors.from ? colors.from->name() : QString(), from);
        QCOMPARE(colors.to ? colors.to->name() : QString(), to);
        QCOMPARE(colors.foreground.name(), foreground);
        // An accepted background is always fully opaque.
        QVERIFY(!colors.from || colors.from->alpha() == 255);
    }

    void itemPaintsItsGradientLeftToRight()
    {
        AppFixture app;
        KeltoPlaceItem view(item("{'id':'g','type':'plain','title':'Sale','bg1':'#FF0000',"
                                 "'bg2':'#0000FF'}"),
                            true);
        view.resize(300, 60);
        const QImage shot = view.grab().toImage();
        // The pixels sit one or two in from the bottom corners. Near-pure red on the left and
        // near-pure blue on the right show bg1 runs to bg2 from left to right.
        const QColor left = shot.pixelColor(1, shot.height() - 2);
        const QColor right = shot.pixelColor(shot.width() - 2, shot.height() - 2);
        QVERIFY2(left.red() > 240 && left.blue() < 15, qPrintable(left.name()));
        QVERIFY2(right.blue() > 240 && right.red() < 15, qPrintable(right.name()));
        const auto *title = view.findChild<QLabel *>();
        // With a background and no color, the title label is drawn white.
        QCOMPARE(title->palette().color(QPalette::WindowText), QColor(Qt::white));
    }

    void frameKeysAndClose()
    {
        AppFixture app;
        KeltoPlaceItem view(item("{'id':'p1','type':'plain','title':'Hello','text':'World'}"),
                            true);
        // Object names are kelto-place-, then the part, then the item id, as here with p1; every
        // find call in these tests depends on that pattern.
        QCOMPARE(view.objectName(), QString("kelto-place-p1"));
        QCOMPARE(labelTexts(view), QStringList({"Hello", "World"}));
        auto *close = find<QToolButton>(view, "kelto-place-close-p1");
        QVERIFY(close);
        QCOMPARE(close->accessibleName(), QString("Close"));
        QVERIFY(close->focusPolicy() & Qt::TabFocus);
        // The compact item (true) and the full one (false) share their side margins, 14 and 4, and
        // differ only at top and bottom: 8/8 against 18/14.
        QCOMPARE(view.layout()->contentsMargins(), QMargins(14, 8, 4, 8));
        KeltoPlaceItem full(item("{'id':'p1'}"), false);
        QCOMPARE(full.layout()->contentsMargins(), QMargins(14, 18, 4, 14));

        // closed() is polled with QTRY, so the record may land after the click returns; the prefs
        // key is per id and holds the fixture's date.
        close->click();
        QTRY_VERIFY(KeltoPlaces::closed().value().contains("p1"));
        QCOMPARE(app.prefs.text("kelto.places.closed.p1"), QString("2026-12-08"));
    }

    void plainAndUnknownTypes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("action"); // "" none, else "enabled"/"disabled"
        // Title and text are trimmed: ' T ' shows as 'T'.
        QTest::newRow("no type") << QByteArray("{'id':'x','title':' T ','text':'B'}")
                                 << QStringList({"T", "B"}) << "";
        // An unknown type is drawn like a plain item, showing its title and an enabled action
        // button for its label and url.
        QTest::newRow("unknown type with action")
            << QByteArray("{'id':'x','type':'banner','title':'T','label':'Go',"
                          "'url':'https://example.com'}")
            << QStringList({"T"}) << "enabled";
        // A label without a url still makes a button, but a disabled one.
        QTest::newRow("action without url")
            << QByteArray("{'id':'x','text':'B','label':'Go'}") << QStringList({"B"}) << "disabled";
        // Markup shows exactly as typed; the test also checks that every label uses Qt::PlainText.
        QTest::newRow("text is plain, never markup")
            << QByteArray("{'id':'x','text':'<b>bold</b><img src=x>'}")
            << QStringList({"<b>bold</b><img src=x>"}) << "";
        // Number and boolean values are shown as their text.
        QTest::newRow("numbers as text")
            << QByteArray("{'id':'x','title':42,'text':true}") << QStringList({"42", "true"}) << "";
        // A quote wraps its text in curly quotes and puts a dash before the author; a blank by ('
        // ') makes no author line.
        QTest::newRow("quote with by")
            << QByteArray("{'id':'x','type':'quote','text':'Be kind','by':'Ma'}")
            << QStringList({"“Be kind”", "— Ma"}) << "";
        QTest::newRow("quote without by")
            << QByteArray("{'id':'x','type':'quote','text':'Be kind','by':' '}")
            << QStringList({"“Be kind”"}) << "";
        // An image item with no src shows only its caption as a label.
        QTest::newRow("image caption alone")
            << QByteArray("{'id':'x','type':'image','caption':'Cap'}") << QStringList({"Cap"})
            << "";
        // Control characters stall text shaping and show as noise: only line breaks and tabs stay.
        QTest::newRow("control characters removed")
            << QByteArray("{'id':'x','title':'A\\u0003B','text':'C\\u0001\\u0007D\\nE\\tF'}")
            << QStringList({"AB", "CD\nE\tF"}) << "";
        // All 4000 control characters after 'Hi' vanish, and so does the escape before 'Ma',
        // leaving both lines readable.
        QTest::newRow("quote of control characters")
            << QByteArray("{'id':'x','type':'quote','text':'Hi" +
                          QByteArray("\\u0003").repeated(4000) + "','by':'\\u001bMa'}")
            << QStringList({"“Hi”", "— Ma"}) << "";
        // A 1000-character title is cut to 299 characters plus an ellipsis, 300 in all; a
        // 3000-character text to 1999 plus one, 2000 in all.
        QTest::newRow("title cut shorter than a body")
            << QByteArray("{'id':'x','title':'" + QByteArray(1000, 't') + "','text':'" +
                          QByteArray(3000, 'b') + "'}")
            << QStringList({QString(299, 't') + QChar(0x2026), QString(1999, 'b') + QChar(0x2026)})
            << "";
    }
    void plainAndUnknownTypes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, labels);
        QFETCH(QString, action);
        AppFixture app;
        KeltoPlaceItem view(item(json.constData()), true);
        QCOMPARE(labelTexts(view), labels);
        // Every label of every type must be plain text, so nothing a server sends is read as
        // markup.
        for (const QLabel *label : view.findChildren<QLabel *>()) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        auto *button = find<QPushButton>(view, "kelto-place-action-x");
        // The action button exists exactly when the row expects one; its enabled state then
        // follows the row.
        QCOMPARE(button != nullptr, !action.isEmpty());
        if (button) {
            QCOMPARE(button->isEnabled(), action == "enabled");
        }
    }

    void actionOverBackgroundIsWhite()
    {
        AppFixture app;
        // The same item is built with and without bg1. The sample pixel is three rows down the
        // middle of each button, inside its fill.
        KeltoPlaceItem plain(item("{'id':'x','label':'Go','url':'https://e.com'}"), true);
        KeltoPlaceItem coloured(
            item("{'id':'x','label':'Go','url':'https://e.com','bg1':'#123456'}"), true);
        plain.resize(300, 100);
        coloured.resize(300, 100);
        auto *onSurface = find<QPushButton>(plain, "kelto-place-action-x");
        auto *onColour = find<QPushButton>(coloured, "kelto-place-action-x");
        const auto fill = [](QPushButton *button) {
            const QImage shot = button->grab().toImage();
            return shot.pixelColor(shot.width() / 2, 3);
        };
        // Over a coloured background the action fills white; on the plain surface it uses the
        // theme accent.
        QCOMPARE(fill(onColour), QColor(Qt::white));
        QCOMPARE(fill(onSurface), hud::palette().accent);
    }

    void video_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("title and url")
            << QByteArray("{'id':'v','type':'video','title':'Watch','url':'https://v.example'}")
            << "Watch" << true;
        QTest::newRow("no title reads play")
            << QByteArray("{'id':'v','type':'video','url':'https://v.example'}") << "▶" << true;
        QTest::newRow("no url is disabled")
            << QByteArray("{'id':'v','type':'video','title':'Watch'}") << "Watch" << false;
        // A url of only spaces counts as no url, so the button is disabled.
        QTest::newRow("blank url is disabled")
            << QByteArray("{'id':'v','type':'video','url':'  '}") << "▶" << false;
    }
    void video()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, label);
        QFETCH(bool, enabled);
        AppFixture app;
        KeltoPlaceItem view(item(json.constData()), true);
        auto *button = find<HudButton>(view, "kelto-place-video-v");
        QVERIFY(button);
        QCOMPARE(button->text(), label);
        QCOMPARE(button->isEnabled(), enabled);
        QCOMPARE(button->kind(), hud::ButtonKind::Filled);
        QCOMPARE(button->iconName(), QString("play_arrow"));
        // A disabled button opens nothing, so opened stays empty in those rows; otherwise the url
        // is opened once.
        button->click();
        QCOMPARE(app.links.opened,
                 enabled ? QList<QUrl>{QUrl("https://v.example")} : QList<QUrl>{});
    }

    void buttonRow()
    {
        AppFixture app;
        // Of nine entries only four become buttons: the empty label, the missing label, the
        // string, the number and null are skipped. 'Dead' has no url, so it shows disabled. kind
        // must be exactly 'ghost': 'GHOST' and 'ghost ' stay filled, and button labels are not
        // trimmed (' Spaced ').
        KeltoPlaceItem view(item("{'id':'b','type':'buttons','items':["
                                 "{'label':'Ghost','url':'https://g.example','kind':'ghost'},"
                                 "{'label':'Plain','url':'tel:+911234'},"
                                 "{'label':'','url':'https://hidden.example'},"
                                 "{'url':'https://nolabel.example'},"
                                 "'text',7,null,"
                                 "{'label':'Dead','kind':'GHOST'},"
                                 "{'label':' Spaced ','url':'mailto:a@b.example','kind':'ghost '}"
                                 "]}"),
                            true);
        QStringList shown;
        for (const HudButton *button : view.findChildren<HudButton *>()) {
            shown.append(
                QStringLiteral("%1|%2|%3")
                    .arg(button->text(),
                         button->kind() == hud::ButtonKind::Outlined ? "outlined" : "filled",
                         button->isEnabled() ? "on" : "off"));
        }
        QCOMPARE(shown, QStringList({"Ghost|outlined|on", "Plain|filled|on", "Dead|filled|off",
                                     " Spaced |filled|on"}));
        // Clicking every button opens only the three with urls, in row order; tel: and mailto:
        // count as openable schemes.
        for (HudButton *button : view.findChildren<HudButton *>()) {
            button->click();
        }
        QCOMPARE(app.links.opened, QList<QUrl>({QUrl("https://g.example"), QUrl("tel:+911234"),
                                                QUrl("mailto:a@b.example")}));
    }

    void buttonsWithNothingToShow_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Each row leaves nothing to draw, so neither buttons nor the named row container are
        // made.
        QTest::newRow("items not a list") << QByteArray("{'id':'b','type':'buttons','items':{}}");
        QTest::newRow("only empty labels")
            << QByteArray("{'id':'b','type':'buttons','items':[{'label':''},{}]}");
        QTest::newRow("no items") << QByteArray("{'id':'b','type':'buttons'}");
    }
    void buttonsWithNothingToShow()
    {
        QFETCH(QByteArray, json);
        AppFixture app;
        KeltoPlaceItem view(item(json.constData()), true);
        QVERIFY(view.findChildren<HudButton *>().isEmpty());
        QVERIFY(!find(view, "kelto-place-buttons-b"));
    }

    void linkWithoutSchemeOpensNothing()
    {
        AppFixture app;
        // A url with no scheme still enables the button, but the click opens nothing.
        KeltoPlaceItem view(item("{'id':'x','label':'Go','url':'example.com/offer'}"), true);
        auto *button = find<QPushButton>(view, "kelto-place-action-x");
        QVERIFY(button->isEnabled());
        button->click();
        QVERIFY(app.links.opened.isEmpty());
    }

    void countdownItem()
    {
        AppFixture app;
        KeltoPlaceItem view(item("{'id':'c','type':'countdown','title':'Diwali sale',"
                                 "'until':'2026-12-08T19:30','after':'Live now','label':'Shop',"
                                 "'url':'https://shop.example','bg1':'#101010',"
                                 "'color':'#ABCDEF'}"),
                            true);
        auto *countdown = find<Countdown>(view, "kelto-place-countdown-c");
        QVERIFY(countdown);
        // 19:30 against the fixture's 17:20 India time leaves 2h 10m.
        QCOMPARE(countdown->text(), QString("2h 10m"));
        // The item's color becomes the countdown's text colour.
        QCOMPARE(countdown->palette().color(QPalette::WindowText), QColor("#ABCDEF"));
        QVERIFY(labelTexts(view).startsWith("Diwali sale"));
        QVERIFY(find<QPushButton>(view, "kelto-place-action-c"));
    }

    void cards_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<int>("height");
        // Compact items make 120-pixel-high cards and full ones 190; the width is 190 either way.
        QTest::newRow("in a strip") << true << 120;
        QTest::newRow("in the pop-up") << false << 190;
    }
    void cards()
    {
        QFETCH(bool, compact);
        QFETCH(int, height);
        AppFixture app;
        // Of five entries, the number 3 and the string 'x' are skipped, leaving three cards.
        KeltoPlaceItem view(
            item("{'id':'k','type':'slider','title':'Picks','items':["
                 "{'icon':'✨','title':'One','text':'First card',"
                 "'url':'https://one.example'},"
                 "3,'x',"
                 "{'title':'Two cards of healthy recipes for the season','text':'hidden',"
                 "'img':'https:///x'},"
                 "{'title':'Three'}]}"),
            compact);
        view.resize(500, 400);
        const auto cards = view.findChildren<KeltoPlaceCard *>();
        QCOMPARE(cards.size(), 3);
        for (const KeltoPlaceCard *card : cards) {
            QCOMPARE(card->size(), QSize(190, height));
        }
        // labelTexts sees only the item title and the first card's icon, so card titles and texts
        // are not QLabels.
        QCOMPARE(labelTexts(view), QStringList({"Picks", "✨"}));
        const auto texts = [](const KeltoPlaceCard *card) {
            QStringList list;
            for (const ElidedText *text : card->findChildren<ElidedText *>()) {
                list.append(text->text());
            }
            return list;
        };
        QCOMPARE(texts(cards.at(0)), QStringList({"One", "First card"}));
        // The text only without a picture; the title gets its two lines beside the picture.
        QCOMPARE(texts(cards.at(1)), QStringList({"Two cards of healthy recipes for the season"}));
        QVERIFY(cards.at(1)->findChild<NetworkImage *>());
        view.show();
        // After show, the long title wraps to exactly two lines, and its height is exactly two
        // line spacings.
        const ElidedText *title = cards.at(1)->findChild<ElidedText *>();
        QCOMPARE(title->shownLines().size(), 2);
        QCOMPARE(title->height(), 2 * title->fontMetrics().lineSpacing());

        QTest::mouseClick(cards.at(0), Qt::LeftButton);
        QTest::mouseClick(cards.at(2), Qt::LeftButton); // no url: nothing
        QCOMPARE(app.links.opened, QList<QUrl>{QUrl("https://one.example")});
        // The cards keep the row's whole height: the inner scroll bar takes none of it (the
        // row's own thin bar, when the row is wider than the item, has a line under them).
        QCOMPARE(find<QScrollArea>(view, "kelto-place-cards-k")->viewport()->height(), height);
    }

    void aWideCardRowScrollsAboveAThinBar()
    {
        AppFixture app;
        QByteArray cards;
        for (int i = 0; i < 6; ++i) {
            // Builds six title-only cards, joined by commas.
            cards += QByteArray(i ? "," : "") + "{'title':'Card " + QByteArray::number(i) + "'}";
        }
        KeltoPlaceItem view(item(("{'id':'w','type':'cards','items':[" + cards + "]}").constData()),
                            true);
        // Six 190-pixel cards cannot fit in 500, so the row's own thin bar must show.
        view.resize(500, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *row = find<QScrollArea>(view, "kelto-place-cards-w");
        auto *bar = find<QScrollBar>(view, "kelto-place-cards-bar");
        QVERIFY(bar);
        QTRY_VERIFY(bar->isVisible());
        // The cards keep their height; the bar is under them, not over their lower edge.
        QCOMPARE(row->viewport()->height(), 120);
        // The bar ends on the row's last pixel row and starts below the viewport, so the cards
        // keep their full 120 pixels.
        QCOMPARE(bar->geometry().bottom(), row->height() - 1);
        QVERIFY(bar->geometry().top() > row->viewport()->geometry().bottom());
        // Moving the thin bar to its end drives the row's horizontal bar to the same value, and
        // the content shifts left.
        bar->setValue(bar->maximum());
        QCOMPARE(row->horizontalScrollBar()->value(), bar->maximum());
        QVERIFY(row->widget()->x() < 0);

        KeltoPlaceItem narrow(item("{'id':'n','type':'cards','items':[{'title':'One'}]}"), true);
        narrow.resize(500, 200);
        narrow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&narrow));
        // A single card fits, so the thin bar stays hidden.
        QVERIFY(!find<QScrollBar>(narrow, "kelto-place-cards-bar")->isVisible());
    }

    void stripCastsAShadowOnThePage_data()
    {
        QTest::addColumn<bool>("top");
        QTest::newRow("top strip") << true;
        QTest::newRow("bottom strip") << false;
    }
    void stripCastsAShadowOnThePage()
    {
        QFETCH(bool, top);
        AppFixture app;
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *page = new QWidget;
        page->setMinimumHeight(200);
        column->addWidget(page, 1);
        // QPointer lets the test see the strip and its shadow become null after the delete at the
        // end.
        QPointer<KeltoPlaceStrip> strip =
            new KeltoPlaceStrip(top ? KeltoPlaceStrip::Edge::Top : KeltoPlaceStrip::Edge::Bottom,
                                {item("{'id':'s','pos':'top','title':'Sale today'}")});
        // The strip goes above the page for the top edge and below it for the bottom edge.
        top ? column->insertWidget(0, strip) : column->addWidget(strip);
        strip->fitTo(600);
        window.resize(400, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPointer<QWidget> shadow = strip->shadow();
        QVERIFY(shadow);
        // The shadow's parent is the window, not the strip, which lets it lie over the page beside
        // the strip.
        QCOMPARE(shadow->parentWidget(), &window);
        QTRY_VERIFY(shadow->isVisible());
        QCOMPARE(shadow->height(), KeltoPlaceStrip::kShadowReach);
        QCOMPARE(shadow->width(), strip->width());
        // On the page's edge beside the strip, over the page, under the strip.
        if (top) {
            QCOMPARE(shadow->y(), strip->geometry().bottom() + 1);
        } else {
            QCOMPARE(shadow->geometry().bottom() + 1, strip->y());
        }
        QVERIFY(page->geometry().contains(shadow->geometry()));
        // The order of children() follows stacking, so the shadow sits above the page and below
        // the strip.
        const QObjectList order = window.children();
        QVERIFY(order.indexOf(page) < order.indexOf(shadow));
        QVERIFY(order.indexOf(shadow) < order.indexOf(strip));
        // Mouse events pass through the shadow to the page under it.
        QVERIFY(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));
        // Deleting the strip also removes its shadow, even though the window is the shadow's
        // parent.
        delete strip;
        QVERIFY(!shadow);
    }

    void cardsAnswerTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void cardsAnswerTheKeyboard()
    {
        QFETCH(int, key);
        AppFixture app;
        KeltoPlaceItem view(item("{'id':'k','type':'cards','items':["
                                 "{'title':'Linked','url':'mailto:team@nuvora.example'},"
                                 "{'title':'Plain'}]}"),
                            true);
        view.resize(500, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        const auto cards = view.findChildren<KeltoPlaceCard *>();
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards.at(1)->focusPolicy(), Qt::NoFocus); // nothing to open: not a stop
        cards.at(0)->setFocus(Qt::TabFocusReason);
        // Focus with a Tab reason shows the ring, and the card's accessible name is its title.
        QVERIFY(cards.at(0)->focusRingShown());
        QCOMPARE(cards.at(0)->accessibleName(), QString("Linked"));
        // Enter and Space each open the focused card's url.
        QTest::keyClick(cards.at(0), Qt::Key(key));
        QCOMPARE(app.links.opened, QList<QUrl>{QUrl("mailto:team@nuvora.example")});
    }

    // A row of a hundred long cards makes only the cards in view, lays each text out once per
    // width however often layouts ask, and makes the rest as the row scrolls or Tab moves on.
    void longCardRowMakesWhatIsInView()
    {
        AppFixture app;
        QByteArray cards;
        const QByteArray longText = QByteArray("word ").repeated(400);
        for (int i = 0; i < 100; ++i) {
            cards += QByteArray(i ? "," : "") + "{'title':'" + QByteArray::number(i) + " " +
                     longText + "','text':'" + longText + "','url':'https://x.example'}";
        }
        // The layout counter is shared across the program, so only the increase from this point is
        // checked.
        const int before = place_parts::layoutsForTest();
        KeltoPlaceItem view(item("{'id':'k','type':'cards','items':[" + cards + "]}"), true);
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto made = [&] {
            return view.findChildren<KeltoPlaceCard *>().size();
        };
        // At 600 wide only a few 190-pixel cards are in view; at most eight may exist, out of a
        // hundred.
        QVERIFY2(made() <= 8, qPrintable(QString::number(made())));
        const qsizetype texts = view.findChildren<ElidedText *>().size();
        // Once for the size hint's width, once for the width it got.
        QVERIFY2(place_parts::layoutsForTest() - before <= 2 * texts,
                 qPrintable(QString::number(place_parts::layoutsForTest() - before)));
        const int shown = place_parts::layoutsForTest();
        for (const int width : {500, 400, 600, 450}) {
            view.resize(width, 300);
            QCoreApplication::processEvents();
        }
        // The cards keep their width, so the texts need no new layout.
        QCOMPARE(place_parts::layoutsForTest(), shown);

        // Tab goes along the row, card after card, past the ones first made.
        const auto cardsNow = [&] {
            // Cards are sorted by the number that opens each accessible name, since every title
            // starts with its index, so the order does not depend on when each card was made.
            auto list = view.findChildren<KeltoPlaceCard *>();
            std::sort(list.begin(), list.end(), [](QWidget *a, QWidget *b) {
                return a->accessibleName().section(' ', 0, 0).toInt() <
                       b->accessibleName().section(' ', 0, 0).toInt();
            });
            return list;
        };
        cardsNow().first()->setFocus(Qt::TabFocusReason);
        // Each Tab must land on the next card by number; twelve steps go beyond the at most eight
        // cards made at first.
        for (int i = 1; i <= 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(QApplication::focusWidget() == cardsNow().at(i),
                     qPrintable(QString::number(i)));
        }
        auto *bar = find<QScrollBar>(view, "kelto-place-cards-bar");
        // Jumping the thin bar to its end must bring all 100 cards into being as events run.
        bar->setValue(bar->maximum());
        QTRY_COMPARE(made(), 100);
    }

    // A strip of fifty long items makes only those in its share of the window; the rest come as
    // it scrolls or as Tab reaches them, and Tab still visits every item's button in order.
    void longStripMakesWhatIsInView()
    {
        AppFixture app;
        const QByteArray text = QByteArray("word ").repeated(300);
        QList<KeltoPlace> items;
        // Sixty items are given, and the test expects kMaxItems of them to exist once the strip
        // has been scrolled to its end.
        for (int i = 0; i < 60; ++i) {
            items.append(item("{'id':'p" + QByteArray::number(i) + "','title':'" +
                              QByteArray::number(i) + "','text':'" + text +
                              "','label':'Go','url':'https://x.example'}"));
        }
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *strip = new KeltoPlaceStrip(KeltoPlaceStrip::Edge::Top, items);
        column->addWidget(strip);
        column->addStretch(1);
        strip->fitTo(720);
        window.resize(900, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto made = [&] {
            return strip->findChildren<KeltoPlaceItem *>().size();
        };
        // At most four items are made at first, and the strip's height is capped to kMaxShare of
        // the 720 given to fitTo, with 1 pixel of room for rounding.
        QVERIFY2(made() <= 4, qPrintable(QString::number(made())));
        QVERIFY(strip->height() <= int(720 * KeltoPlaceStrip::kMaxShare) + 1);

        // Tab from the first item walks each item's button and close button in order.
        const auto stop = [&](const char *part, int i) {
            return strip->findChild<QWidget *>(
                QStringLiteral("kelto-place-%1-p%2").arg(part).arg(i));
        };
        // Starting on item 0's action, each pair of Tabs must reach item i−1's close button and
        // then item i's action, and each of those widgets must exist.
        stop("action", 0)->setFocus(Qt::TabFocusReason);
        for (int i = 1; i <= 8; ++i) {
            for (const char *part : {"close", "action"}) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                const int at = part == QByteArrayView("close") ? i - 1 : i;
                QVERIFY2(stop(part, at) && QApplication::focusWidget() == stop(part, at),
                         qPrintable(QStringLiteral("%1 %2").arg(part).arg(at)));
            }
        }
        QScrollBar *bar = strip->verticalScrollBar();
        // Scrolling to the end, as a person would, brings the rest.
        for (int step = 0; step < 500 && made() < KeltoPlaceStrip::kMaxItems; ++step) {
            // Each pass jumps to the current maximum and lets events run. The loop ends once
            // kMaxItems exist or after 500 passes.
            bar->setValue(bar->maximum());
            QTest::qWait(1);
        }
        QCOMPARE(made(), KeltoPlaceStrip::kMaxItems);
    }

    // A long wrapped text is measured once per width, however often its layout asks: in a
    // scrolling column (as strips and the pop-up show items) it is asked dozens of times.
    void wrappedTextIsMeasuredOncePerWidth()
    {
        AppFixture app;
        // Five hundred repeats of an escaped character group and a space make one long wrapping
        // text.
        const QByteArray text = QByteArray("\\u0f40\\u0f90\\u0fb5 ").repeated(500);
        QScrollArea window;
        window.setWidgetResizable(true);
        // The counter is read before the item exists, so the measurements made while building it
        // count too.
        const int before = WrappedLabel::layoutsForTest();
        window.setWidget(new KeltoPlaceItem(item("{'id':'x','text':'" + text + "'}"), false));
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (const int width : {500, 600, 500, 600}) {
            window.resize(width, 400);
            QCoreApplication::processEvents();
        }
        const int layouts = WrappedLabel::layoutsForTest() - before;
        // Creation, showing and four resizes between two widths may add up to at most eight
        // measurements, however often heights are asked.
        QVERIFY2(layouts <= 8, qPrintable(QString::number(layouts)));
    }

    void cardTextIsCutWithAnEllipsis()
    {
        QFont font;
        font.setPixelSize(12);
        // Sixty words at 12 px cannot fit in two lines of a 150-pixel width, so the second line is
        // cut and ends in an ellipsis.
        ElidedText text(QString("word ").repeated(60), 2, font, Qt::white);
        text.resize(150, 100);
        const QStringList lines = text.shownLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        // heightForWidth matches the two lines shown, not the 100 pixels the widget was given.
        QCOMPARE(text.heightForWidth(150), 2 * text.fontMetrics().lineSpacing());
        // Three lines are allowed, but 'Hi' needs only one.
        ElidedText shortText("Hi", 3, font, Qt::white);
        shortText.resize(150, 100);
        QCOMPARE(shortText.shownLines(), QStringList({"Hi"}));
    }

    void imageItem()
    {
        AppFixture app;
        ScriptedServer &server = app.serve();
        server.on("/banner.png", Answer::bytes(pngBytes(440, 110), "image/png"));
        server.on("/broken.png", Answer::bytes("not a picture", "image/png"));
        const QString base = server.baseUrl().toString();
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *good = new KeltoPlaceItem(
            item(QString("{'id':'i','type':'image','src':'%1/banner.png','alt':'Festival',"
                         "'link':'https://fest.example','caption':'Tonight'}")
                     .arg(base)
                     .toUtf8()
                     .constData()),
            true);
        auto *bad =
            new KeltoPlaceItem(item(QString("{'id':'j','type':'image','src':'%1/broken.png'}")
                                        .arg(base)
                                        .toUtf8()
                                        .constData()),
                               true);
        column->addWidget(good);
        column->addWidget(bad);
        window.resize(600, 500);
        window.show();
        auto *picture = find<NetworkImage>(*good, "kelto-place-image-i");
        auto *broken = find<NetworkImage>(*bad, "kelto-place-image-j");
        QTRY_VERIFY(picture->settled() && broken->settled());
        QVERIFY(picture->isVisible());
        // The 440 x 110 picture keeps its own 110-pixel height in the 600-wide window.
        QCOMPARE(picture->height(), 110);
        // alt becomes the picture's accessible name.
        QCOMPARE(picture->accessibleName(), QString("Festival"));
        QVERIFY(broken->isHidden()); // a picture that fails takes no space
        // A click on the picture opens link, not src.
        QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(app.links.opened, QList<QUrl>{QUrl("https://fest.example")});
        // Only the caption is a visible label; the failed item adds none.
        QCOMPARE(labelTexts(*good), QStringList({"Tonight"}));
    }

    // FixedClock: 2026-12-08 11:50 UTC, 17:20 in India.
    void countdownText_data()
    {
        QTest::addColumn<QString>("until");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two hours ten") << "2026-12-08T19:30"
                                       << "2h 10m";
        // From 17:20 to 19:25 the next day is 26h 5m, shown as 1d 2h 5m.
        QTest::newRow("a day and more") << "2026-12-09T19:25"
                                        << "1d 2h 5m";
        // Whole hours still show 0m.
        QTest::newRow("whole hours") << "2026-12-08T20:20"
                                     << "3h 0m";
        // The same minute reads 0h 0m; one minute earlier is already past, so the after text
        // shows.
        QTest::newRow("just now") << "2026-12-08T17:20"
                                  << "0h 0m";
        QTest::newRow("a minute ago") << "2026-12-08T17:19"
                                      << "after";
        QTest::newRow("not a date") << "soon"
                                    << "after";
        QTest::newRow("empty") << ""
                               << "after";
        // An explicit Z is read as UTC: 12:00 minus 11:50 is 10 minutes.
        QTest::newRow("with its own offset") << "2026-12-08T12:00:00Z"
                                             << "0h 10m";
        QTest::newRow("seconds, no offset, read in India") << "2026-12-08T19:30:00"
                                                           << "2h 10m";
        // A date alone counts from midnight India time: 6h 40m from 17:20 to midnight, plus 16
        // whole days.
        QTest::newRow("a date alone is midnight in India") << "2026-12-25"
                                                           << "16d 6h 40m";
        // Far targets are not capped: the day count runs into hundreds of thousands.
        QTest::newRow("far future") << "2999-01-01T00:00"
                                    << "355039d 6h 40m";
    }
    void countdownText()
    {
        QFETCH(QString, until);
        QFETCH(QString, shown);
        AppFixture app;
        // The static textAt with an explicit now and a view built in the normal way must give the
        // same text, so the view reads the fixture's clock.
        QCOMPARE(Countdown::textAt(until, "after", app.clock.now()), shown);
        Countdown view(until, "after", Qt::white);
        QCOMPARE(view.text(), shown);
    }

    void countdownRedrawsWhileShown()
    {
        AppFixture app;
        QWidget window;
        auto *view = new Countdown("2026-12-08T19:30", "Live now", Qt::white, &window);
        // The timer runs only while the view is shown.
        QVERIFY(!view->timer().isActive());
        window.show();
        QVERIFY(view->timer().isActive());
        QCOMPARE(view->timer().interval(), 30 * 1000);
        // Advancing 40 minutes takes 2h 10m to 1h 30m; refresh is called directly instead of
        // waiting 30 seconds for a tick.
        app.clock.advance(40 * 60);
        view->refresh();
        QCOMPARE(view->text(), QString("1h 30m"));
        // Two more hours pass the target, so the after text 'Live now' replaces the count.
        app.clock.advance(2 * 3600);
        view->refresh();
        QCOMPARE(view->text(), QString("Live now"));
        window.hide();
        QVERIFY(!view->timer().isActive());
    }
};

// Runs each private slot in turn under a QApplication, with initTestCase first and init and
// cleanup around every slot.
QTEST_MAIN(TestPlaceViews)
#include "test_place_views.moc"
