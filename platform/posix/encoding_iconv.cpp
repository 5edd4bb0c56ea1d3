// ConvertEncoding and the GBK helpers (platform/encoding.h) over the C library's iconv.
#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/encoding.h"

namespace {

constexpr int kMaxConversionCalls = 12;
constexpr int kUnlimitedCalls = 0;

class Converter {
 public:
  Converter(const char* from, const char* to) : handle_(iconv_open(to, from)) {}
  ~Converter() {
    if (valid()) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return handle_; }
  void Reset() { iconv(handle_, nullptr, nullptr, nullptr, nullptr); }

 private:
  iconv_t handle_;
};

// How many bytes at the start of the input the converter is handed in one call.
using PieceLength = size_t (*)(std::string_view rest);

// One buffer on its way through a converter: the input not yet taken and the
// output so far, which grows by `input size / 2 + 128` bytes whenever it fills.
class Conversion {
 public:
  // The output starts at the input's size; `max_calls` bounds the calls of
  // the converter over the whole conversion, or is kUnlimitedCalls; the
  // converter gets the input `piece_length` at a time, or all at once.
  Conversion(Converter& converter, std::string_view data, int max_calls, PieceLength piece_length = nullptr)
      : converter_(converter),
        in_(const_cast<char*>(data.data())),
        in_left_(data.size()),
        growth_(data.size() / 2 + 128),
        max_calls_(max_calls),
        piece_length_(piece_length),
        out_(data.size(), '\0') {}

  // Converts until the input is used up (0) or the converter stops at input
  // it will not take (EILSEQ, EINVAL), with the rest starting there; E2BIG
  // when the output is still full after the last call allowed.
  int Run() {
    for (;;) {
      char* dst = out_.data() + produced_;
      size_t dst_left = out_.size() - produced_;
      const size_t piece = piece_length_ ? piece_length_(rest()) : in_left_;
      size_t piece_left = piece;
      size_t rc = iconv(converter_.get(), &in_, &piece_left, &dst, &dst_left);
      in_left_ -= piece - piece_left;
      produced_ = out_.size() - dst_left;
      ++calls_;
      if (rc != static_cast<size_t>(-1)) {
        if (in_left_ == 0) return 0;
        continue;
      }
      if (errno != E2BIG) return errno;
      if (max_calls_ != kUnlimitedCalls && calls_ >= max_calls_) return E2BIG;
      out_.resize(out_.size() + growth_);
    }
  }

  std::string_view rest() const { return {in_, in_left_}; }

  // Writes `replacement` for the next `count` bytes of input, which it skips.
  void Replace(size_t count, std::string_view replacement) {
    if (out_.size() - produced_ < replacement.size()) out_.resize(produced_ + replacement.size() + growth_);
    out_.replace(produced_, replacement.size(), replacement);
    produced_ += replacement.size();
    in_ += count;
    in_left_ -= count;
    converter_.Reset();
  }

  // Ends a stateful target's output in its initial shift state; the bytes
  // produced, or nothing with false when that fails.
  bool Finish(Bytes* result) {
    for (;;) {
      char* dst = out_.data() + produced_;
      size_t dst_left = out_.size() - produced_;
      size_t rc = iconv(converter_.get(), nullptr, nullptr, &dst, &dst_left);
      produced_ = out_.size() - dst_left;
      if (rc != static_cast<size_t>(-1)) break;
      if (errno != E2BIG) return false;
      out_.resize(out_.size() + 16);
    }
    out_.resize(produced_);
    *result = std::move(out_);
    return true;
  }

 private:
  Converter& converter_;
  char* in_;
  size_t in_left_;
  size_t growth_;
  int max_calls_;
  PieceLength piece_length_;
  int calls_ = 0;
  size_t produced_ = 0;
  Bytes out_;
};

// The code point of the well-formed UTF-8 character at the start of `s` and
// its length in bytes, or a length of 0.
std::pair<uint32_t, size_t> DecodeUtf8Char(std::string_view s) {
  if (s.empty()) return {0, 0};
  auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = b(0);
  size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || len > s.size()) return {0, 0};
  for (size_t i = 1; i < len; ++i) {
    if ((b(i) & 0xC0) != 0x80) return {0, 0};
  }
  uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
  for (size_t i = 1; i < len; ++i) cp = (cp << 6) | (b(i) & 0x3F);
  static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
  return {cp, len};
}

