#include "kit/focus_ring.h"

#include "kit/clickable_card.h"
#include "kit/palette.h"
#include "kit/theme.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusFrame>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>

namespace {

// A focus frame, so the toolkit keeps it out of the accessible tree and follows the
// control's moves and size for it; it paints only the ring.
class Ring final : public QFocusFrame
{
public:
    void setRadius(qreal radius)
    {
        m_radius = radius;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!widget()) {
            return;
        }
        const qreal width = hudComponents(hud::brightness()).fieldFocusWidth;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(hud::palette().accent, width));
        painter.setBrush(Qt::NoBrush);
        // The frame stands out from the control by the style's margin on every side; the
        // ring's outer edge follows the control's corners at that distance.
        const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        const qreal margin = (rect().width() - widget()->width()) / 2.0;
        const qreal radius = std::max<qreal>(0, m_radius + margin - width / 2);
        painter.drawRoundedRect(box, radius, radius);
    }

private:
    qreal m_radius = 8;
};

// Controls that show their focus in their own way, and containers that only pass it on.
bool wantsRing(const QWidget *widget)
{
    if (widget->isWindow() || qobject_cast<const QLineEdit *>(widget) ||
        qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget) ||
        qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QComboBox *>(widget) ||
        qobject_cast<const ClickableCard *>(widget) || qobject_cast<const QMenu *>(widget) ||
        qobject_cast<const QMenuBar *>(widget) || qobject_cast<const QFocusFrame *>(widget)) {
        return false;
    }
    if (const auto *view = qobject_cast<const QGraphicsView *>(widget)) {
        return !view->scene() || view->scene()->items().isEmpty();
    }
    return true;
}

// The corner radius of the control, as the look draws it.
qreal radiusOf(const QWidget *widget)
{
    const HudComponents &c = hudComponents(hud::brightness());
    if (qobject_cast<const QPushButton *>(widget)) {
        const QString kind = widget->property("hud").toString();
        if (kind == QLatin1String("chip") || kind == QLatin1String("segment")) {
            return qMin<qreal>(c.chipRadius, widget->height() / 2.0);
        }
        return kind == QLatin1String("fab") ? c.fabRadius : c.buttonRadius;
    }
    if (qobject_cast<const QToolButton *>(widget)) {
        return 10;
    }
    if (qobject_cast<const QAbstractButton *>(widget)) {
        return qMin<qreal>(widget->height() / 2.0, 12);
    }
    return 6;
}

class Tracker final : public QObject
{
public:
    using QObject::QObject;

    QWidget *ringed() const { return m_ring ? m_ring->widget() : nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->hasFocus()) {
                follow(wantsRing(widget) ? widget : nullptr);
            }
        } else if (event->type() == QEvent::FocusOut && m_ring && m_ring->widget() == watched) {
            follow(nullptr);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void follow(QWidget *widget)
    {
        if (!widget) {
            if (m_ring) {
                m_ring->setWidget(nullptr);
            }
            return;
        }
        // The ring lives beside the control; a page that goes takes it along.
        if (!m_ring) {
            m_ring = new Ring;
        }
        m_ring->setRadius(radiusOf(widget));
        m_ring->setWidget(widget);
    }

    QPointer<Ring> m_ring;
};

QPointer<Tracker> &tracker()
{
    static QPointer<Tracker> instance;
    return instance;
}

} // namespace

namespace focusring {

void install()
{
    if (tracker() || !qApp) {
        return;
    }
    tracker() = new Tracker(qApp);
    qApp->installEventFilter(tracker());
}

QWidget *ringedWidget()
{
    return tracker() ? tracker()->ringed() : nullptr;
}

} // namespace focusring
