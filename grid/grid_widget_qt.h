// The on-screen table on Qt Widgets (the Win32 one is grid_control_win32.h):
// paints a GridModel, scrolls it, lets the user move the focus, drag dividers,
// edit cells in place and copy a cell's text. What each event does is
// GridInteraction's; this class draws and wires events.
#pragma once

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "grid/grid_interaction.h"
#include "grid/grid_model.h"

class QtGridWidget : public QAbstractScrollArea {
  Q_OBJECT
 public:
  // Runs before the grid's own double-click handling with the key state
  // (GridKeyState bits); returning false cancels it.
  using DoubleClickHandler = std::function<std::optional<bool>(int x, int y, int key_state)>;

  explicit QtGridWidget(std::shared_ptr<GridModel> model, QWidget* parent = nullptr);
  ~QtGridWidget() override;

  GridModel& model() { return *model_; }
  const std::shared_ptr<GridModel>& shared_model() const { return model_; }
  void SetDoubleClickHandler(DoubleClickHandler handler) { double_click_ = std::move(handler); }
  // The data row under a point of the cell area (the handler's x, y); -1 for none.
  int32_t DataRowAt(int x, int y) const { return interaction_.DataRowAt(x, y); }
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
  // Brings the scroll bars to the interaction's view after it moved it.
  void ShowOffset();
  void FinishEditing(bool commit);

  std::shared_ptr<GridModel> model_;
  GridInteraction interaction_;
  DoubleClickHandler double_click_;
  QPointer<QLineEdit> editor_;
  QString editor_opened_text_;
  bool scroll_update_pending_ = false;
};