// Length of the well-formed UTF-8 character at the start of `s`, or 0.
size_t Utf8CharLength(std::string_view s) { return DecodeUtf8Char(s).second; }

// UTF-8 is handed to the converter half a kilobyte at a time, each piece
// ending before a character: where the C library stops at a character the
// target cannot hold, it converts what it was handed again to find the place,
// so that with the whole input at once every stop would cost as much as
// converting tens of kilobytes, and a reply of emoji would take minutes.
size_t Utf8Piece(std::string_view rest) {
  constexpr size_t kPiece = 512;
  if (rest.size() <= kPiece) return rest.size();
  size_t end = kPiece;
  // Back to the first byte of a character (at most three continuation bytes).
  for (int back = 0; back < 3 && (static_cast<unsigned char>(rest[end]) & 0xC0) == 0x80; ++back) --end;
  return end;
}

// How many bytes at the start of the input the converter stopped at get one
// replacement; 0 makes the conversion fail.
using ReplacedLength = size_t (*)(std::string_view rest);

// Converts all of `data`, writing `replacement` wherever the converter stops.
bool ConvertReplacing(Converter& converter, std::string_view data, std::string_view replacement,
                      ReplacedLength replaced_length, Bytes* result, PieceLength piece_length = nullptr) {
  Conversion conversion(converter, data, kUnlimitedCalls, piece_length);
  for (;;) {
    int stop = conversion.Run();
    if (stop == 0) return conversion.Finish(result);
    size_t count = stop == EILSEQ || stop == EINVAL ? replaced_length(conversion.rest()) : 0;
    if (count == 0 || count > conversion.rest().size()) return false;
    conversion.Replace(count, replacement);
  }
}

// A target named with "//IGNORE" skips what it cannot convert and then
// reports EILSEQ at the end of the input, which is not a failure.
bool SkipsUnconvertible(const Text& to) {
  Text upper = to;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  return upper.find("//IGNORE") != Text::npos;
}

// Internal conversions run on every script call and every paint, so their
// converters are kept per thread instead of being opened each time.
Converter& CachedConverter(const char* from, const char* to) {
  thread_local std::map<std::pair<std::string, std::string>, Converter> cache;
  auto key = std::make_pair(std::string(from), std::string(to));
  auto it = cache.find(key);
  if (it == cache.end()) {
    it = cache.emplace(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple(from, to)).first;
  }
  it->second.Reset();
  return it->second;
}

// The toolkit conversions never fail: every character or unit the converter
// stops at becomes `replacement`.
Bytes ConvertLenient(std::string_view data, const char* from, const char* to, std::string_view replacement,
                     ReplacedLength replaced_length) {
  Converter& converter = CachedConverter(from, to);
  Bytes out;
  if (!converter.valid() || data.empty()) return out;
  ConvertReplacing(converter, data, replacement, replaced_length, &out);
  return out;
}

size_t OneByte(std::string_view) { return 1; }
size_t OneUtf16Unit(std::string_view) { return 2; }
size_t Utf8CharOrByte(std::string_view rest) { return std::max<size_t>(1, Utf8CharLength(rest)); }

}  // namespace

Bytes ConvertEncoding(std::string_view data, const Text& from, const Text& to, bool* ok) {
  if (ok) *ok = false;
  Converter converter(from.c_str(), to.c_str());
  if (!converter.valid()) return {};
  Bytes out;
  if (!data.empty()) {
    Conversion conversion(converter, data, kMaxConversionCalls);
    int stop = conversion.Run();
    if (stop == EILSEQ && conversion.rest().empty() && SkipsUnconvertible(to)) stop = 0;
    if (stop != 0 || !conversion.Finish(&out)) return {};
  }
  if (ok) *ok = true;
  return out;
}

