#include "platform/com_class_table.h"

#include <map>
#include <mutex>

namespace com {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, ClassFactory> classes;
};

Registry& TheRegistry() {
  // Built on first use, so classes can be registered during static initialisation.
  static Registry registry;
  return registry;
}

}  // namespace

void RegisterClassFactory(const std::string& progid, ClassFactory factory) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.classes[progid] = std::move(factory);
}

void UnregisterClassFactory(const std::string& progid) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.classes.erase(progid);
}

std::optional<HResult> CreateFromClassTable(const std::string& name, uint32_t context, ComPtr* out) {
  std::string progid = name;
  if (!name.empty() && name.front() == '{') {
    if (name.size() < 2 || name.back() != '}') return kInvalidArg;
    // Strips the braces: "{A.B}" has size 5, and substr(1, 3) leaves "A.B".
    progid = name.substr(1, name.size() - 2);
  }
  // Copied out so that the factory runs unlocked: it may use the table itself, and a concurrent
  // UnregisterClass cannot destroy it mid-call.
  ClassFactory factory;
  {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.classes.find(progid);
    if (it == r.classes.end()) return std::nullopt;
    factory = it->second;
  }
  Unknown* object = nullptr;
  HResult hr = factory(context, &object);
  // Success without an object is turned into kFail.
  if (!Succeeded(hr) || object == nullptr) return Succeeded(hr) ? kFail : hr;
  *out = ComPtr::Adopt(object);
  return kOk;
}

}  // namespace com
