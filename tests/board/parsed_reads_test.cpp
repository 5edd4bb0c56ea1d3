// Reads a document answers from the value its Parse read give exactly what the
// script component's evaluation gives, result and call status alike, for
// every path of the fuzzer's replies and the sample day, and for the paths the
// download reads; the text of a number is the same on both builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/pool_reply.h"
#include "script/com_call.h"
#include "script/json_document.h"
#include "tests/support/pool_json.h"
#include "tests/support/temp_dir.h"

namespace {

// What one read gives: its result and the call status after it.
struct Outcome {
  Text result;
  int status;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) { *os << "\"" << o.result << "\" status " << o.status; }

// Every path of `document` below `path`: members by name, elements by index.
void CollectPaths(JsonDocument& document, const Text& path, std::vector<Text>* paths) {
  paths->push_back(path);
  std::vector<Text> names;
  document.GetMemberNames(names, path);
  for (const Text& name : names) CollectPaths(document, path.empty() ? name : path + "." + name, paths);
  for (int32_t i = 0, n = document.GetArrayCount(path); i < n; ++i) {
    CollectPaths(document, path + "[" + std::to_string(i) + "]", paths);
  }
}

// Paths that are not in the data: past the ends, below values, inherited.
void AddPathsAround(const Text& path, std::vector<Text>* paths) {
  for (const char* end : {".missing", ".missing.deeper", "[0]", "[99]", ".length", ".toString", ".constructor",
                          ".valueOf", ".hasOwnProperty"}) {
    paths->push_back(path + end);
  }
}

void ExpectSameReads(const Text& reply) {
  JsonDocument parsed, evaluated;
  const bool parsed_ok = parsed.Parse(reply);
  const bool evaluated_ok = evaluated.Parse(reply);
  EXPECT_EQ(parsed_ok, evaluated_ok);
  evaluated.GetEngine();  // handed its engine, the document evaluates every read
  std::vector<Text> paths;
  CollectPaths(evaluated, "", &paths);
  const size_t collected = paths.size();
  for (size_t i = 0; i < collected; ++i) AddPathsAround(Text(paths[i]), &paths);
  const int32_t stocks = evaluated.GetArrayCount("data");
  for (int32_t k = 0; k <= stocks; ++k) {
    for (const char* end : kStockFieldPathEnds) paths.push_back("data[" + std::to_string(k) + end);
  }
  for (const Text& path : paths) {
    SCOPED_TRACE(testing::Message() << "path \"" << path << "\"");
    Outcome from_engine{evaluated.GetText(path), LastCallStatus()};
    Outcome from_value{parsed.GetText(path), LastCallStatus()};
    EXPECT_EQ(from_value, from_engine);
    from_engine = {std::to_string(evaluated.GetArrayCount(path)), LastCallStatus()};
    from_value = {std::to_string(parsed.GetArrayCount(path)), LastCallStatus()};
    EXPECT_EQ(from_value, from_engine);
    Text engine_path = path, value_path = path;
    from_engine = {engine_path + (evaluated.ResolvePath(engine_path) ? " present" : " absent"), LastCallStatus()};
    from_value = {value_path + (parsed.ResolvePath(value_path) ? " present" : " absent"), LastCallStatus()};
    EXPECT_EQ(from_value, from_engine);
  }
}

// GetTexts of a prefix and its ends gives what GetText of each whole path
// gives, one after the other, and leaves the same call status.
void ExpectSameBatchReads(JsonDocument& batch, JsonDocument& one_by_one, const Text& prefix,
                          std::span<const std::string_view> ends) {
  SCOPED_TRACE(testing::Message() << "prefix \"" << prefix << "\"");
  const std::vector<Text> texts = batch.GetTexts(prefix, ends);
  const int batch_status = LastCallStatus();
  ASSERT_EQ(texts.size(), ends.size());
  for (size_t i = 0; i < ends.size(); ++i) {
    EXPECT_EQ(texts[i], one_by_one.GetText(prefix + Text(ends[i]))) << "end \"" << ends[i] << "\"";
  }
  EXPECT_EQ(batch_status, LastCallStatus());
}

// For every path of the reply as the prefix: the download's ends, ends past
// the data, and ends that start no step; then for a few, an end that leaves
// the data in the middle, after which the rest are read by the engine.
void ExpectSameBatchReads(const Text& reply) {
  static constexpr std::string_view kEnds[] = {
      ".stock_chi_name",
      ".symbol",
      ".surge_reason.stock_reason",
      ".first_limit_up",
      ".last_limit_up",
      ".limit_up_days",
      ".surge_reason.related_plates[0].plate_name",
      ".missing.deeper",
      "[0]",
      "[01]",
      "[99]",
      ".length",
      ".toString",
      "x",
      "",
      "[0].a",
  };
  static constexpr std::string_view kEndsLeavingTheData[] = {".symbol", ".constructor", ".symbol", "[0]"};
  JsonDocument batch, one_by_one;
  batch.Parse(reply);
  one_by_one.Parse(reply);
  std::vector<Text> prefixes;
  CollectPaths(one_by_one, "", &prefixes);
  const int32_t stocks = one_by_one.GetArrayCount("data");
  for (int32_t k = 0; k <= stocks; ++k) prefixes.push_back("data[" + std::to_string(k) + "]");
  prefixes.push_back("da");
  for (const Text& prefix : prefixes) ExpectSameBatchReads(batch, one_by_one, prefix, kEnds);
  for (const Text& prefix : {Text("data[0]"), Text("da"), Text("data")}) {
    JsonDocument fresh_batch, fresh_one_by_one;
    fresh_batch.Parse(reply);
    fresh_one_by_one.Parse(reply);
    ExpectSameBatchReads(fresh_batch, fresh_one_by_one, prefix, kEndsLeavingTheData);
  }
}

void ExpectSameReadsInEveryReply(const std::string& folder) {
  int replies = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().filename().string());
    ExpectSameReads(PoolReplyText(ReadFileBytes(entry.path().string())));
    ExpectSameBatchReads(PoolReplyText(ReadFileBytes(entry.path().string())));
    ++replies;
  }
  EXPECT_GT(replies, 0) << folder;
}

