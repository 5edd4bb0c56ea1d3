// Why an atomic replace failed, in the system's words, as the board's box
// shows it: each refused or failed replace leaves the thread's last error
// saying why.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "platform/atomic_file.h"
#include "platform/system_error.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(ReplaceFailureReason, EachFailureSaysWhy) {
  TempDir dir;
  std::filesystem::create_directory(std::filesystem::u8path(dir.File("folder")));
  dir.Write("table", "kept");
  const WriteFault full_disk{3};
  struct Case {
    const char* name;
    std::string path;
    const WriteFault* fault;
    DWORD error;
  } cases[] = {
      {"a full disk", dir.File("table"), &full_disk, ERROR_DISK_FULL},
      {"a folder", dir.File("folder"), nullptr, ERROR_ACCESS_DENIED},
      {"a missing folder", dir.File("missing/table"), nullptr, ERROR_PATH_NOT_FOUND},
      {"no path", "", nullptr, ERROR_INVALID_NAME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    const bool replaced = ReplaceFileAtomically(c.path, "new bytes", c.fault);
    const DWORD error = GetLastError();
    const std::string reason = LastSystemErrorText();
    EXPECT_FALSE(replaced);
    EXPECT_EQ(error, c.error);
    EXPECT_NE(reason.rfind("error ", 0), 0u) << reason;  // the system has words for it
  }
  EXPECT_EQ(dir.Read("table"), "kept");
}

}  // namespace
