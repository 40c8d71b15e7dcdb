#pragma once

#include "kit/item_list_layout.h"

// Items in a row that wraps onto further lines, as chips and button rows do. Each line is as
// tall as its tallest item; items keep their preferred size (never wider than the line).
class FlowLayout final : public ItemListLayout
{
    Q_OBJECT
public:
    explicit FlowLayout(QWidget *parent = nullptr, int horizontalGap = 8, int verticalGap = 6);

    int horizontalGap() const { return m_hGap; }
    int verticalGap() const { return m_vGap; }

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;

    int m_hGap;
    int m_vGap;
};
