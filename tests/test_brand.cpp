/*
 * Tests the brand service and its name plate views. A scripted server answers the design request
 * and the fixture's cache holds a stored reply, and each store slot checks what the service shows
 * and what it keeps. The reset in init and cleanup gives every slot an empty brand state. Helpers
 * turn single-quoted JSON through q, wait on the future that load returns, and read the plate that
 * plateOf derives from a minimal design. The middle slots pin the parsing rules for colours,
 * weights, splits, plate switches and names. The last slots drive the KeltoNamePlate widget
 * through sizing, wrapping, shrinking, painting and language changes.
 */
#include "app_fixture.h"
#include "coro_test.h"
#include "kit/theme.h"
#include "page_test.h"
#include "platform/i18n.h"
#include "platform/link_text.h"
#include "platform/reply_reader.h"
#include "platform/shared_task.h"
#include "platform/timeouts.h"
#include "scripted_server.h"
#include "services/apps.h"
#include "services/brand.h"
#include "views/name_plate.h"
#include "views/section_header.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJsonDocument>
#include <QLabel>
#include <QTest>

using Answer = ScriptedServer::Answer;
using page_test::q;

namespace {

// The one route the scripted server answers for design fetches, so request counts and request
// queries are read under this path.
const QString kPath = QStringLiteral("/api/v1/design");

// JSON written with single quotes, so the tables stay readable.

QJsonObject object(const char *json)
{
    // A text that does not parse as a JSON object gives an empty QJsonObject here, not an error.
    return QJsonDocument::fromJson(q(json)).object();
}

// The stored reply sets only bg1 in its plate, and the fresh one adds an extra top-level key, so
// caching the whole reply can be checked against it.
const char *kCached = "{'ok':true,'text':'Cached','plate':{'bg1':'#112233'}}";
const char *kFresh = "{'ok':true,'text':'Fresh','plate':{},'extra':{'k':1}}";

// Wraps the future from load in an awaitable and runs events until it settles; the slots QVERIFY
// what waitFor returns.
bool loadAndWait()
{
    return coro_test::waitFor(SharedTask<void>::awaitFuture(KeltoBrand::load()));
}

// The marker text makes a missing design show up readably in a failed comparison instead of as an
// empty name.
QString shownName()
{
    const auto &design = KeltoBrand::design().value();
    return design ? KeltoBrand::nameOf(*design) : QStringLiteral("<none>");
}

// The plate table is wrapped in a design with ok true and a name, so only the plate rules decide
// the result; a default KeltoPlate stands in if plateOf yields nothing.
KeltoPlate plateFrom(const char *plateJson)
{
    const QJsonObject design{
        {"ok", true}, {"text", "N"}, {"plate", QJsonDocument::fromJson(q(plateJson)).object()}};
    return KeltoBrand::plateOf(design).value_or(KeltoPlate{});
}

} // namespace

class TestBrand : public QObject
{
    Q_OBJECT
private slots:
    // Applied once before every slot, so widgets are built and painted against the dark theme.
    void initTestCase() { applyHudTheme(buildHudTheme(HudBrightness::Dark)); }
    // Resetting both before and after each slot keeps a design, cache read or pending fetch from
    // one slot out of the next.
    void init() { KeltoBrand::resetForTest(); }
    void cleanup() { KeltoBrand::resetForTest(); }

    // ---- the store

    void loadShowsTheCacheAtOnceThenTheFetchedDesign()
    {
        AppFixture app;
        ScriptedServer &server = app.serve();
        app.caches.setText("kelto.brand.root", q(kCached));
        // The 30 ms delay holds the fresh answer back, so the checks just after load see only the
        // cached state.
        server.on(kPath, Answer::json(q(kFresh)).withDelay(30));

        const QFuture<void> run = KeltoBrand::load();
        // load sets the store and shows the cache before it returns, without waiting for the
        // network.
        QCOMPARE(KeltoBrand::store(), QString("root"));
        QCOMPARE(shownName(), QString("Cached"));
        QVERIFY(coro_test::waitFor(SharedTask<void>::awaitFuture(run)));

        QCOMPARE(shownName(), QString("Fresh"));
        // value(0) yields a default request when none was made, so a missing fetch fails the
        // compare instead of crashing.
        const auto request = server.requests(kPath).value(0);
        QCOMPARE(request.query.queryItemValue("store"), QString("root"));
        // The whole reply is kept, keys this part does not read included.
        const auto cached = app.caches.text("kelto.brand.root");
        QVERIFY(cached);
        // The comparison covers the extra key of kFresh too, so the cache holds the parsed reply
        // as a whole.
        QCOMPARE(reply::parseJson(*cached)->toObject(), object(kFresh));
    }

