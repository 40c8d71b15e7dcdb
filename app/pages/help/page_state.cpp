#include "pages/help/page_state.h"

#include "platform/i18n.h"

#include <QPointer>

KeltoHelpPageState::KeltoHelpPageState(QObject *parent) : PageState(parent) {}

QList<KeltoHelpTopic> KeltoHelpPageState::shownTopics() const
{
    if (!keltoHelp::searchWords(m_query).isEmpty()) {
        indexTopics();
    }
    return keltoHelp::shown(m_topics, m_query, m_focusId,
                            m_haystacks.size() == m_topics.size() ? &m_haystacks : nullptr);
}

void KeltoHelpPageState::indexTopics() const
{
    // What each topic is searched by is made once per list and language, not on every key.
    if (m_haystacks.size() == m_topics.size() && m_haystackLang == appLang().value()) {
        return;
    }
    m_haystacks.clear();
    for (const KeltoHelpTopic &topic : m_topics) {
        m_haystacks.append(keltoHelp::searchText(topic));
    }
    m_haystackLang = appLang().value();
}

void KeltoHelpPageState::setQuery(const QString &query)
{
    if (query == m_query) {
        return;
    }
    m_query = query;
    emit changed();
}

void KeltoHelpPageState::focusTopic(const QString &id)
{
    m_focusId = id;
    m_query.clear();
    emit changed();
}

QCoro::Task<> KeltoHelpPageState::load()
{
    QPointer<KeltoHelpPageState> self(this);
    // Usable at once: the saved or built-in topics show while the fetch runs.
    m_topics = keltoHelpSaved();
    m_haystacks.clear();
    indexTopics();
    setReady();
    const std::optional<KeltoHelpFetched> fresh = co_await keltoHelpRefresh();
    if (!self) {
        co_return;
    }
    if (fresh) {
        m_topics = fresh->topics;
        m_haystacks.clear();
        indexTopics();
    }
    m_offline = !fresh;
    m_notSaved = fresh && !fresh->saved;
    emit changed();
}

bool KeltoHelpPageState::ask(const QString &typed)
{
    const QString question = typed.trimmed();
    if (question.isEmpty() || m_busy) {
        return false;
    }
    m_chats.prepend(KeltoHelpChat{question, std::nullopt, {}, false});
    m_busy = true;
    emit changed();
    answer(question); // not awaited: it fills the entry when the reply comes
    return true;
}

QCoro::Task<> KeltoHelpPageState::answer(QString question)
{
    QPointer<KeltoHelpPageState> self(this);
    const keltoHelp::Answer reply = co_await keltoHelp::ask(question);
    if (!self) {
        co_return;
    }
    m_busy = false;
    // Only one question waits at a time, and newer ones go in front: it is the first entry.
    KeltoHelpChat &chat = m_chats.first();
    chat.answer = reply.text;
    chat.sources = reply.sources;
    chat.fixed = reply.fixed;
    emit changed();
}

QCoro::Task<std::optional<keltoHelp::Note>>
KeltoHelpPageState::sendTicket(const QString &name, const QString &contact, const QString &message)
{
    QPointer<KeltoHelpPageState> self(this);
    const keltoHelp::Note note = co_await keltoHelp::sendTicket(name, contact, message);
    if (!self) {
        co_return std::nullopt;
    }
    co_return note;
}
