// FileWriter: the step of a file replace that puts the bytes into the new file,
// a value the replace is handed, so that a test can put a failing disk in its place.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/status.h"

// A file open for writing as the system knows it: its descriptor on POSIX, its
// HANDLE on Windows.
using SystemFile = std::intptr_t;

class FileWriter {
 public:
  virtual ~FileWriter() = default;
  // Writes `pieces` one after another at the current position of `file`: all
  // of them, or on failure a beginning of them and SystemError's status for the
  // system's error (operation "write", no subject). Callable from any thread.
  virtual Status Write(SystemFile file, std::span<const std::string_view> pieces) const = 0;
};

// The system's own writes: writev on POSIX, WriteFile on Windows.
const FileWriter& SystemFileWriter();
