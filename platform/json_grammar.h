// The strict JSON text grammar (RFC 8259) with the program's one nesting limit:
// what every JSON reader of the program accepts, checked without recursion.
#pragma once

#include <string_view>

// Arrays and objects nested deeper than this are refused: every script engine
// the program uses survives a walk over this many levels.
constexpr int kMaxJsonNesting = 512;

// Whether `text` (UTF-16) is one JSON value with optional white space around
// it, nested at most kMaxJsonNesting arrays and objects deep, whose strings
// hold no lone surrogate, raw or escaped. `minus_zero_integer`, when given,
// tells whether a number in it is written as "-0" with neither fraction nor
// exponent, which some engines' own readers take for plus zero.
bool IsStrictJson(std::u16string_view text, bool* minus_zero_integer = nullptr);
