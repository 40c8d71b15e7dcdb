/*
 * Builds the "My details" form card: labelled text fields, a date-of-birth button, a facing
 * drop-down and a save button, all reading from and writing to a shared HubScreenState by field
 * key. User edits go straight into the state, while showState copies the state's values back into
 * the widgets. The save button asks the state to connect all. Labels, accessible names and button
 * texts come from retranslate, which runs at construction and on each language change.
 */
#include "pages/home/details_card.h"

#include "kit/accessibility.h"
#include "kit/dialogs.h"
#include "kit/form_kit.h"
#include "kit/hud_button.h"
#include "kit/hud_paint.h"
#include "kit/labels.h"
#include "kit/theme.h"
#include "pages/home/screen_state.h"
#include "platform/clock.h"
#include "platform/i18n.h"
#include "platform/link_text.h"
#include "platform/services.h"
#include "services/link.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDoubleValidator>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace {
// Decimal numbers without a sign, as the plot and bearing fields take them.
QValidator *unsignedDecimal(QObject *parent)
{
    // Accepts digits with at most one dot, and also an empty text or a lone dot: "12.5", ".5" and
    // "12." pass, "-3" and "1.2.3" do not.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*[.]?[0-9]*")),
                                           parent);
}
} // namespace

HubDetailsCard::HubDetailsCard(HubScreenState *state, QWidget *parent)
    : QFrame(parent), m_state(state)
{
    setObjectName(QStringLiteral("hub-details"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    m_title = new QLabel;
    hud::setTextStyle(m_title, HudText::LargeTitle);
    accessibility::markHeading(m_title);
    accessibility::setRole(this, QAccessible::Grouping);
    m_subtitle = new WrappedLabel;
    hud::setTextStyle(m_subtitle, HudText::BodySmall);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);

    column->addWidget(addEdit(QStringLiteral("name")));
    m_dob = new HudButton(QString(), hud::ButtonKind::Outlined, QStringLiteral("cake"));
    m_dob->setObjectName(QStringLiteral("dob"));
    connect(m_dob, &QPushButton::clicked, this, &HubDetailsCard::pickDob);
    column->addWidget(m_dob);
    column->addWidget(addEdit(QStringLiteral("mobile")));
    // m_edits holds the key's line edit as soon as addEdit returns, so it can be tuned here.
    m_edits.value(QStringLiteral("mobile"))->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(addEdit(QStringLiteral("business")));
    column->addWidget(addEdit(QStringLiteral("vehicle"), QStringLiteral("HR 26 AB 1234")));
    QHBoxLayout *plot = addRow(column);
    plot->addWidget(addEdit(QStringLiteral("plot_l")), 1);
    plot->addWidget(addEdit(QStringLiteral("plot_b")), 1);

    QHBoxLayout *bearing = addRow(column);
    bearing->addWidget(addEdit(QStringLiteral("bearing"), QStringLiteral("0–360")), 1);
    // The drop-down makes its list's window when its style changes, and moving it into another
    // parent styles that window again: it is made in its place.
    auto *facing = new QWidget(bearing->parentWidget());
    m_facing = new QComboBox(facing);
    m_facing->setObjectName(QStringLiteral("facing"));
    for (const QString &entry : HubScreenState::facingEntries()) {
        // Each item keeps the raw entry as its data; the empty entry only displays as a dash, so
        // choosing it writes an empty value.
        m_facing->addItem(entry.isEmpty() ? QStringLiteral("—") : entry, entry);
    }
    // Only a choice by the user changes the field: a value outside the entries stays as it is.
    connect(m_facing, &QComboBox::activated, this, [this](int index) {
        m_state->setField(QStringLiteral("facing"), m_facing->itemData(index).toString());
    });
    auto *facingColumn = new QVBoxLayout(facing);
    facingColumn->setContentsMargins(0, 0, 0, 0);
    facingColumn->setSpacing(4);
    m_facingLabel = new QLabel;
    m_facingLabel->setBuddy(m_facing);
    hud::setTextStyle(m_facingLabel, HudText::MediumLabel);
    facingColumn->addWidget(m_facingLabel);
    facingColumn->addWidget(m_facing);
    bearing->addWidget(facing, 1);
    for (const QString &key :
         {QStringLiteral("plot_l"), QStringLiteral("plot_b"), QStringLiteral("bearing")}) {
        // The validator is parented to its edit, so it is deleted along with it.
        m_edits.value(key)->setValidator(unsignedDecimal(m_edits.value(key)));
        m_edits.value(key)->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }

    m_save = new BusyButton(QString(), hud::ButtonKind::Filled, QStringLiteral("link"));
    m_save->setObjectName(QStringLiteral("hub-save"));
    connect(m_save, &QPushButton::clicked, this, [this] { m_state->connectAll(); });
    column->addWidget(m_save);

    // Tab follows the form from top to bottom.
    QWidget *previous = nullptr;
    const QList<QWidget *> order{m_edits.value(u"name"_s),
                                 m_dob,
                                 m_edits.value(u"mobile"_s),
                                 m_edits.value(u"business"_s),
                                 m_edits.value(u"vehicle"_s),
                                 m_edits.value(u"plot_l"_s),
                                 m_edits.value(u"plot_b"_s),
                                 m_edits.value(u"bearing"_s),
                                 m_facing,
                                 m_save};
    for (QWidget *next : order) {
        if (previous) {
            setTabOrder(previous, next);
        }
        previous = next;
    }
    // Enter in the last text field saves, as the form's submit.
    connect(m_edits.value(u"bearing"_s), &QLineEdit::returnPressed, m_save, &QPushButton::click);

    // Fills the labels, then the field values from the state, so the card opens showing what the
    // state holds.
    retranslate();
    showState();
}

QWidget *HubDetailsCard::addEdit(const QString &key, const QString &hint)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(key);
    edit->setPlaceholderText(hint);
    // textEdited fires only for user typing, not for setText in showState, so copying the state in
    // never writes back to it.
    connect(edit, &QLineEdit::textEdited, this,
            [this, key](const QString &text) { m_state->setField(key, text); });
    m_edits.insert(key, edit);
    auto *label = new QLabel;
    label->setBuddy(edit);
    hud::setTextStyle(label, HudText::MediumLabel);
    m_labels.insert(key, label);
    // The box has no parent yet; adding it to the caller's layout gives it one.
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(label);
    column->addWidget(edit);
    return box;
}

