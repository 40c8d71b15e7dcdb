/*
 * Builds the cards of the elder screen: a help card with calls, a breathing exercise card, and a
 * family list made of clickable person rows. The help and family cards read the person list from a
 * shared ElderScreenState and rebuild their buttons or rows only when that list differs from the
 * copy they last showed. The breathing card mirrors the state's phase into a circle animation and
 * two buttons. Presses go back to the state (startBreath, stopBreath, removePerson) or open call
 * and message links, and each card's render() must run again for it to show the new state. Every
 * card retranslates on LanguageChange and lists its keyboard stops through focusables().
 */
#include "pages/elder/cards.h"

#include "kit/hud_button.h"
#include "kit/hud_paint.h"
#include "kit/icons.h"
#include "kit/kit_text.h"
#include "kit/labels.h"
#include "kit/on_screen.h"
#include "kit/palette.h"
#include "kit/theme.h"
#include "platform/i18n.h"
#include "platform/link_opener.h"
#include "platform/services.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace elder {

// With a relation, this gives "Name (son)". With an empty relation, it gives the name alone.
QString nameWithRelation(const ElderPerson &person)
{
    return person.relation.isEmpty()
               ? person.name
               : person.name + QStringLiteral(" (") + person.relation + QLatin1Char(')');
}

// The accessible name is the title without the emoji, so a screen reader reads only the words.
void setHeading(QLabel *label, const QString &emoji, const QString &englishTitle)
{
    const QString title = t(englishTitle);
    label->setText(emoji + QLatin1Char(' ') + title);
    label->setAccessibleName(title);
}

} // namespace elder

namespace {

// A full-width button in a solid state colour with white text and a white icon, for the
// calls. The focus ring is a white outline, visible on the colour.
QPushButton *strongButton(const QString &name, HudColor color, const QString &icon, int height)
{
    // The border is always 2px and only its colour changes on focus, so the focus ring never
    // changes the button's size. Hover lightens the fill by 12%.
    auto *button = new QPushButton;
    button->setObjectName(name);
    button->setIcon(icons::icon(icon, Qt::white));
    button->setIconSize(QSize(22, 22));
    button->setMinimumHeight(height);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QColor fill = hud::strongFill(color);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: 2px "
                                         "solid %1; border-radius: 12px; padding: 8px 16px; "
                                         "font-weight: 800; }"
                                         "QPushButton:hover { background: %2; }"
                                         "QPushButton:focus { border: 2px solid white; }")
                              .arg(fill.name(), fill.lighter(112).name()));
    QFont font = hudFont(HudText::BodyLarge);
    font.setWeight(QFont::ExtraBold);
    button->setFont(font);
    return button;
}

void setMinimumButtonHeight(QWidget *button, int height)
{
    // Expanding horizontally and Fixed vertically: the button spans the card's width but never
    // grows taller than its size hint.
    button->setMinimumHeight(height);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void openLink(const QUrl &url)
{
    // Every call, message and person-row click in this file opens its link through this function.
    services::links().open(url); // a link no program takes is not reported
}

} // namespace

// ---- ElderHelpCard