namespace {

// The length of the ASCII bytes that `text` starts with, looked at eight at a time.
size_t AsciiPrefixLength(std::string_view text) {
  constexpr uint64_t kHighBits = 0x8080808080808080;
  size_t n = 0;
  for (uint64_t word = 0; n + sizeof word <= text.size(); n += sizeof word) {
    std::memcpy(&word, text.data() + n, sizeof word);
    if (word & kHighBits) break;
  }
  while (n < text.size() && static_cast<unsigned char>(text[n]) < 0x80) ++n;
  return n;
}

// GBK keeps ASCII as it is, and most texts crossing into the script engine and
// back (member names, paths, numbers) are ASCII: they skip the converter.
bool IsAscii(std::string_view text) { return AsciiPrefixLength(text) == text.size(); }

bool IsAscii(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

}  // namespace

namespace {

void AppendGbkAsUtf16(std::string_view gbk, std::u16string* out) {
  static const char kReplacement[] = {'\xFD', '\xFF'};
  Bytes raw = ConvertLenient(gbk, "GBK", "UTF-16LE", std::string_view(kReplacement, 2), &OneByte);
  for (size_t i = 0; i + 1 < raw.size(); i += 2) {
    out->push_back(
        static_cast<char16_t>(static_cast<unsigned char>(raw[i]) | (static_cast<unsigned char>(raw[i + 1]) << 8)));
  }
}

// The converter's UTF-16 unit for each two-byte GBK character and its GBK
// character for each such unit, read from it once in a pass each way; 0 for
// a pair or unit it does not convert as one character. GBK is stateless, so
// a text of such characters and ASCII converts as its characters one by one.
class GbkCodeTable {
 public:
  GbkCodeTable() : units_(kLeads * kTrails, 0), codes_(0x10000, 0) {
    // Each pair with every trail byte GBK has, followed by a space, which is
    // no such byte: each pair's output ends at the next space.
    std::string pairs;
    pairs.reserve(units_.size() * 3);
    for (int lead = kFirstLead; lead < kFirstLead + kLeads; ++lead) {
      for (int trail = kFirstTrail; trail < kFirstTrail + kTrails; ++trail) {
        pairs.push_back(static_cast<char>(lead));
        pairs.push_back(static_cast<char>(trail));
        pairs.push_back(' ');
      }
    }
    std::u16string units;
    AppendGbkAsUtf16(pairs, &units);
    size_t pair = 0;
    size_t start = 0;
    for (size_t i = 0; i < units.size() && pair < units_.size(); ++i) {
      if (units[i] != u' ') continue;
      // A pair that is one character gives one unit; any other gives two or
      // more (replacements, or the trail byte's own character).
      if (i - start == 1 && units[start] != u'\uFFFD' && units[start] >= 0x80) units_[pair] = units[start];
      ++pair;
      start = i + 1;
    }
    if (pair != units_.size()) std::fill(units_.begin(), units_.end(), u'\0');
    ReadCodes();
  }

  char16_t Unit(unsigned char lead, unsigned char trail) const {
    if (lead < kFirstLead || lead >= kFirstLead + kLeads || trail < kFirstTrail || trail >= kFirstTrail + kTrails) {
      return u'\0';
    }
    return units_[(lead - kFirstLead) * kTrails + (trail - kFirstTrail)];
  }
  // The character's two bytes, lead byte first, for a unit of 0x80 or more.
  uint16_t Code(char16_t unit) const { return codes_[unit]; }

 private:
  // Each unit that exactly one pair decodes to, kept where the converter
  // encodes it as that pair.
  void ReadCodes() {
    constexpr uint16_t kTwoPairs = 0xFFFF;
    for (size_t pair = 0; pair < units_.size(); ++pair) {
      if (units_[pair] == u'\0') continue;
      uint16_t& code = codes_[units_[pair]];
      code = code == 0 ? static_cast<uint16_t>(((kFirstLead + pair / kTrails) << 8) | (kFirstTrail + pair % kTrails))
                       : kTwoPairs;
    }
    // Each unit followed by a space, in UTF-16LE.
    std::string spaced;
    std::vector<char16_t> candidates;
    for (size_t unit = 0x80; unit < codes_.size(); ++unit) {
      if (codes_[unit] == 0) continue;
      if (codes_[unit] == kTwoPairs) {
        codes_[unit] = 0;
        continue;
      }
      candidates.push_back(static_cast<char16_t>(unit));
      spaced += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8), ' ', '\0'};
    }
    const Bytes encoded = ConvertLenient(spaced, "UTF-16LE", "GBK", "?", &OneUtf16Unit);
    size_t next = 0;
    size_t start = 0;
    for (size_t i = 0; i < encoded.size() && next < candidates.size(); ++i) {
      if (encoded[i] != ' ') continue;
      uint16_t& code = codes_[candidates[next++]];
      const bool same = i - start == 2 && static_cast<unsigned char>(encoded[start]) == code >> 8 &&
                        static_cast<unsigned char>(encoded[start + 1]) == (code & 0xFF);
      if (!same) code = 0;
      start = i + 1;
    }
    if (next != candidates.size()) std::fill(codes_.begin(), codes_.end(), uint16_t{0});
  }

