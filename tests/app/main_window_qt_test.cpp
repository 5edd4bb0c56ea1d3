/*
 * Shows a real QtMainWindow on an X display and checks what it does with synthetic Qt events and,
 * for the message box, real pointer input through xdotool. The fixture starts the window manager
 * under test first, then the window, whose handlers only record what happened in counters and
 * samples that the tests read afterwards. Since the X server and the window manager answer in
 * their own time, geometry and stacking are polled with a time limit. Sizes are measured twice, as
 * the outer rectangle on the server and as Qt's client size, because the table's size depends on
 * both.
 */
#include "app/main_window_qt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "platform/encoding.h"
#include "platform/message_box.h"
#include "tests/app/x_desktop.h"
#include "tests/support/xdotool.h"

namespace {

// Upper limit in milliseconds for one wait. qWaitFor returns as soon as its condition holds, so a
// larger value only slows down failing tests.
constexpr int kSettleMs = 3000;

// Every test runs without a window manager and under openbox with two frames,
// on a display of its own (see private_display_test_main.cpp).
class MainWindowTest : public testing::TestWithParam<WindowManagerKind> {
 protected:
  // The window manager has to exist before the window is shown. The wrapper is needed because a
  // failed ASSERT inside OpenWindow leaves only that helper, and SetUp would otherwise carry on.
  void SetUp() override {
    window_manager_ = std::make_unique<WindowManager>(GetParam());
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
  }
  // Also called by the late window manager test to open a second window. The handlers capture the
  // fixture, so the window must not outlive it.
  void OpenWindow() {
    MainWindowHandlers handlers;
    handlers.fetch_clicked = [this] { ++fetches_; };
    handlers.open_clicked = [this] { ++opens_; };
    handlers.table_double_clicked = [this](int32_t row) {
      ++double_clicks_;
      row_at_double_click_ = row;
      // Both values are sampled inside the handler, since the grid goes on to open its editor once
      // the handler has returned and a later look would see a different state.
      cursor_row_at_double_click_ = window_->table_model()->GetCursorRow();
      editor_open_at_double_click_ = window_->table()->IsEditing();
    };
    window_ = std::make_unique<QtMainWindow>(std::move(handlers));
    window_->Load();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // Lets the window manager settle the frame; StartsAsItsStoredDescriptionSays checks the outcome.
    static_cast<void>(QTest::qWaitFor([this] { return Outer().size() == QSize(958, 423); }, kSettleMs));
    // Delivers the events still queued, so that a test does not begin with a pending resize.
    QApplication::processEvents();
  }
  // Reverse order of SetUp: the window goes while its window manager still runs.
  void TearDown() override {
    window_.reset();
    window_manager_.reset();
  }
  // The window's outer rectangle on the X server, frame included.
  QRect Outer() const { return OuterGeometryOnScreen(window_->winId()); }
  // Waits until the table fits the outer size on screen by the layout rule,
  // cut to end 8 pixels inside the client area.
  ::testing::AssertionResult TableFitsTheOuterSize() {
    // The client area takes off 16 (8 left, 8 right) and 64 (56 top, 8 bottom). An outer size of
    // 958 x 423 with a client area of 946 x 388 gives min(938, 930) by min(371, 324), so 930 x
    // 324. There is no lower bound of 0 here, so this does not suit a minimised window.
    auto fits = [this] {
      QSize outer = Outer().size(), client = window_->size();
      return window_->table()->size() == QSize(std::min(outer.width() - 20, client.width() - 16),
                                               std::min(outer.height() - 52, client.height() - 64));
    };
    // The failure text reads the sizes again after the wait, so it shows where they ended up.
    if (QTest::qWaitFor(fits, kSettleMs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "outer " << Outer().width() << " x " << Outer().height() << ", table "
                                         << window_->table()->width() << " x " << window_->table()->height();
  }
  QPoint CellCentre(int row, int column) { return window_->table()->VisualCellRect(row, column).center(); }
  // A Qt scroll area receives its mouse events on the viewport, so clicks go there and cell
  // positions are in its coordinates.
  QWidget* Viewport() { return window_->table()->viewport(); }

  std::unique_ptr<WindowManager> window_manager_;
  std::unique_ptr<QtMainWindow> window_;
  int fetches_ = 0, opens_ = 0;
  int double_clicks_ = 0;
  // -2 is neither a row nor the -1 reported off the data rows, so a handler that never ran cannot
  // pass a check. The editor flag starts as true for the same reason: the test expects false.
  int row_at_double_click_ = -2;
  int cursor_row_at_double_click_ = -2;
  bool editor_open_at_double_click_ = true;
};

TEST_P(MainWindowTest, StartsAsItsStoredDescriptionSays) {
  EXPECT_EQ(window_->windowTitle(), "");
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  // The halves are integer divisions: a 1920 x 1080 screen would put the corner at 481, 328.
  EXPECT_EQ(Outer(), QRect((screen.width() - 958) / 2, (screen.height() - 423) / 2, 958, 423));
  EXPECT_EQ(window_->fetch_button()->text(), QString::fromUtf8("按钮"));
  EXPECT_EQ(window_->fetch_button()->geometry(), QRect(8, 8, 80, 32));
  EXPECT_EQ(window_->open_button()->text(), QString::fromUtf8("打开表格"));
  EXPECT_EQ(window_->open_button()->geometry(), QRect(504, 8, 136, 40));
  EXPECT_FALSE(window_->fetch_button()->isDefault());
  // The client size depends on the frame, so the expected table does too. Without a frame it is
  // min(938, 942) by min(371, 359), so 938 x 359.
  const QSize client = window_->size();
  EXPECT_EQ(window_->table()->geometry(),
            QRect(8, 56, std::min(938, client.width() - 16), std::min(371, client.height() - 64)));
  // The count includes the header, which is row 0; the data rows are 1 to 4.
  EXPECT_EQ(window_->table_model()->RowCount(), 5);
  EXPECT_EQ(window_->table_model()->CellAt(0, 0).text, Gbk("序号"));
  EXPECT_FALSE(window_->windowIcon().pixmap(64, 64).isNull());
}

TEST_P(MainWindowTest, TheTableFollowsResizeMinimiseAndRestore) {
  window_->resize(1200, 600);
  EXPECT_TRUE(TableFitsTheOuterSize());
  // Only without a frame is the client area known to be 1200 x 600, which gives min(1180, 1184) by
  // min(548, 536).
  if (GetParam() == WindowManagerKind::kNone) {
    EXPECT_EQ(window_->table()->size(), QSize(1180, 536));
  }
  const QSize table_before = window_->table()->size();
  // A window manager iconifies and restores in its own time; a restore asked
  // for before the iconify is done is lost, as it would be for a user.
  const bool managed = GetParam() != WindowManagerKind::kNone;
  window_->showMinimized();
  // Without a window manager this wait ends at once, and the test relies on Qt's own minimised
  // state alone.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !managed || !ViewableOnScreen(window_->winId()); }, kSettleMs));
  EXPECT_TRUE(window_->isMinimized());
  EXPECT_EQ(window_->table()->size(), QSize(0, 0));
  window_->showNormal();
  EXPECT_TRUE(QTest::qWaitFor([&] { return ViewableOnScreen(window_->winId()); }, kSettleMs));
  // The table must come back from 0 x 0 to exactly its earlier size, which shows that minimising
  // left no trace in the layout.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window_->table()->size() == table_before; }, kSettleMs));
  EXPECT_TRUE(TableFitsTheOuterSize());
  window_->showMaximized();
  // The full size is expected only when a window manager is there to maximise the window; the fit
  // below must hold either way.
  if (managed) {
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Outer().size() == screen; }, kSettleMs));
  }
  EXPECT_TRUE(TableFitsTheOuterSize());
}