    void theDesignIsFetchedOncePerProcessAndOnlyForAPlate()
    {
        AppFixture app;
        ScriptedServer &server = app.serve();
        server.on(kPath, Answer::json(q(kFresh)));
        // Events run once before any plate exists, and the count of zero shows that nothing
        // fetches on its own.
        QCoreApplication::processEvents();
        QCOMPARE(server.requestCount(kPath), 0);

        KeltoNamePlate first;
        KeltoNamePlate second;
        KeltoBrand::ensure();
        QVERIFY(loadAndWait());
        // Two plates plus ensure and load still add up to one request.
        QCOMPARE(server.requestCount(kPath), 1);
        QCOMPARE(first.plateStyle().name, QString("Fresh"));
        QCOMPARE(second.plateStyle().name, QString("Fresh"));
    }

    void oneRequestUnderWayAtMost()
    {
        AppFixture app;
        ScriptedServer &server = app.serve();
        server.on(kPath, Answer::json(q(kFresh)).withDelay(50));
        // The 50 ms delay keeps the first request open while the second refresh starts, so both
        // share it.
        auto first = KeltoBrand::refresh();
        auto second = KeltoBrand::refresh();
        QVERIFY(coro_test::waitFor(std::move(first)));
        QVERIFY(coro_test::waitFor(std::move(second)));
        QCOMPARE(server.requestCount(kPath), 1);
        // Once it ended, the next refresh asks again.
        QVERIFY(coro_test::waitFor(KeltoBrand::refresh()));
        QCOMPARE(server.requestCount(kPath), 2);
    }

    // Every way a fetch can fail leaves the cached design in place, shown and stored.
    void failedFetchKeepsTheCache_data()
    {
        // Each row is one way the fetch can fail; the cached design must survive all of them.
        QTest::addColumn<Answer>("answer");
        QTest::newRow("ok false") << Answer::json(q("{'ok':false,'text':'Bad','plate':{}}"));
        // ok must be the JSON value true; the text "true" counts as a failure.
        QTest::newRow("ok as the text true") << Answer::json(q("{'ok':'true','text':'Bad'}"));
        QTest::newRow("ok missing") << Answer::json(q("{'text':'Bad'}"));
        QTest::newRow("status 500") << Answer::json(q("{'ok':true,'text':'Bad'}"), 500);
        QTest::newRow("not json") << Answer::text("<html>busy</html>");
        QTest::newRow("a list") << Answer::json(q("[{'ok':true,'text':'Bad'}]"));
        // The raw 0xff byte is not valid UTF-8.
        QTest::newRow("bad utf-8") << Answer::json("{\"ok\":true,\"text\":\"\xff\"}");
        // The body here is a little over 300 KiB of x characters, which the row name says passes
        // the body limit.
        QTest::newRow("over the body limit")
            << Answer::json("{\"ok\":true,\"text\":\"" + QByteArray(300 * 1024, 'x') + "\"}");
        // This row relies on the request time-out, which the divisor below shortens.
        QTest::newRow("no answer (time-out)") << Answer::noAnswer();
        QTest::newRow("connection dropped") << Answer::dropConnection();
    }
    void failedFetchKeepsTheCache()
    {
        QFETCH(Answer, answer);
        AppFixture app;
        // Dividing every time-out by 40 keeps the no-answer row short.
        timeouts::setDivisorForTest(40);
        ScriptedServer &server = app.serve();
        app.caches.setText("kelto.brand.root", q(kCached));
        server.on(kPath, answer);

        QVERIFY(loadAndWait());
        // At least one request is required, so a retry would not fail the row.
        QVERIFY(server.requestCount(kPath) >= 1);
        QCOMPARE(shownName(), QString("Cached"));
        // The cached text stays byte for byte the same, not merely equal in meaning.
        QCOMPARE(app.caches.text("kelto.brand.root"), QString(q(kCached)));
    }

