// Renders the views of the visual kit into PNG files, one file per view.

#include "../offline_app.h"
#include "hub_app.h"
#include "link/kelto_zoom.h"
#include "widgets/page_stack.h"
#include "theme/theme.h"
#include "widgets/badge.h"
#include "widgets/empty_state.h"
#include "widgets/flow_layout.h"
#include "widgets/hud_background.h"
#include "widgets/hud_button.h"
#include "widgets/hud_panel.h"
#include "widgets/notice_host.h"
#include "widgets/responsive_grid.h"
#include "widgets/stat_card.h"
#include "widgets/title_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QTabBar>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QDir g_out;

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
}

void save(QWidget *widget, const QString &name, QSize size = {})
{
    if (size.isValid()) {
        widget->resize(size);
    } else {
        widget->adjustSize();
    }
    widget->show();
    settle();
    const QString path = g_out.filePath(name + QStringLiteral(".png"));
    widget->grab().save(path);
    QTextStream(stdout) << path << '\n';
    widget->hide();
}

// Kit views are shown on the painted background, as pages show them.
QWidget *onBackground(QWidget *content, int margin = 24)
{
    auto *inner = new QWidget;
    auto *layout = new QVBoxLayout(inner);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(content);
    return new HudBackground(inner);
}

QLabel *label(const QString &text, HudText role)
{
    auto *l = new QLabel(text);
    hud::setTextStyle(l, role);
    return l;
}

QWidget *controls()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setSpacing(14);

    auto *bar = new TitleBar(QStringLiteral("Title bar"));
    bar->showBack();
    bar->addAction(new Badge(QStringLiteral("3")));
    column->addWidget(bar);

    column->addWidget(label(QStringLiteral("Large title"), HudText::LargeTitle));
    column->addWidget(label(QStringLiteral("Medium title"), HudText::MediumTitle));
    column->addWidget(label(QStringLiteral("MEDIUM LABEL"), HudText::MediumLabel));
    column->addWidget(label(QStringLiteral("Body text in the text colour."), HudText::Body));

    auto *fields = new QHBoxLayout;
    auto *field = new QLineEdit;
    field->setPlaceholderText(QStringLiteral("Name"));
    auto *filled = new QLineEdit(QStringLiteral("Asha Rao"));
    auto *disabled = new QLineEdit(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("Pune"), QStringLiteral("Delhi")});
    fields->addWidget(field);
    fields->addWidget(filled);
    fields->addWidget(disabled);
    fields->addWidget(combo);
    column->addLayout(fields);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(
        hud::filledButton(QStringLiteral("Save & connect all"), QStringLiteral("check")));
    buttons->addWidget(hud::outlinedButton(QStringLiteral("Outlined")));
    buttons->addWidget(hud::textButton(QStringLiteral("Text button")));
    auto *off = hud::filledButton(QStringLiteral("Disabled"));
    off->setEnabled(false);
    buttons->addWidget(off);
    buttons->addWidget(new QPushButton(QStringLiteral("Plain")));
    buttons->addStretch(1);
    column->addLayout(buttons);

    auto *chipsBox = new QWidget;
    auto *chips = new FlowLayout(chipsBox);
    auto *on = new Chip(QStringLiteral("Selected"), QStringLiteral("check"));
    on->setCheckable(true);
    on->setChecked(true);
    chips->addWidget(on);
    chips->addWidget(new Chip(QStringLiteral("Chip")));
    chips->addWidget(new Chip(QStringLiteral("With icon"), QStringLiteral("star")));
    auto *segments = new SegmentedButtons;
    segments->addSegment(QStringLiteral("7"), QStringLiteral("7 days"));
    segments->addSegment(QStringLiteral("30"), QStringLiteral("30 days"));
    segments->addSegment(QStringLiteral("90"), QStringLiteral("90 days"));
    segments->setSelected(QStringLiteral("30"));
    chips->addWidget(segments);
    auto *switchOn = new HudSwitch;
    switchOn->setChecked(true);
    chips->addWidget(switchOn);
    chips->addWidget(new HudSwitch);
    chips->addWidget(new QCheckBox(QStringLiteral("Check box")));
    column->addWidget(chipsBox);

    auto *progress = new QProgressBar;
    progress->setValue(62);
    column->addWidget(progress);

    auto *tabs = new QTabBar;
    tabs->addTab(QStringLiteral("Overview"));
    tabs->addTab(QStringLiteral("Approvals"));
    tabs->addTab(QStringLiteral("People"));
    column->addWidget(tabs);
    auto *nav = new QTabBar;
    nav->setProperty("hud", QStringLiteral("navbar"));
    nav->addTab(QStringLiteral("Home"));
    nav->addTab(QStringLiteral("Apps"));
    nav->addTab(QStringLiteral("Help"));
    nav->setCurrentIndex(1);
    column->addWidget(nav);

    auto *row = new QHBoxLayout;
    auto *rail = new QListWidget;
    rail->setProperty("hud", QStringLiteral("rail"));
    rail->addItems(
        {QStringLiteral("Overview"), QStringLiteral("People"), QStringLiteral("Stores")});
    rail->setCurrentRow(0);
    rail->setFixedSize(160, 150);
    row->addWidget(rail);
    auto *card = new QFrame;
    card->setProperty("hud", QStringLiteral("card"));
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->addWidget(label(QStringLiteral("A card"), HudText::MediumTitle));
    cardColumn->addWidget(
        label(QStringLiteral("Surface, accent border, radius 16."), HudText::BodySmall));
    row->addWidget(card, 1);
    column->addLayout(row);
    return onBackground(page, 0);
}

