// Renders the views of the visual kit into PNG files, one file per view.

#include "../offline_app.h"
#include "admin_views.h"
#include "gallery_views.h"
#include "kit/badge.h"
#include "kit/clickable_card.h"
#include "kit/dialogs.h"
#include "kit/empty_state.h"
#include "kit/flow_layout.h"
#include "kit/form_kit.h"
#include "kit/hud_background.h"
#include "kit/hud_button.h"
#include "kit/hud_panel.h"
#include "kit/json_table_model.h"
#include "kit/loader_view.h"
#include "kit/notice_host.h"
#include "kit/page_stack.h"
#include "kit/responsive_grid.h"
#include "kit/stat_card.h"
#include "kit/theme.h"
#include "kit/title_bar.h"
#include "pages/elder/screen.h"
#include "pages/insights/screen.h"
#include "root/hub_app.h"
#include "views/place_parts.h"
#include "views/place_views.h"
#include "views/zoom.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QTabBar>
#include <QTableView>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The output folder, set once in main before anything is saved.
QDir g_out;

// Five passes let layouts, polish and posted calls finish, including events that earlier events
// post, before anything is grabbed.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
}

// With a valid size the widget is resized to it; otherwise it takes its size hint. It is then
// shown, settled, grabbed into name.png in the output folder, and its path is printed on standard
// output. The widget is hidden afterwards but not deleted, so a caller can save the same widget
// again.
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
    // grab() renders the widget itself rather than the screen, so other windows never appear in
    // the picture.
    widget->grab().save(path);
    QTextStream(stdout) << path << '\n';
    widget->hide();
}

// Kit views are shown on the painted background, as pages show them.
QWidget *onBackground(QWidget *content, int margin = 24)
{
    // The margins live in a plain inner widget, and that widget becomes the background's content,
    // so the background paints behind both the margins and the content.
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

// Builds one page of the basic controls the theme styles, in their empty, filled, disabled and
// selected states, with no outer margin.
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
    // The fields get accessible names because no label stands next to them.
    field->setAccessibleName(QStringLiteral("Name"));
    filled->setAccessibleName(QStringLiteral("Full name"));
    disabled->setAccessibleName(QStringLiteral("Disabled"));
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
    // The flow layout wraps the chips, segments, switches and check box onto new lines when the
    // width runs out.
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
    // Segments are selected by key, so the 30-day segment is the one drawn as selected.
    segments->setSelected(QStringLiteral("30"));
    chips->addWidget(segments);
    auto *switchOn = new HudSwitch;
    switchOn->setChecked(true);
    switchOn->setAccessibleName(QStringLiteral("Switch on"));
    chips->addWidget(switchOn);
    auto *switchOff = new HudSwitch;
    switchOff->setAccessibleName(QStringLiteral("Switch off"));
    chips->addWidget(switchOff);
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
    // The same widget class gets a different look through the hud property; navbar, rail and card
    // are the values used on this page.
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
    rail->setAccessibleName(QStringLiteral("Sections"));
    // The fixed size stops the rail from growing, so the card, with stretch 1, takes the rest of
    // the row.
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
    // A margin of 0 because this page fills the picture edge to edge.
    return onBackground(page, 0);
}

// Three panels side by side: the default panel, the secondary colour at glow 1.0, and red at glow
// 0.6, each holding a title and, for the last two, a glowing figure.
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
    // The cards cover with and without a caption and default and state colours. The fourth card
    // has an overlong label and an empty caption, to show how a card handles both.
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

// Five cells, the second taller with two lines of text. main saves this at three widths to show
// how the grid places the cells at each.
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
    // The window is resized before the notice is put on it. The persistent notice carries an
    // action whose handler does nothing.
    if (persistent) {
        showPersistentNotice(window, QStringLiteral("An update is ready to install."),
                             QStringLiteral("Restart now"), [] {});
    } else {
        showNotice(window, QStringLiteral("Could not open it."));
    }
    return window;
}

// Cancel and Grant go into a standard button box with the reject and accept roles, so the box
// orders them by the platform's layout rules.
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

// The menu is never executed; making the second action active draws its highlight in the picture.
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

