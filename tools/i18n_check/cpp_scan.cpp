/*
 * Scans a C++ token list for translation keys, using a map from function name to the argument
 * positions that carry a key. scanCalls visits each call of a mapped name, records the string
 * literals in its key arguments, and notes calls whose key is only known at run time.
 * keyForwarders finds other function definitions whose body passes one of their own parameters,
 * unchanged, into such a key position. kitTextNames, literals and builtInRows are smaller single
 * passes over the same tokens. Every helper works on token indexes and uses matching to skip whole
 * bracketed groups, so unbalanced brackets make a scan run on to the end of the tokens.
 */
#include "cpp_scan.h"

#include <QSet>

namespace cpp_scan {

namespace {

// True only for an in-range punctuation token with exactly this text; out-of-range indexes,
// including -1, give false, so callers can probe i - 1 or j + 1 without bounds checks.
bool isPunct(const QList<Token> &tokens, qsizetype i, QStringView text)
{
    return i >= 0 && i < tokens.size() && tokens[i].kind == TokenKind::Punct &&
           tokens[i].text == text;
}

// The index of the bracket closing the one at `open`, or the end of the tokens.
qsizetype matching(const QList<Token> &tokens, qsizetype open)
{
    // All three bracket kinds share one depth counter and pairs are not checked: for "( a [ 0 ] )"
    // depth goes 1, 2, 1, 0 and the ')' is returned.
    int depth = 0;
    for (qsizetype i = open; i < tokens.size(); ++i) {
        if (tokens[i].kind != TokenKind::Punct) {
            continue;
        }
        const QString &p = tokens[i].text;
        if (p == u"(" || p == u"[" || p == u"{") {
            ++depth;
        } else if (p == u")" || p == u"]" || p == u"}") {
            if (--depth == 0) {
                return i;
            }
        }
    }
    // Unbalanced input yields tokens.size(), which callers then use as an exclusive end.
    return tokens.size();
}

// A half-open span of token indexes, used for one argument or parameter.
struct Range
{
    qsizetype begin;
    qsizetype end; // exclusive
};

// The arguments of the call whose '(' is at `open`.
QList<Range> arguments(const QList<Token> &tokens, qsizetype open)
{
    const qsizetype close = matching(tokens, open);
    QList<Range> result;
    qsizetype start = open + 1;
    // Nested groups are jumped over so commas inside them do not split the argument: "f(a, g(b,
    // c))" gives two ranges, "a" and "g ( b , c )".
    for (qsizetype i = open + 1; i < close; ++i) {
        if (isPunct(tokens, i, u"(") || isPunct(tokens, i, u"[") || isPunct(tokens, i, u"{")) {
            i = matching(tokens, i);
        } else if (isPunct(tokens, i, u",")) {
            result.append({start, i});
            start = i + 1;
        }
    }
    // "()" gives no arguments rather than one empty range; otherwise the last argument ends at the
    // closing bracket.
    if (close > open + 1) {
        result.append({start, close});
    }
    return result;
}

// String constructors: a literal inside one is still the literal itself.
bool isStringWrapper(const QString &name)
{
    // Only calls or brace-inits of these names are looked into by collectDirect; any other call is
    // skipped whole.
    static const QSet<QString> wrappers = {
        "QStringLiteral", "QString",  "QLatin1String", "QLatin1StringView", "QStringView",
        "QByteArray",     "fromUtf8", "fromLatin1",    "QByteArrayLiteral", "QT_TR_NOOP",
    };
    return wrappers.contains(name);
}

// Result of collectDirect for one argument.
struct ArgumentTexts
{
    QList<qsizetype> texts; // token indexes
    bool built = false;     // joined with something at run time
};

void collectDirect(const QList<Token> &tokens, Range range, ArgumentTexts &out)
{
    // Collects literals at the argument's own level or inside string wrappers: QStringLiteral("a")
    // yields "a", foo("a") yields nothing, and cond ? "a" : "b" yields both.
    for (qsizetype j = range.begin; j < range.end; ++j) {
        const Token &token = tokens[j];
        if (token.kind == TokenKind::Text) {
            out.texts.append(j);
        } else if (token.kind == TokenKind::Identifier &&
                   (isPunct(tokens, j + 1, u"(") || isPunct(tokens, j + 1, u"{"))) {
            const qsizetype close = matching(tokens, j + 1);
            if (isStringWrapper(token.text)) {
                // The recursion is clipped at range.end so an unbalanced wrapper cannot read past
                // the argument; it shares `out`, so a '+' inside a wrapper also marks the result
                // as built.
                collectDirect(tokens, {j + 2, std::min(close, range.end)}, out);
            }
            j = close;
        } else if (isPunct(tokens, j, u"[") || isPunct(tokens, j, u"{")) {
            j = matching(tokens, j); // a lambda or an initialiser is not the key
        } else if (isPunct(tokens, j, u"+")) {
            out.built = true;
        }
    }
}

// The first `punct` outside brackets in the range, or -1.
qsizetype topLevel(const QList<Token> &tokens, Range range, QStringView punct)
{
    // Used to find the '=' that starts a parameter's default, ignoring any '=' inside brackets.
    for (qsizetype j = range.begin; j < range.end; ++j) {
        if (isPunct(tokens, j, u"(") || isPunct(tokens, j, u"[") || isPunct(tokens, j, u"{")) {
            j = matching(tokens, j);
        } else if (isPunct(tokens, j, punct)) {
            return j;
        }
    }
    return -1;
}

// The argument hands over a lookup itself (`m_text(text ? text : &t)` sets a member): no key.
bool passesLookup(const QList<Token> &tokens, Range range,
                  const QHash<QString, QList<int>> &functions)
{
    // Looks through the whole range, brackets included, for a mapped function name that is not
    // called at that spot.
    for (qsizetype j = range.begin; j < range.end; ++j) {
        if (tokens[j].kind == TokenKind::Identifier && functions.contains(tokens[j].text) &&
            !isPunct(tokens, j + 1, u"(")) {
            return true;
        }
    }
    return false;
}

// A name right before '(' that declares rather than calls (a type stands before it).
bool isDeclaration(const QList<Token> &tokens, qsizetype nameAt)
{
    // A name at index 0 has nothing before it that could be a type.
    if (nameAt == 0) {
        return false;
    }
    const Token &before = tokens[nameAt - 1];
    // Keywords that can directly precede a call expression; any other identifier before the name
    // is taken as a return type.
    static const QSet<QString> callers = {"return", "co_return", "co_yield", "co_await",
                                          "else",   "throw",     "case"};
    // "QWidget *addRow(", "QCoro::Task<bool> confirm(", "Foo::setError(": a return type
    // stands before the name.
    return (before.kind == TokenKind::Identifier && !callers.contains(before.text)) ||
           isPunct(tokens, nameAt - 1, u"::") || isPunct(tokens, nameAt - 1, u"*") ||
           isPunct(tokens, nameAt - 1, u"&") || isPunct(tokens, nameAt - 1, u">");
}

// The '{' opening the body of a function whose parameter list closes at `close`, or -1 when
// the parentheses were a call. Qualifiers, a trailing return type or a constructor's
// initialisers may stand between the parameters and the body.
qsizetype bodyAfter(const QList<Token> &tokens, qsizetype close)
{
    // Once a ':' has been seen, commas separate constructor initialisers instead of ending an
    // expression.
    bool initialisers = false;
    for (qsizetype j = close + 1; j < tokens.size(); ++j) {
        const Token &token = tokens[j];
        // Any of these first means the parentheses were part of an expression or a bodiless
        // declaration: "f(x);" meets ';' and gives -1.
        if (token.kind == TokenKind::Punct &&
            (token.text == u";" || token.text == u"}" || token.text == u")" || token.text == u"=" ||
             (token.text == u"," && !initialisers))) {
            return -1;
        }
        initialisers = initialisers || isPunct(tokens, j, u":");
        // For "Foo(int a) : m_a{a}, m_b(a) {" the ':' starts the initialisers, "{a}" and "(a)" are
        // skipped, the ',' is allowed, and the last '{' is returned.
        if (isPunct(tokens, j, u"(") ||
            (isPunct(tokens, j, u"{") && initialisers &&
             (tokens[j - 1].kind == TokenKind::Identifier || isPunct(tokens, j - 1, u">")))) {
            j = matching(tokens, j); // an initialiser's argument
            continue;
        }
        if (isPunct(tokens, j, u"{")) {
            return j;
        }
    }
    return -1;
}

// The names of the parameters of the list opening at `open`; the last name before a default.
QStringList parameterNames(const QList<Token> &tokens, qsizetype open)
{
    // One entry per parameter, empty when it has no identifier, so indexes match argument
    // positions.
    QStringList names;
    for (const Range &param : arguments(tokens, open)) {
        QString last;
        // Stops at '=' so "const QString &text = QString()" gives "text", not a name from the
        // default.
        for (qsizetype j = param.begin; j < param.end && !isPunct(tokens, j, u"="); ++j) {
            if (tokens[j].kind == TokenKind::Identifier) {
                last = tokens[j].text;
            }
        }
        names.append(last);
    }
    return names;
}

} // namespace

CallScan scanCalls(const QList<Token> &tokens, const QHash<QString, QList<int>> &functions,
                   const QSet<QString> &freeOnly)
{
    CallScan scan;
    // The bound leaves room for the '(' that must follow a name.
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
        const Token &name = tokens[i];
        if (name.kind != TokenKind::Identifier || !isPunct(tokens, i + 1, u"(")) {
            continue;
        }
        // A name may carry several key positions; each one is checked.
        const auto positions = functions.constFind(name.text);
        if (positions == functions.constEnd()) {
            continue;
        }
        const QList<Range> args = arguments(tokens, i + 1);
        // In a declaration or definition only the defaults count: with position 0, "setTitle(const
        // QString &t = QStringLiteral("X"))" records "X" under setTitle.
        if (isDeclaration(tokens, i)) {
            // A default of a key parameter is a key the function itself passes.
            for (int position : *positions) {
                const qsizetype equals =
                    position < args.size() ? topLevel(tokens, args[position], u"=") : -1;
                if (equals >= 0) {
                    ArgumentTexts found;
                    collectDirect(tokens, {equals + 1, args[position].end}, found);
                    for (qsizetype at : found.texts) {
                        scan.keys.append({tokens[at].text, name.text, tokens[at].line});
                    }
                }
            }
            continue;
        }
        // freeOnly names count only as free calls; a '.' or '->' before them makes this a member
        // call of some other function.
        if (freeOnly.contains(name.text) &&
            (isPunct(tokens, i - 1, u".") || isPunct(tokens, i - 1, u"->"))) {
            continue;
        }
        for (int position : *positions) {
            // A call with fewer arguments than the key position records nothing for it.
            if (position >= args.size()) {
                continue;
            }
            ArgumentTexts found;
            collectDirect(tokens, args[position], found);
            // No literal, or a concatenation, means the key is made at run time, unless the
            // argument hands over another lookup.
            if (found.texts.isEmpty() || found.built) {
                if (!passesLookup(tokens, args[position], functions)) {
                    scan.runtime.append({name.text, name.line});
                }
                continue;
            }
            for (qsizetype at : found.texts) {
                scan.keys.append({tokens[at].text, name.text, tokens[at].line});
            }
        }
    }
    return scan;
}

