/*
 * A layout that flows its shown items into rows of equal cells, the column count chosen by a rule
 * from the width; each row is as tall as its tallest item at its cell width. arrange both measures
 * and places, so heightForWidth and setGeometry share the same arithmetic. ResponsiveGrid is a
 * widget holding one such layout.
 */
#include "kit/responsive_grid.h"

#include <QWidget>

ResponsiveGridLayout::ResponsiveGridLayout(QWidget *parent) : ItemListLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(kGap);
}

int ResponsiveGridLayout::columnsFor(int width)
{
    // One column per kColumnWidth pixels, at least 1 and at most 4.
    return qBound(1, width / kColumnWidth, 4);
}

void ResponsiveGridLayout::setColumnRule(ColumnRule rule)
{
    m_rule = rule;
    invalidate();
}

void ResponsiveGridLayout::setSpreadsShortList(bool spreads)
{
    m_spreads = spreads;
    invalidate();
}

int ResponsiveGridLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // Measured by a dry run of arrange on the width without margins, with the margins added back
    // afterwards.
    return arrange(QRect(0, 0, width - m.left() - m.right(), 0), false) + m.top() + m.bottom();
}

QSize ResponsiveGridLayout::sizeHint() const
{
    int cell = kColumnWidth;
    for (QLayoutItem *item : items()) {
        cell = qMax(cell, item->sizeHint().width());
    }
    const int columns = qBound(1, int(items().size()), 4);
    const QMargins m = contentsMargins();
    const int width = columns * cell + (columns - 1) * spacing() + m.left() + m.right();
    return QSize(width, heightForWidth(width));
}

QSize ResponsiveGridLayout::minimumSize() const
{
    int width = 0;
    for (QLayoutItem *item : items()) {
        width = qMax(width, item->minimumSize().width());
    }
    const QMargins m = contentsMargins();
    width += m.left() + m.right();
    // At least 1 wide when no item has a minimum width.
    return QSize(width, heightForWidth(qMax(width, 1)));
}

void ResponsiveGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect.marginsRemoved(contentsMargins()), true);
}

int ResponsiveGridLayout::arrange(const QRect &rect, bool apply) const
{
    QList<QLayoutItem *> shown;
    for (QLayoutItem *item : items()) {
        // Hidden items take no cell.
        if (!item->isEmpty()) {
            shown.append(item);
        }
    }
    if (shown.isEmpty()) {
        return 0;
    }
    const int width = qMax(0, rect.width());
    const int gap = spacing();
    int columns = qMax(1, m_rule(width));
    if (m_spreads && shown.size() < columns) {
        // With fewer items than columns, use at least half the columns (rounded up), so a short
        // list spreads wider. Rule 4 with 1 item gives 2 columns; with 3 items, 3.
        columns = qMax(int(shown.size()), (columns + 1) / 2);
    }
    const int free = qMax(0, width - (columns - 1) * gap);
    // Equal cells; the pixels that do not divide evenly go to the first columns.
    const auto cellX = [&](int column) {
        return rect.x() + column * gap + column * free / columns;
    };
    // Example: 100 free pixels in 3 columns give x offsets 0, 33 and 66 (plus gaps) and widths 33,
    // 33 and 34.
    const auto cellWidth = [&](int column) {
        return (column + 1) * free / columns - column * free / columns;
    };

    int y = rect.y();
    for (int start = 0; start < shown.size(); start += columns) {
        const int end = qMin(int(shown.size()), start + columns);
        int rowHeight = 0;
        for (int i = start; i < end; ++i) {
            QLayoutItem *item = shown.at(i);
            const int w = cellWidth(i - start);
            const int h =
                item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
            // A row takes the largest height of its items, each counted at no less than its
            // minimum height.
            rowHeight = qMax(rowHeight, qMax(h, item->minimumSize().height()));
        }
        if (apply) {
            for (int i = start; i < end; ++i) {
                const int column = i - start;
                const QRect cell(cellX(column), y, cellWidth(column), rowHeight);
                // Every cell takes the row's height, whatever its own size policy says; only
                // an explicit maximum size holds it back.
                if (QWidget *widget = shown.at(i)->widget()) {
                    widget->setGeometry(
                        QRect(cell.topLeft(), cell.size().boundedTo(widget->maximumSize())));
                } else {
                    shown.at(i)->setGeometry(cell);
                }
            }
        }
        y += rowHeight + gap;
    }
    // Drops the gap added after the last row: row heights 100 and 80 with a gap of 10 reach y 200
    // and return 190.
    return y - gap - rect.y();
}

ResponsiveGrid::ResponsiveGrid(const QList<QWidget *> &children, QWidget *parent)
    : QWidget(parent), m_layout(new ResponsiveGridLayout(this))
{
    for (QWidget *child : children) {
        addWidget(child);
    }
}

void ResponsiveGrid::addWidget(QWidget *child)
{
    m_layout->addWidget(child);
}
