// The value of checked JSON text held outside the engine, so that a document
// can answer reads of plain paths into its data without a call into its engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One value of a ParsedJson: its kind, and for a number its value; for a
// string where its characters are, for an array or object where its elements
// (an object's member values) are; for an object's member where its name is.
struct JsonValue {
  enum class Kind : uint8_t { kNull, kFalse, kTrue, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  // Whether a string's characters, or a member's name, stand as they are in
  // the checked text (no escape in them) rather than among the decoded ones.
  bool text_in_source = false;
  bool name_in_source = false;
  uint32_t first = 0;  // a container's first element, a string's first character
  uint32_t size = 0;   // a container's elements, a string's characters
  uint32_t name_first = 0;
  uint32_t name_size = 0;
  double number = 0;
};

// A whole JSON value in flat arrays beside the checked text it was read
// from: every value, each container's elements side by side, and the
// characters of the strings and member names that hold an escape.
class ParsedJson {
 public:
  const JsonValue& root() const { return root_; }
  // The checked text, UTF-16.
  const std::u16string& source() const { return source_; }
  // Whether the text is JSON that IsStrictJson accepts.
  bool strict() const { return strict_; }
  // Whether the strict text was read as one value: else nothing but the text holds.
  bool read() const { return read_; }
  // Element `i` of an array, or the value of member `i` of an object.
  const JsonValue& Element(const JsonValue& container, size_t i) const { return values_[container.first + i]; }
  std::u16string_view Text(const JsonValue& string) const {
    return std::u16string_view((string.text_in_source ? source_ : characters_).data() + string.first, string.size);
  }
  // The name of a member, a value of an object.
  std::u16string_view Name(const JsonValue& member) const {
    return std::u16string_view((member.name_in_source ? source_ : characters_).data() + member.name_first,
                               member.name_size);
  }

 private:
  friend class JsonReader;
  friend std::unique_ptr<ParsedJson> ReadStrictJson(std::u16string json);
  std::u16string source_;
  bool strict_ = false;
  bool read_ = false;
  JsonValue root_;
  std::vector<JsonValue> values_;
  std::u16string characters_;
};

// `json` checked against the strict grammar and its limits and read in the
// same pass: for text that IsStrictJson accepts, its value kept with it; for
// any other text, the text alone, not strict.
std::unique_ptr<ParsedJson> ReadStrictJson(std::u16string json);
