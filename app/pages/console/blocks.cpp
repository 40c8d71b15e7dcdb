/*
 * Building blocks shared by the admin console tabs: text and number formatting, reading lists out
 * of JSON replies, titled sections and list rows, and the confirm-then-act routine that runs an
 * admin request and reports the outcome in the window. Loaded wraps one GET in a PageState. Its
 * State reads the path, or a canned reply, and render hands that reply to the tab's builder and
 * shows the result through a LoaderView. A reload first records the scroll position and the
 * last-focused control, then restores them once the rebuilt content is laid out. A 401 from any
 * read or action is passed to the shared SessionWatch.
 */
#include "pages/console/blocks.h"

#include "kit/accessibility.h"
#include "kit/dialogs.h"
#include "kit/labels.h"
#include "kit/loader_view.h"
#include "kit/notice_host.h"
#include "kit/page_scroll.h"
#include "kit/page_state.h"
#include "kit/retranslate.h"
#include "kit/theme.h"
#include "platform/i18n.h"
#include "platform/readable_text.h"
#include "platform/reply_reader.h"
#include "services/admin_api.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

namespace admin {

QString consoleTitle()
{
    return QStringLiteral("🛡️ ") + t(QStringLiteral("Admin control"));
}

QString partSeparator()
{
    return QStringLiteral(" · ");
}

QColor stateRed()
{
    return QColor(0xFF, 0x4D, 0x6D);
}

QColor stateGreen()
{
    return QColor(0x2B, 0xF0, 0xA0);
}

QColor stateAmber()
{
    return QColor(0xFF, 0xB2, 0x3F);
}

// Parts are kept untrimmed; blank ones are only tested for. {"a", " ", "b"} gives "a · b".
QString joinedParts(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.trimmed().isEmpty()) {
            kept.append(part);
        }
    }
    return kept.join(partSeparator());
}

QString countedNoun(qint64 count, const QString &one, const QString &many)
{
    // Only exactly 1 takes the singular: countedNoun(0, ...) gives "0 reports".
    return QString::number(count) + QStringLiteral(" ") + (count == 1 ? one : many);
}

QString decimal(double number)
{
    if (!std::isfinite(number)) {
        return QStringLiteral("0");
    }
    // Checked before the cast: a larger value does not fit and would print hundreds of digits.
    if (std::fabs(number) >= 1e15) {
        // Six significant digits with an exponent: 2e15 gives "2e+15".
        return QString::number(number, 'g', 6);
    }
    // A whole value prints without decimals: 12.0 gives "12", while 12.5 gives "12.50" below.
    if (number == std::floor(number)) {
        return QString::number(static_cast<qint64>(number));
    }
    return QString::number(number, 'f', 2);
}

QString inr(double amount)
{
    return QStringLiteral("₹") + decimal(amount);
}

QString translatedServerText(const QString &serverText)
{
    return clientio::shownText(readableText(serverText, 400));
}

QList<QJsonObject> objectsOf(const QJsonObject &reply, const QString &key)
{
    const QJsonValue value = reply.value(key);
    if (value.isUndefined() || value.isNull()) {
        return {};
    }
    // Any other non-array value, even an object, throws. When a builder calls this, Loaded::render
    // catches it as a std::exception and shows the failed state.
    if (!value.isArray()) {
        throw BadReply();
    }
    QList<QJsonObject> entries;
    for (const auto &entry : value.toArray()) {
        // Non-object entries are dropped silently, so the result can be shorter than the array.
        if (entry.isObject()) {
            entries.append(entry.toObject());
        }
    }
    return entries;
}

QWidget *section(std::function<QString()> title, const QList<QWidget *> &children)
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    QLabel *heading = hud::liveLabel(HudText::MediumTitle, std::move(title),
                                     QStringLiteral("admin-section-title"));
    accessibility::markHeading(heading);
    column->addWidget(heading);
    column->addSpacing(8);
    for (QWidget *child : children) {
        column->addWidget(child);
    }
    return block;
}

QString segment(const QString &idOrSlug)
{
    // Only unreserved characters stay as they are: "a/b" becomes "a%2Fb".
    return QString::fromLatin1(QUrl::toPercentEncoding(idOrSlug));
}

