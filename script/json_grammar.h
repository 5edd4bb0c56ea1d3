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

// Why IsStrictJson refuses `text`, in English words that follow "the reply
// is": "not JSON" for text outside the grammar or nested too deep, else the
// size limit it passes; empty when the text is accepted.
std::string JsonRefusal(std::u16string_view text);
// The same words for what CheckJson found.
std::string JsonRefusal(JsonFault fault);
