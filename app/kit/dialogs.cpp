#include "kit/dialogs.h"

#include "kit/hud_button.h"
#include "kit/icons.h"
#include "kit/labels.h"
#include "kit/notice_host.h"
#include "kit/palette.h"
#include "kit/text_scale.h"
#include "kit/theme.h"
#include "platform/module_state.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPointer>
#include <QQueue>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <coroutine>
#include <functional>
#include <memory>

namespace dialogs {
namespace {

QQueue<Answer> &answers()
{
    static QQueue<Answer> queue;
    return queue;
}

Shown &lastShown()
{
    static Shown shown;
    return shown;
}

const moduleState::ResetRegistration kReset(&resetForTest);

// A dialog of the kit: a title, the caller's content and a row of buttons whose English
// labels are looked up again on a language change.
class KitDialog final : public QDialog
{
public:
    KitDialog(QWidget *from, const QString &title, KitText text)
        : QDialog(from ? hud::outerWindow(from) : nullptr), m_text(text ? text : &t)
    {
        setWindowTitle(title);
        setAccessibleName(title);
        setMinimumWidth(360);
        setMaximumWidth(560);
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(22, 20, 22, 16);
        m_column->setSpacing(12);
        m_column->addWidget(
            hud::plainLabel(HudText::MediumTitle, title, QStringLiteral("dialog-title")));
        m_buttons = new QDialogButtonBox;
        m_buttons->setObjectName(QStringLiteral("dialog-buttons"));
    }

    void addContent(QWidget *view) { m_column->addWidget(view); }

    // What "yes" must pass; its complaint shows in the dialog, which stays open.
    void setCheck(Check check)
    {
        m_check = std::move(check);
        m_problem = hud::errorLabel(HudText::Body, QStringLiteral("dialog-problem"));
        m_problem->hide();
        m_column->addWidget(m_problem);
    }

    void accept() override
    {
        if (m_check) {
            if (const std::optional<QString> problem = m_check()) {
                m_problem->setText(*problem);
                m_problem->show();
                return;
            }
        }
        QDialog::accept();
    }

    // Adds the buttons after the content; the focused one is the default, pressed by Enter.
    void finishWith(const QString &yes, const QString &no, Focus focus = Focus::Yes)
    {
        m_no = hud::textButton({});
        m_no->setObjectName(QStringLiteral("dialog-no"));
        m_yes = hud::filledButton({});
        m_yes->setObjectName(QStringLiteral("dialog-yes"));
        HudButton *first = focus == Focus::No ? m_no : m_yes;
        HudButton *other = focus == Focus::No ? m_yes : m_no;
        first->setDefault(true);
        other->setAutoDefault(false);
        m_focusNo = focus == Focus::No;
        m_yesKey = yes;
        m_noKey = no;
        m_buttons->addButton(m_no, QDialogButtonBox::RejectRole);
        m_buttons->addButton(m_yes, QDialogButtonBox::AcceptRole);
        connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        m_column->addSpacing(4);
        m_column->addWidget(m_buttons);
        retranslate();
    }

    // Shows the dialog over its window; a queued test answer is given on the next turn of
    // the event loop, through `apply`.
    void openWith(const std::function<void(const Answer &)> &apply)
    {
        open();
        if (!answers().isEmpty()) {
            const Answer answer = answers().dequeue();
            QTimer::singleShot(0, this, [apply, answer] { apply(answer); });
        }
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        if (m_focusNo) {
            // After the dialog has given the focus to its default place on showing.
            QTimer::singleShot(0, m_no, [no = m_no] { no->setFocus(Qt::OtherFocusReason); });
        }
    }

    void changeEvent(QEvent *event) override
    {
        QDialog::changeEvent(event);
        if (event->type() == QEvent::LanguageChange) {
            retranslate();
        }
    }

private:
    void retranslate()
    {
        if (m_yes) {
            hud::setButtonText(m_yes, m_text(m_yesKey));
            hud::setButtonText(m_no, m_text(m_noKey));
        }
    }

    KitText m_text;
    QVBoxLayout *m_column;
    QDialogButtonBox *m_buttons;
    HudButton *m_yes = nullptr;
    HudButton *m_no = nullptr;
    QString m_yesKey;
    QString m_noKey;
    Check m_check;
    QLabel *m_problem = nullptr;
    bool m_focusNo = false;
};

// Waits for the dialog's result; a dialog deleted before it finished counts as dismissed, so
// the awaiting page never waits for ever.
class Finished
{
public:
    explicit Finished(QDialog *dialog) : m_dialog(dialog) {}

