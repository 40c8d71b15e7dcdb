#pragma once

#include "kit/clickable_card.h"
#include "kit/hud_panel.h"
#include "pages/elder/screen_state.h"
#include "pages/elder/views.h"

#include <QPointer>
#include <QPropertyAnimation>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class HudButton;

// The emergency card: "Call 112", a call and a help message per family member, and the note
// that nothing is sent by itself.
class ElderHelpCard final : public HudPanel
{
    Q_OBJECT
public:
    explicit ElderHelpCard(ElderScreenState *state, QWidget *parent = nullptr);

    void render();
    QList<QWidget *> focusables() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QPointer<ElderScreenState> m_state;
    QLabel *m_heading;
    QPushButton *m_emergency;
    QWidget *m_rows;
    QVBoxLayout *m_rowsLayout;
    QLabel *m_empty;
    QLabel *m_note;
    QList<ElderPerson> m_shown;
    QList<QPair<QPushButton *, HudButton *>> m_buttons; // per member: call, message
};

// The breathing exercise: the note, the circle and Start / Stop.
class ElderBreathCard final : public HudPanel
{
    Q_OBJECT
public:
    explicit ElderBreathCard(ElderScreenState *state, QWidget *parent = nullptr);

    void render();
    ElderBreathCircle *circle() const { return m_circle; }
    QList<QWidget *> focusables() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QPointer<ElderScreenState> m_state;
    QLabel *m_heading;
    QLabel *m_note;
    ElderBreathCircle *m_circle;
    HudButton *m_start;
    HudButton *m_stop;
    bool m_wasInhale = false;
    bool m_wasBreathing = false;
};

// One member on the family card: the name (and relation), the digits and a delete button.
// Pressing the row calls the member.
class ElderPersonRow final : public ClickableCard
{
    Q_OBJECT
public:
    ElderPersonRow(const ElderPerson &person, int index, QWidget *parent = nullptr);

    QToolButton *removeButton() const { return m_remove; }
    void retranslate();

signals:
    void removeRequested(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ElderPerson m_person;
    QToolButton *m_remove;
};

// The family list: a row per member and, below six members, "Add to my family list".
class ElderFamilyCard final : public HudPanel
{
    Q_OBJECT
public:
    explicit ElderFamilyCard(ElderScreenState *state, QWidget *parent = nullptr);

    void render();
    HudButton *addButton() const { return m_add; }
    QList<ElderPersonRow *> rows() const { return m_rows; }
    QList<QWidget *> focusables() const;

signals:
    void addRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QPointer<ElderScreenState> m_state;
    QLabel *m_heading;
    QVBoxLayout *m_rowsLayout;
    QList<ElderPersonRow *> m_rows;
    QList<ElderPerson> m_shown;
    HudButton *m_add;
    QLabel *m_note;
};

namespace elder {
// The member's name followed by " (relation)" when there is one.
QString nameWithRelation(const ElderPerson &person);
// A heading of a card: its emoji and its English title (the emoji stays out of the
// accessible name).
void setHeading(QLabel *label, const QString &emoji, const QString &englishTitle);
} // namespace elder
