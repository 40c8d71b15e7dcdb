/*
 * Qt Test checks for the kit's widgets: the responsive grid and flow layout, stat cards, the
 * themed rail and tab bar, the HUD background and panel glow, notices, the glyph picture store,
 * the emoji label and the help button. The helpers in the anonymous namespace build fixed-height
 * cells, a drawing that counts its runs, and a pictures file written byte by byte. initTestCase
 * applies the dark theme once before any slot runs. Several slots change process-wide state (the
 * theme, the notice duration, the glyph picture store) and put it back before returning, so later
 * slots start from the same baseline.
 */
#include "kit/flow_layout.h"
#include "kit/glyph_pictures.h"
#include "kit/hud_background.h"
#include "kit/hud_panel.h"
#include "kit/labels.h"
#include "kit/notice_host.h"
#include "kit/responsive_grid.h"
#include "kit/stat_card.h"
#include "kit/theme.h"
#include "pages/help/page.h"
#include "platform/config.h"
#include "views/zoom.h"

#include <QDataStream>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// A cell of a fixed height, so row heights are known.
QWidget *cell(int height)
{
    // The Fixed vertical policy keeps the cell at its minimum height even when a taller neighbour
    // sets the row's height.
    auto *w = new QWidget;
    w->setMinimumHeight(height);
    w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return w;
}

// The default height of 40 is the figure that lastRowKeepsTheCellWidth adds up in its expected
// grid height.
QList<QWidget *> cells(int count, int height = 40)
{
    QList<QWidget *> list;
    for (int i = 0; i < count; ++i) {
        list.append(cell(height));
    }
    return list;
}

// A glyph drawing that counts its runs: a square of one colour.
struct CountedDrawing
{
    QColor color = Qt::red;
    QSize size{8, 8};
    // Counts how often the function from draw() ran, which tells a kept picture apart from a fresh
    // drawing.
    int runs = 0;

    // The returned function captures this, so the CountedDrawing must outlive every call of it.
    // Each call adds one to runs and returns a new image of the current size and colour.
    glyph_pictures::Draw draw()
    {
        return [this] {
            ++runs;
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(color);
            return image;
        };
    }
};

// The colour of the picture shown under `key`, drawn by `drawing` when it has to be.
QColor shownColor(const QString &key, CountedDrawing &drawing)
{
    // Reading pixel (0, 0) is enough because the drawing is one uniform colour, so the colour
    // shows which drawing made the picture.
    return glyph_pictures::picture(key, drawing.draw()).toImage().pixelColor(0, 0);
}

// A pictures file as the app writes it, one picture of `side` pixels with `bitsLength` bytes.
QByteArray picturesFile(quint32 magic, const QString &stamp, quint32 count, qint32 side,
                        qsizetype bitsLength)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The stream version is pinned so the byte layout of strings, byte arrays and doubles does not
    // depend on the running Qt's default.
    out.setVersion(QDataStream::Qt_6_4);
    out << magic << quint32(1) << stamp << count;
    // Exactly one record is written whatever `count` says, so a count above 1 declares records the
    // file does not hold. The record carries the side twice, a double and `bitsLength` bytes.
    out << QStringLiteral("key") << side << side << 1.0 << QByteArray(bitsLength, '\x7f');
    return bytes;
}

QString appStamp()
{
    // Joins the runtime Qt version and ownBuild() with a slash. The "another toolkit or build" row
    // writes a different stamp so it fails this match.
    return QStringLiteral("%1/%2").arg(QString::fromLatin1(qVersion())).arg(ownBuild());
}

// Lays a grid out at a width, as a page would.
void layOut(ResponsiveGrid &grid, int width)
{
    // Resizes, activates and then sets the layout's geometry directly, so the children get real
    // positions without the grid ever being shown.
    grid.resize(width, grid.heightForWidth(width));
    grid.gridLayout()->activate();
    grid.gridLayout()->setGeometry(QRect(0, 0, width, grid.heightForWidth(width)));
}
} // namespace

