/*
 * Turns C++ source bytes into the flat token list that the scan functions work on. A Tokenizer
 * makes one pass over the bytes, moving its cursor m_i and its line counter m_line forward
 * together. run looks at the current byte and hands off to a helper that consumes one whole
 * construct. Comments, preprocessor lines, numbers and character literals leave no token. String
 * literals, including prefixed and raw ones, are decoded to UTF-8, and adjacent ones are merged
 * into a single Text token. Identifiers and punctuation become tokens tagged with their line, with
 * :: and -> each kept as one token.
 */
#include "cpp_scan.h"

#include <QSet>

// The tokenizer of the text check's C++ reader.
namespace cpp_scan {

namespace {

// Only ASCII letters and '_' qualify, so a byte of a multi-byte UTF-8 character fails here and
// falls through to punctuation as a one-character token.
bool isIdentStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isIdentChar(char c)
{
    return isIdentStart(c) || (c >= '0' && c <= '9');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Returns -1 for a byte that is not a hex digit, which lets the \x loop stop at it; 'B' gives 11.
int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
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

void appendCodePoint(QByteArray &out, char32_t codePoint)
{
    out += QString::fromUcs4(&codePoint, 1).toUtf8();
}

class Tokenizer
{
public:
    explicit Tokenizer(const QByteArray &source) : m_s(source) {}

    QList<Token> run()
    {
        // Stays true until the first non-blank byte of a line, so '#' starts a directive only when
        // it is the first thing on its line; a '#' anywhere else becomes punctuation.
        bool lineStart = true;
        while (m_i < m_s.size()) {
            const char c = m_s[m_i];
            if (c == '\n') {
                ++m_line;
                ++m_i;
                lineStart = true;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++m_i;
                continue;
            }
            if (c == '#' && lineStart) {
                skipDirective();
                continue;
            }
            lineStart = false;
            // Stops at the newline without consuming it, so the newline branch above still counts
            // the line and resets lineStart.
            if (c == '/' && peek(1) == '/') {
                while (m_i < m_s.size() && m_s[m_i] != '\n') {
                    ++m_i;
                }
                continue;
            }
            if (c == '/' && peek(1) == '*') {
                skipBlockComment();
                continue;
            }
            if (isIdentStart(c)) {
                identifierOrPrefixedLiteral();
                continue;
            }
            // A '.' followed by a digit starts a number such as .5; a lone '.' becomes
            // punctuation.
            if (isDigit(c) || (c == '.' && isDigit(peek(1)))) {
                skipNumber();
                continue;
            }
            if (c == '"') {
                ++m_i;
                pushText(readQuoted());
                continue;
            }
            if (c == '\'') {
                ++m_i;
                skipCharLiteral();
                continue;
            }
            punctuation();
        }
        return m_tokens;
    }

private:
    char peek(int ahead) const
    {
        const qsizetype at = m_i + ahead;
        return at < m_s.size() ? m_s[at] : '\0';
    }

    // A backslash before a newline continues the directive onto the next line. That newline is
    // counted here so later tokens keep their true lines, while the directive's last newline is
    // left for run to count.
    void skipDirective()
    {
        while (m_i < m_s.size() && m_s[m_i] != '\n') {
            if (m_s[m_i] == '\\' && peek(1) == '\n') {
                ++m_line;
                ++m_i;
            }
            ++m_i;
        }
    }

    void skipBlockComment()
    {
        m_i += 2;
        while (m_i < m_s.size() && !(m_s[m_i] == '*' && peek(1) == '/')) {
            m_line += m_s[m_i] == '\n' ? 1 : 0;
            ++m_i;
        }
        m_i += 2;
    }

    // Reads the whole identifier before deciding whether it was a literal prefix. For example,
    // R"(a)" reads the name "R", sees '"' next and reads a raw literal, and L'x' is skipped as a
    // character. A prefix followed by a quote therefore never yields an Identifier token.
    void identifierOrPrefixedLiteral()
    {
        const qsizetype start = m_i;
        while (m_i < m_s.size() && isIdentChar(m_s[m_i])) {
            ++m_i;
        }
        const QByteArray name = m_s.mid(start, m_i - start);
        const char next = peek(0);
        static const QSet<QByteArray> textPrefixes = {"u8", "u", "U", "L"};
        static const QSet<QByteArray> rawPrefixes = {"R", "u8R", "uR", "UR", "LR"};
        if (next == '"' && textPrefixes.contains(name)) {
            ++m_i;
            pushText(readQuoted());
        } else if (next == '"' && rawPrefixes.contains(name)) {
            ++m_i;
            pushText(readRaw());
        } else if (next == '\'' && textPrefixes.contains(name)) {
            ++m_i;
            skipCharLiteral();
        } else {
            m_tokens.append({TokenKind::Identifier, QString::fromLatin1(name), m_line});
        }
    }

    // Consumes identifier bytes, dots, digit separators and a sign that follows e, E, p or P. This
    // keeps 1'000, 1.5e+10f and 0x1p-3 each as a single number, suffix included.
    void skipNumber()
    {
        while (m_i < m_s.size()) {
            const char c = m_s[m_i];
            const char before = m_i > 0 ? m_s[m_i - 1] : '\0';
            const bool exponentSign = (c == '+' || c == '-') && (before == 'e' || before == 'E' ||
                                                                 before == 'p' || before == 'P');
            if (!isIdentChar(c) && c != '.' && c != '\'' && !exponentSign) {
                break;
            }
            ++m_i;
        }
    }

    // A backslash skips two bytes so that \' does not end the literal. The loop stops at a
    // newline, and the final increment steps over the closing quote.
    void skipCharLiteral()
    {
        while (m_i < m_s.size() && m_s[m_i] != '\'' && m_s[m_i] != '\n') {
            m_i += m_s[m_i] == '\\' ? 2 : 1;
        }
        ++m_i;
    }

    // After the opening quote; decodes escapes into UTF-8 bytes.
    QByteArray readQuoted()
    {
        QByteArray out;
        // An unterminated literal ends at the end of its line, and the newline is then stepped
        // over as if it were the closing quote.
        while (m_i < m_s.size() && m_s[m_i] != '"' && m_s[m_i] != '\n') {
            const char c = m_s[m_i++];
            if (c != '\\') {
                out += c;
                continue;
            }
            readEscape(out);
        }
        ++m_i; // the closing quote
        return out;
    }

    // Called with m_i just past the backslash; whatever the escape stands for is appended as bytes
    // to out.
    void readEscape(QByteArray &out)
    {
        const char e = m_i < m_s.size() ? m_s[m_i++] : '\0';
        switch (e) {
        case 'n':
            out += '\n';
            return;
        case 't':
            out += '\t';
            return;
        case 'r':
            out += '\r';
            return;
        case 'a':
            out += '\a';
            return;
        case 'b':
            out += '\b';
            return;
        case 'f':
            out += '\f';
            return;
        case 'v':
            out += '\v';
            return;
        // Takes every following hex digit and keeps the low 8 bits, so \x41 appends the single
        // byte 0x41.
        case 'x': {
            int value = 0;
            while (m_i < m_s.size() && hexValue(m_s[m_i]) >= 0) {
                value = value * 16 + hexValue(m_s[m_i++]);
            }
            out += static_cast<char>(value & 0xff);
            return;
        }
        case 'u':
        case 'U': {
            char32_t value = 0;
            for (int digits = e == 'u' ? 4 : 8; digits > 0 && m_i < m_s.size(); --digits) {
                value = value * 16 + static_cast<char32_t>(std::max(0, hexValue(m_s[m_i++])));
            }
            appendCodePoint(out, value);
            return;
        }
        default:
            break;
        }
        // An octal escape takes up to three digits: \101 gives 1*64 + 0*8 + 1 = 65.
        if (e >= '0' && e <= '7') {
            int value = e - '0';
            for (int more = 0; more < 2 && m_i < m_s.size() && m_s[m_i] >= '0' && m_s[m_i] <= '7';
                 ++more) {
                value = value * 8 + (m_s[m_i++] - '0');
            }
            out += static_cast<char>(value & 0xff);
            return;
        }
        out += e; // \\ \" \' \? and unknown escapes stand for themselves
    }

    // After R"; the text between the delimited parentheses, as written.
    QByteArray readRaw()
    {
        // The delimiter is whatever lies between the quote and '('. In R"xy(a)xy" the closing
        // sequence is )xy" and the text is a. With no '(' the rest of the input is consumed and
        // the text is empty; with no closing sequence the text runs to the end.
        const qsizetype open = m_s.indexOf('(', m_i);
        if (open < 0) {
            m_i = m_s.size();
            return {};
        }
        const QByteArray closing = ')' + m_s.mid(m_i, open - m_i) + '"';
        const qsizetype end = m_s.indexOf(closing, open + 1);
        const qsizetype stop = end < 0 ? m_s.size() : end;
        const QByteArray text = m_s.mid(open + 1, stop - open - 1);
        // Counts the newlines inside the raw text so that tokens after it keep correct line
        // numbers.
        m_line += static_cast<int>(text.count('\n'));
        m_i = end < 0 ? m_s.size() : end + closing.size();
        return text;
    }

    // The literal is already consumed; this first skips a user-defined suffix and then appends or
    // merges.
    void pushText(const QByteArray &bytes)
    {
        while (m_i < m_s.size() && isIdentChar(m_s[m_i])) {
            ++m_i; // a user-defined literal suffix such as _s
        }
        const QString text = QString::fromUtf8(bytes);
        // Only whitespace, comments or directives can separate two Text tokens, so "a" "b" become
        // "ab" with the first literal's line.
        if (!m_tokens.isEmpty() && m_tokens.last().kind == TokenKind::Text) {
            m_tokens.last().text += text; // adjacent literals are one text
        } else {
            m_tokens.append({TokenKind::Text, text, m_line});
        }
    }

    void punctuation()
    {
        const char c = m_s[m_i];
        QString text(QChar::fromLatin1(c));
        // Only :: and -> are kept as two-character tokens; << for instance becomes two '<' tokens.
        if ((c == ':' && peek(1) == ':') || (c == '-' && peek(1) == '>')) {
            text += QChar::fromLatin1(peek(1));
            ++m_i;
        }
        ++m_i;
        m_tokens.append({TokenKind::Punct, text, m_line});
    }

    // A reference, so the source bytes must outlive the Tokenizer; tokenize keeps both alive for
    // the length of its own call.
    const QByteArray &m_s;
    qsizetype m_i = 0;
    int m_line = 1;
    QList<Token> m_tokens;
};

} // namespace

QList<Token> tokenize(const QByteArray &source)
{
    return Tokenizer(source).run();
}

} // namespace cpp_scan
