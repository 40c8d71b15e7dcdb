/*
 * Turns outside bytes into JSON values and reads typed fields from them without throwing. Bytes go
 * through strict UTF-8 decoding, then a parse that accepts any top-level value. The accessors map
 * each wrong type, malformed text or out-of-range number to an empty optional or an empty
 * container. textForm and compact call each other, so nested objects and arrays print as compact
 * JSON while scalars print plainly. The integer readers try toInteger first, so large exact
 * integers keep every digit instead of passing through a double.
 */
#include "platform/reply_reader.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QStringDecoder>
#include <cmath>

namespace reply {

std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    // Stateless, so the whole array is decoded as one complete text and nothing is held back for a
    // later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    // Only one leading BOM is removed; a BOM anywhere else stays as a character.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    return text;
}

std::optional<QJsonValue> parseJson(const QString &text)
{
    // QJsonDocument only takes a top-level object or array; wrapping lets a scalar through
    // and keeps one parser for every shape.
    QJsonParseError error{};
    // The BOM is skipped here as well, because parseJson can also be called directly with text
    // that never went through decodeUtf8.
    const QStringView body = text.startsWith(QChar(0xFEFF)) ? QStringView(text).mid(1) : text;
    // Example: the text 42 becomes [42\n], an array of one number. Text holding two values, such
    // as 1,2, becomes a two-element array and is refused by the size check.
    const QByteArray wrapped = QByteArray("[") + body.toUtf8() + QByteArray("\n]");
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
        return std::nullopt;
    }
    return doc.array().at(0);
}

std::optional<QJsonValue> readJson(const QByteArray &bytes)
{
    const auto text = decodeUtf8(bytes);
    if (!text) {
        return std::nullopt;
    }
    return parseJson(*text);
}

QString compact(const QJsonValue &value)
{
    if (value.isObject()) {
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    if (value.isArray()) {
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    }
    return textForm(value);
}

namespace {
constexpr double kLargestExactInteger = 9007199254740992.0; // 2^53

// Whole doubles up to 2^53 in magnitude print as integers, so 3.0 gives 3. Other values use the
// shortest text that reads back to the same double, so 0.1 gives 0.1.
QString numberText(double number)
{
    if (std::isfinite(number) && std::trunc(number) == number &&
        std::fabs(number) <= kLargestExactInteger) {
        return QString::number(static_cast<qint64>(number));
    }
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}
} // namespace

QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        // Integers parsed from JSON keep all their digits, even past 2^53.
        const qint64 asInteger = value.toInteger(std::numeric_limits<qint64>::min());
        // toInteger returns the given default when the value is not a whole number within qint64,
        // so min() marks failure. The second test keeps a genuine -2^63, which equals the marker.
        if (asInteger != std::numeric_limits<qint64>::min() ||
            value.toDouble() == static_cast<double>(asInteger)) {
            return QString::number(asInteger);
        }
        return numberText(value.toDouble());
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object:
    case QJsonValue::Array:
        return compact(value);
    // Both fall out of the switch to the literal null.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

std::optional<double> number(const QJsonValue &value)
{
    if (value.isDouble()) {
        return value.toDouble();
    }
    if (value.isString()) {
        bool ok = false;
        // Text is trimmed first, so " 12 " reads as 12; only finite results pass.
        const double parsed = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(parsed)) {
            return parsed;
        }
    }
    return std::nullopt;
}

std::optional<qint64> integer(const QJsonValue &value)
{
    if (value.isDouble()) {
        // Exact integers from JSON keep all their digits here. Fractions and numbers beyond qint64
        // fall through to the double path.
        const qint64 exact = value.toInteger(std::numeric_limits<qint64>::min());
        if (exact != std::numeric_limits<qint64>::min()) {
            return exact;
        }
    }
    const auto asNumber = number(value);
    // The bound keeps the double inside qint64 so the cast is defined. Truncation goes toward
    // zero: 2.9 gives 2, and -2.9 gives -2.
    if (!asNumber || std::fabs(*asNumber) >= 9.2e18) {
        return std::nullopt;
    }
    return static_cast<qint64>(std::trunc(*asNumber));
}

std::optional<qint64> numberInteger(const QJsonValue &value)
{
    return value.isDouble() ? integer(value) : std::nullopt;
}

namespace {
// Both bounds are inclusive: a value of 5 with range 0 to 5 is kept, while 6 gives nothing.
std::optional<qint64> within(std::optional<qint64> value, qint64 low, qint64 high)
{
    if (!value || *value < low || *value > high) {
        return std::nullopt;
    }
    return value;
}
} // namespace

std::optional<qint64> integerWithin(const QJsonValue &value, qint64 low, qint64 high)
{
    return within(integer(value), low, high);
}

std::optional<qint64> numberIntegerWithin(const QJsonValue &value, qint64 low, qint64 high)
{
    return within(numberInteger(value), low, high);
}

bool isTrue(const QJsonValue &value)
{
    return value.isBool() && value.toBool();
}

QJsonObject objectOrEmpty(const QJsonValue &value)
{
    return value.isObject() ? value.toObject() : QJsonObject{};
}

QJsonArray listOrEmpty(const QJsonValue &value)
{
    return value.isArray() ? value.toArray() : QJsonArray{};
}

QString optionalText(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    // A present value of any other type goes through textForm, so an object member comes back as
    // its compact JSON.
    if (value.isUndefined() || value.isNull()) {
        return {};
    }
    return textForm(value);
}

} // namespace reply
