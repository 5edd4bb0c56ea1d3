// The board's data folder on Windows: limitup-board in %LOCALAPPDATA%.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/data_folder.h"
#include "platform/encoding.h"

namespace {

TEST(DataFolderWin32, BoardDataFolderIsInLocalAppData) {
  wchar_t old[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", old, MAX_PATH);
  struct Case {
    const wchar_t* local_app_data;
    const char* folder;  // UTF-8
  };
  const Case cases[] = {
      {L"C:\\users\\交易员\\AppData\\Local", "C:\\users\\交易员\\AppData\\Local\\limitup-board"},
      {nullptr, ""},                   // unset: none
      {L"C:\\users\\\U0001F4C8", ""},  // a name GBK cannot spell names no folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    SetEnvironmentVariableW(L"LOCALAPPDATA", c.local_app_data);
    EXPECT_EQ(GbkToUtf8(BoardDataFolder()), c.folder);
  }
  SetEnvironmentVariableW(L"LOCALAPPDATA", n > 0 && n < MAX_PATH ? old : nullptr);
}

}  // namespace
