#pragma once

#include <QPointer>
#include <QWidget>

#include "host_rules.h"

class QScreen;

// The program's top-level window: created hidden at a DPI-scaled place, a child view that
// always covers the client area and takes the keyboard focus when the window becomes active,
// a title bar that follows the user's colour mode on Windows, and an optional end of the event
// loop when the window closes.
class HostWindow : public QWidget
{
    Q_OBJECT
public:
    HostWindow();
    ~HostWindow() override;

    // Creates the window, not yet visible, with `title` at `origin` and `size` in logical
    // pixels, both scaled by the DPI of the monitor nearest the origin (DPI / 96, each product
    // cut to a whole number). Any window this object already had is closed first. Gives the
    // result of onCreate().
    bool create(const QString &title, QPoint origin, QSize size);

    // The frame's rectangle in physical pixels as create() placed it.
    host_rules::WindowRect createdRect() const { return m_createdRect; }

    // When set, the event loop ends with code 0 once the window has closed.
    void setQuitOnClose(bool quit) { m_quitOnClose = quit; }
    bool quitOnClose() const { return m_quitOnClose; }

    // Embeds `child`: makes it a child of this window covering the client area, with the focus.
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

    // The monitor nearest to a point in the desktop's coordinates.
    static QScreen *screenNearest(QPoint point);

signals:
    // The window closed and onDestroy() ran.
    void windowDestroyed();

protected:
    virtual bool onCreate() { return true; }
    virtual void onDestroy() {}
    virtual void onSystemFontsChanged() {}

    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void destroyWindow();
    bool releaseWindow();
    void focusChild();

    QPointer<QWidget> m_child;
    host_rules::WindowRect m_createdRect;
    bool m_quitOnClose = false;
    bool m_created = false;
    bool m_destroyQueued = false;
};
