// The program folder on Windows, from a program copied into folders with
// Chinese names, one of them with a character that GBK cannot hold.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/encoding.h"
#include "platform/win32/program_folder_name_win32.h"
#include "platform/win32/wide_text_win32.h"
#include "tests/support/temp_dir.h"

namespace {

std::wstring ProbeProgram() {
  wchar_t self[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, n);
  return path.substr(0, path.find_last_of(L'\\') + 1) + L"program-folder-probe.exe";
}

// Runs the probe copied into `folder` and gives what it printed.
std::string RunProbeIn(const std::string& folder) {
  std::wstring wide_folder = WideFromUtf8(folder);
  std::wstring copy = wide_folder + L"\\probe.exe";
  if (!CreateDirectoryW(wide_folder.c_str(), nullptr) || !CopyFileW(ProbeProgram().c_str(), copy.c_str(), TRUE)) {
    return "cannot copy the probe";
  }
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end, write_end;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return "no pipe";
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  PROCESS_INFORMATION process{};
  std::wstring command = L"\"" + copy + L"\"";
  // Started from another folder, so that the probe has to find its own.
  BOOL started =
      CreateProcessW(copy.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, L"C:\\", &startup, &process);
  CloseHandle(write_end);
  std::string output;
  if (started) {
    char buffer[512];
    DWORD got = 0;
    while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  CloseHandle(read_end);
  return started ? output : "cannot start the probe";
}

TEST(ProgramFolder, IsTheExecutablesFolderWhateverItsName) {
  TempDir dir;
  struct Case {
    const char* name;
    const char* folder;  // UTF-8
    bool spelled_in_full;
  } cases[] = {
      {"Chinese", "涨停板", true},
      {"a character outside GBK", "涨停📈", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string folder = dir.File(c.folder);
    std::string output = RunProbeIn(folder);
    std::string first_line = output.substr(0, output.find_first_of("\r\n"));
    EXPECT_NE(output.find("entered saved"), std::string::npos) << output;
    EXPECT_TRUE(dir.Exists(std::string(c.folder) + "/涨停原因.txt"));
    std::wstring printed = WideFromUtf8(first_line), expected = WideFromUtf8(folder);
    for (auto& ch : expected) ch = ch == L'/' ? L'\\' : ch;
    if (c.spelled_in_full) {
      EXPECT_EQ(printed, expected);
    } else {
      // The short name: plain ASCII, naming the same folder.
      for (wchar_t ch : printed) EXPECT_LT(ch, 0x80) << first_line;
      std::wstring long_name(MAX_PATH, L'\0');
      long_name.resize(GetLongPathNameW(printed.c_str(), long_name.data(), MAX_PATH));
      EXPECT_EQ(long_name, expected);
    }
  }
}

// Volumes may keep no short names (common on drives other than the system's):
// the system then has none, or gives back the long name.
TEST(ProgramFolder, AFolderGbkCannotSpellWithoutAShortNameIsTheCurrentDirectory) {
  const std::wstring chinese = WideFromUtf8("D:\\涨停板"), emoji = WideFromUtf8("D:\\涨停📈");
  struct Case {
    const char* name;
    std::wstring folder;
    std::wstring short_name;  // what the lookup reports
    std::string expected;     // UTF-8
  } cases[] = {
      {"spelled in GBK", chinese, L"D:\\0F12~1", "D:\\涨停板"},
      {"a short name", emoji, L"D:\\A3B4~1", "D:\\A3B4~1"},
      {"no short name", emoji, L"", "."},
      {"the long name given back", emoji, emoji, "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Text name = ProgramFolderName(c.folder, [&](const std::wstring&) { return c.short_name; });
    EXPECT_EQ(name, Utf8ToGbk(c.expected));
  }
}

}  // namespace
