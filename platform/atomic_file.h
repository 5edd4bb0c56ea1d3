// Replacing a file atomically: the bytes go to a new file beside the target,
// which is then renamed over it. Readers see the old file or the new one, never
// a mixture, and a failed write leaves the old file untouched.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// Makes a write fail after a number of bytes, as a full disk would.
struct WriteFault {
  size_t fail_after_bytes = 0;
};

// How a replace went: why it failed, in plain English ("permission denied",
// "the path names a folder"), or nothing when the file was replaced.
struct ReplaceOutcome {
  std::string error;
  explicit operator bool() const { return error.empty(); }
};

// `path` is UTF-8 (on Windows it reaches the system as UTF-16). The file's
// bytes are `pieces` one after another, written as they are, without a copy
// of the whole. A symbolic link is followed to the file it names, which is
// replaced (or created) in its own folder, so the link stays a link. Nothing
// is replaced when the target exists but is not a regular file (a folder,
// FIFO or device) or the running user may not write it. A replaced file keeps
// its permission bits (on Windows its attributes); a new one gets those the
// user's file-creation mask leaves. Temporary files of an earlier replace of
// the same target that was killed before it ended are removed.
ReplaceOutcome ReplaceFileAtomically(const std::string& path, std::span<const std::string_view> pieces,
                                     const WriteFault* fault = nullptr);
inline ReplaceOutcome ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                                            const WriteFault* fault = nullptr) {
  return ReplaceFileAtomically(path, std::span<const std::string_view>(&bytes, 1), fault);
}