ElderHelpCard::ElderHelpCard(ElderScreenState *state, QWidget *parent)
    : HudPanel(hud::strongFill(HudColor::Red), 0.5, 18, parent), m_state(state)
{
    setObjectName(QStringLiteral("elder-help-card"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);
    m_heading = hud::plainLabel(HudText::LargeTitle, {}, QStringLiteral("elder-help-heading"));
    column->addWidget(m_heading);
    m_emergency =
        strongButton(QStringLiteral("elder-call-112"), HudColor::Red, QStringLiteral("call"), 56);
    connect(m_emergency, &QPushButton::clicked, this,
            [] { openLink(ElderScreenState::emergencyUrl()); });
    column->addWidget(m_emergency);
    m_rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(8);
    column->addWidget(m_rows);
    m_empty = hud::plainLabel(HudText::Body, {}, QStringLiteral("elder-help-empty"));
    column->addWidget(m_empty);
    m_note = hud::plainLabel(HudText::BodySmall, {}, QStringLiteral("elder-help-note"));
    column->addWidget(m_note);
    // retranslate() must come before render(). With an empty person list, render() returns at the
    // equality check without retranslating, so the heading and texts would otherwise stay blank.
    retranslate();
    render();
}

void ElderHelpCard::render()
{
    // A card without a state renders nothing and keeps the buttons it was built with.
    if (!m_state) {
        return;
    }
    const QList<ElderPerson> &people = m_state->people();
    // The empty hint is updated before the equality check, so it stays correct even when no
    // rebuild happens.
    m_empty->setVisible(people.isEmpty());
    // An unchanged list returns here, so repeated renders keep the same buttons and their focus
    // instead of rebuilding them.
    if (people == m_shown) {
        return;
    }
    m_shown = people;
    // Taken out at once, deleted later: the pressed button may be what changed the list.
    for (const auto &pair : std::as_const(m_buttons)) {
        for (QWidget *button :
             {static_cast<QWidget *>(pair.first), static_cast<QWidget *>(pair.second)}) {
            button->hide();
            button->setParent(nullptr);
            button->deleteLater();
        }
    }
    m_buttons.clear();
    for (int i = 0; i < people.size(); ++i) {
        // Each person is copied into the click handlers, so a button acts on the person as they
        // were when it was built.
        const ElderPerson person = people.at(i);
        QPushButton *call = strongButton(QStringLiteral("elder-help-call-%1").arg(i),
                                         HudColor::Green, QStringLiteral("call"), 52);
        connect(call, &QPushButton::clicked, this,
                [person] { openLink(ElderScreenState::callUrl(person)); });
        HudButton *message = hud::outlinedButton({}, QStringLiteral("chat"));
        message->setObjectName(QStringLiteral("elder-help-message-%1").arg(i));
        setMinimumButtonHeight(message, 48);
        connect(message, &QPushButton::clicked, this,
                [person] { openLink(ElderScreenState::helpMessageUrl(person)); });
        m_rowsLayout->addWidget(call);
        m_rowsLayout->addWidget(message);
        m_buttons.append({call, message});
    }
    // The new buttons are created without text, so retranslate() fills in their names here.
    retranslate();
}

void ElderHelpCard::retranslate()
{
    elder::setHeading(m_heading, QStringLiteral("🆘"), QStringLiteral("Help"));
    hud::setButtonText(m_emergency, t(QStringLiteral("Call 112 (emergency)")));
    // Both sizes bound the loop because retranslate() also runs from the constructor, before any
    // buttons exist. After a rebuild, both lists have the same length.
    for (int i = 0; i < m_buttons.size() && i < m_shown.size(); ++i) {
        const ElderPerson &person = m_shown.at(i);
        hud::setButtonText(m_buttons.at(i).first, t(QStringLiteral("Call")) + QLatin1Char(' ') +
                                                      elder::nameWithRelation(person));
        hud::setButtonText(m_buttons.at(i).second, t(QStringLiteral("Send a help message to")) +
                                                       QLatin1Char(' ') + person.name);
    }
    m_empty->setText(t(QStringLiteral("Add your family below so you can call them with one tap.")));
    m_note->setText(t(QStringLiteral(
        "Nothing is sent by itself: WhatsApp opens with the message, and you press Send.")));
}

QList<QWidget *> ElderHelpCard::focusables() const
{
    // The emergency call is always the first stop, followed by each person's call button and then
    // their message button, in list order.
    QList<QWidget *> list = {m_emergency};
    for (const auto &pair : m_buttons) {
        list << pair.first << pair.second;
    }
    return list;
}

void ElderHelpCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    // The event is handled first and then passed on, so HudPanel still receives language and other
    // changes.
    HudPanel::changeEvent(event);
}

// ---- ElderBreathCard

ElderBreathCard::ElderBreathCard(ElderScreenState *state, QWidget *parent)
    : HudPanel(hud::strongFill(HudColor::Amber), 0.4, 18, parent), m_state(state)
{
    setObjectName(QStringLiteral("elder-breath-card"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);
    m_heading = hud::plainLabel(HudText::LargeTitle, {}, QStringLiteral("elder-breath-heading"));
    column->addWidget(m_heading);
    m_note = hud::plainLabel(HudText::Body, {}, QStringLiteral("elder-breath-note"));
    column->addWidget(m_note);
    m_circle = new ElderBreathCircle;
    column->addWidget(m_circle);
    // Nobody breathes with a circle they cannot see: the phase and the movement wait.
    new OnScreenWatch(m_circle, [this](bool onScreen) {
        // Leaving the screen pauses both the drawn circle and the state's breathing. Coming back
        // resumes both.
        m_circle->setPaused(!onScreen);
        if (m_state) {
            m_state->setBreathPaused(!onScreen);
        }
    });
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_start = hud::filledButton({});
    m_start->setObjectName(QStringLiteral("elder-breath-start"));
    setMinimumButtonHeight(m_start, 52);
    m_stop = hud::outlinedButton({});
    m_stop->setObjectName(QStringLiteral("elder-breath-stop"));
    setMinimumButtonHeight(m_stop, 52);
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    column->addLayout(buttons);
    connect(m_start, &QPushButton::clicked, this, [this] {
        // Without a state, the buttons do nothing.
        if (m_state) {
            m_state->startBreath();
        }
    });
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (m_state) {
            m_state->stopBreath();
            m_start->setFocus(); // the pressed button is disabled now
        }
    });
    retranslate();
    render();
}

