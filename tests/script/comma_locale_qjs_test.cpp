// Numbers through the QJSEngine component under a comma-decimal C library
// locale: scripts and documents still read and write a decimal point.
#include <gtest/gtest.h>

#include "script/com_call.h"
#include "script/json_document.h"
#include "script/script_engine.h"
#include "tests/script/comma_decimal_locale.h"

namespace {

using ScriptEngineUnderACommaLocale = CommaDecimalLocale;

// Results come back in the C library's number format rather than JavaScript's: 2e-7 gets a
// two-digit exponent, "2e-07", and -1 / 3 stops at 15 digits.
TEST_F(ScriptEngineUnderACommaLocale, NumbersComeBackWithADecimalPoint) {
  ScriptEngine engine;
  EXPECT_EQ(engine.Eval("1.5"), "1.5");
  EXPECT_EQ(engine.Eval("-1 / 3"), "-0.333333333333333");
  EXPECT_EQ(engine.Eval("2e-7"), "2e-07");
  EXPECT_TRUE(engine.ExecuteStatement("function half(a) { return Number(a) / 2 }"));
  EXPECT_EQ(engine.Run("half", CallArg::Of("3")), "1.5");
  EXPECT_EQ(engine.Run("half", CallArg::OfNumber(0.5)), "0.25");
}

using JsonDocumentUnderACommaLocale = CommaDecimalLocale;

// A number is stored with 13 significant digits, so reading it back can give a rounded value:
// 1234567.890123456 keeps seven digits before the point and six after it. In the same way 0.1 +
// 0.2, which is slightly above 0.3 as a double, comes back as exactly 0.3.
TEST_F(JsonDocumentUnderACommaLocale, NumbersAreWrittenAndReadWithADecimalPoint) {
  JsonDocument d;
  ASSERT_TRUE(d.Parse(R"({"text":"1.5","comma":"1,5","n":2.75})"));
  struct Case {
    double written;
    const char* text;  // 13 significant digits at most
    double read;
  } cases[] = {{1.5, "1.5", 1.5},
               {-0.1, "-0.1", -0.1},
               {0.1 + 0.2, "0.3", 0.3},
               {1e21, "1e+21", 1e21},
               {1234567.890123456, "1234567.890123", 1234567.890123}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(d.SetNumber("n", c.written));
    EXPECT_EQ(d.GetText("n"), c.text);
    EXPECT_EQ(d.GetNumber("n"), c.read);
  }
  EXPECT_EQ(d.GetNumber("text"), 1.5);
  EXPECT_EQ(LastCallStatus(), 0);
  // A comma is never taken for a decimal point, even under this locale: the read gives 0 with
  // status -8.
  EXPECT_EQ(d.GetNumber("comma"), 0);
  EXPECT_EQ(LastCallStatus(), -8);
}

}  // namespace