QWidget *panels()
{
    auto *grid = new ResponsiveGrid;
    auto *plain = new HudPanel;
    auto *plainColumn = new QVBoxLayout(plain);
    plainColumn->addWidget(label(QStringLiteral("hudPanel"), HudText::MediumTitle));
    plainColumn->addWidget(label(QStringLiteral("Glow 0.6 in the accent."), HudText::BodySmall));
    grid->addWidget(plain);
    auto *violet = new HudPanel(hud::palette().secondary, 1.0);
    auto *violetColumn = new QVBoxLayout(violet);
    violetColumn->addWidget(label(QStringLiteral("Secondary, glow 1.0"), HudText::MediumTitle));
    violetColumn->addWidget(
        new GlowLabel(QStringLiteral("₹ 12,400"), glowText(hud::palette().secondary)));
    grid->addWidget(violet);
    auto *red = new HudPanel(hud::color(HudColor::Red), 0.6);
    auto *redColumn = new QVBoxLayout(red);
    redColumn->addWidget(label(QStringLiteral("State red"), HudText::MediumTitle));
    redColumn->addWidget(
        new GlowLabel(QStringLiteral("3 failed"), glowText(hud::color(HudColor::Red))));
    grid->addWidget(red);
    return onBackground(grid);
}

QWidget *statCards()
{
    auto *grid = new ResponsiveGrid(
        {new StatCard(QStringLiteral("Members"), QStringLiteral("1,284"), QStringLiteral("people")),
         new StatCard(QStringLiteral("Orders today"), QStringLiteral("57"),
                      QStringLiteral("shopping_cart"), QStringLiteral("12 waiting")),
         new StatCard(QStringLiteral("Revenue"), QStringLiteral("₹ 3.2L"),
                      QStringLiteral("payments"), QStringLiteral("this month"),
                      hud::color(HudColor::Green)),
         new StatCard(QStringLiteral("Pending approvals and a label far too long"),
                      QStringLiteral("9"), QStringLiteral("hourglass_empty"), {},
                      hud::color(HudColor::Amber)),
         new StatCard(QStringLiteral("Failed"), QStringLiteral("2"), QStringLiteral("error"),
                      QStringLiteral("last 24 hours"), hud::color(HudColor::Red))});
    return onBackground(grid);
}

QWidget *gridAt()
{
    auto *grid = new ResponsiveGrid;
    for (int i = 1; i <= 5; ++i) {
        auto *cell = new HudPanel(hud::neon(), 0.3, 12);
        auto *column = new QVBoxLayout(cell);
        column->addWidget(label(QStringLiteral("Cell %1").arg(i), HudText::SmallTitle));
        if (i == 2) {
            column->addWidget(
                label(QStringLiteral("Taller cell:\nthe row follows it"), HudText::BodySmall));
        }
        grid->addWidget(cell);
    }
    return onBackground(grid);
}

