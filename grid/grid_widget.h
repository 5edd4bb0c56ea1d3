// The on-screen table: paints a GridModel, scrolls it, lets the user move the
// focus, drag dividers, edit cells in place and copy a cell's text.
#pragma once

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "grid/grid_geometry.h"
#include "grid/grid_model.h"

class GridWidget : public QAbstractScrollArea {
  Q_OBJECT
 public:
  // Key-state bits of the double-click event.
  enum KeyState { kCtrl = 1, kShift = 2, kAlt = 4 };
  // Runs before the grid's own double-click handling; returning false cancels it.
  using DoubleClickHandler = std::function<std::optional<bool>(int x, int y, int key_state)>;

  explicit GridWidget(std::shared_ptr<GridModel> model, QWidget* parent = nullptr);
  ~GridWidget() override;

  GridModel& model() { return *model_; }
  const std::shared_ptr<GridModel>& shared_model() const { return model_; }
  void SetDoubleClickHandler(DoubleClickHandler handler) { double_click_ = std::move(handler); }
  bool IsEditing() const { return editor_ != nullptr; }
  // Opens the in-place editor on the focus cell when the user may edit it.
  bool StartEditing();
  QRect VisualCellRect(int32_t row, int32_t column) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void ModelChanged();
  void UpdateScrollBars();
  ScrollOffset Offset() const;
  void MoveFocus(int32_t row, int32_t column);
  void FinishEditing(bool commit);

  std::shared_ptr<GridModel> model_;
  DoubleClickHandler double_click_;
  QPointer<QLineEdit> editor_;
  int32_t editor_row_ = -1, editor_column_ = -1;
  int32_t dragging_column_ = -1, dragging_row_ = -1;
  int drag_origin_ = 0, drag_start_size_ = 0;
  bool scroll_update_pending_ = false;
};