    // Each cached text parses to something other than a JSON object, and the fixture is not
    // serving here, so nothing replaces the empty design.
    void aBadCacheIsIgnored_data()
    {
        QTest::addColumn<QString>("cache");
        QTest::newRow("not json") << "{ok:";
        QTest::newRow("a list") << "[{\"ok\":true,\"text\":\"Old\"}]";
        QTest::newRow("a text") << "\"Old\"";
    }
    void aBadCacheIsIgnored()
    {
        QFETCH(QString, cache);
        AppFixture app;
        app.caches.setText("kelto.brand.root", cache);
        QVERIFY(loadAndWait());
        QVERIFY(!KeltoBrand::design().value());
    }

    // ---- reading a design

    void colour_data()
    {
        QTest::addColumn<QJsonValue>("text");
        QTest::addColumn<QColor>("expected");
        // Only an exact #RRGGBB of hex digits, in either case, is read; every other row expects
        // this fallback back.
        const QColor fallback(1, 2, 3);
        QTest::newRow("six digits, mixed case")
            << QJsonValue("#A1b2C3") << QColor(0xA1, 0xB2, 0xC3);
        QTest::newRow("a letter past F") << QJsonValue("#12345G") << fallback;
        QTest::newRow("three digits") << QJsonValue("#abc") << fallback;
        QTest::newRow("with alpha") << QJsonValue("#ff112233") << fallback;
        QTest::newRow("no hash") << QJsonValue("112233") << fallback;
        QTest::newRow("trailing line break") << QJsonValue("#112233\n") << fallback;
        QTest::newRow("leading blank") << QJsonValue(" #112233") << fallback;
        // A JSON number is refused even though its value would fit a colour.
        QTest::newRow("a number") << QJsonValue(0x112233) << fallback;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << fallback;
    }
    void colour()
    {
        QFETCH(QJsonValue, text);
        QFETCH(QColor, expected);
        const QColor got = KeltoBrand::colour(text, QColor(1, 2, 3));
        QCOMPARE(got, expected);
        // Alpha is always opaque, for a parsed colour and for the fallback alike.
        QCOMPARE(got.alpha(), 255);
    }

    void weight_data()
    {
        QTest::addColumn<QByteArray>("plate");
        QTest::addColumn<int>("weight");
        // Numbers are kept within 100 to 900, and values in between snap to a hundred: 450 gives
        // 400 and 999 gives 900.
        QTest::newRow("450") << q("{'weight':450}") << 400;
        QTest::newRow("50") << q("{'weight':50}") << 100;
        QTest::newRow("1200") << q("{'weight':1200}") << 900;
        QTest::newRow("999") << q("{'weight':999}") << 900;
        QTest::newRow("-300") << q("{'weight':-300}") << 100;
        QTest::newRow("1e300") << q("{'weight':1e300}") << 900;
        // A weight given as text is treated like a missing one and gets the default 900.
        QTest::newRow("a text is missing") << q("{'weight':'500'}") << 900;
        QTest::newRow("missing") << q("{}") << 900;
    }
    void weight()
    {
        QFETCH(QByteArray, plate);
        QFETCH(int, weight);
        QCOMPARE(plateFrom(plate.constData()).weight, weight);
    }