QCoro::Task<bool> confirm(QWidget *from, QString title, QString body)
{
    // Every question of the console is about live accounts, stores or money: it opens on
    // "Cancel", so that one Enter never confirms.
    co_return co_await dialogs::confirm(from, std::move(title), std::move(body), &t,
                                        QStringLiteral("Yes, do it"), QStringLiteral("Cancel"),
                                        dialogs::Focus::No);
}

QCoro::Task<> act(QWidget *from, Action action, std::function<void()> onDone, QString fallback)
{
    // The report belongs to the window, which outlives the tab that asked.
    QPointer<QWidget> tab = from;
    // Resolved before any await, while from is still known to be alive.
    QPointer<QWidget> window = from ? hud::outerWindow(from) : nullptr;
    QString report;
    bool succeeded = false;
    try {
        const QJsonObject reply = co_await action();
        const QJsonValue message = reply.value(QStringLiteral("message"));
        report = message.isUndefined() || message.isNull()
                     ? fallback
                     : translatedServerText(reply::textForm(message));
        succeeded = true;
    } catch (const AdminError &error) {
        report = translatedServerText(error.message);
        noteRefusal(error);
    }
    if (window) {
        showNotice(window, report);
    }
    // The notice needs only the window, but onDone needs the tab: a tab closed meanwhile still
    // gets its report shown.
    if (succeeded && tab && onDone) {
        onDone();
    }
}

void startAct(QWidget *from, Action action, std::function<void()> onDone, QString fallback)
{
    // The task is handed to QCoro::connect with an empty continuation bound to from, so a button
    // handler can start it without awaiting.
    QCoro::connect(act(from, std::move(action), std::move(onDone), std::move(fallback)), from,
                   [] {});
}

QCoro::Task<> confirmThenAct(QWidget *from, QString title, QString body, Action action,
                             std::function<void()> onDone, QString fallback)
{
    QPointer<QWidget> tab = from;
    const bool yes = co_await confirm(from, std::move(title), std::move(body));
    // Stops on "no", or when the tab closed while the dialog was open.
    if (!yes || !tab) {
        co_return;
    }
    co_await act(tab, std::move(action), std::move(onDone), std::move(fallback));
}

void startConfirmThenAct(QWidget *from, QString title, QString body, Action action,
                         std::function<void()> onDone, QString fallback)
{
    QCoro::connect(confirmThenAct(from, std::move(title), std::move(body), std::move(action),
                                  std::move(onDone), std::move(fallback)),
                   from, [] {});
}

QWidget *scrolled(QWidget *content)
{
    // A list view scrolls itself, and only so does it paint just the rows in view.
    if (qobject_cast<QAbstractScrollArea *>(content)) {
        return content;
    }
    // Sized like a page's body: a reflowing grid does not scroll on into empty space.
    content->setAutoFillBackground(false);
    auto *scroll = new PageScroll(content);
    scroll->setObjectName(QStringLiteral("admin-loaded-scroll"));
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

Action post(const QString &path, const QJsonObject &body)
{
    return [path, body]() {
        // Path and body are captured by value, so the action can run again later; each call starts
        // a new request.
        return adminApi().post(path, body);
    };
}

} // namespace admin

namespace admin {

SessionWatch &sessionWatch()
{
    // Function-local static: one watch for the whole program, built on first use.
    static SessionWatch watch;
    return watch;
}

void noteRefusal(const AdminError &error)
{
    // Only 401 signals the watch; other status codes reach the person only through the report.
    if (error.statusCode == 401) {
        emit sessionWatch().refused();
    }
}

namespace {
CannedReplies &canned()
{
    // Empty by default, so every read goes to the server.
    static CannedReplies replies;
    return replies;
}
} // namespace

void setCannedReplies(CannedReplies replies)
{
    canned() = std::move(replies);
}
} // namespace admin

// The read behind a Loaded: one GET, its reply kept for the builder.
class Loaded::State final : public PageState
{
public:
    State(QString path, QObject *parent) : PageState(parent), m_path(std::move(path)) {}