// A window manager that starts after the window sets the frame extents long
// after the first expose; the outer size still becomes the stored one.
using LateWindowManagerTest = MainWindowTest;

// The alias gives the fixture a second suite name, which is instantiated without kNone: with no
// window manager the wait for a frame could never succeed.
TEST_P(LateWindowManagerTest, StillGivesTheWindowItsStoredOuterSize) {
  // SetUp has already opened a window under a running window manager, so both are dropped to start
  // over in the other order.
  window_.reset();
  window_manager_.reset();
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  ASSERT_EQ(window_->size(), QSize(958, 423));  // no frame yet
  window_manager_ = std::make_unique<WindowManager>(GetParam());
  // This wait must come first. Before the frame arrives the outer size is already 958 x 423, so
  // the next check alone would pass without testing anything.
  EXPECT_TRUE(QTest::qWaitFor([this] { return Outer().size() != window_->size(); }, kSettleMs)) << "not framed";
  EXPECT_TRUE(QTest::qWaitFor([this] { return Outer().size() == QSize(958, 423); }, kSettleMs))
      << Outer().width() << " x " << Outer().height();
  EXPECT_TRUE(TableFitsTheOuterSize());
}

TEST_P(MainWindowTest, ButtonsRunTheirHandlers) {
  QTest::mouseClick(window_->fetch_button(), Qt::LeftButton);
  QTest::mouseClick(window_->open_button(), Qt::LeftButton);
  EXPECT_EQ(fetches_, 1);
  EXPECT_EQ(opens_, 1);
}

