#pragma once

#include <QWidget>

class Badge;
class KeltoHelpButton;
class QToolButton;

// The pair at the end of the home screen's title bar: the help button, then the apps button
// with a badge counting the available updates. Pressing the apps button opens the apps page
// on top of the current page. Once its first frame is on screen it starts the background
// update check (once per process, however often the button is made again).
class KeltoAppsButton final : public QWidget
{
    Q_OBJECT
public:
    explicit KeltoAppsButton(QWidget *parent = nullptr);

    KeltoHelpButton *helpButton() const { return m_help; }
    QToolButton *appsButton() const { return m_apps; }
    Badge *badge() const { return m_badge; }

    // Whether a new button starts the background update check after its first frame.
    static bool startsUpdateCheck();
    // Test seam: on unless a test turns it off.
    static void setStartsUpdateCheck(bool starts);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showCount();
    void placeBadge();
    void openPage();
    void startUpdateCheck();

    KeltoHelpButton *m_help;
    QToolButton *m_apps;
    Badge *m_badge;
    bool m_painted = false;
};
