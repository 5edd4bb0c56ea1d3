// FullDiskWriter (tests/support/full_disk_writer.h): the system's writer given
// the pieces cut to the room left.
#include "tests/support/full_disk_writer.h"

#include <algorithm>
#include <vector>

// Each call starts again from the full `room_`, so the limit holds per write and not across
// several.
Status FullDiskWriter::Write(SystemFile file, std::span<const std::string_view> pieces) const {
  std::vector<std::string_view> fitting;
  size_t room = room_;
  bool cut = false;
  for (std::string_view piece : pieces) {
    const size_t n = std::min(piece.size(), room);
    // Only a shortened piece counts as full: with room 5, pieces of 3 and 2 bytes succeed.
    if (n < piece.size()) cut = true;
    if (n > 0) fitting.push_back(piece.substr(0, n));
    room -= n;
  }
  const Status written = SystemFileWriter().Write(file, fitting);
  if (!written || !cut) return written;
  return SystemError(DiskFullError(), "write");
}
