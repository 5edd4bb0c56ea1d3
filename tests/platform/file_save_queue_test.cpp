// Saves queued one after another are written in order, each whole, while the
// caller goes on; a failure is reported by Finish, and nothing queued is lost.
#include "platform/file_save_queue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

std::string Version(int i) { return std::string(1000 + 37 * i, static_cast<char>('a' + i % 26)) + std::to_string(i); }

TEST(FileSaveQueue, EveryVersionIsOnDiskInTurn) {
  TempDir dir;
  const std::string path = dir.File("table");
  FileSaveQueue saves;
  std::vector<std::string> seen;
  saves.SetObserver([&](const std::string& saved, bool replaced) {
    EXPECT_EQ(saved, path);
    EXPECT_TRUE(replaced);
    seen.push_back(ReadFileBytes(path));
  });
  for (int i = 0; i < 60; ++i) saves.Replace(path, Version(i));
  EXPECT_TRUE(saves.Finish());
  ASSERT_EQ(seen.size(), 60u);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(seen[i], Version(i)) << i;
  EXPECT_EQ(ReadFileBytes(path), Version(59));
}

TEST(FileSaveQueue, FinishReportsAFailedSaveOnceAndLaterSavesGoOn) {
  TempDir dir;
  const std::string folder = dir.File("a folder");
  std::filesystem::create_directory(folder);
  const std::string path = dir.File("table");
  FileSaveQueue saves;
  saves.Replace(path, "one");
  saves.Replace(folder, "not a file");
  saves.Replace(path, "two");
  saves.Replace(folder, "still not a file");
  FileSaveReport report = saves.Finish();
  EXPECT_FALSE(report);
  EXPECT_EQ(report.failed, 2);
  EXPECT_EQ(report.path, folder);
  EXPECT_FALSE(report.reason.empty());
  EXPECT_EQ(ReadFileBytes(path), "two");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  saves.Replace(path, "three");
  EXPECT_TRUE(saves.Finish());
  EXPECT_TRUE(saves.Finish());  // nothing queued
  EXPECT_EQ(ReadFileBytes(path), "three");
}

TEST(FileSaveQueue, ADestroyedQueueStillWritesWhatWaits) {
  TempDir dir;
  const std::string path = dir.File("table");
  {
    FileSaveQueue saves(1);
    for (int i = 0; i < 20; ++i) saves.Replace(path, Version(i));
  }
  EXPECT_EQ(ReadFileBytes(path), Version(19));
  FileSaveQueue unused;  // never started: no thread to stop
}

}  // namespace
