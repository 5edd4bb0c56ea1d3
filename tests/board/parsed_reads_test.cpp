// Reads a document answers from the value its Parse read give exactly what the
// script component's evaluation gives, result and call status alike, for
// every path of the fuzzer's replies and the sample day, and for the paths the
// download reads; the text of a number is the same on both builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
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

void ExpectSameReadsInEveryReply(const std::string& folder) {
  int replies = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().filename().string());
    ExpectSameReads(PoolReplyText(ReadFileBytes(entry.path().string())));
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
