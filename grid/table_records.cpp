#include "grid/table_records.h"

#include <algorithm>
#include <cstring>

#include "grid/grid_model.h"

namespace {

void WriteFont(ByteWriter& w, const LogFont& f) {
  w.Int(f.height);
  w.Int(f.width);
  w.Int(f.escapement);
  w.Int(f.orientation);
  w.Int(f.weight);
  const char flags[8] = {static_cast<char>(f.italic),        static_cast<char>(f.underline),
                         static_cast<char>(f.strike_out),    static_cast<char>(f.char_set),
                         static_cast<char>(f.out_precision), static_cast<char>(f.clip_precision),
                         static_cast<char>(f.quality),       static_cast<char>(f.pitch_and_family)};
  w.Raw(std::string_view(flags, 8));
  w.Raw(std::string_view(f.face_name, sizeof f.face_name));
}

bool SameFont(const LogFont& a, const LogFont& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

int32_t TableRecords::count(Section section) const {
  const Records& s = sections_[section];
  return s.count_end.empty() ? 0 : s.count_end.back();
}

std::string_view TableRecords::bytes(Section section) const { return sections_[section].bytes.view(); }

void TableRecords::Update(const GridModel& grid, int32_t first_changed_row) {
  const GridSettings& settings = grid.settings();
  if (grid.ColumnCount() != columns_ || settings.cell_background != cell_background_ ||
      settings.cell_text_colour != cell_text_colour_ || !SameFont(grid.default_font(), default_font_)) {
    first_changed_row = 0;
    columns_ = grid.ColumnCount();
    cell_background_ = settings.cell_background;
    cell_text_colour_ = settings.cell_text_colour;
    default_font_ = grid.default_font();
  }
  const int32_t kept = std::clamp(first_changed_row, 0, std::min(rows_, grid.RowCount()));
  for (Records& s : sections_) {
    s.bytes.Truncate(kept == 0 ? 0 : s.row_end[kept - 1]);
    s.row_end.resize(kept);
    s.count_end.resize(kept);
  }
  for (int32_t r = kept; r < grid.RowCount(); ++r) EncodeRow(grid, r);
  rows_ = grid.RowCount();
}

void TableRecords::EncodeRow(const GridModel& grid, int32_t row) {
  std::array<int32_t, kSectionCount> added{};
  auto value_record = [&](Section section, int32_t column, uint32_t value) {
    ByteWriter& w = sections_[section].bytes;
    w.Int(row);
    w.Int(column);
    w.UInt(value);
    ++added[section];
  };
  for (int32_t c = 0; c < grid.ColumnCount(); ++c) {
    const Cell& cell = grid.CellAt(row, c);
    if (!cell.text.empty() || cell.check != 0 || !cell.picture.empty()) {
      ByteWriter& w = sections_[kContents].bytes;
      w.Int(row);
      w.Int(c);
      w.Int(static_cast<int32_t>(cell.text.size() + 1));
      w.Raw(cell.text);
      w.Raw(std::string_view("\0", 1));
      w.Int(cell.check);
      w.Int(static_cast<int32_t>(cell.picture.size()));
      w.Raw(cell.picture);
      ++added[kContents];
    }
    if (FontsDiffer(cell.font, default_font_)) {
      ByteWriter& w = sections_[kFonts].bytes;
      w.Int(row);
      w.Int(c);
      WriteFont(w, cell.font);
      ++added[kFonts];
    }
    if (cell.background <= 0xFFFFFF && cell.background != cell_background_) {
      value_record(kBackgrounds, c, cell.background);
    }
    if (cell.text_colour <= 0xFFFFFF && cell.text_colour != cell_text_colour_) {
      value_record(kTextColours, c, cell.text_colour);
    }
    if (cell.format != kDefaultCellFormat) value_record(kFormats, c, cell.format);
    if (cell.diagonal != 0) value_record(kDiagonals, c, static_cast<uint32_t>(cell.diagonal));
    if (cell.picture_inset != kDefaultPictureInset) {
      value_record(kInsets, c, static_cast<uint32_t>(cell.picture_inset));
    }
    if (cell.masked != 0) value_record(kMasked, c, 1);
    if (cell.state != 0) value_record(kStates, c, cell.state);
  }
  for (int s = 0; s < kSectionCount; ++s) {
    Records& records = sections_[s];
    records.row_end.push_back(records.bytes.size());
    records.count_end.push_back((records.count_end.empty() ? 0 : records.count_end.back()) + added[s]);
  }
}
