// The COM layer (platform/com.h) built in for Linux: Variant conversions,
// creation through the class table and CoInitialize counting.
#include <cmath>

#include "base/number_text.h"
#include "platform/com.h"
#include "platform/com_class_table.h"

namespace com {
namespace {

thread_local int co_initialize_count = 0;

std::u16string Ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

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
      return Ascii(NumberAsText(std::get<double>(v.value())));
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
  if (v.kind() == Variant::Kind::kDouble && std::isnan(std::get<double>(v.value()))) return std::nullopt;
  auto number = ChangeToNumber(v);
  if (!number) return std::nullopt;
  return *number != 0.0;
}

HResult CreateInstance(const std::string& name, uint32_t context, ComPtr* out) {
  return CreateFromClassTable(name, context, out).value_or(kClassNotRegistered);
}

HResult CoInitialize() {
  ++co_initialize_count;
  return co_initialize_count == 1 ? kOk : kFalse;
}

void CoUninitialize() { --co_initialize_count; }

int CoInitializeCount() { return co_initialize_count; }

}  // namespace com
