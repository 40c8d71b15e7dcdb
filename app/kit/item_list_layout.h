#pragma once

#include <QLayout>
#include <QList>

// The item plumbing every layout of the kit shares: the items in order, owned by the layout;
// adding or taking one invalidates the layout. Subclasses place `items()` in setGeometry.
class ItemListLayout : public QLayout
{
    Q_OBJECT
public:
    using QLayout::QLayout;
    ~ItemListLayout() override;

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override { return int(m_items.size()); }

protected:
    const QList<QLayoutItem *> &items() const { return m_items; }

private:
    QList<QLayoutItem *> m_items;
};
