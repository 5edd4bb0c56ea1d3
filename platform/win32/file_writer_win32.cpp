// SystemFileWriter (platform/file_writer.h) on Windows: WriteFile, with small
// pieces gathered into one buffer first.
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/file_writer.h"

namespace {

// Small pieces are gathered into one buffer of this size before they are
// written, so that a file of many short records takes few WriteFile calls.
constexpr size_t kGatherBytes = 64 * 1024;

bool WriteBytes(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

bool WriteGathered(HANDLE file, std::span<const std::string_view> pieces) {
  // The buffer is had once at the size it reaches, not grown piece by piece.
  size_t total = 0;
  for (std::string_view piece : pieces) total += piece.size();
  std::string gathered;
  gathered.reserve(std::min(total, kGatherBytes));
  auto flush = [&] {
    bool ok = WriteBytes(file, gathered);
    gathered.clear();
    return ok;
  };
  for (std::string_view piece : pieces) {
    if (gathered.size() + piece.size() > kGatherBytes && !flush()) return false;
    if (piece.size() >= kGatherBytes) {
      if (!WriteBytes(file, piece)) return false;
    } else {
      gathered.append(piece);
    }
  }
  return flush();
}

class Win32FileWriter : public FileWriter {
 public:
  Status Write(SystemFile file, std::span<const std::string_view> pieces) const override {
    return WriteGathered(reinterpret_cast<HANDLE>(file), pieces) ? Status::Ok() : LastSystemError("write");
  }
};

}  // namespace

const FileWriter& SystemFileWriter() {
  static const Win32FileWriter writer{};
  return writer;
}
