#include "platform/encoding.h"

#include <gtest/gtest.h>

#include "base/gbk_text.h"

namespace {

TEST(ConvertEncoding, StrictUtf8ToGbk) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
    bool ok;
  } cases[] = {
      {"ascii", "abc", "abc", true},
      {"two characters", "\xE6\xB6\xA8\xE5\x81\x9C", "\xD5\xC7\xCD\xA3", true},
      {"cut-off sequence", "ab\xE6\xB6", "", false},
      {"emoji among convertible text",
       "\xE6\xB6\xA8\xF0\x9F\x9A\x80"
       "abc",
       "", false},
      {"malformed byte",
       "a\xFF"
       "b",
       "", false},
      {"empty", "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool ok = !c.ok;
    EXPECT_EQ(ConvertEncoding(c.in, "UTF-8", "GBK", &ok), c.out);
    EXPECT_EQ(ok, c.ok);
  }
  bool ok = true;
  EXPECT_EQ(ConvertEncoding("abc", "UTF-8", "NO-SUCH-CODE", &ok), "");
  EXPECT_FALSE(ok);
  EXPECT_EQ(ConvertEncoding("abc", "utf-8", "gbk"), "abc");  // names ignore case
}

// "//IGNORE" skips what the target cannot hold (and, in glibc, malformed
// input) and gives the rest; "//TRANSLIT" writes an approximation. A sequence
// cut off at the end is still a failure: it is no character to skip.
TEST(ConvertEncoding, SuffixesOnTheTargetSkipOrTransliterate) {
  struct Case {
    const char* to;
    std::string in;
    std::string out;
    bool ok;
  } cases[] = {
      {"GBK//IGNORE",
       "\xE6\xB6\xA8\xF0\x9F\x9A\x80"
       "abc",
       "\xD5\xC7"
       "abc",
       true},
      {"gbk//ignore", "\xF0\x9F\x9A\x80\xE5\x81\x9C", "\xCD\xA3", true},
      {"GBK//IGNORE",
       "a\xFF"
       "b",
       "ab", true},
      {"GBK//IGNORE", "ab\xE6\xB6", "", false},
      {"GBK//IGNORE", "\xF0\x9F\x9A\x80", "", true},
      {"GBK//TRANSLIT",
       "\xE6\xB6\xA8\xF0\x9F\x9A\x80"
       "abc",
       "\xD5\xC7?abc", true},
      {"GBK",
       "\xE6\xB6\xA8\xF0\x9F\x9A\x80"
       "abc",
       "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.to) + " of " + testing::PrintToString(c.in));
    bool ok = !c.ok;
    EXPECT_EQ(ConvertEncoding(c.in, "UTF-8", c.to, &ok), c.out);
    EXPECT_EQ(ok, c.ok);
  }
}

TEST(ConvertEncoding, ReplacingOnlyUnrepresentableCharacters) {
  EXPECT_EQ(ConvertUtf8Replacing("\xE6\xB6\xA8\xF0\x9F\x9A\x80"
                                 "abc",
                                 "GBK"),
            "\xD5\xC7?abc");
  EXPECT_EQ(ConvertUtf8Replacing("ab\xE6\xB6", "GBK"), "");
  EXPECT_EQ(ConvertUtf8Replacing("a\xFF"
                                 "b",
                                 "GBK"),
            "");
}

// Long texts are converted a piece at a time: a character of each length,
// one GBK cannot hold among them, converts alike at every place, and a
// malformed one still fails the whole text wherever it stands.
TEST(ConvertEncoding, ReplacingGivesTheSameAtEveryPlaceOfALongText) {
  struct Case {
    const char* utf8;
    const char* gbk;
  } cases[] = {{"\xC3\xA9", "\xA8\xA6"}, {"\xE6\xB6\xA8", "\xD5\xC7"}, {"\xF0\x9F\x9A\x80", "?"}};
  for (const Case& c : cases) {
    for (size_t lead = 0; lead < 4; ++lead) {
      SCOPED_TRACE(testing::PrintToString(c.utf8) + " after " + std::to_string(lead));
      std::string text(lead, 'x'), expected(lead, 'x');
      for (int i = 0; i < 700; ++i) {
        text += std::string(c.utf8) + "a";
        expected += std::string(c.gbk) + "a";
      }
      EXPECT_EQ(ConvertUtf8Replacing(text, "GBK"), expected);
    }
  }
  for (size_t at : {500, 511, 512, 513, 1023, 1024, 1500}) {
    SCOPED_TRACE(at);
    const std::string text = std::string(at, 'a') + "\xE4\xB8" + std::string(2000 - at, 'a');
    EXPECT_EQ(ConvertUtf8Replacing(text, "GBK"), "");
  }
}

TEST(BytesToText, StopsAtTheFirstZeroByte) {
  EXPECT_EQ(BytesToText(std::string("ab\0cd", 5)), "ab");
  EXPECT_EQ(BytesToText(std::string("\0x", 2)), "");
  EXPECT_EQ(BytesToText(""), "");
  EXPECT_EQ(BytesToText("whole"), "whole");
}

TEST(GbkText, SearchesNeverStartInsideACharacter) {
  // 0xD5C7 0xCDA3 "涨停"; the bytes "\xC7\xCD" straddle the two characters.
  const Text text = "\xD5\xC7\xCD\xA3";
  EXPECT_EQ(GbkFind(text, "\xC7\xCD"), Text::npos);
  EXPECT_EQ(GbkFind(text, "\xCD\xA3"), 2u);
  EXPECT_TRUE(GbkContains(Gbk("通达信 终端"), Gbk("通达信")));
}

TEST(GbkText, CutsNeverSplitACharacter) {
  // "a" then 0xD5C7 0xCDA3 "涨停": a cut inside a character drops the whole character.
  const Text text = "a\xD5\xC7\xCD\xA3";
  struct Case {
    size_t limit;
    size_t length;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {6, 5}, {100, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    EXPECT_EQ(GbkCutLength(text, c.limit), c.length);
  }
  // A lone lead byte is a character of its own.
  EXPECT_EQ(GbkCutLength("\x81'x", 2), 2u);
}

TEST(GbkText, ConversionsToTextEndBeforeTheFirstNul) {
  EXPECT_EQ(Utf16ToGbk(std::u16string(u"a\0\u6DA8", 3)), "a");
  EXPECT_EQ(Utf16ToGbk(std::u16string(u"\0a", 2)), "");
  EXPECT_EQ(Utf8ToGbk(std::string("a\0\xE6\xB6\xA8", 5)), "a");
}

TEST(GbkText, ToolkitConversionsNeverFail) {
  EXPECT_EQ(GbkToUtf8("\xD5\xC7\xCD\xA3"), "涨停");
  EXPECT_EQ(Utf16ToGbk(u"涨\U0001F680"), "\xD5\xC7??");
  EXPECT_EQ(GbkToUtf16("a\xFF"), std::u16string(u"a\uFFFD"));
  EXPECT_EQ(Utf8ToGbk("\xE6\xB6\xA8\xF0\x9F\x9A\x80"
                      "a\xFF"
                      "b"),
            "\xD5\xC7?a?b");
}

// A sequence cut off at the end of the text is replaced like any other bad
// input, never turned into zero bytes.
TEST(GbkText, ToolkitConversionsReplaceACutOffEnd) {
  EXPECT_EQ(Utf8ToGbk("ab\xE6\xB6"), "ab??");
  EXPECT_EQ(GbkToUtf8("a\xD5"), "a\xEF\xBF\xBD");
  EXPECT_EQ(GbkToUtf16("a\xD5"), std::u16string(u"a\uFFFD"));
}

}  // namespace