// Every identifier that directly follows the identifier KitText.
QSet<QString> kitTextNames(const QList<Token> &tokens)
{
    QSet<QString> names;
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i].kind == TokenKind::Identifier && tokens[i].text == u"KitText" &&
            tokens[i + 1].kind == TokenKind::Identifier) {
            names.insert(tokens[i + 1].text);
        }
    }
    return names;
}

// Every Text token in order, duplicates kept.
QStringList literals(const QList<Token> &tokens)
{
    QStringList result;
    for (const Token &token : tokens) {
        if (token.kind == TokenKind::Text) {
            result.append(token.text);
        }
    }
    return result;
}

// Each add(...) call with exactly translations + 2 arguments whose arguments after the first are
// single literals: with translations 2, add(x, "Open", "A", "B") gives the row "Open" with "A" and
// "B".
QList<Row> builtInRows(const QList<Token> &tokens, int translations)
{
    QList<Row> rows;
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i].kind != TokenKind::Identifier || tokens[i].text != u"add" ||
            !isPunct(tokens, i + 1, u"(")) {
            continue;
        }
        const QList<Range> args = arguments(tokens, i + 1);
        if (args.size() != translations + 2) {
            continue;
        }
        QStringList texts;
        for (qsizetype a = 1; a < args.size(); ++a) {
            const Range arg = args[a];
            if (arg.end - arg.begin != 1 || tokens[arg.begin].kind != TokenKind::Text) {
                // One argument that is not a lone literal rejects the whole call.
                texts.clear();
                break;
            }
            texts.append(tokens[arg.begin].text);
        }
        if (!texts.isEmpty()) {
            rows.append({texts.takeFirst(), texts, tokens[i].line});
        }
    }
    return rows;
}

