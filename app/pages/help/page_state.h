#pragma once

#include "kit/page_state.h"
#include "services/help.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// One question of this visit and its answer.
struct KeltoHelpChat
{
    QString question;
    std::optional<QString> answer; // none while the reply is awaited
    QList<QJsonObject> sources;    // topics the answer points at ("id", "title")
    bool fixed = false;            // the answer is one of the page's own texts (translated)
};

// The help page's data: the topics, the search, the focus and the questions of this visit.
class KeltoHelpPageState final : public PageState
{
    Q_OBJECT
public:
    explicit KeltoHelpPageState(QObject *parent = nullptr);

    const QList<KeltoHelpTopic> &topics() const { return m_topics; }
    bool offline() const { return m_offline; }
    // The fetched topics show, but could not be saved for the next visit.
    bool notSaved() const { return m_notSaved; }
    QString query() const { return m_query; }
    std::optional<QString> focusId() const { return m_focusId; }
    const QList<KeltoHelpChat> &chats() const { return m_chats; }
    bool busy() const { return m_busy; }

    // The topics on show, in order.
    QList<KeltoHelpTopic> shownTopics() const;

    void setQuery(const QString &query);
    // A source of an answer was pressed: every topic again, that one first and open.
    void focusTopic(const QString &id);

    // Asks a question (trimmed). False, and nothing happens, when it is empty or a question
    // is still waiting; otherwise the question is on the list at once, answered later.
    bool ask(const QString &typed);

    // Sends a ticket; the note to show, or nothing when the state went meanwhile. Without a
    // contact or a message nothing is sent.
    QCoro::Task<std::optional<keltoHelp::Note>>
    sendTicket(const QString &name, const QString &contact, const QString &message);

protected:
    QCoro::Task<> load() override;

private:
    QCoro::Task<> answer(QString question);
    void indexTopics() const;

    QList<KeltoHelpTopic> m_topics;
    mutable QStringList m_haystacks; // searchText of m_topics, in m_haystackLang
    mutable QString m_haystackLang;
    bool m_offline = false;
    bool m_notSaved = false;
    QString m_query;
    std::optional<QString> m_focusId;
    QList<KeltoHelpChat> m_chats;
    bool m_busy = false;
};
