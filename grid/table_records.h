// A table's file kept encoded between saves: the records of every row (cell
// contents, fonts, colours, formats, diagonals, insets, masked flags and state
// words) encoded on their own and kept, so that a save encodes again only the
// rows changed since the last one, and hands the file on as pieces that point
// into the kept records, which no later change alters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "grid/table.h"

class TableRecords {
 public:
  // The record sections in file order.
  enum Section { kContents, kFonts, kBackgrounds, kTextColours, kFormats, kDiagonals, kInsets, kMasked, kStates };
  static constexpr int kSectionCount = 9;

  // One version of the file: its bytes are Pieces() one after another. It
  // stays as it is whatever happens to the table or the records later, and
  // may be read on another thread.
  class Image {
   public:
    void Pieces(std::vector<std::string_view>& out) const;
    std::string Bytes() const;
    // The file's size in bytes.
    uint64_t size() const { return size_; }

   private:
    friend class TableRecords;
    struct Block;
    std::string head_;    // header, settings block
    std::string middle_;  // column widths, column types, merged ranges
    std::string tail_;    // the rules
    std::vector<std::shared_ptr<const Block>> blocks_;
    uint64_t size_ = 0;
  };

  // The row's records, or the rows from `row` on, are to be encoded again
  // (its cells or its height changed; rows were inserted or removed there).
  void RowChanged(int32_t row) {
    if (row >= changed_from_) return;  // encoded again in any case
    if (changed_.empty() || changed_.back() != row) changed_.push_back(row);
  }
  void RowsChangedFrom(int32_t row) { changed_from_ = std::min(changed_from_, row); }

  // Brings the records up to `table`, encoding again the rows marked changed
  // (every row when the column count or a grid-wide value that decides a
  // cell's records changed), and gives the whole file.
  std::shared_ptr<const Image> Encode(const Table& table);

 private:
  struct Row;
  using Block = Image::Block;
  // Rows a block holds: a save copies one pointer per block, a change copies
  // the pointers of its block once the block is shared with a saved image.
  static constexpr int32_t kBlockRows = 256;

  void CollectCellsWithRecords(const Table& table, int32_t row);
  void EncodeRow(const Table& table, int32_t row);
  static std::shared_ptr<const Row> EmptyRow();
  // Puts a row's records in its block, in place of those it had.
  void StoreRow(int32_t row, std::shared_ptr<const Row> encoded);
  Block& MutableBlock(size_t index);

  std::vector<std::shared_ptr<Block>> blocks_;
  std::array<int64_t, kSectionCount> counts_{};
  uint64_t record_bytes_ = 0;  // of every row's records
  std::vector<int32_t> changed_;
  int32_t changed_from_ = 0;
  int32_t rows_ = 0;
  int32_t columns_ = -1;
  uint32_t cell_background_ = 0;
  uint32_t cell_text_colour_ = 0;
  LogFont default_font_;
  // The cells of the row being encoded, by column; kept for every row.
  std::vector<std::pair<int32_t, const Cell*>> row_cells_;
  // For each of them, a bit for each section it has a record in.
  std::vector<uint32_t> cell_sections_;
};