    QJsonObject reply;

protected:
    QCoro::Task<> load() override
    {
        QPointer<State> self = this;
        // A canned function that returns nullopt for this path also falls through to the real GET.
        if (const admin::CannedReplies &canned = admin::canned()) {
            if (std::optional<QJsonObject> got = canned(m_path)) {
                reply = std::move(*got);
                setReady();
                co_return;
            }
        }
        try {
            QJsonObject got = co_await adminApi().get(m_path);
            // The Loaded that owns this State may be destroyed during the await.
            if (!self) {
                co_return;
            }
            reply = std::move(got);
            setReady();
        } catch (const AdminError &error) {
            if (self) {
                setFailed(readableText(error.message, 400));
            }
            // Called even when the state is gone, since the session watch outlives it.
            admin::noteRefusal(error);
        }
    }

private:
    QString m_path;
};

Loaded::Loaded(QString path, Builder builder, QWidget *parent)
    : QWidget(parent), m_path(std::move(path)), m_builder(std::move(builder)),
      m_state(new State(m_path, this))
{
    setObjectName(QStringLiteral("admin-loaded"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_loader = new LoaderView(m_state, nullptr, nullptr, &clientio::shownText);
    column->addWidget(m_loader);
    connect(m_state, &PageState::changed, this, &Loaded::render);
    // Records the last widget inside the current content to take focus. placeNow reads it, because
    // a confirmation dialog holds the focus when reload is asked.
    m_focusWatch =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            QWidget *content = m_loader->content();
            if (now && content && (now == content || content->isAncestorOf(now))) {
                m_lastFocus = now;
            }
        });
    m_state->reload();
}

Loaded::~Loaded()
{
    // QWidget's own destructor still moves the focus: by then this is no Loaded any more.
    disconnect(m_focusWatch);
}

void Loaded::reload()
{
    // Captured before the read starts, while the old content is still shown; render consumes it.
    m_place = placeNow();
    m_state->reload();
}

Loaded::Place Loaded::placeNow() const
{
    Place place;
    QWidget *content = m_loader->content();
    if (!content) {
        return place;
    }
    if (auto *scroll = qobject_cast<QAbstractScrollArea *>(content)) {
        place.scroll = scroll->verticalScrollBar()->value();
    }
    // The control last focused in the content: a question asked before the action has the
    // focus meanwhile.
    QWidget *focused = m_lastFocus;
    if (focused && (focused == content || content->isAncestorOf(focused))) {
        place.focusName = focused->objectName();
        // The index tells apart widgets with the same object name: focus on the third
        // "admin-row-menu" gives 2. The content itself is 0.
        place.focusIndex = focused == content
                               ? 0
                               : content->findChildren<QWidget *>(place.focusName).indexOf(focused);
        if (auto *list = qobject_cast<QAbstractItemView *>(focused)) {
            place.row = list->currentIndex().row();
        }
    }
    return place;
}

void Loaded::restore(const Place &place)
{
    QWidget *content = m_loader->content();
    if (!content) {
        return;
    }
    if (auto *scroll = qobject_cast<QAbstractScrollArea *>(content)) {
        scroll->verticalScrollBar()->setValue(place.scroll);
    }
    // -1 means nothing inside the content had the focus.
    if (place.focusIndex < 0) {
        return;
    }
    QList<QWidget *> named = content->findChildren<QWidget *>(place.focusName);
    // The content itself goes first, so it is index 0, as in placeNow.
    if (content->objectName() == place.focusName) {
        named.prepend(content);
    }
    if (named.isEmpty()) {
        return;
    }
    // The control that took its place when the one before went (its row was removed).
    QWidget *target = named.at(std::min(place.focusIndex, named.size() - 1));
    if (auto *list = qobject_cast<QAbstractItemView *>(target); list && place.row >= 0) {
        const int rows = list->model()->rowCount();
        if (rows > 0) {
            // The row is clamped the same way: row 9 in a 4-row list selects row 3.
            list->setCurrentIndex(list->model()->index(std::min(place.row, rows - 1), 0));
        }
    }
    target->setFocus(Qt::OtherFocusReason);
}

