/*
 * Sizes the one body by hand: the viewport's width (or the body's narrowest width, if wider), and
 * its height for that width but never less than the viewport's; it fits again on each viewport
 * resize and each layout request from the body.
 */
#include "kit/page_scroll.h"

#include <QEvent>

PageScroll::PageScroll(QWidget *body, QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("page-scroll"));
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
    if (body) {
        setBody(body);
    }
}

void PageScroll::setBody(QWidget *body)
{
    setWidget(body);
    if (body) {
        fit();
    }
}

void PageScroll::fit()
{
    QWidget *body = widget();
    if (!body || m_fitting) {
        return;
    }
    // Resizing the body can change the viewport (scroll bars come or go) and call fit again while
    // it runs; the flag stops that nested call.
    m_fitting = true;
    const QSize room = viewport()->size();
    const int width = std::max(room.width(), body->minimumSizeHint().width());
    const int height =
        body->hasHeightForWidth() ? body->heightForWidth(width) : body->sizeHint().height();
    body->resize(width, std::max(height, room.height()));
    m_fitting = false;
}

bool PageScroll::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        fit();
    }
    return QScrollArea::viewportEvent(event);
}

bool PageScroll::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        fit();
    }
    return QScrollArea::eventFilter(watched, event);
}
