#include "script/com_call.h"

#include <cmath>
#include <optional>

#include "base/number_text.h"
#include "platform/encoding.h"

namespace {

thread_local int last_status = 0;

enum class Want { kNothing, kText, kNumber, kTruth };

int StatusOfInvoke(com::HResult hr) {
  switch (hr) {
    case com::kDispBadParamCount:
      return -9;
    case com::kDispBadVarType:
      return -10;
    case com::kDispException:
      return -11;
    case com::kDispMemberNotFound:
      return -12;
    case com::kDispNoNamedArgs:
      return -13;
    case com::kDispOverflow:
      return -14;
    case com::kDispParamNotFound:
      return -15;
    case com::kDispTypeMismatch:
      return -16;
    case com::kDispParamNotOptional:
      return -17;
    default:
      return -18;
  }
}

com::Variant ToVariant(const CallArg& arg) {
  if (!arg.given) return {};
  switch (arg.kind) {
    case CallArg::Kind::kText:
      return com::Variant(GbkToUtf16(arg.text));
    case CallArg::Kind::kUtf16Text:
      return com::Variant(arg.utf16);
    case CallArg::Kind::kInt:
      return com::Variant(arg.integer);
    case CallArg::Kind::kBool:
      return com::Variant(arg.truth);
    case CallArg::Kind::kNumber:
      return com::Variant(arg.number);
  }
  return {};
}

struct Outcome {
  int status = 0;
  com::Variant value;
};

Outcome Invoke(const ComObject& object, const char* name, std::initializer_list<com::InvokeKind> kinds,
               const std::vector<CallArg>& args) {
  if (object.IsEmpty()) return {-1, {}};
  com::Dispatch* dispatch = object.get()->QueryDispatch();
  if (dispatch == nullptr) return {-2, {}};
  if (!dispatch->HasTypeInfo()) return {-4, {}};
  std::u16string member = GbkToUtf16(name);
  std::optional<com::MemberBinding> binding;
  com::InvokeKind bound_kind = *kinds.begin();
  for (com::InvokeKind kind : kinds) {
    binding = dispatch->Bind(member, kind);
    if (binding) {
      bound_kind = kind;
      break;
    }
  }
  if (!binding) return {-3, {}};
  size_t count = args.size();
  while (count > 0 && !args[count - 1].given) --count;
  if (static_cast<int>(count) > binding->param_count && !binding->var_args) return {-5, {}};
  std::vector<com::Variant> variants;
  variants.reserve(count);
  for (size_t i = 0; i < count; ++i) variants.push_back(ToVariant(args[i]));
  Outcome outcome;
  com::HResult hr = dispatch->Invoke(binding->id, bound_kind, variants, &outcome.value);
  outcome.status = com::Succeeded(hr) ? 0 : StatusOfInvoke(hr);
  return outcome;
}

template <typename T>
T Finish(Outcome outcome, std::optional<T> converted, T empty) {
  if (outcome.status == 0 && !converted) outcome.status = -8;
  last_status = outcome.status;
  return outcome.status == 0 ? *converted : empty;
}

// Numbers cross into and out of text here rather than in the component's own
// conversion, so that no back-end lets the user's locale pick the decimal
// separator; every other conversion is the component's.
std::optional<Text> ResultText(const com::Variant& value) {
  switch (value.kind()) {
    case com::Variant::Kind::kInt32:
      return std::to_string(std::get<int32_t>(value.value()));
    case com::Variant::Kind::kDouble:
      return NumberAsText(std::get<double>(value.value()));
    default:
      if (auto utf16 = com::ChangeToText(value)) return Utf16ToGbk(*utf16);
      return std::nullopt;
  }
}

std::optional<double> ResultNumber(const com::Variant& value) {
  if (value.kind() == com::Variant::Kind::kText) return ParseNumber(std::get<std::u16string>(value.value()));
  return com::ChangeToNumber(value);
}

std::optional<bool> ResultTruth(const com::Variant& value) {
  if (value.kind() == com::Variant::Kind::kText) {
    if (auto number = ParseNumber(std::get<std::u16string>(value.value()))) return *number != 0;
  }
  return com::ChangeToBool(value);
}

Text AsText(Outcome outcome) {
  std::optional<Text> text;
  if (outcome.status == 0) text = ResultText(outcome.value);
  return Finish<Text>(std::move(outcome), text, Text());
}

double AsNumber(Outcome outcome) {
  std::optional<double> number;
  if (outcome.status == 0) number = ResultNumber(outcome.value);
  return Finish<double>(std::move(outcome), number, 0.0);
}

bool AsTruth(Outcome outcome) {
  std::optional<bool> truth;
  if (outcome.status == 0) truth = ResultTruth(outcome.value);
  return Finish<bool>(std::move(outcome), truth, false);
}

constexpr auto kMethodKinds = {com::InvokeKind::kMethod, com::InvokeKind::kPropertyGet};
constexpr auto kGetKinds = {com::InvokeKind::kPropertyGet};

}  // namespace

