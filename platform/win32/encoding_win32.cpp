// ConvertEncoding and the GBK helpers (platform/encoding.h) over the system's
// code pages: every conversion goes through UTF-16 with MultiByteToWideChar and
// WideCharToMultiByte. The names known are UTF-8 and GBK (also called CP936),
// in any case of letters; a target may carry "//IGNORE" or "//TRANSLIT".
#include <windows.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <type_traits>

#include "base/gbk_text.h"
#include "platform/encoding.h"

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

// What a target does with a character it cannot hold.
enum class Unmappable { kFail, kSkip, kApproximate };

struct Target {
  UINT code_page;
  Unmappable unmappable;
};

std::optional<Target> TargetOf(std::string_view name) {
  Unmappable unmappable = Unmappable::kFail;
  if (size_t suffix = name.find("//"); suffix != std::string_view::npos) {
    std::string_view mode = name.substr(suffix + 2);
    if (SameNameIgnoringCase(mode, "IGNORE")) {
      unmappable = Unmappable::kSkip;
    } else if (SameNameIgnoringCase(mode, "TRANSLIT")) {
      unmappable = Unmappable::kApproximate;
    } else {
      return std::nullopt;
    }
    name = name.substr(0, suffix);
  }
  std::optional<UINT> code_page = CodePageOf(name);
  if (!code_page) return std::nullopt;
  return Target{*code_page, unmappable};
}

// The result of one conversion call given room for `most` units, which no
// result of it exceeds (the system's calls take no more than INT_MAX): one
// pass over the input instead of a first one that only measures.
// `convert(out, room)` gives the units written, 0 on failure. A short result
// is made on the stack and copied at its size; of a long one's room, what is
// left over beyond a quarter of the result is given back.
template <typename String, typename Convert>
std::optional<String> ConvertInOnePass(size_t most, Convert convert) {
  using Unit = typename String::value_type;
  constexpr size_t kStackUnits = 256;
  const size_t room = std::min(most, static_cast<size_t>(INT_MAX));
  if (room <= kStackUnits) {
    Unit buffer[kStackUnits];
    const int written = convert(buffer, static_cast<int>(room));
    if (written <= 0) return std::nullopt;
    return String(buffer, static_cast<size_t>(written));
  }
  String out(room, Unit());
  const int written = convert(out.data(), static_cast<int>(room));
  if (written <= 0) return std::nullopt;
  out.resize(static_cast<size_t>(written));
  if (out.capacity() - out.size() > out.size() / 4) out.shrink_to_fit();
  return out;
}

// ASCII is itself in both code pages the program names, UTF-8 and GBK: a text
// of ASCII alone is widened or narrowed here, without a call into the system
// (most of a reply's values are digits and Latin letters).
template <typename Units>
bool IsAscii(const Units& text) {
  using Unit = std::make_unsigned_t<typename Units::value_type>;
  return std::all_of(text.begin(), text.end(), [](auto unit) { return static_cast<Unit>(unit) < 0x80; });
}

// Strict decoding: malformed or cut-off input fails. No byte gives more than
// one UTF-16 unit (four UTF-8 bytes give two).
std::optional<std::u16string> Decode(std::string_view data, UINT code_page) {
  if (IsAscii(data)) return std::u16string(data.begin(), data.end());
  if (data.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  return ConvertInOnePass<std::u16string>(data.size(), [&](char16_t* out, int room) {
    return MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, data.data(), static_cast<int>(data.size()),
                               reinterpret_cast<wchar_t*>(out), room);
  });
}

// The most bytes one UTF-16 unit takes in `code_page`.
size_t MostBytesPerUnit(UINT code_page) { return code_page == CP_UTF8 ? 3 : 2; }

// True when `rest` is the beginning of a character that the data ends inside.
bool IsCutOff(std::string_view rest, UINT code_page) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(rest[i]); };
  if (code_page != CP_UTF8) return rest.size() == 1 && IsGbkLeadByte(byte(0));
  unsigned char lead = byte(0);
  size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                  : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                 : 0;
  if (length <= rest.size()) return false;
  for (size_t i = 1; i < rest.size(); ++i) {
    if ((byte(i) & 0xC0) != 0x80) return false;
  }
  return true;
}

// The character at `pos`: its bytes and its text, or no text for a byte that
// begins none (then `cut_off` says whether the data ends inside one).
struct Piece {
  size_t length = 1;
  std::optional<std::u16string> text;
  bool cut_off = false;
};

Piece NextPiece(std::string_view data, size_t pos, UINT code_page) {
  size_t longest = code_page == CP_UTF8 ? 4 : 2;
  for (size_t n = 1; n <= longest && pos + n <= data.size(); ++n) {
    if (auto text = Decode(data.substr(pos, n), code_page)) return Piece{n, std::move(text), false};
  }
  return Piece{1, std::nullopt, IsCutOff(data.substr(pos), code_page)};
}

// Decoding that skips every byte which begins no character; a character cut
// off at the end still fails, as it is none to skip.
std::optional<std::u16string> DecodeSkipping(std::string_view data, UINT code_page) {
  if (auto whole = Decode(data, code_page)) return whole;
  std::u16string out;
  for (size_t pos = 0; pos < data.size();) {
    Piece piece = NextPiece(data, pos, code_page);
    if (piece.text) {
      out += *piece.text;
    } else if (piece.cut_off) {
      return std::nullopt;
    }
    pos += piece.length;
  }
  return out;
}

