// Byte-wise searching and cutting of GBK text that never splits a
// double-byte character.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/types.h"

// True for a byte that starts a double-byte character (0x81 to 0xFE).
bool IsGbkLeadByte(unsigned char c);

// Length in bytes of the character that starts at `pos` (1 or 2).
size_t GbkCharLength(std::string_view text, size_t pos);

// Length of the longest prefix of at most `limit` bytes that does not end
// inside a double-byte character.
size_t GbkCutLength(std::string_view text, size_t limit);

// Position of the first match of `needle` starting on a character boundary at or
// after `from`, or npos.
size_t GbkFind(std::string_view text, std::string_view needle, size_t from = 0);

inline bool GbkContains(std::string_view text, std::string_view needle) {
  return GbkFind(text, needle) != std::string_view::npos;
}
