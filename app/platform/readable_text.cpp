/*
 * Cleans outside text for display in one pass, copying at most one character past `maxChars`,
 * which is just enough to tell whether a cut and an ellipsis are needed.
 */
#include "platform/readable_text.h"

QString readableText(const QString &text, qsizetype maxChars)
{
    QString kept;
    kept.reserve(qMin(text.size(), maxChars + 1));
    for (qsizetype i = 0; i < text.size() && kept.size() <= maxChars; ++i) {
        const QChar c = text.at(i);
        const char16_t code = c.unicode();
        if (code == u'\n' || code == u'\t') {
            kept.append(c);
        } else if (code == u'\r') {
            // A lone carriage return is a line break too; the pair becomes one.
            if (i + 1 >= text.size() || text.at(i + 1) != u'\n') {
                kept.append(u'\n');
            }
        } else if (c.category() != QChar::Other_Control) {
            kept.append(c);
        }
    }
    if (kept.size() <= maxChars) {
        return kept;
    }
    // With maxChars 10, nine kept characters plus the ellipsis make ten; if the ninth is a high
    // surrogate, it is dropped too.
    qsizetype end = qMax<qsizetype>(0, maxChars - 1);
    if (end > 0 && kept.at(end - 1).isHighSurrogate()) {
        --end;
    }
    return kept.left(end) + QChar(0x2026);
}
