// Compares two byte strings for a test and, where they differ, says where
// instead of printing binary files whole.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

inline testing::AssertionResult SameBytes(std::string_view actual, std::string_view expected) {
  if (actual == expected) return testing::AssertionSuccess();
  size_t at =
      std::mismatch(actual.begin(), actual.begin() + std::min(actual.size(), expected.size()), expected.begin()).first -
      actual.begin();
  return testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                     << " were expected, first different at byte " << at;
}
