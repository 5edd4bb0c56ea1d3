// The system's script control under a German Wine locale, whose decimal
// separator is a comma: numbers still cross with a decimal point. CTest runs
// it alone, under LC_ALL=de_DE.UTF-8.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/com.h"
#include "script/com_call.h"
#include "script/json_document.h"
#include "script/script_engine.h"

namespace {

TEST(SystemScriptControlUnderACommaLocale, NumbersCrossWithADecimalPoint) {
  wchar_t separator[8] = {};
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
  ASSERT_STREQ(separator, L",") << "run under LC_ALL=de_DE.UTF-8";
  EXPECT_EQ(*com::ChangeToText(com::Variant(1.5)), u"1.5");
  EXPECT_EQ(*com::ChangeToNumber(com::Variant(std::u16string(u"1.5"))), 1.5);
  EXPECT_EQ(*com::ChangeToNumber(com::Variant(std::u16string(u"1,5"))), 15);  // OLE's digit grouping
  ScriptEngine engine;
  EXPECT_EQ(engine.Eval("-1 / 3"), "-0.333333333333333");
  ASSERT_TRUE(engine.ExecuteStatement("function half(a) { return Number(a) / 2 }"));
  EXPECT_EQ(engine.Run("half", CallArg::Of("3")), "1.5");
  EXPECT_EQ(engine.Run("half", CallArg::OfNumber(0.5)), "0.25");
  JsonDocument d;
  ASSERT_TRUE(d.Parse(R"({"text":"1.5","n":2.75})"));
  EXPECT_EQ(d.GetNumber("text"), 1.5);
  EXPECT_TRUE(d.SetNumber("n", 1234567.890123456));
  EXPECT_EQ(d.GetText("n"), "1234567.890123");
  EXPECT_EQ(d.GetNumber("n"), 1234567.890123);
}

}  // namespace
