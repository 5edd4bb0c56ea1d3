// A COM-like component for the call layer's tests: its only members are a
// method "Echo" of one argument and a method "Fail" that reports a type mismatch.
#pragma once

#include "platform/com.h"

class Echo final : public com::Unknown, public com::Dispatch {
 public:
  explicit Echo(bool dispatch = true, bool type_info = true) : dispatch_(dispatch), type_info_(type_info) {}
  com::Dispatch* QueryDispatch() override { return dispatch_ ? this : nullptr; }
  bool HasTypeInfo() const override { return type_info_; }
  std::optional<com::MemberBinding> Bind(std::u16string_view name, com::InvokeKind kind) const override {
    if (name == u"Echo" && kind == com::InvokeKind::kMethod) return com::MemberBinding{1, 1, false};
    if (name == u"Fail" && kind == com::InvokeKind::kMethod) return com::MemberBinding{2, 0, false};
    return std::nullopt;
  }
  com::HResult Invoke(int id, com::InvokeKind, const std::vector<com::Variant>& args, com::Variant* result) override {
    if (id == 2) return com::kDispTypeMismatch;
    *result = args.empty() ? com::Variant() : args[0];
    return com::kOk;
  }

 private:
  bool dispatch_, type_info_;
};
