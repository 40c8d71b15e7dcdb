#include "kit/page_frame.h"

#include "kit/accessibility.h"
#include "kit/hud_background.h"
#include "kit/page_scroll.h"
#include "kit/page_stack.h"
#include "kit/retranslate.h"
#include "kit/title_bar.h"

#include <QEvent>
#include <QVBoxLayout>

PageFrame::PageFrame(std::function<QString()> title, QWidget *parent)
    : QWidget(parent), m_title(std::move(title))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // Made inside their parents: a polished view moved into another is styled again.
    auto *background = new HudBackground(nullptr, this);
    auto *page = new QWidget(background);
    background->setChild(page);
    m_column = new QVBoxLayout(page);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_bar = new TitleBar(QString(), page);
    m_column->addWidget(m_bar);

    m_scroll = new PageScroll(nullptr, page);
    m_column->addWidget(m_scroll, 1);
    outer->addWidget(background);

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
        m_scroll->setBody(body);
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
            m_scroll->setBody(m_body);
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
