// The Windows atomic replace: the new file takes the replaced one's hidden and
// system marks, once a replace returns it holds no handle on the file, and
// pieces of every size around the writer's 64 KiB gathering come out whole.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/win32/wide_text_win32.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr DWORD kMarks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

TEST(AtomicFileWin32, TheNewFileKeepsTheHiddenAndSystemMarksOfTheOneItReplaces) {
  struct Case {
    const char* name;
    DWORD marks;
  } cases[] = {
      {"neither", 0},
      {"hidden", FILE_ATTRIBUTE_HIDDEN},
      {"system", FILE_ATTRIBUTE_SYSTEM},
      {"hidden and system", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::wstring path = WideFromUtf8(dir.File("table"));
    dir.Write("table", "old");
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), c.marks ? c.marks : FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(ReplaceFileAtomically(dir.File("table"), "new"));
    EXPECT_EQ(dir.Read("table"), "new");
    EXPECT_EQ(GetFileAttributesW(path.c_str()) & kMarks, c.marks);
    // A file that is new takes no marks.
    ASSERT_TRUE(ReplaceFileAtomically(dir.File("new"), "new"));
    EXPECT_EQ(GetFileAttributesW(WideFromUtf8(dir.File("new")).c_str()) & kMarks, 0u);
  }
}

TEST(AtomicFileWin32, AReplaceThatReturnedHoldsTheFileNoLonger) {
  TempDir dir;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(ReplaceFileAtomically(dir.File("table"), std::string(70000 + i, 'x')));
    // Opened sharing nothing: refused while any handle on the file is open.
    HANDLE alone = CreateFileW(WideFromUtf8(dir.File("table")).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(alone, INVALID_HANDLE_VALUE) << GetLastError();
    if (alone != INVALID_HANDLE_VALUE) CloseHandle(alone);
  }
  EXPECT_EQ(dir.Read("table"), std::string(70002, 'x'));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(AtomicFileWin32, PiecesAroundTheGatheringSizeAreWrittenOneAfterAnother) {
  constexpr size_t kGather = 64 * 1024;
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
  };
  std::vector<Case> cases = {
      {"none", {}},
      {"one empty", {""}},
      {"exactly the gathering size", {std::string(kGather - 3, 'a'), "bcd"}},
      {"one over it", {std::string(kGather - 3, 'a'), "bcde"}},
      {"a piece of its size after a short one", {"ab", std::string(kGather, 'c'), "d"}},
      {"a piece one short of it after a short one", {"ab", std::string(kGather - 1, 'c'), "", "d"}},
      {"a large piece between short ones", {"ab", std::string(3 << 20, 'c'), "d"}},
  };
  // Many short pieces, empty ones among them, that fill several gatherings.
  Case& many = cases.emplace_back(Case{"many short ones", {}});
  for (int i = 0; i < 30000; ++i) many.pieces.push_back(i % 7 == 0 ? std::string() : std::to_string(i) + ",");
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string_view> pieces(c.pieces.begin(), c.pieces.end());
    std::string whole;
    for (const std::string& piece : c.pieces) whole += piece;
    ASSERT_TRUE(ReplaceFileAtomically(dir.File("table"), pieces));
    EXPECT_EQ(dir.Read("table"), whole);
  }
}

}  // namespace
