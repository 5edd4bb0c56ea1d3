// The strict JSON text grammar (RFC 8259) with the program's limits on nesting
// and size: what every JSON reader of the program accepts, checked without
// recursion before any script engine sees the text.
#pragma once

#include <string>
#include <string_view>

// Arrays and objects nested deeper than this are refused: every script engine
// the program uses survives a walk over this many levels.
constexpr int kMaxJsonNesting = 512;
// Values in one text, elements in one array, and elements in the "data" array
// of a root object (the pool's stocks), past which a text is refused: every
// script engine reads what stays within them in a few seconds and a few hundred
// MB. A whole market's pool is about 5,500 stocks of about 20 values each.
constexpr int kMaxJsonValues = 400000;
constexpr int kMaxJsonArrayElements = 100000;
constexpr int kMaxJsonPoolStocks = 10000;

// The characters both JSON readers tell apart the same way.
constexpr bool IsJsonSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
constexpr bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
// A character of a string's content that is neither an escape, a quote, a
// control character nor half of a surrogate pair.
constexpr bool IsPlain(char16_t c) { return c >= 0x20 && c != u'"' && c != u'\\' && (c < 0xD800 || c > 0xDFFF); }
// The value of a hexadecimal digit of a \u escape, or -1.
constexpr int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Whether `text` (UTF-16) is one JSON value with optional white space around
// it, nested at most kMaxJsonNesting arrays and objects deep and within the
// size limits above, whose strings hold no lone surrogate, raw or escaped. `minus_zero_integer`, when given,
// tells whether a number in it is written as "-0" with neither fraction nor
// exponent, which some engines' own readers take for plus zero.
bool IsStrictJson(std::u16string_view text, bool* minus_zero_integer = nullptr);

// What IsStrictJson finds in a text: nothing wrong, text outside the grammar
// (or nested too deep), or the size limit it passes first.
enum class JsonFault { kNone, kGrammar, kValues, kArrayElements, kPoolStocks };
JsonFault CheckJson(std::u16string_view text);

// Why IsStrictJson refuses a text that CheckJson found `fault` in, in English
// words that follow "the reply is": "not JSON" for text outside the grammar or
// nested too deep, else the size limit it passes; empty for kNone.
std::string JsonRefusal(JsonFault fault);
