// The call layer over the COM-like objects: creation by ProgID and late-bound
// method calls and property access with GBK text, a per-thread last call status
// (0 success, -1 to -18 failures) and its error text. Failures give empty values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/types.h"
#include "platform/com.h"

// The outcome of a call as the last call status holds it: the call layer's own
// numbers, which GetError's texts and the callers that compare them rely on.
enum class CallStatus : int {
  kOk = 0,
  kEmptyObject = -1,       // the reference is empty
  kNoDispatch = -2,        // the object has no call interface
  kNoMember = -3,          // no property or method of that name
  kNoTypeInfo = -4,        // the object has no type information
  kTooManyArguments = -5,  // more arguments than the member takes
  kResultMismatch = -8,    // the call succeeded; its result is not of the kind asked for
  kBadParamCount = -9,     // the invoke's own failures, one for each of its result codes
  kBadVarType = -10,
  kException = -11,  // the member raised an error (a script error)
  kMemberNotFound = -12,
  kNoNamedArgs = -13,
  kOverflow = -14,
  kParamNotFound = -15,
  kTypeMismatch = -16,
  kParamNotOptional = -17,
  kOtherFailure = -18,  // the invoke failed with any other result code
};

// A counted reference to one component instance, or empty.
using ComObject = com::ComPtr;

// One argument of a call, with its given-or-omitted flag.
struct CallArg {
  // kText is GBK, converted on the way in; kUtf16Text is passed as it stands.
  enum class Kind { kText, kUtf16Text, kInt, kBool, kNumber };
  Kind kind = Kind::kText;
  bool given = false;
  Text text;
  std::u16string utf16;
  int32_t integer = 0;
  bool truth = false;
  double number = 0;

  static CallArg Of(const Text& t) { return {Kind::kText, true, t, {}, 0, false, 0}; }
  static CallArg OfUtf16(std::u16string t) { return {Kind::kUtf16Text, true, {}, std::move(t), 0, false, 0}; }
  static CallArg OfInt(int32_t i) { return {Kind::kInt, true, {}, {}, i, false, 0}; }
  static CallArg OfBool(bool b) { return {Kind::kBool, true, {}, {}, 0, b, 0}; }
  static CallArg OfNumber(double d) { return {Kind::kNumber, true, {}, {}, 0, false, d}; }
  static CallArg Omitted(Kind kind = Kind::kText) { return {kind, false, {}, {}, 0, false, 0}; }
};

// Creates an instance from a ProgID (or "{class id}") into `object`; on failure
// `object` keeps what it held.
bool CreateComObject(ComObject& object, const Text& progid);

// Whether the object has a method of this name; the last call status is left as it was.
bool HasMethod(const ComObject& object, const char* name);

// Method calls: the member is bound as a method, then as a property get.
Text CallText(const ComObject& object, const char* name, const std::vector<CallArg>& args = {});
double CallNumber(const ComObject& object, const char* name, const std::vector<CallArg>& args = {});
bool CallTruth(const ComObject& object, const char* name, const std::vector<CallArg>& args = {});
// The call's value as the component gave it, or nullopt when the call failed.
std::optional<com::Variant> CallValue(const ComObject& object, const char* name, const std::vector<CallArg>& args = {});
void CallVoid(const ComObject& object, const char* name, const std::vector<CallArg>& args = {});

Text GetPropertyText(const ComObject& object, const char* name);
double GetPropertyNumber(const ComObject& object, const char* name);
bool GetPropertyTruth(const ComObject& object, const char* name);
// Writes a property (put, then put by reference); true when the status is 0.
bool PutProperty(const ComObject& object, const char* name, const CallArg& value);

// The status of the calling thread's most recent call, as its number, and its error text.
int LastCallStatus();
// Sets the calling thread's status for a call answered without the component,
// to what the component's call would have left.
void SetLastCallStatus(CallStatus status);
Text LastCallErrorText();
// The error text of the status numbered `status`: empty for 0, and the text of
// kOtherFailure for a number that names no status.
Text CallStatusText(int status);
