// What one click of a button tells the trader: why no pool came, a dated copy
// of the table file that could not be kept, saves of the table file that
// failed. On Windows nobody sees stderr, so it all goes into one box.
#pragma once

#include <optional>
#include <string>

#include "board/board_services.h"
#include "platform/file_save_queue.h"
#include "platform/status.h"

// Why a download yielded no pool.
struct PoolFailure {
  enum class Kind {
    kFetch,      // the request or its wait failed: `status` is the fetch's
    kEmptyBody,  // a reply without a byte
    kNotUtf8,    // a body that is not UTF-8
    kNotJson,    // a body that is not JSON (an error page, for one)
    kTooMany,    // JSON holding more values, elements or stocks than the board reads
    kNoData,     // JSON without a "data" array
    kNoReader,   // no script component to read the reply with: `status` is the parse's
  };
  Kind kind = Kind::kFetch;
  // The fetch's failure, or the board's own reason (in English) with the URL.
  Status status;
  int http_status = 0;  // of the last reply; 0 when none came
  std::string host;     // host or host:port of the pool service (UTF-8)
};

struct ClickReport {
  std::optional<PoolFailure> pool;
  Status copy;            // keeping the dated copy of the table file
  std::string copy_path;  // the copy's (UTF-8), while its replace may fail
  Status folder;          // making the data folder that the table is kept in
  SaveReport saves;
};

// The box's text (UTF-8) for `report`; empty when nothing failed.
std::string ClickReportText(const ClickReport& report);
// One line on stderr per failure, and one box "信息：" when anything failed.
void TellClickReport(const ClickReport& report, const BoardServices& services);
