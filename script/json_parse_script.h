// The strict JSON reader written in the script language: one line of ASCII
// script that both script engines run as JSON.parse, so that both read alike.
#pragma once

#include <string>

// A script expression whose value is a function (text, reviver) that reads
// `text` (turned into a string) by the grammar and nesting limit of
// json_grammar.h and gives its value, or throws the SyntaxError "JSON.parse".
// It never evaluates the text. With a reviver function it then walks the
// value depth-first, children before their holder and over own members only,
// calls the reviver with the holder as `this` and the key and value, and
// deletes a member for which it gives undefined. Numbers are read as the
// script's Number reads them (1e999 is Infinity, -0 stays negative); a later
// member of the same name replaces an earlier one; "__proto__" is an own
// member like any other.
const std::string& StrictJsonParseScript();
