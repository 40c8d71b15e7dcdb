#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QToolButton;

// The bar at the top of a page: the title on the left (with an optional back button before
// it) and the page's actions on the right.
class TitleBar final : public QFrame
{
    Q_OBJECT
public:
    explicit TitleBar(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QLabel *titleView() const { return m_title; }

    // Adds a back button that emits backRequested; its name is "Back" in the app's language.
    void showBack();
    // Adds a view to the right-hand end, after the ones added before.
    void addAction(QWidget *action);
    // Replaces the title label with another view (a name plate).
    void setTitleView(QWidget *view);

signals:
    void backRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void nameBack();

    QToolButton *m_back = nullptr;
    QHBoxLayout *m_row;
    QLabel *m_title;
};
