#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QBoxLayout;
class QScrollArea;
class QWidget;

// Makes the widgets of a long line in a scroll area as they come into view, so a list of any
// length costs what is on screen: first the ones that cover the view (and `ahead` beyond it),
// then more as the view scrolls or grows, and the next ones whenever the focus reaches the last
// one made, so Tab still reaches every item in order.
class LazyLine final : public QObject
{
public:
    // Makes item `index`; the line owns it from then on.
    using Make = std::function<QWidget *(int index)>;
    // How long the view is along the line: the area's viewport by default; a strip that grows
    // with its content up to a share of the window says how far it may grow.
    using ViewLength = std::function<int()>;

    // `line` is the layout of `area`'s content; items go in before any stretch at its end.
    LazyLine(QScrollArea *area, QBoxLayout *line, int count, Make make, int ahead = 2,
             ViewLength viewLength = {});

    // Makes what the view needs now (called on scrolling and resizing on its own).
    void fill();
    int made() const { return m_made; }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool vertical() const;
    int viewLength() const;
    int lengthOf(QWidget *item) const;
    void makeUpTo(int wanted);
    void makeNext();
    void focusMoved(QWidget *now);

    QScrollArea *m_area;
    QBoxLayout *m_line;
    int m_count;
    Make m_make;
    int m_ahead;
    ViewLength m_viewLength;
    QWidget *m_view;
    int m_made = 0;
    // Where each item made ends along the line, spacing included.
    QList<int> m_ends;
    QPointer<QWidget> m_last;
    // The last Tab stop among the items made, after which the next item's stops go.
    QPointer<QWidget> m_lastStop;
};
