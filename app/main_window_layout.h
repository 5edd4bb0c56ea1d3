// The main window as stored, for the Qt and the Win32 window alike: its outer
// size, its three controls' names, captions and places, and the layout rule.
#pragma once

// A control's place: its left and top in the window's client pixels and its
// outer size.
struct ControlPlace {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct ControlLayout {
  const char* name;     // UTF-8, the control's name in the stored window
  const char* caption;  // UTF-8; empty for the table
  ControlPlace place;
};

constexpr int kMainWindowWidth = 958;  // outer size, frame and title bar included
constexpr int kMainWindowHeight = 423;
constexpr ControlLayout kFetchButtonLayout{"按钮1", "按钮", {8, 8, 80, 32}};
constexpr ControlLayout kOpenButtonLayout{"按钮2", "打开表格", {504, 8, 136, 40}};
// The table's stored size; the layout rule resizes it before the window shows.
constexpr ControlLayout kTableLayout{"高级表格1", "", {8, 56, 936, 328}};

// The layout rule keeps the table fitted to the window: computed from the
// window's outer size and the fetch button's height, clamped to 0..32627, and
// cut where it would reach past the client area, so that the table ends as
// far inside the client area's right and bottom edges as it starts from the
// left (8 pixels) and its scroll bars are always in sight. By the outer size
// alone the table reaches about 40 pixels below a framed window's client area.
struct TableSize {
  int width = 0;
  int height = 0;
};

constexpr int kMaxControlSize = 32627;

int ClampControlSize(int size);
TableSize TableSizeForWindow(int window_width, int window_height, int button_height, int client_width,
                             int client_height);
