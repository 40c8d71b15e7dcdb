/*
 * A wrapping row layout with one private pass for both measuring and placing. heightForWidth runs
 * the pass with apply false to get a height; setGeometry runs it with apply true to set each
 * item's rectangle. Items gather on a line until the next one would pass the right edge; then that
 * line is placed and a new one starts. sizeHint assumes everything fits on one line, and
 * minimumSize is the largest single item.
 */
#include "kit/flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent, int horizontalGap, int verticalGap)
    : QLayout(parent), m_hGap(horizontalGap), m_vGap(verticalGap)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // Items still held are owned here; takeAt hands an item back to its caller.
    qDeleteAll(m_items);
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size()) {
        return nullptr;
    }
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return layout(QRect(0, 0, width - m.left() - m.right(), 0), false) + m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const
{
    // Everything on one line.
    int width = 0;
    int height = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        width += (width > 0 ? m_hGap : 0) + item->sizeHint().width();
        height = qMax(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem *item : m_items) {
        size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    layout(rect.marginsRemoved(contentsMargins()), true);
}

int FlowLayout::layout(const QRect &rect, bool apply) const
{
    const int right = rect.x() + qMax(0, rect.width());
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    QList<QPair<QLayoutItem *, QRect>> line;
    const auto finishLine = [&] {
        if (apply) {
            for (const auto &[item, r] : line) {
                // Items of one line share its height when they can grow.
                const int h = qMin(lineHeight, item->maximumSize().height());
                // Example: in a 30-pixel line, an item whose maximum height is 20 gets 20 pixels
                // and starts 5 pixels down.
                item->setGeometry(QRect(r.x(), r.y() + (lineHeight - h) / 2, r.width(), h));
            }
        }
        line.clear();
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        QSize hint = item->sizeHint();
        // An item is capped at the line's width but never below its own minimum width, so it can
        // still be wider than a narrow line.
        hint.setWidth(qMin(hint.width(), qMax(item->minimumSize().width(), rect.width())));
        // The x > rect.x() test keeps at least one item on each line, so an item wider than the
        // line takes a line of its own instead of leaving an empty one.
        if (x > rect.x() && x + hint.width() > right) {
            finishLine();
            x = rect.x();
            y += lineHeight + m_vGap;
            lineHeight = 0;
        }
        line.append({item, QRect(QPoint(x, y), hint)});
        x += hint.width() + m_hGap;
        lineHeight = qMax(lineHeight, hint.height());
    }
    finishLine();
    // Height from the top of the area to the bottom of the last line, with margins excluded.
    return y + lineHeight - rect.y();
}
