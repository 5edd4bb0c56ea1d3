// The pool replies at the JSON grammar's size limits, and one step over each,
// read as the download reads them: a new document and its Parse, then the
// count of "data". Prints each one's time and the memory the process holds
// with the document alive, against a 200-stock reply read the same way in the
// same run; target: every reply within a few seconds and a few hundred MB,
// every refused one at once.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/process_memory.h"
#include "bench/script_bench_main.h"
#include "platform/encoding.h"
#include "script/json_document.h"
#include "tests/support/large_replies.h"
#include "tests/support/pool_json.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Reading {
  double ms;
  double mb;  // resident with the document alive, above what the process held before
  bool parsed;
  int stocks;
};

Reading Read(const std::string& json) {
  const Text reply = Utf8ToGbk(json);
  const size_t before = ResidentBytes();
  const Clock::time_point start = Clock::now();
  JsonDocument document;
  const bool parsed = document.Parse(reply);
  const int stocks = document.GetArrayCount("data");
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  const double mb = (static_cast<double>(ResidentBytes()) - static_cast<double>(before)) / (1 << 20);
  return {ms, mb, parsed, stocks};
}

}  // namespace

int RunBench() {
  Read(PoolJson(200));  // warms up
  const Reading anchor = Read(PoolJson(200));
  std::printf("anchor, a 200-stock reply: %.1f ms, %+.1f MB\n", anchor.ms, anchor.mb);
  bool as_expected = true;
  for (const LargeReply& reply : LargeReplies()) {
    const Reading r = Read(reply.json);
    std::printf("%s (%zu bytes): %s, %d stocks, %.1f ms (%.0f x the anchor), %+.1f MB\n", reply.name.c_str(),
                reply.json.size(), r.parsed ? "read" : "refused", r.stocks, r.ms, r.ms / anchor.ms, r.mb);
    as_expected = as_expected && r.parsed == reply.within_limits();
  }
  std::printf("target: each reply read within a few seconds and a few hundred MB, each one over a limit refused\n");
  return as_expected ? 0 : 1;
}
