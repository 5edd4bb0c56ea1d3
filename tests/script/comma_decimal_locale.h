// A test fixture that runs under a comma-decimal LC_NUMERIC (de_DE.UTF-8, which
// scripts/install-deps generates), where "%g" writes 1.5 as "1,5".
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

class CommaDecimalLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 is missing: run scripts/install-deps";
    char written[16];
    std::snprintf(written, sizeof written, "%.1f", 1.5);
    ASSERT_STREQ(written, "1,5");  // the C library really writes a decimal comma now
  }
  void TearDown() override { std::setlocale(LC_NUMERIC, saved_.c_str()); }

 private:
  std::string saved_;
};
