#pragma once

#include <QFrame>
#include <QPointer>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

// One notice at the foot of the window: a short text, and for the persistent kind an action
// and a close button.
class NoticeBar final : public QFrame
{
    Q_OBJECT
public:
    NoticeBar(const QString &text, QWidget *parent = nullptr);

    QLabel *textView() const { return m_text; }
    QPushButton *actionButton() const { return m_action; } // none on a plain notice
    QPushButton *closeButton() const { return m_close; }   // none on a plain notice

    void addAction(const QString &label, std::function<void()> action);

signals:
    void finished();

private:
    QLabel *m_text;
    QPushButton *m_action = nullptr;
    QPushButton *m_close = nullptr;
};

// The notices of one window. A new notice replaces the one on screen. Plain notices go away
// by themselves after a few seconds; persistent ones stay until their action or close button
// is pressed. Notices are drawn at the window's own scale, outside the zoomed pages.
class NoticeHost final : public QObject
{
    Q_OBJECT
public:
    // The host of the window that shows `widget`, made on first use. A page inside the zoom
    // view reaches the notices of the real window around it.
    static NoticeHost *of(QWidget *widget);

    NoticeBar *show(const QString &text);
    NoticeBar *showPersistent(const QString &text, const QString &actionLabel,
                              std::function<void()> action);
    void dismiss();
    NoticeBar *current() const { return m_bar; }
    // What covers the window's foot (a strip), in pixels: notices sit above it, not over it.
    void setFloor(int pixels);

    // How long plain notices stay; tests shorten it.
    static int duration();
    static void setDurationForTest(int milliseconds);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit NoticeHost(QWidget *window);
    NoticeBar *place(NoticeBar *bar);
    void reposition();

    QWidget *m_window;
    int m_floor = 0;
    QPointer<NoticeBar> m_bar;
    QTimer *m_timer;
};

// Shorthands for pages.
void showNotice(QWidget *from, const QString &text);
void showPersistentNotice(QWidget *from, const QString &text, const QString &actionLabel,
                          std::function<void()> action);

namespace hud {
// The real top-level window around a widget, looking through zoom views (whose pages are
// windows of their own inside a graphics scene).
QWidget *outerWindow(QWidget *widget);
} // namespace hud
