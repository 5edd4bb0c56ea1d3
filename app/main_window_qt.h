// The board's one window on Qt Widgets (the Win32 one is main_window_win32.h):
// the controls of app/main_window_layout.h, with the three events bound to
// handlers.
#pragma once

#include <QPushButton>
#include <QWidget>
#include <memory>

#include "app/main_window_handlers.h"
#include "app/main_window_layout.h"
#include "grid/grid_widget_qt.h"

class QtMainWindow : public QWidget {
  Q_OBJECT
 public:
  explicit QtMainWindow(MainWindowHandlers handlers);

  // Creates the controls' content (the created handler), fits the table once
  // (the size-changed handler) and shows the window centred on the screen.
  void Load();

  QPushButton* fetch_button() const { return button1_; }
  QPushButton* open_button() const { return button2_; }
  QtGridWidget* table() const { return table_; }
  std::shared_ptr<GridModel> table_model() const { return table_->shared_model(); }
  // The size-changed handler for an outer window size.
  void ApplyLayout(int outer_width, int outer_height);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool nativeEvent(const QByteArray& event_type, void* message, qintptr* result) override;

 private:
  void OnCreated();
  // The window's size with the window manager's frame, as it stands now.
  QSize OuterSize() const;
  // The size-changed handler for the window as it stands.
  void FitTable();
  // Until someone else resizes the window, keeps its outer size at the stored
  // one whatever frame the window manager puts round it; then fits the table.
  void OnFrameChanged();

  MainWindowHandlers handlers_;
  QPushButton* button1_;
  QPushButton* button2_;
  QtGridWidget* table_;
  bool exposed_ = false;
  bool keeping_stored_size_ = true;
  QSize requested_client_size_{kMainWindowWidth, kMainWindowHeight};
};
