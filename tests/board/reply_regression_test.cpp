// Replays the replies the reply fuzzer once failed on, and its seeds, through
// the fuzzer's own checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "board/pool_reply.h"
#include "fuzz/reply_check.h"
#include "tests/support/temp_dir.h"

namespace {

// CheckBody answers with the failure as text, so an empty string is a pass. EXPECT lets the loop
// go on, and the trace names the file behind each failure.
void ExpectEveryReplyPasses(ReplyChecker& checker, const std::string& folder) {
  int replies = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(checker.CheckBody(ReadFileBytes(entry.path().string())), "");
    ++replies;
  }
  // An empty folder would otherwise pass with nothing checked.
  EXPECT_GT(replies, 0) << folder;
}

TEST(ReplyRegressions, EveryKeptReplyPassesTheFuzzerChecks) {
  ReplyChecker checker;
  ExpectEveryReplyPasses(checker, LIMITUP_SOURCE_DIR "/fuzz/regressions");
  ExpectEveryReplyPasses(checker, LIMITUP_SOURCE_DIR "/fuzz/reply_seeds");
}

TEST(PoolReply, AByteOrderMarkBeforeTheReplyIsNoPartOfIt) {
  struct Case {
    const char* body;
    int32_t stocks;
  } cases[] = {
      {"\xEF\xBB\xBF{\"data\":[{\"symbol\":\"600519\"}]}", 1},
      {"{\"data\":[{\"symbol\":\"600519\"}]}", 1},
      {"\xEF\xBB\xBF\xEF\xBB\xBF{\"data\":[{\"symbol\":\"600519\"}]}", 0},
      {" \xEF\xBB\xBF{\"data\":[{\"symbol\":\"600519\"}]}", 0},
  };
  // One document serves all cases, and a good reply is parsed just before the two bad ones. Their
  // count of 0 therefore also shows that a failed parse keeps no array from the reply before.
  JsonDocument document;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    document.Parse(PoolReplyText(c.body));
    EXPECT_EQ(document.GetArrayCount("data"), c.stocks);
  }
}

}  // namespace
