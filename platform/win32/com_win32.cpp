// The COM layer (platform/com.h) on Windows, over the system's COM and OLE
// Automation. Objects the system creates (by ProgID or class id,
// CoCreateInstance) are wrapped so that the call layer binds their members
// through their type information (ITypeComp::Bind) and calls them through
// IDispatch::Invoke with VARIANTs. Conversions are VariantChangeTypeEx's, in
// the invariant locale.
#include <ole2.h>
#include <oleauto.h>
#include <windows.h>

#include <algorithm>
#include <map>

#include "platform/com.h"
#include "platform/com_class_table.h"
#include "platform/win32/wide_text_win32.h"

namespace com {
namespace {

thread_local int co_initialize_count = 0;

// Fills `v` (not yet initialised) with the value of `from`.
void SetNative(VARIANT* v, const Variant& from) {
  VariantInit(v);
  switch (from.kind()) {
    case Variant::Kind::kEmpty:
      break;
    case Variant::Kind::kNull:
      V_VT(v) = VT_NULL;
      break;
    case Variant::Kind::kBool:
      V_VT(v) = VT_BOOL;
      V_BOOL(v) = std::get<bool>(from.value()) ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    case Variant::Kind::kInt32:
      V_VT(v) = VT_I4;
      V_I4(v) = std::get<int32_t>(from.value());
      break;
    case Variant::Kind::kDouble:
      V_VT(v) = VT_R8;
      V_R8(v) = std::get<double>(from.value());
      break;
    case Variant::Kind::kText: {
      const std::u16string& text = std::get<std::u16string>(from.value());
      V_VT(v) = VT_BSTR;
      V_BSTR(v) = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
      break;
    }
  }
}

// One VARIANT, cleared when it goes.
class NativeVariant {
 public:
  NativeVariant() { VariantInit(&v_); }
  explicit NativeVariant(const Variant& from) { SetNative(&v_, from); }
  ~NativeVariant() { VariantClear(&v_); }
  NativeVariant(const NativeVariant&) = delete;
  NativeVariant& operator=(const NativeVariant&) = delete;
  VARIANT* get() { return &v_; }

 private:
  VARIANT v_;
};

// A call's arguments in the order DISPPARAMS holds them, the last one first.
class Arguments {
 public:
  explicit Arguments(const std::vector<Variant>& args, size_t count) : values_(count) {
    for (size_t i = 0; i < count; ++i) SetNative(&values_[count - 1 - i], args[i]);
  }
  ~Arguments() {
    for (VARIANT& v : values_) VariantClear(&v);
    if (list_) SafeArrayDestroy(list_);
  }
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;

  // Appends `rest` as one more argument: an array of VARIANTs, by reference.
  void AppendList(const std::vector<Variant>& rest) {
    SAFEARRAYBOUND bound{static_cast<ULONG>(rest.size()), 0};
    list_ = SafeArrayCreate(VT_VARIANT, 1, &bound);
    if (list_ == nullptr) return;
    for (LONG i = 0; i < static_cast<LONG>(rest.size()); ++i) {
      NativeVariant element(rest[static_cast<size_t>(i)]);
      SafeArrayPutElement(list_, &i, element.get());
    }
    VARIANT reference;
    VariantInit(&reference);
    V_VT(&reference) = VT_ARRAY | VT_VARIANT | VT_BYREF;
    V_ARRAYREF(&reference) = &list_;
    values_.insert(values_.begin(), reference);
  }

  VARIANT* data() { return values_.data(); }
  UINT size() const { return static_cast<UINT>(values_.size()); }

