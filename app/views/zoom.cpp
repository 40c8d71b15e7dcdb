#include "views/zoom.h"

// The host header names its views only by declaration; their definitions come first.
#include "views/place_views.h"
#include "views/places_host.h"

#include "kit/accessibility.h"
#include "kit/hud_paint.h"
#include "kit/icons.h"
#include "kit/tab_chain.h"

#include <QAction>
#include <QGestureEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

namespace {
// The magnification that counts as "zoomed": below it the badge is hidden and drags reach
// the page.
constexpr double kZoomedAbove = 1.01;
// The smallest change of scale that rebuilds the view.
constexpr double kRebuildStep = 0.01;
// One keyboard step, and the wheel's factor per notch (120 units).
constexpr double kKeyStep = 1.25;
constexpr double kWheelNotch = 1.2;

constexpr int kBadgeTop = 6;
constexpr int kBadgeRight = 10;
constexpr int kBadgePadX = 12;
constexpr int kBadgePadY = 7;
constexpr int kBadgeIcon = 18;
constexpr int kBadgeGap = 6;
constexpr int kBadgeShadow = 6; // room for the raised look around the chip

// The page's own Tab handling ends at the page's edge; from there the view decides.
class ZoomProxy final : public QGraphicsProxyWidget
{
public:
    explicit ZoomProxy(KeltoZoom *view) : m_view(view) {}

protected:
    bool focusNextPrevChild(bool next) override { return m_view->moveFocus(next); }

private:
    KeltoZoom *m_view;
};

QFont badgeFont()
{
    QFont font;
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    return font;
}
} // namespace

KeltoZoomState::KeltoZoomState(QObject *parent) : QObject(parent) {}

void KeltoZoomState::setController(const QTransform &controller)
{
    if (controller == m_controller) {
        return;
    }
    m_controller = controller;
    emit controllerChanged();
}

void KeltoZoomState::setScale(double scale)
{
    m_scale = scale;
}

void KeltoZoomState::reset()
{
    setController(QTransform());
}

double KeltoZoomState::scaleOf(const QTransform &t)
{
    return qMax(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
}

ZoomResetBadge::ZoomResetBadge(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("kelto-zoom-reset"));
    setFont(badgeFont());
    setCursor(Qt::PointingHandCursor);
    // A Tab stop after the page's controls while it shows (Ctrl+0 does the same); a click
    // leaves the focus where it was in the page.
    setFocusPolicy(Qt::TabFocus);
}

QString ZoomResetBadge::textFor(double scale)
{
    // Halves round away from zero, as std::lround does.
    return QString::number(std::lround(scale * 100)) + QStringLiteral("%  →  100%");
}

QSize ZoomResetBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int inner = qMax(kBadgeIcon, metrics.height());
    const int width =
        kBadgePadX + kBadgeIcon + kBadgeGap + metrics.horizontalAdvance(text()) + kBadgePadX;
    return QSize(width + 2 * kBadgeShadow, inner + 2 * kBadgePadY + 2 * kBadgeShadow);
}

void ZoomResetBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box =
        QRectF(rect()).adjusted(kBadgeShadow, kBadgeShadow, -kBadgeShadow, -kBadgeShadow);
    const qreal radius = box.height() / 2;
    paintShadow(painter, box, radius, HudShadow{QColor(0, 0, 0, 90), 8, 0, QPointF(0, 2)});
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, qRound(0.72 * 255)));
    painter.drawRoundedRect(box, radius, radius);
    if (isDown()) {
        painter.setBrush(QColor(255, 255, 255, 30));
        painter.drawRoundedRect(box, radius, radius);
    }
    painter.setPen(Qt::white);
    const QRectF iconBox(box.left() + kBadgePadX, box.center().y() - kBadgeIcon / 2.0, kBadgeIcon,
                         kBadgeIcon);
    painter.setFont(icons::font(kBadgeIcon));
    painter.drawText(iconBox, Qt::AlignCenter, icons::glyph(QStringLiteral("zoom_out_map")));
    painter.setFont(font());
    painter.drawText(box.adjusted(kBadgePadX + kBadgeIcon + kBadgeGap, 0, -kBadgePadX, 0),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

KeltoZoom::KeltoZoom(KeltoZoomState &state, QWidget *child, double maxScale, QWidget *parent)
    : QGraphicsView(parent), m_state(state), m_maxScale(maxScale), m_content(child)
{
    setObjectName(QStringLiteral("kelto-zoom"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    // Text and shapes are drawn again at the magnified size, so they stay sharp.
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                   QPainter::SmoothPixmapTransform);
    setCacheMode(QGraphicsView::CacheNone);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setOptimizationFlags(QGraphicsView::DontSavePainterState |
                         QGraphicsView::DontAdjustForAntialiasing);
    // The page always covers the whole view (it never shrinks below normal size and never
    // pans past its edges), so nothing behind the view needs painting.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    // The view holds the application's keyboard focus for the page inside; to assistive
    // tools it is only the page's container.
    setFocusPolicy(Qt::StrongFocus);
    accessibility::install();

    auto *scene = new QGraphicsScene(this);
    setScene(scene);
    // Windows that widgets of the page open (drop-down lists, menus, dialogs) would otherwise
    // be embedded into this scene as well: clipped by the view, between the placement strips,
    // and magnified with the page. As real windows they open above everything, at the place
    // the page maps to on the screen.
    child->setParent(nullptr, Qt::Window | Qt::BypassGraphicsProxyWidget);
    m_proxy = new ZoomProxy(this);
    m_proxy->setWidget(child);
    scene->addItem(m_proxy);
    m_proxy->setPos(0, 0);
    m_proxy->setFocus();

    viewport()->grabGesture(Qt::PinchGesture);

    const auto addZoomAction = [this](const QList<QKeySequence> &keys, auto slot) {
        auto *action = new QAction(this);
        action->setShortcuts(keys);
        // Anywhere in the window, the placements around the view included.
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
    };
    // Ctrl+= too: on most keyboards "+" is Shift+"=".
    addZoomAction({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
                  [this] { zoomBy(kKeyStep); });
    addZoomAction({QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [this] { zoomBy(1 / kKeyStep); });
    addZoomAction({QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { m_state.reset(); });

    m_badge = new ZoomResetBadge(this);
    m_badge->hide();
    connect(m_badge, &QAbstractButton::clicked, this, [this] { m_state.reset(); });

    connect(&m_state, &KeltoZoomState::controllerChanged, this, &KeltoZoom::applyController);
    applyController();
    rebuild();
}

QWidget *KeltoZoom::builder(KeltoZoomState &state, QWidget *child)
{
    return new KeltoPlacesHost(new KeltoZoom(state, child ? child : new QWidget, 4.0));
}

QWidget *KeltoZoom::child() const
{
    return m_content;
}

bool KeltoZoom::panning() const
{
    return dragMode() == QGraphicsView::ScrollHandDrag;
}

QTransform KeltoZoom::clamped(const QTransform &t) const
{
    const double s = qBound(1.0, KeltoZoomState::scaleOf(t), m_maxScale);
    const QSizeF size = viewport()->size();
    // The page always covers the view: no pan beyond its edges.
    const double dx = qBound(size.width() - size.width() * s, t.dx(), 0.0);
    const double dy = qBound(size.height() - size.height() * s, t.dy(), 0.0);
    return QTransform(s, 0, 0, s, dx, dy);
}

void KeltoZoom::zoomBy(double factor, const QPointF &focus)
{
    const QTransform current = clamped(m_state.controller());
    const double from = current.m11();
    const double to = qBound(1.0, from * factor, m_maxScale);
    const QPointF page = (focus - QPointF(current.dx(), current.dy())) / from;
    const QPointF offset = focus - page * to;
    m_state.setController(clamped(QTransform(to, 0, 0, to, offset.x(), offset.y())));
}

void KeltoZoom::zoomBy(double factor)
{
    zoomBy(factor, QRectF(viewport()->rect()).center());
}

void KeltoZoom::applyController()
{
    const QTransform shown = clamped(m_state.controller());
    const double s = shown.m11();
    m_applying = true;
    if (transform().m11() != s) {
        setTransform(QTransform::fromScale(s, s));
    }
    horizontalScrollBar()->setValue(qRound(-shown.dx()));
    verticalScrollBar()->setValue(qRound(-shown.dy()));
    m_applying = false;

    if (std::abs(s - m_state.scale()) > kRebuildStep) {
        m_state.setScale(s);
        rebuild();
    }
}

void KeltoZoom::rebuild()
{
    const bool zoomed = m_state.scale() > kZoomedAbove;
    setDragMode(zoomed ? QGraphicsView::ScrollHandDrag : QGraphicsView::NoDrag);
    if (!zoomed) {
        viewport()->unsetCursor();
    }
    m_badge->setText(ZoomResetBadge::textFor(m_state.scale()));
    m_badge->setAccessibleName(m_badge->text());
    m_badge->setVisible(zoomed);
    placeBadge();
}

void KeltoZoom::placeBadge()
{
    // Measured only once it shows: its arrow needs a face of its own, not worth loading at start.
    if (m_badge->isHidden()) {
        return;
    }
    const QSize size = m_badge->sizeHint();
    m_badge->setGeometry(width() - kBadgeRight - size.width() + kBadgeShadow,
                         kBadgeTop - kBadgeShadow, size.width(), size.height());
    m_badge->raise();
}

void KeltoZoom::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    const QSize size = viewport()->size();
    m_proxy->resize(size);
    scene()->setSceneRect(0, 0, size.width(), size.height());
    applyController();
    placeBadge();
}

void KeltoZoom::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    if (m_applying) {
        return;
    }
    // A drag or a wheel moved the magnified page: remember where it is.
    const double s = clamped(m_state.controller()).m11();
    m_state.setController(
        QTransform(s, 0, 0, s, -horizontalScrollBar()->value(), -verticalScrollBar()->value()));
}

void KeltoZoom::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const double notches = event->angleDelta().y() / 120.0;
        if (notches != 0) {
            zoomBy(std::pow(kWheelNotch, notches), event->position());
        }
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

bool KeltoZoom::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        // With a control focused inside, the page hands Tab on (a text box may keep it); with
        // none, the view moves the focus itself.
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && m_content &&
            !m_content->focusWidget()) {
            const bool next = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            if (focusNextPrevChild(next)) {
                event->accept();
                return true;
            }
        }
    }
    return QGraphicsView::event(event);
}

bool KeltoZoom::focusNextPrevChild(bool next)
{
    if (isWindow() || !parentWidget()) {
        return tabchain::cycle(tabchain::stops(this), next);
    }
    // Past the page: the controls around the view, as the parents order them.
    return QWidget::focusNextPrevChild(next);
}

bool KeltoZoom::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            zoomBy(1.0 + gesture->value(), gesture->position());
            return true;
        }
        if (gesture->gestureType() == Qt::SmartZoomNativeGesture) {
            if (m_state.scale() > kZoomedAbove) {
                m_state.reset();
            } else {
                zoomBy(2.0, gesture->position());
            }
            return true;
        }
    }
    if (event->type() == QEvent::Gesture) {
        auto *gestures = static_cast<QGestureEvent *>(event);
        if (auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged) {
                zoomBy(pinch->scaleFactor(), viewport()->mapFromGlobal(pinch->centerPoint()));
            }
            gestures->accept(pinch);
            return true;
        }
    }
    return QGraphicsView::viewportEvent(event);
}
