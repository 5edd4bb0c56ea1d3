// ConvertEncoding over iconv: targets and suffixes that only iconv knows, and
// the GBK decoder, which hands the converter only the stretches of a text that
// are not plain ASCII: for any bytes whatever, it must give exactly what one
// pass of the system's converter over the whole text gives.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <random>
#include <string>

#include "platform/encoding.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

// The whole text through one converter, each byte it stops at read as U+FFFD.
std::u16string WholeTextDecoded(std::string_view gbk) {
  iconv_t cd = iconv_open("UTF-16LE", "GBK");
  std::u16string out;
  char* in = const_cast<char*>(gbk.data());
  size_t in_left = gbk.size();
  while (in_left > 0) {
    char buffer[256];
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    size_t rc = iconv(cd, &in, &in_left, &dst, &dst_left);
    for (char* p = buffer; p + 1 < dst; p += 2) {
      out.push_back(static_cast<char16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8));
    }
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      out.push_back(u'\uFFFD');
      ++in;
      --in_left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

TEST(GbkToUtf16, EqualsOnePassOverTheWholeText) {
  std::vector<std::string> texts = {
      "\xFE\xA1\x41",  // a bad pair whose second byte leads a pair with the ASCII after it
      "\x81\x30\x81\x81z", "\x80\x41\xFF\x42", "\xD5\xC7\xCD\xA3\"", "\xA1\x40\xA1", "ab\xD5",
  };
  // Random texts weighted towards lead bytes, trail bytes in the ASCII range and the bytes no character starts with.
  std::mt19937 random(20261222);
  const unsigned char kBytes[] = {0x22, 0x30, 0x40, 0x41, 0x5C, 0x7E, 0x7F, 0x80,
                                  0x81, 0xA0, 0xA1, 0xB0, 0xD5, 0xFE, 0xFF};
  for (int t = 0; t < 2000; ++t) {
    std::string text(random() % 24, '\0');
    for (char& c : text) c = static_cast<char>(kBytes[random() % sizeof kBytes]);
    texts.push_back(text);
  }
  texts.push_back(Utf8ToGbk(ReadFileBytes(SourcePath("tools/pool_service/fixture/pool.json"))));
  for (const std::string& text : texts) {
    ASSERT_EQ(GbkToUtf16(text), WholeTextDecoded(text)) << testing::PrintToString(text);
  }
}

// A long text, as a whole reply is, decodes through a table of the
// converter's byte pairs while it holds only ASCII and pairs that are one
// character each; any other byte sends it through the converter.
TEST(GbkToUtf16, ALongTextEqualsOnePassOverIt) {
  std::string every_pair;
  std::string characters;  // each pair that alone is one character, then a quote
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (int trail = 0; trail <= 0xFF; ++trail) {
      const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
      every_pair += pair + "a";
      if (WholeTextDecoded(pair).size() == 1) characters += pair + "\"";
    }
  }
  std::vector<std::string> texts = {characters, every_pair, characters + "\x81", characters + "\xFF" + characters,
                                    characters + "\xA1\x40\xA1" + characters};
  std::mt19937 random(20270102);
  for (int t = 0; t < 20; ++t) {
    std::string text = characters;
    for (int bad = 0; bad < 3; ++bad) text.insert(random() % text.size(), 1, static_cast<char>(0x80 + random() % 128));
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    ASSERT_GT(text.size(), 32u * 1024);
    ASSERT_EQ(GbkToUtf16(text), WholeTextDecoded(text));
  }
}

