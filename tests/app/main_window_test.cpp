/*
 * Drives the Qt main window with synthesized mouse and key events and checks what its buttons,
 * table and model hold afterwards. The fixture builds and loads a fresh window for each test, with
 * handlers that only record: two count clicks, the third samples the table in the middle of a
 * double-click. Tests act on the widgets, then read results back through the model, the widget
 * geometry or the clipboard. Layout checks after a resize or state change come after
 * processEvents, which delivers the pending events first.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "platform/encoding.h"

namespace {

class MainWindowTest : public testing::Test {
 protected:
  // The handlers capture the fixture, which owns the window. A failed assertion here keeps the
  // test body from running on a window that never appeared.
  void SetUp() override {
    MainWindowHandlers handlers;
    handlers.fetch_clicked = [this] { ++fetches_; };
    handlers.open_clicked = [this] { ++opens_; };
    // Samples the state inside the callback, because the editor is already open by the time the
    // simulated double-click returns.
    handlers.table_double_clicked = [this] {
      cursor_row_at_double_click_ = window_->table_model()->GetCursorRow();
      editor_open_at_double_click_ = window_->table()->IsEditing();
    };
    window_ = std::make_unique<MainWindow>(std::move(handlers));
    window_->Load();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    QApplication::processEvents();
  }
  QPoint CellCentre(int row, int column) { return window_->table()->VisualCellRect(row, column).center(); }
  QWidget* Viewport() { return window_->table()->viewport(); }

  std::unique_ptr<MainWindow> window_;
  int fetches_ = 0, opens_ = 0;
  // Both start at values the test rejects, so a handler that never runs fails it: -1 already means
  // no cursor row, hence -2.
  int cursor_row_at_double_click_ = -2;
  bool editor_open_at_double_click_ = true;
};

TEST_F(MainWindowTest, StartsAsItsStoredDescriptionSays) {
  EXPECT_EQ(window_->windowTitle(), "");
  EXPECT_EQ(window_->frameGeometry().size(), QSize(958, 423));  // no window manager: outer equals client
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  // Integer division rounds down: on a 1920 x 1080 screen the corner is (481, 328).
  EXPECT_EQ(window_->frameGeometry().topLeft(), QPoint((screen.width() - 958) / 2, (screen.height() - 423) / 2));
  EXPECT_EQ(window_->fetch_button()->text(), QString::fromUtf8("按钮"));
  EXPECT_EQ(window_->fetch_button()->geometry(), QRect(8, 8, 80, 32));
  EXPECT_EQ(window_->open_button()->text(), QString::fromUtf8("打开表格"));
  EXPECT_EQ(window_->open_button()->geometry(), QRect(504, 8, 136, 40));
  EXPECT_FALSE(window_->fetch_button()->isDefault());
  EXPECT_EQ(window_->table()->geometry(), QRect(8, 56, 938, 371));
  EXPECT_EQ(window_->table_model()->RowCount(), 5);
  EXPECT_EQ(window_->table_model()->CellAt(0, 0).text, Gbk("序号"));
  EXPECT_FALSE(window_->windowIcon().pixmap(64, 64).isNull());
}

TEST_F(MainWindowTest, TheTableFollowsResizeMinimiseAndRestore) {
  window_->resize(1200, 600);
  QApplication::processEvents();
  // The table gets the outer size less 20 and 52: 1200 - 20 = 1180 and 600 - 52 = 548.
  EXPECT_EQ(window_->table()->size(), QSize(1180, 548));
  window_->showMinimized();
  QApplication::processEvents();
  EXPECT_EQ(window_->table()->size(), QSize(0, 0));
  window_->showNormal();
  QApplication::processEvents();
  EXPECT_EQ(window_->table()->size(), QSize(1180, 548));
  window_->showMaximized();
  QApplication::processEvents();
  // The maximised size depends on the screen, so the expected table size is derived from the
  // frame.
  QSize outer = window_->frameGeometry().size();
  EXPECT_EQ(window_->table()->size(), QSize(outer.width() - 20, outer.height() - 52));
}

TEST_F(MainWindowTest, ButtonsRunTheirHandlers) {
  QTest::mouseClick(window_->fetch_button(), Qt::LeftButton);
  QTest::mouseClick(window_->open_button(), Qt::LeftButton);
  EXPECT_EQ(fetches_, 1);
  EXPECT_EQ(opens_, 1);
}

TEST_F(MainWindowTest, DoubleClickRunsTheHandlerBeforeTheEditor) {
  GridModel& t = *window_->table_model();
  t.SetCellData(3, 5, kDataText, Text("x"));
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CellCentre(3, 5));
  EXPECT_EQ(t.GetCursorRow(), 3);
  QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, CellCentre(3, 5));
  EXPECT_EQ(cursor_row_at_double_click_, 3);
  EXPECT_FALSE(editor_open_at_double_click_);
  EXPECT_TRUE(window_->table()->IsEditing());
  auto* editor = window_->table()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText(QString::fromUtf8("改"));
  // Return commits the edit: the editor's Unicode text reaches the cell as GBK bytes and the cell
  // is marked modified.
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(t.CellAt(3, 5).text, Gbk("改"));
  EXPECT_TRUE(t.CellAt(3, 5).state & kStateModified);

  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CellCentre(2, 2));
  QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, CellCentre(2, 2));
  EXPECT_FALSE(window_->table()->IsEditing());  // read-only column
}

TEST_F(MainWindowTest, DraggingAHeaderDividerResizesTheColumn) {
  GridModel& t = *window_->table_model();
  // Column 0 is 60 wide and column 1 is 70, so the divider is at x = 130; dragging it 25 pixels
  // gives 70 + 25 = 95.
  QPoint divider(60 + 70, 12);  // right edge of column 1, in the header row
  QTest::mousePress(Viewport(), Qt::LeftButton, {}, divider);
  // Built by hand because a drag needs the left button reported as held during the move, which
  // QTest::mouseMove has no argument for.
  QMouseEvent move(QEvent::MouseMove, QPointF(divider + QPoint(25, 0)),
                   Viewport()->mapToGlobal(QPointF(divider + QPoint(25, 0))), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(Viewport(), &move);
  QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, divider + QPoint(25, 0));
  EXPECT_EQ(t.ColumnWidth(1), 95);
  EXPECT_EQ(t.GetCursorRow(), -1);  // grabbing a divider does not move the focus
}

TEST_F(MainWindowTest, KeyboardMovesTheFocusAndCopies) {
  GridModel& t = *window_->table_model();
  t.SetCellData(1, 1, kDataText, Text("600519"));
  window_->table()->setFocus();
  QTest::keyClick(window_->table(), Qt::Key_Down);
  EXPECT_EQ(t.FocusRow(), 1);
  EXPECT_EQ(t.FocusColumn(), 1);
  QTest::keyClick(window_->table(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "600519");
  // Ctrl+End goes to the last cell; counting from 0, five rows and eight columns end at (4, 7).
  QTest::keyClick(window_->table(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(t.FocusRow(), 4);
  EXPECT_EQ(t.FocusColumn(), 7);
}

TEST_F(MainWindowTest, EscClosesTheWindowUnlessTheEditorTakesIt) {
  GridModel& t = *window_->table_model();
  t.SetFocusCell(1, 1);
  window_->table()->StartEditing();
  auto* editor = window_->table()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_FALSE(window_->table()->IsEditing());
  // With the editor closed, the button leaves Esc unhandled and Qt passes the key up to the
  // window, which closes.
  QTest::keyClick(window_->fetch_button(), Qt::Key_Escape);
  EXPECT_FALSE(window_->isVisible());
}

}  // namespace