class TestWidgets : public QObject
{
    Q_OBJECT
private slots:
    // The dark theme is the baseline that backgroundPaintsOnlyWhenItsInputsChange returns to when
    // it finishes.
    void initTestCase() { applyHudTheme(buildHudTheme(HudBrightness::Dark)); }

    // The rows cover both sides of each breakpoint: under 400 one column, 400 to 599 two, 600
    // three, 800 four. Four is the cap even at 1200, and 120 still gives one column, never zero.
    void gridColumnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("399: one") << 399 << 1;
        QTest::newRow("400: two") << 400 << 2;
        QTest::newRow("599: two") << 599 << 2;
        QTest::newRow("600: three") << 600 << 3;
        QTest::newRow("800: four") << 800 << 4;
        QTest::newRow("1200: still four") << 1200 << 4;
        QTest::newRow("120: never none") << 120 << 1;
    }
    void gridColumnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        // Four cells are enough to fill a first row at every expected column count.
        const QList<QWidget *> children = cells(4);
        ResponsiveGrid grid(children);
        layOut(grid, width);

        // The cells of the first row share one top; the next cell starts the second row.
        int firstRow = 0;
        // Walks the children while their top is 0. The first child on a lower row stops the count,
        // so the count equals the number of columns.
        while (firstRow < children.size() && children.at(firstRow)->y() == 0) {
            ++firstRow;
        }
        QCOMPARE(firstRow, columns);
        // Equal cells, 12 between them, filling the width.
        const int cellWidth = (width - 12 * (columns - 1)) / columns;
        for (int i = 0; i < columns; ++i) {
            QVERIFY(qAbs(children.at(i)->width() - cellWidth) <= 1);
        }
        // QRect::right is left + width − 1, so a cell flush with the edge ends at width − 1.
        QCOMPARE(children.at(columns - 1)->geometry().right(), width - 1);
        if (columns > 1) {
            // The gap is the second cell's x minus the first cell's right minus 1. For cells at
            // 0..191 and 204.., that is 204 − 191 − 1 = 12.
            QCOMPARE(children.at(1)->x() - children.at(0)->geometry().right() - 1, 12);
        }
    }

    void lastRowKeepsTheCellWidth()
    {
        // Five cells at 1000 give four columns, so the fifth wraps alone onto a second row.
        const QList<QWidget *> children = cells(5);
        ResponsiveGrid grid(children);
        layOut(grid, 1000);
        QCOMPARE(children.at(3)->y(), 0);
        // The second row starts one row height plus the 12-pixel spacing below the first.
        QCOMPARE(children.at(4)->y(), children.at(0)->height() + 12);
        // One child on the second row, in the first cell, three empty cells after it.
        QCOMPARE(children.at(4)->x(), 0);
        QCOMPARE(children.at(4)->width(), children.at(0)->width());
        // Two rows of fixed 40-pixel cells plus one gap: 92.
        QCOMPARE(grid.heightForWidth(1000), 40 + 12 + 40);
    }

    // A grid that spreads a short list fills the row with it, each cell at most twice the
    // usual width; a list that fills a row is laid out as usual.
    void shortListSpreadsOverTheRow_data()
    {
        // perRow is the column count the expected width is computed from. For "one at 1240" that
        // is (1240 − 12) / 2 = 614, not the whole row.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("perRow");
        QTest::newRow("three at 1240") << 3 << 1240 << 3;
        QTest::newRow("two at 1240") << 2 << 1240 << 2;
        QTest::newRow("one at 1240: no cell wider than twice the usual") << 1 << 1240 << 2;
        QTest::newRow("one at 500") << 1 << 500 << 1;
        QTest::newRow("five at 1240: full rows as usual") << 5 << 1240 << 4;
        QTest::newRow("three at 700: as usual") << 3 << 700 << 3;
    }
    void shortListSpreadsOverTheRow()
    {
        QFETCH(int, count);
        QFETCH(int, width);
        QFETCH(int, perRow);
        const QList<QWidget *> children = cells(count);
        ResponsiveGrid grid(children);
        // Spreading is switched on before the first layout, so the geometry checked already uses
        // it.
        grid.gridLayout()->setSpreadsShortList(true);
        layOut(grid, width);
        const int cellWidth = (width - 12 * (perRow - 1)) / perRow;
        QVERIFY2(qAbs(children.at(0)->width() - cellWidth) <= 1,
                 qPrintable(QString::number(children.at(0)->width())));
        // Only when the list reaches perRow does a cell touch the right edge. A single cell at
        // 1240 leaves half the row empty, so only its width is checked there.
        if (count >= perRow) {
            QCOMPARE(children.at(perRow - 1)->geometry().right(), width - 1);
        }
    }

    void rowsTakeTheTallestCell()
    {
        // Four lines of text make this label the tallest cell, which sets the row height.
        auto *tall = new QLabel(QStringLiteral("one\ntwo\nthree\nfour"));
        // The button can grow vertically and is checked to stretch. cell(10) is Fixed, so it is
        // not among the cells checked.
        QList<QWidget *> children = {new QPushButton(QStringLiteral("A")), tall, cell(10)};
        ResponsiveGrid grid(children);
        layOut(grid, 700);
        const int rowHeight = tall->sizeHint().height();
        QCOMPARE(tall->height(), rowHeight);
        // The others stretch to the row, as far as they may grow.
        QCOMPARE(children.at(0)->height(), rowHeight);
        // All three children fit on one row at 700, so the grid's height is that single row's
        // height.
        QCOMPARE(grid.heightForWidth(700), rowHeight);
    }

    void statCardLabelInCapitals_data()
    {
        // Latin text is shown upper-cased. Devanagari has no case, so it comes back unchanged.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::newRow("lower") << QStringLiteral("members") << QStringLiteral("MEMBERS");
        QTest::newRow("mixed") << QStringLiteral("Orders Today") << QStringLiteral("ORDERS TODAY");
        QTest::newRow("not Latin") << QStringLiteral("सदस्य") << QStringLiteral("सदस्य");
    }
    void statCardLabelInCapitals()
    {
        QFETCH(QString, label);
        QFETCH(QString, shown);
        StatCard card(label, QStringLiteral("12"), QStringLiteral("people"));
        QCOMPARE(card.labelView()->text(), shown);
    }

    void statCardWithoutCaptionShowsLabelAndValueOnly()
    {
        StatCard plain(QStringLiteral("Members"), QStringLiteral("1,284"),
                       QStringLiteral("people"));
        QVERIFY(!plain.captionView());
        // No QLabel child exists at all, so the label and value views are not QLabel objects.
        QCOMPARE(plain.findChildren<QLabel *>().size(), 0);
        QCOMPARE(plain.valueView()->text(), QStringLiteral("1,284"));

        StatCard captioned(QStringLiteral("Members"), QStringLiteral("1,284"),
                           QStringLiteral("people"), QStringLiteral("this week"));
        QVERIFY(captioned.captionView());
        QCOMPARE(captioned.captionView()->text(), QStringLiteral("this week"));
        // The caption line adds to the card's preferred height.
        QVERIFY(captioned.sizeHint().height() > plain.sizeHint().height());
    }

    void statCardLabelStaysOnOneLine()
    {
        // This label is far wider than 220 pixels, which forces eliding.
        StatCard card(QStringLiteral("pending approvals for the whole of this week"),
                      QStringLiteral("9"), QStringLiteral("hourglass_empty"));
        card.resize(220, card.sizeHint().height());
        // The card is shown and exposed so the label has its real width before shownText() is
        // read.
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        const QString shown = card.labelView()->shownText();
        QVERIFY(shown.endsWith(QStringLiteral("…")));
        // A height equal to the single-line size hint shows the label was elided rather than
        // wrapped.
        QCOMPARE(card.labelView()->height(), card.labelView()->sizeHint().height());
    }

    void flowWrapsOntoFurtherLines()
    {
        QWidget box;
        // The positions below show 8 is the horizontal gap and 6 the vertical one: the third item
        // sits at 2 × (100 + 8) = 216 and the second line at 30 + 6 = 36.
        auto *flow = new FlowLayout(&box, 8, 6);
        QList<QWidget *> items;
        for (int i = 0; i < 5; ++i) {
            auto *w = new QWidget;
            w->setFixedSize(100, 30);
            flow->addWidget(w);
            items.append(w);
        }
        // 3 × 100 + 2 × 8 = 316 fits in 330; the fourth does not.
        flow->setGeometry(QRect(0, 0, 330, flow->heightForWidth(330)));
        QCOMPARE(items.at(2)->y(), 0);
        QCOMPARE(items.at(2)->x(), 216);
        QCOMPARE(items.at(3)->pos(), QPoint(0, 36));
        // Two lines: 30 + 6 + 30 = 66. At 1000 all five fit on one line (5 × 100 + 4 × 8 = 516),
        // giving just 30.
        QCOMPARE(flow->heightForWidth(330), 66);
        QCOMPARE(flow->heightForWidth(1000), 30);
    }

    void railAndBarLabelsStandOutWhenSelected()
    {
        // The same text is wider when selected: bolder and, on the rail, wider spaced.
        QListWidget rail;
        // The "hud" property picks the rail styling from the applied theme.
        rail.setProperty("hud", QStringLiteral("rail"));
        rail.addItems({QStringLiteral("Overview"), QStringLiteral("Overview")});
        rail.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rail));
        QStyleOptionViewItem option;
        option.initFrom(&rail);
        const QModelIndex index = rail.model()->index(0, 0);
        const int plain = rail.itemDelegate()->sizeHint(option, index).width();
        // The same option is reused with only the Selected flag added, so any width change comes
        // from selection alone.
        option.state |= QStyle::State_Selected;
        const int selected = rail.itemDelegate()->sizeHint(option, index).width();
        QVERIFY2(selected > plain, qPrintable(QStringLiteral("%1 vs %2").arg(selected).arg(plain)));
        // The rail's font pixel size comes from the dark theme applied in initTestCase.
        QCOMPARE(rail.font().pixelSize(), 11);

        QTabBar bar;
        bar.setProperty("hud", QStringLiteral("navbar"));
        bar.addTab(QStringLiteral("Approvals"));
        // Both tabs carry the same text, so the difference in ink comes only from which one is
        // current.
        bar.addTab(QStringLiteral("Approvals"));
        bar.setCurrentIndex(0);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // Tabs fit the bold label; the selected one is drawn with more ink than the other.
        QCOMPARE(bar.font().weight(), QFont::ExtraBold);
        const QImage image = bar.grab().toImage();
        const auto ink = [&image](const QRect &box) {
            // The ground colour is sampled two pixels inside the box's top-left corner. A pixel
            // counts as ink when its lightness differs from the ground by more than 60.
            const QColor ground = image.pixelColor(box.left() + 2, box.top() + 2);
            int count = 0;
            for (int y = box.top(); y <= box.bottom(); ++y) {
                for (int x = box.left(); x <= box.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    count += qAbs(c.lightness() - ground.lightness()) > 60 ? 1 : 0;
                }
            }
            return count;
        };
        // The tab rectangles are inset by 10 and 8 pixels so tab edges and frames are not counted
        // as ink.
        const QRect first = bar.tabRect(0).adjusted(10, 8, -10, -8);
        const QRect second = bar.tabRect(1).adjusted(10, 8, -10, -8);
        // The selected tab must carry more than 15% more ink than the other.
        QVERIFY2(ink(first) > ink(second) * 1.15,
                 qPrintable(QStringLiteral("%1 vs %2").arg(ink(first)).arg(ink(second))));
    }

    void backgroundPaintsOnlyWhenItsInputsChange()
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *label = new QLabel(QStringLiteral("before"));
        column->addWidget(label);
        HudBackground background(content);
        background.resize(400, 300);
        background.show();
        QVERIFY(QTest::qWaitForWindowExposed(&background));
        // QTRY waits for the first paint, which happens once the window is exposed.
        QTRY_COMPARE(background.paintCount(), 1);

        // An unrelated rebuild: the page's content changes and is laid out again.
        label->setText(QStringLiteral("after"));
        column->addWidget(new QPushButton(QStringLiteral("new")));
        background.repaint();
        QApplication::processEvents();
        // The count stays at 1 through a repaint with unchanged inputs, so paintCount counts
        // renders of the background, not paint events.
        QCOMPARE(background.paintCount(), 1);

        // The same theme applied again gives the same four inputs.
        applyHudTheme(buildHudTheme(HudBrightness::Dark));
        background.repaint();
        QCOMPARE(background.paintCount(), 1);

        // A new brightness changes two of them.
        applyHudTheme(buildHudTheme(HudBrightness::Light));
        background.repaint();
        // Switching to light renders again, and QTRY allows time for it.
        QTRY_COMPARE(background.paintCount(), 2);
        applyHudTheme(buildHudTheme(HudBrightness::Dark));
        background.repaint();
        // Going back to dark renders once more rather than reusing the earlier dark result.
        QTRY_COMPARE(background.paintCount(), 3);
    }

    void backgroundLooksTheSameBeforeAndAfterItsImage_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("at the window's corner") << QPoint(0, 0);
        // An offset of 13 and 7 is not a multiple of 36, so a grid anchored to the window instead
        // of the widget would show up here.
        QTest::newRow("off the grid's step") << QPoint(13, 7);
    }

    void backgroundLooksTheSameBeforeAndAfterItsImage()
    {
        // The first paint goes straight to the screen, later ones copy the image made away
        // from the window; a child at any offset keeps its grid at its own 36-pixel steps.
        QFETCH(QPoint, offset);
        QWidget window;
        window.resize(420, 300);
        // The background has no content and is a child of the window, placed at the row's offset.
        auto *background = new HudBackground(nullptr, &window);
        background->setGeometry(QRect(offset, QSize(400, 280)));
        const QImage first = window.grab().toImage(); // no image yet: painted straight
        QTRY_COMPARE(background->paintCount(), 1);
        const QImage later = window.grab().toImage();
        // Finds the largest per-channel difference over the whole window between the direct paint
        // and the copied image, allowing at most 1.
        int largest = 0;
        for (int y = 0; y < first.height(); ++y) {
            for (int x = 0; x < first.width(); ++x) {
                const QRgb a = first.pixel(x, y);
                const QRgb b = later.pixel(x, y);
                largest = std::max({largest, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                                    qAbs(qBlue(a) - qBlue(b))});
            }
        }
        QVERIFY2(largest <= 1, qPrintable(QString::number(largest)));
        // Sampling at the offset plus multiples of 36 checks the grid lines follow the widget's
        // own origin.
        const int y = offset.y() + 50;
        for (const int x : {36, 72, 108}) {
            const int at = offset.x() + x;
            QVERIFY(later.pixelColor(at, y).lightness() > later.pixelColor(at + 1, y).lightness());
        }
    }

    void backgroundGridEvery36Pixels()
    {
        HudBackground background;
        background.resize(200, 120);
        // grab() renders the widget even though it was never shown.
        const QImage image = background.grab().toImage();
        // Grid lines are lighter than the pixels beside them, and only every 36.
        const int y = 50;
        for (const int x : {36, 72, 108}) {
            QVERIFY(image.pixelColor(x, y).lightness() > image.pixelColor(x + 1, y).lightness());
            // A grid line is lighter than both of its neighbours.
            QVERIFY(image.pixelColor(x, y).lightness() > image.pixelColor(x - 1, y).lightness());
        }
        // Columns 53 and 54 lie between the lines at 36 and 72, so they must match.
        QCOMPARE(image.pixelColor(53, y).lightness(), image.pixelColor(54, y).lightness());
    }

    void panelGlowIsPaintedAroundItsBox()
    {
        auto *content = new QWidget;
        auto *panel = new HudPanel(hud::neon(), 1.0, 16, content);
        // The panel's box starts at x = 60 inside the content.
        panel->setGeometry(60, 60, 120, 80);
        HudBackground background(content);
        background.resize(300, 200);
        HudBackground plain;
        plain.resize(300, 200);
        background.show();
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&background));
        const QImage lit = background.grab().toImage();
        const QImage dark = plain.grab().toImage();
        // Just outside the box the glow tints the background towards the accent.
        const QColor near = lit.pixelColor(55, 100);
        const QColor none = dark.pixelColor(55, 100);
        QVERIFY(near.blue() > none.blue() && near.green() > none.green());
        // Far away nothing changed.
        QCOMPARE(lit.pixelColor(290, 10), dark.pixelColor(290, 10));
    }

    void noticeSitsAtTheFootAndGoesAway()
    {
        // The duration is process-wide, so it is put back to 4000 at the end for later slots.
        NoticeHost::setDurationForTest(30);
        QWidget window;
        window.resize(600, 400);
        window.show();
        showNotice(&window, QStringLiteral("Could not open it."));
        NoticeHost *host = NoticeHost::of(&window);
        QVERIFY(host->current());
        NoticeBar *bar = host->current();
        QCOMPARE(bar->parentWidget(), &window);
        QCOMPARE(bar->textView()->text(), QStringLiteral("Could not open it."));
        // The bar's bottom sits 16 pixels above the window's bottom edge: 400 − 16 − 1 = 383.
        QCOMPARE(bar->geometry().bottom(), 400 - 16 - 1);
        QVERIFY(!bar->actionButton());
        // QTRY waits past the 30 ms duration until the host holds no notice.
        QTRY_VERIFY(!host->current());
        NoticeHost::setDurationForTest(4000);
    }

    void aNewNoticeReplacesTheShownOne()
    {
        QWidget window;
        window.resize(600, 400);
        NoticeHost *host = NoticeHost::of(&window);
        // QPointer turns null once the first bar is deleted, which QTRY_VERIFY waits for.
        QPointer<NoticeBar> first = host->show(QStringLiteral("one"));
        host->show(QStringLiteral("two"));
        QTRY_VERIFY(!first);
        QCOMPARE(host->current()->textView()->text(), QStringLiteral("two"));
        // Only one NoticeBar child remains after the replacement.
        QCOMPARE(window.findChildren<NoticeBar *>().size(), 1);
        // Asking again for the same window returns the same host.
        QCOMPARE(NoticeHost::of(&window), host);
    }

    void persistentNoticeStaysUntilItsAction()
    {
        // With a 10 ms duration, the 40 ms wait below would already have removed a plain notice.
        NoticeHost::setDurationForTest(10);
        QWidget window;
        window.resize(600, 400);
        window.show();
        int runs = 0;
        showPersistentNotice(&window, QStringLiteral("Update ready."), QStringLiteral("Restart"),
                             [&runs] { ++runs; });
        NoticeHost *host = NoticeHost::of(&window);
        QTest::qWait(40); // longer than a plain notice stays
        QVERIFY(host->current());
        // Clicking the action runs the callback once and removes the notice at once.
        QTest::mouseClick(host->current()->actionButton(), Qt::LeftButton);
        QCOMPARE(runs, 1);
        QVERIFY(!host->current());
        NoticeHost::setDurationForTest(4000);
    }

    void noticeFromAZoomedPageReachesTheRealWindow()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        KeltoZoomState state;
        auto *page = new QWidget;
        auto *button = new QPushButton(QStringLiteral("x"), page);
        auto *zoom = new KeltoZoom(state, page);
        layout->addWidget(zoom);
        window.resize(500, 300);
        window.show();
        // A 2× transform is set on the zoom before the notice is raised from inside the zoomed
        // page.
        state.setController(QTransform::fromScale(2, 2));
        showNotice(button, QStringLiteral("hello"));
        NoticeBar *bar = window.findChild<NoticeBar *>();
        QVERIFY(bar);
        QCOMPARE(bar->parentWidget(), &window);
        // The bar is parented to the top-level window, and none is placed inside the page.
        QVERIFY(!page->findChild<NoticeBar *>());
    }
    void keptGlyphPicturesShowWithoutDrawing()
    {
        // The temporary directory and its file are removed when the slot returns.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("pictures.bin"));
        CountedDrawing first;
        // Opening a file that does not exist yet loads no pictures.
        QCOMPARE(glyph_pictures::open(file), 0);
        const QImage drawn = glyph_pictures::picture(QStringLiteral("a"), first.draw()).toImage();
        // A second request for the same key returns the stored picture without drawing again.
        glyph_pictures::picture(QStringLiteral("a"), first.draw());
        QCOMPARE(first.runs, 1);
        QVERIFY(glyph_pictures::save());

        // The next run shows the kept picture, then checks it once the window is up.
        CountedDrawing next;
        // The reopened file yields the one saved picture.
        QCOMPARE(glyph_pictures::open(file), 1);
        QCOMPARE(glyph_pictures::picture(QStringLiteral("a"), next.draw()).toImage(), drawn);
        QCOMPARE(next.runs, 0);
        // recheck() draws the shown picture once and returns false because it matches what was
        // kept.
        QVERIFY(!glyph_pictures::recheck());
        QCOMPARE(next.runs, 1);
        // After the check, the key is served without any further drawing.
        glyph_pictures::picture(QStringLiteral("a"), next.draw());
        QCOMPARE(next.runs, 1);
        // Clears the process-wide store so the next slot starts empty.
        glyph_pictures::resetForTest();
    }

    void changedGlyphPicturesAreReplaced()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("pictures.bin"));
        CountedDrawing red;
        glyph_pictures::open(file);
        glyph_pictures::picture(QStringLiteral("shown first"), red.draw());
        glyph_pictures::picture(QStringLiteral("shown later"), red.draw());
        QVERIFY(glyph_pictures::save());

        // The face changed between runs: both now draw blue.
        CountedDrawing blue;
        blue.color = Qt::blue;
        // Both saved keys load.
        QCOMPARE(glyph_pictures::open(file), 2);
        // Before the check, the kept red picture is shown even though this drawing would paint
        // blue.
        QCOMPARE(shownColor(QStringLiteral("shown first"), blue), QColor(Qt::red));
        // recheck() redraws "shown first", finds it differs and returns true.
        QVERIFY(glyph_pictures::recheck());
        QCOMPARE(shownColor(QStringLiteral("shown first"), blue), QColor(Qt::blue));
        // A kept picture first shown after the check is drawn afresh at once.
        QCOMPARE(shownColor(QStringLiteral("shown later"), blue), QColor(Qt::blue));
        // Two runs: one for "shown first" during the check and one for "shown later" on its first
        // show.
        QCOMPARE(blue.runs, 2);
        QVERIFY(glyph_pictures::save());

        CountedDrawing none;
        // The replaced blue pictures were saved, so they show with no drawing at all.
        QCOMPARE(glyph_pictures::open(file), 2);
        QCOMPARE(shownColor(QStringLiteral("shown later"), none), QColor(Qt::blue));
        QCOMPARE(none.runs, 0);
        glyph_pictures::resetForTest();
    }

    void magnifiedGlyphPicturesAreNotKept()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("pictures.bin"));
        CountedDrawing small;
        CountedDrawing large;
        // The large drawing is 600 × 40 pixels and is expected to be left out of the saved file.
        large.size = QSize(600, 40);
        glyph_pictures::open(file);
        glyph_pictures::picture(QStringLiteral("small"), small.draw());
        glyph_pictures::picture(QStringLiteral("large"), large.draw());
        QVERIFY(glyph_pictures::save());
        // Only the small picture comes back.
        QCOMPARE(glyph_pictures::open(file), 1);
        glyph_pictures::resetForTest();
    }

    void damagedGlyphPictureFilesAreIgnored_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const quint32 magic = 0x4E474C50;
        // The sound file holds one record of side 2 with 16 bytes. The damaged rows each change
        // one field from this.
        const QByteArray sound = picturesFile(magic, appStamp(), 1, 2, 16);
        QTest::newRow("sound (the fixture reads)") << sound;
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("foreign") << picturesFile(0x12345678, appStamp(), 1, 2, 16);
        QTest::newRow("another toolkit or build")
            << picturesFile(magic, QStringLiteral("5.15.2/1"), 1, 2, 16);
        // Dropping the last 5 bytes cuts the single record short.
        QTest::newRow("cut short") << sound.left(sound.size() - 5);
        QTest::newRow("more pictures than it holds") << picturesFile(magic, appStamp(), 2, 2, 16);
        QTest::newRow("absurd count") << picturesFile(magic, appStamp(), 0xFFFFFFFF, 2, 16);
        // A side of 100000 is expected to be rejected.
        QTest::newRow("side past the limit") << picturesFile(magic, appStamp(), 1, 100000, 16);
        QTest::newRow("negative side") << picturesFile(magic, appStamp(), 1, -2, 16);
        // Fifteen bytes are one fewer than the sound row's sixteen for the same side.
        QTest::newRow("fewer bytes than the side needs")
            << picturesFile(magic, appStamp(), 1, 2, 15);
    }
    void damagedGlyphPictureFilesAreIgnored()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("pictures.bin"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        // The data tag chooses the expectation: only the "sound" row loads a picture. Every other
        // row loads none and draws the key once.
        const bool sound = QByteArray(QTest::currentDataTag()).startsWith("sound");
        QCOMPARE(glyph_pictures::open(file), sound ? 1 : 0);
        CountedDrawing drawing;
        glyph_pictures::picture(QStringLiteral("key"), drawing.draw());
        QCOMPARE(drawing.runs, sound ? 0 : 1);
        glyph_pictures::resetForTest();
    }
    void emojiLabelLooksAsAPlainLabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("section emoji") << QStringLiteral("🌐") << 20;
        QTest::newRow("help card emoji") << QStringLiteral("💬") << 28;
        QTest::newRow("emoji with its selector") << QStringLiteral("🛠️") << 32;
        QTest::newRow("a server's plain icon text") << QStringLiteral("?") << 28;
        QTest::newRow("empty") << QString() << 20;
    }
    void emojiLabelLooksAsAPlainLabel()
    {
        QFETCH(QString, text);
        QFETCH(int, pixelSize);
        // The label has no parent and is deleted by hand below.
        QLabel *emoji = hud::emojiLabel(text, pixelSize);
        QLabel plain(text);
        // Plain text keeps the comparison label from treating its text as rich text.
        plain.setTextFormat(Qt::PlainText);
        plain.setFont(emoji->font());
        QCOMPARE(emoji->sizeHint(), plain.sizeHint());
        QCOMPARE(emoji->minimumSizeHint(), plain.minimumSizeHint());
        // Given more room than it needs, it sits where the label's text would.
        const QSize room = plain.sizeHint() + QSize(12, 9);
        emoji->resize(room);
        plain.resize(room);
        QCOMPARE(emoji->grab().toImage(), plain.grab().toImage());
        delete emoji;
        // Clears any glyph pictures left from drawing the emoji.
        glyph_pictures::resetForTest();
    }

    void helpButtonLooksAsItsTextWould()
    {
        QWidget bar;
        auto *row = new QHBoxLayout(&bar);
        auto *help = new KeltoHelpButton;
        auto *plain = new QToolButton;
        // The tool button copies the help button's text and font, and auto-raise, so any visible
        // difference comes from the help button itself.
        plain->setText(help->text());
        plain->setFont(help->font());
        plain->setAutoRaise(true);
        row->addWidget(help);
        row->addWidget(plain);
        // Both buttons are laid out in one shown row, so their sizes are comparable.
        bar.show();
        QCOMPARE(help->sizeHint(), plain->sizeHint());
        QCOMPARE(help->size(), plain->size());
        QCOMPARE(help->grab().toImage(), plain->grab().toImage());
        glyph_pictures::resetForTest();
    }
};

// Creates the application object and runs the slots in declaration order, each _data slot before
// its test.
QTEST_MAIN(TestWidgets)
#include "test_widgets.moc"
