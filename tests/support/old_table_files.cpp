#include "tests/support/old_table_files.h"

#include "grid/byte_io.h"
#include "grid/table_format.h"

using namespace table_format;

std::string DowngradeTableFile(const std::string& v6, int32_t version) {
  ByteReader r(v6);
  std::string_view header, block;
  r.Bytes(kHeaderSize, &header);
  r.Bytes(SettingsBlockSize(6), &block);
  ByteWriter w;
  w.Raw(header.substr(0, 4));
  w.Int(version);
  w.Raw(header.substr(8));
  w.Raw(block.substr(0, SettingsBlockSize(version)));
  auto copy = [&](size_t n) {
    std::string_view bytes;
    r.Bytes(n, &bytes);
    w.Raw(bytes);
  };
  int32_t rows = IntAt(block, 0), columns = IntAt(block, 4);
  copy(4 * static_cast<size_t>(rows + columns));
  for (int32_t i = 0; i < IntAt(block, kCountColumnTypes); ++i) {
    copy(kColumnTypeRecordSize - 4);
    int32_t items = 0;
    r.Int(&items);
    w.Int(items);
    copy(kColumnTypeItemSize * static_cast<size_t>(items));
  }
  copy(kMergedRangeRecordSize * static_cast<size_t>(IntAt(block, kCountMergedRanges)));
  for (int32_t i = 0; i < IntAt(block, kCountContents); ++i) {
    copy(8);
    int32_t length = 0;
    std::string_view text;
    r.Int(&length);
    r.Bytes(static_cast<size_t>(length), &text);
    w.Field(text.substr(0, text.find('\0')), kOldCellTextSize, kOldCellTextSize);
    int32_t check = 0, picture = 0;
    r.Int(&check);
    r.Int(&picture);
    w.Int(check);
    w.Int(picture);
    copy(static_cast<size_t>(picture));
  }
  copy(kFontRecordSize * static_cast<size_t>(IntAt(block, kCountFonts)));
  for (size_t offset = kCountBackgrounds; offset <= kCountMasked; offset += 4) {
    copy(kValueRecordSize * static_cast<size_t>(IntAt(block, offset)));
  }
  if (version >= 2) copy(kValueRecordSize * static_cast<size_t>(IntAt(block, kCountStates)));
  if (version >= 3) copy(kRuleRecordSize * static_cast<size_t>(IntAt(block, kCountRowFormulas)));
  if (version >= 4) copy(kRuleRecordSize * static_cast<size_t>(IntAt(block, kCountColumnTotals)));
  return std::move(w.bytes());
}
