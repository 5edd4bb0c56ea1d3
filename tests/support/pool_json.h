// Pool replies in the shape the limit-up pool service sends, for tests and benchmarks.
#pragma once

#include <string>

// A pool reply with `count` stocks.
std::string PoolJson(int count, const std::string& reason_of_second = "");
