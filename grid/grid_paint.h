// Which cells a repaint touches and how each one looks, worked out from the
// model alone: the Qt widget and the Win32 control walk the same plan and only
// turn it into their own drawing calls.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "grid/grid_geometry.h"
#include "grid/grid_model.h"

// Pixels between a cell's edges and its text, left and right / top and bottom.
constexpr int kCellTextInsetX = 3;
constexpr int kCellTextInsetY = 1;
// Width of the frame drawn around the focus cell.
constexpr int kFocusFrameWidth = 2;

struct CellLook {
  int32_t row = 0, column = 0;
  PixelRect rect;       // the whole cell, in viewport pixels
  PixelRect text_rect;  // where its text goes
  // The background: the system's button-face colour, or a COLORREF.
  bool button_face_background = false;
  uint32_t background = 0;
  uint32_t text_colour = 0;
  Text text;            // GBK as shown: a masked cell shows one '*' per byte
  uint32_t format = 0;  // DrawText flags
  bool bold = false, italic = false, underline = false;
  bool bottom_line = false, right_line = false;  // grid lines along these edges
  std::optional<PixelRect> focus_frame;          // the frame's outer rectangle
};

// A part of the viewport painted under one clip: the scrolled cells first,
// then the fixed rows and the fixed columns over them, then the fixed corner.
struct PaintBand {
  PixelRect clip;
  std::vector<CellLook> cells;
};

// The bands and cells that intersect `dirty`, for a viewport of the given size.
std::vector<PaintBand> PlanPaint(const GridModel& grid, ScrollOffset offset, int64_t viewport_width,
                                 int64_t viewport_height, PixelRect dirty);
