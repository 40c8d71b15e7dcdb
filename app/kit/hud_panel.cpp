/*
 * Lets a widget's glow extend past its own rectangle by having an ancestor paint it. On show,
 * move, resize and reparent, a HaloWidget picks a host (rehost): the nearest ancestor that is
 * marked as a halo host, is a window or scroll viewport, or has room for the whole glow. Marked
 * hosts such as HudPanel call paintHalos at the end of their paintEvent, so the glows land over
 * their fill and under their children. Other hosts get an event filter that paints the glow when
 * their paint event arrives. The panel, the glowing and elided labels and the icon chip are built
 * on these pieces.
 */
#include "kit/hud_panel.h"

#include "kit/icons.h"
#include "kit/palette.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace {
// Dynamic property set by markHaloHost. A host carrying it paints halos itself instead of getting
// the event filter.
constexpr const char *kHostProperty = "hudHaloHost";

bool isAwareHost(const QWidget *widget)
{
    return widget->property(kHostProperty).toBool();
}

// The glow is not painted beyond a scroll area's viewport or a window anyway.
bool isBoundary(const QWidget *widget)
{
    if (widget->isWindow()) {
        return true;
    }
    const QWidget *parent = widget->parentWidget();
    const auto *area = parent ? qobject_cast<const QAbstractScrollArea *>(parent) : nullptr;
    return area && area->viewport() == widget;
}
} // namespace

HaloWidget::~HaloWidget()
{
    // The QPointer is null once the host is gone, so the filter is removed only from a live host.
    if (m_host) {
        m_host->removeEventFilter(this);
    }
}

void HaloWidget::markHaloHost(QWidget *host)
{
    host->setProperty(kHostProperty, true);
}

void HaloWidget::paintHalos(QWidget *host, QPainter &painter, const QRegion &region)
{
    // findChildren searches all descendants, so views deeper down that are hosted here are found.
    // Views hosted elsewhere, or hidden, are skipped.
    for (HaloWidget *view : host->findChildren<HaloWidget *>()) {
        if (view->m_host != host || !view->isVisible()) {
            continue;
        }
        const QRect halo = view->haloRectIn(host);
        if (!region.intersects(halo)) {
            continue;
        }
        const QRect box(view->mapTo(host, QPoint(0, 0)), view->size());
        painter.save();
        // Clipped to the repainted region so the glow does not spill into areas that are not being
        // repainted.
        painter.setClipRegion(region);
        view->paintHalo(painter, QRectF(box));
        painter.restore();
    }
}

QRect HaloWidget::haloRectIn(const QWidget *host) const
{
    const int r = haloReach();
    // The view's rectangle in host coordinates, grown by the reach on each side: a 28-pixel chip
    // with reach 9 gives 46 pixels.
    return QRect(mapTo(host, QPoint(0, 0)), size()).adjusted(-r, -r, r, r);
}

void HaloWidget::rehost()
{
    QWidget *host = nullptr;
    // Hidden views and views without glow end up with no host, which drops any old one.
    if (haloReach() > 0 && isVisible()) {
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            // Walks up from the parent and stops at the first marked host, boundary or ancestor
            // whose rectangle holds the whole glow. A boundary is taken even when the glow does
            // not fit in it, and the glow is then clipped.
            if (isAwareHost(w) || isBoundary(w) || w->rect().contains(haloRectIn(w))) {
                host = w;
                break;
            }
        }
    }
    if (host == m_host) {
        return;
    }
    // The old host loses the filter and repaints where the glow was.
    if (m_host) {
        m_host->removeEventFilter(this);
        m_host->update(haloRectIn(m_host));
    }
    m_host = host;
    if (host) {
        // Marked hosts already call paintHalos, so a filter on them as well would paint the glow
        // twice.
        if (!isAwareHost(host)) {
            host->installEventFilter(this);
        }
        host->update(haloRectIn(host));
    }
}

void HaloWidget::updateHalo()
{
    if (m_host) {
        m_host->update(haloRectIn(m_host));
    }
}

bool HaloWidget::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::Move:
    case QEvent::Resize:
        if (m_host) {
            // Where the glow was before, the host shows its own background again.
            m_host->update();
        }
        // Moves and resizes arrive after the geometry has changed, so the old glow area is no
        // longer known. The full update above covers it, including when rehost keeps the same host
        // and returns early.
        rehost();
        break;
    case QEvent::Hide:
        // The host is kept. Hidden views are skipped when painting, so repainting the area clears
        // the glow.
        updateHalo();
        break;
    default:
        break;
    }
    return QFrame::event(event);
}

bool HaloWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Event filters run before the host's own handler, so the glow is painted first and the host
    // paints over it.
    if (watched == m_host && event->type() == QEvent::Paint && isVisible()) {
        const QRegion &region = static_cast<QPaintEvent *>(event)->region();
        const QRect halo = haloRectIn(m_host);
        if (region.intersects(halo)) {
            // Under the host's own painting: the host of a plain view paints nothing opaque.
            QPainter painter(m_host);
            painter.setClipRegion(region);
            paintHalo(painter, QRectF(QRect(mapTo(m_host, QPoint(0, 0)), size())));
        }
    }
    // The event is passed on, so the host still paints itself afterwards.
    return QFrame::eventFilter(watched, event);
}

