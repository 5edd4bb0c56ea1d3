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

// The status of the calling thread's most recent call, and its error text.
int LastCallStatus();
// Sets the calling thread's status for a call answered without the component,
// to what the component's call would have left.
void SetLastCallStatus(int status);
Text LastCallErrorText();
Text CallStatusText(int status);
