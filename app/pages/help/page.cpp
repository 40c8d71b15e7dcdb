/*
 * Shows the help page. At the top is an ask card with this visit's questions and answers, then an
 * offline notice, a search field, the topic cards and buttons for contacting support and opening
 * the help centre. KeltoHelpPageState holds the data. Its changed signal drives render, which
 * updates the ask button, the notice, the search text, the chat views and the topic cards. Topic
 * cards are cached by key in m_cards and reused, while m_shownCards keeps the order now in the
 * column. KeltoHelpChatView shows one question with its answer and source chips. KeltoHelpButton
 * pushes a new page onto the nearest PageStack.
 */
#include "pages/help/page.h"

#include "kit/clickable_card.h"
#include "kit/dialogs.h"
#include "kit/flow_layout.h"
#include "kit/form_kit.h"
#include "kit/hud_button.h"
#include "kit/hud_paint.h"
#include "kit/icons.h"
#include "kit/kit_text.h"
#include "kit/labels.h"
#include "kit/notice_host.h"
#include "kit/page_frame.h"
#include "kit/page_stack.h"
#include "kit/theme.h"
#include "pages/help/card.h"
#include "pages/help/contact.h"
#include "platform/config.h"
#include "platform/i18n.h"
#include "platform/link_opener.h"
#include "platform/link_text.h"
#include "platform/services.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString pageTitle()
{
    return QStringLiteral("🛟 ") + rt(QStringLiteral("Help & support"));
}

} // namespace

KeltoHelpChatView::KeltoHelpChatView(QWidget *parent)
    : QWidget(parent), m_question(hud::plainLabel(HudText::SmallTitle)),
      m_answer(hud::plainLabel(HudText::Body)), m_chipRow(new QWidget),
      m_chipFlow(new FlowLayout(m_chipRow))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(6);
    m_question->setObjectName(QStringLiteral("kelto-help-question"));
    m_answer->setObjectName(QStringLiteral("kelto-help-answer"));
    m_answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_chipFlow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_question);
    column->addWidget(m_answer);
    column->addWidget(m_chipRow);
}

void KeltoHelpChatView::show(const KeltoHelpChat &chat,
                             const std::function<void(const QString &)> &jump)
{
    m_question->setText(QStringLiteral("❓ ") + chat.question);
    // A missing answer shows nothing and hides the label. A fixed answer is translated through rt;
    // any other answer is shown as it came.
    const QString answer = !chat.answer ? QString() : chat.fixed ? rt(*chat.answer) : *chat.answer;
    m_answer->setText(answer);
    m_answer->setVisible(!answer.isEmpty());
    // The chips are rebuilt only when the sources differ, so re-rendering an unchanged chat keeps
    // its buttons. Each chip calls jump with its own topic id.
    if (chat.sources != m_sources) {
        m_sources = chat.sources;
        qDeleteAll(m_chips);
        m_chips.clear();
        for (const QJsonObject &source : std::as_const(m_sources)) {
            const QString id = keltoHelp::idOf(source);
            auto *chip = new Chip(QStringLiteral("📖 ") + keltoHelp::text(source, u"title"_s));
            chip->setObjectName(QStringLiteral("kelto-help-source-") + id);
            connect(chip, &QAbstractButton::clicked, this, [jump, id] { jump(id); });
            m_chipFlow->addWidget(chip);
            m_chips.append(chip);
        }
    }
    m_chipRow->setVisible(!m_chips.isEmpty());
}

