#include "script/json_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "base/number_text.h"
#include "script/json_grammar.h"

// A reader that checks the text against the strict grammar and its limits
// as it reads it, in one pass: it accepts exactly what IsStrictJson accepts.
// A container's elements are read onto a stack of their own and moved side
// by side into the values when it closes.
class JsonReader {
 public:
  explicit JsonReader(ParsedJson* parsed) : json_(parsed->source_), parsed_(parsed) {}

  // Whether the text is strict JSON within the limits; `represented` tells
  // whether every number in it was read as a double.
  bool ReadDocument() {
    SkipSpace();
    if (!ReadValue(&parsed_->root_, 0, false)) return false;
    SkipSpace();
    return at_ == json_.size();
  }

  bool represented() const { return represented_; }

 private:
  void SkipSpace() {
    while (at_ < json_.size() && IsJsonSpace(json_[at_])) ++at_;
  }

  bool Literal(std::u16string_view word) {
    if (json_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // A value inside `depth` open containers; `named_data` when it is the
  // value of a member "data" of the root object.
  bool ReadValue(JsonValue* value, int depth, bool named_data) {
    if (++values_ > kMaxJsonValues || at_ >= json_.size()) return false;
    switch (json_[at_]) {
      case u'{':
        return ReadContainer(value, JsonValue::Kind::kObject, u'}', depth, false);
      case u'[':
        return ReadContainer(value, JsonValue::Kind::kArray, u']', depth, named_data && depth == 1);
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

  bool IsDigitAt(size_t at) const { return at < json_.size() && json_[at] >= u'0' && json_[at] <= u'9'; }

  size_t SkipDigits(size_t at) const {
    while (IsDigitAt(at)) ++at;
    return at;
  }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  bool ReadNumber(double* number) {
    const size_t start = at_;
    const bool negative = json_[at_] == u'-';
    const size_t digits_at = at_ + (negative ? 1 : 0);
    if (!IsDigitAt(digits_at)) return false;
    size_t end = json_[digits_at] == u'0' ? digits_at + 1 : SkipDigits(digits_at);
    const size_t whole_end = end;
    if (end < json_.size() && json_[end] == u'.') {
      if (!IsDigitAt(end + 1)) return false;
      end = SkipDigits(end + 1);
    }
    if (end < json_.size() && (json_[end] == u'e' || json_[end] == u'E')) {
      size_t exponent = end + 1;
      if (exponent < json_.size() && (json_[exponent] == u'+' || json_[exponent] == u'-')) ++exponent;
      if (!IsDigitAt(exponent)) return false;
      end = SkipDigits(exponent);
    }
    at_ = end;
    // A whole number of up to 15 digits is exactly the double of its integer.
    constexpr size_t kExactDigits = 15;
    if (end == whole_end && end - digits_at <= kExactDigits) {
      int64_t whole = 0;
      for (size_t i = digits_at; i < end; ++i) whole = whole * 10 + (json_[i] - u'0');
      *number = negative ? -static_cast<double>(whole) : static_cast<double>(whole);
      return true;
    }
    std::string ascii(end - start, '\0');
    for (size_t i = start; i < end; ++i) ascii[i - start] = static_cast<char>(json_[i]);
    if (std::optional<double> read = ParseNumber(ascii)) {
      *number = *read;
      return true;
    }
    // Beyond the double range a script reads the number as an infinity.
    double magnitude = 0;
    const char* first = ascii.data() + (negative ? 1 : 0);
    std::from_chars_result r = std::from_chars(first, ascii.data() + ascii.size(), magnitude);
    if (r.ptr != ascii.data() + ascii.size() || r.ec != std::errc::result_out_of_range) {
      represented_ = false;
      return true;
    }
    *number = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }

  // Tells where the string's characters are: in the text itself when they
  // are all plain (no escape, control character or surrogate), else decoded
  // onto the parsed value's.
  bool ReadString(uint32_t* first, uint32_t* size, bool* in_source) {
    size_t end = at_ + 1;
    while (end < json_.size() && IsPlain(json_[end])) ++end;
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

  // A string's content, written or escaped, onto `text`: its code units
  // must pair every surrogate, a high one with the low one right after it.
  bool ReadCharacters(std::u16string* text) {
    ++at_;  // the opening quote
    bool after_high_surrogate = false;
    for (;;) {
      if (!after_high_surrogate) {
        // The characters that stand for themselves, in one piece.
        size_t plain = at_;
        while (plain < json_.size() && IsPlain(json_[plain])) ++plain;
        text->append(json_.substr(at_, plain - at_));
        at_ = plain;
      }
      if (at_ >= json_.size()) return false;
      const char16_t c = json_[at_++];
      if (c == u'"') return !after_high_surrogate;
      if (c < 0x20) return false;
      char16_t unit = c;
      if (c == u'\\') {
        if (at_ >= json_.size()) return false;
        switch (json_[at_++]) {
          case u'"':
            unit = u'"';
            break;
          case u'\\':
            unit = u'\\';
            break;
          case u'/':
            unit = u'/';
            break;
          case u'b':
            unit = u'\b';
            break;
          case u'f':
            unit = u'\f';
            break;
          case u'n':
            unit = u'\n';
            break;
          case u'r':
            unit = u'\r';
            break;
          case u't':
            unit = u'\t';
            break;
          case u'u': {
            if (json_.size() - at_ < 4) return false;
            int code = 0;
            for (int i = 0; i < 4; ++i) {
              const int digit = HexDigitValue(json_[at_++]);
              if (digit < 0) return false;
              code = code * 16 + digit;
            }
            unit = static_cast<char16_t>(code);
            break;
          }
          default:
            return false;
        }
      }
      if (after_high_surrogate != IsLowSurrogate(unit)) return false;
      after_high_surrogate = IsHighSurrogate(unit);
      text->push_back(unit);
    }
  }

  // `depth` containers are open around this one; `pool` when it is the
  // root object's "data" array, whose elements are the pool's stocks.
  bool ReadContainer(JsonValue* value, JsonValue::Kind kind, char16_t end, int depth, bool pool) {
    if (depth == kMaxJsonNesting) return false;
    const bool object = kind == JsonValue::Kind::kObject;
    value->kind = kind;
    ++at_;
    SkipSpace();
    const size_t base = pending_.size();
    if (at_ < json_.size() && json_[at_] == end) {
      ++at_;
      return Close(value, base);
    }
    const int max_elements = pool ? std::min(kMaxJsonPoolStocks, kMaxJsonArrayElements) : kMaxJsonArrayElements;
    int elements = 0;
    for (;;) {
      SkipSpace();
      JsonValue element;
      bool named_data = false;
      if (object) {
        if (at_ >= json_.size() || json_[at_] != u'"') return false;
        if (!ReadString(&element.name_first, &element.name_size, &element.name_in_source)) return false;
        named_data = depth == 0 && parsed_->Name(element) == u"data";
        SkipSpace();
        if (at_ >= json_.size() || json_[at_++] != u':') return false;
        SkipSpace();
      } else if (++elements > max_elements) {
        return false;
      }
      if (!ReadValue(&element, depth + 1, named_data)) return false;
      pending_.push_back(element);
      SkipSpace();
      if (at_ >= json_.size()) return false;
      const char16_t c = json_[at_++];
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
  int values_ = 0;
  bool represented_ = true;
};

std::unique_ptr<ParsedJson> ReadStrictJson(std::u16string json) {
  auto parsed = std::make_unique<ParsedJson>();
  parsed->source_ = std::move(json);
  JsonReader reader(parsed.get());
  parsed->strict_ = reader.ReadDocument();
  parsed->read_ = parsed->strict_ && reader.represented();
  return parsed;
}
