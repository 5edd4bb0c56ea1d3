// What tests and benchmarks may do to a FileSaveQueue that the program does
// not: watch each replace as it ends. The program does not include this header.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "platform/file_save_queue.h"

class FileSaveQueueTestHelper {
 public:
  // `observer` is called on the thread that wrote it (the queue's, or
  // Finish's caller's) right after each replace, with its path and whether it
  // succeeded; the file cannot change while it runs. It must not call the queue.
  static void SetObserver(FileSaveQueue& saves, std::function<void(const std::string& path, bool replaced)> observer) {
    std::lock_guard lock(saves.mutex_);
    saves.observer_ = std::move(observer);
  }
};