QHBoxLayout *HubDetailsCard::addRow(QVBoxLayout *column)
{
    // Parented to the card so the row's layout has a parent widget, which the bearing row passes
    // on to the facing box.
    auto *row = new QWidget(this);
    column->addWidget(row);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    return layout;
}

void HubDetailsCard::showState()
{
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        const QString text = m_state->field(it.key());
        // Only changed texts are set, since setText moves the cursor to the end and clears the
        // edit's undo history, which would disturb a field being typed in.
        if (it.value()->text() != text) {
            it.value()->setText(text);
        }
    }
    const QString dob = m_state->field(QStringLiteral("dob"));
    hud::setButtonText(m_dob, HubScreenState::dobLabel(dob));
    const int facing =
        HubScreenState::facingEntries().indexOf(m_state->field(QStringLiteral("facing")));
    // A value not among the entries shows the first entry, but the field keeps its value until the
    // user picks one.
    m_facing->setCurrentIndex(facing < 0 ? 0 : facing);
    // Busy, the button ignores presses but stays enabled, so the focus stays where it was.
    m_save->setBusy(m_state->busy());
}

void HubDetailsCard::pickDob()
{
    const QString dob = m_state->field(QStringLiteral("dob"));
    // The picker runs asynchronously, and its result is handled only while the card, the context
    // of the connection, still exists. Dates run from 1 January 1900 to today in India's time.
    QCoro::connect(dialogs::pickDate(this, rt(QStringLiteral("Date of birth")),
                                     HubScreenState::pickerStart(dob), QDate(1900, 1, 1),
                                     todayInIndia(services::clock().now())),
                   this, [this](const std::optional<QDate> &date) {
                       // An empty result leaves the field unchanged.
                       if (date) {
                           // Stored as ISO text, e.g. 1990-03-07.
                           m_state->setField(QStringLiteral("dob"),
                                             date->toString(QStringLiteral("yyyy-MM-dd")));
                       }
                   });
}

void HubDetailsCard::retranslate()
{
    m_title->setText(t(QStringLiteral("My details")));
    setAccessibleName(m_title->text());
    m_subtitle->setText(
        t(QStringLiteral("Entered once here, shared with every NUVORA app you have.")));
    for (auto it = m_labels.cbegin(); it != m_labels.cend(); ++it) {
        // Each label's text is its key's field name, translated at run time, and the same text
        // names its edit for assistive tools.
        const QString name = rt(keltoFieldName(it.key()));
        it.value()->setText(name);
        m_edits.value(it.key())->setAccessibleName(name);
    }
    const QString facing = rt(keltoFieldName(QStringLiteral("facing")));
    m_facingLabel->setText(facing);
    m_facing->setAccessibleName(facing);
    // Its pop-up list takes the focus while open: assistive tools name it too.
    m_facing->view()->setAccessibleName(facing);
    hud::setButtonText(m_save, t(QStringLiteral("Save & connect all")));
    // The date button's text is made again from the stored date, along with the other texts.
    hud::setButtonText(m_dob, HubScreenState::dobLabel(m_state->field(QStringLiteral("dob"))));
}

void HubDetailsCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Draws the panel in the accent colour over the whole card, inset half a pixel on each side so
    // that an antialiased edge on the border lands within the widget.
    hudPanel(hud::palette().accent, 0.0)
        .paint(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void HubDetailsCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Texts are redone before the base class sees the event.
        retranslate();
    }
    QFrame::changeEvent(event);
}
