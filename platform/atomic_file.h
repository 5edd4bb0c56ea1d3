// Whole files at a path: replacing one atomically (the bytes go to a new file
// beside the target, which is then renamed over it, so readers see the old file
// or the new one, never a mixture, and a failed write leaves the old file
// untouched), and reading one in a single pass.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Makes a write fail after a number of bytes, as a full disk would.
struct WriteFault {
  size_t fail_after_bytes = 0;
};

// Paths are UTF-8; on Windows they reach the system as UTF-16, so any name works.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, const WriteFault* fault = nullptr);

// Reads the whole file; false when it cannot be opened or read. A file that
// shrinks while it is read gives what remains.
bool ReadEntireFile(const std::string& path, std::string* data);
