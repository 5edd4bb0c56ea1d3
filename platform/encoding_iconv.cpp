#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

#include "platform/encoding.h"

namespace {

constexpr int kMaxConversionCalls = 12;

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

// Length of the well-formed UTF-8 character at the start of `s`, or 0.
size_t Utf8CharLength(std::string_view s) {
  if (s.empty()) return 0;
  auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = b(0);
  size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || len > s.size()) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
  }
  uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
  for (size_t i = 1; i < len; ++i) cp = (cp << 6) | (b(i) & 0x3F);
  static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

enum class OnUnmappable { kFail, kReplaceUtf8Char, kReplaceUnit };

// Converts with one converter, growing the output by `data.size() / 2 + 128`
// whenever it fills, at most kMaxConversionCalls times.
bool Convert(Converter& conv, std::string_view data, OnUnmappable mode, std::string_view replacement, size_t unit,
             Bytes* out) {
  out->assign(data.size(), '\0');
  size_t produced = 0;
  char* in = const_cast<char*>(data.data());
  size_t in_left = data.size();
  int calls = 0;
  while (in_left > 0) {
    if (++calls > kMaxConversionCalls && mode == OnUnmappable::kFail) return false;
    char* dst = out->data() + produced;
    size_t dst_left = out->size() - produced;
    size_t rc = iconv(conv.get(), &in, &in_left, &dst, &dst_left);
    produced = out->size() - dst_left;
    if (rc != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out->resize(out->size() + data.size() / 2 + 128);
      continue;
    }
    if (errno != EILSEQ || mode == OnUnmappable::kFail) return false;
    size_t skip = unit;
    if (mode == OnUnmappable::kReplaceUtf8Char) {
      skip = Utf8CharLength(std::string_view(in, in_left));
      if (skip == 0) return false;  // malformed input, not an unmappable character
    }
    if (skip > in_left) return false;
    if (out->size() - produced < replacement.size()) out->resize(out->size() + data.size() / 2 + 128);
    out->replace(produced, replacement.size(), replacement);
    produced += replacement.size();
    in += skip;
    in_left -= skip;
    conv.Reset();
  }
  // Stateful targets end with a shift back to their initial state.
  for (;;) {
    char* dst = out->data() + produced;
    size_t dst_left = out->size() - produced;
    size_t rc = iconv(conv.get(), nullptr, nullptr, &dst, &dst_left);
    produced = out->size() - dst_left;
    if (rc != static_cast<size_t>(-1)) break;
    if (errno != E2BIG) return false;
    out->resize(out->size() + 16);
  }
  out->resize(produced);
  return true;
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

Bytes ConvertLenient(std::string_view data, const char* from, const char* to, std::string_view replacement,
                     size_t unit) {
  Converter& conv = CachedConverter(from, to);
  Bytes out;
  if (!conv.valid() || data.empty()) return out;
  OnUnmappable mode = std::string_view(from) == "UTF-8" ? OnUnmappable::kReplaceUtf8Char : OnUnmappable::kReplaceUnit;
  if (!Convert(conv, data, mode, replacement, unit, &out) && mode == OnUnmappable::kReplaceUtf8Char) {
    // Malformed UTF-8: replace byte by byte instead of giving up.
    Convert(conv, data, OnUnmappable::kReplaceUnit, replacement, 1, &out);
  }
  return out;
}

}  // namespace

Bytes ConvertEncoding(std::string_view data, const Text& from, const Text& to, bool* ok) {
  if (ok) *ok = false;
  Converter conv(from.c_str(), to.c_str());
  if (!conv.valid()) return {};
  Bytes out;
  if (!data.empty() && !Convert(conv, data, OnUnmappable::kFail, {}, 1, &out)) return {};
  if (ok) *ok = true;
  return out;
}

Bytes ConvertUtf8Replacing(std::string_view data, const Text& to, char replacement) {
  Converter conv("UTF-8", to.c_str());
  Bytes out;
  if (!conv.valid() || data.empty()) return out;
  if (!Convert(conv, data, OnUnmappable::kReplaceUtf8Char, std::string_view(&replacement, 1), 1, &out)) return {};
  return out;
}

Text BytesToText(std::string_view data) { return Text(data.substr(0, data.find('\0'))); }

namespace {

// GBK keeps ASCII as it is, and most texts crossing into the script engine and
// back (member names, paths, numbers) are ASCII: they skip the converter.
bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsAscii(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

}  // namespace

std::u16string GbkToUtf16(std::string_view gbk) {
  if (IsAscii(gbk)) return std::u16string(gbk.begin(), gbk.end());
  static const char kReplacement[] = {'\xFD', '\xFF'};
  Bytes raw = ConvertLenient(gbk, "GBK", "UTF-16LE", std::string_view(kReplacement, 2), 1);
  std::u16string out(raw.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(raw[2 * i]) |
                                   (static_cast<unsigned char>(raw[2 * i + 1]) << 8));
  }
  return out;
}

Text Utf16ToGbk(std::u16string_view utf16) {
  utf16 = utf16.substr(0, utf16.find(u'\0'));
  if (IsAscii(utf16)) return Text(utf16.begin(), utf16.end());
  std::string raw(utf16.size() * 2, '\0');
  for (size_t i = 0; i < utf16.size(); ++i) {
    raw[2 * i] = static_cast<char>(utf16[i] & 0xFF);
    raw[2 * i + 1] = static_cast<char>(utf16[i] >> 8);
  }
  return ConvertLenient(raw, "UTF-16LE", "GBK", "?", 2);
}

std::string GbkToUtf8(std::string_view gbk) { return ConvertLenient(gbk, "GBK", "UTF-8", "\xEF\xBF\xBD", 1); }

Text Utf8ToGbk(std::string_view utf8) {
  return ConvertLenient(utf8.substr(0, utf8.find('\0')), "UTF-8", "GBK", "?", 1);
}
