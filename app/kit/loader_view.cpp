/*
 * Wraps a page's content in a stacked layout that shows a loading ring, an error view, an empty
 * state or the content, following a PageState. The constructor builds only the reload row and the
 * content page. The ring, error and empty pages are made the first time pageFor or a caller asks
 * for them. render runs once at construction and again on every PageState::changed: it picks the
 * page, enables reload unless loading, and calls retranslate, which refreshes the texts of
 * whichever pages exist. The reload button, F5 and "Try again" all go through readAgain to
 * PageState::reload.
 */
#include "kit/loader_view.h"

#include "kit/empty_state.h"
#include "kit/hud_button.h"
#include "kit/hud_panel.h"
#include "kit/icons.h"
#include "kit/palette.h"
#include "kit/progress_ring.h"

#include <QEvent>
#include <QLabel>
#include <QShortcut>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Places a view on a fresh page between two equal stretches, centred both ways. The page takes the
// view over and is returned for the stack to own.
QWidget *centred(QWidget *view)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(view, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

// The states one over the other, as tall as the one shown: a stack is otherwise at least as
// tall as its tallest page at its narrowest, so a page of content that reflows (a grid)
// would leave a long empty end to scroll through.
class StateLayout final : public QStackedLayout
{
public:
    explicit StateLayout(QWidget *parent) : QStackedLayout(parent)
    {
        // Invalidating on every switch makes the parent ask heightForWidth again, so the height
        // follows the page now shown rather than the one before.
        connect(this, &QStackedLayout::currentChanged, this, [this] { invalidate(); });
    }

    bool hasHeightForWidth() const override
    {
        // With no page shown, or one that does not trade height for width, the stack's ordinary
        // sizing applies.
        return currentWidget() && currentWidget()->hasHeightForWidth();
    }
    int heightForWidth(int width) const override
    {
        QWidget *shown = currentWidget();
        if (!shown) {
            return -1;
        }
        // A page with a layout answers through totalHeightForWidth, which counts that layout's
        // margins. A page without a layout answers for itself.
        return shown->layout() ? shown->layout()->totalHeightForWidth(width)
                               : shown->heightForWidth(width);
    }
};

// The icon is a name looked up as a glyph of the icon font. The message doubles as the accessible
// name, so the state is read out.
void setMessage(EmptyState *view, const QString &icon, const QString &message)
{
    view->iconView()->setText(icons::glyph(icon));
    view->messageView()->setText(message);
    view->setAccessibleName(message);
}

} // namespace

LoaderView::LoaderView(PageState *state, QWidget *content, QWidget *parent, KitText text)
    : QWidget(parent), m_state(state), m_text(text ? text : &t)
{
    setObjectName(QStringLiteral("loader"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The reload button's row; it takes no room once a page moved the button elsewhere.
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 8, 0);
    top->addStretch(1);
    m_reload = new QToolButton;
    m_reload->setObjectName(QStringLiteral("loader-reload"));
    m_reload->setIcon(icons::icon(QStringLiteral("refresh"), hud::palette().accent));
    m_reload->setIconSize(QSize(20, 20));
    m_reload->setCursor(Qt::PointingHandCursor);
    m_reload->setFocusPolicy(Qt::StrongFocus);
    top->addWidget(m_reload);
    column->addLayout(top);

    auto *states = new QWidget;
    m_stack = new StateLayout(states);
    // Stretch 1 gives the state pages all the height below the reload row.
    column->addWidget(states, 1);

    m_contentPage = new QWidget;
    auto *contentColumn = new QVBoxLayout(m_contentPage);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_contentPage);
    // The content page is the stack's first page, shown whenever the status is Ready.
    setContent(content);

    connect(m_reload, &QToolButton::clicked, this, &LoaderView::readAgain);
    // F5 reads again wherever the focus is in the window, as long as this view is shown.
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WindowShortcut);
    connect(f5, &QShortcut::activated, this, &LoaderView::readAgain);
    // Connecting activatedAmbiguously means that when another F5 shortcut in the window clashes,
    // F5 still reads again instead of doing nothing.
    connect(f5, &QShortcut::activatedAmbiguously, this, &LoaderView::readAgain);

    if (m_state) {
        connect(m_state, &PageState::changed, this, &LoaderView::render);
    }
    retranslate();
    render();
}