void Loaded::render()
{
    // Loading and failed statuses leave the loader's own view in place.
    if (m_state->status() != PageStatus::Ready) {
        return;
    }
    QWidget *content = nullptr;
    try {
        QPointer<Loaded> self = this;
        // The reload callback holds a QPointer, so content that outlives this Loaded cannot call
        // into it.
        content = m_builder(m_state->reply, [self] {
            if (self) {
                self->reload();
            }
        });
    } catch (const std::exception &) {
        content = nullptr;
    }
    if (!content) {
        m_state->setFailed(PageState::genericError());
        return;
    }
    m_loader->setContent(admin::scrolled(content));
    // std::exchange clears the place, so only the render right after a reload restores; later
    // renders leave the focus alone.
    if (const std::optional<Place> place = std::exchange(m_place, std::nullopt)) {
        // Once the new content is laid out, so that its scroll range is whole.
        QTimer::singleShot(0, this, [this, where = *place] { restore(where); });
    }
}

#include "kit/empty_state.h"
#include "kit/hud_button.h"
#include "kit/icons.h"
#include "kit/labels.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace admin {

QLabel *smallText(const QString &english, const QString &name)
{
    return hud::liveLabel(
        HudText::BodySmall, [english] { return t(english); }, name);
}

QString counted(const QString &emoji, const QString &english, qsizetype count)
{
    return emoji + t(english) + QStringLiteral(" (") + QString::number(count) + QStringLiteral(")");
}

HudButton *liveButton(HudButton *button, const QString &english)
{
    // retranslate::bind runs the lambda again on each language change; the English key stays
    // captured.
    retranslate::bind(button, [button, english] { hud::setButtonText(button, t(english)); });
    return button;
}

QWidget *listRow(QWidget *leading, std::function<QString()> title,
                 std::function<QString()> subtitle, QWidget *trailing, int titleLines,
                 int subtitleLines, bool subtitleWarns)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("admin-row"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(12);
    if (leading) {
        line->addWidget(leading, 0, Qt::AlignVCenter);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    const auto wrapped = [](QLabel *label, int lines) {
        // A longer text ends its last line with "…".
        static_cast<WrappedLabel *>(label)->setMaxLines(lines);
        return label;
    };
    texts->addWidget(wrapped(
        hud::liveLabel(HudText::SmallTitle, std::move(title), QStringLiteral("admin-row-title")),
        titleLines));
    QLabel *below = hud::liveLabel(HudText::BodySmall, std::move(subtitle),
                                   QStringLiteral("admin-row-subtitle"));
    if (subtitleWarns) {
        hud::setErrorColor(below);
    }
    texts->addWidget(wrapped(below, subtitleLines));
    line->addLayout(texts, 1);
    if (trailing) {
        line->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    return row;
}

QToolButton *menuButton(const QString &about, const QList<MenuEntry> &entries)
{
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("admin-row-menu"));
    button->setIcon(icons::icon(QStringLiteral("more_vert"), hud::palette().text));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setFocusPolicy(Qt::StrongFocus);
    auto *menu = new QMenu(button);
    for (const MenuEntry &entry : entries) {
        QAction *action = menu->addAction(t(entry.label));
        // The English label is kept in the action's data, so the retranslate lambda can look it up
        // again after the text has been replaced.
        action->setData(entry.label);
        QObject::connect(action, &QAction::triggered, button, entry.chosen);
    }
    button->setMenu(menu);
    retranslate::bind(button, [button, menu, about] {
        button->setAccessibleName(t(QStringLiteral("Actions")) + QStringLiteral(": ") + about);
        button->setToolTip(t(QStringLiteral("Actions")));
        for (QAction *action : menu->actions()) {
            action->setText(t(action->data().toString()));
        }
    });
    return button;
}

QWidget *cardList(const QList<QWidget *> &cards, int spacing, const QString &name)
{
    auto *list = new QWidget;
    list->setObjectName(name);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(spacing);
    for (QWidget *entry : cards) {
        column->addWidget(entry);
    }
    // The trailing stretch keeps the cards packed at the top when the list is shorter than its
    // area.
    column->addStretch(1);
    return list;
}

QWidget *emptyView(const QString &icon, const QString &english)
{
    auto *empty = new EmptyState(icon, t(english));
    empty->setObjectName(QStringLiteral("admin-empty"));
    retranslate::bind(empty, [empty, english] { empty->messageView()->setText(t(english)); });
    empty->setMinimumHeight(240);
    return empty;
}

} // namespace admin
