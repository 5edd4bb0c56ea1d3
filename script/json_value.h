// The value of checked JSON text held outside the engine, so that a document
// can answer reads of plain paths into its data without a call into its engine.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct JsonValue {
  enum class Kind { kNull, kFalse, kTrue, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  double number = 0;
  std::u16string text;                // a string's characters
  std::vector<std::u16string> names;  // an object's member names, in the order written
  std::vector<JsonValue> items;       // an array's elements, or an object's member values
};

// The value of `json`, text that IsStrictJson accepts; nullptr for any other text.
std::unique_ptr<JsonValue> ReadCheckedJson(std::u16string_view json);
