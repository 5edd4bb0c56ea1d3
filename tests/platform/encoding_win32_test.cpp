// Encoding conversion over the system's code pages: the names it knows, and
// the same strictness as iconv's for what the program converts.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "platform/encoding.h"

namespace {

TEST(ConvertEncodingWin32, KnowsTheProgramsNamesInAnyCase) {
  struct Case {
    const char* from;
    const char* to;
    bool known;
  } cases[] = {
      {"UTF-8", "GBK", true},          {"utf-8", "gbk", true},           {"utf8", "CP936", true},
      {"GBK", "UTF-8", true},          {"cp936", "Utf-8", true},         {"UTF-8", "UTF-16LE", false},
      {"UTF-8", "latin1", false},      {"BIG5", "UTF-8", false},         {"", "GBK", false},
      {"UTF-8", "gbk//ignore", true},  {"UTF-8", "GBK//TRANSLIT", true}, {"UTF-8", "GBK//NOSUCH", false},
      {"UTF-8//IGNORE", "GBK", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    bool ok = !c.known;
    EXPECT_EQ(ConvertEncoding("abc", c.from, c.to, &ok), c.known ? "abc" : "");
    EXPECT_EQ(ok, c.known);
  }
}

TEST(ConvertEncodingWin32, MalformedUtf8AndUnrepresentableCharactersFail) {
  struct Case {
    const char* name;
    std::string utf8;
  } cases[] = {
      {"overlong slash", "a\xC0\xAF"},          {"encoded surrogate", "a\xED\xA0\x80"},
      {"beyond U+10FFFF", "a\xF4\x90\x80\x80"}, {"lone continuation byte", "a\x80"},
      {"cut after the lead byte", "a\xE6"},     {"character outside GBK (Hangul)", "a\xED\x95\x9C"},
      {"emoji", "a\xF0\x9F\x93\x88"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool ok = true;
    EXPECT_EQ(ConvertEncoding(c.utf8, "UTF-8", "GBK", &ok), "");
    EXPECT_FALSE(ok);
  }
  // GBK to UTF-8: a lead byte without its trail byte, and a byte no character starts with.
  EXPECT_EQ(ConvertEncoding("a\xD5", "GBK", "UTF-8"), "");
  EXPECT_EQ(ConvertEncoding("a\xFF", "GBK", "UTF-8"), "");
  EXPECT_EQ(ConvertEncoding("\xD5\xC7\xCD\xA3", "GBK", "UTF-8"), "\xE6\xB6\xA8\xE5\x81\x9C");
}

TEST(ConvertEncodingWin32, TransliterationUsesTheSystemsLookAlikes) {
  // a-umlaut is not in GBK: the code page's look-alike "a" where it has one
  // (Wine's has none), else "?"; the strict form fails and the skipping one
  // drops it.
  Bytes approximated = ConvertEncoding("\xC3\xA4x", "UTF-8", "GBK//TRANSLIT");
  EXPECT_TRUE(approximated == "ax" || approximated == "?x") << approximated;
  EXPECT_EQ(ConvertEncoding("\xC3\xA4x", "UTF-8", "GBK"), "");
  EXPECT_EQ(ConvertEncoding("\xC3\xA4x", "UTF-8", "GBK//IGNORE"), "x");
}

TEST(ConvertEncodingWin32, TheLenientFormsReplaceWithoutGuessing) {
  // No look-alike: a-umlaut is not in GBK and becomes "?", not "a".
  EXPECT_EQ(ConvertUtf8Replacing("\xC3\xA4x", "GBK"), "?x");
  EXPECT_EQ(Utf8ToGbk("\xC3\xA4x"), "?x");
  EXPECT_EQ(Utf8ToGbk("a\xFF"
                      "b"),
            "a?b");  // malformed UTF-8, byte by byte
  EXPECT_EQ(GbkToUtf8("a\xD5"), "a\xEF\xBF\xBD");
  EXPECT_EQ(ConvertUtf8Replacing("ok", "NO-SUCH"), "");
}

// A short result is made on the stack, a long one in a buffer cut to its
// size, and ASCII without the system's calls: every length and mix of ASCII
// and Chinese gives the same bytes. 涨 is E6 B6 A8 in UTF-8, D5 C7 in GBK, U+6DA8.
TEST(ConvertEncodingWin32, TextsOfEveryLengthAndMixConvertAlike) {
  struct Unit {
    const char* name;
    std::string utf8, gbk;
    std::u16string utf16;
  } units[] = {
      {"ASCII", "a", "a", u"a"},
      {"Chinese", "\xE6\xB6\xA8", "\xD5\xC7", u"\u6DA8"},
      {"both", "a\xE6\xB6\xA8", "a\xD5\xC7", u"a\u6DA8"},
  };
  auto repeated = [](const auto& unit, int n) {
    std::decay_t<decltype(unit)> text;
    for (int i = 0; i < n; ++i) text += unit;
    return text;
  };
  std::vector<int> lengths;
  for (int n = 0; n <= 300; ++n) lengths.push_back(n);
  lengths.insert(lengths.end(), {5000, 100000});
  for (const Unit& unit : units) {
    for (int n : lengths) {
      SCOPED_TRACE(std::string(unit.name) + " x " + std::to_string(n));
      const std::string utf8 = repeated(unit.utf8, n), gbk = repeated(unit.gbk, n);
      const std::u16string utf16 = repeated(unit.utf16, n);
      bool ok = false;
      EXPECT_EQ(ConvertEncoding(utf8, "UTF-8", "GBK", &ok), gbk);
      EXPECT_TRUE(ok);
      EXPECT_EQ(ConvertEncoding(gbk, "GBK", "UTF-8"), utf8);
      EXPECT_EQ(ConvertUtf8Replacing(utf8, "GBK"), gbk);
      EXPECT_EQ(GbkToUtf16(gbk), utf16);
      EXPECT_EQ(Utf16ToGbk(utf16), gbk);
      EXPECT_EQ(GbkToUtf8(gbk), utf8);
      EXPECT_EQ(Utf8ToGbk(utf8), gbk);
      // One malformed byte at the end still fails the strict forms, and is
      // replaced by the lenient ones.
      EXPECT_EQ(ConvertEncoding(utf8 + "\xFF", "UTF-8", "GBK"), "");
      EXPECT_EQ(ConvertEncoding(gbk + "\xFF", "GBK", "UTF-8"), "");
      EXPECT_EQ(GbkToUtf16(gbk + "\xFF"), utf16 + u"\uFFFD");
      EXPECT_EQ(Utf8ToGbk(utf8 + "\xFF"), gbk + "?");
    }
  }
}

}  // namespace
