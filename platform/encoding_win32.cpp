// Encoding conversion over the system's code pages: every conversion goes
// through UTF-16 with MultiByteToWideChar and WideCharToMultiByte. The names
// known are UTF-8 and GBK (also called CP936), in any case of letters.
#include <windows.h>

#include <optional>

#include "platform/encoding.h"
#include "platform/gbk_text.h"

namespace {

constexpr UINT kGbkCodePage = 936;
constexpr char16_t kReplacementCharacter = u'\uFFFD';

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::optional<UINT> CodePageOf(std::string_view name) {
  for (const char* utf8 : {"UTF-8", "UTF8"}) {
    if (SameNameIgnoringCase(name, utf8)) return CP_UTF8;
  }
  for (const char* gbk : {"GBK", "CP936"}) {
    if (SameNameIgnoringCase(name, gbk)) return kGbkCodePage;
  }
  return std::nullopt;
}

// Strict decoding: malformed or cut-off input fails.
std::optional<std::u16string> Decode(std::string_view data, UINT code_page) {
  if (data.empty()) return std::u16string();
  if (data.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  int size = static_cast<int>(data.size());
  int units = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, data.data(), size, nullptr, 0);
  if (units <= 0) return std::nullopt;
  std::u16string out(static_cast<size_t>(units), u'\0');
  if (MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, data.data(), size, reinterpret_cast<wchar_t*>(out.data()),
                          units) != units) {
    return std::nullopt;
  }
  return out;
}

// Strict encoding: a character the code page cannot hold fails, and no
// character is replaced by a look-alike ("best fit").
std::optional<Bytes> Encode(std::u16string_view text, UINT code_page) {
  if (text.empty()) return Bytes();
  if (text.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  const wchar_t* in = reinterpret_cast<const wchar_t*>(text.data());
  int size = static_cast<int>(text.size());
  DWORD flags = code_page == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* used_default_out = code_page == CP_UTF8 ? nullptr : &used_default;
  int bytes = WideCharToMultiByte(code_page, flags, in, size, nullptr, 0, nullptr, used_default_out);
  if (bytes <= 0 || used_default) return std::nullopt;
  Bytes out(static_cast<size_t>(bytes), '\0');
  if (WideCharToMultiByte(code_page, flags, in, size, out.data(), bytes, nullptr, used_default_out) != bytes ||
      used_default) {
    return std::nullopt;
  }
  return out;
}

// Length in UTF-16 units of the character at `pos`: 2 for a surrogate pair.
size_t CharacterUnits(std::u16string_view text, size_t pos) {
  bool pair = pos + 1 < text.size() && text[pos] >= 0xD800 && text[pos] <= 0xDBFF && text[pos + 1] >= 0xDC00 &&
              text[pos + 1] <= 0xDFFF;
  return pair ? 2 : 1;
}

// Encodes character by character, writing `replacement` for each one that
// the code page cannot hold (one for a surrogate pair). Only taken once a
// strict pass has failed.
Bytes EncodeReplacing(std::u16string_view text, UINT code_page, std::string_view replacement) {
  if (auto whole = Encode(text, code_page)) return *whole;
  Bytes out;
  for (size_t pos = 0; pos < text.size();) {
    size_t units = CharacterUnits(text, pos);
    if (auto one = Encode(text.substr(pos, units), code_page)) {
      out += *one;
    } else {
      out += replacement;
    }
    pos += units;
  }
  return out;
}

}  // namespace

Bytes ConvertEncoding(std::string_view data, const Text& from, const Text& to, bool* ok) {
  if (ok) *ok = false;
  std::optional<UINT> source = CodePageOf(from), target = CodePageOf(to);
  if (!source || !target) return {};
  std::optional<std::u16string> text = Decode(data, *source);
  if (!text) return {};
  std::optional<Bytes> out = Encode(*text, *target);
  if (!out) return {};
  if (ok) *ok = true;
  return *out;
}

Bytes ConvertUtf8Replacing(std::string_view data, const Text& to, char replacement) {
  std::optional<UINT> target = CodePageOf(to);
  if (!target) return {};
  std::optional<std::u16string> text = Decode(data, CP_UTF8);
  if (!text) return {};
  return EncodeReplacing(*text, *target, std::string_view(&replacement, 1));
}

Text BytesToText(std::string_view data) { return Text(data.substr(0, data.find('\0'))); }

std::u16string GbkToUtf16(std::string_view gbk) {
  if (auto whole = Decode(gbk, kGbkCodePage)) return *whole;
  std::u16string out;
  for (size_t pos = 0; pos < gbk.size();) {
    size_t length = GbkCharLength(gbk, pos);
    std::optional<std::u16string> one = Decode(gbk.substr(pos, length), kGbkCodePage);
    out += one ? *one : std::u16string(1, kReplacementCharacter);
    pos += length;
  }
  return out;
}

Text Utf16ToGbk(std::u16string_view utf16) {
  utf16 = utf16.substr(0, utf16.find(u'\0'));
  // The system's own replacement: "?" for every UTF-16 unit GBK cannot hold.
  if (utf16.empty() || utf16.size() > static_cast<size_t>(INT_MAX)) return {};
  const wchar_t* in = reinterpret_cast<const wchar_t*>(utf16.data());
  int size = static_cast<int>(utf16.size());
  int bytes = WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, in, size, nullptr, 0, "?", nullptr);
  Text out(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0) WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, in, size, out.data(), bytes, "?", nullptr);
  return out;
}

std::string GbkToUtf8(std::string_view gbk) {
  std::u16string text = GbkToUtf16(gbk);
  return EncodeReplacing(text, CP_UTF8, "\xEF\xBF\xBD");
}

Text Utf8ToGbk(std::string_view utf8) {
  utf8 = utf8.substr(0, utf8.find('\0'));
  if (auto text = Decode(utf8, CP_UTF8)) return Utf16ToGbk(*text);
  // Malformed UTF-8: each byte that does not begin a whole character becomes "?".
  Text out;
  for (size_t pos = 0; pos < utf8.size();) {
    size_t length = 1;
    std::optional<std::u16string> one;
    for (size_t n = 4; n >= 1 && !one; --n) {
      if (pos + n > utf8.size()) continue;
      one = Decode(utf8.substr(pos, n), CP_UTF8);
      if (one) length = n;
    }
    out += one ? Utf16ToGbk(*one) : Text("?");
    pos += length;
  }
  return out;
}
