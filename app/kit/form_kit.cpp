/*
 * Provides a form that stacks labelled field rows, an error line and a button row, and BusyButton,
 * a push button that can show a spinning ring instead of its text. Labels, hints, the error and
 * the submit label are kept as English keys and retranslated through the form's text function
 * after each change and on every language change. Enter reaches keyPressEvent and submits unless a
 * multi-line editor or another button has the focus. Each addition rebuilds the tab chain: fields,
 * then submit, then extra buttons.
 */
#include "kit/form_kit.h"

#include "kit/labels.h"
#include "kit/on_screen.h"
#include "kit/progress_ring.h"
#include "kit/theme.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {
bool isActivationKey(int key)
{
    // Key_Select counts as well, so every key that could press the button is covered while it is
    // busy.
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter ||
           key == Qt::Key_Select;
}
} // namespace

BusyButton::BusyButton(const QString &text, hud::ButtonKind kind, const QString &icon,
                       QWidget *parent)
    : HudButton(text, kind, icon, parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(hud::kRingFrameMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + hud::kRingStep) % 360;
        update();
    });
    // The watcher calls back whenever visibility changes, so the timer runs only while the button
    // is both busy and on screen.
    m_screen = new OnScreenWatch(this, [this](bool) { spinWhileSeen(); });
}

void BusyButton::spinWhileSeen()
{
    if (m_busy && m_screen->onScreen()) {
        m_timer->start();
    } else {
        m_timer->stop();
    }
}

void BusyButton::setBusy(bool busy)
{
    if (m_busy == busy) {
        return;
    }
    m_busy = busy;
    // Clears any pressed look, because while busy the release that would clear it is swallowed.
    setDown(false);
    spinWhileSeen();
    update();
}

bool BusyButton::event(QEvent *event)
{
    // While busy, clicks and activation keys are eaten here before the button sees them, so
    // clicked is not emitted; focus, hover and other events pass on.
    if (m_busy) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (isActivationKey(static_cast<QKeyEvent *>(event)->key())) {
                event->accept();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return HudButton::event(event);
}

void BusyButton::paintEvent(QPaintEvent *event)
{
    if (!m_busy) {
        HudButton::paintEvent(event);
        return;
    }
    // The button's own frame and fill without its text, and the ring in the middle.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = {};
    painter.drawControl(QStyle::CE_PushButton, option);
    const HudPalette &p = hud::palette();
    // Filled and Fab buttons have an accent fill, so the ring uses onAccent on them and accent on
    // other kinds.
    const bool onAccent = kind() == hud::ButtonKind::Filled || kind() == hud::ButtonKind::Fab;
    // The ring is at most 18 pixels across and keeps 4 pixels clear above and below; a
    // 20-pixel-high button gets a 12-pixel ring.
    const qreal size = std::min(18, height() - 8);
    const QRectF box(width() / 2.0 - size / 2, height() / 2.0 - size / 2, size, size);
    hud::paintRing(painter, box, m_angle, onAccent ? p.onAccent : p.accent, 2.0);
}

HudForm::HudForm(QWidget *parent, KitText text) : QWidget(parent), m_text(text ? text : &t)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_rows = new QVBoxLayout;
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(12);
    column->addLayout(m_rows);

    m_error = hud::errorLabel(HudText::Body, QStringLiteral("form-error"));
    m_error->hide();
    column->addWidget(m_error);

    m_buttons = new QHBoxLayout;
    m_buttons->setContentsMargins(0, 4, 0, 0);
    m_buttons->setSpacing(10);
    m_buttons->addStretch(1);
    column->addLayout(m_buttons);
}

QWidget *HudForm::addRow(const QString &key, const QString &englishLabel, QWidget *field)
{
    QLabel *label = hud::plainLabel(HudText::MediumLabel, {}, key + QStringLiteral("-label"));
    // The label names the field for assistive tools; its "&" stays a character.
    label->setBuddy(field);
    field->setObjectName(key);
    auto *row = new QVBoxLayout;
    row->setSpacing(6);
    row->addWidget(label);
    row->addWidget(field);
    m_rows->addLayout(row);
    // The row keeps the English label and an empty hint; retranslate fills in the shown text just
    // after.
    m_fields.append({key, englishLabel, {}, label, field});
    retranslate();
    chainTabOrder();
    return field;
}

QLineEdit *HudForm::addLineEdit(const QString &key, const QString &englishLabel,
                                const QString &englishHint)
{
    auto *edit = new QLineEdit;
    addRow(key, englishLabel, edit);
    // The hint is stored after addRow has already translated the row, so retranslate runs again to
    // set the placeholder.
    m_fields.last().hint = englishHint;
    retranslate();
    return edit;
}

