// table-file-samples FOLDER: saves the board's table after downloads of 3 and
// 200 stocks, and the first loaded and saved again, into FOLDER. Both builds
// make it; their files must be the same bytes.
#include <cstdio>
#include <string>

#include "grid/grid_model.h"
#include "tests/support/downloaded_table.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: table-file-samples FOLDER\n", stderr);
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = DownloadedTable(3)->SaveToFile(folder + "/3-stocks.egrd") &&
            DownloadedTable(200)->SaveToFile(folder + "/200-stocks.egrd");
  GridModel reloaded;
  ok = ok && LoadTableFile(reloaded, folder + "/3-stocks.egrd").ok() &&
       reloaded.SaveToFile(folder + "/3-stocks-reloaded.egrd");
  if (!ok) std::fputs("table-file-samples: a save or load failed\n", stderr);
  return ok ? 0 : 1;
}
