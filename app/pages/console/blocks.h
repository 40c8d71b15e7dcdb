#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class AdminError;
class LoaderView;
class QVBoxLayout;

// The pieces every console tab is made of: a loader over one admin read, the list reader,
// titled sections, the confirmation and the action routine, and the rupee formatter.
namespace admin {

// The console's page title, in the language.
QString consoleTitle();

// The console's state colours, the same on either brightness: red for what is locked,
// suspended, failed or reported and for the buttons that reject, stop or take away; green for
// what is active or paid; amber for work waiting for the owner and for what is unpaid.
QColor stateRed();
QColor stateGreen();
QColor stateAmber();

// The separator between the pieces of a row's line.
QString partSeparator();
// The pieces joined with the separator, the empty ones left out (no " ·  · ").
QString joinedParts(const QStringList &parts);
// A count and its noun, the noun given in the language for one and for more: "1 report",
// "2 reports".
QString countedNoun(qint64 count, const QString &one, const QString &many);

// A number as the console writes amounts and percentages: no decimals when it is whole,
// exactly two (rounded) otherwise, never a grouping separator. Beyond what any amount reaches
// (10^15) it is written short with an exponent; what is no number is 0.
QString decimal(double number);

// "₹" and the amount written by `decimal`.
QString inr(double amount);

// A server text as the console shows it: made readable, then looked up through `t` (a status
// text keeps its number).
QString translatedServerText(const QString &serverText);

// A read whose reply does not have the shape a tab needs; the loader shows its error view.
class BadReply final : public std::exception
{
public:
    const char *what() const noexcept override { return "unexpected reply"; }
};

// The objects of the list `key`: none when absent or null; entries that are not objects are
// skipped. Throws BadReply when the value is something else than a list.
QList<QJsonObject> objectsOf(const QJsonObject &reply, const QString &key);

// A titled block: the title (re-read on a language change) in the medium title style, 8 points
// of space, the children one under the other, and 16 points below.
QWidget *section(std::function<QString()> title, const QList<QWidget *> &children);

// The path segment of an id or slug: percent-encoded, so "/" and "?" stay inside it.
QString segment(const QString &idOrSlug);

// The awaitable question of a tab action: true only for "Yes, do it"; it opens with the focus
// on "Cancel".
QCoro::Task<bool> confirm(QWidget *from, QString title, QString body);

using Action = std::function<QCoro::Task<QJsonObject>()>;

// Runs one action and reports it at the foot of the window: the reply's "message" when it has
// one, else `fallback` (already translated); then `onDone`, unless `from` went away meanwhile.
// A refused action reports the server's text and does not call `onDone`.
QCoro::Task<> act(QWidget *from, Action action, std::function<void()> onDone, QString fallback);

// The same, started from a button press (nothing awaits it).
void startAct(QWidget *from, Action action, std::function<void()> onDone, QString fallback);

// Asks first; on "yes", while `from` is still shown, acts.
QCoro::Task<> confirmThenAct(QWidget *from, QString title, QString body, Action action,
                             std::function<void()> onDone, QString fallback);

// The same, started from a button press (nothing awaits it).
void startConfirmThenAct(QWidget *from, QString title, QString body, Action action,
                         std::function<void()> onDone, QString fallback);

// A tab's content as the loader shows it: in a vertical scroll area, unless it scrolls itself.
QWidget *scrolled(QWidget *content);

// A POST action below "/api/v1/admin".
Action post(const QString &path, const QJsonObject &body);

} // namespace admin

namespace admin {
// Replies the console shows instead of reading the server, by path (the gallery's offline
// pictures and the accessibility walk of a signed-in console). None (the default) reads.
using CannedReplies = std::function<std::optional<QJsonObject>(const QString &path)>;
void setCannedReplies(CannedReplies replies);
} // namespace admin

namespace admin {
// Tells the console that the server refused its session (a restarted server forgets it): the
// console then signs out and shows its sign-in, as no read or action can work any more.
class SessionWatch final : public QObject
{
    Q_OBJECT
signals:
    void refused();
};
SessionWatch &sessionWatch();
// Tells the watch when `error` is the server refusing the session.
void noteRefusal(const AdminError &error);
} // namespace admin

// One admin read shown through the kit's loader: a spinner while it runs, the error view with
// "Try again" when it fails, and the tab's content built from the reply when it arrives. The
// reload button, F5 and "Try again" read again; every read builds the content anew.
class Loaded final : public QWidget
{
    Q_OBJECT
public:
    using Builder =
        std::function<QWidget *(const QJsonObject &reply, const std::function<void()> &reload)>;

    Loaded(QString path, Builder builder, QWidget *parent = nullptr);
    ~Loaded() override;

    QString path() const { return m_path; }
    LoaderView *loader() const { return m_loader; }
    // Reads again; the content built from the new reply keeps the scroll position and the
    // focused control of the one before, so an action leaves the person where they were.
    void reload();

private:
    class State;
    // Where the person is in the content: how far it is scrolled and which control (by its
    // name and its place among those of that name, and the current row of a list) has the
    // focus.
    struct Place
    {
        int scroll = 0;
        QString focusName;
        qsizetype focusIndex = -1;
        int row = -1;
    };
    Place placeNow() const;
    void restore(const Place &place);
    void render();

    QString m_path;
    Builder m_builder;
    State *m_state;
    LoaderView *m_loader;
    QMetaObject::Connection m_focusWatch;
    bool m_built = false;
    std::optional<Place> m_place;
    QPointer<QWidget> m_lastFocus;
};

class HudButton;
class QFrame;
class QLabel;
class QToolButton;

namespace admin {

// A small text from its English key (wrapped, as every kit label), looked up again on every
// language change; `name` is its object name.
QLabel *smallText(const QString &english, const QString &name = {});

// A title with a count: the emoji, the English title in the language and " (" count ")".
QString counted(const QString &emoji, const QString &english, qsizetype count);

// The button, its English label looked up again on every language change.
HudButton *liveButton(HudButton *button, const QString &english);

// A compact row: a leading view (an icon label, or stars), the title over the subtitle (both
// re-read on a language change; each wraps up to its number of lines, the last one cut with
// "…") and an optional trailing view. A subtitle that warns is in the error colour.
QWidget *listRow(QWidget *leading, std::function<QString()> title,
                 std::function<QString()> subtitle, QWidget *trailing = nullptr, int titleLines = 1,
                 int subtitleLines = 1, bool subtitleWarns = false);

// One entry of a row's menu: its English label and what choosing it does.
struct MenuEntry
{
    QString label;
    std::function<void()> chosen;
};

// The menu button at the end of a row, named "Actions: " + `about` in the language.
QToolButton *menuButton(const QString &about, const QList<MenuEntry> &entries);

// The placeholder of an empty list: an icon over an English message.
QWidget *emptyView(const QString &icon, const QString &english);

// The list of a tab: the cards (or sections) one under the other, `spacing` apart, with 12
// points of padding; the view is named `name`.
QWidget *cardList(const QList<QWidget *> &cards, int spacing = 8,
                  const QString &name = QStringLiteral("admin-list"));

} // namespace admin
