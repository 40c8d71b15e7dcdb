#pragma once

#include "kit/item_list_layout.h"

#include <QList>
#include <QWidget>

// Cards in equal columns: one column per 200 pixels of width (one to four), 12 between cells
// and rows; every row as tall as its tallest cell, whose neighbours stretch to match; the last
// row keeps the cell width, its remaining cells empty.
class ResponsiveGridLayout final : public ItemListLayout
{
    Q_OBJECT
public:
    explicit ResponsiveGridLayout(QWidget *parent = nullptr);

    static constexpr int kGap = 12;
    static constexpr int kColumnWidth = 200;
    static int columnsFor(int width);

    // How many columns a width holds (columnsFor unless a page says otherwise); the gap
    // between cells and rows is the layout's spacing.
    using ColumnRule = int (*)(int width);
    void setColumnRule(ColumnRule rule);
    // A list shorter than a row shares the row's width instead of leaving its end empty, no
    // cell wider than twice the usual cell.
    void setSpreadsShortList(bool spreads);

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Lays the items out in `rect`; only measures when `apply` is false. Gives the height.
    int arrange(const QRect &rect, bool apply) const;

    ColumnRule m_rule = &ResponsiveGridLayout::columnsFor;
    bool m_spreads = false;
};

// A view holding its children in a ResponsiveGridLayout.
class ResponsiveGrid final : public QWidget
{
    Q_OBJECT
public:
    explicit ResponsiveGrid(const QList<QWidget *> &children = {}, QWidget *parent = nullptr);

    void addWidget(QWidget *child);
    ResponsiveGridLayout *gridLayout() const { return m_layout; }

private:
    ResponsiveGridLayout *m_layout;
};