// Builds a small page of a title, text, a field with a button and a stat card over the background,
// puts it on a PageStack, and hands the stack to a KeltoZoom bound to the given state. The caller
// must keep the state alive for as long as the view.
QWidget *zoomed(KeltoZoomState &state)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addWidget(new TitleBar(QStringLiteral("Magnified page")));
    column->addWidget(label(QStringLiteral("Text stays sharp at 250 %."), HudText::Body));
    auto *row = new QHBoxLayout;
    auto *typing = new QLineEdit(QStringLiteral("Typing works"));
    typing->setAccessibleName(QStringLiteral("Text"));
    row->addWidget(typing);
    row->addWidget(hud::filledButton(QStringLiteral("Press"), QStringLiteral("check")));
    column->addLayout(row);
    column->addWidget(new StatCard(QStringLiteral("Members"), QStringLiteral("1,284"),
                                   QStringLiteral("people"), QStringLiteral("caption")));
    column->addStretch(1);
    auto *zoom = new KeltoZoom(state, new PageStack(new HudBackground(page)));
    return zoom;
}

// The loader view in each of its four states, side by side.
QWidget *loaderStates()
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    const QList<PageStatus> statuses = {PageStatus::Loading, PageStatus::Failed, PageStatus::Empty,
                                        PageStatus::Ready};
    for (const PageStatus status : statuses) {
        // Each loader gets its own PageState, parented to the row so it is deleted with it.
        auto *state = new PageState(row);
        auto *ready = new HudPanel;
        auto *readyColumn = new QVBoxLayout(ready);
        readyColumn->addWidget(label(QStringLiteral("The page's content"), HudText::MediumTitle));
        auto *loader = new LoaderView(state, ready);
        // The empty text is set before the state changes, so the Empty panel already has it.
        loader->setEmptyText(QStringLiteral("inbox"), QStringLiteral("No orders yet."));
        switch (status) {
        case PageStatus::Loading:
            state->setLoading();
            break;
        case PageStatus::Failed:
            state->setFailed(
                QStringLiteral("Could not reach the server. Check your internet connection."));
            break;
        case PageStatus::Empty:
            state->setEmpty();
            break;
        case PageStatus::Ready:
            state->setReady();
            break;
        }
        auto *panel = new HudPanel(hud::neon(), 0.3, 8);
        auto *panelColumn = new QVBoxLayout(panel);
        panelColumn->addWidget(loader);
        line->addWidget(panel);
    }
    return onBackground(row);
}

// A sign-in form with a filled user name, a masked password, a date button, an error and a submit
// row. The two pictures differ only in the busy flag.
QWidget *form(bool busy)
{
    auto *panel = new HudPanel;
    auto *column = new QVBoxLayout(panel);
    auto *form = new HudForm;
    form->addLineEdit(QStringLiteral("admin-user"), QStringLiteral("User name"))
        ->setText(QStringLiteral("owner"));
    auto *password = form->addLineEdit(QStringLiteral("admin-pass"), QStringLiteral("Password"),
                                       QStringLiteral("Your password"));
    password->setEchoMode(QLineEdit::Password);
    form->addRow(
        QStringLiteral("hub-dob"), QStringLiteral("Date of birth"),
        hud::outlinedButton(QStringLiteral("Date of birth: 01-01-1990"), QStringLiteral("event")));
    form->setError(QStringLiteral("Wrong user name or password."));
    form->setSubmit(QStringLiteral("Sign in"), QStringLiteral("login"));
    form->addButton(hud::textButton(QStringLiteral("Cancel")));
    form->setBusy(busy);
    column->addWidget(form);
    return onBackground(panel);
}

