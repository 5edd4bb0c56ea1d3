// Window titles and class names as the board compares them: GBK text of which
// at most 254 bytes take part, what a 255-byte buffer holds with its zero.
#pragma once

#include <cstddef>

#include "base/gbk_text.h"
#include "base/types.h"

constexpr size_t kWindowTextLimit = 254;

// Never keeps half of a double-byte character.
inline Text CutToWindowTextLimit(Text text) {
  text.resize(GbkCutLength(text, kWindowTextLimit));
  return text;
}