void ElderBreathCard::render()
{
    if (!m_state) {
        return;
    }
    const bool breathing = m_state->breathing();
    const bool inhale = m_state->inhale();
    // Exactly one of the two buttons is enabled at a time: Start while idle, Stop while breathing.
    m_start->setEnabled(!breathing);
    m_stop->setEnabled(breathing);
    // The label is set and translated on every render, because the phase word changes with each
    // inhale and exhale.
    m_circle->setLabel(t(m_state->breathLabel()));
    // A new phase (or the stop) moves the circle over the phase's length.
    if (breathing != m_wasBreathing || inhale != m_wasInhale) {
        m_circle->animateTo(m_state->circleSize(), m_state->circleMs());
    }
    // The phase is remembered after the check, so the next render compares against this one and
    // animates only on a change.
    m_wasBreathing = breathing;
    m_wasInhale = inhale;
}

void ElderBreathCard::retranslate()
{
    elder::setHeading(m_heading, QStringLiteral("🌬️"), QStringLiteral("Breathe with me"));
    m_note->setText(t(QStringLiteral("Sit comfortably. Breathe in slowly as the circle grows, and "
                                     "out slowly as it shrinks. Stop if you feel dizzy.")));
    const QString start = t(QStringLiteral("Start"));
    const QString stop = t(QStringLiteral("Stop"));
    hud::setButtonText(m_start, QStringLiteral("▶ ") + start);
    m_start->setAccessibleName(start);
    hud::setButtonText(m_stop, QStringLiteral("⏹ ") + stop);
    m_stop->setAccessibleName(stop);
    if (m_state) {
        // The circle's label is translated again as well, since its text comes from the state
        // rather than from this card.
        m_circle->setLabel(t(m_state->breathLabel()));
    }
}

QList<QWidget *> ElderBreathCard::focusables() const
{
    return {m_start, m_stop};
}

void ElderBreathCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    HudPanel::changeEvent(event);
}

// ---- ElderPersonRow

ElderPersonRow::ElderPersonRow(const ElderPerson &person, int index, QWidget *parent)
    : ClickableCard(parent), m_person(person)
{
    // The index names the row and is the value sent by removeRequested. Rows are rebuilt on every
    // list change, so the index matches the person's position.
    setObjectName(QStringLiteral("elder-person-%1").arg(index));
    setClickable(true);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(56);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 8, 8);
    row->setSpacing(12);
    auto *phone = new QLabel;
    phone->setPixmap(
        icons::icon(QStringLiteral("call"), hud::color(HudColor::Green)).pixmap(26, 26));
    row->addWidget(phone);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *name = hud::plainLabel(HudText::MediumTitle, elder::nameWithRelation(person),
                                   QStringLiteral("elder-person-name"));
    auto *digits = new QLabel(person.phone);
    digits->setObjectName(QStringLiteral("elder-person-phone"));
    // Plain text keeps the phone string from being read as rich text.
    digits->setTextFormat(Qt::PlainText);
    hud::setTextStyle(digits, HudText::Body);
    texts->addWidget(name);
    texts->addWidget(digits);
    row->addLayout(texts, 1);
    m_remove = new QToolButton;
    m_remove->setObjectName(QStringLiteral("elder-person-remove"));
    m_remove->setIcon(icons::icon(QStringLiteral("delete"), hud::color(HudColor::Red)));
    m_remove->setIconSize(QSize(24, 24));
    m_remove->setMinimumSize(48, 48);
    m_remove->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_remove);
    // The row only asks for its removal. The family card passes the index to the state, which does
    // the removing.
    connect(m_remove, &QToolButton::clicked, this, [this, index] { emit removeRequested(index); });
    // A click anywhere on the card calls the person. The remove button handles its own clicks.
    connect(this, &ClickableCard::clicked, this,
            [this] { openLink(ElderScreenState::callUrl(m_person)); });
    retranslate();
}

