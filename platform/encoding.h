// Character-encoding conversion at the program's boundaries (iconv on Linux,
// the system's code pages on Windows).
// Strict conversions report failure as empty bytes; the lenient helpers never fail.
#pragma once

#include <string>
#include <string_view>

#include "base/types.h"

// Converts `data` from encoding `from` to `to` in one strict pass. Returns empty
// bytes on any failure (unknown name, invalid or cut-off input, a character the
// target cannot hold). A target named with "//TRANSLIT" writes approximations
// for the characters it cannot hold; one named with "//IGNORE" skips them (and
// malformed input) and gives the rest. `ok`, when given, is set to false first
// and to true on success only.
Bytes ConvertEncoding(std::string_view data, const Text& from, const Text& to, bool* ok = nullptr);

// Converts UTF-8 `data` to `to`, writing `replacement` for every character the
// target cannot hold. Invalid or cut-off UTF-8 still fails with empty bytes.
Bytes ConvertUtf8Replacing(std::string_view data, const Text& to, char replacement = '?');

// What GbkToUtf16 gives for BytesToText of ConvertUtf8Replacing(utf8, "GBK",
// '?'), in one pass where it can: the UTF-16 of the GBK text, each character
// GBK cannot hold a "?", and the empty text for malformed UTF-8.
std::u16string Utf8ToUtf16ThroughGbk(std::string_view utf8);

// The bytes up to the first zero byte, taken as text without conversion.
inline Text BytesToText(std::string_view data) { return Text(data.substr(0, data.find('\0'))); }

// Conversions between the program's GBK text and the encodings of the toolkits.
// Each unmappable character and each invalid or cut-off unit of input becomes
// '?' (GBK) or U+FFFD (Unicode).
// A text cannot hold a zero byte, so the conversions to GBK end before the
// first NUL.
std::u16string GbkToUtf16(std::string_view gbk);
Text Utf16ToGbk(std::u16string_view utf16);
std::string GbkToUtf8(std::string_view gbk);
Text Utf8ToGbk(std::string_view utf8);

// The GBK form of a text written in UTF-8 source code.
inline Text Gbk(std::string_view utf8) { return Utf8ToGbk(utf8); }