KeltoHelpPage::KeltoHelpPage(QWidget *parent)
    : QWidget(parent), m_state(new KeltoHelpPageState(this)), m_frame(new PageFrame(&pageTitle)),
      m_askField(new QLineEdit), m_askButton(new BusyButton({})), m_chatColumn(new QVBoxLayout),
      m_offline(hud::errorLabel(HudText::BodySmall, QStringLiteral("kelto-help-offline"))),
      m_search(new QLineEdit), m_topicColumn(new QVBoxLayout),
      m_listEnd(hud::plainLabel(HudText::BodySmall, {}, QStringLiteral("kelto-help-list-end"))),
      m_contactButton(hud::outlinedButton({}, {})), m_centerButton(hud::outlinedButton({}, {}))
{
    setObjectName(QStringLiteral("kelto-help-page"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 24);
    column->setSpacing(14);

    // The ask card: the field and its button, then this visit's questions, newest first.
    QFrame *askCard = hud::cardFrame();
    askCard->setObjectName(QStringLiteral("kelto-help-ask-card"));
    auto *askColumn = new QVBoxLayout(askCard);
    askColumn->setContentsMargins(16, 14, 16, 10);
    auto *askRow = new QHBoxLayout;
    m_askField->setObjectName(QStringLiteral("kelto-help-ask"));
    m_askField->setMaxLength(1000);
    m_askField->setClearButtonEnabled(true);
    m_askButton->setObjectName(QStringLiteral("kelto-help-ask-button"));
    askRow->addWidget(m_askField, 1);
    askRow->addWidget(m_askButton);
    askColumn->addLayout(askRow);
    m_chatColumn->setSpacing(0);
    askColumn->addLayout(m_chatColumn);
    column->addWidget(askCard);
    // Enter in the field and the button both go through ask.
    connect(m_askField, &QLineEdit::returnPressed, this, &KeltoHelpPage::ask);
    connect(m_askButton, &QAbstractButton::clicked, this, &KeltoHelpPage::ask);

    m_offline->hide();
    column->addWidget(m_offline);

    m_search->setObjectName(QStringLiteral("kelto-help-search"));
    m_search->setMaxLength(200);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(icons::icon(QStringLiteral("search"), hud::palette().muted),
                        QLineEdit::LeadingPosition);
    // Typed search text goes straight to the state. render writes the query back only when it
    // differs, so typing is not interrupted.
    connect(m_search, &QLineEdit::textChanged, m_state, &KeltoHelpPageState::setQuery);
    column->addWidget(m_search);

    m_topicColumn->setSpacing(10);
    column->addLayout(m_topicColumn);
    m_listEnd->hide();
    column->addWidget(m_listEnd);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_contactButton->setObjectName(QStringLiteral("kelto-help-contact"));
    m_centerButton->setObjectName(QStringLiteral("kelto-help-center"));
    buttons->addWidget(m_contactButton, 1);
    buttons->addWidget(m_centerButton, 1);
    column->addLayout(buttons);
    column->addStretch(1);
    connect(m_contactButton, &QAbstractButton::clicked, this, [this] { contactSupport(); });
    connect(m_centerButton, &QAbstractButton::clicked, this,
            [] { services::links().open(QUrl(platformBaseUrl() + QStringLiteral("/help/"))); });
    m_frame->setBody(body);

    setTabOrder(m_askField, m_askButton);
    retranslate();
    connect(m_state, &PageState::changed, this, &KeltoHelpPage::render);
    // The first reload follows the connection, so its changes reach render.
    m_state->reload();
    m_askField->setFocus();
}

KeltoHelpPage::~KeltoHelpPage()
{
    // An open contact dialog goes with its page; the waiting coroutine resumes after the
    // page is gone and drops what was written.
    if (m_contact) {
        QMetaObject::invokeMethod(m_contact.data(), &QDialog::reject, Qt::QueuedConnection);
    }
}

KeltoHelpTopicCard *KeltoHelpPage::cardFor(const QString &id) const
{
    // Searches only the cards now in the column and returns the first one with that id, in display
    // order.
    for (KeltoHelpTopicCard *card : m_shownCards) {
        if (keltoHelp::idOf(card->topic()) == id) {
            return card;
        }
    }
    return nullptr;
}

KeltoHelpContactDialog *KeltoHelpPage::contactDialog() const
{
    return m_contact;
}

QList<KeltoHelpChatView *> KeltoHelpPage::chatViews() const
{
    // m_chats is kept oldest first; the reverse gives newest first, the order on screen.
    return QList<KeltoHelpChatView *>(m_chats.crbegin(), m_chats.crend());
}

void KeltoHelpPage::render()
{
    // Busy, the button shows its ring and ignores presses but keeps the keyboard's place.
    m_askButton->setBusy(m_state->busy());
    m_offline->setText(offlineText());
    // Either condition shows the notice. offlineText prefers the not-saved message when both
    // apply.
    m_offline->setVisible(m_state->offline() || m_state->notSaved());
    if (m_search->text() != m_state->query()) {
        m_search->setText(m_state->query());
    }
    renderChats();
    renderTopics();
}

void KeltoHelpPage::renderChats()
{
    const QList<KeltoHelpChat> &chats = m_state->chats();
    // Entries only ever join at the front; the views are kept oldest first and reused.
    while (m_chats.size() < chats.size()) {
        auto *view = new KeltoHelpChatView;
        m_chats.append(view);
        m_chatColumn->insertWidget(0, view);
    }
    const auto jump = [this](const QString &id) {
        jumpTo(id);
    };
    for (qsizetype i = 0; i < chats.size(); ++i) {
        m_chats.at(chats.size() - 1 - i)->show(chats.at(i), jump);
    }
}

void KeltoHelpPage::renderTopics()
{
    const QList<KeltoHelpTopic> shown = m_state->shownTopics();
    const std::optional<QString> focus = m_state->focusId();
    QList<KeltoHelpTopicCard *> cards;
    QSet<QString> used;
    // Cards are widgets: a search that brings 30 new ones takes about a frame; it finds the rest.
    for (const KeltoHelpTopic &topic : shown.mid(0, kMaxCards)) {
        const QString id = keltoHelp::idOf(topic);
        const bool focused = focus && *focus == id;
        // For example, id "login" focused gives "help-login-true"; a second topic with the same id
        // gets "help-login-true#2".
        QString key = QStringLiteral("help-%1-%2").arg(id, focused ? u"true"_s : u"false"_s);
        // Two topics with one id still get a card each.
        for (int n = 2; used.contains(key); ++n) {
            key = QStringLiteral("help-%1-%2#%3").arg(id, focused ? u"true"_s : u"false"_s).arg(n);
        }
        used.insert(key);
        // The reference adds an empty entry for a new key, which the next line fills with a card
        // that starts open when focused.
        KeltoHelpTopicCard *&card = m_cards[key];
        if (!card) {
            card = new KeltoHelpTopicCard(key, focused);
        }
        card->setTopic(topic);
        cards.append(card);
    }
    // The same cards in the same order (a chat line changed, a key that matched the same
    // topics): the column is left as it is rather than laid out again.
    if (cards != m_shownCards) {
        for (KeltoHelpTopicCard *card : std::as_const(m_shownCards)) {
            m_topicColumn->removeWidget(card);
            if (!cards.contains(card)) {
                card->hide();
            }
        }
        for (KeltoHelpTopicCard *card : std::as_const(cards)) {
            m_topicColumn->addWidget(card);
            card->show();
        }
        m_shownCards = cards;
    }
    const qsizetype more = shown.size() - m_shownCards.size();
    // A blank list with a non-blank query shows the no-match text. Otherwise the remainder is
    // counted: with 20 cards shown out of 45 matches, "25 more topics". A blank query with nothing
    // shown hides the line.
    if (shown.isEmpty() && !m_state->query().trimmed().isEmpty()) {
        m_listEnd->setText(t(QStringLiteral("No help topic matches your search.")));
    } else if (more > 0) {
        m_listEnd->setText(t(QStringLiteral("%1 more topics — search to find them.")).arg(more));
    }
    m_listEnd->setVisible(more > 0 || (shown.isEmpty() && !m_state->query().trimmed().isEmpty()));
}

QString KeltoHelpPage::offlineText() const
{
    if (m_state->notSaved()) {
        return rt(QStringLiteral("Could not save the help on this device — showing what was just "
                                 "fetched."));
    }
    return rt(QStringLiteral("No internet — showing the help saved on this device."));
}

void KeltoHelpPage::retranslate()
{
    m_askField->setPlaceholderText(rt(QStringLiteral("Ask a question about this app")));
    m_askField->setAccessibleName(m_askField->placeholderText());
    hud::setButtonText(m_askButton, rt(QStringLiteral("Ask")));
    m_offline->setText(offlineText());
    m_search->setPlaceholderText(rt(QStringLiteral("Search help")));
    m_search->setAccessibleName(m_search->placeholderText());
    hud::setButtonText(m_contactButton,
                       QStringLiteral("🎫 ") + rt(QStringLiteral("Contact support")));
    m_contactButton->setAccessibleName(rt(QStringLiteral("Contact support")));
    hud::setButtonText(m_centerButton,
                       QStringLiteral("📚 ") + rt(QStringLiteral("Open the full Help Center")));
    m_centerButton->setAccessibleName(rt(QStringLiteral("Open the full Help Center")));
    // Every cached card is retranslated, hidden ones included, so a card shown again later is
    // already in the current language.
    for (KeltoHelpTopicCard *card : std::as_const(m_cards)) {
        card->retranslate();
    }
    render();
}

void KeltoHelpPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void KeltoHelpPage::ask()
{
    // The field is cleared only when the state took the question; otherwise the typed text stays
    // for another try.
    if (m_state->ask(m_askField->text())) {
        m_askField->clear();
    }
}

void KeltoHelpPage::jumpTo(const QString &id)
{
    // A focused topic is a fresh card that starts open, also when it was focused and closed
    // before: the earlier focused card goes.
    const QString focusedKey = QStringLiteral("help-%1-true").arg(id);
    // Removes and deletes every cached focused card of this id, "#n" copies included, so a freshly
    // made card starts open again.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (it.key() == focusedKey || it.key().startsWith(focusedKey + u'#')) {
            m_shownCards.removeOne(it.value());
            m_topicColumn->removeWidget(it.value());
            delete it.value();
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    m_state->focusTopic(id);
    // A guarded pointer, so the deferred scroll skips a card that was deleted before it ran. With
    // no shown card for the id, nothing is focused or scrolled.
    QPointer<KeltoHelpTopicCard> card = cardFor(id);
    if (!card) {
        return;
    }
    card->header()->setFocus();
    // Scrolled to once the list has its new order and the card its open height.
    QTimer::singleShot(0, this, [this, card] {
        if (card) {
            m_frame->scrollArea()->ensureWidgetVisible(card);
        }
    });
}

QCoro::Task<> KeltoHelpPage::contactSupport()
{
    // Only one contact dialog at a time; another click brings the open one to the front.
    if (m_contact) {
        m_contact->raise();
        co_return;
    }
    // The page can be destroyed while the dialog or the ticket is awaited; self shows whether it
    // is still there after each wait.
    QPointer<KeltoHelpPage> self(this);
    QPointer<KeltoHelpContactDialog> dialog = new KeltoHelpContactDialog(hud::outerWindow(this));
    m_contact = dialog;
    dialog->open();
    const bool accepted = co_await dialogs::finished(dialog);
    if (!dialog) {
        co_return; // gone with its window
    }
    // The fields are read before deleteLater, while the dialog still exists.
    const QString name = dialog->name();
    const QString contact = dialog->contact();
    const QString message = dialog->message();
    dialog->deleteLater();
    // A rejected dialog or a page that is gone drops what was written without sending.
    if (!self || !accepted) {
        co_return;
    }
    const std::optional<keltoHelp::Note> note =
        co_await m_state->sendTicket(name, contact, message);
    // No note means there is nothing to tell the user; otherwise its text is shown as a notice on
    // this page.
    if (!self || !note) {
        co_return;
    }
    showNotice(this, note->shown());
}

KeltoHelpButton::KeltoHelpButton(QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("kelto-help-button"));
    setText(QStringLiteral("🛟"));
    QFont glyph = font();
    glyph.setPixelSize(20);
    setFont(glyph);
    setAutoRaise(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, &KeltoHelpButton::openPage);
    retranslate();
}