void ElderPersonRow::retranslate()
{
    setAccessibleName(t(QStringLiteral("Call")) + QLatin1Char(' ') +
                      elder::nameWithRelation(m_person));
    setAccessibleDescription(m_person.phone);
    const QString remove = t(QStringLiteral("Remove"));
    m_remove->setToolTip(remove);
    // The person's name is added to the accessible name so each remove button is distinguishable
    // by ear.
    m_remove->setAccessibleName(remove + QLatin1Char(' ') + m_person.name);
}

void ElderPersonRow::paintEvent(QPaintEvent *)
{
    const HudPalette &p = hud::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool lit = hovered() || hasFocus();
    // The border is brighter when hovered or focused (alpha 0.6 instead of 0.2). The fill darkens
    // by 10% while pressed.
    painter.setPen(QPen(hud::alpha(p.accent, lit ? 0.6 : 0.2), 1));
    painter.setBrush(isDown() ? p.surfaceHigh.darker(110) : p.surfaceHigh);
    // The half-pixel inset puts the 1px pen on pixel centres, so the edge is not clipped at the
    // widget's border.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// ---- ElderFamilyCard

ElderFamilyCard::ElderFamilyCard(ElderScreenState *state, QWidget *parent)
    : HudPanel(hud::strongFill(HudColor::Green), 0.4, 18, parent), m_state(state)
{
    setObjectName(QStringLiteral("elder-family-card"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);
    m_heading = hud::plainLabel(HudText::LargeTitle, {}, QStringLiteral("elder-family-heading"));
    column->addWidget(m_heading);
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(8);
    column->addLayout(m_rowsLayout);
    m_add = hud::filledButton({}, QStringLiteral("person_add"));
    m_add->setObjectName(QStringLiteral("elder-family-add"));
    setMinimumButtonHeight(m_add, 52);
    connect(m_add, &QPushButton::clicked, this, &ElderFamilyCard::addRequested);
    column->addWidget(m_add);
    m_note = hud::plainLabel(HudText::BodySmall, {}, QStringLiteral("elder-family-note"));
    column->addWidget(m_note);
    retranslate();
    render();
}

void ElderFamilyCard::render()
{
    if (!m_state) {
        return;
    }
    // The add button's visibility is refreshed before the equality check, so it follows
    // canAddPerson() even when the list is unchanged.
    m_add->setVisible(m_state->canAddPerson());
    const QList<ElderPerson> &people = m_state->people();
    if (people == m_shown) {
        return;
    }
    m_shown = people;
    // The keyboard stays in the list: a removed row hands the focus to the one in its place.
    int focused = -1;
    // The last row holding focus, itself or through a child such as its remove button, gives the
    // position to restore after the rebuild.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i)->isAncestorOf(focusWidget()) || m_rows.at(i)->hasFocus()) {
            focused = i;
        }
    }
    // Taken out at once, deleted later: its delete button may be what changed the list.
    for (ElderPersonRow *row : std::as_const(m_rows)) {
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
    m_rows.clear();
    for (int i = 0; i < people.size(); ++i) {
        auto *row = new ElderPersonRow(people.at(i), i);
        connect(row, &ElderPersonRow::removeRequested, this, [this](int index) {
            // The index comes from the row that emitted the signal. Without a state, the request
            // is dropped.
            if (m_state) {
                m_state->removePerson(index);
            }
        });
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
    }
    // For example, with three rows and focus on the third, removing it leaves two, and qMin(2, 1)
    // moves focus to the new last row. When no rows remain, focus goes to the add button.
    if (focused >= 0) {
        QWidget *next = m_rows.isEmpty() ? static_cast<QWidget *>(m_add)
                                         : m_rows.at(qMin(focused, int(m_rows.size()) - 1));
        next->setFocus(Qt::OtherFocusReason);
    }
}

void ElderFamilyCard::retranslate()
{
    elder::setHeading(m_heading, QStringLiteral("📞"), QStringLiteral("My family to call"));
    hud::setButtonText(m_add, t(QStringLiteral("Add to my family list")));
    m_note->setText(
        t(QStringLiteral("A son, daughter or grandchild can set this up for you on your phone.")));
    // The person rows carry their own translated texts and are retranslated here with the card.
    for (ElderPersonRow *row : std::as_const(m_rows)) {
        row->retranslate();
    }
}

QList<QWidget *> ElderFamilyCard::focusables() const
{
    QList<QWidget *> list;
    for (ElderPersonRow *row : m_rows) {
        // Each row comes before its remove button, and the add button is always last.
        list << row << row->removeButton();
    }
    list << m_add;
    return list;
}

void ElderFamilyCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The event is handled first and then passed on to HudPanel.
        retranslate();
    }
    HudPanel::changeEvent(event);
}
