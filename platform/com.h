// A small COM-like object layer: counted objects, late binding by member name,
// variants with UTF-16 text, a class registry keyed by ProgID, and per-thread
// CoInitialize counting. The script host reaches its components only through it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace com {

using HResult = uint32_t;
constexpr HResult kOk = 0;
constexpr HResult kFalse = 1;
constexpr HResult kFail = 0x80004005;
constexpr HResult kInvalidArg = 0x80070057;
constexpr HResult kNoInterface = 0x80004002;
constexpr HResult kClassNotRegistered = 0x80040154;
constexpr HResult kDispUnknownName = 0x80020006;
constexpr HResult kDispMemberNotFound = 0x80020003;
constexpr HResult kDispParamNotFound = 0x80020004;
constexpr HResult kDispTypeMismatch = 0x80020005;
constexpr HResult kDispNoNamedArgs = 0x80020007;
constexpr HResult kDispBadVarType = 0x80020008;
constexpr HResult kDispException = 0x80020009;
constexpr HResult kDispOverflow = 0x8002000A;
constexpr HResult kDispBadParamCount = 0x8002000E;
constexpr HResult kDispParamNotOptional = 0x8002000F;

inline bool Succeeded(HResult hr) { return (hr & 0x80000000u) == 0; }

struct Null {};

// A VARIANT reduced to the kinds the program exchanges with its components.
class Variant {
 public:
  using Value = std::variant<std::monostate, Null, bool, int32_t, double, std::u16string>;
  enum class Kind { kEmpty, kNull, kBool, kInt32, kDouble, kText };

  Variant() = default;
  Variant(Null) : value_(Null{}) {}
  Variant(bool b) : value_(b) {}
  Variant(int32_t i) : value_(i) {}
  Variant(double d) : value_(d) {}
  Variant(std::u16string s) : value_(std::move(s)) {}

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  const Value& value() const { return value_; }

 private:
  Value value_;
};

// Converts as OLE Automation's VariantChangeType does for the kinds the program
// asks for; nullopt when the value does not convert.
std::optional<std::u16string> ChangeToText(const Variant& v);
std::optional<double> ChangeToNumber(const Variant& v);
std::optional<bool> ChangeToBool(const Variant& v);

enum class InvokeKind { kMethod, kPropertyGet, kPropertyPut, kPropertyPutRef };

struct MemberBinding {
  int id = 0;
  int param_count = 0;
  bool var_args = false;
};

// Late-bound interface of an automation object.
class Dispatch {
 public:
  virtual ~Dispatch() = default;
  virtual bool HasTypeInfo() const = 0;
  virtual std::optional<MemberBinding> Bind(std::u16string_view name, InvokeKind kind) const = 0;
  virtual HResult Invoke(int id, InvokeKind kind, const std::vector<Variant>& args, Variant* result) = 0;
};

// A reference-counted object. Objects start with a count of one.
class Unknown {
 public:
  void AddRef() { ++refs_; }
  void Release() {
    if (--refs_ == 0) delete this;
  }
  virtual Dispatch* QueryDispatch() { return nullptr; }
  // Puts the object into its running state (OleRun).
  virtual HResult Run() { return kOk; }

 protected:
  virtual ~Unknown() = default;

 private:
  long refs_ = 1;
};

// A counted reference to one object, or empty.
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller already owns.
  static ComPtr Adopt(Unknown* p) {
    ComPtr r;
    r.p_ = p;
    return r;
  }
  ComPtr(const ComPtr& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComPtr& operator=(ComPtr o) {
    std::swap(p_, o.p_);
    return *this;
  }
  ~ComPtr() { Clear(); }

  void Clear() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  bool IsEmpty() const { return p_ == nullptr; }
  Unknown* get() const { return p_; }

 private:
  Unknown* p_ = nullptr;
};

enum ClassContext : uint32_t {
  kInprocServer = 0x1,
  kInprocHandler = 0x2,
  kLocalServer = 0x4,
  kRemoteServer = 0x10,
  kAll = kInprocServer | kInprocHandler | kLocalServer | kRemoteServer,
};

// Makes a new object (count one) or refuses with a failure code.
using ClassFactory = std::function<HResult(uint32_t context, Unknown** out)>;

// Registers `factory` under a ProgID, replacing any earlier entry; the class id
// "{...}" of a registration is "{" progid "}".
void RegisterClassFactory(const std::string& progid, ClassFactory factory);
void UnregisterClassFactory(const std::string& progid);
// Creates an object by ProgID, or by class id when the name starts with "{".
HResult CreateInstance(const std::string& name, uint32_t context, ComPtr* out);

// Per-thread initialisation count: every CoInitialize adds one, every
// CoUninitialize takes one away.
HResult CoInitialize();
void CoUninitialize();
int CoInitializeCount();

}  // namespace com