TEST(ParsedReads, GiveWhatTheEngineGivesInTheFuzzersReplies) {
  ExpectSameReadsInEveryReply(LIMITUP_SOURCE_DIR "/fuzz/reply_seeds");
  ExpectSameReadsInEveryReply(LIMITUP_SOURCE_DIR "/fuzz/regressions");
}

TEST(ParsedReads, GiveWhatTheEngineGivesInTheSampleDay) {
  ExpectSameReads(PoolReplyText(ReadFileBytes(LIMITUP_SOURCE_DIR "/tools/pool_service/fixture/pool.json")));
  ExpectSameBatchReads(PoolReplyText(ReadFileBytes(LIMITUP_SOURCE_DIR "/tools/pool_service/fixture/pool.json")));
}

// A number's text is the fewest digits that read back as the same double, as
// a script's String gives it, read from the value or through the engine.
TEST(ParsedReads, ANumberReadsAsTheShortestTextOfItsDoubleOnBothBuilds) {
  const struct {
    const char* json;
    const char* text;
    // The system's script control under Wine reads a number below the
    // smallest normal double as 0; only the parsed value has it.
    bool subnormal = false;
  } cases[] = {
      {"12345678901234567890", "12345678901234567000"},  // beyond 2^53
      {"9007199254740993", "9007199254740992"},          // 2^53 + 1 is no double
      {"0.1", "0.1"},
      {"0.30000000000000004", "0.30000000000000004"},
      {"123456.789e3", "123456789"},
      {"1e21", "1e+21"},
      {"123e20", "1.23e+22"},
      {"1e-7", "1e-7"},
      {"0.000001", "0.000001"},
      {"-2.5e-8", "-2.5e-8"},
      {"5e-324", "5e-324", true},
      {"1.7976931348623157e308", "1.7976931348623157e+308"},
      {"-0", "0"},
      {"1e999", "Infinity"},
      {"-1e999", "-Infinity"},
      {"1699925100", "1699925100"},
      // Whole numbers either side of the fifteen digits read as their integers.
      {"999999999999999", "999999999999999"},
      {"-123456789012345", "-123456789012345"},
      {"1234567890123456", "1234567890123456"},
      {"123456789012345.5", "123456789012345.5"},
      {"-0.0", "0"},
      {"7e2", "700"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Text reply = std::string("{\"x\":") + c.json + "}";
    JsonDocument from_value, from_engine;
    ASSERT_TRUE(from_value.Parse(reply));
    ASSERT_TRUE(from_engine.Parse(reply));
    from_engine.GetEngine();
    EXPECT_EQ(from_value.GetText("x"), c.text);
    if (!c.subnormal) {
      EXPECT_EQ(from_engine.GetText("x"), c.text);
    }
  }
}

// Text that is not JSON is refused before the engine sees it, and nothing of
// it is read.
TEST(ParsedReads, TextThatIsNotJsonIsNeverRead) {
  for (const char* reply : {"{\"data\":[{\"symbol\":\"600519\"}]", "{data:[1]}", "({\"data\":[1]})", ""}) {
    SCOPED_TRACE(reply);
    JsonDocument document;
    EXPECT_FALSE(document.Parse(reply));
    EXPECT_EQ(document.GetArrayCount("data"), 0);
    EXPECT_EQ(document.GetText("data[0].symbol"), "");
    EXPECT_EQ(document.TypeOf(), 0);
  }
}

}  // namespace