    void split_data()
    {
        QTest::addColumn<QByteArray>("plate");
        QTest::addColumn<qreal>("split");
        // The split is read as a percent, held within 0 to 100 and turned into a fraction, so 25
        // gives 0.25; the default is 56.
        QTest::newRow("150: all left colour") << q("{'split':150}") << 1.0;
        QTest::newRow("-10: all right colour") << q("{'split':-10}") << 0.0;
        QTest::newRow("25") << q("{'split':25}") << 0.25;
        QTest::newRow("a text is missing") << q("{'split':'25'}") << 0.56;
        QTest::newRow("missing") << q("{}") << 0.56;
    }
    void split()
    {
        QFETCH(QByteArray, plate);
        QFETCH(qreal, split);
        QCOMPARE(plateFrom(plate.constData()).split, split);
    }

    // Only the JSON value false turns a part off; odd sizes stay drawable.
    void plateFields()
    {
        // Only the JSON value false turns a part off.
        const KeltoPlate off = plateFrom("{'stripe':false,'emboss':false,'shadow':false}");
        QVERIFY(!off.stripe && !off.emboss && !off.shadow);
        // The text "false", a zero and null all leave the parts switched on.
        const KeltoPlate odd = plateFrom("{'stripe':'false','emboss':0,'shadow':null}");
        QVERIFY(odd.stripe && odd.emboss && odd.shadow);
        // An oversized size is held at 6 and a negative radius at 0.
        QCOMPARE(plateFrom("{'size':1e9,'radius':-4}").size, 6.0);
        QCOMPARE(plateFrom("{'size':1e9,'radius':-4}").radius, 0.0);
        // A size given as text falls back to the default 1.25.
        QCOMPARE(plateFrom("{'size':'2'}").size, 1.25);
        // Both 'slab' and 'serif' select a serif face, but the match is case-sensitive, so 'Serif'
        // does not.
        QVERIFY(plateFrom("{'font':'slab'}").serif);
        QVERIFY(plateFrom("{'font':'serif'}").serif);
        QVERIFY(!plateFrom("{'font':'Serif'}").serif);
        // A bad bg1 falls back to the default top colour, the same one an empty plate draws.
        QCOMPARE(plateFrom("{'bg1':'#12345G'}").top, QColor(0xF2, 0x14, 0x1F));
    }

    void plainTextOrPlate_data()
    {
        QTest::addColumn<QByteArray>("design");
        QTest::addColumn<bool>("plate");
        // A plate is drawn only when plate is a JSON object and on is not the JSON value false; an
        // empty object is enough.
        QTest::newRow("no plate") << q("{'text':'N'}") << false;
        QTest::newRow("on false") << q("{'text':'N','on':false,'plate':{}}") << false;
        QTest::newRow("on as text false") << q("{'text':'N','on':'false','plate':{}}") << true;
        QTest::newRow("plate a list") << q("{'text':'N','plate':[]}") << false;
        QTest::newRow("empty plate") << q("{'text':'N','plate':{}}") << true;
    }
    void plainTextOrPlate()
    {
        QFETCH(QByteArray, design);
        QFETCH(bool, plate);
        const KeltoNamePlateStyle style =
            keltoNamePlateStyle(QJsonDocument::fromJson(design).object(), {}, 0.5);
        QCOMPARE(style.plate, plate);
        if (!plate) {
            // The plain-text style checks are made at the scale of 0.5 given below.
            QCOMPARE(style.textSize, 9.0);
            QCOMPARE(style.font.weight(), QFont::Weight(800));
            QCOMPARE(style.maxLines, 2);
        }
    }

