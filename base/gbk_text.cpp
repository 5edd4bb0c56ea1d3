#include "base/gbk_text.h"

bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

namespace {

bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

}  // namespace

size_t GbkCharLength(std::string_view text, size_t pos) {
  if (pos + 1 < text.size() && IsGbkLeadByte(static_cast<unsigned char>(text[pos])) &&
      IsTrailByte(static_cast<unsigned char>(text[pos + 1]))) {
    return 2;
  }
  return 1;
}

size_t GbkCutLength(std::string_view text, size_t limit) {
  size_t end = 0;
  while (end < text.size()) {
    size_t next = end + GbkCharLength(text, end);
    if (next > limit) break;
    end = next;
  }
  return end;
}

size_t GbkFind(std::string_view text, std::string_view needle, size_t from) {
  if (needle.empty()) return from <= text.size() ? from : std::string_view::npos;
  size_t pos = 0;
  while (pos < from && pos < text.size()) pos += GbkCharLength(text, pos);
  for (; pos + needle.size() <= text.size(); pos += GbkCharLength(text, pos)) {
    if (text.compare(pos, needle.size(), needle) == 0) return pos;
  }
  return std::string_view::npos;
}
