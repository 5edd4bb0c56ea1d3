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

// The text of a number as a script's String(value) gives it: the fewest digits
// that read back as the same double, in plain form from 1e-6 up to below 1e21
// and with an exponent ("1.5e+21", "1e-7") beyond; "NaN", "Infinity",
// "-Infinity"; minus zero is "0". 12345678901234567890 is "12345678901234567000".
std::string ScriptNumberText(double value);

// A whole text read as strtod reads it in the C locale: optional blanks before
// it and spaces or tabs after it, an optional sign, decimal or "0x" hexadecimal
// digits. nullopt when anything else is left over or the number is not finite.
std::optional<double> ParseNumber(std::string_view text);
std::optional<double> ParseNumber(std::u16string_view text);