  static constexpr int kFirstLead = 0x81;
  static constexpr int kLeads = 0xFF - kFirstLead;
  static constexpr int kFirstTrail = 0x40;
  static constexpr int kTrails = 0xFF - kFirstTrail;
  std::u16string units_;
  std::vector<uint16_t> codes_;
};

// Texts of this length and more convert through the code table: below it, the
// converter's own pass costs less than the table's making on first use.
constexpr size_t kCodeTableLength = 16 * 1024;

std::atomic<const GbkCodeTable*> made_gbk_table{nullptr};

const GbkCodeTable& GbkTable() {
  static const GbkCodeTable table;
  made_gbk_table.store(&table, std::memory_order_release);
  return table;
}

// The table once a long text has made it: short texts alone, as a start-up
// converts, never pay for its making.
const GbkCodeTable* MadeGbkTable() { return made_gbk_table.load(std::memory_order_acquire); }

// `gbk` decoded through the table, or nullopt when it holds a byte that is
// neither ASCII nor the lead of a pair the table knows.
std::optional<std::u16string> GbkToUtf16ByTable(std::string_view gbk) {
  const GbkCodeTable& table = GbkTable();
  std::u16string out;
  out.resize(gbk.size());
  size_t n = 0;
  for (size_t i = 0; i < gbk.size(); ++i) {
    // Most of a reply is ASCII, widened a stretch at a time.
    const size_t ascii = AsciiPrefixLength(gbk.substr(i));
    for (size_t k = 0; k < ascii; ++k) out[n + k] = static_cast<unsigned char>(gbk[i + k]);
    n += ascii;
    i += ascii;
    if (i == gbk.size()) break;
    const auto c = static_cast<unsigned char>(gbk[i]);
    const char16_t unit = i + 1 < gbk.size() ? table.Unit(c, static_cast<unsigned char>(gbk[i + 1])) : u'\0';
    if (unit == u'\0') return std::nullopt;
    out[n++] = unit;
    ++i;
  }
  out.resize(n);
  return out;
}

// Writes the GBK character of `unit` from the table at `*out` and moves past
// it; false when the table has none. At most two bytes.
bool PutGbkOf(const GbkCodeTable& table, uint32_t unit, char** out) {
  if (unit < 0x80) {
    *(*out)++ = static_cast<char>(unit);
    return true;
  }
  const uint16_t code = unit < 0x10000 ? table.Code(static_cast<char16_t>(unit)) : 0;
  if (code == 0) return false;
  *(*out)++ = static_cast<char>(code >> 8);
  *(*out)++ = static_cast<char>(code & 0xFF);
  return true;
}

// `utf16` encoded through the table, or nullopt when a unit is not in it.
std::optional<Text> Utf16ToGbkByTable(const GbkCodeTable& table, std::u16string_view utf16) {
  Text out(utf16.size() * 2, '\0');
  char* end = out.data();
  for (char16_t unit : utf16) {
    if (!PutGbkOf(table, unit, &end)) return std::nullopt;
  }
  out.resize(static_cast<size_t>(end - out.data()));
  return out;
}

// Well-formed UTF-8 `utf8` encoded through the table, or nullopt when it is
// not well-formed or a character is not in the table. A character of two or
// more bytes becomes two, so the GBK text is never longer.
std::optional<Text> Utf8ToGbkByTable(const GbkCodeTable& table, std::string_view utf8) {
  Text out(utf8.size(), '\0');
  char* end = out.data();
  for (size_t i = 0; i < utf8.size();) {
    // Most of a reply is ASCII, copied a stretch at a time.
    const size_t ascii = AsciiPrefixLength(utf8.substr(i));
    std::memcpy(end, utf8.data() + i, ascii);
    end += ascii;
    i += ascii;
    if (i == utf8.size()) break;
    const auto [c, length] = DecodeUtf8Char(utf8.substr(i));
    if (length == 0) return std::nullopt;
    if (!PutGbkOf(table, c, &end)) return std::nullopt;
    i += length;
  }
  out.resize(static_cast<size_t>(end - out.data()));
  return out;
}

