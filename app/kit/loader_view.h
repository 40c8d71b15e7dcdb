#pragma once

#include "kit/kit_text.h"
#include "kit/page_state.h"

#include <QPointer>
#include <QWidget>

class EmptyState;
class HudButton;
class ProgressRing;
class QStackedLayout;
class QToolButton;

// Renders a page's state: a progress ring while it loads, an error view with the message and
// "Try again" when the read failed, an empty state when there is nothing to show, and the
// page's content when it is ready. The reload button and F5 read again (the pull-to-refresh
// of a desktop). Texts are kept in English and looked up through `text` on every language
// change.
class LoaderView final : public QWidget
{
    Q_OBJECT
public:
    explicit LoaderView(PageState *state, QWidget *content = nullptr, QWidget *parent = nullptr,
                        KitText text = &t);

    PageState *state() const { return m_state; }

    // The view shown when the state is Ready (the old one is deleted).
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    // What the empty state shows: an icon of the icon font and an English message.
    void setEmptyText(const QString &icon, const QString &englishMessage);

    // The status on screen (it follows the state at once).
    PageStatus shownStatus() const { return m_shown; }

    // The views of the other states, made when first shown or asked for: most pages show their
    // content at once and never need them.
    ProgressRing *ring();
    EmptyState *errorView();
    HudButton *retryButton();
    EmptyState *emptyView();
    // A page may move it into its title bar's actions (addAction takes it from here).
    QToolButton *reloadButton() const { return m_reload; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();
    void retranslate();
    void readAgain();
    QWidget *pageFor(PageStatus status);

    QPointer<PageState> m_state;
    KitText m_text;
    QStackedLayout *m_stack;
    QWidget *m_loadingPage = nullptr;
    ProgressRing *m_ring = nullptr;
    QWidget *m_errorPage = nullptr;
    EmptyState *m_error = nullptr;
    HudButton *m_retry = nullptr;
    EmptyState *m_empty = nullptr;
    QPointer<QWidget> m_content;
    QWidget *m_contentPage;
    QToolButton *m_reload;
    QString m_emptyIcon = QStringLiteral("inbox");
    QString m_emptyMessage = QStringLiteral("Nothing here yet.");
    PageStatus m_shown = PageStatus::Loading;
};