TEST_P(MainWindowTest, DoubleClickRunsTheHandlerBeforeTheEditor) {
  GridModel& t = *window_->table_model();
  t.SetCellData(3, 5, kDataText, Text("x"));
  // A single click first moves the focus to row 3, so the handler can be checked to see the cursor
  // already there.
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CellCentre(3, 5));
  EXPECT_EQ(t.GetCursorRow(), 3);
  QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, CellCentre(3, 5));
  EXPECT_EQ(cursor_row_at_double_click_, 3);
  EXPECT_FALSE(editor_open_at_double_click_);
  EXPECT_TRUE(window_->table()->IsEditing());
  auto* editor = window_->table()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  // The editor works in Unicode while the model holds GBK bytes, so the committed text is compared
  // through Gbk(). Return commits it and sets the modified flag.
  editor->setText(QString::fromUtf8("改"));
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(t.CellAt(3, 5).text, Gbk("改"));
  EXPECT_TRUE(t.CellAt(3, 5).state & kStateModified);

  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CellCentre(2, 2));
  QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, CellCentre(2, 2));
  EXPECT_FALSE(window_->table()->IsEditing());  // read-only column
}

// The double-click acts on the row under the pointer, on any column, whatever
// cell had the focus; off the data rows it acts on none.
TEST_P(MainWindowTest, DoubleClickActsOnTheRowUnderThePointer) {
  struct Case {
    const char* name;
    QPoint focus_click;  // the click before, elsewhere
    QPoint double_click;
    int row;
  };
  // The widths of the eight columns add up to 2630, so this is x = 2635. That lies outside the
  // visible viewport, but the event is sent straight to the widget, so the point need not be on
  // screen.
  const int right_of_last_column = 60 + 70 + 50 + 70 + 80 + 150 + 150 + 2000 + 5;
  const Case cases[] = {
      {"序号 of row 4 after row 2's code", CellCentre(2, 1), CellCentre(4, 0), 4},
      {"序号 of row 1 after row 3's theme", CellCentre(3, 4), CellCentre(1, 0), 1},
      {"the code of row 3 after row 1's code", CellCentre(1, 1), CellCentre(3, 1), 3},
      {"the read-only name of row 2", CellCentre(4, 1), CellCentre(2, 3), 2},
      {"the header row", CellCentre(2, 1), CellCentre(0, 1), -1},
      {"the header's 序号", CellCentre(2, 1), CellCentre(0, 0), -1},
      {"below the last row", CellCentre(2, 1), QPoint(100, 24 * 5 + 12), -1},
      {"right of the last column", CellCentre(2, 1), QPoint(right_of_last_column, 24 * 3 + 12), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset for each case, so that a count of 1 belongs to this double-click and a stale row
    // cannot match.
    double_clicks_ = 0;
    row_at_double_click_ = -2;
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, c.focus_click);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, c.double_click);
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, c.double_click);
    EXPECT_EQ(double_clicks_, 1);
    EXPECT_EQ(row_at_double_click_, c.row);
    // Not every case opens an editor. One left open would still be there when the next case
    // clicks.
    if (window_->table()->IsEditing()) QTest::keyClick(window_->table()->findChild<QLineEdit*>(), Qt::Key_Escape);
  }
}

