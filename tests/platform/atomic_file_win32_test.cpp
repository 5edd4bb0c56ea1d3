// The Windows atomic replace: the new file takes the replaced one's hidden and
// system marks, and once a replace returns it holds no handle on the file.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/atomic_file.h"
#include "platform/wide_text_win32.h"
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

}  // namespace
