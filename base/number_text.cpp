#include "base/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <system_error>

std::string FormatNumber(double value, int significant_digits) {
  char buf[64];
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, significant_digits);
  return std::string(buf, r.ptr);
}

std::string NumberAsText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return FormatNumber(value, 15);
}

std::string ScriptNumberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (value == 0) return "0";
  std::string sign = value < 0 ? "-" : "";
  if (std::isinf(value)) return sign + "Infinity";
  // A whole number well within the doubles' exact integers is its own digits.
  constexpr double kExactWhole = 1e15;
  if (std::fabs(value) < kExactWhole && value == std::trunc(value)) return std::to_string(static_cast<int64_t>(value));
  // The shortest digits that read back as `value`, as d.ddde+x.
  char buf[64];
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  std::string_view scientific(buf, static_cast<size_t>(r.ptr - buf));
  const size_t e = scientific.find('e');
  std::string digits(1, scientific[0]);
  if (e > 1) digits.append(scientific.substr(2, e - 2));
  int exponent = 0;
  std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1), scientific.data() + scientific.size(),
                  exponent);
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // the value is 0.digits times 10 to the n
  if (k <= n && n <= 21) return sign + digits + std::string(static_cast<size_t>(n - k), '0');
  if (0 < n && n <= 21) return sign + digits.substr(0, static_cast<size_t>(n)) + "." + digits.substr(n);
  if (-6 < n && n <= 0) return sign + "0." + std::string(static_cast<size_t>(-n), '0') + digits;
  std::string mantissa = k == 1 ? digits : digits.substr(0, 1) + "." + digits.substr(1);
  return sign + mantissa + (n - 1 < 0 ? "e-" : "e+") + std::to_string(std::abs(n - 1));
}

std::optional<double> ParseNumber(std::string_view text) {
  size_t end = text.find_last_not_of(" \t");
  if (end == std::string_view::npos) return std::nullopt;
  text = text.substr(0, end + 1);
  size_t begin = text.find_first_not_of(" \t\n\v\f\r");
  if (begin == std::string_view::npos) return std::nullopt;
  text.remove_prefix(begin);
  bool negative = text.front() == '-';
  if (text.front() == '+' || negative) text.remove_prefix(1);
  std::chars_format format = std::chars_format::general;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    format = std::chars_format::hex;
    text.remove_prefix(2);
  }
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && (*first == '+' || *first == '-')) return std::nullopt;  // one sign only
  double value = 0;
  std::from_chars_result r = std::from_chars(first, last, value, format);
  if (r.ec == std::errc::result_out_of_range) {
    // strtod gives a value below the smallest normal number as itself or 0;
    // only an overflow is a failure.
    long double wide = 0;
    r = std::from_chars(first, last, wide, format);
    if (r.ec != std::errc() || std::fabs(wide) >= 1) return std::nullopt;
    value = static_cast<double>(wide);
  }
  if (r.ec != std::errc() || r.ptr != last || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

std::optional<double> ParseNumber(std::u16string_view text) {
  std::string ascii;
  ascii.reserve(text.size());
  for (char16_t c : text) {
    if (c >= 0x80) return std::nullopt;  // no number has a character beyond ASCII
    ascii.push_back(static_cast<char>(c));
  }
  return ParseNumber(ascii);
}
