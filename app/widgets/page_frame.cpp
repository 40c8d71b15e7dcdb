#include "page_frame.h"

#include "widgets/accessibility.h"
#include "widgets/hud_background.h"
#include "widgets/page_stack.h"
#include "widgets/retranslate.h"
#include "widgets/title_bar.h"

#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The page's scrolling area, exactly as tall as its body at the width it has (or as the
// window, when the body is shorter). A scroll area that resizes its widget keeps it at least
// as tall as its minimum size, which for a body that reflows (a grid) is its height at its
// narrowest: on a wide window the page would scroll on into empty space.
class PageScroll final : public QScrollArea
{
public:
    PageScroll()
    {
        setObjectName(QStringLiteral("page-scroll"));
        setWidgetResizable(false);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The controls inside take the focus; the scroll area follows it, so it is no Tab
        // stop.
        setFocusPolicy(Qt::NoFocus);
    }

    void fit()
    {
        QWidget *body = widget();
        if (!body || m_fitting) {
            return;
        }
        m_fitting = true;
        const QSize room = viewport()->size();
        const int width = std::max(room.width(), body->minimumSizeHint().width());
        const int height =
            body->hasHeightForWidth() ? body->heightForWidth(width) : body->sizeHint().height();
        body->resize(width, std::max(height, room.height()));
        m_fitting = false;
    }

protected:
    bool viewportEvent(QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            fit();
        }
        return QScrollArea::viewportEvent(event);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            fit();
        }
        return QScrollArea::eventFilter(watched, event);
    }

private:
    bool m_fitting = false;
};

} // namespace

PageFrame::PageFrame(std::function<QString()> title, QWidget *parent)
    : QWidget(parent), m_title(std::move(title))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *page = new QWidget;
    m_column = new QVBoxLayout(page);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_bar = new TitleBar(QString());
    m_column->addWidget(m_bar);

    m_scroll = new PageScroll;
    m_column->addWidget(m_scroll, 1);
    outer->addWidget(new HudBackground(page));

    // To assistive tools a page is a pane named by its title.
    accessibility::setRole(this, QAccessible::Pane);
    retranslate::bind(this, [this] {
        const QString title = m_title();
        m_bar->setTitle(title);
        setAccessibleName(accessibility::withoutEmoji(title));
    });
}

void PageFrame::addAction(QWidget *action)
{
    m_bar->addAction(action);
}

void PageFrame::setBody(QWidget *body)
{
    m_body = body;
    if (m_scroll) {
        m_scroll->setWidget(body);
        if (body) {
            static_cast<PageScroll *>(m_scroll)->fit();
        }
    } else {
        m_column->addWidget(body, 1);
    }
}

void PageFrame::setScrolling(bool scrolling)
{
    if (scrolling == (m_scroll != nullptr)) {
        return;
    }
    if (scrolling) {
        m_scroll = new PageScroll;
        if (m_body) {
            m_column->removeWidget(m_body);
            m_scroll->setWidget(m_body);
            static_cast<PageScroll *>(m_scroll)->fit();
        }
        m_column->addWidget(m_scroll, 1);
    } else {
        QWidget *body = m_scroll->takeWidget();
        delete m_scroll;
        m_scroll = nullptr;
        if (body) {
            m_column->addWidget(body, 1);
        }
    }
}

void PageFrame::showEvent(QShowEvent *event)
{
    // A page learns that it was pushed when it is first shown: the home page has no way back.
    PageStack *stack = PageStack::of(this);
    // The frame may sit inside the page the stack holds (a page widget around its frame).
    QWidget *page = this;
    while (stack && page->parentWidget() && page->parentWidget() != stack) {
        page = page->parentWidget();
    }
    if (!m_backShown && stack && stack->indexOf(page) > 0) {
        m_backShown = true;
        m_bar->showBack();
        connect(m_bar, &TitleBar::backRequested, stack, &PageStack::back);
    }
    QWidget::showEvent(event);
}
