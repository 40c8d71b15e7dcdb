/*
 * Adds extras to a QLineEdit: a leading icon action marked as decoration, and RevealButton, a
 * checkable child tool button. RevealButton switches the field between Password and Normal echo.
 * It widens the field's right text margin to make room for itself, and keeps itself pinned to the
 * field's right edge by filtering the field's Resize and Show events. Its render runs on every
 * toggle and language change, so the icon, tooltip and accessible name follow the checked state.
 */
#include "kit/field_buttons.h"

#include "kit/accessibility.h"
#include "kit/icons.h"
#include "kit/retranslate.h"
#include "kit/theme.h"

#include <QAction>
#include <QEvent>
#include <QLineEdit>

namespace hud {

void addFieldIcon(QLineEdit *field, const QString &icon)
{
    QAction *action =
        field->addAction(icons::icon(icon, hud::palette().muted), QLineEdit::LeadingPosition);
    // The field draws the action as a small button of its own: a picture, not a control.
    for (QObject *shown : action->associatedObjects()) {
        // The action's associated objects can include the field itself; only the separate button
        // the field draws is marked decorative.
        if (auto *button = qobject_cast<QWidget *>(shown); button && button != field) {
            accessibility::markDecorative(button);
        }
    }
}

namespace {
constexpr int kButtonSide = 28;
} // namespace

RevealButton::RevealButton(QLineEdit *field, KitText text)
    : QToolButton(field), m_field(field), m_text(text ? text : &t)
{
    setObjectName(field->objectName() + QStringLiteral("-reveal"));
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
    setAutoRaise(true);
    setIconSize(QSize(18, 18));
    setFixedSize(kButtonSide, kButtonSide);
    // Room for the button at the end of the text.
    const QMargins margins = field->textMargins();
    field->setTextMargins(margins.left(), margins.top(), margins.right() + kButtonSide,
                          margins.bottom());
    field->installEventFilter(this);
    connect(this, &QToolButton::toggled, this, &RevealButton::render);
    retranslate::bind(this, [this] { render(); });
    // Tab goes from the field to its button, then on to whatever followed the field.
    QWidget::setTabOrder(field, this);
    // Placed once here for the field's current size; later Resize and Show events move it again.
    place();
}

void RevealButton::setRevealed(bool revealed)
{
    setChecked(revealed);
}

void RevealButton::render()
{
    const bool shown = isChecked();
    m_field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    setIcon(icons::icon(shown ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                        hud::palette().muted));
    const QString name =
        m_text(shown ? QStringLiteral("Hide password") : QStringLiteral("Show password"));
    setToolTip(name);
    setAccessibleName(name);
}

void RevealButton::place()
{
    const QRect inside = m_field->rect();
    // The button sits 2 pixels in from the right edge and is vertically centred, 1 pixel lower.
    // For a 200×40 field, rect().right() is 199 and center().y() is 19, so the button goes to
    // (169, 6).
    move(inside.right() - kButtonSide - 2, inside.center().y() - kButtonSide / 2 + 1);
}

bool RevealButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        place();
    }
    return QToolButton::eventFilter(watched, event);
}

} // namespace hud
