#include "kit/lazy_line.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

LazyLine::LazyLine(QScrollArea *area, QBoxLayout *line, int count, Make make, int ahead,
                   ViewLength viewLength)
    : QObject(area), m_area(area), m_line(line), m_count(std::max(0, count)),
      m_make(std::move(make)), m_ahead(std::max(1, ahead)), m_viewLength(std::move(viewLength)),
      m_view(area->viewport())
{
    QScrollBar *bar = vertical() ? area->verticalScrollBar() : area->horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &LazyLine::fill);
    m_view->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { focusMoved(now); });
}

bool LazyLine::vertical() const
{
    return m_line->direction() == QBoxLayout::TopToBottom ||
           m_line->direction() == QBoxLayout::BottomToTop;
}

int LazyLine::viewLength() const
{
    if (m_viewLength) {
        return m_viewLength();
    }
    const QWidget *view = m_area->viewport();
    return vertical() ? view->height() : view->width();
}

int LazyLine::lengthOf(QWidget *item) const
{
    // As the layout will give it: its hint within its own bounds.
    const QSize hint =
        item->sizeHint().expandedTo(item->minimumSize()).boundedTo(item->maximumSize());
    if (!vertical()) {
        return hint.width();
    }
    const int width = m_area->viewport()->width();
    const int height =
        item->hasHeightForWidth() && width > 1 ? item->heightForWidth(width) : hint.height();
    return std::clamp(height, item->minimumHeight(), item->maximumHeight());
}

void LazyLine::fill()
{
    const QScrollBar *bar =
        vertical() ? m_area->verticalScrollBar() : m_area->horizontalScrollBar();
    const int needed = bar->value() + viewLength();
    while (m_made < m_count && (m_ends.isEmpty() || m_ends.last() < needed)) {
        makeNext();
    }
    // The items that reach into the view, then `ahead` more.
    const auto inView = std::lower_bound(m_ends.cbegin(), m_ends.cend(), needed) - m_ends.cbegin();
    makeUpTo(int(inView) + 1 + m_ahead);
}

void LazyLine::makeUpTo(int wanted)
{
    while (m_made < m_count && m_made < wanted) {
        makeNext();
    }
}

void LazyLine::makeNext()
{
    QWidget *item = m_make(m_made);
    m_line->insertWidget(m_made, item);
    item->show(); // now, not from the layout's queued call: Tab may be on its way
    // Its Tab stops right after those of the items before it, whenever it was made.
    QList<QWidget *> stops;
    QWidget *widget = item;
    do {
        if (widget->focusPolicy() & Qt::TabFocus) {
            stops.append(widget);
        }
        widget = widget->nextInFocusChain();
    } while (widget != item && item->isAncestorOf(widget));
    for (QWidget *stop : std::as_const(stops)) {
        if (m_lastStop) {
            QWidget::setTabOrder(m_lastStop, stop);
        }
        m_lastStop = stop;
    }
    const int start = m_ends.isEmpty() ? 0 : m_ends.last() + m_line->spacing();
    m_ends.append(start + lengthOf(item));
    m_last = item;
    ++m_made;
}

void LazyLine::focusMoved(QWidget *now)
{
    // The focus on the last item made: make the next ones, so Tab goes on along the line.
    if (now && m_last && (now == m_last || m_last->isAncestorOf(now))) {
        makeUpTo(m_made + m_ahead);
    }
}

bool LazyLine::eventFilter(QObject *watched, QEvent *event)
{
    // Compared with the pointer kept: the viewport's own destructor still sends events, when
    // the area around it is no longer a scroll area.
    if (watched == m_view && event->type() == QEvent::Resize) {
        fill();
    }
    return QObject::eventFilter(watched, event);
}