bool CreateComObject(ComObject& object, const Text& progid) {
  ComObject created;
  com::HResult hr = com::CreateInstance(progid, com::kAll, &created);
  if (hr == com::kInvalidArg) {
    hr = com::CreateInstance(progid, com::kInprocServer | com::kInprocHandler | com::kLocalServer, &created);
  }
  if (!com::Succeeded(hr)) return false;
  if (!com::Succeeded(created.get()->Run())) return false;  // `created` releases the instance
  object = std::move(created);
  return true;
}

bool HasMethod(const ComObject& object, const char* name) {
  com::Dispatch* dispatch = object.IsEmpty() ? nullptr : object.get()->QueryDispatch();
  return dispatch != nullptr && dispatch->HasTypeInfo() &&
         dispatch->Bind(GbkToUtf16(name), com::InvokeKind::kMethod).has_value();
}

Text CallText(const ComObject& object, const char* name, const std::vector<CallArg>& args) {
  return AsText(Invoke(object, name, kMethodKinds, args));
}

double CallNumber(const ComObject& object, const char* name, const std::vector<CallArg>& args) {
  return AsNumber(Invoke(object, name, kMethodKinds, args));
}

bool CallTruth(const ComObject& object, const char* name, const std::vector<CallArg>& args) {
  return AsTruth(Invoke(object, name, kMethodKinds, args));
}

std::optional<com::Variant> CallValue(const ComObject& object, const char* name, const std::vector<CallArg>& args) {
  Outcome outcome = Invoke(object, name, kMethodKinds, args);
  last_status = outcome.status;
  if (outcome.status != 0) return std::nullopt;
  return std::move(outcome.value);
}

void CallVoid(const ComObject& object, const char* name, const std::vector<CallArg>& args) {
  last_status = Invoke(object, name, kMethodKinds, args).status;
}

Text GetPropertyText(const ComObject& object, const char* name) { return AsText(Invoke(object, name, kGetKinds, {})); }

double GetPropertyNumber(const ComObject& object, const char* name) {
  return AsNumber(Invoke(object, name, kGetKinds, {}));
}

bool GetPropertyTruth(const ComObject& object, const char* name) {
  return AsTruth(Invoke(object, name, kGetKinds, {}));
}

bool PutProperty(const ComObject& object, const char* name, const CallArg& value) {
  last_status = Invoke(object, name, {com::InvokeKind::kPropertyPut, com::InvokeKind::kPropertyPutRef}, {value}).status;
  return last_status == 0;
}

int LastCallStatus() { return last_status; }

void SetLastCallStatus(int status) { last_status = status; }

Text CallStatusText(int status) {
  switch (status) {
    case 0:
      return Text();
    case -1:
      return Gbk("对象为空");
    case -2:
      return Gbk("指定对象没有调用接口");
    case -3:
      return Gbk("未找到指定属性或方法");
    case -4:
      return Gbk("指定对象没有类型信息");
    case -5:
      return Gbk("提供了过多的参数");
    case -8:
      return Gbk("执行成功，但返回值类型不匹配");
    case -9:
      return Gbk("参数数目错误");
    case -10:
      return Gbk("参数类型值无效");
    case -11:
      return Gbk("发现异常");
    case -12:
      return Gbk("未找到指定成员");
    case -13:
      return Gbk("不支持命名参数");
    case -14:
      return Gbk("溢出");
    case -15:
      return Gbk("未找到指定参数");
    case -16:
      return Gbk("类型不匹配");
    case -17:
      return Gbk("必需的参数数据被省略");
    default:
      return Gbk("其他原因调用失败");
  }
}

Text LastCallErrorText() { return CallStatusText(last_status); }