    bool await_ready() const noexcept { return !m_dialog; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        auto once = std::make_shared<bool>(false);
        auto *result = &m_result;
        const auto finish = [handle, once, result](int code) {
            if (*once) {
                return;
            }
            *once = true;
            *result = code;
            handle.resume();
        };
        QObject::connect(m_dialog, &QDialog::finished, m_dialog, finish);
        QObject::connect(m_dialog, &QObject::destroyed, [finish] { finish(QDialog::Rejected); });
    }
    int await_resume() const noexcept { return m_result; }

private:
    QPointer<QDialog> m_dialog;
    int m_result = QDialog::Rejected;
};

// The field of a note: Tab moves on, Ctrl+Enter answers as the default button does (Enter
// alone starts a new line).
class NoteEdit final : public QPlainTextEdit
{
public:
    explicit NoteEdit(QDialog *dialog) : m_dialog(dialog)
    {
        setTabChangesFocus(true);
        setInputMethodHints(Qt::ImhMultiLine);
        // Up to three lines are in sight; a longer note scrolls.
        const int lines = fontMetrics().lineSpacing() * 3;
        setFixedHeight(lines + int(document()->documentMargin() * 2) + frameWidth() * 2 + 4);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && event->modifiers().testFlag(Qt::ControlModifier)) {
            m_dialog->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

private:
    QDialog *m_dialog;
};

QLabel *bodyLabel(const QString &body)
{
    return hud::plainLabel(HudText::Body, body, QStringLiteral("dialog-body"));
}

// A scroll area as tall as its content, up to what fits in the window under the dialog's title
// and buttons; it follows the content when that grows or shrinks.
class FittedScroll final : public QScrollArea
{
public:
    FittedScroll(QWidget *content, QWidget *window) : m_window(window)
    {
        setObjectName(QStringLiteral("dialog-scroll"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFocusPolicy(Qt::NoFocus);
        viewport()->setAutoFillBackground(false);
        content->setAutoFillBackground(false);
        setWidget(content);
        content->installEventFilter(this);
        fit();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            QTimer::singleShot(0, this, [this] { fit(); });
        }
        return QScrollArea::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        QTimer::singleShot(0, this, [this] { fit(); });
    }

private:
    void fit()
    {
        // As wide as the content needs (the dialog stays within its own widest), as tall as
        // the window leaves under the title and the buttons.
        setMinimumWidth(
            std::min(std::max(widget()->minimumWidth(), widget()->minimumSizeHint().width()) +
                         verticalScrollBar()->sizeHint().width(),
                     516));
        const int room = m_window ? std::max(200, m_window->height() - 170) : 520;
        const int width = viewport()->width();
        const int wanted = width > 200 && widget()->hasHeightForWidth()
                               ? widget()->heightForWidth(width)
                               : widget()->sizeHint().height();
        setFixedHeight(std::min(room, std::max(wanted, 40)));
    }

    QPointer<QWidget> m_window;
};

} // namespace

QCoro::Task<bool> finished(QDialog *dialog)
{
    co_return co_await Finished(dialog) == QDialog::Accepted;
}

namespace {

// What a queued test answer does to an open dialog: fills its fields from the answer and says
// whether it answers yes.
using TakeAnswer = std::function<bool(const Answer &)>;

// Opens `dialog` and waits for it to close: true when "yes" closed it and it still exists (its
// fields may be read). The dialog is deleted once the caller has read them.
QCoro::Task<bool> answered(QPointer<KitDialog> dialog, TakeAnswer take)
{
    dialog->openWith([d = dialog.data(), take](const Answer &answer) {
        take(answer) ? d->accept() : d->reject();
    });
    // Watched as a QObject: once its destruction has begun it is no KitDialog any more.
    const QPointer<QObject> alive(dialog.data());
    const bool accepted = co_await finished(dialog);
    if (!alive) {
        co_return false;
    }
    alive->deleteLater();
    co_return accepted;
}

bool yesOnly(const Answer &answer)
{
    return answer.kind == Answer::Kind::Accept;
}

// Opens a dialog whose answer is the text of `field` (its user property: a line's text, a
// note's plain text) and waits: the text when "yes" closed it, else nothing.
QCoro::Task<std::optional<QString>> textAnswer(QPointer<KitDialog> dialog, QWidget *field)
{
    const QMetaProperty text = field->metaObject()->userProperty();
    const TakeAnswer take = [field, text](const Answer &answer) {
        if (answer.kind == Answer::Kind::Text) {
            text.write(field, answer.text);
        }
        return answer.kind == Answer::Kind::Text || answer.kind == Answer::Kind::Accept;
    };
    if (!co_await answered(dialog, take)) {
        co_return std::nullopt;
    }
    co_return text.read(field).toString();
}

} // namespace

QDate clampDate(QDate date, QDate first, QDate last)
{
    if (!date.isValid() || date < first) {
        return first;
    }
    return date > last ? last : date;
}

QCoro::Task<bool> confirm(QWidget *from, QString title, QString body, KitText text, QString yes,
                          QString no, Focus focus)
{
    lastShown() = {QStringLiteral("confirm"), title, body, {}, {}, {}};
    QPointer<KitDialog> dialog = new KitDialog(from, title, text);
    dialog->setObjectName(QStringLiteral("dialog-confirm"));
    dialog->addContent(bodyLabel(body));
    dialog->finishWith(yes, no, focus);
    const TakeAnswer take = &yesOnly;
    co_return co_await answered(dialog, take);
}

QCoro::Task<std::optional<QString>> askText(QWidget *from, QString title, QString label,
                                            QString initial, KitText text)
{
    lastShown() = {QStringLiteral("askText"), title, label, {}, {}, {}};
    QPointer<KitDialog> dialog = new KitDialog(from, title, text);
    dialog->setObjectName(QStringLiteral("dialog-ask"));
    if (!label.isEmpty()) {
        dialog->addContent(bodyLabel(label));
    }
    auto *field = new QLineEdit(initial);
    field->setObjectName(QStringLiteral("dialog-field"));
    field->setAccessibleName(label.isEmpty() ? title : label);
    dialog->addContent(field);
    dialog->finishWith(QStringLiteral("OK"), QStringLiteral("Cancel"));
    field->setFocus();
    co_return co_await textAnswer(dialog, field);
}

QCoro::Task<std::optional<QString>> askLines(QWidget *from, QString title, QString hint,
                                             KitText text, QString yes, QString no)
{
    lastShown() = {QStringLiteral("askLines"), title, hint, {}, {}, {}};
    QPointer<KitDialog> dialog = new KitDialog(from, title, text);
    dialog->setObjectName(QStringLiteral("dialog-lines"));
    auto *field = new NoteEdit(dialog);
    field->setObjectName(QStringLiteral("dialog-field"));
    field->setPlaceholderText(hint);
    field->setAccessibleName(hint.isEmpty() ? title : hint);
    dialog->addContent(field);
    dialog->finishWith(yes, no);
    field->setFocus();
    co_return co_await textAnswer(dialog, field);
}

QCoro::Task<std::optional<QMap<QString, QString>>> askFields(QWidget *from, QString title,
                                                             QList<Field> fields, KitText text,
                                                             QString yes, QString no, qreal scale)
{
    QStringList labels;
    for (const Field &field : fields) {
        labels.append(field.label);
    }
    lastShown() = {QStringLiteral("askFields"), title, labels.join(u'\n'), {}, {}, {}};
    QPointer<KitDialog> dialog = new KitDialog(from, title, text);
    dialog->setObjectName(QStringLiteral("dialog-fields"));
    QMap<QString, QLineEdit *> edits;
    QLineEdit *first = nullptr;
    for (const Field &field : fields) {
        auto *label = bodyLabel(field.label);
        label->setObjectName(QStringLiteral("dialog-label-") + field.key);
        dialog->addContent(label);
        auto *edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("dialog-field-") + field.key);
        edit->setAccessibleName(field.label);
        edit->setInputMethodHints(field.hints);
        label->setBuddy(edit);
        dialog->addContent(edit);
        edits.insert(field.key, edit);
        first = first ? first : edit;
    }
    dialog->finishWith(yes, no);
    if (!qFuzzyCompare(scale, 1.0)) {
        textScale::apply(dialog, scale);
        dialog->adjustSize(); // its wrapped labels need the room of the larger text
    }
    if (first) {
        first->setFocus();
    }
    const TakeAnswer take = [edits](const Answer &answer) {
        if (answer.kind == Answer::Kind::Fields) {
            for (auto it = answer.fields.cbegin(); it != answer.fields.cend(); ++it) {
                if (QLineEdit *edit = edits.value(it.key())) {
                    edit->setText(it.value());
                }
            }
        }
        return answer.kind == Answer::Kind::Fields || answer.kind == Answer::Kind::Accept;
    };
    if (!co_await answered(dialog, take)) {
        co_return std::nullopt;
    }
    QMap<QString, QString> values;
    for (auto it = edits.cbegin(); it != edits.cend(); ++it) {
        values.insert(it.key(), it.value()->text());
    }
    co_return values;
}

QCoro::Task<bool> askWith(QWidget *from, QString title, QWidget *content, KitText text, QString yes,
                          QString no, Check check)
{
    lastShown() = {QStringLiteral("askWith"), title, {}, {}, {}, {}};
    QPointer<KitDialog> dialog = new KitDialog(from, title, text);
    dialog->setObjectName(QStringLiteral("dialog-") + content->objectName());
    auto *scroll = new FittedScroll(content, from ? hud::outerWindow(from) : nullptr);
    dialog->addContent(scroll);
    if (check) {
        dialog->setCheck(std::move(check));
    }
    dialog->finishWith(yes, no);
    const TakeAnswer take = &yesOnly;
    co_return co_await answered(dialog, take);
}

QCoro::Task<std::optional<QDate>> pickDate(QWidget *from, QString title, QDate initial, QDate first,
                                           QDate last, KitText text)
{
    if (!first.isValid() || !last.isValid() || last < first) {
        co_return std::nullopt;
    }
    const QDate start = clampDate(initial, first, last);
    lastShown() = {QStringLiteral("pickDate"), title, {}, first, last, start};
    QPointer<KitDialog> dialog = new KitDialog(from, title, text);
    dialog->setObjectName(QStringLiteral("dialog-date"));
    auto *calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("dialog-calendar"));
    calendar->setAccessibleName(title);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(start);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Weekends in the text colour (not the toolkit's red), day names muted, month arrows
    // from the icon font. The calendar is the toolkit's own, so its names stay English, as
    // its month and day names do.
    const HudPalette &p = hud::palette();
    QTextCharFormat weekend;
    weekend.setForeground(p.text);
    calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    QTextCharFormat header;
    header.setForeground(p.muted);
    calendar->setHeaderTextFormat(header);
    // Days beside the range that share a page with it read as not to be picked.
    QTextCharFormat outside;
    outside.setForeground(hud::alpha(p.muted, 0.45));
    for (int day = 1; day <= 42; ++day) {
        calendar->setDateTextFormat(first.addDays(-day), outside);
        calendar->setDateTextFormat(last.addDays(day), outside);
    }
    if (auto *back = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth"))) {
        back->setIcon(icons::icon(QStringLiteral("chevron_left"), p.accent));
        back->setAccessibleName(QStringLiteral("Previous month"));
    }
    if (auto *next = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth"))) {
        next->setIcon(icons::icon(QStringLiteral("chevron_right"), p.accent));
        next->setAccessibleName(QStringLiteral("Next month"));
    }
    // The month arrows and the month and year buttons are Tab stops too (the toolkit leaves
    // them to the mouse), and the day grid is named like the calendar.
    for (auto *button : calendar->findChildren<QToolButton *>()) {
        button->setFocusPolicy(Qt::TabFocus);
    }
    if (auto *days = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_calendarview"))) {
        days->setAccessibleName(title);
    }
    dialog->addContent(calendar);
    dialog->finishWith(QStringLiteral("OK"), QStringLiteral("Cancel"));
    // Enter or a double click on a day picks it.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    calendar->setFocus();
    const TakeAnswer take = [calendar](const Answer &answer) {
        if (answer.kind == Answer::Kind::Date) {
            // A person can only click a day inside the range.
            calendar->setSelectedDate(
                clampDate(answer.date, calendar->minimumDate(), calendar->maximumDate()));
        }
        return answer.kind == Answer::Kind::Date || answer.kind == Answer::Kind::Accept;
    };
    if (!co_await answered(dialog, take)) {
        co_return std::nullopt;
    }
    co_return clampDate(calendar->selectedDate(), first, last);
}

void answerNextForTest(const Answer &answer)
{
    answers().enqueue(answer);
}

void resetForTest()
{
    answers().clear();
    lastShown() = {};
}

int pendingAnswersForTest()
{
    return int(answers().size());
}

Shown lastShownForTest()
{
    return lastShown();
}

} // namespace dialogs