// Opens a kit dialog without awaiting it, for its picture.
QWidget *openedDialog(const QString &name)
{
    // Returns the first visible top-level widget with this object name, or null when none is open.
    // This works because the dialogs:: calls here return while their dialog is still open.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

// Each kit dialog is opened, allowed to show, saved at a fixed size and rejected before the next
// one opens, so only one is open at a time. A dialog that is not found is skipped and gets no
// picture.
void saveDialogs()
{
    dialogs::confirm(nullptr, QStringLiteral("Suspend this store?"),
                     QStringLiteral("Asha Stores — its shop and courses close for customers "
                                    "until you activate it again."));
    settle();
    if (QWidget *confirm = openedDialog(QStringLiteral("dialog-confirm"))) {
        save(confirm, QStringLiteral("dialog_confirm"), QSize(440, 200));
        // The cast relies on the window found under that name being a QDialog.
        static_cast<QDialog *>(confirm)->reject();
    }
    dialogs::askText(nullptr, QStringLiteral("Reply"), QStringLiteral("Your answer"),
                     QStringLiteral("Thank you, it is fixed now."));
    settle();
    if (QWidget *ask = openedDialog(QStringLiteral("dialog-ask"))) {
        save(ask, QStringLiteral("dialog_ask"), QSize(440, 220));
        static_cast<QDialog *>(ask)->reject();
    }
    // A fixed date is used, and the range runs from the day before it to 3650 days after it, so
    // the picture is the same on every run.
    const QDate today(2026, 12, 8);
    dialogs::pickDate(nullptr, QStringLiteral("From"), today, today.addDays(-1),
                      today.addDays(3650));
    settle();
    if (QWidget *date = openedDialog(QStringLiteral("dialog-date"))) {
        save(date, QStringLiteral("dialog_date"), QSize(440, 420));
        static_cast<QDialog *>(date)->reject();
    }
    // A last pass lets the rejected dialogs close before the next view is saved.
    settle();
}

KeltoPlace placeItem(const char *json)
{
    // The sample JSON is written with single quotes so it can sit inside C strings. Every single
    // quote is turned into a double quote before parsing, so the text cannot contain an
    // apostrophe. Invalid JSON gives an empty object.
    return QJsonDocument::fromJson(QByteArray(json).replace('\'', '"')).object();
}

// A page under a top strip with a row of cards, the second card focused.
QWidget *placeStrip()
{
    auto *window = new QWidget;
    auto *column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *page = onBackground(
        new EmptyState(QStringLiteral("apps"), QStringLiteral("The page under the strip.")));
    column->addWidget(page, 1);
    // One cards item with five cards; the first two carry links and the rest do not.
    auto *strip = new KeltoPlaceStrip(
        KeltoPlaceStrip::Edge::Top,
        {placeItem("{'id':'picks','type':'cards','title':'Picks for you','items':["
                   "{'icon':'🧮','title':'Ledger','text':'Accounts for a small shop.',"
                   "'url':'https://example.com'},"
                   "{'icon':'🌾','title':'Mandi rates','text':'Today in your market.',"
                   "'url':'https://example.com'},"
                   "{'icon':'📚','title':'Courses','text':'Learn at your pace.'},"
                   "{'icon':'🩺','title':'Health','text':'Doctors near you.'},"
                   "{'icon':'🚜','title':'Farm','text':'Seeds and weather.'}]}")});
    // Inserted at index 0, so the strip sits above the page, which has stretch 1.
    column->insertWidget(0, strip);
    strip->fitTo(560);
    window->resize(760, 560);
    // The window is shown and settled first, so focus lands on a visible, laid-out card. Tab focus
    // is the reason a Tab key press would give.
    window->show();
    settle();
    const auto cards = strip->findChildren<KeltoPlaceCard *>();
    if (cards.size() > 1) {
        cards.at(1)->setFocus(Qt::TabFocusReason);
    }
    return window;
}

QWidget *jsonTable()
{
    // Of the four columns, only the total has a formatter and right alignment. Example: row 0 has
    // id 50000, user member0, total 99.5, shown as ₹99.50, and status paid (0 % 3).
    auto *model = new JsonTableModel({{QStringLiteral("id"), QStringLiteral("Order"), {}},
                                      {QStringLiteral("user"), QStringLiteral("User name"), {}},
                                      {QStringLiteral("total"), QStringLiteral("Total"),
                                       [](const QJsonValue &value, const QJsonObject &) {
                                           return QStringLiteral("₹") +
                                                  QString::number(value.toDouble(), 'f', 2);
                                       },
                                       Qt::AlignRight | Qt::AlignVCenter},
                                      {QStringLiteral("status"), QStringLiteral("Status"), {}}});
    QJsonArray rows;
    const QStringList statuses = {QStringLiteral("paid"), QStringLiteral("pending"),
                                  QStringLiteral("refunded")};
    // 2000 rows show how the table looks with far more rows than fit in the view.
    for (int i = 0; i < 2000; ++i) {
        rows.append(QJsonObject{{QStringLiteral("id"), 50000 + i},
                                {QStringLiteral("user"), QStringLiteral("member%1").arg(i)},
                                {QStringLiteral("total"), 99.5 + i},
                                {QStringLiteral("status"), statuses.at(i % 3)}});
    }
    model->setRows(rows);
    auto *view = hud::jsonTableView(model, QStringLiteral("Orders"));
    // The model is parented to the view, so it is deleted along with it.
    model->setParent(view);
    // Row 2 is selected to show the selection style; its status is refunded, since 2 % 3 is 2.
    view->selectRow(2);
    return onBackground(view);
}

} // namespace