QList<Forwarder> keyForwarders(const QList<Token> &tokens,
                               const QHash<QString, QList<int>> &functions,
                               const QSet<QString> &freeOnly)
{
    // Keywords and macros that take '(' but never name a definition.
    static const QSet<QString> statements = {"if",      "for",      "while",  "switch",
                                             "catch",   "return",   "sizeof", "decltype",
                                             "foreach", "Q_FOREACH"};
    QList<Forwarder> found;
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
        const Token &name = tokens[i];
        // Names already in the map are skipped here.
        if (name.kind != TokenKind::Identifier || !isPunct(tokens, i + 1, u"(") ||
            statements.contains(name.text) || functions.contains(name.text)) {
            continue;
        }
        const qsizetype close = matching(tokens, i + 1);
        // No body after the parentheses means a call or a prototype, not a definition.
        const qsizetype body = bodyAfter(tokens, close);
        if (body < 0) {
            continue;
        }
        const QStringList parameters = parameterNames(tokens, i + 1);
        const qsizetype bodyEnd = matching(tokens, body);
        // The scan starts right after the parameter list, so constructor initialisers are searched
        // too; j + 1 stays inside the body for the '(' check.
        for (qsizetype j = close + 1; j + 1 < bodyEnd; ++j) {
            const auto positions = functions.constFind(tokens[j].text);
            if (tokens[j].kind != TokenKind::Identifier || positions == functions.constEnd() ||
                !isPunct(tokens, j + 1, u"(") ||
                (freeOnly.contains(tokens[j].text) &&
                 (isPunct(tokens, j - 1, u".") || isPunct(tokens, j - 1, u"->")))) {
                continue;
            }
            const QList<Range> args = arguments(tokens, j + 1);
            for (int position : *positions) {
                // Only a lone identifier can be a forwarded parameter: tr(text) qualifies, tr(text
                // + x) does not.
                if (position >= args.size() || args[position].end - args[position].begin != 1) {
                    continue;
                }
                // indexOf gives -1 for a name that is not a parameter, and value(-1) then gives an
                // empty name; the check on parameter below drops that case.
                const int parameter =
                    static_cast<int>(parameters.indexOf(tokens[args[position].begin].text));
                const Forwarder forwarder{name.text, parameters.value(parameter), parameter,
                                          tokens[j].text, name.line};
                // A call repeated in the body adds the same forwarder once.
                if (parameter >= 0 && !found.contains(forwarder)) {
                    found.append(forwarder);
                }
            }
        }
        // Definitions nest (lambdas, local classes); scanning on inside the body finds them too.
    }
    return found;
}

} // namespace cpp_scan
