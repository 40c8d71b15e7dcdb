#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class PageFrame;
class QButtonGroup;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// One tab of the console: its key (the view names), its English label, its icon and how its
// content is made (anew on every visit, so it reads its data each time).
struct AdminTab
{
    QString key;
    QString label;
    QString icon;
    std::function<QWidget *()> make;
};

// The console's tabs in the order of the tab row.
const QList<AdminTab> &adminTabs();
// The place of the tab `key` in the row, or -1.
int adminTabIndex(const QString &key);

// The console: a title bar with the admin website and sign-out, a scrolling row of tabs (icon
// over label) and the chosen tab's content. Ctrl+Tab and Ctrl+Shift+Tab go to the next and
// previous tab; on the tab row the arrow keys do.
class AdminHome final : public QWidget
{
    Q_OBJECT
public:
    explicit AdminHome(std::function<void()> onSignOut, QWidget *parent = nullptr);
    ~AdminHome() override;

    PageFrame *frame() const { return m_frame; }
    QToolButton *websiteButton() const { return m_website; }
    QToolButton *signOutButton() const { return m_signOut; }
    QList<QToolButton *> tabButtons() const { return m_buttons; }
    int currentTab() const { return m_current; }
    QWidget *currentContent() const { return m_content; }
    void showTab(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_onSignOut;
    PageFrame *m_frame;
    QToolButton *m_website;
    QToolButton *m_signOut;
    QScrollArea *m_tabRow;
    QButtonGroup *m_group;
    QList<QToolButton *> m_buttons;
    QVBoxLayout *m_body;
    QWidget *m_content = nullptr;
    int m_current = -1;
};