HudPanel::HudPanel(const QColor &color, qreal glow, int padding, QWidget *parent)
    : HaloWidget(parent), m_color(color), m_glow(glow), m_padding(padding)
{
    setFrameShape(QFrame::NoFrame);
    // Children are laid out inside the padding, so they stay clear of the rounded border.
    setContentsMargins(padding, padding, padding, padding);
    // Views inside a panel glow over its fill, not under it.
    markHaloHost(this);
}

HudPanel::HudPanel(QWidget *parent) : HudPanel(hud::neon(), 0.6, 16, parent) {}

void HudPanel::setColor(const QColor &color)
{
    m_color = color;
    update();
    // The colour does not change the glow's reach, so one halo update covers the change.
    updateHalo();
}

void HudPanel::setGlow(qreal glow)
{
    // The reach grows with glow, so the old area is repainted before the change and the new area
    // after it.
    updateHalo();
    m_glow = glow;
    update();
    updateHalo();
}

void HudPanel::setPadding(int padding)
{
    m_padding = padding;
    setContentsMargins(padding, padding, padding, padding);
}

int HudPanel::haloReach() const
{
    return decoration().reach();
}

void HudPanel::paintHalo(QPainter &painter, const QRectF &box) const
{
    const HudDecoration look = decoration();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const HudShadow &shadow : look.shadows) {
        paintShadow(painter, box, look.radius, shadow);
    }
    painter.restore();
}

void HudPanel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    HudDecoration look = decoration();
    look.shadows.clear(); // painted under the panel by its halo host
    look.paint(painter, QRectF(rect()));
    // Called last, so the children's glows lie over the fill. Child widgets paint afterwards, so
    // they stay above the glows.
    paintHalos(this, painter, event->region());
}

GlowLabel::GlowLabel(const QString &text, const HudTextStyle &style, QWidget *parent)
    : QWidget(parent), m_text(text), m_style(style)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text);
}

GlowLabel *GlowLabel::icon(const QString &name, qreal size, const QColor &color,
                           const HudShadow &shadow, QWidget *parent)
{
    HudTextStyle style;
    style.color = color;
    style.font = icons::font(size);
    style.shadow = shadow;
    auto *label = new GlowLabel(icons::glyph(name), style, parent);
    // Replaces the glyph name that the constructor set with the icon name.
    label->setAccessibleName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setObjectName(QStringLiteral("icon-") + name);
    return label;
}

void GlowLabel::setText(const QString &text)
{
    // Unchanged text skips the relayout and repaint.
    if (text == m_text) {
        return;
    }
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void GlowLabel::setTextStyle(const HudTextStyle &style)
{
    m_style = style;
    updateGeometry();
    update();
}

void GlowLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QSize GlowLabel::sizeHint() const
{
    const QFontMetricsF metrics(m_style.font);
    // Two spare pixels are added to the width; the glow itself is not counted.
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))) + 2,
                 int(std::ceil(metrics.height())));
}

QSize GlowLabel::minimumSizeHint() const
{
    // The label may shrink to 24 pixels wide, or to its natural width if that is smaller.
    return QSize(qMin(sizeHint().width(), 24), sizeHint().height());
}

void GlowLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintGlowText(painter, QRectF(rect()), int(m_alignment), m_text, m_style);
}

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void ElidedLabel::setText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QString ElidedLabel::shownText() const
{
    // Elided to the current width, so the shown text changes with resizes.
    return fontMetrics().elidedText(m_text, Qt::ElideRight, width());
}

QSize ElidedLabel::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(m_text) + 2, fontMetrics().height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Narrow enough to show only the ellipsis.
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")) + 2, fontMetrics().height());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

namespace {
constexpr int kChipGlyph = 16;
constexpr int kChipPadding = 6;
constexpr int kChipRadius = 8;
constexpr qreal kChipGlow = 0.45;
} // namespace

IconChip::IconChip(const QString &icon, const QColor &color, QWidget *parent)
    : HaloWidget(parent), m_icon(icon), m_color(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(icon);
    setFrameShape(QFrame::NoFrame);
}

QSize IconChip::sizeHint() const
{
    // 16 + 2·6 = 28 pixels square.
    const int side = kChipGlyph + 2 * kChipPadding;
    return QSize(side, side);
}

int IconChip::haloReach() const
{
    HudDecoration look;
    // The same shadows as paintHalo. At 0.45 the reach is ceil(max(8.1·0.75 - 2, 16.2·0.75 - 4)) =
    // 9.
    look.shadows = neonGlow(m_color, kChipGlow);
    return look.reach();
}

void IconChip::paintHalo(QPainter &painter, const QRectF &box) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const HudShadow &shadow : neonGlow(m_color, kChipGlow)) {
        paintShadow(painter, box, kChipRadius, shadow);
    }
    painter.restore();
}

void IconChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the one-pixel border sits inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(hud::alpha(m_color, 0.14));
    painter.setPen(QPen(hud::alpha(m_color, 0.45), 1));
    painter.drawRoundedRect(box, kChipRadius, kChipRadius);
    painter.setFont(icons::font(kChipGlyph));
    painter.setPen(m_color);
    painter.drawText(box, Qt::AlignCenter, icons::glyph(m_icon));
}
