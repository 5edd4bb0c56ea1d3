// A script component that passes every call on to the real one, and the way to
// put it in the real one's place: tests derive from it to hide members, count
// calls or note when an instance is released.
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com.h"

class ForwardingControl : public com::Unknown, public com::Dispatch {
 public:
  explicit ForwardingControl(com::ComPtr inner) : inner_(std::move(inner)) {}
  com::Dispatch* QueryDispatch() override { return this; }
  com::HResult Run() override { return inner_.get()->Run(); }
  bool HasTypeInfo() const override { return Inner()->HasTypeInfo(); }
  std::optional<com::MemberBinding> Bind(std::u16string_view name, com::InvokeKind kind) const override {
    return Inner()->Bind(name, kind);
  }
  com::HResult Invoke(int id, com::InvokeKind kind, const std::vector<com::Variant>& args,
                      com::Variant* result) override {
    return Inner()->Invoke(id, kind, args, result);
  }

 protected:
  com::Dispatch* Inner() const { return inner_.get()->QueryDispatch(); }

 private:
  com::ComPtr inner_;
};

// Registers under "MSScriptControl.ScriptControl" a factory that makes the
// real component (the short ProgID "ScriptControl") and gives it to `wrap`,
// which returns the instance handed out. com::RegisterScriptControl(StrictJsonReader()) undoes it.
template <typename Wrap>
void WrapScriptControl(Wrap wrap) {
  com::RegisterClassFactory("MSScriptControl.ScriptControl", [wrap](uint32_t context, com::Unknown** out) {
    com::ComPtr real;
    com::HResult hr = com::CreateInstance("ScriptControl", context, &real);
    if (com::Succeeded(hr)) *out = wrap(std::move(real));
    return hr;
  });
}