 private:
  std::vector<VARIANT> values_;
  SAFEARRAY* list_ = nullptr;
};

std::u16string TextOf(BSTR s) {
  if (s == nullptr) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(s), SysStringLen(s));
}

// In the invariant locale: with the user's (locale 0), a German Windows
// writes 1.5 as "1,5" and reads "1.5" as 15.
bool ChangeType(VARIANT* out, VARIANT* in, VARTYPE type) {
  return SUCCEEDED(VariantChangeTypeEx(out, in, LOCALE_INVARIANT, 0, type));
}

// A component's result in the kinds the call layer knows. Anything else (an
// object, a date, a currency) is taken in its text form, as VariantChangeType
// gives it; a value without one is null, which converts to nothing.
Variant FromNative(VARIANT* v) {
  NativeVariant converted;
  switch (V_VT(v)) {
    case VT_EMPTY:
      return Variant();
    case VT_NULL:
      return Variant(Null{});
    case VT_BOOL:
      return Variant(V_BOOL(v) != VARIANT_FALSE);
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
      if (!ChangeType(converted.get(), v, VT_I4)) return Variant(Null{});
      return Variant(static_cast<int32_t>(V_I4(converted.get())));
    case VT_UI4:
    case VT_UINT:
    case VT_I8:
    case VT_UI8:
    case VT_R4:
    case VT_R8:
      if (!ChangeType(converted.get(), v, VT_R8)) return Variant(Null{});
      return Variant(V_R8(converted.get()));
    case VT_BSTR:
      return Variant(TextOf(V_BSTR(v)));
    default:
      if (!ChangeType(converted.get(), v, VT_BSTR)) return Variant(Null{});
      return Variant(TextOf(V_BSTR(converted.get())));
  }
}

WORD InvokeFlags(InvokeKind kind) {
  switch (kind) {
    case InvokeKind::kMethod:
      return DISPATCH_METHOD;
    case InvokeKind::kPropertyGet:
      return DISPATCH_PROPERTYGET;
    case InvokeKind::kPropertyPut:
      return DISPATCH_PROPERTYPUT;
    case InvokeKind::kPropertyPutRef:
      return DISPATCH_PROPERTYPUTREF;
  }
  return DISPATCH_METHOD;
}

// The parameters a caller passes: the return value and the locale are not among them.
int CallerParameters(const FUNCDESC& f) {
  int count = 0;
  for (SHORT i = 0; i < f.cParams; ++i) {
    USHORT flags = f.lprgelemdescParam[i].paramdesc.wParamFlags;
    if (!(flags & (PARAMFLAG_FRETVAL | PARAMFLAG_FLCID))) ++count;
  }
  return count;
}

// An object made by the system, reached through its IDispatch and type information.
class SystemObject final : public Unknown, public Dispatch {
 public:
  explicit SystemObject(IUnknown* object) : object_(object) {}

  Dispatch* QueryDispatch() override {
    if (dispatch_ == nullptr && FAILED(object_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch_)))) {
      dispatch_ = nullptr;
      return nullptr;
    }
    return this;
  }

  HResult Run() override { return static_cast<HResult>(OleRun(object_)); }

  bool HasTypeInfo() const override {
    if (type_comp_ != nullptr) return true;
    ITypeInfo* info = nullptr;
    if (FAILED(dispatch_->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info)) || info == nullptr) return false;
    HRESULT hr = info->GetTypeComp(&type_comp_);
    info->Release();
    if (FAILED(hr)) type_comp_ = nullptr;
    return type_comp_ != nullptr;
  }

  std::optional<MemberBinding> Bind(std::u16string_view name, InvokeKind kind) const override {
    std::wstring wide(name.begin(), name.end());
    ULONG hash = LHashValOfNameSys(SYS_WIN64, LOCALE_USER_DEFAULT, wide.c_str());
    ITypeInfo* bound_info = nullptr;
    DESCKIND desc_kind = DESCKIND_NONE;
    BINDPTR bound{};
    WORD flags = InvokeFlags(kind);
    if (FAILED(type_comp_->Bind(wide.data(), hash, flags, &bound_info, &desc_kind, &bound))) return std::nullopt;
    std::optional<MemberBinding> binding;
    switch (desc_kind) {
      case DESCKIND_FUNCDESC:
        binding = MemberBinding{static_cast<int>(bound.lpfuncdesc->memid), CallerParameters(*bound.lpfuncdesc),
                                bound.lpfuncdesc->cParamsOpt == -1};
        // The last parameter of a variable list is the array that holds it.
        if (binding->var_args) fixed_before_list_[binding->id] = std::max(binding->param_count - 1, 0);
        bound_info->ReleaseFuncDesc(bound.lpfuncdesc);
        break;
      case DESCKIND_VARDESC:
        binding = MemberBinding{static_cast<int>(bound.lpvardesc->memid),
                                kind == InvokeKind::kPropertyPut || kind == InvokeKind::kPropertyPutRef ? 1 : 0, false};
        bound_info->ReleaseVarDesc(bound.lpvardesc);
        break;
      case DESCKIND_TYPECOMP:
        bound.lptcomp->Release();
        break;
      default:
        break;
    }
    if (bound_info) bound_info->Release();
    return binding;
  }

  HResult Invoke(int id, InvokeKind kind, const std::vector<Variant>& args, Variant* result) override {
    *result = Variant();
    NativeVariant value;
    HRESULT hr;
    {
      Arguments arguments(args, args.size());
      hr = InvokeNative(id, kind, arguments, value.get());
    }
    // Some implementations of IDispatch (Wine's) take a variable list only as
    // the array itself; the first call failed before anything ran.
    auto list = fixed_before_list_.find(id);
    if (hr == DISP_E_BADPARAMCOUNT && list != fixed_before_list_.end() && args.size() >= list->second) {
      Arguments arguments(args, list->second);
      arguments.AppendList(std::vector<Variant>(args.begin() + static_cast<ptrdiff_t>(list->second), args.end()));
      hr = InvokeNative(id, kind, arguments, value.get());
    }
    if (SUCCEEDED(hr)) *result = FromNative(value.get());
    return static_cast<HResult>(hr);
  }

 protected:
  ~SystemObject() override {
    if (type_comp_) type_comp_->Release();
    if (dispatch_) dispatch_->Release();
    object_->Release();
  }

 private:
  HRESULT InvokeNative(int id, InvokeKind kind, Arguments& arguments, VARIANT* value) {
    DISPPARAMS params{arguments.data(), nullptr, arguments.size(), 0};
    DISPID put_id = DISPID_PROPERTYPUT;
    bool put = kind == InvokeKind::kPropertyPut || kind == InvokeKind::kPropertyPutRef;
    if (put) {
      params.rgdispidNamedArgs = &put_id;
      params.cNamedArgs = 1;
    }
    return dispatch_->Invoke(static_cast<DISPID>(id), IID_NULL, LOCALE_USER_DEFAULT, InvokeFlags(kind), &params,
                             put ? nullptr : value, nullptr, nullptr);
  }

  IUnknown* object_;
  IDispatch* dispatch_ = nullptr;
  mutable ITypeComp* type_comp_ = nullptr;
  // Members that take a variable list: how many parameters come before it.
  mutable std::map<int, size_t> fixed_before_list_;
};

