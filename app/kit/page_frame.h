#pragma once

#include "kit/page_scroll.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QVBoxLayout;
class TitleBar;

// The frame every page is built in: a title bar (back button when the page was pushed, the
// title, the page's actions), the painted background, and a scroll area for the body. The
// title is given as a function so it is re-read on every language change.
class PageFrame final : public QWidget
{
    Q_OBJECT
public:
    explicit PageFrame(std::function<QString()> title, QWidget *parent = nullptr);

    TitleBar *titleBar() const { return m_bar; }
    // Adds a view to the right-hand end of the title bar.
    void addAction(QWidget *action);
    // The page's content, inside the scroll area (the frame owns it).
    void setBody(QWidget *body);
    QWidget *body() const { return m_body; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // Pages that fill the window themselves (a table) take the scroll area out.
    void setScrolling(bool scrolling);

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::function<QString()> m_title;
    TitleBar *m_bar = nullptr;
    PageScroll *m_scroll = nullptr;
    QVBoxLayout *m_column = nullptr;
    QPointer<QWidget> m_body;
    bool m_backShown = false;
};
