/*
 * Builds JSON texts that meet or pass by one the limits on values, array elements and pool stocks,
 * and pairs each with the stock count and the refusal expected of a reader. LargeReplies assembles
 * them from PoolJson and from two helpers that repeat tiny elements, so that a text reaches its
 * limit by count and not by content. The sizes come from the grammar's constants, so the cases
 * move with them.
 */
#include "tests/support/large_replies.h"

#include <algorithm>

#include "script/json_grammar.h"
#include "tests/support/pool_json.h"

namespace {

// `count` copies of `element`, comma-separated, between brackets.
std::string Array(const std::string& element, int count) {
  std::string json = "[";
  // Room for each element with a comma and for both brackets, so the long texts grow without
  // reallocation.
  json.reserve(static_cast<size_t>(count) * (element.size() + 1) + 2);
  for (int i = 0; i < count; ++i) {
    if (i) json += ',';
    json += element;
  }
  return json + "]";
}

// {"x":[[{},...],...],"data":[]} holding `values` values in all: the root,
// the arrays and the empty objects in them.
std::string EmptyObjects(int values) {
  // An inner array counts as one value besides its elements. With `values` = 10, 7 remain here,
  // and one array of 6 objects gives 3 + 1 + 6 = 10.
  int objects = values - 3;  // the root, the outer array and "data"
  std::string outer = "[";
  while (objects > 0) {
    // Split so that no inner array passes the element limit, which would bring a different
    // refusal. When one value is left, this is 0 and an empty array makes up the count.
    const int in_this = std::min(objects - 1, kMaxJsonArrayElements);
    if (outer.size() > 1) outer += ',';
    outer += Array("{}", in_this);
    objects -= in_this + 1;
  }
  return "{\"x\":" + outer + "],\"data\":[]}";
}

}  // namespace

std::vector<LargeReply> LargeReplies() {
  // JsonRefusal's wording is repeated here, so a change to it has to be made in both places.
  const std::string values = "JSON of more than " + std::to_string(kMaxJsonValues) + " values";
  const std::string elements = "JSON with an array of more than " + std::to_string(kMaxJsonArrayElements) + " elements";
  const std::string stocks =
      "JSON whose \"data\" array holds more than " + std::to_string(kMaxJsonPoolStocks) + " stocks";
  // A refused text expects 0 stocks, whatever its "data" holds. The escaped name decodes to "data"
  // and so falls under the same limit.
  return {
      {"a whole market, 5,500 stocks", PoolJson(5500), 5500, ""},
      {"values at the limit, nearly all empty objects", EmptyObjects(kMaxJsonValues), 0, ""},
      {"one value over the limit", EmptyObjects(kMaxJsonValues + 1), 0, values},
      {"an unread array at the element limit",
       "{\"x\":" + Array("0", kMaxJsonArrayElements) + ",\"data\":" + Array("{}", 1) + "}", 1, ""},
      {"an unread array one element over", "{\"x\":" + Array("0", kMaxJsonArrayElements + 1) + ",\"data\":[]}", 0,
       elements},
      {"the pool at the stock limit", PoolJson(kMaxJsonPoolStocks), kMaxJsonPoolStocks, ""},
      {"the pool at the stock limit, every stock an empty object", "{\"data\":" + Array("{}", kMaxJsonPoolStocks) + "}",
       kMaxJsonPoolStocks, ""},
      {"the pool one stock over", "{\"data\":" + Array("{}", kMaxJsonPoolStocks + 1) + "}", 0, stocks},
      {"the pool one stock over, its name escaped", "{\"d\\u0061ta\":" + Array("{}", kMaxJsonPoolStocks + 1) + "}", 0,
       stocks},
      {"as many empty objects in another member", "{\"other\":" + Array("{}", kMaxJsonPoolStocks + 1) + "}", 0, ""},
  };
}