HResult CreateSystemInstance(const std::string& name, uint32_t context, ComPtr* out) {
  const std::wstring wide = WideFromGbk(name);
  CLSID clsid;
  HRESULT hr = !wide.empty() && wide.front() == L'{' ? CLSIDFromString(wide.c_str(), &clsid)
                                                     : CLSIDFromProgID(wide.c_str(), &clsid);
  if (FAILED(hr)) return static_cast<HResult>(hr);
  IUnknown* object = nullptr;
  hr = CoCreateInstance(clsid, nullptr, context, IID_IUnknown, reinterpret_cast<void**>(&object));
  if (FAILED(hr) || object == nullptr) return static_cast<HResult>(FAILED(hr) ? hr : E_FAIL);
  *out = ComPtr::Adopt(new SystemObject(object));
  return kOk;
}

}  // namespace

std::optional<std::u16string> ChangeToText(const Variant& v) {
  NativeVariant in(v), out;
  if (!ChangeType(out.get(), in.get(), VT_BSTR)) return std::nullopt;
  return TextOf(V_BSTR(out.get()));
}

std::optional<double> ChangeToNumber(const Variant& v) {
  NativeVariant in(v), out;
  if (!ChangeType(out.get(), in.get(), VT_R8)) return std::nullopt;
  return V_R8(out.get());
}

std::optional<bool> ChangeToBool(const Variant& v) {
  NativeVariant in(v), out;
  if (!ChangeType(out.get(), in.get(), VT_BOOL)) return std::nullopt;
  return V_BOOL(out.get()) != VARIANT_FALSE;
}

HResult CreateInstance(const std::string& name, uint32_t context, ComPtr* out) {
  if (std::optional<HResult> hr = CreateFromClassTable(name, context, out)) return *hr;
  return CreateSystemInstance(name, context, out);
}

HResult CoInitialize() {
  HRESULT hr = ::CoInitialize(nullptr);
  if (SUCCEEDED(hr)) ++co_initialize_count;
  return static_cast<HResult>(hr);
}

void CoUninitialize() {
  // Only an initialisation that succeeded is balanced.
  if (co_initialize_count == 0) return;
  --co_initialize_count;
  ::CoUninitialize();
}

int CoInitializeCount() { return co_initialize_count; }

}  // namespace com
