/*
 * Builds and reads little-endian bytes, and rewrites a version-6 table file as an older version.
 * DowngradeTableFile walks the input once with a Cursor and appends to a LittleEndianBytes. The
 * counts in the settings block say how long each section is, so the sections must be taken in file
 * order.
 */
#include "tests/support/old_table_files.h"

#include <algorithm>
#include <stdexcept>

LittleEndianBytes& LittleEndianBytes::Int(int32_t v) {
  // Shifts work on the unsigned value, so negative numbers keep their bit pattern. 464 is 0x1D0
  // and goes out as D0 01 00 00.
  const uint32_t u = static_cast<uint32_t>(v);
  for (int shift = 0; shift < 32; shift += 8) bytes_ += static_cast<char>((u >> shift) & 0xFF);
  return *this;
}

LittleEndianBytes& LittleEndianBytes::Short(uint16_t v) {
  bytes_ += static_cast<char>(v & 0xFF);
  bytes_ += static_cast<char>(v >> 8);
  return *this;
}

LittleEndianBytes& LittleEndianBytes::Raw(std::string_view bytes) {
  bytes_ += bytes;
  return *this;
}

LittleEndianBytes& LittleEndianBytes::Field(std::string_view text, size_t width) {
  if (text.size() > width) throw std::logic_error("text longer than its field");
  bytes_ += text;
  return Zeros(width - text.size());
}

LittleEndianBytes& LittleEndianBytes::Zeros(size_t count) {
  bytes_.append(count, '\0');
  return *this;
}

// Needs four bytes already present at `offset`; then the length and all later offsets stay as they
// were.
LittleEndianBytes& LittleEndianBytes::IntAt(size_t offset, int32_t v) {
  LittleEndianBytes four;
  four.Int(v);
  bytes_.replace(offset, 4, four.bytes());
  return *this;
}

int32_t LittleEndianAt(std::string_view bytes, size_t offset) {
  uint32_t u = 0;
  // Goes from the highest byte down; `at` throws std::out_of_range when the integer runs past the
  // end.
  for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(bytes.at(offset + static_cast<size_t>(i)));
  return static_cast<int32_t>(u);
}

namespace {

// Reads a version-6 file from the front, section by section.
class Cursor {
 public:
  explicit Cursor(std::string_view file) : file_(file) {}
  int32_t Int() {
    int32_t v = LittleEndianAt(file_, pos_);
    pos_ += 4;
    return v;
  }
  std::string_view Take(size_t n) {
    // Compares with what is left instead of adding to `pos_`, since a negative count from the file
    // becomes a huge size_t and the sum could wrap.
    if (n > file_.size() - pos_) throw std::out_of_range("table file ends early");
    std::string_view bytes = file_.substr(pos_, n);
    pos_ += n;
    return bytes;
  }

 private:
  // Only a view: the file's string must outlive the cursor and the pieces taken from it.
  std::string_view file_;
  size_t pos_ = 0;
};

}  // namespace

std::string DowngradeTableFile(const std::string& version6, int32_t version) {
  // Indexed by version, so `version` must be 1 to 5. Versions 2, 3 and 4 each add four bytes, the
  // count of the section that version introduced.
  static const size_t kBlockSize[] = {0, 124, 128, 132, 136, 464};
  Cursor in(version6);
  LittleEndianBytes out;
  const std::string_view header = in.Take(12);
  out.Raw(header.substr(0, 4)).Int(version).Raw(header.substr(8, 4));
  // The whole block is read whatever the target version, because the counts used below come from
  // it.
  const std::string_view block = in.Take(464);
  out.Raw(block.substr(0, kBlockSize[version]));
  auto count = [&](size_t offset) { return static_cast<size_t>(LittleEndianAt(block, offset)); };
  auto copy = [&](size_t n) { out.Raw(in.Take(n)); };

  copy(4 * (count(0) + count(4)));          // row heights, column widths
  for (size_t i = 0; i < count(84); ++i) {  // column types: 40 bytes, the item count last, 100 per item
    copy(36);
    const int32_t items = in.Int();
    out.Int(items);
    copy(100 * static_cast<size_t>(items));
  }
  copy(24 * count(88));                     // merged ranges
  for (size_t i = 0; i < count(92); ++i) {  // cell contents: the text moves into a 256-byte field
    copy(8);
    const std::string_view text = in.Take(static_cast<size_t>(in.Int()));
    // Text ends at its first zero byte or at 256 bytes: 300 bytes without a zero are cut to 256
    // and fill the field with no terminator. The length that preceded the text is not written.
    const std::string_view cut = text.substr(0, std::min(text.find('\0'), size_t{256}));
    out.Field(cut, 256);
    copy(4);
    const int32_t picture = in.Int();
    out.Int(picture);
    // The number is also the byte length of what follows; zero or less means nothing follows.
    copy(picture > 0 ? static_cast<size_t>(picture) : 0);
  }
  copy(68 * count(96));                                                            // fonts
  for (size_t offset = 100; offset <= 120; offset += 4) copy(12 * count(offset));  // colours to masked
  if (version >= 2) copy(12 * count(124));                                         // states
  if (version >= 3) copy(16 * count(128));                                         // row formulas
  if (version >= 4) copy(16 * count(132));                                         // column totals
  return out.bytes();
}
