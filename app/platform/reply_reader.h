#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// The one reader of outside text: server replies, stored caches, shared files. Nothing in
// here throws; a malformed input gives "nothing".
namespace reply {

// Strict UTF-8: any invalid sequence rejects the whole text. A leading BOM is dropped.
std::optional<QString> decodeUtf8(const QByteArray &bytes);

// Parses JSON text; nothing when it is not valid JSON.
std::optional<QJsonValue> parseJson(const QString &text);

// decodeUtf8 then parseJson.
std::optional<QJsonValue> readJson(const QByteArray &bytes);

// The text form of a value: a string as it is, an integer in decimal without a fraction,
// any other number in its shortest round-trip form, true/false, null as "null", objects and
// lists as compact JSON. An undefined value (a missing member) reads as "null" too.
QString textForm(const QJsonValue &value);

// A number cut to an integer, or a text that holds one; nothing otherwise.
std::optional<qint64> integer(const QJsonValue &value);

// A JSON number cut to an integer; nothing for any other type (a text that holds a number
// too), for fields where a value of the wrong type counts as missing.
std::optional<qint64> numberInteger(const QJsonValue &value);

// integer() kept only within [low, high]: a value from outside input outside the range a field
// can sensibly hold counts as missing, so no caller does arithmetic on an absurd number.
std::optional<qint64> integerWithin(const QJsonValue &value, qint64 low, qint64 high);
// numberInteger() kept only within [low, high], likewise.
std::optional<qint64> numberIntegerWithin(const QJsonValue &value, qint64 low, qint64 high);

// A number (or a text that holds one); nothing otherwise.
std::optional<double> number(const QJsonValue &value);

// True only for the JSON value true.
bool isTrue(const QJsonValue &value);

// The object or list itself, or an empty one for any other value.
QJsonObject objectOrEmpty(const QJsonValue &value);
QJsonArray listOrEmpty(const QJsonValue &value);

// Member as text, "" when absent or null (for optional members).
QString optionalText(const QJsonObject &object, const QString &name);

// Compact JSON text of an object or a list.
QString compact(const QJsonValue &value);

} // namespace reply
