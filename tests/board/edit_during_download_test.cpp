// The Qt table's in-place editor while a download rewrites the cell under it:
// the real board handlers, pool service, terminal stand-in and grid widget,
// driven with Qt's own pointer events.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include "app/board_table.h"
#include "board/pool_download.h"
#include "board/terminal_link.h"
#include "grid/grid_widget_qt.h"
#include "grid/table_file.h"
#include "platform/encoding.h"
#include "tests/support/pool_service.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terminal_standins.h"

namespace {

// A click, then the second one of a pair: the events a real double-click gives.
void DoubleClick(QWidget* widget, QPoint at) {
  QTest::mouseClick(widget, Qt::LeftButton, {}, at);
  QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
}

// The middle of cell (row, 1), the code column, in the viewport.
QPoint CodeCell(int row) { return QPoint(60 + 35, 24 * row + 12); }

TEST(EditDuringDownload, AnUntouchedEditorLeavesTheDownloadsCodeForTheTerminal) {
  setenv("LIMITUP_WINE", "", 1);  // the desktop's terminal alone
  X11Terminal terminal;
  TempDir dir;
  auto table = MakeBoardTable();
  WriteTableHeader(*table);
  ScriptEngine engine;
  Board board{table, &engine, Utf8ToGbk(dir.File("涨停原因.txt")), {}};
  QtGridWidget grid(table);
  grid.SetDoubleClickHandler([&](int x, int y, int) {
    OnTableDoubleClicked(board, grid.DataRowAt(x, y));
    return std::nullopt;
  });
  grid.resize(800, 400);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

  dir.Write("reply.json", PoolJson(3));
  PoolService service(dir.File("reply.json"), dir.File("ca"), {"--delay-ms", "400"});
  qputenv("LIMITUP_CA_FILE", service.ca_file().c_str());
  board.pool_url = service.pool_url();
  OnFetchClicked(board);
  ASSERT_EQ(table->CellAt(2, 1).text, "600001");

  // Day 2, slow: row 2 becomes 000777 while the editor the double-click opened shows 600001.
  dir.Write("reply.json", "{\"data\":[{\"symbol\":\"600100.SS\"},{\"symbol\":\"000777.SZ\"}]}");
  QTimer::singleShot(100, [&] { DoubleClick(grid.viewport(), CodeCell(2)); });
  OnFetchClicked(board);
  EXPECT_EQ(terminal.Received(), "7600001");
  ASSERT_TRUE(grid.IsEditing());
  ASSERT_EQ(table->CellAt(2, 1).text, "000777");

  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CodeCell(4));  // elsewhere: the editor closes
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_EQ(table->CellAt(2, 1).text, "000777");
  GridModel saved;
  ASSERT_TRUE(LoadTableFile(saved, board.table_path).ok());
  EXPECT_EQ(saved.CellAt(2, 1).text, "000777");

  DoubleClick(grid.viewport(), CodeCell(2));
  EXPECT_EQ(terminal.Received(), "6000777");
  unsetenv("LIMITUP_WINE");
}

}  // namespace