// A box belongs to the board's window and stays in front of it: a window
// manager keeps it above the window, and a press on the window brings it
// forward when the window was raised over it.
TEST_P(MainWindowTest, AMessageBoxStaysInFrontOfTheWindow) {
  // Filled in while the box is up and checked after it has closed. All flags start as false, so a
  // step that was never reached counts as a failure.
  struct Seen {
    bool shown = false, transient_for_the_window = false, in_front = false, modal = false;
    bool in_front_after_the_raise_and_a_press = false;
  } seen;
  // ShowMessageBox blocks until the box is closed, so these steps are queued beforehand and run
  // from the box's own event loop.
  QTimer::singleShot(0, [&] {
    QMessageBox* box = nullptr;
    seen.shown = QTest::qWaitFor(
        [&] {
          // Qt may call the box visible before the X server shows it, hence the second condition
          // on the server's view.
          for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
          }
          return box && ViewableOnScreen(box->winId());
        },
        kSettleMs);
    // Without a box the pointer is null or its window is not on screen, so none of the steps below
    // can run.
    if (!seen.shown) return;
    seen.transient_for_the_window = box->windowHandle()->transientParent() == window_->windowHandle();
    seen.modal = QApplication::activeModalWidget() == box;
    seen.in_front = QTest::qWaitFor([&] { return StackedAbove(box->winId(), window_->winId()); }, kSettleMs);
    // The raise goes through the X server from outside Qt and puts the window over the box on
    // purpose; the press after it must bring the box back. xdotool moves in screen coordinates,
    // hence mapToGlobal.
    Xdotool({"windowraise", std::to_string(window_->winId())});
    const QPoint away = window_->mapToGlobal(QPoint(40, window_->height() - 40));  // the 序号 column, far from the box
    Xdotool({"mousemove", std::to_string(away.x()), std::to_string(away.y()), "click", "1"});
    seen.in_front_after_the_raise_and_a_press =
        QTest::qWaitFor([&] { return StackedAbove(box->winId(), window_->winId()); }, kSettleMs);
    // Ends the blocking call below. Any new early return after the box has been found would leave
    // the test hanging.
    box->done(QMessageBox::Ok);
  });
  ShowMessageBox(Gbk("请打开通达信！"), Gbk("信息："), MessageBoxIcon::kNone);  // returns once the box is closed
  ASSERT_TRUE(seen.shown);
  EXPECT_TRUE(seen.transient_for_the_window);
  EXPECT_TRUE(seen.modal);
  EXPECT_TRUE(seen.in_front);
  EXPECT_TRUE(seen.in_front_after_the_raise_and_a_press);
}

TEST_P(MainWindowTest, DraggingAHeaderDividerResizesTheColumn) {
  GridModel& t = *window_->table_model();
  QPoint divider(60 + 70, 12);  // right edge of column 1, in the header row
  QTest::mousePress(Viewport(), Qt::LeftButton, {}, divider);
  // A move has no button of its own, but it must report the left one as held to count as a drag.
  // Moving 25 pixels turns the width of 70 into 95.
  QMouseEvent move(QEvent::MouseMove, QPointF(divider + QPoint(25, 0)),
                   Viewport()->mapToGlobal(QPointF(divider + QPoint(25, 0))), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(Viewport(), &move);
  QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, divider + QPoint(25, 0));
  EXPECT_EQ(t.ColumnWidth(1), 95);
  EXPECT_EQ(t.GetCursorRow(), -1);  // grabbing a divider does not move the focus
}

