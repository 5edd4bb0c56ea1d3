#include "script/com_call.h"

#include <gtest/gtest.h>

#include "platform/com.h"
#include "tests/script/comma_decimal_locale.h"

namespace {

// A component whose only member is a method "Echo" of one argument.
class Echo final : public com::Unknown, public com::Dispatch {
 public:
  explicit Echo(bool dispatch = true, bool type_info = true) : dispatch_(dispatch), type_info_(type_info) {}
  com::Dispatch* QueryDispatch() override { return dispatch_ ? this : nullptr; }
  bool HasTypeInfo() const override { return type_info_; }
  std::optional<com::MemberBinding> Bind(std::u16string_view name, com::InvokeKind kind) const override {
    if (name == u"Echo" && kind == com::InvokeKind::kMethod) return com::MemberBinding{1, 1, false};
    if (name == u"Fail" && kind == com::InvokeKind::kMethod) return com::MemberBinding{2, 0, false};
    return std::nullopt;
  }
  com::HResult Invoke(int id, com::InvokeKind, const std::vector<com::Variant>& args, com::Variant* result) override {
    if (id == 2) return com::kDispTypeMismatch;
    *result = args.empty() ? com::Variant() : args[0];
    return com::kOk;
  }

 private:
  bool dispatch_, type_info_;
};

TEST(Com, CreationByProgIdClassIdAndTheInvalidArgumentRetry) {
  int calls = 0;
  com::RegisterClass("Test.Echo", [&](uint32_t context, com::Unknown** out) -> com::HResult {
    ++calls;
    if (context == com::kAll) return com::kInvalidArg;  // refuse the first try only
    *out = new Echo;
    return com::kOk;
  });
  ComObject object;
  EXPECT_TRUE(CreateComObject(object, "Test.Echo"));
  EXPECT_EQ(calls, 2);
  ComObject by_id;
  EXPECT_TRUE(CreateComObject(by_id, "{Test.Echo}"));
  com::UnregisterClass("Test.Echo");
  ComObject missing = object;
  EXPECT_FALSE(CreateComObject(missing, "Test.Echo"));
  EXPECT_EQ(missing.get(), object.get());  // a failed creation keeps what the reference held
}

TEST(Com, CallStatuses) {
  com::RegisterClass("Test.NoDispatch", [](uint32_t, com::Unknown** out) -> com::HResult {
    *out = new Echo(false);
    return com::kOk;
  });
  com::RegisterClass("Test.NoTypeInfo", [](uint32_t, com::Unknown** out) -> com::HResult {
    *out = new Echo(true, false);
    return com::kOk;
  });
  com::RegisterClass("Test.Echo", [](uint32_t, com::Unknown** out) -> com::HResult {
    *out = new Echo;
    return com::kOk;
  });
  ComObject empty, no_dispatch, no_type_info, echo;
  ASSERT_TRUE(CreateComObject(no_dispatch, "Test.NoDispatch"));
  ASSERT_TRUE(CreateComObject(no_type_info, "Test.NoTypeInfo"));
  ASSERT_TRUE(CreateComObject(echo, "Test.Echo"));
  struct Case {
    const ComObject* object;
    const char* member;
    std::vector<CallArg> args;
    int status;
  } cases[] = {
      {&empty, "Echo", {CallArg::Of("x")}, -1},
      {&no_dispatch, "Echo", {CallArg::Of("x")}, -2},
      {&no_type_info, "Echo", {CallArg::Of("x")}, -4},
      {&echo, "Missing", {}, -3},
      {&echo, "Echo", {CallArg::Of("a"), CallArg::Of("b")}, -5},
      {&echo, "Echo", {CallArg::Of("a"), CallArg::Omitted()}, 0},  // omitted trailing arguments are dropped
      {&echo, "Fail", {}, -16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    CallText(*c.object, c.member, c.args);
    EXPECT_EQ(LastCallStatus(), c.status);
  }
  EXPECT_EQ(CallText(echo, "Echo", {CallArg::Of("\xD5\xC7")}), "\xD5\xC7");  // GBK through UTF-16 and back
  EXPECT_EQ(CallNumber(echo, "Echo", {CallArg::Of("12.5")}), 12.5);
  EXPECT_EQ(CallNumber(echo, "Echo", {CallArg::Of("abc")}), 0);
  EXPECT_EQ(LastCallStatus(), -8);
  EXPECT_EQ(LastCallErrorText(), CallStatusText(-8));
  EXPECT_TRUE(CallTruth(echo, "Echo", {CallArg::OfInt(3)}));
  EXPECT_EQ(LastCallStatus(), 0);
  EXPECT_EQ(LastCallErrorText(), "");
}

TEST(Com, VariantConversions) {
  using com::Variant;
  EXPECT_EQ(*com::ChangeToText(Variant(int32_t{42})), u"42");
  EXPECT_EQ(*com::ChangeToText(Variant(0.1)), u"0.1");
  EXPECT_EQ(*com::ChangeToText(Variant()), u"");
  EXPECT_FALSE(com::ChangeToText(Variant(com::Null{})));
  EXPECT_EQ(*com::ChangeToNumber(Variant(std::u16string(u" 7 "))), 7);
  EXPECT_FALSE(com::ChangeToNumber(Variant(std::u16string(u"7x"))));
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
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    EXPECT_EQ(com::ChangeToNumber(com::Variant(std::u16string(c.text))), c.number);
  }
  EXPECT_EQ(*com::ChangeToText(com::Variant(1.5)), u"1.5");
  EXPECT_EQ(*com::ChangeToText(com::Variant(-1e21)), u"-1e+21");
  EXPECT_EQ(*com::ChangeToText(com::Variant(1.0 / 3)), u"0.333333333333333");
  EXPECT_TRUE(*com::ChangeToBool(com::Variant(std::u16string(u"0.5"))));
}

TEST_F(NumberConversions, CrossTheCallLayerWithAPoint) {
  com::RegisterClass("Test.Echo", [](uint32_t, com::Unknown** out) -> com::HResult {
    *out = new Echo;
    return com::kOk;
  });
  ComObject echo;
  ASSERT_TRUE(CreateComObject(echo, "Test.Echo"));
  EXPECT_EQ(CallText(echo, "Echo", {CallArg::OfNumber(1.5)}), "1.5");
  EXPECT_EQ(CallText(echo, "Echo", {CallArg::OfNumber(-0.000125)}), "-0.000125");
  EXPECT_EQ(CallNumber(echo, "Echo", {CallArg::Of("12.5")}), 12.5);
  EXPECT_EQ(LastCallStatus(), 0);
  EXPECT_EQ(CallNumber(echo, "Echo", {CallArg::Of("12,5")}), 0);
  EXPECT_EQ(LastCallStatus(), -8);
  EXPECT_TRUE(CallTruth(echo, "Echo", {CallArg::Of("0.5")}));
  EXPECT_EQ(LastCallStatus(), 0);
  EXPECT_FALSE(CallTruth(echo, "Echo", {CallArg::Of("0.0")}));
  EXPECT_EQ(LastCallStatus(), 0);
  com::UnregisterClass("Test.Echo");
}

TEST(Com, CoInitializeIsCountedPerThread) {
  int before = com::CoInitializeCount();
  EXPECT_EQ(com::CoInitialize(), before == 0 ? com::kOk : com::kFalse);
  EXPECT_EQ(com::CoInitializeCount(), before + 1);
  com::CoUninitialize();
  EXPECT_EQ(com::CoInitializeCount(), before);
}

}  // namespace
