// Table files written by hand from the format's own numbers, never from the
// reader's and writer's constants: a little-endian byte builder, and files of
// the older versions 1 to 5 made from a version-6 file the writer produced.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class LittleEndianBytes {
 public:
  LittleEndianBytes& Int(int32_t v);  // four bytes, the least significant first
  LittleEndianBytes& Short(uint16_t v);
  LittleEndianBytes& Raw(std::string_view bytes);
  // `text` followed by zero bytes up to `width`; `text` must fit.
  LittleEndianBytes& Field(std::string_view text, size_t width);
  LittleEndianBytes& Zeros(size_t count);
  // Overwrites the four bytes at `offset` with `v`.
  LittleEndianBytes& IntAt(size_t offset, int32_t v);
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The 32-bit little-endian integer at `offset`.
int32_t LittleEndianAt(std::string_view bytes, size_t offset);

// The same table as `version6` in `version` (1 to 5): the settings block cut to
// that version's size, each cell text in a 256-byte field, and the sections the
// version lacks left out.
std::string DowngradeTableFile(const std::string& version6, int32_t version);