QWidget *HudForm::field(const QString &key) const
{
    // The search is linear and stops at the first match, so with a duplicate key only the earlier
    // field is found.
    for (const Row &row : m_fields) {
        if (row.key == key) {
            return row.field;
        }
    }
    return nullptr;
}

QLabel *HudForm::labelOf(const QString &key) const
{
    for (const Row &row : m_fields) {
        if (row.key == key) {
            return row.labelView;
        }
    }
    return nullptr;
}

QStringList HudForm::keys() const
{
    QStringList list;
    for (const Row &row : m_fields) {
        list.append(row.key);
    }
    return list;
}

void HudForm::setError(const QString &englishText)
{
    m_errorKey = englishText;
    retranslate();
}

BusyButton *HudForm::setSubmit(const QString &englishLabel, const QString &icon)
{
    // Replacing the submit button deletes the old one, and the new one picks up the form's current
    // busy state.
    delete m_submit;
    m_submitKey = englishLabel;
    m_submit = new BusyButton(englishLabel, hud::ButtonKind::Filled, icon);
    m_submit->setObjectName(QStringLiteral("form-submit"));
    m_submit->setBusy(m_busy);
    m_buttons->insertWidget(0, m_submit);
    connect(m_submit, &QPushButton::clicked, this, &HudForm::submit);
    retranslate();
    chainTabOrder();
    return m_submit;
}

void HudForm::setErrorUnderButtons()
{
    // Removing the error label and adding it again moves it to the end of the column, below the
    // buttons.
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->removeWidget(m_error);
    column->addWidget(m_error);
}

void HudForm::placeButtonsAsInDialogs()
{
    // Buttons are inserted before the trailing stretch, so the last item is that stretch only the
    // first time this runs; call it once.
    delete m_buttons->takeAt(m_buttons->count() - 1); // the stretch after the buttons
    m_buttons->insertStretch(0, 1);
    const int layout = style()->styleHint(QStyle::SH_DialogButtonLayout, nullptr, this);
    // Where the answer that acts comes last, the submit button moves after the others.
    if (m_submit &&
        (layout == QDialogButtonBox::GnomeLayout || layout == QDialogButtonBox::MacLayout)) {
        m_buttons->removeWidget(m_submit);
        m_buttons->addWidget(m_submit);
    }
}

void HudForm::addButton(QAbstractButton *button)
{
    m_buttons->insertWidget(m_buttons->count() - 1, button);
    m_extraButtons.append(button);
    chainTabOrder();
}

void HudForm::setBusy(bool busy)
{
    m_busy = busy;
    if (m_submit) {
        m_submit->setBusy(busy);
    }
}

void HudForm::submit()
{
    // While busy, Enter and clicks both stop here without emitting submitted.
    if (m_busy) {
        return;
    }
    emit submitted();
}

void HudForm::keyPressEvent(QKeyEvent *event)
{
    // Fields that do not take Enter themselves pass it up to here.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    QWidget *focus = focusWidget();
    // Multi-line editors use Enter for new lines, so the key is passed on unhandled.
    if (qobject_cast<QTextEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus)) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // Enter presses any focused button other than submit; anything else, the submit button
    // included, submits the form.
    if (auto *button = qobject_cast<QAbstractButton *>(focus); button && button != m_submit) {
        button->click();
        return;
    }
    submit();
}

void HudForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void HudForm::retranslate()
{
    for (const Row &row : std::as_const(m_fields)) {
        const QString label = m_text(row.label);
        // Example: "Terms & conditions" becomes "Terms && conditions", which is shown with a
        // single ampersand.
        row.labelView->setText(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")));
        if (row.field) {
            row.field->setAccessibleName(label);
            if (auto *edit = qobject_cast<QLineEdit *>(row.field.data());
                edit && !row.hint.isEmpty()) {
                edit->setPlaceholderText(m_text(row.hint));
            }
        }
    }
    // An empty key means there is no error, so the label is cleared and hidden.
    const QString error = m_errorKey.isEmpty() ? QString() : m_text(m_errorKey);
    m_error->setText(error);
    m_error->setAccessibleName(error);
    m_error->setVisible(!error.isEmpty());
    if (m_submit) {
        hud::setButtonText(m_submit, m_text(m_submitKey));
    }
}

void HudForm::chainTabOrder()
{
    QList<QWidget *> order;
    for (const Row &row : std::as_const(m_fields)) {
        if (row.field) {
            order.append(row.field);
        }
    }
    if (m_submit) {
        order.append(m_submit);
    }
    for (const auto &button : std::as_const(m_extraButtons)) {
        if (button) {
            order.append(button);
        }
    }
    // Links each widget to the one before it; with fields a and b and a submit button, this sets
    // a→b and then b→submit.
    for (qsizetype i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
    }
}
