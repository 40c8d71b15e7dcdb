#pragma once

#include <QDialog>
#include <QString>

class HudButton;
class QAbstractButton;
class HudForm;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The form of a support ticket: name, phone or email, and the message. "Send" (or Enter in a
// one-line field) accepts it; "Cancel", Escape or closing the window reject it. The page
// checks and sends what was written.
class KeltoHelpContactDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit KeltoHelpContactDialog(QWidget *parent = nullptr);

    QString name() const;
    QString contact() const;
    QString message() const;

    HudForm *form() const { return m_form; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *contactField() const { return m_contact; }
    QPlainTextEdit *messageField() const { return m_message; }
    QAbstractButton *sendButton() const;
    HudButton *cancelButton() const { return m_cancel; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QLabel *m_title;
    HudForm *m_form;
    QLineEdit *m_name;
    QLineEdit *m_contact;
    QPlainTextEdit *m_message;
    HudButton *m_cancel;
};
