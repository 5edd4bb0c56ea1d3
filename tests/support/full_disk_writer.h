// A FileWriter for tests that writes like a disk with little room left: the
// first bytes of each file go through the system's writer, then it is full.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/file_writer.h"

class FullDiskWriter : public FileWriter {
 public:
  // Lets the first `room` bytes of each file through.
  explicit FullDiskWriter(size_t room) : room_(room) {}

  // The pieces up to `room` bytes, written by SystemFileWriter(); when more
  // were asked for, the failure SystemError makes of the system's disk-full error.
  Status Write(SystemFile file, std::span<const std::string_view> pieces) const override;

 private:
  size_t room_;
};

// The system's error number for a full disk: ENOSPC, or ERROR_DISK_FULL on Windows.
int64_t DiskFullError();
