#include "script/json_value.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "base/number_text.h"

namespace {

bool IsJsonSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

bool IsNumberCharacter(char16_t c) {
  return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'.' || c == u'e' || c == u'E';
}

}  // namespace

// A reader over text the grammar check passed: it still refuses, rather than
// misreads, anything else it meets. A container's elements are read onto a
// stack of their own and moved side by side into the values when it closes.
class JsonReader {
 public:
  explicit JsonReader(ParsedJson* parsed) : json_(parsed->source_), parsed_(parsed) {}

  bool ReadDocument() {
    SkipSpace();
    if (!ReadValue(&parsed_->root_)) return false;
    SkipSpace();
    return at_ == json_.size();
  }

 private:
  void SkipSpace() {
    while (at_ < json_.size() && IsJsonSpace(json_[at_])) ++at_;
  }

  bool Literal(std::u16string_view word) {
    if (json_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool ReadValue(JsonValue* value) {
    if (at_ >= json_.size()) return false;
    switch (json_[at_]) {
      case u'{':
        return ReadContainer(value, JsonValue::Kind::kObject, u'}');
      case u'[':
        return ReadContainer(value, JsonValue::Kind::kArray, u']');
      case u'"':
        value->kind = JsonValue::Kind::kString;
        return ReadString(&value->first, &value->size, &value->text_in_source);
      case u't':
        value->kind = JsonValue::Kind::kTrue;
        return Literal(u"true");
      case u'f':
        value->kind = JsonValue::Kind::kFalse;
        return Literal(u"false");
      case u'n':
        value->kind = JsonValue::Kind::kNull;
        return Literal(u"null");
      default:
        value->kind = JsonValue::Kind::kNumber;
        return ReadNumber(&value->number);
    }
  }

  bool ReadNumber(double* number) {
    const size_t start = at_;
    // A whole number of up to 15 digits is exactly the double of its integer.
    constexpr size_t kExactDigits = 15;
    const bool negative = json_[at_] == u'-';
    const size_t digits_at = at_ + (negative ? 1 : 0);
    size_t end = digits_at;
    int64_t whole = 0;
    while (end < json_.size() && end - digits_at < kExactDigits && json_[end] >= u'0' && json_[end] <= u'9') {
      whole = whole * 10 + (json_[end++] - u'0');
    }
    const bool number_ends = end == json_.size() || !IsNumberCharacter(json_[end]);
    if (end > digits_at && number_ends) {
      at_ = end;
      *number = negative ? -static_cast<double>(whole) : static_cast<double>(whole);
      return true;
    }
    std::string ascii;
    while (at_ < json_.size() && IsNumberCharacter(json_[at_])) ascii.push_back(static_cast<char>(json_[at_++]));
    if (at_ == start) return false;
    if (std::optional<double> read = ParseNumber(ascii)) {
      *number = *read;
      return true;
    }
    // Beyond the double range a script reads the number as an infinity.
    double magnitude = 0;
    const char* first = ascii.data() + (ascii[0] == '-' ? 1 : 0);
    std::from_chars_result r = std::from_chars(first, ascii.data() + ascii.size(), magnitude);
    if (r.ptr != ascii.data() + ascii.size() || r.ec != std::errc::result_out_of_range) return false;
    *number = ascii[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }

  static int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  }

  // Tells where the string's characters are: in the text itself when no
  // escape stands in them, else decoded onto the parsed value's.
  bool ReadString(uint32_t* first, uint32_t* size, bool* in_source) {
    size_t end = at_ + 1;
    while (end < json_.size() && json_[end] != u'"' && json_[end] != u'\\') ++end;
    if (end < json_.size() && json_[end] == u'"') {
      *in_source = true;
      *first = static_cast<uint32_t>(at_ + 1);
      *size = static_cast<uint32_t>(end - at_ - 1);
      at_ = end + 1;
      return true;
    }
    *in_source = false;
    std::u16string* text = &parsed_->characters_;
    *first = static_cast<uint32_t>(text->size());
    if (!ReadCharacters(text)) return false;
    *size = static_cast<uint32_t>(text->size() - *first);
    return true;
  }

  bool ReadCharacters(std::u16string* text) {
    ++at_;  // the opening quote
    while (at_ < json_.size()) {
      // The characters up to the next quote or backslash, in one piece.
      size_t plain = at_;
      while (plain < json_.size() && json_[plain] != u'"' && json_[plain] != u'\\') ++plain;
      text->append(json_.substr(at_, plain - at_));
      at_ = plain;
      if (at_ >= json_.size()) return false;
      char16_t c = json_[at_++];
      if (c == u'"') return true;
      if (c != u'\\') {
        text->push_back(c);
        continue;
      }
      if (at_ >= json_.size()) return false;
      switch (json_[at_++]) {
        case u'"':
          text->push_back(u'"');
          break;
        case u'\\':
          text->push_back(u'\\');
          break;
        case u'/':
          text->push_back(u'/');
          break;
        case u'b':
          text->push_back(u'\b');
          break;
        case u'f':
          text->push_back(u'\f');
          break;
        case u'n':
          text->push_back(u'\n');
          break;
        case u'r':
          text->push_back(u'\r');
          break;
        case u't':
          text->push_back(u'\t');
          break;
        case u'u': {
          if (at_ + 4 > json_.size()) return false;
          int code = 0;
          for (int i = 0; i < 4; ++i) {
            int digit = HexDigit(json_[at_++]);
            if (digit < 0) return false;
            code = code * 16 + digit;
          }
          text->push_back(static_cast<char16_t>(code));
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }

  bool ReadContainer(JsonValue* value, JsonValue::Kind kind, char16_t end) {
    const bool object = kind == JsonValue::Kind::kObject;
    value->kind = kind;
    ++at_;
    SkipSpace();
    const size_t base = pending_.size();
    if (at_ < json_.size() && json_[at_] == end) {
      ++at_;
      return Close(value, base);
    }
    for (;;) {
      SkipSpace();
      JsonValue element;
      if (object) {
        if (at_ >= json_.size() || json_[at_] != u'"') return false;
        if (!ReadString(&element.name_first, &element.name_size, &element.name_in_source)) return false;
        SkipSpace();
        if (at_ >= json_.size() || json_[at_++] != u':') return false;
        SkipSpace();
      }
      if (!ReadValue(&element)) return false;
      pending_.push_back(element);
      SkipSpace();
      if (at_ >= json_.size()) return false;
      char16_t c = json_[at_++];
      if (c == end) return Close(value, base);
      if (c != u',') return false;
    }
  }

  // Moves the container's elements, read onto the stack from `base`, into the values.
  bool Close(JsonValue* value, size_t base) {
    std::vector<JsonValue>& values = parsed_->values_;
    value->first = static_cast<uint32_t>(values.size());
    value->size = static_cast<uint32_t>(pending_.size() - base);
    values.insert(values.end(), pending_.begin() + static_cast<std::ptrdiff_t>(base), pending_.end());
    pending_.resize(base);
    return true;
  }

  std::u16string_view json_;
  ParsedJson* parsed_;
  std::vector<JsonValue> pending_;
  size_t at_ = 0;
};

std::unique_ptr<ParsedJson> ReadCheckedJson(std::u16string json) {
  auto parsed = std::make_unique<ParsedJson>();
  parsed->source_ = std::move(json);
  parsed->read_ = JsonReader(parsed.get()).ReadDocument();
  return parsed;
}
