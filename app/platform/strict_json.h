#pragma once

#include <QByteArray>

// A strict check of JSON text, for files that other programs read after us: the content files
// are stored byte for byte, so what the app's lenient parser forgives (`1.`, `\x41`, raw
// control characters in strings, a byte-order mark) would reach readers that refuse it.
namespace strictjson {

// Containers nested deeper than this are refused: the check recurses, and hostile nesting must
// not exhaust the stack. Real documents are nowhere near it.
constexpr int kMaxDepth = 256;

// True when `bytes` is one JSON text as RFC 8259 defines it: UTF-8 with no byte-order mark
// (the platform's content files carry none), numbers of the standard grammar within a double's
// range only, the standard escapes only, no raw control character in a string, no escaped lone
// surrogate (readers disagree on what it means), nesting at most kMaxDepth.
bool isValid(const QByteArray &bytes);

} // namespace strictjson
