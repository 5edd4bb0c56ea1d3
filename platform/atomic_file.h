// Replacing a file atomically: the bytes go to a new file beside the target,
// which is then renamed over it. Readers see the old file or the new one, never
// a mixture, and a failed write leaves the old file untouched.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Makes a write fail after a number of bytes, as a full disk would.
struct WriteFault {
  size_t fail_after_bytes = 0;
};

// `path` is in the filesystem's encoding (UTF-8 here).
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, const WriteFault* fault = nullptr);