QSize KeltoHelpButton::sizeHint() const
{
    // As the tool button sizes its text: the text's box and a space on either side.
    QStyleOptionToolButton option;
    // The option's text is cleared so the style sizes only the frame around the emoji picture's
    // box (at scale 1), widened by one space on each side.
    initStyleOption(&option);
    option.text.clear();
    const QSize text =
        emojiTextPicture(this->text(), font(), palette().color(QPalette::ButtonText), 1.0).size();
    const QSize contents(text.width() + fontMetrics().horizontalAdvance(u' ') * 2, text.height());
    option.rect.setSize(contents);
    return style()->sizeFromContents(QStyle::CT_ToolButton, &option, contents, this);
}

QSize KeltoHelpButton::minimumSizeHint() const
{
    return sizeHint();
}

void KeltoHelpButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The style draws the button without its text; the emoji is painted on top as a picture at the
    // device scale, centred in the button.
    option.text.clear();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    const QPixmap picture = emojiTextPicture(text(), font(), palette().color(QPalette::ButtonText),
                                             deviceScale(painter));
    painter.drawPixmap(QStyle::alignedRect(layoutDirection(), Qt::AlignCenter,
                                           picture.deviceIndependentSize().toSize(), rect()),
                       picture);
}

void KeltoHelpButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void KeltoHelpButton::retranslate()
{
    const QString name = rt(QStringLiteral("Help & support"));
    setToolTip(name);
    setAccessibleName(name);
}

void KeltoHelpButton::openPage()
{
    // Outside a PageStack a click does nothing. Inside one, each click pushes a new help page.
    if (PageStack *stack = PageStack::of(this)) {
        stack->push(new KeltoHelpPage);
    }
}
