#pragma once

#include "kit/kit_text.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QDialog;
class QWidget;

// Modal dialogs that a page awaits: real QDialogs in the look, over the window around `from`
// (looking through the zoom view), usable with the keyboard: Enter accepts, Escape dismisses.
// Titles and texts are shown as given (callers pass them translated); the kit's own button
// labels go through `text`. Dismissing a dialog in any way counts as "no" or as no answer.
namespace dialogs {

// Waits for an open dialog to finish: true when it was accepted. A dialog deleted meanwhile
// (its window closed) counts as dismissed, so the awaiting page never waits for ever.
QCoro::Task<bool> finished(QDialog *dialog);

// Which button a dialog opens with the focus on, the one Enter presses.
enum class Focus { Yes, No };

// Two buttons: `no` (a text button) and `yes` (the filled button). `focus` No opens it on `no`
// for an action that cannot be undone, so that one Enter does not confirm it.
QCoro::Task<bool> confirm(QWidget *from, QString title, QString body, KitText text = &t,
                          QString yes = QStringLiteral("Yes, do it"),
                          QString no = QStringLiteral("Cancel"), Focus focus = Focus::Yes);

// A one-line field under `label`, filled with `initial`; gives the text as typed.
QCoro::Task<std::optional<QString>> askText(QWidget *from, QString title, QString label,
                                            QString initial = {}, KitText text = &t);

// A note of a few lines: a multi-line field (Enter starts a new line, Ctrl+Enter answers `yes`)
// showing up to three lines, with `hint` shown while it is empty; gives the text as typed.
QCoro::Task<std::optional<QString>> askLines(QWidget *from, QString title, QString hint,
                                             KitText text = &t,
                                             QString yes = QStringLiteral("Yes, do it"),
                                             QString no = QStringLiteral("Back"));

// One field of askFields: its key, its label as shown and the keyboard it wants (a phone
// number's digits, an e-mail address).
struct Field
{
    QString key;
    QString label;
    Qt::InputMethodHints hints = Qt::ImhNone;
};

// One-line fields under their labels, empty at first, in Tab order; `yes` and `no` are the
// buttons' English keys; `scale` is the text size of the page that asks (elder mode's larger
// text). Gives every field's text by key, as typed, when `yes` closed it.
QCoro::Task<std::optional<QMap<QString, QString>>> askFields(QWidget *from, QString title,
                                                             QList<Field> fields, KitText text = &t,
                                                             QString yes = QStringLiteral("Save"),
                                                             QString no = QStringLiteral("Cancel"),
                                                             qreal scale = 1.0);

// The caller's own content (a form that keeps its values itself) in a scrolling area over a
// text button `no` and the filled default button `yes` (English keys); true when `yes` closed it.
// The dialog's objectName is "dialog-" + the content's. The content goes with the dialog: the
// caller reads it as soon as the answer comes, before the event loop turns again. With a
// `check`, `yes` closes it only when the check finds nothing wrong; otherwise the dialog stays
// open, everything typed kept, and shows what the check said (already translated) above its
// buttons.
using Check = std::function<std::optional<QString>()>;
QCoro::Task<bool> askWith(QWidget *from, QString title, QWidget *content, KitText text = &t,
                          QString yes = QStringLiteral("Save"),
                          QString no = QStringLiteral("Cancel"), Check check = {});

// A calendar within first…last (both included), starting at `initial` moved into them.
QCoro::Task<std::optional<QDate>> pickDate(QWidget *from, QString title, QDate initial, QDate first,
                                           QDate last, KitText text = &t);

// `date` moved into first…last; an invalid date gives `first`.
QDate clampDate(QDate date, QDate first, QDate last);

// ---- test seam: the next dialogs are answered as a person would, without a native click.

struct Answer
{
    enum class Kind { Accept, Dismiss, Text, Date, Fields };
    Kind kind = Kind::Dismiss;
    QString text;
    QDate date;
    QMap<QString, QString> fields;

    static Answer yes() { return {Kind::Accept, {}, {}}; } // OK with what the dialog shows
    static Answer no() { return {Kind::Dismiss, {}, {}}; } // Cancel / Escape
    static Answer typed(const QString &text) { return {Kind::Text, text, {}}; }
    static Answer picked(QDate date) { return {Kind::Date, {}, date}; } // clicked in the calendar
    // askFields: these fields typed (by key), then the yes button pressed.
    static Answer filled(const QMap<QString, QString> &fields)
    {
        return {Kind::Fields, {}, {}, fields};
    }
};

// Queues an answer for the next dialog that opens; answers are used in order.
void answerNextForTest(const Answer &answer);
// Forgets queued answers.
void resetForTest();
int pendingAnswersForTest();

// What the last dialog showed.
struct Shown
{
    QString kind; // "confirm", "askText", "askLines", "pickDate", "askFields", "askWith"
    QString title;
    QString body;
    QDate first;
    QDate last;
    QDate initial;
};
Shown lastShownForTest();

} // namespace dialogs
