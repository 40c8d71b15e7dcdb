#pragma once

#include <QAbstractButton>
#include <QGraphicsView>
#include <QObject>
#include <QPointer>
#include <QTransform>

class QGraphicsProxyWidget;

// The magnification of the whole app. Created once with the app root and kept for the run,
// so the zoom survives page changes and language switches; never stored, so every start is at
// 100 %.
class KeltoZoomState final : public QObject
{
    Q_OBJECT
public:
    explicit KeltoZoomState(QObject *parent = nullptr);

    // The page-to-view transform: a uniform scale and a pan offset.
    const QTransform &controller() const { return m_controller; }
    void setController(const QTransform &controller);

    // The magnification last shown: follows the controller's scale, but only once it moved
    // by more than 0.01 (smaller changes do not rebuild the view).
    double scale() const { return m_scale; }
    void setScale(double scale);

    // Back to normal size.
    void reset();

    // The largest scale factor on any axis of a transform.
    static double scaleOf(const QTransform &transform);

signals:
    void controllerChanged();

private:
    QTransform m_controller;
    double m_scale = 1.0;
};

// The badge that shows the magnification and returns to 100 % when tapped.
class ZoomResetBadge final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ZoomResetBadge(QWidget *parent = nullptr);

    // "250%  →  100%" for 2.5.
    static QString textFor(double scale);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The zoom view around the page stack: the stack is laid out at the view's own size and
// magnified 1 to 4 times. Touchpad pinch, Ctrl + wheel and Ctrl+Plus / Ctrl+Minus / Ctrl+0
// zoom; dragging pans only while magnified, so at normal size drags reach the page.
class KeltoZoom final : public QGraphicsView
{
    Q_OBJECT
public:
    KeltoZoom(KeltoZoomState &state, QWidget *child, double maxScale = 4.0,
              QWidget *parent = nullptr);

    // The root's page builder: the placements host around the zoom view around `child` (an
    // empty view when there is none), at up to four times.
    static QWidget *builder(KeltoZoomState &state, QWidget *child);

    QWidget *child() const;
    KeltoZoomState &state() const { return m_state; }
    double maxScale() const { return m_maxScale; }
    ZoomResetBadge *resetBadge() const { return m_badge; }
    QGraphicsProxyWidget *proxy() const { return m_proxy; }
    bool panning() const;

    // Zooms by `factor` keeping the point under `focus` (view coordinates) in place; the
    // result is held within 1 … maxScale.
    void zoomBy(double factor, const QPointF &focus);
    void zoomBy(double factor);

    // Tab or Shift+Tab from the page: the next control of the page, or past its end to the
    // controls around the view (a view of its own wraps round inside the page).
    bool moveFocus(bool next) { return focusNextPrevChild(next); }

protected:
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Shows the controller's transform (held inside the page) and follows its scale.
    void applyController();
    // Badge and panning, from the state's scale.
    void rebuild();
    void placeBadge();
    QTransform clamped(const QTransform &transform) const;

    KeltoZoomState &m_state;
    double m_maxScale;
    QGraphicsProxyWidget *m_proxy;
    QPointer<QWidget> m_content;
    ZoomResetBadge *m_badge;
    bool m_applying = false;
};
