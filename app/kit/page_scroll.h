#pragma once

#include <QScrollArea>

// A page's scrolling area, exactly as tall as its body at the width it has (or as the view,
// when the body is shorter). A scroll area that resizes its widget keeps it at least as tall
// as its minimum size, which for a body that reflows (a grid) is its height at its narrowest:
// on a wide window the page would scroll on into empty space. It takes no focus itself: the
// controls inside take it and the area follows.
class PageScroll final : public QScrollArea
{
public:
    explicit PageScroll(QWidget *body = nullptr, QWidget *parent = nullptr);

    void setBody(QWidget *body);
    // Sizes the body to the width of the view and its height for that width.
    void fit();

protected:
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_fitting = false;
};
