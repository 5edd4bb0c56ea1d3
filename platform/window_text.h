// Window titles and class names as the board compares them: GBK text of which
// at most 254 bytes take part, what a 255-byte buffer holds with its zero.
#pragma once

#include <cstddef>

#include "platform/types.h"

constexpr size_t kWindowTextLimit = 254;

inline Text CutToWindowTextLimit(Text text) {
  if (text.size() > kWindowTextLimit) text.resize(kWindowTextLimit);
  return text;
}
