#pragma once

#include <QString>

// Text from outside (server replies, saved copies of them) made fit to show: control
// characters other than line breaks and tabs removed, and cut to `maxChars` with an ellipsis
// (never inside a surrogate pair), so no reply can fill a page with noise or stall its layout.
QString readableText(const QString &text, qsizetype maxChars);
