/*
 * Exercises the hub screen, its state object and its app list through Qt Test slots, each on a
 * fresh AppFixture whose root is exported as APPDATA, so the profile lands under that root in
 * NUVORA/profile.json. Tests drive real widgets such as buttons, line edits, the combo box and the
 * language menu, then check both the state's fields and the profile JSON on disk. waitLoaded
 * blocks until the state reports an installed list, and dialog answers are queued beforehand
 * through the dialogs test hooks, which init resets. Layout tests resize real widgets and compare
 * their geometry with the static thresholds and constants the code exposes.
 */
#include "app_fixture.h"
#include "coro_test.h"
#include "kit/dialogs.h"
#include "kit/form_kit.h"
#include "pages/home/app_list.h"
#include "pages/home/details_card.h"
#include "pages/home/screen.h"
#include "platform/i18n.h"
#include "platform/lifecycle.h"
#include "services/apps.h"
#include "services/link.h"
#include "services/registry.h"
#include "test_files.h"
#include "views/app_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace test_files;

class TestHubScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> m_app;

    // Built from the fixture root that init also exports as APPDATA, so each test reads and writes
    // only its own profile.
    QString profilePath() const { return m_app->root() + "/NUVORA/profile.json"; }
    void writeProfile(const QJsonObject &profile)
    {
        // Makes the NUVORA folder first, so the write has a parent directory even in a fresh
        // fixture root.
        QDir().mkpath(m_app->root() + "/NUVORA");
        writeFile(profilePath(), QJsonDocument(profile).toJson());
    }
    QJsonObject readProfile() const
    {
        // A missing file or invalid JSON gives a null document, whose object() is empty; the save
        // test relies on this to wait until something has been saved.
        return QJsonDocument::fromJson(readFile(profilePath())).object();
    }
    static void waitLoaded(HubScreen &screen)
    {
        // QTRY_VERIFY spins the event loop until the condition holds or the timeout passes,
        // failing the calling test on timeout.
        QTRY_VERIFY(screen.state().installed().has_value());
    }

