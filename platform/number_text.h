// Numbers to text and back in the C library's "C" form, whatever locale the
// process runs under: the decimal separator is always a point.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// `value` as printf's "%.<significant_digits>g" gives it in the C locale.
std::string FormatNumber(double value, int significant_digits);

// The text of a number as OLE Automation converts it: "%.15g", or "NaN",
// "Infinity", "-Infinity".
std::string NumberAsText(double value);

// A whole text read as strtod reads it in the C locale: optional blanks before
// it and spaces or tabs after it, an optional sign, decimal or "0x" hexadecimal
// digits. nullopt when anything else is left over or the number is not finite.
std::optional<double> ParseNumber(std::string_view text);
std::optional<double> ParseNumber(std::u16string_view text);
