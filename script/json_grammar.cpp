#include "script/json_grammar.h"

#include <bitset>
#include <cstddef>
#include <vector>

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

class Scanner {
 public:
  explicit Scanner(std::u16string_view text) : text_(text) {}

  bool minus_zero_integer() const { return minus_zero_integer_; }

  // What the text breaks first, or kNone.
  JsonFault Check() {
    // The containers open around the current position: true for an object;
    // an array's elements so far; whether the array at depth 1 is the root
    // object's "data".
    std::bitset<kMaxJsonNesting> is_object;
    std::vector<int> elements(kMaxJsonNesting);
    bool pool_open = false;
    bool data_named = false;  // the root object's member being read is "data"
    int depth = 0, values = 0;
    SkipSpace();
    for (;;) {
      // A value starts here.
      if (++values > kMaxJsonValues) return JsonFault::kValues;
      if (depth > 0 && !is_object[depth - 1]) {
        const int count = ++elements[depth - 1];
        if (count > kMaxJsonArrayElements) return JsonFault::kArrayElements;
        if (depth == 2 && pool_open && count > kMaxJsonPoolStocks) return JsonFault::kPoolStocks;
      }
      if (Next(u'{') || Next(u'[')) {
        if (depth == kMaxJsonNesting) return JsonFault::kGrammar;
        const bool object = text_[at_ - 1] == u'{';
        if (depth == 1) pool_open = !object && data_named;
        elements[depth] = 0;
        is_object[depth++] = object;
        SkipSpace();
        if (Next(object ? u'}' : u']')) {
          --depth;
        } else {
          if (object && !MemberName(depth == 1 ? &data_named : nullptr)) return JsonFault::kGrammar;
          continue;
        }
      } else if (!Scalar()) {
        return JsonFault::kGrammar;
      }
      // The value ended: close what ends with it, then the next value or the end.
      for (;;) {
        SkipSpace();
        if (depth == 0) return at_ == text_.size() ? JsonFault::kNone : JsonFault::kGrammar;
        const bool object = is_object[depth - 1];
        if (Next(object ? u'}' : u']')) {
          --depth;
          continue;
        }
        if (!Next(u',')) return JsonFault::kGrammar;
        SkipSpace();
        if (object && !MemberName(depth == 1 ? &data_named : nullptr)) return JsonFault::kGrammar;
        break;
      }
    }
  }

 private:
  bool Next(char16_t c) {
    if (at_ == text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  void SkipSpace() {
    while (at_ < text_.size() && IsJsonSpace(text_[at_])) ++at_;
  }

  // A member's name and its colon, with the white space before the value;
  // `is_data`, when given, tells whether the name is "data".
  bool MemberName(bool* is_data) {
    std::u16string name;
    if (!String(is_data ? &name : nullptr)) return false;
    if (is_data) *is_data = name == u"data";
    SkipSpace();
    if (!Next(u':')) return false;
    SkipSpace();
    return true;
  }

  bool Scalar() {
    if (at_ == text_.size()) return false;
    switch (text_[at_]) {
      case u'"':
        return String();
      case u't':
        return Word(u"true");
      case u'f':
        return Word(u"false");
      case u'n':
        return Word(u"null");
      default:
        return Number();
    }
  }

  bool Word(std::u16string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool Digits() {
    const size_t start = at_;
    while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
    return at_ > start;
  }

  bool Number() {
    const bool negative = Next(u'-');
    const bool zero = Next(u'0');
    if (!zero && !(at_ < text_.size() && text_[at_] != u'0' && Digits())) return false;
    bool plain = true;
    if (Next(u'.')) {
      if (!Digits()) return false;
      plain = false;
    }
    if (Next(u'e') || Next(u'E')) {
      if (!Next(u'+')) Next(u'-');
      if (!Digits()) return false;
      plain = false;
    }
    if (negative && zero && plain) minus_zero_integer_ = true;
    return true;
  }

  // One code unit of a string's content, written or escaped; false at the
  // closing quote or for anything that is not content.
  bool Unit(char16_t* unit) {
    if (at_ == text_.size()) return false;
    const char16_t c = text_[at_];
    if (c == u'"' || c < 0x20) return false;
    ++at_;
    if (c != u'\\') {
      *unit = c;
      return true;
    }
    if (at_ == text_.size()) return false;
    const char16_t e = text_[at_++];
    static constexpr std::u16string_view kShort = u"\"\\/bfnrt";
    if (kShort.find(e) != std::u16string_view::npos) {
      *unit = e;  // any code unit that is not a surrogate
      return true;
    }
    if (e != u'u' || text_.size() - at_ < 4) return false;
    char16_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = HexDigitValue(text_[at_++]);
      if (digit < 0) return false;
      value = static_cast<char16_t>(value * 16 + digit);
    }
    *unit = value;
    return true;
  }

  // A string; its content's code units go to `content` when given.
  bool String(std::u16string* content = nullptr) {
    if (!Next(u'"')) return false;
    char16_t unit = 0;
    bool after_high_surrogate = false;
    for (;;) {
      // Most of a string is characters that stand for themselves.
      if (!after_high_surrogate) {
        const size_t plain = at_;
        while (at_ < text_.size() && IsPlain(text_[at_])) ++at_;
        if (content) content->append(text_.substr(plain, at_ - plain));
      }
      const size_t before = at_;
      if (!Unit(&unit)) {
        at_ = before;
        return !after_high_surrogate && Next(u'"');
      }
      if (content) content->push_back(unit);
      if (after_high_surrogate != IsLowSurrogate(unit)) return false;
      after_high_surrogate = IsHighSurrogate(unit);
    }
  }

  std::u16string_view text_;
  size_t at_ = 0;
  bool minus_zero_integer_ = false;
};

}  // namespace

bool IsStrictJson(std::u16string_view text, bool* minus_zero_integer) {
  Scanner scanner(text);
  const bool strict = scanner.Check() == JsonFault::kNone;
  if (minus_zero_integer) *minus_zero_integer = scanner.minus_zero_integer();
  return strict;
}

JsonFault CheckJson(std::u16string_view text) { return Scanner(text).Check(); }

std::string JsonRefusal(JsonFault fault) {
  switch (fault) {
    case JsonFault::kNone:
      return {};
    case JsonFault::kGrammar:
      return "not JSON";
    case JsonFault::kValues:
      return "JSON of more than " + std::to_string(kMaxJsonValues) + " values";
    case JsonFault::kArrayElements:
      return "JSON with an array of more than " + std::to_string(kMaxJsonArrayElements) + " elements";
    case JsonFault::kPoolStocks:
      return "JSON whose \"data\" array holds more than " + std::to_string(kMaxJsonPoolStocks) + " stocks";
  }
  return "not JSON";
}
