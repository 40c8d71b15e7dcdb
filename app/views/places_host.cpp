#include "views/places_host.h"

#include "kit/notice_host.h"
#include "kit/tab_chain.h"
#include "platform/lifecycle.h"
#include "views/place_views.h"

#include <QFocusEvent>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Takes a view out of the tree at once (so nothing finds it any more) and deletes it once
// the event that led here has finished with it.
void discard(QWidget *view)
{
    if (view) {
        view->hide();
        view->setParent(nullptr);
        view->deleteLater();
    }
}

} // namespace

KeltoPlacesHost::KeltoPlacesHost(QWidget *content, QWidget *parent)
    : QWidget(parent), m_content(content)
{
    setObjectName(QStringLiteral("kelto-places"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    if (content) {
        m_column->addWidget(content, 1);
    }
    connect(&KeltoPlaces::items(), &NotifierBase::changed, this, &KeltoPlacesHost::rebuild);
    connect(&KeltoPlaces::closed(), &NotifierBase::changed, this, &KeltoPlacesHost::rebuild);
    // Placements, their pictures and their fetches come after the first frame of the page.
    lifecycle::afterFirstFrame([] { KeltoPlaces::start(); }, this);
    rebuild();
}

void KeltoPlacesHost::rebuild()
{
    const QSet<QString> &closed = KeltoPlaces::closed().value();
    QList<KeltoPlace> top;
    QList<KeltoPlace> bottom;
    std::optional<KeltoPlace> popup;
    for (const KeltoPlace &item : KeltoPlaces::items().value()) {
        if (closed.contains(KeltoPlaces::id(item))) {
            continue;
        }
        // Compared exactly: " top" or "Top" places nothing.
        const QString pos = KeltoPlaces::rawText(item, QStringLiteral("pos"));
        if (pos == QLatin1String("top")) {
            top.append(item);
        } else if (pos == QLatin1String("bottom")) {
            bottom.append(item);
        } else if (pos == QLatin1String("popup") && !popup) {
            popup = item; // the others wait until this one is closed
        }
    }

    replaceStrip(m_top, m_shownTop, top, true);
    replaceStrip(m_bottom, m_shownBottom, bottom, false);

    if (popup != m_shownPopup || (popup && !m_popup)) {
        QWidget *focused = tabchain::focused();
        const bool focusInPopup = m_popup && focused && m_popup->isAncestorOf(focused);
        if (!m_popup && focused && pageAndStripStops().contains(focused)) {
            m_focusBeforePopup = focused;
        }
        discard(m_popup);
        m_shownPopup = popup;
        if (popup) {
            m_popup = new KeltoPlacePopup(*popup, this);
            m_popup->setGeometry(rect());
            m_popup->show();
        } else if (focusInPopup || (focused && !focused->isVisible())) {
            const QList<QWidget *> pageStops = tabchain::stops(m_content);
            if (m_focusBeforePopup && m_focusBeforePopup->isVisible()) {
                tabchain::focusStop(m_focusBeforePopup, Qt::PopupFocusReason);
            } else if (!pageStops.isEmpty()) {
                // Nothing had the focus before: the page's first control, not its container.
                tabchain::focusStop(pageStops.constFirst(), Qt::PopupFocusReason);
            } else if (m_content) {
                m_content->setFocus(Qt::PopupFocusReason);
            }
        }
    }
    if (m_popup) {
        m_popup->raise(); // a strip built just now must not cover the dim layer
    }
}

void KeltoPlacesHost::replaceStrip(QPointer<KeltoPlaceStrip> &strip, QList<KeltoPlace> &shown,
                                   const QList<KeltoPlace> &items, bool top)
{
    if (items == shown && (items.isEmpty() || strip)) {
        return;
    }
    discard(strip);
    shown = items;
    if (items.isEmpty()) {
        fitStrips();
        return;
    }
    strip = new KeltoPlaceStrip(top ? KeltoPlaceStrip::Edge::Top : KeltoPlaceStrip::Edge::Bottom,
                                items);
    if (top) {
        m_column->insertWidget(0, strip);
    } else {
        m_column->addWidget(strip);
    }
    connect(strip, &KeltoPlaceStrip::wantedHeightChanged, this, &KeltoPlacesHost::fitStrips);
    fitStrips();
}

void KeltoPlacesHost::fitStrips()
{
    // Each strip takes what it needs up to its own share of the window; when both need more
    // than the room, neither is cut below half of it, and the one that needs less leaves the
    // rest to the other.
    const int room = height() - int(std::ceil(height() * kPageShare));
    const int most = int(height() * KeltoPlaceStrip::kMaxShare);
    const int topWants = m_top ? std::min(m_top->wantedHeight(), most) : 0;
    const int bottomWants = m_bottom ? std::min(m_bottom->wantedHeight(), most) : 0;
    const int topCap = std::min(topWants, std::max(room / 2, room - bottomWants));
    const int bottomCap = std::min(bottomWants, room - topCap);
    if (m_top) {
        m_top->fitToCap(topCap);
    }
    if (m_bottom) {
        m_bottom->fitToCap(bottomCap);
    }
    // Only in a window: a host not yet placed would get a notice host of its own.
    NoticeHost *notices = isVisible() ? NoticeHost::of(this) : nullptr;
    if (notices) {
        const QWidget *window = hud::outerWindow(this);
        const bool inWindow = window == this || window->isAncestorOf(this);
        const int hostFoot = inWindow ? mapTo(window, QPoint(0, height())).y() : window->height();
        const int bottomStrip = m_bottom ? m_bottom->maximumHeight() : 0;
        notices->setFloor(window->height() - hostFoot + bottomStrip);
    }
}

bool KeltoPlacesHost::focusNextPrevChild(bool next)
{
    if (m_popup) {
        return tabchain::cycle(tabchain::stops(m_popup), next);
    }
    return tabchain::cycle(pageAndStripStops(), next);
}

QList<QWidget *> KeltoPlacesHost::pageAndStripStops() const
{
    QList<QWidget *> stops;
    for (QWidget *part : {static_cast<QWidget *>(m_top.data()), m_content.data(),
                          static_cast<QWidget *>(m_bottom.data())}) {
        stops += tabchain::stops(part);
    }
    return stops;
}

void KeltoPlacesHost::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (m_popup) {
        const QList<QWidget *> stops = tabchain::stops(m_popup);
        if (!stops.isEmpty()) {
            tabchain::focusStop(stops.constFirst(), event->reason());
        }
    } else if (m_content) {
        m_content->setFocus(event->reason());
    }
}

void KeltoPlacesHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitStrips();
    if (m_popup) {
        m_popup->setGeometry(rect());
    }
}