QWidget *noticeWindow(bool persistent)
{
    auto *window =
        onBackground(new EmptyState(QStringLiteral("inbox"), QStringLiteral("Nothing here yet.")));
    window->resize(640, 320);
    if (persistent) {
        showPersistentNotice(window, QStringLiteral("An update is ready to install."),
                             QStringLiteral("Restart now"), [] {});
    } else {
        showNotice(window, QStringLiteral("Could not open it."));
    }
    return window;
}

QWidget *dialog()
{
    auto *dialog = new QDialog;
    dialog->setWindowTitle(QStringLiteral("Confirm"));
    auto *column = new QVBoxLayout(dialog);
    column->addWidget(label(QStringLiteral("Grant free access?"), HudText::MediumTitle));
    column->addWidget(
        label(QStringLiteral("The customer gets the course for 30 days."), HudText::Body));
    auto *buttons = new QDialogButtonBox;
    auto *cancel = hud::textButton(QStringLiteral("Cancel"));
    auto *ok = hud::filledButton(QStringLiteral("Grant"));
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    column->addWidget(buttons);
    return dialog;
}

QWidget *menuView()
{
    auto *menu = new QMenu;
    menu->addAction(QStringLiteral("English"))->setCheckable(true);
    menu->addAction(QStringLiteral("हिन्दी"));
    menu->addAction(QStringLiteral("தமிழ்"));
    menu->addSeparator();
    menu->addAction(QStringLiteral("Disabled"))->setEnabled(false);
    menu->setActiveAction(menu->actions().at(1));
    return menu;
}

QWidget *zoomed(KeltoZoomState &state)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addWidget(new TitleBar(QStringLiteral("Magnified page")));
    column->addWidget(label(QStringLiteral("Text stays sharp at 250 %."), HudText::Body));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLineEdit(QStringLiteral("Typing works")));
    row->addWidget(hud::filledButton(QStringLiteral("Press"), QStringLiteral("check")));
    column->addLayout(row);
    column->addWidget(new StatCard(QStringLiteral("Members"), QStringLiteral("1,284"),
                                   QStringLiteral("people"), QStringLiteral("caption")));
    column->addStretch(1);
    auto *zoom = new KeltoZoom(state, new PageStack(new HudBackground(page)));
    return zoom;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    useOfflineApp();
    applyHudTheme(buildHudTheme(HudBrightness::Dark));
    g_out.setPath(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery"));
    g_out.mkpath(QStringLiteral("."));

    save(controls(), QStringLiteral("controls"), QSize(900, 720));
    save(new HudBackground, QStringLiteral("background"), QSize(900, 500));
    save(panels(), QStringLiteral("panels"), QSize(900, 220));
    save(statCards(), QStringLiteral("stat_cards"), QSize(1000, 330));
    save(statCards(), QStringLiteral("stat_cards_narrow"), QSize(420, 760));
    save(gridAt(), QStringLiteral("grid_399"), QSize(399 + 48, 520));
    save(gridAt(), QStringLiteral("grid_650"), QSize(650 + 48, 300));
    save(gridAt(), QStringLiteral("grid_1000"), QSize(1000 + 48, 220));
    save(onBackground(new EmptyState(QStringLiteral("inbox"),
                                     QStringLiteral("No findings for these days."))),
         QStringLiteral("empty_state"), QSize(480, 220));
    save(noticeWindow(false), QStringLiteral("notice"), QSize(640, 320));
    save(noticeWindow(true), QStringLiteral("notice_persistent"), QSize(640, 320));
    save(dialog(), QStringLiteral("dialog"), QSize(420, 180));
    save(menuView(), QStringLiteral("menu"));

    KeltoZoomState state;
    auto *zoom = zoomed(state);
    zoom->resize(640, 400);
    zoom->show();
    settle();
    static_cast<KeltoZoom *>(zoom)->zoomBy(2.5, QPointF(0, 0));
    save(zoom, QStringLiteral("zoom_250"), QSize(640, 400));

    auto *app = new HubApp;
    save(app, QStringLiteral("hub_app"), QSize(1280, 720));
    app->zoom()->zoomBy(2.0, QPointF(0, 0));
    save(app, QStringLiteral("hub_app_200"), QSize(1280, 720));
    return 0;
}
