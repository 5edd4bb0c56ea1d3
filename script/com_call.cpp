#include "script/com_call.h"

#include <cmath>
#include <optional>

#include "base/number_text.h"
#include "platform/encoding.h"

namespace {

thread_local CallStatus last_status = CallStatus::kOk;

enum class Want { kNothing, kText, kNumber, kTruth };

CallStatus StatusOfInvoke(com::HResult hr) {
  switch (hr) {
    case com::kDispBadParamCount:
      return CallStatus::kBadParamCount;
    case com::kDispBadVarType:
      return CallStatus::kBadVarType;
    case com::kDispException:
      return CallStatus::kException;
    case com::kDispMemberNotFound:
      return CallStatus::kMemberNotFound;
    case com::kDispNoNamedArgs:
      return CallStatus::kNoNamedArgs;
    case com::kDispOverflow:
      return CallStatus::kOverflow;
    case com::kDispParamNotFound:
      return CallStatus::kParamNotFound;
    case com::kDispTypeMismatch:
      return CallStatus::kTypeMismatch;
    case com::kDispParamNotOptional:
      return CallStatus::kParamNotOptional;
    default:
      return CallStatus::kOtherFailure;
  }
}

// An argument that was not given becomes a default Variant, which keeps its position in the list.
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
  CallStatus status = CallStatus::kOk;
  com::Variant value;
};

Outcome Invoke(const ComObject& object, const char* name, std::initializer_list<com::InvokeKind> kinds,
               const std::vector<CallArg>& args) {
  if (object.IsEmpty()) return {CallStatus::kEmptyObject, {}};
  com::Dispatch* dispatch = object.get()->QueryDispatch();
  if (dispatch == nullptr) return {CallStatus::kNoDispatch, {}};
  if (!dispatch->HasTypeInfo()) return {CallStatus::kNoTypeInfo, {}};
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
  if (!binding) return {CallStatus::kNoMember, {}};
  size_t count = args.size();
  while (count > 0 && !args[count - 1].given) --count;
  if (static_cast<int>(count) > binding->param_count && !binding->var_args) return {CallStatus::kTooManyArguments, {}};
  std::vector<com::Variant> variants;
  variants.reserve(count);
  for (size_t i = 0; i < count; ++i) variants.push_back(ToVariant(args[i]));
  Outcome outcome;
  com::HResult hr = dispatch->Invoke(binding->id, bound_kind, variants, &outcome.value);
  outcome.status = com::Succeeded(hr) ? CallStatus::kOk : StatusOfInvoke(hr);
  return outcome;
}

template <typename T>
T Finish(Outcome outcome, std::optional<T> converted, T empty) {
  if (outcome.status == CallStatus::kOk && !converted) outcome.status = CallStatus::kResultMismatch;
  last_status = outcome.status;
  return outcome.status == CallStatus::kOk ? *converted : empty;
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

// Text that ParseNumber rejects gives nullopt, and so status -8, without trying the component's
// conversion.
std::optional<double> ResultNumber(const com::Variant& value) {
  if (value.kind() == com::Variant::Kind::kText) return ParseNumber(std::get<std::u16string>(value.value()));
  return com::ChangeToNumber(value);
}

// Numeric text is true when it is not zero; unlike in ResultNumber, other text still goes to the
// component's conversion.
std::optional<bool> ResultTruth(const com::Variant& value) {
  if (value.kind() == com::Variant::Kind::kText) {
    if (auto number = ParseNumber(std::get<std::u16string>(value.value()))) return *number != 0;
  }
  return com::ChangeToBool(value);
}

Text AsText(Outcome outcome) {
  std::optional<Text> text;
  if (outcome.status == CallStatus::kOk) text = ResultText(outcome.value);
  return Finish<Text>(std::move(outcome), text, Text());
}

double AsNumber(Outcome outcome) {
  std::optional<double> number;
  if (outcome.status == CallStatus::kOk) number = ResultNumber(outcome.value);
  return Finish<double>(std::move(outcome), number, 0.0);
}

bool AsTruth(Outcome outcome) {
  std::optional<bool> truth;
  if (outcome.status == CallStatus::kOk) truth = ResultTruth(outcome.value);
  return Finish<bool>(std::move(outcome), truth, false);
}

// Method comes first, so a property get is tried only when no method of that name binds.
constexpr auto kMethodKinds = {com::InvokeKind::kMethod, com::InvokeKind::kPropertyGet};
constexpr auto kGetKinds = {com::InvokeKind::kPropertyGet};

}  // namespace

// Works on a local reference, so `object` changes only after both creation and Run have succeeded.
// The second attempt, with an explicit set of contexts, is made only when the first reports an
// invalid argument.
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

// Binds as a method only: a name that exists just as a property gives false here, though CallText
// would still reach it.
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
  if (outcome.status != CallStatus::kOk) return std::nullopt;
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
  return last_status == CallStatus::kOk;
}

int LastCallStatus() { return static_cast<int>(last_status); }

void SetLastCallStatus(CallStatus status) { last_status = status; }

Text CallStatusText(int status) {
  switch (static_cast<CallStatus>(status)) {
    case CallStatus::kOk:
      return Text();
    case CallStatus::kEmptyObject:
      return Gbk("对象为空");
    case CallStatus::kNoDispatch:
      return Gbk("指定对象没有调用接口");
    case CallStatus::kNoMember:
      return Gbk("未找到指定属性或方法");
    case CallStatus::kNoTypeInfo:
      return Gbk("指定对象没有类型信息");
    case CallStatus::kTooManyArguments:
      return Gbk("提供了过多的参数");
    case CallStatus::kResultMismatch:
      return Gbk("执行成功，但返回值类型不匹配");
    case CallStatus::kBadParamCount:
      return Gbk("参数数目错误");
    case CallStatus::kBadVarType:
      return Gbk("参数类型值无效");
    case CallStatus::kException:
      return Gbk("发现异常");
    case CallStatus::kMemberNotFound:
      return Gbk("未找到指定成员");
    case CallStatus::kNoNamedArgs:
      return Gbk("不支持命名参数");
    case CallStatus::kOverflow:
      return Gbk("溢出");
    case CallStatus::kParamNotFound:
      return Gbk("未找到指定参数");
    case CallStatus::kTypeMismatch:
      return Gbk("类型不匹配");
    case CallStatus::kParamNotOptional:
      return Gbk("必需的参数数据被省略");
    case CallStatus::kOtherFailure:
      break;
  }
  return Gbk("其他原因调用失败");
}

Text LastCallErrorText() { return CallStatusText(static_cast<int>(last_status)); }
