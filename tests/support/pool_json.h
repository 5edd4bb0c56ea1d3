// Pool replies in the shape the limit-up pool service sends, for tests and benchmarks.
#pragma once

#include <string>

// A pool reply with `count` stocks.
std::string PoolJson(int count, const std::string& reason_of_second = "");

// The ends of the paths of the seven fields that the download reads from stock
// k of a reply, each after "data[k".
inline constexpr const char* kStockFieldPathEnds[] = {"].stock_chi_name",
                                                      "].symbol",
                                                      "].surge_reason.stock_reason",
                                                      "].first_limit_up",
                                                      "].last_limit_up",
                                                      "].limit_up_days",
                                                      "].surge_reason.related_plates[0].plate_name"};
