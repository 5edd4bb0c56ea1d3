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

// `path` is UTF-8 (on Windows it reaches the system as UTF-16). A symbolic
// link is followed to the file it names, which is replaced (or created) in its
// own folder, so the link stays a link. Nothing is replaced, and the result is
// false, when the target exists but is not a regular file (a folder, FIFO or
// device) or the running user may not write it. The replaced file's
// permission bits (on Windows its attributes) are kept. On false, errno (on
// Windows GetLastError) says why, for LastSystemErrorText (system_error.h).
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, const WriteFault* fault = nullptr);
