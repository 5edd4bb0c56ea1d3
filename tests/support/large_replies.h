// Pool replies at the JSON grammar's size limits and one step over each, for
// the tests, the benchmark and the fuzzer's seeds.
#pragma once

#include <string>
#include <vector>

struct LargeReply {
  std::string name;
  std::string json;     // UTF-8
  int stocks;           // the elements of "data" when read
  std::string refusal;  // JsonRefusal's words; empty within the limits
  bool within_limits() const { return refusal.empty(); }
};

// A whole market's pool, then each limit met and passed by one: values in
// all, elements of one array, stocks in the pool.
std::vector<LargeReply> LargeReplies();
