#pragma once

#include <QStackedWidget>

// The app's pages: the home page at the bottom, every other page pushed on top of it and
// returning with the back action (Escape or Alt+Left).
class PageStack final : public QStackedWidget
{
    Q_OBJECT
public:
    // `home` may come later through setHome.
    explicit PageStack(QWidget *home, QWidget *parent = nullptr);

    // The page at the bottom, for a stack made without one. A home page built as the stack's
    // child once the stack stands in its window is styled once; one built apart and moved in
    // is styled again, widget by widget.
    void setHome(QWidget *home);

    // The stack a page (or any view inside one) belongs to; none outside a stack.
    static PageStack *of(QWidget *widget);

    void push(QWidget *page);
    // Removes and deletes the top page; the home page always stays.
    bool pop();
    // The back action: the same as pop.
    bool back() { return pop(); }
    QWidget *top() const { return currentWidget(); }

signals:
    void pageChanged(QWidget *page);
};
