#include "app_fixture.h"
#include "coro_test.h"
#include "kit/dialogs.h"
#include "kit/form_kit.h"
#include "kit/loader_view.h"
#include "kit/page_frame.h"
#include "kit/tab_chain.h"
#include "kit/theme.h"
#include "kit/title_bar.h"
#include "page_test.h"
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
#include "views/app_tile.h"

#include <QAbstractItemView>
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

    QString profilePath() const { return m_app->root() + "/NUVORA/profile.json"; }
    void writeProfile(const QJsonObject &profile)
    {
        QDir().mkpath(m_app->root() + "/NUVORA");
        writeFile(profilePath(), QJsonDocument(profile).toJson());
    }
    QJsonObject readProfile() const
    {
        return QJsonDocument::fromJson(readFile(profilePath())).object();
    }
    static void waitLoaded(HubScreen &screen)
    {
        QTRY_VERIFY(screen.state().installed().has_value());
    }

private slots:
    void init()
    {
        m_app = std::make_unique<AppFixture>();
        qputenv("APPDATA", m_app->root().toUtf8());
        dialogs::resetForTest();
    }
    void cleanup()
    {
        qunsetenv("APPDATA");
        m_app.reset();
    }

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
    void dobLabel()
    {
        QFETCH(QString, dob);
        QFETCH(QString, label);
        QFETCH(QDate, pickerStart);
        QCOMPARE(HubScreenState::dobLabel(dob), label);
        QCOMPARE(HubScreenState::pickerStart(dob), pickerStart);
    }

    void dobButtonOpensThePickerWithinItsBounds()
    {
        writeProfile({{"dob", "not a date"}});
        HubScreen screen;
        waitLoaded(screen);
        QPushButton *dob = screen.details()->dobButton();
        QCOMPARE(dob->text(), QStringLiteral("Date of birth"));

        dialogs::answerNextForTest(dialogs::Answer::no());
        dob->click();
        QTRY_COMPARE(dialogs::pendingAnswersForTest(), 0);
        const dialogs::Shown shown = dialogs::lastShownForTest();
        QCOMPARE(shown.initial, QDate(1990, 1, 1));
        QCOMPARE(shown.first, QDate(1900, 1, 1));
        QCOMPARE(shown.last, QDate(2026, 12, 8));                            // the fixture's today
        QCOMPARE(screen.state().field("dob"), QStringLiteral("not a date")); // dismissed

        dialogs::answerNextForTest(dialogs::Answer::picked(QDate(1985, 7, 4)));
        dob->click();
        QTRY_COMPARE(screen.state().field("dob"), QStringLiteral("1985-07-04"));
        QTRY_COMPARE(dob->text(), QStringLiteral("Date of birth: 04-07-1985"));
    }

    void facingOutsideTheEntriesIsKeptUnlessPicked()
    {
        writeProfile({{"facing", "north-ish"}, {"name", "  Asha  "}});
        HubScreen screen;
        waitLoaded(screen);
        QComboBox *facing = screen.details()->facingBox();
        QCOMPARE(facing->currentText(), QStringLiteral("—"));
        coro_test::waitFor(screen.state().connectAll());
        QCOMPARE(readProfile().value("facing").toString(), QStringLiteral("north-ish"));
        QCOMPARE(readProfile().value("name").toString(), QStringLiteral("Asha"));

        facing->setCurrentIndex(3);
        emit facing->activated(3);
        QCOMPARE(screen.state().field("facing"), QStringLiteral("E"));
    }

    void onlyTheFirstLoadFillsTheForm()
    {
        writeProfile({{"name", "From the file"}, {"mobile", "98765"}, {"_by", "other"}});
        {
            HubScreenState early; // typed before the first load ends: the file's value wins
            early.setField("name", "typed early");
            early.setField("business", "kept");
            coro_test::waitFor(early.loadData(true));
            QCOMPARE(early.field("name"), QStringLiteral("From the file"));
            QCOMPARE(early.field("business"), QStringLiteral("kept"));
            QVERIFY(!early.fields().contains("_by"));
        }
        HubScreen screen;
        QLineEdit *name = screen.details()->lineEdit("name");
        waitLoaded(screen);
        QCOMPARE(name->text(), QStringLiteral("From the file"));
        QCOMPARE(screen.details()->lineEdit("mobile")->text(), QStringLiteral("98765"));

        name->clear();
        QTest::keyClicks(name, "typed later");
        writeProfile({{"name", "Changed on disk"}});
        keltoRegistryVersion().raise(); // a new catalogue reloads without filling
        QTRY_COMPARE(screen.state().field("name"), QStringLiteral("typed later"));
        QCoreApplication::processEvents();
        QCOMPARE(name->text(), QStringLiteral("typed later"));
    }

    void saveWritesTrimmedFieldsAndRemembersMine()
    {
        HubScreen screen;
        waitLoaded(screen);
        QTest::keyClicks(screen.details()->lineEdit("vehicle"), "  HR 26 AB 1234 ");
        QTest::keyClicks(screen.details()->lineEdit("bearing"), "-12.5x");
        QCOMPARE(screen.details()->lineEdit("bearing")->text(), QStringLiteral("12.5"));
        QTest::keyClick(screen.details()->lineEdit("bearing"), Qt::Key_Return); // Enter saves
        QTRY_VERIFY(!readProfile().isEmpty());
        QCOMPARE(readProfile().value("vehicle").toString(), QStringLiteral("HR 26 AB 1234"));
        QStringList mine;
        for (const KeltoApp &app : screen.state().mine()) {
            mine.append(app.id);
        }
        QVERIFY(!mine.isEmpty() && !mine.contains("hub"));
        QCOMPARE(m_app->prefs.texts("hub.connected").value_or(QStringList()), mine);
        QCOMPARE(screen.state().connected(), QSet<QString>(mine.cbegin(), mine.cend()));
    }

    // What the notice says and what is recorded: a write that failed shares nothing and
    // records nothing, and a catalogue of the hub alone has no one to hand the details to.
    void saveReportsWhatHappened_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("hubOnly");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("recorded");
        QTest::newRow("saved") << true << false
                               << "Saved — every NUVORA app on this device has your details."
                               << true;
        QTest::newRow("not written")
            << false << false << "Could not save your details — no NUVORA app received them."
            << false;
        QTest::newRow("no other app")
            << true << true << "No other NUVORA app to connect yet." << true;
    }
    void saveReportsWhatHappened()
    {
        QFETCH(bool, writable);
        QFETCH(bool, hubOnly);
        QFETCH(QString, notice);
        QFETCH(bool, recorded);
        if (hubOnly) {
            setKeltoApps({builtInApps().first()});
        }
        m_app->prefs.setTexts("hub.connected", {"earlier"});
        if (!writable) {
            // The profile's folder would have to be made below a plain file.
            const QString blocker = m_app->root() + "/blocker";
            writeFile(blocker, "x");
            qputenv("APPDATA", blocker.toUtf8());
        }
        HubScreen screen;
        screen.resize(1000, 700);
        screen.show();
        waitLoaded(screen);
        QTest::keyClicks(screen.details()->lineEdit("name"), "Asha");
        screen.details()->saveButton()->click();
        QTRY_COMPARE(page_test::noticeText(&screen), notice);
        QVERIFY(!screen.state().busy());
        const QStringList stored = m_app->prefs.texts("hub.connected").value_or(QStringList());
        QCOMPARE(stored != QStringList{"earlier"}, recorded);
        QCOMPARE(screen.state().connected().contains("earlier"), !recorded);
        QCOMPARE(QFile::exists(profilePath()), writable);
    }

    // Back in the foreground the screen reads the catalogue's apps again, keeping the form.
    void returnToTheForegroundReloads()
    {
        HubScreen screen;
        waitLoaded(screen);
        QVERIFY(!screen.state().mine().isEmpty());
        QTest::keyClicks(screen.details()->lineEdit("name"), "typed");
        setKeltoApps({builtInApps().first()}); // the catalogue changed while away, silently
        QVERIFY(screen.state().installed()->size() > 1);
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_COMPARE(screen.state().installed()->size(), 1);
        QCOMPARE(screen.state().field("name"), QStringLiteral("typed"));
    }

    // Saving from the keyboard leaves the focus on the button that saved.
    void saveKeepsTheFocus()
    {
        HubScreen screen;
        screen.resize(1000, 700);
        screen.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        waitLoaded(screen);
        BusyButton *save = screen.details()->saveButton();
        save->setFocus();
        QTest::keyClick(save, Qt::Key_Space);
        QTRY_VERIFY(QFile::exists(profilePath()));
        QCOMPARE(QApplication::focusWidget(), save);
    }

    // Tab goes through the whole title bar, the language button last, then down the page.
    void tabFollowsTheReadingOrder()
    {
        HubScreen screen;
        screen.resize(1000, 700);
        screen.show();
        waitLoaded(screen);
        QTRY_VERIFY(screen.appList()->findChildren<KeltoAppGrid *>().size() > 1);
        const QList<QWidget *> stops = tabchain::stops(&screen);
        const auto at = [&stops](const QWidget *widget) {
            return stops.indexOf(const_cast<QWidget *>(widget));
        };
        auto *language = screen.findChild<QToolButton *>("hub-language");
        for (QWidget *stop : tabchain::stops(screen.findChild<TitleBar *>())) {
            QVERIFY2(at(stop) <= at(language), qPrintable(stop->objectName()));
        }
        QList<QWidget *> reading{language, screen.findChild<QWidget *>("hub-elder"),
                                 screen.findChild<QWidget *>("hub-myself")};
        for (KeltoAppGrid *grid : screen.appList()->findChildren<KeltoAppGrid *>()) {
            reading.append(grid);
        }
        reading += {screen.details()->lineEdit("name"), screen.details()->dobButton(),
                    screen.details()->facingBox(), screen.details()->saveButton()};
        for (qsizetype i = 1; i < reading.size(); ++i) {
            QVERIFY2(at(reading.at(i - 1)) >= 0 && at(reading.at(i - 1)) < at(reading.at(i)),
                     qPrintable(reading.at(i)->objectName()));
        }
    }

    // F5 reads again; the title bar has no reload button of its own.
    void f5ReloadsWithoutATitleBarButton()
    {
        HubScreen screen;
        screen.resize(1000, 700);
        screen.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        waitLoaded(screen);
        QVERIFY(!screen.loader()->reloadButton()->isVisible());
        setKeltoApps({builtInApps().first()});
        QVERIFY(screen.state().installed()->size() > 1);
        QTest::keyClick(&screen, Qt::Key_F5);
        QTRY_COMPARE(screen.state().installed()->size(), 1);
    }

    // The drop-down's pop-up list is named like the drop-down, in every language.
    void facingListIsNamed()
    {
        initI18n();
        HubScreen screen;
        QComboBox *facing = screen.details()->facingBox();
        QVERIFY(!facing->view()->accessibleName().isEmpty());
        QCOMPARE(facing->view()->accessibleName(), facing->accessibleName());
        setLang("hi");
        QTRY_COMPARE(facing->view()->accessibleName(), facing->accessibleName());
        QVERIFY(facing->view()->accessibleName() != QStringLiteral("Facing"));
        setLang("en");
    }

    void busySaveIgnoresPresses()
    {
        HubScreen screen;
        waitLoaded(screen);
        BusyButton *save = screen.details()->saveButton();
        save->setBusy(true);
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(!QFile::exists(profilePath()));
    }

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
        screen.resize(width, 700);
        screen.show();
        waitLoaded(screen);
        QCOMPARE(screen.sideBySide(), sideBySide);
        QTRY_VERIFY(screen.details()->isVisible());
        const QRect apps = screen.appList()->geometry();
        const QRect details = screen.details()->geometry();
        QCOMPARE(details.left() > apps.right(), sideBySide);
        QCOMPARE(details.top() > apps.bottom(), !sideBySide);
    }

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
        QCOMPARE(grid->apps()->rowCount(), 2);
        // Where the view itself puts the two items, and where their tiles are painted.
        const QRect first = grid->visualRect(grid->model()->index(0, 0));
        const QRect second = grid->visualRect(grid->model()->index(1, 0));
        QCOMPARE(first.topLeft(), QPoint(0, 0));
        QCOMPARE(first.y() == second.y(), tiles == 2);
        QCOMPARE(grid->tileRect(0).y() == grid->tileRect(1).y(), tiles == 2);
        QVERIFY(grid->tileRect(0).right() < grid->width());
        QCOMPARE(grid->height(),
                 tiles == 2 ? kKeltoAppTileHeight : 2 * kKeltoAppTileHeight + KeltoAppGrid::kGap);
    }

    // The first rows of tiles are made before the first frame, the sections below them right
    // after it; a newer list shown meanwhile is the one that ends up shown, each section once.
    void laterSectionsWaitForTheFirstFrame()
    {
        QList<KeltoApp> apps;
        for (const KeltoApp &app : builtInApps()) {
            if (app.id != u"hub") {
                apps.append(app);
            }
        }
        const auto sections = keltoBySection(apps);
        const auto gridNames = [](const HubAppList &list) {
            QStringList names;
            for (const KeltoAppGrid *grid : list.findChildren<KeltoAppGrid *>()) {
                names.append(grid->objectName());
            }
            return names;
        };
        qsizetype early = 0;
        for (int rows = 0; early < sections.size() && rows < HubAppList::kRowsBeforeFirstFrame;
             ++early) {
            rows += int(sections.at(early).second.size() + 1) / 2;
        }
        QVERIFY2(early >= 1 && early < sections.size(), "the sample needs sections to wait");

        lifecycle::holdUntilFirstFrame();
        HubAppList list;
        list.setApps(apps);
        QCOMPARE(gridNames(list).size(), early);

        QList<KeltoApp> newer;
        QStringList expected;
        for (const auto &[section, group] : sections.mid(1)) {
            newer += group;
            expected.append(QStringLiteral("hub-apps-") + section.id);
        }
        list.setApps(newer);
        lifecycle::firstFrameShown();
        QTRY_COMPARE(gridNames(list).size(), expected.size());
        QCoreApplication::processEvents();
        QCOMPARE(gridNames(list), expected);
        lifecycle::resetForTest();
    }

    // The grid shows every tile and the page scrolls: a wheel turn over the tiles (which then
    // goes on to the page) or a move to the last line leaves the first line in the grid.
    void appGridNeverScrollsItself()
    {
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
        auto *grid = new KeltoAppGrid(KeltoAppTile::Ending::OpenText, &HubAppList::tilesPerLine);
        grid->setApps(apps);
        column->addWidget(grid);
        column->addSpacing(2000);
        page.setWidget(body);
        page.resize(800, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        const QPoint at = grid->viewport()->rect().center();
        QWheelEvent wheel(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &wheel);
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
        QVERIFY(!wheel.isAccepted());

        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(apps.size() - 1, 0));
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
        QCOMPARE(grid->indexAt(grid->tileRect(0).center()).row(), 0);
    }

    // The grid is one Tab stop; the arrows move between tiles and Enter opens the current one.
    void appGridOpensByKeyboard()
    {
        QList<KeltoApp> apps;
        for (const KeltoApp &app : builtInApps()) {
            if (app.id != u"hub" && (apps.isEmpty() || app.section == apps.first().section)) {
                apps.append(app);
            }
        }
        QVERIFY(apps.size() >= 4);
        KeltoAppGrid grid(KeltoAppTile::Ending::OpenText, &HubAppList::tilesPerLine);
        grid.setApps(apps);
        grid.resize(700, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QStringList opened;
        connect(&grid, &KeltoAppGrid::openRequested, this,
                [&opened](const KeltoApp &app) { opened.append(app.id); });
        grid.setFocus();
        grid.setCurrentIndex(grid.model()->index(0, 0));
        QTest::keyClick(&grid, Qt::Key_Right);
        QTest::keyClick(&grid, Qt::Key_Down);
        QTest::keyClick(&grid, Qt::Key_Return);
        QCOMPARE(opened, QStringList{apps.at(3).id}); // right, then down a line of two
    }

    // A tile's description takes at most two lines and ends with "…" only when it was cut.
    void tileDescriptionsEndWithAnEllipsisWhenCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("cut");
        QTest::newRow("one line") << "Quick notes." << 1 << false;
        QTest::newRow("two lines")
            << "Quick notes, lists and reminders that stay on your device." << 2 << false;
        QTest::newRow("longer") << QString("Quick notes, lists and reminders that stay on your "
                                           "device, with a search, tags and a backup. ")
                                       .repeated(3)
                                << 2 << true;
        QTest::newRow("one long word") << QString(300, 'x') << 2 << true;
    }
    void tileDescriptionsEndWithAnEllipsisWhenCut()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(bool, cut);
        const QFont font = hudFont(HudText::BodySmall);
        const QStringList shown = keltoTileLines(text, font, 320, 2);
        QCOMPARE(shown.size(), lines);
        QCOMPARE(shown.last().endsWith(QStringLiteral("…")), cut);
        for (const QString &line : shown) {
            QVERIFY(QFontMetricsF(font).horizontalAdvance(line) <= 320);
        }
        if (!cut) {
            QCOMPARE(shown.join(u' '), text);
        }
    }

    void hubAndOneAppGiveOneSectionWithOneTile()
    {
        KeltoApp hub = builtInApps().first();
        QCOMPARE(hub.id, QStringLiteral("hub"));
        KeltoApp other = builtInApps().at(1);
        setKeltoApps({hub, other});
        HubScreenState state;
        coro_test::waitFor(state.loadData(false));
        const auto sections = keltoBySection(state.appList());
        QCOMPARE(sections.size(), 1);
        QCOMPARE(sections.first().second.size(), 1);
        QCOMPARE(sections.first().second.first().id, other.id);
    }

    void languageButtonShowsTheShortLabelAndTheChoiceSurvivesARestart()
    {
        applyHudTheme(buildHudTheme(HudBrightness::Dark));
        initI18n();
        HubScreen screen;
        auto *language = screen.findChild<QToolButton *>("hub-language");
        QCOMPARE(language->text(), QStringLiteral("EN"));
        emit language->menu()->aboutToShow();
        QAction *hindi = language->menu()->findChild<QAction *>("hub-language-hi");
        QVERIFY(hindi);
        QCOMPARE(hindi->text(), QStringLiteral("हिंदी"));
        hindi->trigger();
        QTRY_COMPARE(appLang().value(), QStringLiteral("hi"));
        QCOMPARE(language->text(), QStringLiteral("हिं"));
        QCOMPARE(screen.findChild<QLabel *>("hub-title")->text(), t("NUVORA Hub"));
        QCOMPARE(language->toolTip(), QStringLiteral("भाषा"));
        emit language->menu()->aboutToShow();
        QVERIFY(hindi->isChecked());
        // The current language has a check mark (not colour alone); every row is 48 high.
        QVERIFY(!hindi->icon().isNull());
        QAction *english = language->menu()->findChild<QAction *>("hub-language-en");
        QVERIFY(english->icon().isNull());
        language->menu()->ensurePolished();
        language->menu()->adjustSize();
        QCOMPARE(language->menu()->actionGeometry(hindi).height(), 48);
        QCOMPARE(language->menu()->actionGeometry(english).height(), 48);

        appLang().set("en");
        initI18n(); // the next start reads the stored choice
        QCOMPARE(appLang().value(), QStringLiteral("hi"));
    }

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
