/*
 * Converts variants to text, numbers and truth values, and keeps an initialisation count for each
 * thread. The conversions build on one another: ChangeToBool settles a few words and NaN itself
 * and passes the rest to ChangeToNumber, which hands text to ParseNumber. A changed parsing rule
 * therefore alters both. A value that does not convert comes back as nullopt.
 */
#include "platform/com.h"

#include <cmath>
#include <cstdio>

#include "platform/com_class_table.h"

namespace com {
namespace {

thread_local int co_initialize_count = 0;

std::u16string Ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

// Each code unit outside ASCII becomes one '?', at which strtod stops, so ParseNumber refuses such
// text.
std::string Narrow(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

std::u16string NumberText(double d) {
  if (std::isnan(d)) return u"NaN";
  if (std::isinf(d)) return d > 0 ? u"Infinity" : u"-Infinity";
  char buf[32];
  // Fifteen significant digits hide binary rounding: 0.1 + 0.2 comes out as "0.3".
  std::snprintf(buf, sizeof buf, "%.15g", d);
  return Ascii(buf);
}

std::optional<double> ParseNumber(const std::u16string& s) {
  std::string narrow = Narrow(s);
  size_t begin = narrow.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::nullopt;
  size_t end = narrow.find_last_not_of(" \t");
  narrow = narrow.substr(begin, end - begin + 1);
  char* stop = nullptr;
  double d = std::strtod(narrow.c_str(), &stop);
  // The whole trimmed text must be one finite number: "12abc" stops at 'a', while "inf" and the
  // overflowing "1e999" fail isfinite.
  if (stop == narrow.c_str() || *stop != '\0' || !std::isfinite(d)) return std::nullopt;
  return d;
}

}  // namespace

std::optional<std::u16string> ChangeToText(const Variant& v) {
  switch (v.kind()) {
    case Variant::Kind::kEmpty:
      return u"";
    case Variant::Kind::kNull:
      return std::nullopt;
    case Variant::Kind::kBool:
      return std::get<bool>(v.value()) ? u"True" : u"False";
    case Variant::Kind::kInt32:
      return Ascii(std::to_string(std::get<int32_t>(v.value())));
    case Variant::Kind::kDouble:
      return NumberText(std::get<double>(v.value()));
    case Variant::Kind::kText:
      return std::get<std::u16string>(v.value());
  }
  return std::nullopt;
}

std::optional<double> ChangeToNumber(const Variant& v) {
  switch (v.kind()) {
    case Variant::Kind::kEmpty:
      return 0.0;
    case Variant::Kind::kNull:
      return std::nullopt;
    case Variant::Kind::kBool:
      // True is -1, as VARIANT_TRUE is in OLE Automation, so it does not equal the number 1.
      return std::get<bool>(v.value()) ? -1.0 : 0.0;
    case Variant::Kind::kInt32:
      return std::get<int32_t>(v.value());
    case Variant::Kind::kDouble:
      return std::get<double>(v.value());
    case Variant::Kind::kText:
      return ParseNumber(std::get<std::u16string>(v.value()));
  }
  return std::nullopt;
}

std::optional<bool> ChangeToBool(const Variant& v) {
  if (v.kind() == Variant::Kind::kText) {
    const auto& s = std::get<std::u16string>(v.value());
    if (s == u"True" || s == u"true" || s == u"#TRUE#") return true;
    if (s == u"False" || s == u"false" || s == u"#FALSE#") return false;
  }
  // NaN != 0.0 holds, so without this test NaN would convert to true.
  if (v.kind() == Variant::Kind::kDouble && std::isnan(std::get<double>(v.value()))) return std::nullopt;
  auto number = ChangeToNumber(v);
  if (!number) return std::nullopt;
  return *number != 0.0;
}

HResult CreateInstance(const std::string& name, uint32_t context, ComPtr* out) {
  return CreateFromClassTable(name, context, out);
}

HResult CoInitialize() {
  ++co_initialize_count;
  // kFalse still passes Succeeded; it only says that this thread was initialised before.
  return co_initialize_count == 1 ? kOk : kFalse;
}

void CoUninitialize() { --co_initialize_count; }

int CoInitializeCount() { return co_initialize_count; }

}  // namespace com
