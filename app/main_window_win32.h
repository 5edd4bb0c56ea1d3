// The board's one window on Win32 (the Qt one is main_window_qt.h), made with
// the window system's wide calls: the controls of app/main_window_layout.h,
// with the three events bound to handlers.
#pragma once

#include <windows.h>

#include <memory>

#include "app/main_window_handlers.h"
#include "base/types.h"
#include "grid/grid_control_win32.h"

class Win32MainWindow {
 public:
  // Control ids; IDOK (1) and IDCANCEL (2) stay with the keyboard rules.
  static constexpr int kFetchButtonId = 101;
  static constexpr int kOpenButtonId = 102;
  static constexpr int kTableId = 103;

  explicit Win32MainWindow(MainWindowHandlers handlers);
  ~Win32MainWindow();
  Win32MainWindow(const Win32MainWindow&) = delete;
  Win32MainWindow& operator=(const Win32MainWindow&) = delete;

  // Creates the window hidden with its controls, runs the created handler and
  // the size-changed handler once, and shows it centred on the screen. False
  // when the window or one of its controls could not be made.
  bool Load();

  // Null before Load and once the window is destroyed.
  HWND hwnd() const { return hwnd_; }
  HWND fetch_button() const { return button1_; }
  HWND open_button() const { return button2_; }
  Win32GridControl* table() const { return table_.get(); }
  const std::shared_ptr<GridModel>& table_model() const { return table_model_; }
  // The size-changed handler for an outer window size.
  void ApplyLayout(int outer_width, int outer_height);
  // The title (GBK), shown through the wide calls whatever the ANSI code page.
  void SetTitle(const Text& title);
  // The busy pointer (an arrow with an hourglass: clicks still work) over the
  // window and its controls, or the controls' own.
  void ShowBusy(bool busy);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK KeyboardHook(int code, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  // Esc and Tab for every message loop of the thread, the fetch's wait
  // included; true when the key was taken.
  bool TranslateKeyboard(const MSG& msg);
  void OnSizeChanged();
  // Gives the focus back to the control that had it when the window was last active.
  void OnActivate(bool active);

  MainWindowHandlers handlers_;
  HWND hwnd_ = nullptr;
  HWND button1_ = nullptr;
  HWND button2_ = nullptr;
  std::shared_ptr<GridModel> table_model_;
  std::unique_ptr<Win32GridControl> table_;
  HWND focus_to_restore_ = nullptr;
  HICON icon_ = nullptr;
  HHOOK keyboard_hook_ = nullptr;
  bool busy_ = false;
};
