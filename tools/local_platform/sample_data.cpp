/*
 * Reads files from the data folder on each call. Before anything on disk is touched, it turns down
 * any relative path that has an unsafe segment. object() parses such a file into its top-level
 * JSON object. Two free helpers check URL segments and turn JSON scalars into text.
 */
#include "sample_data.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// File names inside the data folder may carry dots ("kelto-apps.json") but never start with
// one, which keeps out "..", "." and hidden files.
bool isSafeFileSegment(const QString &segment)
{
    // The first character cannot be a dot. An empty segment fails too, so "a//b", a leading slash
    // or a trailing slash make the whole path fail.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9_.-]*$"));
    return re.match(segment).hasMatch();
}

} // namespace

Sample::Sample(const QString &dataDir) : m_dir(dataDir) {}

QString Sample::dataDir() const
{
    return m_dir.absolutePath();
}

std::optional<QByteArray> Sample::bytes(const QString &relativePath) const
{
    const QStringList segments = relativePath.split(QLatin1Char('/'));
    for (const QString &segment : segments) {
        if (!isSafeFileSegment(segment)) {
            return std::nullopt;
        }
    }
    // A file that cannot be opened gives nothing, the same as a file that does not exist.
    QFile file(m_dir.filePath(relativePath));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

QJsonObject Sample::object(const QString &relativePath) const
{
    const std::optional<QByteArray> data = bytes(relativePath);
    if (!data) {
        return {};
    }
    // Invalid JSON or a top-level array also gives an empty object.
    return QJsonDocument::fromJson(*data).object();
}

bool isSafeSegment(const QString &segment)
{
    // Stricter than the file-name rule: lower case only, no dots, and at least one character.
    static const QRegularExpression re(QStringLiteral("^[a-z0-9_-]+$"));
    return re.match(segment).hasMatch();
}

QString jsonText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        // 17 significant digits keep a double exact, e.g. 3 gives "3" and 0.1 gives
        // "0.10000000000000001".
        return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        // Arrays, objects, null and undefined all give an empty string.
        return {};
    }
}