void LoaderView::setContent(QWidget *content)
{
    // Passing the same widget again must not delete it, or the page would be left empty.
    if (m_content == content) {
        return;
    }
    // m_content is a QPointer, so content already deleted elsewhere is null here and the delete
    // does nothing.
    delete m_content;
    m_content = content;
    if (content) {
        m_contentPage->layout()->addWidget(content);
    }
}

void LoaderView::setEmptyText(const QString &icon, const QString &englishMessage)
{
    m_emptyIcon = icon;
    m_emptyMessage = englishMessage;
    // Only an empty view already made is updated here; one made later reads these fields when
    // built.
    retranslate();
}

void LoaderView::readAgain()
{
    if (m_state) {
        m_state->reload();
    }
}

ProgressRing *LoaderView::ring()
{
    if (!m_ring) {
        m_ring = new ProgressRing(36);
        m_loadingPage = centred(m_ring);
        m_stack->addWidget(m_loadingPage);
    }
    return m_ring;
}

EmptyState *LoaderView::errorView()
{
    if (!m_error) {
        m_errorPage = new QWidget;
        auto *errorColumn = new QVBoxLayout(m_errorPage);
        errorColumn->setContentsMargins(16, 16, 16, 16);
        errorColumn->setSpacing(12);
        errorColumn->addStretch(1);
        m_error = new EmptyState(QStringLiteral("error_outline"), {});
        m_error->setObjectName(QStringLiteral("loader-error"));
        errorColumn->addWidget(m_error);
        m_retry = hud::outlinedButton(QStringLiteral("Try again"), QStringLiteral("refresh"));
        m_retry->setObjectName(QStringLiteral("loader-retry"));
        errorColumn->addWidget(m_retry, 0, Qt::AlignHCenter);
        errorColumn->addStretch(1);
        connect(m_retry, &QPushButton::clicked, this, &LoaderView::readAgain);
        m_stack->addWidget(m_errorPage);
        // Right after the reload button for Tab, where it would be had it been made with it.
        QWidget::setTabOrder(m_reload, m_retry);
        // Fills the new view's message and button text straight away, before its first showing.
        retranslate();
    }
    return m_error;
}

HudButton *LoaderView::retryButton()
{
    // The retry button lives inside the error view, so asking for it builds that view first.
    errorView();
    return m_retry;
}

EmptyState *LoaderView::emptyView()
{
    if (!m_empty) {
        m_empty = new EmptyState(m_emptyIcon, {});
        m_empty->setObjectName(QStringLiteral("loader-empty"));
        m_stack->addWidget(m_empty);
        retranslate();
    }
    return m_empty;
}

QWidget *LoaderView::pageFor(PageStatus status)
{
    // Each state page is made on demand here. Ready falls through to the content page.
    switch (status) {
    case PageStatus::Loading:
        ring();
        return m_loadingPage;
    case PageStatus::Failed:
        errorView();
        return m_errorPage;
    case PageStatus::Empty:
        return emptyView();
    case PageStatus::Ready:
        break;
    }
    return m_contentPage;
}

void LoaderView::render()
{
    // Without a state, or once the QPointer has cleared because the state was deleted, the loader
    // shows Loading.
    const PageStatus status = m_state ? m_state->status() : PageStatus::Loading;
    QWidget *focus = focusWidget();
    // Checked before the switch, because hiding the page that held the focus moves the focus
    // elsewhere.
    const bool focusInside = focus && isAncestorOf(focus);
    m_shown = status;
    m_stack->setCurrentWidget(pageFor(status));
    // Disabled while loading, so no second read starts in the middle of one.
    m_reload->setEnabled(status != PageStatus::Loading);
    retranslate();
    // Keyboard users who pressed "Try again" land on it again when the read fails again.
    if (status == PageStatus::Failed && focusInside) {
        m_retry->setFocus(Qt::OtherFocusReason);
    }
}

void LoaderView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void LoaderView::retranslate()
{
    // The state's own error text is used only while it has failed. Otherwise the generic text
    // fills the error view, which is then hidden.
    const QString error = m_state && m_state->status() == PageStatus::Failed
                              ? m_state->errorText()
                              : PageState::genericError();
    if (m_error) {
        setMessage(m_error, QStringLiteral("error_outline"), m_text(error));
        hud::setButtonText(m_retry, m_text(QStringLiteral("Try again")));
    }
    if (m_empty) {
        setMessage(m_empty, m_emptyIcon, m_text(m_emptyMessage));
    }
    const QString reload = m_text(QStringLiteral("Reload"));
    m_reload->setAccessibleName(reload);
    m_reload->setToolTip(reload + QStringLiteral(" (F5)"));
}
