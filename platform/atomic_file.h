// Replacing a file atomically: the bytes go to a new file beside the target,
// which is then renamed over it. Readers see the old file or the new one, never
// a mixture, and a failed write leaves the old file untouched.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_writer.h"
#include "platform/status.h"

// `path` is UTF-8 (on Windows it reaches the system as UTF-16). The file's
// bytes are `pieces` one after another, written as they are, without a copy
// of the whole. A symbolic link is followed to the file it names, which is
// replaced (or created) in its own folder, so the link stays a link. Nothing
// is replaced when the target exists but is not a regular file (a folder,
// FIFO or device) or the running user may not write it. A replaced file keeps
// its permission bits (on Windows its attributes); a new one gets those the
// user's file-creation mask leaves. Temporary files of an earlier replace of
// the same target that was killed before it ended are removed. The bytes go
// into the new file through `writer`.
// A failure names the operation "replace" and `path` as given, its reason in
// the words the board shows ("permission denied", "the path names a folder").
Status ReplaceFileAtomically(const std::string& path, std::span<const std::string_view> pieces,
                             const FileWriter& writer = SystemFileWriter());
inline Status ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                                    const FileWriter& writer = SystemFileWriter()) {
  return ReplaceFileAtomically(path, std::span<const std::string_view>(&bytes, 1), writer);
}
