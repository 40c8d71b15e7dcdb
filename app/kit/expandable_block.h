#pragma once

#include <QWidget>
#include <functional>

class QToolButton;

// A block that shows only its header until it is opened: the header is one button (a chevron
// and the title, re-read on every language change) that opens and closes it by click, Space
// or Enter; the body below it is shown only while it is open. Closed at start.
class ExpandableBlock final : public QWidget
{
    Q_OBJECT
public:
    ExpandableBlock(std::function<QString()> title, QWidget *body, QWidget *parent = nullptr);

    QToolButton *header() const { return m_header; }
    QWidget *body() const { return m_body; }
    bool isOpen() const;
    void setOpen(bool open);

signals:
    void toggled(bool open);

private:
    void render();

    QToolButton *m_header;
    QWidget *m_body;
};