// Strict encoding: a character the code page cannot hold fails, and no
// character is replaced by a look-alike ("best fit") unless `best_fit`.
std::optional<Bytes> Encode(std::u16string_view text, UINT code_page, bool best_fit = false) {
  if (IsAscii(text)) return Bytes(text.begin(), text.end());
  if (text.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  const wchar_t* in = reinterpret_cast<const wchar_t*>(text.data());
  int size = static_cast<int>(text.size());
  DWORD flags = code_page == CP_UTF8 ? WC_ERR_INVALID_CHARS : best_fit ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* used_default_out = code_page == CP_UTF8 ? nullptr : &used_default;
  std::optional<Bytes> out =
      ConvertInOnePass<Bytes>(text.size() * MostBytesPerUnit(code_page), [&](char* to, int room) {
        return WideCharToMultiByte(code_page, flags, in, size, to, room, nullptr, used_default_out);
      });
  if (used_default) return std::nullopt;
  return out;
}

// Length in UTF-16 units of the character at `pos`: 2 for a surrogate pair.
size_t CharacterUnits(std::u16string_view text, size_t pos) {
  bool pair = pos + 1 < text.size() && text[pos] >= 0xD800 && text[pos] <= 0xDBFF && text[pos + 1] >= 0xDC00 &&
              text[pos + 1] <= 0xDFFF;
  return pair ? 2 : 1;
}

// Encodes character by character, writing `replacement` (or, with `best_fit`,
// the code page's look-alike first) for each one that the code page cannot
// hold. Only taken once a strict pass has failed.
Bytes EncodeReplacing(std::u16string_view text, UINT code_page, std::string_view replacement, bool best_fit = false) {
  if (auto whole = Encode(text, code_page)) return *whole;
  Bytes out;
  for (size_t pos = 0; pos < text.size();) {
    size_t units = CharacterUnits(text, pos);
    std::u16string_view one = text.substr(pos, units);
    std::optional<Bytes> encoded = Encode(one, code_page);
    if (!encoded && best_fit) encoded = Encode(one, code_page, true);
    out += encoded ? *encoded : Bytes(replacement);
    pos += units;
  }
  return out;
}

}  // namespace

Bytes ConvertEncoding(std::string_view data, const Text& from, const Text& to, bool* ok) {
  if (ok) *ok = false;
  std::optional<UINT> source = CodePageOf(from);
  std::optional<Target> target = TargetOf(to);
  if (!source || !target) return {};
  std::optional<std::u16string> text =
      target->unmappable == Unmappable::kSkip ? DecodeSkipping(data, *source) : Decode(data, *source);
  if (!text) return {};
  Bytes out;
  switch (target->unmappable) {
    case Unmappable::kFail: {
      std::optional<Bytes> strict = Encode(*text, target->code_page);
      if (!strict) return {};
      out = std::move(*strict);
      break;
    }
    case Unmappable::kSkip:
      out = EncodeReplacing(*text, target->code_page, "");
      break;
    case Unmappable::kApproximate:
      out = EncodeReplacing(*text, target->code_page, "?", true);
      break;
  }
  if (ok) *ok = true;
  return out;
}

Bytes ConvertUtf8Replacing(std::string_view data, const Text& to, char replacement) {
  std::optional<UINT> target = CodePageOf(to);
  if (!target) return {};
  std::optional<std::u16string> text = Decode(data, CP_UTF8);
  if (!text) return {};
  return EncodeReplacing(*text, *target, std::string_view(&replacement, 1));
}

std::u16string Utf8ToUtf16ThroughGbk(std::string_view utf8) {
  return GbkToUtf16(BytesToText(ConvertUtf8Replacing(utf8, "GBK", '?')));
}

std::u16string GbkToUtf16(std::string_view gbk) {
  if (auto whole = Decode(gbk, kGbkCodePage)) return *whole;
  std::u16string out;
  for (size_t pos = 0; pos < gbk.size();) {
    Piece piece = NextPiece(gbk, pos, kGbkCodePage);
    out += piece.text ? *piece.text : std::u16string(1, kReplacementCharacter);
    pos += piece.length;
  }
  return out;
}

Text Utf16ToGbk(std::u16string_view utf16) {
  utf16 = utf16.substr(0, utf16.find(u'\0'));
  // The system's own replacement: "?" for every UTF-16 unit GBK cannot hold.
  if (utf16.size() > static_cast<size_t>(INT_MAX)) return {};
  if (IsAscii(utf16)) return Text(utf16.begin(), utf16.end());
  const wchar_t* in = reinterpret_cast<const wchar_t*>(utf16.data());
  int size = static_cast<int>(utf16.size());
  std::optional<Text> out =
      ConvertInOnePass<Text>(utf16.size() * MostBytesPerUnit(kGbkCodePage), [&](char* to, int room) {
        return WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, in, size, to, room, "?", nullptr);
      });
  return out ? std::move(*out) : Text();
}

std::string GbkToUtf8(std::string_view gbk) { return EncodeReplacing(GbkToUtf16(gbk), CP_UTF8, "\xEF\xBF\xBD"); }

Text Utf8ToGbk(std::string_view utf8) {
  utf8 = utf8.substr(0, utf8.find('\0'));
  if (auto text = Decode(utf8, CP_UTF8)) return EncodeReplacing(*text, kGbkCodePage, "?");
  // Malformed UTF-8: each byte that begins no character becomes "?".
  Text out;
  for (size_t pos = 0; pos < utf8.size();) {
    Piece piece = NextPiece(utf8, pos, CP_UTF8);
    out += piece.text ? EncodeReplacing(*piece.text, kGbkCodePage, "?") : Text("?");
    pos += piece.length;
  }
  return out;
}