// The text through one converter to GBK, each character it stops at written
// as "?": a UTF-16 unit, or a UTF-8 character of `utf8_length` bytes.
std::string WholeTextEncoded(std::string_view text, const char* from, size_t (*stopped_length)(std::string_view)) {
  iconv_t cd = iconv_open("GBK", from);
  std::string out;
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  while (in_left > 0) {
    char buffer[256];
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    size_t rc = iconv(cd, &in, &in_left, &dst, &dst_left);
    out.append(buffer, dst);
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      out.push_back('?');
      const size_t skipped = std::min(in_left, stopped_length(std::string_view(in, in_left)));
      in += skipped;
      in_left -= skipped;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

size_t OneUnit(std::string_view) { return 2; }

size_t Utf8Length(std::string_view rest) {
  const auto lead = static_cast<unsigned char>(rest[0]);
  return lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

std::string Utf16Le(std::u16string_view text) {
  std::string bytes;
  for (char16_t unit : text) bytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  return bytes;
}

void AppendUtf8(uint32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    *out += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
  } else if (c < 0x10000) {
    *out += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
             static_cast<char>(0x80 | (c & 0x3F))};
  } else {
    *out += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
             static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
  }
}

// Once a long text has been decoded, every unit converts to GBK through the
// table the decoding made, and long UTF-8 texts (a whole reply) go through
// it too: each must give what the converter gives.
TEST(Utf16ToGbk, EveryUnitEqualsTheConverterOnceALongTextWasDecoded) {
  GbkToUtf16(std::string(32 * 1024, 'a') + "\xD5\xC7");
  for (uint32_t unit = 1; unit <= 0xFFFF; ++unit) {
    const std::u16string text = {u'a', static_cast<char16_t>(unit), u'\x4E2D'};
    ASSERT_EQ(Utf16ToGbk(text), WholeTextEncoded(Utf16Le(text), "UTF-16LE", &OneUnit)) << unit;
  }
  const std::u16string pair = u"\x4E2D\xD83D\xDE00\x6587";  // a character beyond the first plane
  EXPECT_EQ(Utf16ToGbk(pair), WholeTextEncoded(Utf16Le(pair), "UTF-16LE", &OneUnit));
}

TEST(ConvertUtf8Replacing, ALongTextToGbkEqualsTheConverter) {
  std::string every_character;
  for (uint32_t c = 1; c < 0x10000; ++c) {
    if (c < 0xD800 || c > 0xDFFF) AppendUtf8(c, &every_character);
  }
  std::string chinese;
  for (uint32_t c = 0x4E00; c < 0x9FA5; ++c) AppendUtf8(c, &chinese);
  std::string beyond = chinese;
  AppendUtf8(0x1F600, &beyond);
  beyond += chinese;
  for (const std::string& text : {every_character, chinese, beyond}) {
    ASSERT_EQ(ConvertUtf8Replacing(text, "GBK"), WholeTextEncoded(text, "UTF-8", &Utf8Length));
  }
  // Malformed UTF-8 still fails as a whole.
  EXPECT_EQ(ConvertUtf8Replacing(chinese + "\xE4\xB8" + chinese, "GBK"), "");
}

// UTF-8 to GBK to UTF-16 in two passes of the converter, as the reply went
// before: each character GBK cannot hold a "?", the GBK text cut at its first
// zero byte, nothing for malformed UTF-8.
std::u16string TwoStepDecoded(std::string_view utf8) {
  // Malformed UTF-8 is what the converter refuses to read as Unicode.
  iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
  std::string wide(4 * utf8.size() + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* dst = wide.data();
  size_t dst_left = wide.size();
  const bool well_formed = iconv(cd, &in, &in_left, &dst, &dst_left) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (!well_formed) return u"";
  const std::string gbk = WholeTextEncoded(utf8, "UTF-8", &Utf8Length);
  return WholeTextDecoded(gbk.substr(0, gbk.find('\0')));
}

// A reply converted straight from UTF-8 to UTF-16 gives exactly what the
// two passes through GBK give: every scalar value in long texts, which take
// the one-pass way where they can, and the replies kept for the fuzzer and
// the sample day.
TEST(Utf8ToUtf16ThroughGbk, EveryCharacterEqualsTwoPassesOfTheConverter) {
  const std::string padding(16 * 1024, 'a');
  constexpr uint32_t kBatch = 256;
  for (uint32_t first = 1; first <= 0x10FFFF; first += kBatch) {
    std::string batch;
    for (uint32_t c = first; c < first + kBatch && c <= 0x10FFFF; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      AppendUtf8(c, &batch);
      batch += '"';
    }
    const std::string text = padding + batch;
    ASSERT_EQ(Utf8ToUtf16ThroughGbk(text), TwoStepDecoded(text)) << std::hex << first;
  }
  // Each character of the first plane alone after a long ASCII stretch, which
  // converts as it converts alone: a batch above takes the converter's way
  // as a whole when one of its characters is one GBK cannot hold.
  for (uint32_t c = 0x80; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string alone;
    AppendUtf8(c, &alone);
    alone += '"';
    ASSERT_EQ(Utf8ToUtf16ThroughGbk(padding + alone).substr(padding.size()), TwoStepDecoded(alone)) << std::hex << c;
  }
  std::string chinese;  // 18 KB of UTF-8 whose GBK text is 12 KB
  for (uint32_t c = 0x4E00; c < 0x4E00 + 6000; ++c) AppendUtf8(c, &chinese);
  std::vector<std::string> texts = {
      chinese,
      chinese + std::string("\0", 1) + chinese,     // a zero byte: the text ends before it
      chinese + std::string("\0", 1) + "\xE4\xB8",  // malformed after it: nothing
      chinese + "\xE4\xB8" + chinese,               // cut off inside
      chinese + "\xC0\x80" + chinese,               // too long a form
      chinese + "\xED\xA0\x80" + chinese,           // a surrogate
      chinese + "\xF4\x90\x80\x80" + chinese,       // beyond U+10FFFF
      chinese + "\xF0\x9F\x98\x80" + padding,       // an emoji
      ReadFileBytes(SourcePath("tools/pool_service/fixture/pool.json")),
  };
  for (const char* folder : {"fuzz/reply_seeds", "fuzz/regressions"}) {
    for (const auto& entry : std::filesystem::directory_iterator(SourcePath(folder))) {
      texts.push_back(ReadFileBytes(entry.path().string()));
    }
  }
  for (const std::string& text : texts) {
    ASSERT_EQ(Utf8ToUtf16ThroughGbk(text), TwoStepDecoded(text)) << text.size();
  }
}

TEST(ConvertEncoding, SkippingInAConversionWhoseOutputGrows) {
  std::string input = std::string(100000, 'a') + "\xF0\x9F\x9A\x80" + "b";
  bool ok = false;
  EXPECT_EQ(ConvertEncoding(input, "UTF-8", "UCS-2LE//IGNORE", &ok).size(), 2 * 100001u);
  EXPECT_TRUE(ok);
}

TEST(ConvertEncoding, GrowsTheOutputForLongerTargets) {
  std::string input(100000, 'a');
  input += "\xE6\xB6\xA8";
  Bytes utf32 = ConvertEncoding(input, "UTF-8", "UTF-32LE");
  ASSERT_EQ(utf32.size(), 4 * 100001u);
  EXPECT_EQ(utf32.substr(utf32.size() - 4), std::string("\xA8\x6D\0\0", 4));  // U+6DA8
  EXPECT_EQ(ConvertEncoding(input, "UTF-8", "UTF-16LE").size(), 2 * 100001u);
}

}  // namespace
