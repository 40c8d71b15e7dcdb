#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <memory>

#include "engine.h"

class QEvent;
class QWidget;
class QWindow;

// The running app and its view. Creating it starts the app (its service registration, its
// entry point, its root); destroying it stops the app. It tells when a frame of the view has
// been drawn and takes the first look at the events of the window the view lives in.
class ViewController final : public QObject
{
    Q_OBJECT
public:
    // Starts the app with a view of `size`; null with a one-line reason when it does not start.
    static std::unique_ptr<ViewController> create(QSize size, std::unique_ptr<Engine> engine,
                                                  QString *error);
    ~ViewController() override;

    Engine *engine() const { return m_engine.get(); }
    QWidget *view() const { return m_view; }

    // Schedules a frame even when the view has nothing new to draw: painted on screen when the
    // view is shown, else drawn off screen so that the first frame exists before the window
    // appears.
    void forceRedraw();

    // First look at an event of the top-level window. A close request is held back and put to
    // the app, which runs its exit hooks before it answers; the window closes on "exit".
    // True when the event was handled here.
    bool handleTopLevelEvent(QWidget *window, QEvent *event);

    int framesDrawn() const { return m_frames; }
    bool hasShownFrame() const { return m_firstShownReported; }

signals:
    void frameDrawn();
    // The first frame that reached the screen; the app was told so too.
    void firstFrameShown();
    void exitRequested();
    void exitAnswered(bool mayExit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ViewController(std::unique_ptr<Engine> engine, QWidget *view);
    void prepareOffscreenFrame();
    void finishFrame();
    void answerExit(QWidget *window, bool mayExit);

    void watchWindow(QWidget *window);
    void queueFrame();

    std::unique_ptr<Engine> m_engine;
    QPointer<QWidget> m_view;
    QPointer<QWindow> m_window; // the native window the view is shown in
    int m_frames = 0;
    bool m_frameQueued = false;
    bool m_firstShownReported = false;
    bool m_offscreenQueued = false;
    bool m_exitPending = false;
    bool m_exitAllowed = false;
};
