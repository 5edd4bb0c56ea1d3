/*
 * Turns a model, a scroll offset and a dirty rectangle into an ordered list of clipped bands, with
 * each cell's colours, text and lines already resolved. PlanPaint visits four regions in painting
 * order, cuts each to the dirty area and has LookOf describe the cells that reach into it. The
 * model is only read and nothing is kept between calls.
 */
#include "grid/grid_paint.h"

#include <algorithm>

namespace {

// Edges that merely touch count as no overlap: x 0 to 60 against 60 to 100 gives right equal to
// left, hence an empty result.
PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  int64_t left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  int64_t right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

CellLook LookOf(const GridModel& g, int32_t row, int32_t column, const PixelRect& rect) {
  const GridSettings& s = g.settings();
  const Cell& cell = g.CellAt(row, column);
  CellLook look;
  look.row = row;
  look.column = column;
  look.rect = rect;
  look.text_rect = {rect.x + kCellTextInsetX, rect.y + kCellTextInsetY,
                    std::max<int64_t>(0, rect.width - 2 * kCellTextInsetX),
                    std::max<int64_t>(0, rect.height - 2 * kCellTextInsetY)};
  // kDefaultColour means unset. A fixed cell takes the grid's fixed background whatever its own
  // is; when that is unset, the flag must be tested before `background` is used.
  if (g.IsFixed(row, column)) {
    look.button_face_background = s.fixed_background == kDefaultColour;
    look.background = s.fixed_background;
  } else {
    look.background = cell.background == kDefaultColour ? s.cell_background : cell.background;
  }
  look.text_colour = cell.text_colour == kDefaultColour ? s.cell_text_colour : cell.text_colour;
  look.text = cell.masked ? Text(cell.text.size(), '*') : cell.text;
  look.format = cell.format;
  look.bold = cell.font.weight >= 700;
  look.italic = cell.font.italic != 0;
  look.underline = cell.font.underline != 0;
  look.bottom_line = s.grid_lines & 1;
  look.right_line = s.grid_lines & 2;
  // A cell 60 wide at x 0 gets a frame at x 1, 57 wide; the clamp keeps cells under 3 pixels from
  // a negative size.
  if (row == g.GetCursorRow() && column == g.FocusColumn()) {
    look.focus_frame =
        PixelRect{rect.x + 1, rect.y + 1, std::max<int64_t>(0, rect.width - 3), std::max<int64_t>(0, rect.height - 3)};
  }
  return look;
}

}  // namespace

std::vector<PaintBand> PlanPaint(const GridModel& g, ScrollOffset offset, int64_t viewport_width,
                                 int64_t viewport_height, PixelRect dirty) {
  std::vector<PaintBand> bands;
  const int64_t fixed_w = FixedWidth(g), fixed_h = FixedHeight(g);
  for (int pass = 0; pass < 4; ++pass) {
    const bool fixed_rows = pass == 1 || pass == 3, fixed_columns = pass == 2 || pass == 3;
    PixelRect band{fixed_columns ? 0 : fixed_w, fixed_rows ? 0 : fixed_h, fixed_columns ? fixed_w : viewport_width,
                   fixed_rows ? fixed_h : viewport_height};
    PixelRect clip = Intersect(band, dirty);
    if (clip.width <= 0 || clip.height <= 0) continue;
    PaintBand& out = bands.emplace_back();
    out.clip = clip;
    const int32_t r_end = fixed_rows ? g.FixedRowCount() : g.RowCount();
    const int32_t c_end = fixed_columns ? g.FixedColumnCount() : g.ColumnCount();
    // Sizes vary, so positions are summed from the first row, even for rows above the clip. With
    // fixed_h 24, offset.y 50 and rows of 24, y runs -26, -2, 22; the third row is the first to
    // pass 24.
    int64_t y = fixed_rows ? 0 : fixed_h - offset.y;
    for (int32_t r = fixed_rows ? 0 : g.FixedRowCount(); r < r_end && y < clip.y + clip.height; ++r) {
      const int64_t h = g.RowHeight(r);
      if (y + h > clip.y) {
        int64_t x = fixed_columns ? 0 : fixed_w - offset.x;
        for (int32_t c = fixed_columns ? 0 : g.FixedColumnCount(); c < c_end && x < clip.x + clip.width; ++c) {
          const int64_t w = g.ColumnWidth(c);
          if (x + w > clip.x) out.cells.push_back(LookOf(g, r, c, {x, y, w, h}));
          x += w;
        }
      }
      y += h;
    }
  }
  return bands;
}
