/*
 * Assembles the reply as JSON text by hand, varying names, times and days with the stock's index
 * so that each row can be told apart.
 */
#include "tests/support/pool_json.h"

std::string PoolJson(int count, const std::string& reason_of_second) {
  std::string json = "{\"code\":20000,\"data\":[";
  for (int i = 0; i < count; ++i) {
    if (i) json += ",";
    // The given reason goes in unescaped, so it must already be valid inside a JSON string.
    std::string reason = i == 1 && !reason_of_second.empty() ? reason_of_second : "业绩预增" + std::to_string(i);
    // The third stock has no plates, the others two.
    std::string plates =
        i == 2 ? "[]" : "[{\"plate_name\":\"题材" + std::to_string(i) + "\"},{\"plate_name\":\"次要\"}]";
    json += "{\"symbol\":\"60000" + std::to_string(i) + ".SS\",\"stock_chi_name\":\"股票" + std::to_string(i) +
            "\",\"limit_up_days\":" + std::to_string(i + 1) + ",\"first_limit_up\":" + std::to_string(1699925100 + i) +
            ",\"last_limit_up\":" + std::to_string(1699928712 + i) + ",\"surge_reason\":{\"stock_reason\":\"" + reason +
            "\",\"related_plates\":" + plates + "}}";
  }
  return json + "]}";
}
