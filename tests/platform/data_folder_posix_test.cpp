// The board's data folder from the environment on Linux, and a program folder
// that the user may not write (tests run as root, so that user is "nobody").
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/data_folder.h"
#include "platform/encoding.h"
#include "tests/support/temp_dir.h"

namespace {

// Sets or, with nullopt, unsets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DataFolderPosix, BoardDataFolderFollowsXdgDataHomeElseHome) {
  struct Case {
    std::optional<std::string> xdg_data_home, home;
    std::string folder;
  };
  const Case cases[] = {
      {"/srv/数据", "/home/trader", "/srv/数据/limitup-board"},
      {std::nullopt, "/home/trader", "/home/trader/.local/share/limitup-board"},
      {"", "/home/trader", "/home/trader/.local/share/limitup-board"},
      {"relative/data", "/home/trader", "/home/trader/.local/share/limitup-board"},  // relative: ignored
      {"/srv/\xF0\x9F\x93\x88", "/home/trader", ""},  // a name GBK cannot spell names no folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg_data_home.value_or("(unset)"));
    ScopedEnv data("XDG_DATA_HOME", c.xdg_data_home), home("HOME", c.home);
    EXPECT_EQ(GbkToUtf8(BoardDataFolder()), c.folder);
  }
}

// MayWriteFolder(folder) as a user who is not root, since root may write any
// folder whatever its permissions: when the tests run as root, it runs in a
// child process that has become "nobody".
bool MayWriteAsOrdinaryUser(const std::string& folder) {
  if (::geteuid() != 0) return MayWriteFolder(Utf8ToGbk(folder));
  pid_t child = ::fork();
  if (child == 0) {
    bool may = ::setgid(65534) == 0 && ::setuid(65534) == 0 && MayWriteFolder(Utf8ToGbk(folder));
    ::_exit(may ? 0 : 1);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(DataFolderPosix, AFolderIsWritableOnlyWhenItsPermissionsLetTheUserIn) {
  TempDir dir;
  namespace fs = std::filesystem;
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
  struct Case {
    const char* name;
    fs::perms perms;
    bool writable;
  };
  const Case cases[] = {
      {"everyone", fs::perms::all, true},
      {"read-only", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directory(dir.File(c.name));
    fs::permissions(dir.File(c.name), c.perms);
    EXPECT_EQ(MayWriteAsOrdinaryUser(dir.File(c.name)), c.writable);
    EXPECT_TRUE(fs::is_empty(dir.File(c.name)));
  }
}

}  // namespace
