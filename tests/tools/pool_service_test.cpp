// The local pool service as a program: a second service on the port of a
// running one is refused with the reason, instead of sharing the port.
#include "tests/support/pool_service.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(PoolServiceProgram, ASecondServiceOnAPortInUseFailsWithTheReason) {
  TempDir dir;
  const std::string fixture = SourcePath("tools/pool_service/fixture/pool.json");
  PoolService first(fixture, dir.path());
  const std::string port = std::to_string(first.port());
  // Through a shell, so that what it says on stderr is read too.
  ChildProcess second({"/bin/sh", "-c", "exec \"$0\" --fixture \"$1\" --dir \"$2\" --port \"$3\" 2>&1",
                       BinaryPath("pool-service"), fixture, dir.path(), port});
  std::optional<std::string> said = second.ReadLine(std::chrono::minutes(2));
  ASSERT_TRUE(said.has_value());
  EXPECT_EQ(*said, "pool-service: cannot listen on 127.0.0.1:" + port + ": Address already in use");
  EXPECT_EQ(second.Wait(std::chrono::minutes(2)), 1);
}

}  // namespace
