/*
 * Drives the call layer against small Echo components whose factories are registered under test
 * names. An object is created by its ProgID or class id, its members are called by name, and the
 * outcome is read from the status the latest call left behind. The next call replaces that status,
 * so it is checked before anything else is called. The per-thread initialization count is tested
 * apart from any component.
 */
#include "script/com_call.h"

#include <gtest/gtest.h>

#include "platform/com.h"
#include "tests/script/echo_component.h"

namespace {

TEST(Com, CreationByProgIdClassIdAndTheInvalidArgumentRetry) {
  int calls = 0;
  com::RegisterClassFactory("Test.Echo", [&](uint32_t context, com::Unknown** out) -> com::HResult {
    ++calls;
    // One creation reaches the factory twice: the try with kAll is refused as an invalid argument
    // and the retry with another context succeeds, so `calls` is 2.
    if (context == com::kAll) return com::kInvalidArg;  // refuse the first try only
    *out = new Echo;
    return com::kOk;
  });
  ComObject object;
  EXPECT_TRUE(CreateComObject(object, "Test.Echo"));
  EXPECT_EQ(calls, 2);
  ComObject by_id;
  EXPECT_TRUE(CreateComObject(by_id, "{Test.Echo}"));
  com::UnregisterClassFactory("Test.Echo");
  ComObject missing = object;
  EXPECT_FALSE(CreateComObject(missing, "Test.Echo"));
  EXPECT_EQ(missing.get(), object.get());  // a failed creation keeps what the reference held
}

TEST(Com, CallStatuses) {
  com::RegisterClassFactory("Test.NoDispatch", [](uint32_t, com::Unknown** out) -> com::HResult {
    *out = new Echo(false);
    return com::kOk;
  });
  com::RegisterClassFactory("Test.NoTypeInfo", [](uint32_t, com::Unknown** out) -> com::HResult {
    *out = new Echo(true, false);
    return com::kOk;
  });
  com::RegisterClassFactory("Test.Echo", [](uint32_t, com::Unknown** out) -> com::HResult {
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
  // Echo takes one argument, so "a" and "b" give -5, while "a" followed by an omitted one counts
  // as a single argument and succeeds.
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

TEST(Com, CoInitializeIsCountedPerThread) {
  int before = com::CoInitializeCount();
  // The thread's first initialization gives kOk and a nested one kFalse. Both raise the count, so
  // either answer needs its own CoUninitialize.
  EXPECT_EQ(com::CoInitialize(), before == 0 ? com::kOk : com::kFalse);
  EXPECT_EQ(com::CoInitializeCount(), before + 1);
  com::CoUninitialize();
  EXPECT_EQ(com::CoInitializeCount(), before);
}

}  // namespace
