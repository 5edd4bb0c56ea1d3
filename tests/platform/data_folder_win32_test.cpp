// The board's data folder on Windows: limitup-board in %LOCALAPPDATA%.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "platform/data_folder.h"
#include "platform/encoding.h"
#include "platform/win32/wide_text_win32.h"
#include "tests/support/temp_dir.h"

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

// A user whose folder's name GBK cannot spell still gets a data folder: the
// existing %LOCALAPPDATA% by its short name, which the first save can make
// the board's folder in.
TEST(DataFolderWin32, ALocalAppDataGbkCannotSpellIsReachedByItsShortName) {
  TempDir dir;
  const std::string local = dir.File("J\xC3\xB6rg \xF0\x9F\x93\x88");  // Jörg and a chart sign
  ASSERT_TRUE(std::filesystem::create_directory(std::u8string(local.begin(), local.end())));
  wchar_t old[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", old, MAX_PATH);
  std::wstring wide = WideFromUtf8(local);
  for (wchar_t& c : wide) c = c == L'/' ? L'\\' : c;
  SetEnvironmentVariableW(L"LOCALAPPDATA", wide.c_str());
  const Text folder = BoardDataFolder();
  SetEnvironmentVariableW(L"LOCALAPPDATA", n > 0 && n < MAX_PATH ? old : nullptr);
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(MakeFolders(folder));
  EXPECT_TRUE(MayWriteFolder(folder));
  EXPECT_TRUE(dir.Exists("J\xC3\xB6rg \xF0\x9F\x93\x88/limitup-board"));
}

}  // namespace