TEST_P(MainWindowTest, KeyboardMovesTheFocusAndCopies) {
  GridModel& t = *window_->table_model();
  t.SetCellData(1, 1, kDataText, Text("600519"));
  window_->table()->setFocus();
  QTest::keyClick(window_->table(), Qt::Key_Down);
  // With no focus cell yet, Down lands on the first data row and on column 1, not on the header or
  // column 0.
  EXPECT_EQ(t.GetCursorRow(), 1);
  EXPECT_EQ(t.FocusColumn(), 1);
  QTest::keyClick(window_->table(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "600519");
  QTest::keyClick(window_->table(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(t.GetCursorRow(), 4);
  EXPECT_EQ(t.FocusColumn(), 7);
}

// After every keyboard move the focus cell is whole in the table's view (a
// cell wider than the view shows its left part), and the table with both its
// scroll bars lies inside the window.
TEST_P(MainWindowTest, KeyboardMovesKeepTheFocusCellWholeInView) {
  GridModel& t = *window_->table_model();
  // The 5 rows become 85, so the last row is 84 and the table needs its vertical scroll bar.
  for (int i = 0; i < 80; ++i) t.InsertRow();
  QApplication::processEvents();
  window_->table()->setFocus();
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int row;  // 0: wherever the view's page height takes it
    int column;
  } steps[] = {
      {Qt::Key_Down, Qt::NoModifier, 1, 1},      {Qt::Key_End, Qt::ControlModifier, 84, 7},
      {Qt::Key_Home, Qt::NoModifier, 84, 1},     {Qt::Key_Up, Qt::NoModifier, 83, 1},
      {Qt::Key_PageUp, Qt::NoModifier, 0, 1},    {Qt::Key_PageDown, Qt::NoModifier, 0, 1},
      {Qt::Key_Right, Qt::NoModifier, 0, 2},     {Qt::Key_End, Qt::NoModifier, 0, 7},
      {Qt::Key_Home, Qt::ControlModifier, 1, 1}, {Qt::Key_End, Qt::ControlModifier, 84, 7},
  };
  QWidget* viewport = Viewport();
  const QRect view(QPoint(0, 0), viewport->size());
  for (const Step& s : steps) {
    QTest::keyClick(window_->table(), s.key, s.modifiers);
    SCOPED_TRACE(testing::Message() << "at " << t.GetCursorRow() << ", " << t.FocusColumn());
    if (s.row > 0) {
      EXPECT_EQ(t.GetCursorRow(), s.row);
    }
    EXPECT_EQ(t.FocusColumn(), s.column);
    QRect cell = window_->table()->VisualCellRect(t.GetCursorRow(), t.FocusColumn());
    // The last column is 2000 wide and cannot fit. With its width cut to the view's less 60,
    // contains() still demands the full height and a left edge between 0 and 60.
    if (cell.width() > view.width() - 60) cell.setWidth(view.width() - 60);
    EXPECT_TRUE(view.contains(cell)) << cell.x() << "," << cell.y() << " " << cell.width() << "x" << cell.height();
  }
  const QRect table = window_->table()->geometry();
  EXPECT_TRUE(window_->rect().contains(table));
  for (QScrollBar* bar : {window_->table()->horizontalScrollBar(), window_->table()->verticalScrollBar()}) {
    EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->isVisible(); }, kSettleMs)) << bar->orientation();
    // A scroll bar's own geometry is relative to its parent inside the table, so it is mapped to
    // window coordinates before the comparison.
    EXPECT_TRUE(window_->rect().contains(QRect(bar->mapTo(window_.get(), QPoint(0, 0)), bar->size())));
  }
}

TEST_P(MainWindowTest, EscClosesTheWindowUnlessTheEditorTakesIt) {
  GridModel& t = *window_->table_model();
  t.SetFocusCell(1, 1);
  window_->table()->StartEditing();
  auto* editor = window_->table()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_FALSE(window_->table()->IsEditing());
  // A push button has no use for Esc, so the key travels on to the window, which closes.
  QTest::keyClick(window_->fetch_button(), Qt::Key_Escape);
  EXPECT_FALSE(window_->isVisible());
}

// The returned name becomes part of the test's name, so it must be unique for each kind and hold
// only letters, digits and underscores.
std::string ParamName(const testing::TestParamInfo<WindowManagerKind>& info) { return WindowManagerName(info.param); }

INSTANTIATE_TEST_SUITE_P(Openbox, LateWindowManagerTest,
                         testing::Values(WindowManagerKind::kOpenbox, WindowManagerKind::kOpenboxWithoutSideBorders),
                         ParamName);
// This suite also runs without a window manager, where outer and client size are equal; the two
// openbox kinds cover different frames.
INSTANTIATE_TEST_SUITE_P(WindowManagers, MainWindowTest,
                         testing::Values(WindowManagerKind::kNone, WindowManagerKind::kOpenbox,
                                         WindowManagerKind::kOpenboxWithoutSideBorders),
                         ParamName);

}  // namespace
