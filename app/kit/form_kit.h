#pragma once

#include "kit/hud_button.h"
#include "kit/kit_text.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class OnScreenWatch;
class QLineEdit;
class QTimer;
class QVBoxLayout;

// A button that, while busy, shows a small progress ring in place of its text and ignores
// presses (mouse, Space, Enter). It stays focusable, so the keyboard does not lose its place.
class BusyButton final : public HudButton
{
    Q_OBJECT
public:
    BusyButton(const QString &text, hud::ButtonKind kind = hud::ButtonKind::Filled,
               const QString &icon = {}, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The ring turns only while the button is busy and seen.
    void spinWhileSeen();

    bool m_busy = false;
    int m_angle = 0;
    QTimer *m_timer;
    OnScreenWatch *m_screen;
};

// A form: labelled field rows one under the other, an error line under them and a row of
// buttons with the submit button. Each field's objectName is its key and its accessible name
// its label; labels, hints and the error are kept in English and looked up through `text` on
// every language change. Enter in a field submits (a focused button is pressed instead; a
// multi-line text keeps its Enter); Tab goes through the rows in order, then the buttons.
class HudForm final : public QWidget
{
    Q_OBJECT
public:
    explicit HudForm(QWidget *parent = nullptr, KitText text = &t);

    // Adds a row for `field` (the form owns it) and gives it back.
    QWidget *addRow(const QString &key, const QString &englishLabel, QWidget *field);
    // A one-line text field with an optional English hint.
    QLineEdit *addLineEdit(const QString &key, const QString &englishLabel,
                           const QString &englishHint = {});

    QWidget *field(const QString &key) const;
    // The field as the type it was added as (none when it is another).
    template <typename T>
    T *fieldAs(const QString &key) const
    {
        return qobject_cast<T *>(field(key));
    }
    QLabel *labelOf(const QString &key) const;
    QStringList keys() const;

    // The line under the fields; an empty text hides it.
    void setError(const QString &englishText);
    QString error() const { return m_errorKey; }
    QLabel *errorLine() const { return m_error; }
    // Puts the error line under the row of buttons instead of above it.
    void setErrorUnderButtons();

    // The submit button (filled), at the start of the button row.
    BusyButton *setSubmit(const QString &englishLabel, const QString &icon = {});
    BusyButton *submitButton() const { return m_submit; }
    // More buttons after the submit button (the form owns them; they join the Tab order).
    void addButton(QAbstractButton *button);
    // For a form that is a dialog: its buttons (added before) sit where a dialog's button box
    // puts them, at the end of the row in the platform's order, as in every other dialog.
    void placeButtonsAsInDialogs();

    // While busy, the submit button shows its ring and nothing submits.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

public slots:
    // Emits submitted unless the form is busy.
    void submit();

signals:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Row
    {
        QString key;
        QString label;
        QString hint;
        QLabel *labelView;
        QPointer<QWidget> field;
    };

    void retranslate();
    void chainTabOrder();

    KitText m_text;
    QVBoxLayout *m_rows;
    QLabel *m_error;
    QHBoxLayout *m_buttons;
    QList<Row> m_fields;
    QList<QPointer<QAbstractButton>> m_extraButtons;
    BusyButton *m_submit = nullptr;
    QString m_submitKey;
    QString m_errorKey;
    bool m_busy = false;
};
