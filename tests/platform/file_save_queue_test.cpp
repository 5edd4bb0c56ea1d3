// Saves queued one after another are written in order, each whole, while the
// caller goes on; a save superseded before it began is dropped, a failure is
// reported by Finish with its file and reason, and the last save is never lost.
#include "platform/file_save_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_save_queue_test_helper.h"
#include "tests/support/temp_dir.h"

namespace {

std::string Version(int i) { return std::string(1000 + 37 * i, static_cast<char>('a' + i % 26)) + std::to_string(i); }

TEST(FileSaveQueue, EveryVersionWrittenIsOneAskedForInOrderAndTheLastIsLast) {
  TempDir dir;
  const std::string path = dir.File("table");
  FileSaveQueue saves;
  std::vector<std::string> seen;
  FileSaveQueueTestHelper::SetObserver(saves, [&](const std::string& saved, bool replaced) {
    EXPECT_EQ(saved, path);
    EXPECT_TRUE(replaced);
    seen.push_back(ReadFileBytes(path));
  });
  for (int i = 0; i < 60; ++i) saves.Replace(path, Version(i));
  EXPECT_TRUE(saves.Finish());
  ASSERT_FALSE(seen.empty());
  int last = -1;
  for (const std::string& version : seen) {
    int i = last + 1;
    while (i < 60 && version != Version(i)) ++i;
    ASSERT_LT(i, 60) << "a file no save asked for, after version " << last;
    last = i;
  }
  EXPECT_EQ(last, 59);
  EXPECT_EQ(ReadFileBytes(path), Version(59));
}

TEST(FileSaveQueue, ASaveThatANewerOneOfTheSameFileSupersedesBeforeItBeginsIsDropped) {
  TempDir dir;
  const std::string path = dir.File("table"), other = dir.File("other");
  FileSaveQueue saves;
  std::mutex mutex;
  std::condition_variable changed;
  bool first_begun = false, all_queued = false;
  std::vector<std::string> seen;
  FileSaveQueueTestHelper::SetObserver(
      saves, [&](const std::string& saved, bool) { seen.push_back(saved + " " + ReadFileBytes(saved)); });
  EXPECT_FALSE(saves.Busy());
  // The first save's bytes are gathered on the writing thread once every other save is asked for.
  saves.Replace(path, FileContent{[&](std::vector<std::string_view>& pieces) {
                  std::unique_lock lock(mutex);
                  first_begun = true;
                  changed.notify_all();
                  changed.wait(lock, [&] { return all_queued; });
                  pieces.push_back("0");
                }});
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return first_begun; });
  }
  EXPECT_TRUE(saves.Busy());  // the first is being written
  for (int i = 1; i <= 20; ++i) {
    saves.Replace(path, std::to_string(i));
    if (i == 10) saves.Replace(other, "other");
  }
  {
    std::lock_guard lock(mutex);
    all_queued = true;
  }
  changed.notify_all();
  EXPECT_TRUE(saves.Finish());
  EXPECT_FALSE(saves.Busy());
  // The first was being written; of the rest of each file only the last.
  EXPECT_EQ(seen, (std::vector<std::string>{path + " 0", other + " other", path + " 20"}));
}

TEST(FileSaveQueue, FinishTellsWhichFileFailedAndWhyOnceAndLaterSavesGoOn) {
  TempDir dir;
  const std::string folder = dir.File("a folder");
  std::filesystem::create_directory(folder);
  const std::string path = dir.File("table");
  FileSaveQueue saves;
  saves.Replace(path, "one");
  saves.Replace(folder, "not a file");
  saves.Replace(path, "two");
  SaveReport report = saves.Finish();
  EXPECT_FALSE(report);
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_EQ(report.failures[0].status.subject(), folder);
  EXPECT_EQ(report.failures[0].status.reason(), "the path names a folder");
  EXPECT_EQ(report.failures[0].saves, 1);
  EXPECT_EQ(ReadFileBytes(path), "two");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  saves.Replace(path, "three");
  EXPECT_TRUE(saves.Finish());
  EXPECT_TRUE(saves.Finish());  // nothing queued
  EXPECT_EQ(ReadFileBytes(path), "three");
}

// A file whose last save before Finish was written lost nothing: its earlier
// failures are not told; a file whose last save failed is told with the
// failures since it was last written.
TEST(FileSaveQueue, FinishTellsOnlyTheFilesWhoseLastSaveFailed) {
  TempDir dir;
  const std::string table = dir.File("table");
  struct Case {
    const char* name;
    std::vector<bool> folder_in_the_way;  // per save, in order
    int told;                             // failed saves told; 0: none
  } cases[] = {
      {"failed, then written", {true, false}, 0},        {"failed twice, then written", {true, true, false}, 0},
      {"written, then failed", {false, true}, 1},        {"failed, written, failed", {true, false, true}, 1},
      {"written, failed twice", {false, true, true}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileSaveQueue saves;
    std::atomic<int> done{0};
    FileSaveQueueTestHelper::SetObserver(saves, [&done](const std::string&, bool) { ++done; });
    int asked = 0;
    for (bool in_the_way : c.folder_in_the_way) {
      // The queue is idle: each save meets the path as set here, and none is superseded.
      std::filesystem::remove_all(std::filesystem::u8path(table));
      if (in_the_way) std::filesystem::create_directory(std::filesystem::u8path(table));
      saves.Replace(table, "version");
      ++asked;
      while (done < asked) std::this_thread::yield();
    }
    SaveReport report = saves.Finish();
    EXPECT_EQ(static_cast<bool>(report), c.told == 0);
    if (c.told > 0) {
      ASSERT_EQ(report.failures.size(), 1u);
      EXPECT_EQ(report.failures[0].saves, c.told);
      EXPECT_EQ(report.failures[0].status.reason(), "the path names a folder");
    }
  }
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
