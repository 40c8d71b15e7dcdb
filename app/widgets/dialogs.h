#pragma once

#include "widgets/kit_text.h"

#include <QDate>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

// Modal dialogs that a page awaits: real QDialogs in the look, over the window around `from`
// (looking through the zoom view), usable with the keyboard: Enter accepts, Escape dismisses.
// Titles and texts are shown as given (callers pass them translated); the kit's own button
// labels go through `text`. Dismissing a dialog in any way counts as "no" or as no answer.
namespace dialogs {

// Two buttons: `no` (a text button) and `yes` (the filled default button).
QCoro::Task<bool> confirm(QWidget *from, QString title, QString body, KitText text = &t,
                          QString yes = QStringLiteral("Yes, do it"),
                          QString no = QStringLiteral("Cancel"));

// A one-line field under `label`, filled with `initial`; gives the text as typed.
QCoro::Task<std::optional<QString>> askText(QWidget *from, QString title, QString label,
                                            QString initial = {}, KitText text = &t);

// A calendar within first…last (both included), starting at `initial` moved into them.
QCoro::Task<std::optional<QDate>> pickDate(QWidget *from, QString title, QDate initial, QDate first,
                                           QDate last, KitText text = &t);

// `date` moved into first…last; an invalid date gives `first`.
QDate clampDate(QDate date, QDate first, QDate last);

// ---- test seam: the next dialogs are answered as a person would, without a native click.

struct Answer
{
    enum class Kind { Accept, Dismiss, Text, Date };
    Kind kind = Kind::Dismiss;
    QString text;
    QDate date;

    static Answer yes() { return {Kind::Accept, {}, {}}; } // OK with what the dialog shows
    static Answer no() { return {Kind::Dismiss, {}, {}}; } // Cancel / Escape
    static Answer typed(const QString &text) { return {Kind::Text, text, {}}; }
    static Answer picked(QDate date) { return {Kind::Date, {}, date}; } // clicked in the calendar
};

// Queues an answer for the next dialog that opens; answers are used in order.
void answerNextForTest(const Answer &answer);
// Forgets queued answers.
void resetForTest();
int pendingAnswersForTest();

// What the last dialog showed.
struct Shown
{
    QString kind; // "confirm", "askText", "pickDate"
    QString title;
    QString body;
    QDate first;
    QDate last;
    QDate initial;
};
Shown lastShownForTest();

} // namespace dialogs
