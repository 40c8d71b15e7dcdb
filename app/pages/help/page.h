#pragma once

#include "pages/help/page_state.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <qcoro/qcorotask.h>

class BusyButton;
class FlowLayout;
class HudButton;
class KeltoHelpContactDialog;
class KeltoHelpTopicCard;
class PageFrame;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// One question of the visit on the help page: the question, its answer and a chip per topic
// the answer points at.
class KeltoHelpChatView final : public QWidget
{
    Q_OBJECT
public:
    explicit KeltoHelpChatView(QWidget *parent = nullptr);

    // Shows the entry; `jump` runs with a source's id when its chip is pressed.
    void show(const KeltoHelpChat &chat, const std::function<void(const QString &)> &jump);

    QLabel *questionView() const { return m_question; }
    QLabel *answerView() const { return m_answer; }
    QList<HudButton *> chips() const { return m_chips; }

private:
    QLabel *m_question;
    QLabel *m_answer;
    QWidget *m_chipRow;
    FlowLayout *m_chipFlow;
    QList<HudButton *> m_chips;
    QList<QJsonObject> m_sources;
};

// The help and support page: ask a question, search and read the help topics, contact the
// support desk or open the Help Center on the web.
class KeltoHelpPage final : public QWidget
{
    Q_OBJECT
public:
    explicit KeltoHelpPage(QWidget *parent = nullptr);
    ~KeltoHelpPage() override;

    KeltoHelpPageState *state() const { return m_state; }
    PageFrame *frame() const { return m_frame; }
    // The card of a topic on show, by id; none when it is not shown.
    KeltoHelpTopicCard *cardFor(const QString &id) const;
    // The cards on show, top to bottom.
    QList<KeltoHelpTopicCard *> shownCards() const { return m_shownCards; }
    QList<KeltoHelpChatView *> chatViews() const; // newest first
    // The line under the cards (hidden when every matching topic has its card).
    QLabel *listEnd() const { return m_listEnd; }

    // Cards shown at most; the search reaches the other topics.
    static constexpr qsizetype kMaxCards = 30;
    // The contact dialog while it is open.
    KeltoHelpContactDialog *contactDialog() const;

    // Opens the contact dialog and sends what was written (the "Contact support" button).
    QCoro::Task<> contactSupport();

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();
    void renderChats();
    void renderTopics();
    void retranslate();
    // The line over the topics: no internet, or fetched but not saved.
    QString offlineText() const;
    void ask();
    void jumpTo(const QString &id);

    KeltoHelpPageState *m_state;
    PageFrame *m_frame;
    QLineEdit *m_askField;
    BusyButton *m_askButton;
    QVBoxLayout *m_chatColumn;
    QList<KeltoHelpChatView *> m_chats; // oldest first, as they were added
    QLabel *m_offline;
    QLineEdit *m_search;
    QVBoxLayout *m_topicColumn;
    QHash<QString, KeltoHelpTopicCard *> m_cards; // every card made on this visit, by key
    QList<KeltoHelpTopicCard *> m_shownCards;
    QLabel *m_listEnd; // under the cards: no topic matches, or how many more there are
    HudButton *m_contactButton;
    HudButton *m_centerButton;
    QPointer<KeltoHelpContactDialog> m_contact;
};

// The small "🛟" button that opens the help page over the current page. Its emoji is drawn
// from its kept picture (emojiTextPicture), in the place and at the size the button would lay
// it out as text.
class KeltoHelpButton final : public QToolButton
{
    Q_OBJECT
public:
    explicit KeltoHelpButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void retranslate();
    void openPage();
};
