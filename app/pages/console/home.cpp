/*
 * Defines the console's tabs and the window that shows them: a title bar with the website and
 * sign-out buttons, a scrolling row of checkable tab buttons, and a body holding one tab's content
 * at a time. Each position in the static tab list is also a button id in an exclusive
 * QButtonGroup. That way a click, Ctrl+Tab, Ctrl+Shift+Tab or an arrow key on the row all reach
 * showTab as an index. showTab deletes the previous content and calls the tab's make function for
 * a fresh widget, so only one tab's content exists at a time.
 */
#include "pages/console/home.h"

#include "kit/icons.h"
#include "kit/page_frame.h"
#include "kit/retranslate.h"
#include "kit/theme.h"
#include "pages/console/blocks.h"
#include "pages/console/tabs.h"
#include "platform/config.h"
#include "platform/i18n.h"
#include "platform/link_opener.h"
#include "platform/services.h"
#include "services/admin_api.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

// The list is built on the first call and kept for the program's life; a tab's index here is also
// its button id and its place in the row.
const QList<AdminTab> &adminTabs()
{
    // One line per tab, in the order of the row.
    static const QList<AdminTab> tabs = {
        {QStringLiteral("overview"), QStringLiteral("Overview"), QStringLiteral("dashboard"),
         &admin::overviewTab},
        {QStringLiteral("chairman"), QStringLiteral("Chairman"),
         QStringLiteral("workspace_premium"), &admin::chairmanTab},
        {QStringLiteral("approvals"), QStringLiteral("Approvals"), QStringLiteral("how_to_reg"),
         &admin::approvalsTab},
        {QStringLiteral("people"), QStringLiteral("People"), QStringLiteral("group"),
         &admin::peopleTab},
        {QStringLiteral("stores"), QStringLiteral("Stores"), QStringLiteral("storefront"),
         &admin::storesTab},
        {QStringLiteral("orders"), QStringLiteral("Orders"), QStringLiteral("receipt_long"),
         &admin::ordersTab},
        {QStringLiteral("codes"), QStringLiteral("Codes"), QStringLiteral("sell"),
         &admin::codesTab},
        {QStringLiteral("messages"), QStringLiteral("Messages"), QStringLiteral("mail"),
         &admin::messagesTab},
        {QStringLiteral("vendor-reviews"), QStringLiteral("Vendor reviews"),
         QStringLiteral("rate_review"), &admin::vendorReviewsTab},
        {QStringLiteral("activity"), QStringLiteral("Activity"), QStringLiteral("history"),
         &admin::activityTab},
        {QStringLiteral("app-access"), QStringLiteral("App access"),
         QStringLiteral("workspace_premium"), &admin::appAccessTab},
    };
    return tabs;
}

int adminTabIndex(const QString &key)
{
    // This is a linear search in which the first tab with the key wins, and an unknown key gives
    // -1.
    const QList<AdminTab> &tabs = adminTabs();
    for (int i = 0; i < tabs.size(); ++i) {
        if (tabs.at(i).key == key) {
            return i;
        }
    }
    return -1;
}

namespace {

QToolButton *barButton(const QString &name, const QString &icon)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    // The icon is tinted with the theme's accent, and strong focus lets the button be reached with
    // Tab as well as by a click.
    button->setIcon(icons::icon(icon, hud::palette().accent));
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

AdminHome::AdminHome(std::function<void()> onSignOut, QWidget *parent)
    : QWidget(parent), m_onSignOut(std::move(onSignOut)),
      m_frame(new PageFrame(&admin::consoleTitle)),
      m_website(barButton(QStringLiteral("admin-website"), QStringLiteral("open_in_new"))),
      m_signOut(barButton(QStringLiteral("admin-sign-out"), QStringLiteral("logout"))),
      m_tabRow(new QScrollArea), m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("admin-home"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);

    retranslate::bind(m_website, [this] {
        // The tooltip and the accessible name share one translated text and are set again on every
        // language change.
        const QString name = t(QStringLiteral("Open the full admin website"));
        m_website->setToolTip(name);
        m_website->setAccessibleName(name);
    });
    connect(m_website, &QToolButton::clicked, this, [] {
        // Whether a browser opened is not reported.
        services::links().open(QUrl(platformBaseUrl() + QStringLiteral("/dashboard")));
    });
    retranslate::bind(m_signOut, [this] {
        // The username is read from the admin API at each retranslation; when none is known, the
        // parentheses stay empty.
        const QString name = t(QStringLiteral("Sign out")) + QStringLiteral(" (") +
                             adminApi().username().value_or(QString()) + QStringLiteral(")");
        m_signOut->setToolTip(name);
        m_signOut->setAccessibleName(name);
    });
    connect(m_signOut, &QToolButton::clicked, this, [this] {
        if (m_onSignOut) {
            m_onSignOut(); // may delete this view
        }
    });
    m_frame->addAction(m_website);
    m_frame->addAction(m_signOut);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("admin-tab-row"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(8, 4, 8, 4);
    line->setSpacing(4);
    // The group is exclusive, so checking one tab button unchecks the others.
    m_group->setExclusive(true);
    const QList<AdminTab> &tabs = adminTabs();
    for (int i = 0; i < tabs.size(); ++i) {
        const AdminTab &tab = tabs.at(i);
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("admin-tab-") + tab.key);
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(icons::icon(tab.icon, hud::palette().text));
        button->setIconSize(QSize(18, 18));
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setMinimumWidth(84);
        // The home widget filters each tab button's key presses, so the arrow keys move between
        // tabs.
        button->installEventFilter(this);
        const QString label = tab.label;
        retranslate::bind(button, [button, label] {
            button->setText(t(label));
            button->setAccessibleName(t(label));
        });
        // The button id is the tab's index, which idClicked passes straight to showTab.
        m_group->addButton(button, i);
        m_buttons.append(button);
        line->addWidget(button);
    }
    line->addStretch(1);
    connect(m_group, &QButtonGroup::idClicked, this, &AdminHome::showTab);

