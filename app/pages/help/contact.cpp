/*
 * Builds the support-ticket dialog: a title, then a HudForm holding the name and contact line
 * edits and a multi-line message, with Send as the form's submit and a separate Cancel button. The
 * form's submitted signal accepts the dialog and Cancel rejects it. The caller reads name, contact
 * and message afterwards. The visible texts come from rt in retranslate, which runs once at
 * construction and again on each LanguageChange.
 */
#include "pages/help/contact.h"

#include "kit/form_kit.h"
#include "kit/hud_button.h"
#include "kit/kit_text.h"
#include "kit/labels.h"
#include "kit/theme.h"
#include "platform/link_text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

KeltoHelpContactDialog::KeltoHelpContactDialog(QWidget *parent)
    : QDialog(parent), m_title(new WrappedLabel), m_form(new HudForm(nullptr, &rt)),
      m_message(new QPlainTextEdit), m_cancel(hud::textButton({}))
{
    setObjectName(QStringLiteral("kelto-help-contact-dialog"));
    // The dialog's width stays between 380 and 560 px; its height follows the form.
    setMinimumWidth(380);
    setMaximumWidth(560);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 16);
    column->setSpacing(12);

    m_title->setObjectName(QStringLiteral("dialog-title"));
    m_title->setTextFormat(Qt::PlainText);
    hud::setTextStyle(m_title, HudText::MediumTitle);
    column->addWidget(m_title);

    m_name =
        m_form->addLineEdit(QStringLiteral("kelto-help-contact-name"), QStringLiteral("Your name"));
    m_contact = m_form->addLineEdit(QStringLiteral("kelto-help-contact-contact"),
                                    QStringLiteral("Phone or email"));
    // Three lines high at first, six at most; Tab moves on, Enter starts a new line.
    m_message->setTabChangesFocus(true);
    const int line = QFontMetrics(m_message->font()).lineSpacing();
    // With a line spacing of 20 and a frame width of 1, the frame allowance is 2 * (1 + 12) = 26,
    // so the message box is 86 to 146 px high.
    const int frame = 2 * (m_message->frameWidth() + 12);
    m_message->setMinimumHeight(3 * line + frame);
    m_message->setMaximumHeight(6 * line + frame);
    m_form->addRow(QStringLiteral("kelto-help-contact-message"), QStringLiteral("Your message"),
                   m_message);
    m_form->setSubmit(QStringLiteral("Send"));
    m_cancel->setObjectName(QStringLiteral("kelto-help-contact-cancel"));
    // Without auto-default, Enter in a field does not press Cancel.
    m_cancel->setAutoDefault(false);
    m_form->addButton(m_cancel);
    column->addWidget(m_form);
    connect(m_form, &HudForm::submitted, this, &QDialog::accept);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);

    // The name field has focus when the dialog opens.
    m_name->setFocus();
    retranslate();
}

QString KeltoHelpContactDialog::name() const
{
    return m_name->text();
}

QString KeltoHelpContactDialog::contact() const
{
    return m_contact->text();
}

QString KeltoHelpContactDialog::message() const
{
    return m_message->toPlainText();
}

QAbstractButton *KeltoHelpContactDialog::sendButton() const
{
    return m_form->submitButton();
}

void KeltoHelpContactDialog::changeEvent(QEvent *event)
{
    // The base class handles the event first; then every shown text is read again in the new
    // language.
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void KeltoHelpContactDialog::retranslate()
{
    const QString title = rt(QStringLiteral("Contact support"));
    setWindowTitle(title);
    setAccessibleName(title);
    m_title->setText(title);
    hud::setButtonText(m_cancel, rt(QStringLiteral("Cancel")));
}