    // The stripe is painted in two colours that meet at the split with a hard edge: the
    // left colour up to the split, the right one after it, no blend between them.
    void stripeIsPaintedSplit_data()
    {
        QTest::addColumn<QByteArray>("plate");
        QTest::addColumn<qreal>("split");
        QTest::newRow("default 56") << q("{}") << 0.56;
        QTest::newRow("25") << q("{'split':25}") << 0.25;
        QTest::newRow("80") << q("{'split':80}") << 0.8;
    }
    void stripeIsPaintedSplit()
    {
        QFETCH(QByteArray, plate);
        QFETCH(qreal, split);
        KeltoBrand::design().set(QJsonObject{
            {"ok", true}, {"text", "NUVORA"}, {"plate", QJsonDocument::fromJson(plate).object()}});
        // The argument 3 scales the view, which gives more pixels per part of the plate to
        // measure.
        KeltoNamePlate view(3);
        view.resize(view.sizeHint());
        const QImage image = view.grab().toImage();
        const QRgb left = QColor(0xFA, 0xCC, 0x15).rgb();
        const QRgb right = QColor(0x22, 0xC5, 0x5E).rgb();
        // The row through the middle of the stripe: the lowest row holding the left colour,
        // less half the stripe's height.
        int row = -1;
        for (int y = 0; y < image.height(); ++y) {
            // row != y stops scanning a row once it holds the left colour, and the outer loop
            // keeps going, so row ends as the lowest such row.
            for (int x = 0; x < image.width() && row != y; ++x) {
                if (image.pixel(x, y) == left) {
                    row = y;
                }
            }
        }
        QVERIFY(row >= 0);
        // This moves the scan 3 rows up from that lowest row (2 * 3 / 2 in integer arithmetic),
        // off the stripe's bottom edge.
        row -= 2 * 3 / 2;
        // The scan records where each colour's run starts and ends, and counts pixels of neither
        // colour after the left run starts and before the right one begins.
        int leftFrom = -1, leftTo = -1, rightFrom = -1, rightTo = -1, other = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, row);
            if (pixel == left) {
                leftTo = x;
                leftFrom = leftFrom < 0 ? x : leftFrom;
            } else if (pixel == right) {
                rightTo = x;
                rightFrom = rightFrom < 0 ? x : rightFrom;
            } else if (leftFrom >= 0 && rightFrom < 0) {
                ++other; // between the two colours
            }
        }
        // At most the one pixel the edge passes through is a mix of the two.
        QVERIFY(leftFrom >= 0 && rightFrom > leftTo);
        QVERIFY2(other <= 1, qPrintable(QString::number(other)));
        // The left run's width over the width from the left start to the right end; for example,
        // left pixels 0 to 55 and right 56 to 99 give 56 / 100 = 0.56.
        const qreal measured = qreal(leftTo + 1 - leftFrom) / (rightTo + 1 - leftFrom);
        QVERIFY2(qAbs(measured - split) < 0.03, qPrintable(QString::number(measured)));
    }

    // An empty plate object draws every default, every size times the scale.
    void emptyPlateDrawsEveryDefault()
    {
        const KeltoNamePlateStyle s =
            keltoNamePlateStyle(object("{'text':'NUVORA','plate':{}}"), {}, 0.7);
        QVERIFY(s.plate);
        // The default text size is 1.25 times 16 times the scale, so 14 at 0.7, and the line
        // height is 1.15 times that, 16.1.
        QCOMPARE(s.textSize, 1.25 * 16 * 0.7);
        QCOMPARE(s.lineHeight, 1.15 * 1.25 * 16 * 0.7);
        QCOMPARE(s.font.weight(), QFont::Weight(900));
        // The default face is not serif; 'slab' below gives exactly the serif family.
        QVERIFY(!s.font.families().contains("serif"));
        const KeltoNamePlateStyle slab =
            keltoNamePlateStyle(object("{'text':'N','plate':{'font':'slab'}}"), {}, 1);
        QCOMPARE(slab.font.families(), QStringList{"serif"});
        QCOMPARE(s.textColor, QColor(Qt::white));
        QCOMPARE(s.top, QColor(0xF2, 0x14, 0x1F));
        QCOMPARE(s.bottom, QColor(0xD5, 0x0C, 0x17));
        QCOMPARE(s.radius, 7 * 0.7);
        QCOMPARE(s.padding, QMarginsF(12 * 0.7, 4 * 0.7, 12 * 0.7, 9 * 0.7));
        QVERIFY(s.plateShadow);
        // The default plate shadow has alpha 0x47, a 6 blur and a downward offset of 2, each
        // length times the scale.
        QCOMPARE(*s.plateShadow, (HudShadow{QColor(0, 0, 0, 0x47), 6 * 0.7, 0, {0, 2 * 0.7}}));
        // The emboss draws three text shadows, each one lower than the last, and only the lowest
        // is blurred and see-through.
        const QList<HudShadow> emboss{
            {QColor(0xB9, 0xBC, 0xC2), 0, 0, {0, 1 * 0.7}},
            {QColor(0x8E, 0x93, 0x9B), 0, 0, {0, 2 * 0.7}},
            {QColor(0, 0, 0, 0x59), 4 * 0.7, 0, {0, 3 * 0.7}},
        };
        QCOMPARE(s.textShadows, emboss);
        QVERIFY(s.stripe);
        QCOMPARE(s.split, 0.56);
        QCOMPARE(s.stripeLeft, QColor(0xFA, 0xCC, 0x15));
        QCOMPARE(s.stripeRight, QColor(0x22, 0xC5, 0x5E));
        QCOMPARE(s.stripeHeight, 4 * 0.7);
        QCOMPARE(s.stripeOverhang, 4 * 0.7);
        QCOMPARE(s.stripeDrop, 6 * 0.7);
    }

    void serverNameIsPlainReadableText_data()
    {
        QTest::addColumn<QJsonValue>("text");
        QTest::addColumn<QString>("name");
        // Control characters are dropped except newline and tab, so the escape byte goes but its
        // printable "[31m" stays.
        QTest::newRow("controls removed, break and tab kept")
            << QJsonValue(QString("A\x01"
                                  "B\x1b[31m\nC\tD"))
            << "AB[31m\nC\tD";
        // A name that is all whitespace becomes empty.
        QTest::newRow("blank") << QJsonValue(" \n\t ") << "";
        QTest::newRow("not a text") << QJsonValue(42) << "";
        // 5000 characters are cut to 199 plus an ellipsis, 200 characters in all.
        QTest::newRow("cut") << QJsonValue(QString(5000, 'x')) << QString(199, 'x') + QChar(0x2026);
    }
    void serverNameIsPlainReadableText()
    {
        QFETCH(QJsonValue, text);
        QFETCH(QString, name);
        QCOMPARE(KeltoBrand::nameOf(QJsonObject{{"text", text}}), name);
    }

    // ---- the view

    void noCacheAndNoNetworkDrawsNothing()
    {
        // No cache and no reachable server leave the design empty, and the plate then takes no
        // space and shows no lines.
        AppFixture app; // its server address is a closed port
        KeltoNamePlate plate(0.7);
        QVERIFY(loadAndWait());
        QVERIFY(!KeltoBrand::design().value());
        QVERIFY(plate.plateStyle().name.isEmpty());
        QCOMPARE(plate.sizeHint(), QSize(0, 0));
        QVERIFY(plate.shownLines().isEmpty());
    }

    void thePlateFollowsTheDesign()
    {
        AppFixture app;
        // The second argument is the name shown while there is no design; it is drawn as plain
        // text.
        KeltoNamePlate plate(1, "NUVORA Hub");
        QVERIFY(loadAndWait());
        QCOMPARE(plate.plateStyle().name, QString("NUVORA Hub"));
        QVERIFY(!plate.plateStyle().plate);
        const QSize plain = plate.sizeHint();
        // Setting the design alone updates the live view, its accessible name and its size hint.
        KeltoBrand::design().set(object("{'ok':true,'text':'Shop','plate':{}}"));
        QCOMPARE(plate.plateStyle().name, QString("Shop"));
        QCOMPARE(plate.accessibleName(), QString("Shop"));
        QVERIFY(plate.plateStyle().plate);
        QVERIFY(plate.sizeHint() != plain);
    }

    void atMostTwoLinesWithAnEllipsis()
    {
        AppFixture app;
        // The design is set before load; with no cache and no server, load leaves it in place.
        KeltoBrand::design().set(
            object("{'text':'one two three four five six seven eight nine ten','plate':{}}"));
        KeltoNamePlate plate;
        QVERIFY(loadAndWait());
        const QSize natural = plate.sizeHint();
        plate.resize(natural);
        QCOMPARE(plate.shownLines().size(), 1);
        // A quarter of the natural width wraps the name, but it stops at two lines and ends the
        // second with an ellipsis.
        plate.resize(natural.width() / 4, plate.heightForWidth(natural.width() / 4));
        const QStringList lines = plate.shownLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        QVERIFY(plate.heightForWidth(natural.width() / 4) > natural.height());

        // Line breaks of the name count too.
        KeltoBrand::design().set(object("{'text':'A\\nB\\nC','plate':{}}"));
        plate.resize(plate.sizeHint());
        QCOMPARE(plate.shownLines().size(), 2);
        QCOMPARE(plate.shownLines().first(), QString("A"));
        QVERIFY(plate.shownLines().last().endsWith(QChar(0x2026)));
    }

    void theScaleAndTheShrinkToFit()
    {
        AppFixture app;
        KeltoBrand::design().set(object("{'text':'NUVORA','plate':{}}"));
        KeltoNamePlate full(1);
        KeltoNamePlate small(0.5);
        QVERIFY(loadAndWait());
        // Half the scale gives about half the width; 4 pixels allow for rounding in text metrics.
        QVERIFY(qAbs(small.sizeHint().width() * 2 - full.sizeHint().width()) <= 4);

        small.setShrinkToFit(true);
        // With shrink-to-fit on, the view no longer trades width for height.
        QVERIFY(!small.hasHeightForWidth());
        const QSize natural = small.sizeHint();
        small.resize(natural.width() * 2, natural.height());
        // A wider box leaves the factor at 1, so the text is never grown.
        QCOMPARE(small.shrinkFactor(), 1.0);
        small.resize(natural.width() / 2, natural.height());
        QVERIFY(qAbs(small.shrinkFactor() - 0.5) < 0.02);
        // Shrinking keeps the name on its one line.
        QCOMPARE(small.shownLines(), QStringList{"NUVORA"});
    }

    void aLanguageChangeRereadsTheFallback()
    {
        AppFixture app;
        // The catalog gives the fallback name a translation under "hi", which the language change
        // event makes the plate read again.
        setCatalogForTest({{"hi", {{"NUVORA Hub", "NUVORA हब"}}}});
        KeltoNamePlate plate(1, "NUVORA Hub");
        QVERIFY(loadAndWait());
        appLang().set("hi");
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&plate, &change);
        QCOMPARE(plate.plateStyle().name, QString("NUVORA हब"));
        // Language and catalog are put back so later slots see English and no test catalog.
        appLang().set("en");
        setCatalogForTest({});
    }

    void paintsThePlate()
    {
        AppFixture app;
        KeltoBrand::design().set(
            object("{'text':'NUVORA','plate':{'bg1':'#0000FF','bg2':'#0000FF','shadow':false}}"));
        KeltoNamePlate plate;
        QVERIFY(loadAndWait());
        plate.resize(plate.sizeHint());
        const QImage image = plate.grab().toImage();
        QVERIFY(!image.isNull());
        // Inside the plate, left of the name: the gradient.
        const QColor fill = image.pixelColor(int(4 * image.devicePixelRatio()), image.height() / 2);
        QCOMPARE(fill, QColor(0, 0, 255));
    }

    void sectionHeader()
    {
        AppFixture app;
        const KeltoSection section = keltoSections().first();
        KeltoSectionHeader header(section, 3);
        const auto *title = header.findChild<QLabel *>("kelto-section-title");
        // The count widget carries its number only as its accessible name, which is what the slot
        // reads.
        const auto *count = header.findChild<QWidget *>("kelto-section-count");
        QVERIFY(title && count);
        QCOMPARE(title->text(), section.title);
        QCOMPARE(count->accessibleName(), QString("3"));
        header.setCount(12);
        QCOMPARE(count->accessibleName(), QString("12"));

        appLang().set("hi");
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&header, &change);
        // After the language change, the title is read again through rt.
        QCOMPARE(title->text(), rt(section.title));
        appLang().set("en");
    }
};

// QTEST_MAIN creates the application object that the widgets in these slots need and runs every
// slot.
QTEST_MAIN(TestBrand)
#include "test_brand.moc"
