#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

// A help topic as the server sent it: shown and searched, never turned into a record.
using KeltoHelpTopic = QJsonObject;

// The topics to show before the fetch: the saved copy, or the built-in list when nothing (or
// nothing usable) is saved. Never empty.
QList<KeltoHelpTopic> keltoHelpSaved();

// The server's topics, and whether they could be saved on the device.
struct KeltoHelpFetched
{
    QList<KeltoHelpTopic> topics;
    bool saved = true;
};

// Fetches the server's topics and saves them. Nothing when the fetch failed in any way, or
// gave no topics (the saved copy is then left as it was); a good fetch that could not be
// saved is still given, so the page shows it.
QCoro::Task<std::optional<KeltoHelpFetched>> keltoHelpRefresh();

namespace keltoHelp {

// The topics of a JSON text: an object stands for its "topics" entry, which must be a list;
// of its elements only the objects count, in order. Anything else gives none.
QList<KeltoHelpTopic> decode(const QString &text);

// A help reply: its HTTP status and its object, as they came.
struct PostReply
{
    int status = 0;
    QJsonObject object;
};

// POSTs `body` as JSON to the help address + `path` and gives the reply, whatever the status.
// Nothing when no reply came or it was not a JSON object.
QCoro::Task<std::optional<PostReply>> post(const QString &path, const QJsonObject &body);

// The built-in list, in English (shown through shownText).
const QList<KeltoHelpTopic> &builtInTopics();
// Every text of the built-in list that is shown to people, for the translation table.
QStringList builtInTexts();

// A topic text as it is shown: the built-in list's own texts in the current language, any
// other text as it came.
QString shownText(const QString &text);

// A topic's id as text ("" when missing); numbers count, so a source can point at one.
QString idOf(const QJsonObject &object);
// A text field made fit to show ("" when missing or not a text).
QString text(const QJsonObject &object, const QString &key);
// A list field's texts made fit to show (non-text elements skipped).
QStringList texts(const QJsonObject &object, const QString &key);
// The topic's icon, "📘" when it has none.
QString icon(const KeltoHelpTopic &topic);

// The search words of a query: lower case, split at white space, no empty words.
QStringList searchWords(const QString &query);
// What a search looks through: title, summary, purpose, tags and steps, lower case (with the
// shown translation beside each built-in text).
QString searchText(const KeltoHelpTopic &topic);
// The topics a query and a focus show: those holding every word, the focused one first.
// `haystacks`, when given, are the topics' searchText in order (kept by a caller that searches
// the same topics on every key).
QList<KeltoHelpTopic> shown(const QList<KeltoHelpTopic> &topics, const QString &query,
                            const std::optional<QString> &focusId,
                            const QStringList *haystacks = nullptr);

// A note for the foot of the page: an English text (translated when shown) and what follows
// it after a blank.
struct Note
{
    QString english;
    QString suffix;

    QString shown() const;
    bool operator==(const Note &other) const = default;
};

// The answer to one question: the server's text and the topics it points at, or one of the
// page's own texts (`fixed`, English, translated when shown) when no usable answer came.
struct Answer
{
    QString text;
    QList<QJsonObject> sources; // "id", "title"
    bool fixed = false;
};

// Asks the help server one question in the current language.
QCoro::Task<Answer> ask(QString question);

// Sends a support ticket; the note to show. Without a contact or a message nothing is sent.
QCoro::Task<Note> sendTicket(QString name, QString contact, QString message);

} // namespace keltoHelp
