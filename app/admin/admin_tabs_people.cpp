/*
 * Builds the Approvals and People tab contents from a server reply. approvalsView turns each
 * "pending" entry into a card with three decision buttons, and peopleView turns each "users" entry
 * into an account row with an actions menu. Every button or menu entry hands a post to the
 * member's or user's path, together with the view's reload, to startConfirmThenAct, so the list is
 * redrawn from fresh data after an action. PeopleTab stacks a search field over a Loaded built
 * from usersPath of the current query. Visible texts pass through t() inside retranslate bindings
 * or live-label lambdas, so a language change relabels them.
 */
#include "admin/admin_blocks.h"
#include "admin/admin_rules.h"
#include "admin/admin_tabs.h"
#include "i18n/i18n.h"
#include "platform/reply_reader.h"
#include "theme/palette.h"
#include "theme/theme.h"
#include "widgets/flow_layout.h"
#include "widgets/hud_button.h"
#include "widgets/icons.h"
#include "widgets/kit_text.h"
#include "widgets/labels.h"
#include "widgets/retranslate.h"

#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace admin {

namespace {

// Separator between the parts of a line, as in "username · email".
QString dot()
{
    return QStringLiteral(" · ");
}

// A button whose English label is looked up again on every language change.
HudButton *liveButton(HudButton *button, const QString &english)
{
    // The button is built with an empty label; the binding captures the English text and runs t()
    // on it each time it fires, so the visible label always comes from this binding.
    retranslate::bind(button, [button, english] { hud::setButtonText(button, t(english)); });
    return button;
}

// One pending member as a card: a title, a detail line and Approve, Approve + 30 days free and
// Reject buttons that all post to the same path.
QWidget *approvalCard(const QJsonObject &member, Reload reload)
{
    QFrame *box = hud::cardFrame(QStringLiteral("admin-approval"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    const QString id = field(member, QStringLiteral("id"));
    const QString username = field(member, QStringLiteral("username"));
    QString name = field(member, QStringLiteral("name"));
    // A member with an empty name falls back to the username, so a reply with name "" and username
    // "m42" shows "m42" as the title.
    if (name.isEmpty()) {
        name = username;
    }
    column->addWidget(hud::liveLabel(
        HudText::SmallTitle, [name] { return name; }, QStringLiteral("admin-approval-name")));
    const QString email = field(member, QStringLiteral("email"));
    const QString created = field(member, QStringLiteral("created"));
    column->addWidget(hud::liveLabel(
        HudText::BodySmall,
        [username, email, created] {
            // The line is rebuilt on each language change, but only "asked on" is translated;
            // username, email and the created text are shown exactly as the reply gave them.
            return username + dot() + email + dot() + t(QStringLiteral("asked on")) +
                   QStringLiteral(" ") + created;
        },
        QStringLiteral("admin-approval-line")));
    column->addSpacing(8);
    auto *buttons = new QWidget;
    auto *flow = new FlowLayout(buttons, 8, 8);
    // All three buttons post to this one path; only the request body differs between them.
    const QString path = QStringLiteral("/approvals/") + segment(id);

    auto *approve = liveButton(hud::filledButton(QString(), QStringLiteral("check")),
                               QStringLiteral("Approve"));
    approve->setObjectName(QStringLiteral("admin-approve"));
    // The card box is the connection's context, so the handler goes away with the card; the
    // captured strings are copies and stay valid after this function returns.
    QObject::connect(approve, &QPushButton::clicked, box, [box, username, path, reload] {
        startConfirmThenAct(box, t(QStringLiteral("Approve this member?")),
                            username + QStringLiteral(" — ") +
                                t(QStringLiteral("an activation link is emailed to them.")),
                            post(path, {{QStringLiteral("decision"), QStringLiteral("approve")}}),
                            reload, t(QStringLiteral("Approved")));
    });
    // Same approve decision as above, plus "beta_days": 30 in the body.
    auto *trial =
        liveButton(hud::outlinedButton(QString()), QStringLiteral("Approve + 30 days free"));
    trial->setObjectName(QStringLiteral("admin-approve-trial"));
    QObject::connect(trial, &QPushButton::clicked, box, [box, path, reload] {
        startConfirmThenAct(box, t(QStringLiteral("Approve with a free trial?")),
                            t(QStringLiteral("30 days free, then the normal plan.")),
                            post(path, {{QStringLiteral("decision"), QStringLiteral("approve")},
                                        {QStringLiteral("beta_days"), 30}}),
                            reload, t(QStringLiteral("Approved")));
    });
    auto *reject = liveButton(hud::textButton(QString()), QStringLiteral("Reject"));
    reject->setObjectName(QStringLiteral("admin-reject"));
    // The red is written into the style sheet as a colour name when the card is built, so it does
    // not follow any later palette change.
    reject->setStyleSheet(QStringLiteral("color: %1;").arg(hud::color(HudColor::Red).name()));
    QObject::connect(reject, &QPushButton::clicked, box, [box, username, path, reload] {
        startConfirmThenAct(box, t(QStringLiteral("Reject this member?")), username,
                            post(path, {{QStringLiteral("decision"), QStringLiteral("reject")}}),
                            reload, t(QStringLiteral("Rejected")));
    });
    flow->addWidget(approve);
    flow->addWidget(trial);
    flow->addWidget(reject);
    column->addWidget(buttons);
    return box;
}

// One account as a card: a list row whose icon and colour show the state, with an actions menu for
// every account except the viewer's own.
QWidget *accountCard(const QJsonObject &user, Reload reload)
{
    QFrame *box = hud::cardFrame(QStringLiteral("admin-account"));
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(12, 8, 12, 8);
    const bool active = reply::isTrue(user.value(QStringLiteral("active")));
    const bool locked = reply::isTrue(user.value(QStringLiteral("locked")));
    const bool isMe = reply::isTrue(user.value(QStringLiteral("is_me")));
    // Locked is checked first, so an account that is both active and locked is drawn red; inactive
    // and unlocked uses the palette's text colour.
    const QColor color = locked   ? hud::color(HudColor::Red)
                         : active ? hud::color(HudColor::Green)
                                  : hud::palette().text;
    const QString username = field(user, QStringLiteral("username"));
    const QString id = field(user, QStringLiteral("id"));
    const QStringList actions = accountActions(user);
    QToolButton *menuButton = nullptr;
    // The viewer's own account gets no menu; menuButton stays null and is passed to listRow as is.
    if (!isMe) {
        menuButton = new QToolButton;
        menuButton->setObjectName(QStringLiteral("admin-account-menu"));
        menuButton->setIcon(icons::icon(QStringLiteral("more_vert"), hud::palette().text));
        menuButton->setPopupMode(QToolButton::InstantPopup);
        menuButton->setFocusPolicy(Qt::StrongFocus);
        auto *menu = new QMenu(menuButton);
        menuButton->setMenu(menu);
        // One entry per key from accountActions. The key is kept in the entry's data, so the
        // retranslate binding below can relabel each entry without the captured label.
        for (const QString &action : actions) {
            const QString label = accountActionLabel(action);
            QAction *entry = menu->addAction(t(label));
            entry->setData(action);
            // Each entry posts {"action": key} to /users/<id> through the same confirm-then-act
            // path, then reloads.
            QObject::connect(entry, &QAction::triggered, box,
                             [box, username, id, action, label, reload] {
                                 startConfirmThenAct(box, t(QStringLiteral("Are you sure?")),
                                                     username + QStringLiteral(": ") + t(label),
                                                     post(QStringLiteral("/users/") + segment(id),
                                                          {{QStringLiteral("action"), action}}),
                                                     reload, t(QStringLiteral("Done")));
                             });
        }
        // With no allowed actions the button is still shown but disabled.
        menuButton->setEnabled(!actions.isEmpty());
        // Relabels the accessible name and every menu entry on each language change, reading each
        // entry's key back from its data.
        retranslate::bind(menuButton, [menuButton, menu, username] {
            menuButton->setAccessibleName(t(QStringLiteral("Actions")) + QStringLiteral(": ") +
                                          username);
            for (QAction *entry : menu->actions()) {
                entry->setText(t(accountActionLabel(entry->data().toString())));
            }
        });
    }
    // The icon depends only on active, while the colour above also depends on locked.
    inner->addWidget(listRow(
        active ? QStringLiteral("person") : QStringLiteral("person_off"), color,
        [username, isMe] {
            return isMe ? username + QStringLiteral(" (") + t(QStringLiteral("you")) +
                              QStringLiteral(")")
                        : username;
        },
        [user] { return accountSubtitle(user); }, menuButton));
    return box;
}

} // namespace

// An empty pending list gives the empty view instead of an empty card list.
QWidget *approvalsView(const QJsonObject &reply, Reload reload)
{
    const QList<QJsonObject> pending = list(reply, QStringLiteral("pending"));
    if (pending.isEmpty()) {
        return emptyView(QStringLiteral("verified"),
                         QStringLiteral("Nobody is waiting for approval."));
    }
    QList<QWidget *> cards;
    for (const QJsonObject &member : pending) {
        cards.append(approvalCard(member, reload));
    }
    return cardList(cards);
}

QWidget *approvalsTab()
{
    // A fresh loader for the approvals path, with approvalsView as its builder.
    return new Loaded(QStringLiteral("/approvals"), &approvalsView);
}

// Unlike the approvals view, there is no empty case: a reply without users gives a card list with
// no cards.
QWidget *peopleView(const QJsonObject &reply, Reload reload)
{
    QList<QWidget *> cards;
    for (const QJsonObject &user : list(reply, QStringLiteral("users"))) {
        cards.append(accountCard(user, reload));
    }
    return cardList(cards);
}

// The first loader is created with m_query still empty, so the tab opens on usersPath("").
PeopleTab::PeopleTab(QWidget *parent) : QWidget(parent), m_search(new QLineEdit)
{
    setObjectName(QStringLiteral("admin-people"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    auto *top = new QWidget;
    auto *line = new QVBoxLayout(top);
    line->setContentsMargins(12, 12, 12, 0);
    m_search->setObjectName(QStringLiteral("admin-people-search"));
    // Search text is capped at 200 characters.
    m_search->setMaxLength(200);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(icons::icon(QStringLiteral("search"), hud::palette().muted),
                        QLineEdit::LeadingPosition);
    retranslate::bind(m_search, [this] {
        m_search->setPlaceholderText(t(QStringLiteral("Search by username")));
        m_search->setAccessibleName(t(QStringLiteral("Search by username")));
    });
    // Only Return starts a search; typing alone loads nothing.
    connect(m_search, &QLineEdit::returnPressed, this, [this] { search(m_search->text()); });
    line->addWidget(m_search);
    m_column->addWidget(top);
    m_loaded = new Loaded(usersPath(m_query), &peopleView);
    m_column->addWidget(m_loaded, 1);
}

// Rebuilds the loader for a new query. The check needs both an unchanged query and a live loader:
// m_loaded is a QPointer, so if the loader was deleted elsewhere, the same query builds a new one.
void PeopleTab::search(const QString &text)
{
    const QString query = text.trimmed();
    if (query == m_query && m_loaded) {
        return;
    }
    m_query = query;
    // Deleting a null pointer does nothing; the replacement is added at the end of the column with
    // stretch 1, below the search row.
    delete m_loaded;
    m_loaded = new Loaded(usersPath(m_query), &peopleView);
    m_column->addWidget(m_loaded, 1);
}

QWidget *peopleTab()
{
    return new PeopleTab;
}

} // namespace admin
