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

#include <QJsonArray>
#include <QLabel>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

namespace admin {

QString consoleTitle()
{
    return QStringLiteral("🛡️ ") + t(QStringLiteral("Admin control"));
}

QString dot()
{
    return QStringLiteral(" · ");
}

QString decimal(double number)
{
    if (!std::isfinite(number)) {
        return QStringLiteral("0");
    }
    // Checked before the cast: a larger value does not fit and would print hundreds of digits.
    if (std::fabs(number) >= 1e15) {
        return QString::number(number, 'g', 6);
    }
    if (number == std::floor(number)) {
        return QString::number(static_cast<qint64>(number));
    }
    return QString::number(number, 'f', 2);
}

QString inr(double amount)
{
    return QStringLiteral("₹") + decimal(amount);
}

QString shown(const QString &serverText)
{
    return clientio::shownText(readableText(serverText, 400));
}

QList<QJsonObject> list(const QJsonObject &reply, const QString &key)
{
    const QJsonValue value = reply.value(key);
    if (value.isUndefined() || value.isNull()) {
        return {};
    }
    if (!value.isArray()) {
        throw BadReply();
    }
    QList<QJsonObject> entries;
    for (const QJsonValue &entry : value.toArray()) {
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
    return QString::fromLatin1(QUrl::toPercentEncoding(idOrSlug));
}

QCoro::Task<bool> confirm(QWidget *from, QString title, QString body)
{
    co_return co_await dialogs::confirm(from, std::move(title), std::move(body));
}

QCoro::Task<> act(QWidget *from, Action action, std::function<void()> onDone, QString fallback)
{
    // The report belongs to the window, which outlives the tab that asked.
    QPointer<QWidget> tab = from;
    QPointer<QWidget> window = from ? hud::outerWindow(from) : nullptr;
    QString report;
    bool succeeded = false;
    try {
        const QJsonObject reply = co_await action();
        const QJsonValue message = reply.value(QStringLiteral("message"));
        report =
            message.isUndefined() || message.isNull() ? fallback : shown(reply::textForm(message));
        succeeded = true;
    } catch (const AdminError &error) {
        report = shown(error.message);
    }
    if (window) {
        showNotice(window, report);
    }
    if (succeeded && tab && onDone) {
        onDone();
    }
}

void startAct(QWidget *from, Action action, std::function<void()> onDone, QString fallback)
{
    QCoro::connect(act(from, std::move(action), std::move(onDone), std::move(fallback)), from,
                   [] {});
}

QCoro::Task<> confirmThenAct(QWidget *from, QString title, QString body, Action action,
                             std::function<void()> onDone, QString fallback)
{
    QPointer<QWidget> tab = from;
    const bool yes = co_await confirm(from, std::move(title), std::move(body));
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

Action post(QString path, QJsonObject body)
{
    return [path, body]() {
        return adminApi().post(path, body);
    };
}

} // namespace admin

namespace admin {
namespace {
CannedReplies &canned()
{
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
        if (const admin::CannedReplies &canned = admin::canned()) {
            if (std::optional<QJsonObject> got = canned(m_path)) {
                reply = std::move(*got);
                setReady();
                co_return;
            }
        }
        try {
            QJsonObject got = co_await adminApi().get(m_path);
            if (!self) {
                co_return;
            }
            reply = std::move(got);
            setReady();
        } catch (const AdminError &error) {
            if (self) {
                setFailed(readableText(error.message, 400));
            }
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
    m_state->reload();
}

Loaded::~Loaded() = default;

void Loaded::reload()
{
    m_state->reload();
}

void Loaded::render()
{
    if (m_state->status() != PageStatus::Ready) {
        return;
    }
    QWidget *content = nullptr;
    try {
        QPointer<Loaded> self = this;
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
}

#include "kit/empty_state.h"
#include "kit/hud_button.h"
#include "kit/icons.h"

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
    retranslate::bind(button, [button, english] { hud::setButtonText(button, t(english)); });
    return button;
}

QWidget *listRow(QWidget *leading, std::function<QString()> title,
                 std::function<QString()> subtitle, QWidget *trailing, int titleLines,
                 int subtitleLines)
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
        if (lines > 1) {
            // Longer texts are cut at the last line that fits.
            label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2);
        }
        return label;
    };
    texts->addWidget(wrapped(
        hud::liveLabel(HudText::SmallTitle, std::move(title), QStringLiteral("admin-row-title")),
        titleLines));
    texts->addWidget(wrapped(hud::liveLabel(HudText::BodySmall, std::move(subtitle),
                                            QStringLiteral("admin-row-subtitle")),
                             subtitleLines));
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
