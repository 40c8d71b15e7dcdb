#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class QWindow;

// Tells a view whether it can be seen: shown, and the window that puts it on the screen (through
// the zoom view's proxy too) mapped, exposed and not minimised. Animations run only while their
// view is seen, so a hidden page or a minimised window wakes nobody up.
class OnScreenWatch final : public QObject
{
    Q_OBJECT
public:
    // `changed` runs whenever the answer flips, first when the view is seen for the first time.
    OnScreenWatch(QWidget *view, std::function<void(bool)> changed);

    bool onScreen() const { return m_onScreen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindows();
    bool isOnScreen() const;
    void recheck();

    QWidget *m_view;
    std::function<void(bool)> m_changed;
    QList<QPointer<QObject>> m_watched;
    // Windows the window system unmapped (their last expose left nothing to show).
    QList<QPointer<QObject>> m_unmapped;
    bool m_onScreen = false;
};