private slots:
    // Runs before every test function and every data row, so each starts with a new root, a new
    // APPDATA and no queued dialog answers.
    void init()
    {
        m_app = std::make_unique<AppFixture>();
        qputenv("APPDATA", m_app->root().toUtf8());
        dialogs::resetForTest();
    }
    // APPDATA is unset before the fixture goes, so nothing later resolves paths into a root that
    // no longer exists.
    void cleanup()
    {
        qunsetenv("APPDATA");
        m_app.reset();
    }

    // Only an ISO date, with or without a time part, yields a dated label and its own picker
    // start; any other text, including the day-first form and the empty string, gets the plain
    // label and the same fixed default start.
    void dobLabel_data()
    {
        QTest::addColumn<QString>("dob");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QDate>("pickerStart");
        QTest::newRow("date") << "1985-07-04"
                              << "Date of birth: 04-07-1985" << QDate(1985, 7, 4);
        QTest::newRow("date and time") << "1985-07-04T10:20:00"
                                       << "Date of birth: 04-07-1985" << QDate(1985, 7, 4);
        QTest::newRow("not a date") << "last summer"
                                    << "Date of birth" << QDate(1990, 1, 1);
        QTest::newRow("day first") << "04-07-1985"
                                   << "Date of birth" << QDate(1990, 1, 1);
        QTest::newRow("empty") << ""
                               << "Date of birth" << QDate(1990, 1, 1);
    }
    // Checks both static helpers with the same input, since the button label and the picker's
    // first date come from one stored text.
    void dobLabel()
    {
        QFETCH(QString, dob);
        QFETCH(QString, label);
        QFETCH(QDate, pickerStart);
        QCOMPARE(HubScreenState::dobLabel(dob), label);
        QCOMPARE(HubScreenState::pickerStart(dob), pickerStart);
    }

    // An unparseable stored birth date shows the plain label; dismissing the picker keeps it, and
    // picking a date stores it in ISO form.
    void dobButtonOpensThePickerWithinItsBounds()
    {
        writeProfile({{"dob", "not a date"}});
        HubScreen screen;
        waitLoaded(screen);
        QPushButton *dob = screen.details()->dobButton();
        QCOMPARE(dob->text(), QStringLiteral("Date of birth"));

        // A queued "no" makes the picker return as dismissed; QTRY waits until that answer has
        // been used up by the click.
        dialogs::answerNextForTest(dialogs::Answer::no());
        dob->click();
        QTRY_COMPARE(dialogs::pendingAnswersForTest(), 0);
        // Records the values the picker was opened with: the start from pickerStart and the lower
        // and upper bounds.
        const dialogs::Shown shown = dialogs::lastShownForTest();
        QCOMPARE(shown.initial, QDate(1990, 1, 1));
        QCOMPARE(shown.first, QDate(1900, 1, 1));
        QCOMPARE(shown.last, QDate(2026, 12, 8));                            // the fixture's today
        QCOMPARE(screen.state().field("dob"), QStringLiteral("not a date")); // dismissed

        // The picked date is written back in ISO form, and the button's label is redrawn in
        // day-month-year form.
        dialogs::answerNextForTest(dialogs::Answer::picked(QDate(1985, 7, 4)));
        dob->click();
        QTRY_COMPARE(screen.state().field("dob"), QStringLiteral("1985-07-04"));
        QTRY_COMPARE(dob->text(), QStringLiteral("Date of birth: 04-07-1985"));
    }

    // A stored facing not among the combo's entries shows the dash entry, yet saving keeps the
    // stored text; only a user pick replaces it.
    void facingOutsideTheEntriesIsKeptUnlessPicked()
    {
        writeProfile({{"facing", "north-ish"}, {"name", "  Asha  "}});
        HubScreen screen;
        waitLoaded(screen);
        QComboBox *facing = screen.details()->facingBox();
        QCOMPARE(facing->currentText(), QStringLiteral("—"));
        // connectAll writes the profile, so the file read afterwards shows what a save keeps: the
        // unmatched facing unchanged and the name trimmed of its spaces.
        coro_test::waitFor(screen.state().connectAll());
        QCOMPARE(readProfile().value("facing").toString(), QStringLiteral("north-ish"));
        QCOMPARE(readProfile().value("name").toString(), QStringLiteral("Asha"));

        // setCurrentIndex does not emit activated in Qt, so the signal is emitted by hand to act
        // as a user pick; entry 3 maps to "E".
        facing->setCurrentIndex(3);
        emit facing->activated(3);
        QCOMPARE(screen.state().field("facing"), QStringLiteral("E"));
    }

    // Only the first completed load copies the profile into the form; later reloads leave typed
    // text alone.
    void onlyTheFirstLoadFillsTheForm()
    {
        writeProfile({{"name", "From the file"}, {"mobile", "98765"}, {"_by", "other"}});
        {
            HubScreenState early; // typed before the first load ends: the file's value wins
            early.setField("name", "typed early");
            early.setField("business", "kept");
            // After the first load, the file's name replaces the early typing, a field the file
            // lacks stays as typed, and the file's _by key never becomes a field.
            coro_test::waitFor(early.loadData(true));
            QCOMPARE(early.field("name"), QStringLiteral("From the file"));
            QCOMPARE(early.field("business"), QStringLiteral("kept"));
            QVERIFY(!early.fields().contains("_by"));
        }
        HubScreen screen;
        // The edit is fetched before loading ends, so the same widget is checked once the first
        // load has filled it.
        QLineEdit *name = screen.details()->lineEdit("name");
        waitLoaded(screen);
        QCOMPARE(name->text(), QStringLiteral("From the file"));
        QCOMPARE(screen.details()->lineEdit("mobile")->text(), QStringLiteral("98765"));

        name->clear();
        QTest::keyClicks(name, "typed later");
        // The disk now differs from the form; raising the registry version starts a reload that
        // must not copy the new name in.
        writeProfile({{"name", "Changed on disk"}});
        keltoRegistryVersion().raise(); // a new catalogue reloads without filling
        QTRY_COMPARE(screen.state().field("name"), QStringLiteral("typed later"));
        // Lets any pending widget update run before checking that the line edit still shows the
        // typed text.
        QCoreApplication::processEvents();
        QCOMPARE(name->text(), QStringLiteral("typed later"));
    }

    // Save trims text fields, the bearing edit filters its input, and the ids of the state's mine
    // list, without the hub, are stored under hub.connected in order and become the connected set.
    void saveWritesTrimmedFieldsAndRemembersMine()
    {
        HubScreen screen;
        waitLoaded(screen);
        QTest::keyClicks(screen.details()->lineEdit("vehicle"), "  HR 26 AB 1234 ");
        // The bearing edit drops the minus sign and the letter, so "-12.5x" is shown as "12.5".
        QTest::keyClicks(screen.details()->lineEdit("bearing"), "-12.5x");
        QCOMPARE(screen.details()->lineEdit("bearing")->text(), QStringLiteral("12.5"));
        QTest::keyClick(screen.details()->lineEdit("bearing"), Qt::Key_Return); // Enter saves
        // The profile does not exist before the save, so an empty read means the Enter-triggered
        // save has not finished yet.
        QTRY_VERIFY(!readProfile().isEmpty());
        QCOMPARE(readProfile().value("vehicle").toString(), QStringLiteral("HR 26 AB 1234"));
        QStringList mine;
        // Ids are gathered in the state's order because the stored list is compared in that order,
        // while connected is compared as a set.
        for (const KeltoApp &app : screen.state().mine()) {
            mine.append(app.id);
        }
        QVERIFY(!mine.isEmpty() && !mine.contains("hub"));
        QCOMPARE(m_app->prefs.texts("hub.connected").value_or(QStringList()), mine);
        QCOMPARE(screen.state().connected(), QSet<QString>(mine.cbegin(), mine.cend()));
    }

    // A busy save button swallows clicks: no profile file appears, which is the case until some
    // save writes one.
    void busySaveIgnoresPresses()
    {
        HubScreen screen;
        waitLoaded(screen);
        BusyButton *save = screen.details()->saveButton();
        save->setBusy(true);
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(!QFile::exists(profilePath()));
    }

    // The side-by-side layout starts at a width of exactly 900; one pixel less stacks the parts.
    void arrangement_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("899 stacks") << 899 << false;
        QTest::newRow("900 side by side") << 900 << true;
    }
    void arrangement()
    {
        QFETCH(int, width);
        QFETCH(bool, sideBySide);
        HubScreen screen;
        // Resized before show, so the first layout already uses the width under test.
        screen.resize(width, 700);
        screen.show();
        waitLoaded(screen);
        QCOMPARE(screen.sideBySide(), sideBySide);
        QTRY_VERIFY(screen.details()->isVisible());
        const QRect apps = screen.appList()->geometry();
        const QRect details = screen.details()->geometry();
        // Side by side, the details start right of the list's right edge; stacked, they start
        // below its bottom edge. Each holds exactly when the other does not.
        QCOMPARE(details.left() > apps.right(), sideBySide);
        QCOMPARE(details.top() > apps.bottom(), !sideBySide);
    }

    // Two tiles fit on a line from a width of 640; at 639 there is one.
    void tilesPerLine_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("tiles");
        QTest::newRow("639") << 639 << 1;
        QTest::newRow("640") << 640 << 2;
    }
    void tilesPerLine()
    {
        QFETCH(int, width);
        QFETCH(int, tiles);
        QCOMPARE(HubAppList::tilesPerLine(width), tiles);
        // The real list lays out that many tiles on a line: two apps of one section.
        QList<KeltoApp> pair;
        // Collects the non-hub apps of the first such app's section; only two of them are shown,
        // so both land in one grid.
        for (const KeltoApp &app : builtInApps()) {
            if (app.id != u"hub" && (pair.isEmpty() || app.section == pair.first().section)) {
                pair.append(app);
            }
        }
        HubAppList list;
        list.setApps(pair.mid(0, 2));
        list.resize(width, 800);
        list.show();
        QCoreApplication::processEvents();
        auto *grid = list.findChild<KeltoAppGrid *>();
        QVERIFY(grid);
        // Both apps must be in the grid's model, or the row checks below would compare missing
        // items.
        QCOMPARE(grid->apps()->rowCount(), 2);
        // Where the view itself puts the two items, and where their tiles are painted.
        const QRect first = grid->visualRect(grid->model()->index(0, 0));
        const QRect second = grid->visualRect(grid->model()->index(1, 0));
        QCOMPARE(first.topLeft(), QPoint(0, 0));
        // The view's item rectangles and the painted tile rectangles must agree: they share a line
        // only when two tiles fit.
        QCOMPARE(first.y() == second.y(), tiles == 2);
        QCOMPARE(grid->tileRect(0).y() == grid->tileRect(1).y(), tiles == 2);
        QVERIFY(grid->tileRect(0).right() < grid->width());
        // Height covers every line without scrolling: with tile height H and gap G, two per line
        // gives H, and one per line gives 2H + G.
        QCOMPARE(grid->height(),
                 tiles == 2 ? kKeltoAppTileHeight : 2 * kKeltoAppTileHeight + KeltoAppGrid::kGap);
    }

    // The first rows of tiles are made before the first frame, the sections below them right
    // after it; a newer list shown meanwhile is the one that ends up shown, each section once.
    void laterSectionsWaitForTheFirstFrame()
    {
        // Every non-hub built-in app, so several sections exist and some must wait for the first
        // frame.
        QList<KeltoApp> apps;
        for (const KeltoApp &app : builtInApps()) {
            if (app.id != u"hub") {
                apps.append(app);
            }
        }
        const auto sections = keltoBySection(apps);
        // Grid object names are read in child order, which is compared below against the section
        // order.
        const auto gridNames = [](const HubAppList &list) {
            QStringList names;
            for (const KeltoAppGrid *grid : list.findChildren<KeltoAppGrid *>()) {
                names.append(grid->objectName());
            }
            return names;
        };
        // Counts the sections built before the first frame, taking each as ceil(n/2) rows at two
        // tiles per line and checking the row limit before each one. Example: sizes 3 and 4 with a
        // limit of 4 give rows 2, then 4, then stop, so early is 2.
        qsizetype early = 0;
        for (int rows = 0; early < sections.size() && rows < HubAppList::kRowsBeforeFirstFrame;
             ++early) {
            rows += int(sections.at(early).second.size() + 1) / 2;
        }
        // If every section fitted before the first frame, nothing would be left to wait and the
        // test would prove nothing.
        QVERIFY2(early >= 1 && early < sections.size(), "the sample needs sections to wait");

        // Holds the lifecycle before the list exists, so setApps can build only the early
        // sections.
        lifecycle::holdUntilFirstFrame();
        HubAppList list;
        list.setApps(apps);
        QCOMPARE(gridNames(list).size(), early);

        // The newer list drops the first section; its grids are expected as "hub-apps-" plus each
        // section id, in section order.
        QList<KeltoApp> newer;
        QStringList expected;
        for (const auto &[section, group] : sections.mid(1)) {
            newer += group;
            expected.append(QStringLiteral("hub-apps-") + section.id);
        }
        list.setApps(newer);
        // Releasing the frame builds the held sections, and the result must match the newer list
        // only, each section once.
        lifecycle::firstFrameShown();
        QTRY_COMPARE(gridNames(list).size(), expected.size());
        QCoreApplication::processEvents();
        QCOMPARE(gridNames(list), expected);
        // Resets the lifecycle so a held first frame does not carry into later tests.
        lifecycle::resetForTest();
    }

    // The grid shows every tile and the page scrolls: a wheel turn over the tiles (which then
    // goes on to the page) or a move to the last line leaves the first line in the grid.
    void appGridNeverScrollsItself()
    {
        // Three non-hub apps are enough for more than one line at the page's width.
        QList<KeltoApp> apps;
        for (const KeltoApp &app : builtInApps()) {
            if (app.id != u"hub" && apps.size() < 3) {
                apps.append(app);
            }
        }
        QScrollArea page;
        page.setWidgetResizable(true);
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        // The grid sits in a column with 2000 pixels of spacing, so the page has room to scroll
        // and the grid does not need to.
        auto *grid = new KeltoAppGrid(KeltoAppTile::Ending::OpenText, &HubAppList::tilesPerLine);
        grid->setApps(apps);
        column->addWidget(grid);
        column->addSpacing(2000);
        page.setWidget(body);
        page.resize(800, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        const QPoint at = grid->viewport()->rect().center();
        // An angle delta of -120 is one wheel notch, sent at the viewport's centre as if the
        // pointer were over the tiles.
        QWheelEvent wheel(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &wheel);
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
        // Leaving the event unaccepted lets Qt pass it on to the enclosing scroll area.
        QVERIFY(!wheel.isAccepted());

        grid->setFocus();
        // Making the last item current would scroll an ordinary view to it; here the bar stays at
        // 0 and tile 0 still holds row 0.
        grid->setCurrentIndex(grid->model()->index(apps.size() - 1, 0));
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
        QCOMPARE(grid->indexAt(grid->tileRect(0).center()).row(), 0);
    }

    // The grid is one Tab stop; the arrows move between tiles and Enter opens the current one.
    void appGridOpensByKeyboard()
    {
        // Apps of one section, at least four, so two full lines of two exist.
        QList<KeltoApp> apps;
        for (const KeltoApp &app : builtInApps()) {
            if (app.id != u"hub" && (apps.isEmpty() || app.section == apps.first().section)) {
                apps.append(app);
            }
        }
        QVERIFY(apps.size() >= 4);
        KeltoAppGrid grid(KeltoAppTile::Ending::OpenText, &HubAppList::tilesPerLine);
        grid.setApps(apps);
        // 700 is wide enough for two tiles per line, so Down moves by two items.
        grid.resize(700, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QStringList opened;
        connect(&grid, &KeltoAppGrid::openRequested, this,
                [&opened](const KeltoApp &app) { opened.append(app.id); });
        grid.setFocus();
        grid.setCurrentIndex(grid.model()->index(0, 0));
        // From item 0, Right goes to 1 and Down to 3, and Enter emits openRequested for that item.
        QTest::keyClick(&grid, Qt::Key_Right);
        QTest::keyClick(&grid, Qt::Key_Down);
        QTest::keyClick(&grid, Qt::Key_Return);
        QCOMPARE(opened, QStringList{apps.at(3).id}); // right, then down a line of two
    }

    void hubAndOneAppGiveOneSectionWithOneTile()
    {
        KeltoApp hub = builtInApps().first();
        QCOMPARE(hub.id, QStringLiteral("hub"));
        KeltoApp other = builtInApps().at(1);
        // The service's list is replaced with the hub and one other app; the state's appList
        // leaves the hub out, so one section with one tile remains.
        setKeltoApps({hub, other});
        HubScreenState state;
        coro_test::waitFor(state.loadData(false));
        const auto sections = keltoBySection(state.appList());
        QCOMPARE(sections.size(), 1);
        QCOMPARE(sections.first().second.size(), 1);
        QCOMPARE(sections.first().second.first().id, other.id);
    }

    // The language button shows a short label, switches language from its menu, and the choice is
    // stored so the next start restores it.
    void languageButtonShowsTheShortLabelAndTheChoiceSurvivesARestart()
    {
        initI18n();
        HubScreen screen;
        auto *language = screen.findChild<QToolButton *>("hub-language");
        QCOMPARE(language->text(), QStringLiteral("EN"));
        // Emitted as the menu would be just before opening, so its actions are in the state a user
        // sees.
        emit language->menu()->aboutToShow();
        QAction *hindi = language->menu()->findChild<QAction *>("hub-language-hi");
        QVERIFY(hindi);
        QCOMPARE(hindi->text(), QStringLiteral("हिंदी"));
        hindi->trigger();
        QTRY_COMPARE(appLang().value(), QStringLiteral("hi"));
        QCOMPARE(language->text(), QStringLiteral("हिं"));
        // The title is compared with the lookup in the new language, so it must have been redrawn
        // after the switch.
        QCOMPARE(screen.findChild<QLabel *>("hub-title")->text(), t("NUVORA Hub"));
        QCOMPARE(language->toolTip(), QStringLiteral("भाषा"));
        emit language->menu()->aboutToShow();
        QVERIFY(hindi->isChecked());

        // Setting the live value alone does not store it; initI18n then reads back the stored
        // "hi".
        appLang().set("en");
        initI18n(); // the next start reads the stored choice
        QCOMPARE(appLang().value(), QStringLiteral("hi"));
    }

    // Labels come from a table per code; an unknown code falls back to the English label.
    void shortLabels_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("label");
        QTest::newRow("en") << "en"
                            << "EN";
        QTest::newRow("ta") << "ta"
                            << "தமி";
        QTest::newRow("doi") << "doi"
                             << "डो";
        QTest::newRow("missing") << "xx"
                                 << "EN";
    }
    void shortLabels()
    {
        QFETCH(QString, code);
        QFETCH(QString, label);
        QCOMPARE(HubScreenState::shortLanguageLabel(code), label);
    }
};

QTEST_MAIN(TestHubScreen)
#include "test_hub_screen.moc"
