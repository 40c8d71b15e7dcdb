/*
 * Checks that bytes are strict JSON without building any value. The bytes must have no leading BOM
 * and must be valid UTF-8. Checker then scans the raw bytes by recursive descent and accepts
 * exactly one value surrounded only by JSON whitespace. The scanner advances one pointer and
 * returns false at the first byte that breaks the grammar. It also refuses nesting deeper than
 * kMaxDepth, numbers outside a double's finite range, raw control bytes in strings, and escaped
 * surrogates that are not a high-low pair.
 */
#include "platform/strict_json.h"

#include "platform/reply_reader.h"

#include <cmath>

namespace strictjson {
namespace {

class Checker
{
public:
    explicit Checker(const QByteArray &bytes)
        : m_at(bytes.constData()), m_end(bytes.constData() + bytes.size())
    {
    }

    // Whitespace is allowed on both sides, but nothing may follow the value: "[1] 2" fails the
    // final end check.
    bool document()
    {
        skipSpace();
        if (!value(0)) {
            return false;
        }
        skipSpace();
        return m_at == m_end;
    }

private:
    bool atEnd() const { return m_at == m_end; }
    // Returning '\0' at the end sends value() to number(), which refuses it, so an empty document
    // or a truncated value fails there.
    char peek() const { return atEnd() ? '\0' : *m_at; }

    bool take(char c)
    {
        if (atEnd() || *m_at != c) {
            return false;
        }
        ++m_at;
        return true;
    }

    void skipSpace()
    {
        while (!atEnd() && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r')) {
            ++m_at;
        }
    }

    bool literal(const char *word)
    {
        for (; *word != '\0'; ++word) {
            if (!take(*word)) {
                return false;
            }
        }
        return true;
    }

    // Depth counts open brackets. The top level starts at 0, and each object or list passes
    // depth+1, so [[1]] reaches 2.
    bool value(int depth)
    {
        switch (peek()) {
        case '{':
            return object(depth + 1);
        case '[':
            return list(depth + 1);
        case '"':
            return string();
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        // Any other first byte, including an unexpected letter or a plus sign, is tried as a
        // number and fails there.
        default:
            return number();
        }
    }

    bool object(int depth)
    {
        if (depth > kMaxDepth) {
            return false;
        }
        // The caller already saw the opening byte through peek(), so it is stepped over without a
        // check.
        ++m_at; // '{'
        skipSpace();
        if (take('}')) {
            return true;
        }
        for (;;) {
            skipSpace();
            // Keys must be strings. The quote is peeked first because string() assumes it and
            // steps over it unchecked.
            if (peek() != '"' || !string()) {
                return false;
            }
            skipSpace();
            if (!take(':')) {
                return false;
            }
            skipSpace();
            if (!value(depth)) {
                return false;
            }
            skipSpace();
            if (take('}')) {
                return true;
            }
            // A comma must be followed by another member, so {"a":1,} fails at the key check.
            if (!take(',')) {
                return false;
            }
        }
    }

    bool list(int depth)
    {
        if (depth > kMaxDepth) {
            return false;
        }
        ++m_at; // '['
        skipSpace();
        if (take(']')) {
            return true;
        }
        for (;;) {
            skipSpace();
            if (!value(depth)) {
                return false;
            }
            skipSpace();
            if (take(']')) {
                return true;
            }
            // [1,] fails: after the comma, value() sees ']' and number() refuses it.
            if (!take(',')) {
                return false;
            }
        }
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    bool digits()
    {
        if (!isDigit(peek())) {
            return false;
        }
        while (isDigit(peek())) {
            ++m_at;
        }
        return true;
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, and within a double's range: a number
    // past it either way reads as infinity or zero elsewhere, and the app's reader refuses it.
    bool number()
    {
        const char *start = m_at;
        if (!grammarNumber()) {
            return false;
        }
        bool ok = false;
        // The grammar-checked slice is read again only to test its range: 1e400 matches the
        // grammar but is refused as not finite.
        const double value = QByteArray(start, m_at - start).toDouble(&ok);
        return ok && std::isfinite(value);
    }

    bool grammarNumber()
    {
        // The minus sign is optional and a plus is never taken, so +1 fails.
        take('-');
        // A leading 0 stands alone: in 01 the 0 is taken, and the 1 left over is rejected by the
        // enclosing structure or by document().
        if (!take('0') && !digits()) {
            return false;
        }
        if (take('.') && !digits()) {
            return false;
        }
        if (take('e') || take('E')) {
            // At most one sign may follow the exponent letter, and at least one digit must follow
            // that.
            if (!take('+')) {
                take('-');
            }
            if (!digits()) {
                return false;
            }
        }
        return true;
    }

    static int hexValue(char c)
    {
        if (isDigit(c)) {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    }

    // The four hex digits after "\u"; -1 when they are not.
    int hex4()
    {
        int code = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(peek());
            if (digit < 0) {
                return -1;
            }
            ++m_at;
            // Example: 00e9 gives 0, then 0, then 0*16+14 = 14, then 14*16+9 = 233.
            code = code * 16 + digit;
        }
        return code;
    }

    // After the backslash. An escaped surrogate must be a high one followed by an escaped low
    // one: a lone half is no character, and readers disagree on what to make of it.
    bool escape()
    {
        const char c = peek();
        ++m_at;
        switch (c) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            return true;
        case 'u': {
            const int code = hex4();
            if (code < 0 || (code >= 0xDC00 && code <= 0xDFFF)) {
                return false;
            }
            if (code >= 0xD800 && code <= 0xDBFF) {
                if (!take('\\') || !take('u')) {
                    return false;
                }
                const int low = hex4();
                return low >= 0xDC00 && low <= 0xDFFF;
            }
            return true;
        }
        default:
            return false;
        }
    }

    bool string()
    {
        ++m_at; // '"'
        while (!atEnd()) {
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"') {
                ++m_at;
                return true;
            }
            // Raw bytes below 0x20 must be escaped in JSON, so a literal newline or tab inside a
            // string fails.
            if (c < 0x20) {
                return false;
            }
            if (c == '\\') {
                ++m_at;
                if (atEnd() || !escape()) {
                    return false;
                }
            } else {
                ++m_at; // bytes of UTF-8 sequences were checked as a whole before
            }
        }
        // Reaching the end without a closing quote fails.
        return false;
    }

    const char *m_at;
    const char *m_end;
};

} // namespace

bool isValid(const QByteArray &bytes)
{
    // The one strict UTF-8 decode first (it lets a leading BOM through, which JSON does not).
    return !bytes.startsWith("\xEF\xBB\xBF") && reply::decodeUtf8(bytes).has_value() &&
           Checker(bytes).document();
}

} // namespace strictjson
