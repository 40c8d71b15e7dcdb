/*
 * Keeps each value as a small JSON object tagged with its type, so a read returns nothing when the
 * tag differs. Every write goes through put() or remove(). These change m_values first, then call
 * persist(), and restore the earlier entry when it answers false. FilePreferences reads its file
 * once, at construction, after any queued write of the same path. Its persist() hands a snapshot
 * of m_values to the file writer and blocks only when the previous write of that path failed.
 */
#include "platform/preferences.h"

#include "platform/atomic_file.h"
#include "platform/file_writer.h"
#include "platform/reply_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
// One-letter keys keep each stored entry short: {"t": type, "v": value}.
const QString kType = QStringLiteral("t");
const QString kValue = QStringLiteral("v");

QJsonObject typed(const char *type, const QJsonValue &value)
{
    return QJsonObject{{kType, QLatin1String(type)}, {kValue, value}};
}

QJsonValue valueOf(const QJsonObject &values, const QString &key, const char *type)
{
    const QJsonObject entry = values.value(key).toObject();
    if (entry.value(kType).toString() != QLatin1String(type)) {
        // Undefined is neither a string, an array nor a double, so every typed reader returns
        // nullopt for an absent key or a wrong tag.
        return QJsonValue::Undefined;
    }
    return entry.value(kValue);
}
} // namespace

std::optional<QString> JsonPreferences::text(const QString &key) const
{
    const QJsonValue value = valueOf(m_values, key, "text");
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<QStringList> JsonPreferences::texts(const QString &key) const
{
    const QJsonValue value = valueOf(m_values, key, "texts");
    if (!value.isArray()) {
        return std::nullopt;
    }
    QStringList list;
    for (const auto &item : value.toArray()) {
        // A non-string item reads as an empty string rather than failing the whole list.
        list.append(item.toString());
    }
    return list;
}

std::optional<qint64> JsonPreferences::integer(const QString &key) const
{
    const QJsonValue value = valueOf(m_values, key, "integer");
    // Kept as text: a JSON number would lose digits past 2^53.
    bool ok = false;
    // An absent or wrong-tagged entry yields empty text, which fails the parse, so the result is
    // nullopt.
    const qint64 number = value.toString().toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

std::optional<double> JsonPreferences::real(const QString &key) const
{
    const QJsonValue value = valueOf(m_values, key, "real");
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

bool JsonPreferences::put(const QString &key, const QJsonObject &entry)
{
    // Saved before inserting, so a failed persist can put the exact old entry back.
    const QJsonValue before = m_values.value(key);
    m_values.insert(key, entry);
    if (persist()) {
        return true;
    }
    // Undefined means the key did not exist before; for example, a first setText that fails leaves
    // no key at all.
    if (before.isUndefined()) {
        m_values.remove(key);
    } else {
        m_values.insert(key, before);
    }
    return false;
}

bool JsonPreferences::setText(const QString &key, const QString &value)
{
    return put(key, typed("text", value));
}

bool JsonPreferences::setTexts(const QString &key, const QStringList &value)
{
    return put(key, typed("texts", QJsonArray::fromStringList(value)));
}

bool JsonPreferences::setInteger(const QString &key, qint64 value)
{
    return put(key, typed("integer", QString::number(value)));
}

bool JsonPreferences::setReal(const QString &key, double value)
{
    return put(key, typed("real", value));
}

QStringList JsonPreferences::keys() const
{
    return m_values.keys();
}

bool JsonPreferences::remove(const QString &key)
{
    // Removing an absent key succeeds without touching the disk.
    if (!m_values.contains(key)) {
        return true;
    }
    const QJsonValue before = m_values.take(key);
    if (persist()) {
        return true;
    }
    m_values.insert(key, before);
    return false;
}

FilePreferences::FilePreferences(QString path) : m_path(std::move(path))
{
    // The folder is made once; if that fails, every later persist() answers false and each write
    // is rolled back.
    m_folderMade = makePrivateFolder(QFileInfo(m_path).absolutePath());
    load();
}

FilePreferences::~FilePreferences()
{
    fileWriter::waitForWrites();
}

void FilePreferences::load()
{
    // A store of this file that went before may still have a write queued.
    fileWriter::waitForWrites();
    QFile file(m_path);
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const auto parsed = reply::readJson(bytes);
    if (parsed && parsed->isObject()) {
        m_values = parsed->toObject();
        return;
    }
    // Keep the unreadable file for a look later instead of overwriting it on the next write.
    const QString aside = m_path + QStringLiteral(".bad");
    // The old .bad file is removed first because QFile::rename does not overwrite an existing
    // target.
    QFile::remove(aside);
    QFile::rename(m_path, aside);
}

bool FilePreferences::persist()
{
    if (!m_folderMade) {
        return false;
    }
    // Read before this write is queued, so it reflects the previous write of the same path.
    const bool failedBefore = fileWriter::lastWriteFailed(m_path);
    // A copy of the values (shared until the next change) is what the worker writes.
    QFuture<bool> written = fileWriter::write(m_path, [values = m_values] {
        return QJsonDocument(values).toJson(QJsonDocument::Compact);
    });
    // After a failed write this one waits, so the caller hears whether the disk takes it again.
    return !failedBefore || written.result();
}
