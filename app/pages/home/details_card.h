#pragma once

#include <QFrame>
#include <QMap>

class BusyButton;
class HubScreenState;
class QHBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// "My details": the nine shared profile fields and "Save & connect all". Every edit goes to
// the state at once; the card shows the state's texts when a load fills the form.
class HubDetailsCard final : public QFrame
{
    Q_OBJECT
public:
    explicit HubDetailsCard(HubScreenState *state, QWidget *parent = nullptr);

    QLineEdit *lineEdit(const QString &key) const { return m_edits.value(key); }
    QPushButton *dobButton() const { return m_dob; }
    QComboBox *facingBox() const { return m_facing; }
    BusyButton *saveButton() const { return m_save; }

    // Shows the state's texts (a field being typed in keeps its cursor).
    void showState();

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // A labelled text field for a profile key; gives the row (label over field).
    QWidget *addEdit(const QString &key, const QString &hint = {});
    // A row of fields side by side under the ones before.
    QHBoxLayout *addRow(QVBoxLayout *column);
    void pickDob();
    void retranslate();

    HubScreenState *m_state;
    QMap<QString, QLineEdit *> m_edits;
    QMap<QString, QLabel *> m_labels;
    QPushButton *m_dob = nullptr;
    QComboBox *m_facing = nullptr;
    QLabel *m_facingLabel = nullptr;
    BusyButton *m_save = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
};