// Lists the views by name, each with a function that builds the view fresh. opened() turns a call
// that opens a kit dialog into a builder: it opens the dialog, settles events, and returns the
// dialog found by object name, or null when none is open.
QList<GalleryView> galleryViews()
{
    const auto opened = [](const std::function<void()> &open, const char *name) {
        // open is captured by copy, and name points to a string literal, so the builder stays
        // valid after galleryViews returns.
        return [open, name]() -> QWidget * {
            open();
            settle();
            return openedDialog(QLatin1String(name));
        };
    };
    // A fixed date, so the date dialog draws the same days on every run.
    const QDate today(2026, 12, 8);
    return {
        {QStringLiteral("controls"), controls},
        {QStringLiteral("panels"), panels},
        {QStringLiteral("stat cards"), statCards},
        {QStringLiteral("grid"), gridAt},
        {QStringLiteral("empty state"),
         [] {
             return onBackground(new EmptyState(QStringLiteral("inbox"),
                                                QStringLiteral("No findings for these days.")));
         }},
        {QStringLiteral("notice"),
         [] {
             return noticeWindow(false);
         }},
        {QStringLiteral("notice persistent"),
         [] {
             return noticeWindow(true);
         }},
        {QStringLiteral("dialog"), dialog},
        {QStringLiteral("loader states"), loaderStates},
        {QStringLiteral("form"),
         [] {
             return form(false);
         }},
        {QStringLiteral("form busy"),
         [] {
             return form(true);
         }},
        {QStringLiteral("dialog confirm"),
         opened(
             [] {
                 dialogs::confirm(nullptr, QStringLiteral("Suspend this store?"),
                                  QStringLiteral("Its shop closes for customers."));
             },
             "dialog-confirm")},
        {QStringLiteral("dialog ask"), opened(
                                           [] {
                                               dialogs::askText(nullptr, QStringLiteral("Reply"),
                                                                QStringLiteral("Your answer"));
                                           },
                                           "dialog-ask")},
        {QStringLiteral("dialog note"), opened(
                                            [] {
                                                dialogs::askLines(nullptr, QStringLiteral("Reject"),
                                                                  QStringLiteral("Your note"));
                                            },
                                            "dialog-lines")},
        {QStringLiteral("dialog date"), opened(
                                            [today] {
                                                dialogs::pickDate(nullptr, QStringLiteral("From"),
                                                                  today, today.addDays(-1),
                                                                  today.addDays(3650));
                                            },
                                            "dialog-date")},
        {QStringLiteral("place strip"), placeStrip},
        {QStringLiteral("json table"), jsonTable},
        {QStringLiteral("elder mode"),
         [] {
             return static_cast<QWidget *>(new ElderScreen);
         }},
        {QStringLiteral("insights"),
         [] {
             return static_cast<QWidget *>(new MyselfScreen);
         }},
        {QStringLiteral("console sign-in"), adminSignInView},
        {QStringLiteral("console"), adminConsoleView},
        {QStringLiteral("console chairman"), adminChairmanView},
        {QStringLiteral("console app access"), adminAccessView},
        {QStringLiteral("console grant dialog"),
         opened(&openAdminGrantDialog, "dialog-admin-grant")},
        {QStringLiteral("zoom"),
         [] {
             // The state is made on the heap and parented to the view once the view exists, so it
             // is deleted with the view and the caller owns only the returned widget.
             auto *state = new KeltoZoomState;
             QWidget *zoom = zoomed(*state);
             state->setParent(zoom);
             return zoom;
         }},
    };
}

#ifndef NUVORA_GALLERY_VIEWS_ONLY
void saveElderViews();

