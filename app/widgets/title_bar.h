#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;

// The bar at the top of a page: the title on the left (with an optional back button before
// it) and the page's actions on the right.
class TitleBar final : public QFrame
{
    Q_OBJECT
public:
    explicit TitleBar(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QLabel *titleView() const { return m_title; }

    // Adds a back button that emits backRequested.
    void showBack(const QString &accessibleName);
    // Adds a view to the right-hand end, after the ones added before.
    void addAction(QWidget *action);
    // Replaces the title label with another view (a name plate).
    void setTitleView(QWidget *view);

signals:
    void backRequested();

private:
    QHBoxLayout *m_row;
    QLabel *m_title;
};
