/*
 * A stacked widget used as a last-in, first-out list of pages: index 0 is home, push shows and
 * focuses a new top page, and the back action pops and deletes it, then focuses the page below.
 */
#include "kit/page_stack.h"

#include <QAction>
#include <QKeySequence>

PageStack::PageStack(QWidget *home, QWidget *parent) : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("page-stack"));
    if (home) {
        addWidget(home);
    }
    auto *back = new QAction(tr("Back"), this);
    back->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence::Back});
    // Window-wide: inside the zoom view the keyboard focus belongs to the view, and a window
    // shortcut is the one kind Qt matches through it.
    back->setShortcutContext(Qt::WindowShortcut);
    connect(back, &QAction::triggered, this, &PageStack::pop);
    addAction(back);
}

void PageStack::setHome(QWidget *home)
{
    // Goes beneath any pages already pushed; the top page stays current.
    insertWidget(0, home);
    setCurrentIndex(count() - 1);
}

PageStack *PageStack::of(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *stack = qobject_cast<PageStack *>(w)) {
            return stack;
        }
    }
    return nullptr;
}

void PageStack::push(QWidget *page)
{
    addWidget(page);
    setCurrentWidget(page);
    page->setFocus();
    emit pageChanged(page);
}

bool PageStack::pop()
{
    if (count() <= 1) {
        return false;
    }
    QWidget *page = widget(count() - 1);
    removeWidget(page);
    // Deleted later, so a page whose own back button led here is not destroyed inside its own
    // signal.
    page->deleteLater();
    setCurrentIndex(count() - 1);
    currentWidget()->setFocus();
    emit pageChanged(currentWidget());
    return true;
}
