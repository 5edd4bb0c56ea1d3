// The Qt table's in-place editor on a real window: what it shows and what it
// writes back when it closes.
#include "grid/grid_widget_qt.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "app/board_table.h"
#include "grid/table_file.h"
#include "platform/encoding.h"
#include "tests/support/temp_dir.h"

namespace {

// A click, then the second one of a pair: the events a real double-click gives.
void DoubleClick(QWidget* widget, QPoint at) {
  QTest::mouseClick(widget, Qt::LeftButton, {}, at);
  QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
}

class GridWidgetEditor : public testing::Test {
 protected:
  void SetUp() override {
    WriteTableHeader(*table_);
    grid_.resize(800, 400);
    grid_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid_));
  }
  // The middle of cell (row, 4), the theme column, in the viewport.
  static QPoint ThemeCell(int row) { return QPoint(60 + 70 + 50 + 70 + 40, 24 * row + 12); }
  QLineEdit* Editor() { return grid_.viewport()->findChild<QLineEdit*>(); }

  std::shared_ptr<GridModel> table_ = MakeBoardTable();
  QtGridWidget grid_{table_};
};

TEST_F(GridWidgetEditor, ACellOfFortyThousandCharactersSurvivesTheEditorWhole) {
  TempDir dir;
  std::string long_name;
  for (int i = 0; i < 20000; ++i) long_name += "涨a";  // 40,000 characters, 60,000 GBK bytes
  const Text cell = Gbk(long_name);
  table_->SetCellData(1, 4, kDataText, cell);
  ASSERT_TRUE(table_->SaveToFile(Utf8ToGbk(dir.File("t"))));
  GridModel read;
  ASSERT_TRUE(LoadTableFile(read, Utf8ToGbk(dir.File("t"))).ok());
  ASSERT_EQ(read.CellAt(1, 4).text, cell);  // the file holds it

  struct Case {
    const char* name;
    const char* typed;  // at the end of the text
    Text expected;
  } cases[] = {
      {"left as it opened", "", cell},
      {"one character typed at its end", "b", cell + "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table_->SetCellData(1, 4, kDataText, cell);
    DoubleClick(grid_.viewport(), ThemeCell(1));
    ASSERT_TRUE(grid_.IsEditing());
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->text().size(), 40000);
    QTest::keyClick(Editor(), Qt::Key_End);
    QTest::keyClicks(Editor(), c.typed);
    QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, ThemeCell(3));  // elsewhere: the editor closes
    EXPECT_FALSE(grid_.IsEditing());
    EXPECT_EQ(table_->CellAt(1, 4).text.size(), c.expected.size());
    EXPECT_TRUE(table_->CellAt(1, 4).text == c.expected);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A cell whose bytes are not GBK comes back from the editor's UTF-16 changed;
// an editor the user did not type in writes nothing, so the bytes stay.
TEST_F(GridWidgetEditor, AnUntouchedEditorKeepsBytesThatAreNotGbk) {
  const Text bytes("\x81\x30\xff\x80x", 5);
  table_->SetCellData(1, 4, kDataText, bytes);
  DoubleClick(grid_.viewport(), ThemeCell(1));
  ASSERT_TRUE(grid_.IsEditing());
  QTest::mouseClick(grid_.viewport(), Qt::LeftButton, {}, ThemeCell(3));
  EXPECT_FALSE(grid_.IsEditing());
  EXPECT_EQ(table_->CellAt(1, 4).text, bytes);
  EXPECT_EQ(table_->CellAt(1, 4).state & kStateModified, 0u);
}

}  // namespace
