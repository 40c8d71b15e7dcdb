/*
 * Builds two tabs: the queue of members waiting for approval, and a searchable list of accounts.
 * approvalsView makes one card per pending member, each with Approve, Approve-with-trial and
 * Reject buttons. Every button posts to "/approvals/<id>" through startConfirmThenAct and passes
 * along the page's reload. In the people list, accountLook decides how each row looks, and acting
 * on a row opens openAccountMenu. SearchTab owns the search field. On each new query it throws
 * away its Loaded child and asks its factory for a new one. PeopleTab's factory builds the users
 * path from the query and hands the query on to peopleView.
 */
#include "kit/field_buttons.h"
#include "kit/flow_layout.h"
#include "kit/hud_button.h"
#include "kit/icons.h"
#include "kit/kit_text.h"
#include "kit/labels.h"
#include "kit/palette.h"
#include "kit/retranslate.h"
#include "kit/theme.h"
#include "pages/console/blocks.h"
#include "pages/console/rows.h"
#include "pages/console/rules.h"
#include "pages/console/tabs.h"
#include "platform/i18n.h"
#include "platform/reply_reader.h"

#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace admin {

namespace {

// One pending member's card. The name falls back to the username when it is empty, so the title
// line is never blank.
QWidget *approvalCard(const QJsonObject &member, const Reload &reload)
{
    QFrame *box = hud::cardFrame(QStringLiteral("admin-approval"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    const QString id = textOf(member, QStringLiteral("id"));
    const QString username = textOf(member, QStringLiteral("username"));
    QString name = textOf(member, QStringLiteral("name"));
    if (name.isEmpty()) {
        name = username;
    }
    column->addWidget(hud::liveLabel(
        HudText::SmallTitle, [name] { return name; }, QStringLiteral("admin-approval-name")));
    const QString email = textOf(member, QStringLiteral("email"));
    const QString created = textOf(member, QStringLiteral("created"));
    column->addWidget(hud::liveLabel(
        HudText::BodySmall,
        [username, email, created] {
            return username + partSeparator() + email + partSeparator() +
                   t(QStringLiteral("asked on")) + QStringLiteral(" ") + created;
        },
        QStringLiteral("admin-approval-line")));
    column->addSpacing(8);
    auto *buttons = new QWidget;
    auto *flow = new FlowLayout(buttons, 8, 8);
    // segment() is applied to the id before it goes into the path. All three buttons post to this
    // same path and differ only in the body.
    const QString path = QStringLiteral("/approvals/") + segment(id);

    auto *approve = liveButton(hud::filledButton(QString(), QStringLiteral("check")),
                               QStringLiteral("Approve"));
    approve->setObjectName(QStringLiteral("admin-approve"));
    // box is the connection's context object, so Qt drops the connection when the card is
    // destroyed, for example when a reload rebuilds the list.
    QObject::connect(approve, &QPushButton::clicked, box, [box, username, path, reload] {
        startConfirmThenAct(box, t(QStringLiteral("Approve this member?")),
                            username + QStringLiteral(" — ") +
                                t(QStringLiteral("an activation link is emailed to them.")),
                            post(path, {{QStringLiteral("decision"), QStringLiteral("approve")}}),
                            reload, t(QStringLiteral("Approved")));
    });
    auto *trial =
        liveButton(hud::outlinedButton(QString()), QStringLiteral("Approve + 30 days free"));
    trial->setObjectName(QStringLiteral("admin-approve-trial"));
    QObject::connect(trial, &QPushButton::clicked, box, [box, name, path, reload] {
        // The question names the member: several cards carry the same button.
        startConfirmThenAct(box, t(QStringLiteral("Approve %1 with a free trial?")).arg(name),
                            t(QStringLiteral("30 days free, then the normal plan.")),
                            post(path, {{QStringLiteral("decision"), QStringLiteral("approve")},
                                        {QStringLiteral("beta_days"), 30}}),
                            reload, t(QStringLiteral("Approved")));
    });
    auto *reject = liveButton(hud::textButton(QString()), QStringLiteral("Reject"));
    reject->setObjectName(QStringLiteral("admin-reject"));
    // Colours the reject text with the current stateRed value, which is read once when the card is
    // built.
    reject->setStyleSheet(QStringLiteral("color: %1;").arg(stateRed().name()));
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

// The menu of one account at `at`: its actions, each asked about first.
void openAccountMenu(QWidget *from, const QJsonObject &user, QPoint at, const Reload &reload)
{
    const QString username = textOf(user, QStringLiteral("username"));
    const QString path = QStringLiteral("/users/") + segment(textOf(user, QStringLiteral("id")));
    auto *menu = new QMenu(from);
    menu->setObjectName(QStringLiteral("admin-account-menu"));
    // With WA_DeleteOnClose the menu deletes itself once it is closed. Without it, every
    // right-click would leave a hidden QMenu parented to from.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(t(QStringLiteral("Actions")) + QStringLiteral(": ") + username);
    for (const QString &action : accountActions(user)) {
        const QString label = accountActionLabel(action);
        QAction *entry = menu->addAction(t(label));
        // The action id is stored on the entry, while the visible text is the translated label
        // from accountActionLabel.
        entry->setData(action);
        QObject::connect(entry, &QAction::triggered, from,
                         [from, username, path, action, label, reload] {
                             startConfirmThenAct(from, t(QStringLiteral("Are you sure?")),
                                                 username + QStringLiteral(": ") + t(label),
                                                 post(path, {{QStringLiteral("action"), action}}),
                                                 reload, t(QStringLiteral("Done")));
                         });
    }
    // popup() does not block; the chosen entry's triggered signal runs the lambda above.
    menu->popup(at);
}

} // namespace

RowLook accountLook(const QJsonObject &user)
{
    const bool active = reply::isTrue(user.value(QStringLiteral("active")));
    const bool locked = reply::isTrue(user.value(QStringLiteral("locked")));
    const bool isMe = reply::isTrue(user.value(QStringLiteral("is_me")));
    const QString username = textOf(user, QStringLiteral("username"));
    RowLook look;
    look.icon = active ? QStringLiteral("person") : QStringLiteral("person_off");
    // A lock wins over the active state. A locked but active account shows red, an active one
    // shows green, and an inactive one uses the plain text colour.
    look.iconColor = locked ? stateRed() : active ? stateGreen() : hud::palette().text;
    look.title =
        isMe ? username + QStringLiteral(" (") + t(QStringLiteral("you")) + QStringLiteral(")")
             : username;
    look.subtitle = accountSubtitle(user);
    // No menu on the owner's own row.
    if (!isMe) {
        look.end = RowLook::End::Menu;
        // A row whose user has no available actions still shows the menu end, but marked unusable.
        look.usable = !accountActions(user).isEmpty();
    }
    return look;
}

QWidget *approvalsView(const QJsonObject &reply, const Reload &reload)
{
    const QList<QJsonObject> pending = objectsOf(reply, QStringLiteral("pending"));
    // An empty or missing "pending" list shows a message instead of an empty card list.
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
    return new Loaded(QStringLiteral("/approvals"), &approvalsView);
}

QWidget *peopleView(const QJsonObject &reply, const Reload &reload, const QString &query)
{
    const QList<QJsonObject> users = objectsOf(reply, QStringLiteral("users"));
    // A search that finds no one says so; the list before any search is simply empty.
    if (users.isEmpty() && !query.isEmpty()) {
        return emptyView(QStringLiteral("search"), QStringLiteral("No account found."));
    }
    // Every user, including the owner, becomes a row; accountLook is what leaves the owner's row
    // without a menu.
    auto *view = new RowList(QStringLiteral("admin-people-list"), users, &accountLook, {},
                             QStringLiteral("People"));
    // The row's click point is passed through so the menu pops up where the row was acted on.
    view->setAct([view, reload](const QJsonObject &user, QPoint at) {
        openAccountMenu(view, user, at, reload);
    });
    return view;
}

SearchTab::SearchTab(const QString &name, const QString &hint, MakeLoader make, QWidget *parent)
    : QWidget(parent), m_make(std::move(make)), m_search(new QLineEdit)
{
    setObjectName(name);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    auto *top = new QWidget;
    auto *line = new QVBoxLayout(top);
    line->setContentsMargins(12, 12, 12, 0);
    m_search->setObjectName(name + QStringLiteral("-search"));
    // Caps the query at 200 characters before it is trimmed and put into a path.
    m_search->setMaxLength(200);
    hud::addFieldIcon(m_search, QStringLiteral("search"));
    retranslate::bind(m_search, [this, hint] {
        m_search->setPlaceholderText(t(hint));
        m_search->setAccessibleName(t(hint));
    });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { search(m_search->text()); });
    line->addWidget(m_search);
    m_column->addWidget(top);
    // Builds the first loader with the empty query, so the tab lists its default page before any
    // search.
    makeLoader();
}

void SearchTab::search(const QString &text)
{
    // Trimming makes "  bob " and "bob" the same query. Pressing Enter again on an unchanged query
    // does nothing while a loader exists.
    const QString query = text.trimmed();
    if (query == m_query && m_loaded) {
        return;
    }
    m_query = query;
    // The old loader is deleted before a new one is created, so only one Loaded sits under the
    // search field at a time.
    delete m_loaded;
    makeLoader();
}

void SearchTab::makeLoader()
{
    m_loaded = m_make(m_query);
    // A stretch of 1 gives the loader all the height left below the search field.
    m_column->addWidget(m_loaded, 1);
}

PeopleTab::PeopleTab(QWidget *parent)
    : SearchTab(
          QStringLiteral("admin-people"), QStringLiteral("Search by username"),
          [](const QString &query) {
              return new Loaded(usersPath(query),
                                [query](const QJsonObject &reply, const Reload &reload) {
                                    return peopleView(reply, reload, query);
                                });
          },
          parent)
{
}

QWidget *peopleTab()
{
    return new PeopleTab;
}

} // namespace admin