    m_tabRow->setObjectName(QStringLiteral("admin-tab-scroll"));
    // The tabs take the focus; the row scrolls to the focused one by itself.
    m_tabRow->setFocusPolicy(Qt::NoFocus);
    m_tabRow->setWidget(row);
    m_tabRow->setWidgetResizable(true);
    m_tabRow->setFrameShape(QFrame::NoFrame);
    m_tabRow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tabRow->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tabRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The row's height is fixed at the buttons' height plus 14 pixels, and the body below takes
    // the rest.
    m_tabRow->setFixedHeight(row->sizeHint().height() + 14);
    m_tabRow->viewport()->setAutoFillBackground(false);
    column->addWidget(m_tabRow);

    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("admin-tab-body"));
    m_body = new QVBoxLayout(holder);
    m_body->setContentsMargins(0, 0, 0, 0);
    column->addWidget(holder, 1);

    // The frame does not scroll the body; only the tab row scrolls sideways.
    m_frame->setScrolling(false);
    m_frame->setBody(body);

    // Window-wide, as the page stack's back: inside the zoom view the keyboard focus belongs
    // to the view, and a window shortcut is the one kind matched through it. A hidden console
    // (another page on top) matches none.
    auto *next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    next->setContext(Qt::WindowShortcut);
    connect(next, &QShortcut::activated, this,
            [this] { showTab((m_current + 1) % int(m_buttons.size())); });
    auto *previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this);
    previous->setContext(Qt::WindowShortcut);
    auto back = [this] {
        // The count is added before subtracting, so index 0 goes back to the last tab instead of
        // -1; with 11 tabs that is (0 + 11 - 1) % 11 = 10.
        showTab((m_current + int(m_buttons.size()) - 1) % int(m_buttons.size()));
    };
    connect(previous, &QShortcut::activated, this, back);
    // Both Backtab forms are bound, so the previous-tab action runs whichever form the key press
    // arrives as.
    auto *previous2 = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Backtab), this);
    previous2->setContext(Qt::WindowShortcut);
    connect(previous2, &QShortcut::activated, this, back);

    // m_current starts at -1 with no content, so this call always builds the first tab.
    showTab(0);
}

AdminHome::~AdminHome() = default;

void AdminHome::showTab(int index)
{
    // Out-of-range indexes, including the -1 that adminTabIndex gives for an unknown key, are
    // ignored.
    if (index < 0 || index >= m_buttons.size()) {
        return;
    }
    // The button is checked and scrolled into view even when its tab is already shown.
    m_buttons.at(index)->setChecked(true);
    m_tabRow->ensureWidgetVisible(m_buttons.at(index), 8, 0);
    // Choosing the tab already shown keeps its content; only the constructor's first call finds no
    // content yet.
    if (index == m_current && m_content) {
        return;
    }
    m_current = index;
    // Every visit makes the tab anew, so it reads its data again.
    delete m_content;
    m_content = adminTabs().at(index).make();
    // The body layout now holds only this tab's widget, because the previous one was deleted
    // first.
    m_body->addWidget(m_content);
}

bool AdminHome::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *button = qobject_cast<QToolButton *>(watched);
        // indexOf gives -1 for anything that is not a tab button, so only key presses on the tab
        // row are handled.
        const int at = int(m_buttons.indexOf(button));
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (at >= 0 && (key == Qt::Key_Left || key == Qt::Key_Right)) {
            const int count = int(m_buttons.size());
            // Right steps forward by one, and Left adds count - 1, which wraps: with 11 tabs, Left
            // at index 0 goes to 10.
            const int to = (at + (key == Qt::Key_Right ? 1 : count - 1)) % count;
            showTab(to);
            // Focus follows the shown tab so repeated arrow presses keep moving along the row, and
            // returning true keeps the arrow from reaching the button itself.
            m_buttons.at(to)->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    // Every other event is passed on to the base filter unchanged.
    return QWidget::eventFilter(watched, event);
}
