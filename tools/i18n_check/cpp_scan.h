#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// A light C++ reader for the text check: enough of the language to find the string literals a
// call passes, without compiling anything.
namespace cpp_scan {

enum class TokenKind { Identifier, Text, Punct, Other };

struct Token
{
    TokenKind kind = TokenKind::Other;
    QString text; // identifier name, punctuation, or the decoded value of adjacent literals
    int line = 0;
};

// Comments, preprocessor lines, numbers and character literals are dropped; adjacent string
// literals are joined into one token, as the compiler joins them.
QList<Token> tokenize(const QByteArray &source);

// One literal text passed as a key.
struct KeyUse
{
    QString text;
    QString function; // the called function, e.g. "t"
    int line = 0;
};

// A call whose key argument held no literal: a key built at run time.
struct RuntimeUse
{
    QString function;
    int line = 0;
};

struct CallScan
{
    QList<KeyUse> keys;
    QList<RuntimeUse> runtime;
};

// The literal texts passed to `functions` (name → key argument positions, 0-based). Inside an
// argument, literals count when they stand alone, in a conditional, or wrapped in a string
// constructor such as QStringLiteral; a literal handed to any other call (a map lookup, .arg)
// is not the key. In a declaration, the default of a key parameter is a key. Names in `freeOnly`
// count only as free calls, never as members (`x.text(...)`).
CallScan scanCalls(const QList<Token> &tokens, const QHash<QString, QList<int>> &functions,
                   const QSet<QString> &freeOnly = {});

// The names declared as a KitText (the t or rt a kit view was handed): `KitText m_text`.
QSet<QString> kitTextNames(const QList<Token> &tokens);

// Every string literal in the tokens.
QStringList literals(const QList<Token> &tokens);

// A row of the built-in table: a call add(rows, english, translation...).
struct Row
{
    QString english;
    QStringList translations; // in the order written
    int line = 0;
};

// The rows with exactly `translations` translations (a row of another length does not compile).
QList<Row> builtInRows(const QList<Token> &tokens, int translations);

// A function whose body hands one of its own parameters to a function of the key table: a kit
// helper that takes a text key.
struct Forwarder
{
    QString function;
    QString parameter;
    int position = 0; // of the parameter, 0-based
    QString calls;    // the key function it hands the parameter to
    int line = 0;
    bool operator==(const Forwarder &) const = default;
};

QList<Forwarder> keyForwarders(const QList<Token> &tokens,
                               const QHash<QString, QList<int>> &functions,
                               const QSet<QString> &freeOnly = {});

} // namespace cpp_scan
