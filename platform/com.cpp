#include "platform/com.h"

#include <cmath>
#include <map>
#include <mutex>

#include "platform/number_text.h"

namespace com {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, ClassFactory> classes;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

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

void RegisterClass(const std::string& progid, ClassFactory factory) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.classes[progid] = std::move(factory);
}

void UnregisterClass(const std::string& progid) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.classes.erase(progid);
}

HResult CreateInstance(const std::string& name, uint32_t context, ComPtr* out) {
  std::string progid = name;
  if (!name.empty() && name.front() == '{') {
    if (name.size() < 2 || name.back() != '}') return kInvalidArg;
    progid = name.substr(1, name.size() - 2);
  }
  ClassFactory factory;
  {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.classes.find(progid);
    if (it == r.classes.end()) return kClassNotRegistered;
    factory = it->second;
  }
  Unknown* object = nullptr;
  HResult hr = factory(context, &object);
  if (!Succeeded(hr) || object == nullptr) return Succeeded(hr) ? kFail : hr;
  *out = ComPtr::Adopt(object);
  return kOk;
}

HResult CoInitialize() {
  ++co_initialize_count;
  return co_initialize_count == 1 ? kOk : kFalse;
}

void CoUninitialize() { --co_initialize_count; }

int CoInitializeCount() { return co_initialize_count; }

}  // namespace com
