/*
 * Makes a card behave as a single button. A left press and release inside the card, or an
 * activation key, emits clicked. Focus-in creates a ring child on first use, sizes it to the card
 * and raises it; focus-out hides it, and a resize keeps it covering the card. A factory installed
 * when the first card is built shows assistive tools a button with a press action, or a graphic
 * while the card is not clickable.
 */
#include "kit/clickable_card.h"

#include "kit/palette.h"
#include "kit/theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The ring is a child above the card's own children, so a picture that fills the card
// cannot cover it; it never takes the mouse.
class FocusRing final : public QWidget
{
public:
    explicit FocusRing(ClickableCard *card) : QWidget(card), m_card(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const int width = hudComponents(hud::brightness()).fieldFocusWidth;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(hud::palette().accent, width));
        // Moving half the pen width in from the edge keeps the stroke inside the rect: a 2-pixel
        // pen centred 1 pixel in covers the outer 2 pixels.
        const qreal inset = width / 2.0;
        const QRectF box = QRectF(m_card->focusRingRect()).adjusted(inset, inset, -inset, -inset);
        const qreal radius = m_card->focusRingRadius();
        painter.drawRoundedRect(box, radius, radius);
    }

private:
    ClickableCard *m_card;
};

// Assistive tools see a clickable card as a button that can be pressed.
class CardAccessible final : public QAccessibleWidget
{
public:
    explicit CardAccessible(ClickableCard *card) : QAccessibleWidget(card, QAccessible::Button) {}

    QAccessible::Role role() const override
    {
        // This is read on each query, so setClickable switches the role without a new interface.
        return card()->isClickable() ? QAccessible::Button : QAccessible::Graphic;
    }
    QStringList actionNames() const override
    {
        return card()->isClickable() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && card()->isClickable()) {
            emit card()->clicked();
        }
    }

private:
    ClickableCard *card() const { return static_cast<ClickableCard *>(widget()); }
};

QAccessibleInterface *cardAccessible(const QString &, QObject *object)
{
    // Other objects get nullptr, which leaves them to the toolkit's own interfaces.
    if (auto *card = qobject_cast<ClickableCard *>(object)) {
        return new CardAccessible(card);
    }
    return nullptr;
}

bool isActivationKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
           key == Qt::Key_Select;
}

} // namespace

ClickableCard::ClickableCard(QWidget *parent) : QWidget(parent)
{
    // A function-local static runs its initializer once per process, so the factory is installed
    // before any card's interface is asked for.
    static const bool factory = [] {
        QAccessible::installFactory(&cardAccessible);
        return true;
    }();
    Q_UNUSED(factory);
    setAttribute(Qt::WA_Hover);
    setClickable(true);
}

ClickableCard::~ClickableCard() = default;

void ClickableCard::setClickable(bool clickable)
{
    m_clickable = clickable;
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
    if (clickable) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
        // The pressed state and the focus are dropped; clearing the focus runs focusOutEvent,
        // which hides the ring.
        m_down = false;
        if (hasFocus()) {
            clearFocus();
        }
    }
    update();
}

void ClickableCard::setFocusRingRadius(qreal radius)
{
    m_ringRadius = radius;
    if (m_ring) {
        m_ring->update();
    }
}

bool ClickableCard::focusRingShown() const
{
    return m_ring && m_ring->isVisible();
}

void ClickableCard::placeRing()
{
    if (!m_ring) {
        // The ring is made on the first focus-in; the QPointer becomes null if the ring is
        // deleted.
        m_ring = new FocusRing(this);
    }
    m_ring->setGeometry(rect());
    // It is raised each time because children added after it would otherwise stack above it.
    m_ring->raise();
    m_ring->show();
}

void ClickableCard::mousePressEvent(QMouseEvent *event)
{
    if (m_clickable && event->button() == Qt::LeftButton) {
        m_down = true;
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ClickableCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_clickable && event->button() == Qt::LeftButton) {
        // Only a press that began on the card counts; m_down is cleared first so the next release
        // starts fresh.
        const bool wasDown = m_down;
        m_down = false;
        update();
        event->accept();
        // A press that moved off the card before the release is no click.
        if (wasDown && rect().contains(event->position().toPoint())) {
            emit clicked();
        }
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ClickableCard::keyPressEvent(QKeyEvent *event)
{
    // Auto-repeats are ignored, so holding Space emits clicked once.
    if (m_clickable && isActivationKey(event->key()) && !event->isAutoRepeat()) {
        event->accept();
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ClickableCard::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (m_clickable) {
        placeRing();
    }
}

void ClickableCard::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // The ring is hidden even if the card has become unclickable since it was shown.
    if (m_ring) {
        m_ring->hide();
    }
}

void ClickableCard::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void ClickableCard::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void ClickableCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_ring) {
        m_ring->setGeometry(rect());
    }
}
