/*
 * Works out the Tab order through graphics views that embed widget pages and moves the focus along
 * it. stops() walks the root's focus chain, and collect() puts the stops of each embedded page in
 * place of a view holding proxies, going down through nested views. focused() goes down the same
 * way to the innermost focused widget. cycle() finds that widget among the stops and passes the
 * next one to focusStop(), which focuses the views around the stop first, then the stop, then
 * scrolls it into sight.
 */
#include "kit/tab_chain.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QScrollArea>

namespace {

// Gives only the visible proxies that carry a widget, in the scene's ascending stacking order.
// Anything that is not a view with a scene gives an empty list.
QList<QGraphicsProxyWidget *> proxiesOf(QWidget *widget)
{
    QList<QGraphicsProxyWidget *> list;
    auto *view = qobject_cast<QGraphicsView *>(widget);
    if (!view || !view->scene()) {
        return list;
    }
    const QList<QGraphicsItem *> items = view->scene()->items(Qt::AscendingOrder);
    for (QGraphicsItem *item : items) {
        if (!item->isWidget() || !item->isVisible()) {
            continue;
        }
        auto *proxy = qobject_cast<QGraphicsProxyWidget *>(item->toGraphicsObject());
        if (proxy && proxy->widget()) {
            list.append(proxy);
        }
    }
    return list;
}

// An embedded page's window is never shown as a top-level window, so sitting inside a proxy counts
// as visible. A widget that has a focus proxy is skipped.
bool takesTab(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isEnabled() &&
           !widget->focusProxy() && widget->isVisibleTo(widget->window()) &&
           (widget->isWindow() || widget->window()->isVisible() ||
            widget->window()->graphicsProxyWidget());
}

// The stops one widget stands for: itself, or the widgets a view embeds.
void collect(QWidget *widget, QList<QWidget *> &out)
{
    const QList<QGraphicsProxyWidget *> proxies = proxiesOf(widget);
    if (!proxies.isEmpty()) {
        for (QGraphicsProxyWidget *proxy : proxies) {
            out += tabchain::stops(proxy->widget());
        }
        return;
    }
    if (takesTab(widget)) {
        out.append(widget);
    }
}

} // namespace

namespace tabchain {

QList<QWidget *> stops(QWidget *root)
{
    QList<QWidget *> out;
    if (!root) {
        return out;
    }
    // A hidden root has no stops, and neither do its descendants.
    if (!root->isWindow() && !root->isVisibleTo(root->window())) {
        return out;
    }
    collect(root, out);
    // The window's focus chain is a ring through all its widgets; the root's part of it is
    // the root's descendants.
    for (QWidget *w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain()) {
        if (root->isAncestorOf(w) && w->window() == root->window()) {
            collect(w, out);
        }
    }
    return out;
}

QWidget *focused()
{
    QWidget *widget = QApplication::focusWidget();
    while (widget) {
        const QList<QGraphicsProxyWidget *> proxies = proxiesOf(widget);
        QWidget *inner = nullptr;
        for (QGraphicsProxyWidget *proxy : proxies) {
            QWidget *candidate = proxy->widget()->focusWidget();
            if (proxy->hasFocus() && candidate && candidate->hasFocus()) {
                inner = candidate;
            }
        }
        if (!inner) {
            break;
        }
        widget = inner;
    }
    return widget;
}

void focusStop(QWidget *stop, Qt::FocusReason reason)
{
    if (!stop) {
        return;
    }
    // The view first: the focus a page keeps inside is only live while its view has the
    // application's focus.
    QGraphicsProxyWidget *proxy = stop->window()->graphicsProxyWidget();
    QGraphicsView *view = nullptr;
    if (proxy && proxy->scene() && !proxy->scene()->views().isEmpty()) {
        view = proxy->scene()->views().constFirst();
        if (!view->hasFocus()) {
            // This call is recursive, so a view that is itself embedded gets its own view focused
            // first.
            focusStop(view, reason);
        }
    }
    stop->setFocus(reason);
    for (QWidget *w = stop->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            area->ensureWidgetVisible(stop);
        }
    }
    if (view) {
        const QRect inPage(stop->mapTo(stop->window(), QPoint(0, 0)), stop->size());
        // The stop's rectangle in page coordinates is mapped into the scene and scrolled into the
        // view with 8-pixel margins.
        view->ensureVisible(proxy->mapRectToScene(QRectF(inPage)), 8, 8);
    }
}

bool cycle(const QList<QWidget *> &stops, bool next)
{
    if (stops.isEmpty()) {
        return false;
    }
    // Focus outside the list gives -1. Going back adds count - 1 instead of subtracting one, so
    // the modulo never goes negative: with 5 stops, back from 0 gives (0 + 4) % 5 = 4, and next
    // from 4 gives 0.
    const qsizetype at = stops.indexOf(focused());
    const qsizetype count = stops.size();
    qsizetype to = 0;
    if (at < 0) {
        to = next ? 0 : count - 1;
    } else {
        to = (at + (next ? 1 : count - 1)) % count;
    }
    focusStop(stops.at(to), next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace tabchain