// Applies the dark theme, then saves each view in turn into the folder named by the first
// argument, or into gallery when there is none.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    useOfflineApp();
    applyHudTheme(buildHudTheme(HudBrightness::Dark));
    g_out.setPath(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery"));
    // mkpath(".") creates the folder, along with any missing parents.
    g_out.mkpath(QStringLiteral("."));

    save(controls(), QStringLiteral("controls"), QSize(900, 720));
    save(new HudBackground, QStringLiteral("background"), QSize(900, 500));
    save(panels(), QStringLiteral("panels"), QSize(900, 220));
    save(statCards(), QStringLiteral("stat_cards"), QSize(1000, 330));
    // The same cards at a narrow size show how the grid places them when space is short.
    save(statCards(), QStringLiteral("stat_cards_narrow"), QSize(420, 760));
    // Each size is the grid width plus 48 for the 24-pixel margins on both sides: 399 + 48 = 447.
    save(gridAt(), QStringLiteral("grid_399"), QSize(399 + 48, 520));
    save(gridAt(), QStringLiteral("grid_650"), QSize(650 + 48, 300));
    save(gridAt(), QStringLiteral("grid_1000"), QSize(1000 + 48, 220));
    save(onBackground(new EmptyState(QStringLiteral("inbox"),
                                     QStringLiteral("No findings for these days."))),
         QStringLiteral("empty_state"), QSize(480, 220));
    save(noticeWindow(false), QStringLiteral("notice"), QSize(640, 320));
    save(noticeWindow(true), QStringLiteral("notice_persistent"), QSize(640, 320));
    save(dialog(), QStringLiteral("dialog"), QSize(420, 180));
    // No size is given, so the menu takes its size hint.
    save(menuView(), QStringLiteral("menu"));
    save(loaderStates(), QStringLiteral("loader_states"), QSize(1100, 300));
    save(form(false), QStringLiteral("form"), QSize(480, 440));
    save(form(true), QStringLiteral("form_busy"), QSize(480, 440));
    // The dialogs are saved at their own sizes inside saveDialogs.
    saveDialogs();
    save(placeStrip(), QStringLiteral("place_strip"), QSize(760, 560));
    save(jsonTable(), QStringLiteral("json_table"), QSize(720, 420));

    // The state lives on main's stack and so outlives the zoom view, which is never deleted before
    // main returns.
    KeltoZoomState state;
    auto *zoom = zoomed(state);
    zoom->resize(640, 400);
    zoom->show();
    // The view is shown and settled before the zoom, so it already has its final size when the
    // zoom is applied.
    settle();
    // The cast is needed because zoomed() returns a plain QWidget.
    static_cast<KeltoZoom *>(zoom)->zoomBy(2.5, QPointF(0, 0));
    save(zoom, QStringLiteral("zoom_250"), QSize(640, 400));

    auto *app = new HubApp;
    // The same HubApp is saved twice, first at 100% and then zoomed by 2.0, which works because
    // save() hides the app without deleting it.
    save(app, QStringLiteral("hub_app"), QSize(1280, 720));
    app->zoom()->zoomBy(2.0, QPointF(0, 0));
    save(app, QStringLiteral("hub_app_200"), QSize(1280, 720));
    // The home page on either side of its side-by-side width.
    for (const int width : {900, 899}) {
        // A new HubApp for each width, so each one starts at 100%.
        auto *narrow = new HubApp;
        save(narrow, QStringLiteral("hub_app_%1").arg(width), QSize(width, 720));
    }
    // The elder views switch the language, and English is selected again before the console views
    // that follow.
    saveElderViews();
    save(adminSignInView(), QStringLiteral("admin_sign_in"), QSize(1280, 720));
    save(adminConsoleView(), QStringLiteral("admin_console"), QSize(1280, 720));
    save(adminChairmanView(), QStringLiteral("admin_chairman"), QSize(1280, 720));
    // Returns without entering the event loop, so the windows that were built are left until the
    // process ends.
    return 0;
}
#endif

// ---- Elder mode: the screen at 1280 × 720 in English and Hindi, at A+ and at A++ (offline,
// so without the panchang lines).
#include "pages/elder/screen.h"
#include "platform/pref_keys.h"

// For each language, the elder screen is built twice, once after each scale is written to the
// preferences, so each new screen sees the scale just stored.
void saveElderViews()
{
    for (const QString &lang : {QStringLiteral("en"), QStringLiteral("hi")}) {
        setLang(lang);
        // The labels become part of the file names: elder_en_a_plus, elder_en_a_plus_plus,
        // elder_hi_a_plus and elder_hi_a_plus_plus.
        for (const auto &[label, scale] :
             {std::pair{"a_plus", 1.4}, std::pair{"a_plus_plus", 1.7}}) {
            services::prefs().setReal(prefkeys::elderScale, scale);
            auto *screen = new ElderScreen;
            save(screen, QStringLiteral("elder_%1_%2").arg(lang, QLatin1String(label)),
                 QSize(1280, 720));
            // Deleted later, not at once, because the screen was just shown and settled and may
            // still have events pending.
            screen->deleteLater();
        }
    }
    // English is selected again for the views saved after this one.
    setLang(QStringLiteral("en"));
}