// Well-formed UTF-8 `utf8` decoded as its GBK text would decode, when it
// holds only ASCII and characters the table holds: each of them comes back
// as itself. Nullopt when it is not well-formed, holds a zero byte, or any
// other character (one GBK cannot hold among them), which the converter decides.
std::optional<std::u16string> Utf8ThroughGbkByTable(const GbkCodeTable& table, std::string_view utf8) {
  if (utf8.find('\0') != std::string_view::npos) return std::nullopt;
  std::u16string out(utf8.size(), u'\0');
  size_t n = 0;
  for (size_t i = 0; i < utf8.size();) {
    // Most of a reply is ASCII, widened a stretch at a time.
    const size_t ascii = AsciiPrefixLength(utf8.substr(i));
    const auto* from = reinterpret_cast<const unsigned char*>(utf8.data() + i);
    std::copy(from, from + ascii, out.data() + n);
    n += ascii;
    i += ascii;
    if (i == utf8.size()) break;
    const auto [c, length] = DecodeUtf8Char(utf8.substr(i));
    if (length == 0) return std::nullopt;
    if (c >= 0x10000 || table.Code(static_cast<char16_t>(c)) == 0) return std::nullopt;
    out[n++] = static_cast<char16_t>(c);
    i += length;
  }
  out.resize(n);
  return out;
}

}  // namespace

std::u16string GbkToUtf16(std::string_view gbk) {
  if (IsAscii(gbk)) return std::u16string(gbk.begin(), gbk.end());
  if (gbk.size() >= kCodeTableLength) {
    if (std::optional<std::u16string> decoded = GbkToUtf16ByTable(gbk)) return std::move(*decoded);
  }
  // A long text (a whole reply) is mostly ASCII: only the stretches around
  // other bytes go through the converter. A byte below 0x80 is never a lead
  // byte, so a character always starts right after one: each stretch runs
  // from a byte of 0x80 or more up to and including the next such byte below
  // 0x80, which may be the trail byte of the character before it.
  std::u16string out;
  out.reserve(gbk.size());
  size_t start = 0;
  while (start < gbk.size()) {
    if (static_cast<unsigned char>(gbk[start]) < 0x80) {
      out.push_back(static_cast<char16_t>(gbk[start++]));
      continue;
    }
    size_t end = start + 1;
    while (end < gbk.size() && static_cast<unsigned char>(gbk[end]) >= 0x80) ++end;
    end = std::min(end + 1, gbk.size());
    AppendGbkAsUtf16(gbk.substr(start, end - start), &out);
    start = end;
  }
  return out;
}

Text Utf16ToGbk(std::u16string_view utf16) {
  utf16 = utf16.substr(0, utf16.find(u'\0'));
  if (IsAscii(utf16)) return Text(utf16.begin(), utf16.end());
  if (const GbkCodeTable* table = MadeGbkTable()) {
    if (std::optional<Text> encoded = Utf16ToGbkByTable(*table, utf16)) return std::move(*encoded);
  }
  std::string raw(utf16.size() * 2, '\0');
  for (size_t i = 0; i < utf16.size(); ++i) {
    raw[2 * i] = static_cast<char>(utf16[i] & 0xFF);
    raw[2 * i + 1] = static_cast<char>(utf16[i] >> 8);
  }
  return ConvertLenient(raw, "UTF-16LE", "GBK", "?", &OneUtf16Unit);
}

std::string GbkToUtf8(std::string_view gbk) { return ConvertLenient(gbk, "GBK", "UTF-8", "\xEF\xBF\xBD", &OneByte); }

Text Utf8ToGbk(std::string_view utf8) {
  return ConvertLenient(utf8.substr(0, utf8.find('\0')), "UTF-8", "GBK", "?", &Utf8CharOrByte);
}

Bytes ConvertUtf8Replacing(std::string_view data, const Text& to, char replacement) {
  // A whole reply converts through the code table.
  if (to == "GBK" && data.size() >= kCodeTableLength) {
    if (std::optional<Text> encoded = Utf8ToGbkByTable(GbkTable(), data)) return std::move(*encoded);
  }
  Converter converter("UTF-8", to.c_str());
  Bytes out;
  if (!converter.valid() || data.empty()) return out;
  if (!ConvertReplacing(converter, data, std::string_view(&replacement, 1), &Utf8CharLength, &out, &Utf8Piece)) {
    return {};
  }
  return out;
}

std::u16string Utf8ToUtf16ThroughGbk(std::string_view utf8) {
  if (utf8.size() >= kCodeTableLength) {
    if (std::optional<std::u16string> decoded = Utf8ThroughGbkByTable(GbkTable(), utf8)) return std::move(*decoded);
  }
  return GbkToUtf16(BytesToText(ConvertUtf8Replacing(utf8, "GBK", '?')));
}
