// The parsed value's reader checks the strict grammar and its limits as it
// reads: it accepts exactly the texts the grammar check accepts, over a table
// of cases, the fuzzer's replies, the sample day and changes made to them.
#include "script/json_value.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "script/json_grammar.h"
#include "tests/support/large_replies.h"
#include "tests/support/temp_dir.h"

namespace {

std::u16string Nested(int levels, const std::u16string& inner) {
  return std::u16string(levels, u'[') + inner + std::u16string(levels, u']');
}

void ExpectSameVerdict(const std::u16string& text) {
  EXPECT_EQ(ReadStrictJson(text)->strict(), IsStrictJson(text))
      << "text of " << text.size() << " units: " << Utf16ToGbk(text.substr(0, 120));
}

// Each of `text`'s positions (every `stride`th) with one character put in,
// one taken out or one replaced by a character that matters to the grammar,
// and its prefixes at the same positions.
void ExpectSameVerdictWhenChanged(const std::u16string& text, size_t stride) {
  static const char16_t kCharacters[] = {u'"', u'\\', u',', u':', u'[', u']', u'{', u'}',   u'0',   u'1',
                                         u'-', u'+',  u'.', u'e', u'u', u' ', 0x1F, 0xD800, 0xDC00, u'n'};
  ExpectSameVerdict(text);
  for (size_t at = 0; at < text.size(); at += stride) {
    ExpectSameVerdict(text.substr(0, at));
    std::u16string removed = text;
    removed.erase(at, 1);
    ExpectSameVerdict(removed);
    for (char16_t c : kCharacters) {
      std::u16string changed = text;
      changed[at] = c;
      ExpectSameVerdict(changed);
      std::u16string inserted = text;
      inserted.insert(at, 1, c);
      ExpectSameVerdict(inserted);
    }
  }
}

TEST(StrictJsonReader, AcceptsWhatTheGrammarCheckAccepts) {
  const std::u16string cases[] = {
      u"0",
      u"-0",
      u"-0.0",
      u"01",
      u"-01",
      u"1.",
      u".5",
      u"1e",
      u"1e+",
      u"1E-5",
      u"1e+5",
      u"-",
      u"+1",
      u"0x10",
      u"123456789012345",
      u"1234567890123456",
      u"-123456789012345678901234567890",
      u"1e999",
      u"-1e999",
      u"1e-999",
      u"0.000001",
      u"1.5e3",
      u"2e0",
      u"NaN",
      u"Infinity",
      u"true",
      u"false",
      u"null",
      u"tru",
      u"nul",
      u"truex",
      u"\"\"",
      u"\"a\"",
      u"\"open",
      u"\"a\tb\"",
      u"\"a\x1f\"",
      u"\"\\x41\"",
      u"\"\\u00g1\"",
      u"\"\\u12\"",
      u"\"\\/\\b\\f\\n\\r\\t\\\"\\\\\"",
      u"\"\\ud800\"",
      u"\"\\udc00\"",
      u"\"\\ud800\\ud800\"",
      u"\"\\ud83d\\ude00\"",
      u"\"\\ud83d\xDE00\"",
      u"\"\xD83D\\ude00\"",
      u"\"\xD83D\xDE00\"",
      u"\"\xD83D\"",
      u"\"\xDE00\"",
      u"\"\xD83D" u"a\"",
      u"\"\xD83D\\n\"",
      u"\"\\ud83d\"",
      u"\"a\xD83D\xDE00\\u0041\"",
      u"",
      u" ",
      u" \t\r\n{ \"a\" : [ 1 , { } ] } \n",
      u"\v1",
      u"\f1",
      u"[",
      u"]",
      u"[1,]",
      u"[,1]",
      u"{,}",
      u"{\"a\"}",
      u"{\"a\":1,}",
      u"{\"a\" 1}",
      u"{a:1}",
      u"{'a':1}",
      u"{\"a\":1",
      u"{\"a\":1}}",
      u"[1]]",
      u"1 2",
      u"true false",
      u"(1)",
      u"[1](0)",
      u"alert(1)",
      u"{\"\\u0064ata\":[1,2]}",
      u"{\"data\":\"x\",\"b\":[1]}",
      u"[{\"data\":[1]}]",
      u"\xFEFF{}",
      u"{\"a\":1,\"b\":2,\"a\":3}",
      u"[\"a\\u2028b\\u2029c\"]",
      Nested(512, u"7"),
      Nested(513, u""),
      Nested(512, u""),
      Nested(256, u"{\"a\":" + Nested(255, u"1") + u"}"),
      Nested(257, u"{\"a\":" + Nested(255, u"1") + u"}"),
      Nested(1500, u"\"600519\""),
  };
  for (const std::u16string& text : cases) ExpectSameVerdict(text);
}

TEST(StrictJsonReader, KeepsTheSizeLimits) {
  for (const LargeReply& reply : LargeReplies()) {
    SCOPED_TRACE(reply.name);
    const std::u16string text = GbkToUtf16(Utf8ToGbk(reply.json));
    const auto parsed = ReadStrictJson(text);
    EXPECT_EQ(parsed->strict(), reply.within_limits());
    EXPECT_EQ(parsed->strict(), IsStrictJson(text));
  }
}

TEST(StrictJsonReader, AcceptsWhatTheGrammarCheckAcceptsInTheRepliesAndChangedOnes) {
  std::vector<std::filesystem::path> files{LIMITUP_SOURCE_DIR "/tools/pool_service/fixture/pool.json"};
  for (const char* folder : {LIMITUP_SOURCE_DIR "/fuzz/reply_seeds", LIMITUP_SOURCE_DIR "/fuzz/regressions"}) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
  }
  ASSERT_GT(files.size(), 20u);
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string bytes = ReadFileBytes(file.string());
    // As the reply's text reaches the reader, and each byte as a character of its own.
    const std::u16string converted = GbkToUtf16(Utf8ToGbk(bytes));
    std::u16string widened;
    for (unsigned char byte : bytes) widened.push_back(byte);
    // Every position of a short reply, some 64 of a long one.
    const size_t stride = bytes.size() > 400 ? bytes.size() / 64 : 1;
    ExpectSameVerdictWhenChanged(converted, stride);
    ExpectSameVerdictWhenChanged(widened, stride);
  }
}

}  // namespace
