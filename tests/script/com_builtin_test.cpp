// The Linux COM layer's own conversions: its Variant reads and writes numbers
// as the C locale does, whatever the process's locale, as OLE Automation does
// under an English system.
#include <gtest/gtest.h>

#include "platform/com.h"
#include "script/com_call.h"
#include "tests/script/comma_decimal_locale.h"
#include "tests/script/echo_component.h"

namespace {

TEST(Com, VariantConversions) {
  using com::Variant;
  EXPECT_EQ(*com::ChangeToText(Variant(int32_t{42})), u"42");
  EXPECT_EQ(*com::ChangeToText(Variant(0.1)), u"0.1");
  EXPECT_EQ(*com::ChangeToText(Variant()), u"");
  // Null is refused, unlike the empty Variant above, which becomes an empty text. The optional is
  // tested here and not dereferenced, because it holds nothing.
  EXPECT_FALSE(com::ChangeToText(Variant(com::Null{})));
  EXPECT_EQ(*com::ChangeToNumber(Variant(std::u16string(u" 7 "))), 7);
  EXPECT_FALSE(com::ChangeToNumber(Variant(std::u16string(u"7x"))));
  // Truth converts to -1 and not to 1, since OLE Automation's VARIANT_TRUE is -1.
  EXPECT_EQ(*com::ChangeToNumber(Variant(true)), -1);
  EXPECT_TRUE(*com::ChangeToBool(Variant(std::u16string(u"True"))));
  EXPECT_FALSE(*com::ChangeToBool(Variant(0.0)));
  EXPECT_FALSE(com::ChangeToBool(Variant(std::u16string(u"maybe"))));
}

using NumberConversions = CommaDecimalLocale;

TEST_F(NumberConversions, ReadTextAsTheCLocaleDoesWhateverTheLocale) {
  struct Case {
    const char16_t* text;
    std::optional<double> number;
  } cases[] = {
      {u"1.5", 1.5},
      {u" 7 ", 7},
      {u"\n-2.25e1\t", -22.5},
      {u"+1", 1},
      {u".5", 0.5},
      {u"5.", 5},
      {u"0x10", 16},
      {u"-0X1p3", -8},
      {u"1e-400", 0},
      {u"1,5", std::nullopt},
      {u"7x", std::nullopt},
      {u"", std::nullopt},
      {u"1e999", std::nullopt},
      {u"inf", std::nullopt},
      {u"nan", std::nullopt},
      {u"--1", std::nullopt},
      {u"- 1", std::nullopt},
      {u"1 5", std::nullopt},
      {u"\u0661", std::nullopt},  // an Arabic-Indic digit is not a digit here
  };
  // "0x10" reads as 16, "-0X1p3" as -(1 x 2^3) = -8 and "-2.25e1" as -22.5; blanks may surround a
  // number but not split it. A value too small for a double, "1e-400", counts as read and gives 0,
  // while the overflowing "1e999" gives no number, as do the words "inf" and "nan".
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    EXPECT_EQ(com::ChangeToNumber(com::Variant(std::u16string(c.text))), c.number);
  }
  EXPECT_EQ(*com::ChangeToText(com::Variant(1.5)), u"1.5");
  EXPECT_EQ(*com::ChangeToText(com::Variant(-1e21)), u"-1e+21");
  // Fifteen significant digits are written, so 1/3 ends after its fifteenth 3.
  EXPECT_EQ(*com::ChangeToText(com::Variant(1.0 / 3)), u"0.333333333333333");
  EXPECT_TRUE(*com::ChangeToBool(com::Variant(std::u16string(u"0.5"))));
}

TEST_F(NumberConversions, CrossTheCallLayerWithAPoint) {
  com::RegisterClassFactory("Test.Echo", [](uint32_t, com::Unknown** out) -> com::HResult {
    *out = new Echo;
    return com::kOk;
  });
  ComObject echo;
  ASSERT_TRUE(CreateComObject(echo, "Test.Echo"));
  EXPECT_EQ(CallText(echo, "Echo", {CallArg::OfNumber(1.5)}), "1.5");
  EXPECT_EQ(CallText(echo, "Echo", {CallArg::OfNumber(-0.000125)}), "-0.000125");
  EXPECT_EQ(CallNumber(echo, "Echo", {CallArg::Of("12.5")}), 12.5);
  EXPECT_EQ(LastCallStatus(), 0);
  // The comma is refused even though this locale writes one, so "12,5" becomes neither 12 nor
  // 12.5. The 0 that comes back differs from a real 0 only by the status -8.
  EXPECT_EQ(CallNumber(echo, "Echo", {CallArg::Of("12,5")}), 0);
  EXPECT_EQ(LastCallStatus(), -8);
  EXPECT_TRUE(CallTruth(echo, "Echo", {CallArg::Of("0.5")}));
  EXPECT_EQ(LastCallStatus(), 0);
  // A text becomes a truth value through its number: "0.0" is false with status 0, a successful
  // conversion and not a failure.
  EXPECT_FALSE(CallTruth(echo, "Echo", {CallArg::Of("0.0")}));
  EXPECT_EQ(LastCallStatus(), 0);
  com::UnregisterClassFactory("Test.Echo");
}

}  // namespace
