// board-icon-png SIZE OUT: the board's icon drawn at SIZE x SIZE as a PNG file,
// for the desktop's icon theme. Run at build time.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/board_icon.h"

namespace {

// Most significant byte first, the order PNG uses for its integers: 16 becomes 00 00 00 10.
void AppendBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// The length counts the data alone, but the checksum covers type and data together, so the two are
// joined before it is taken.
void AppendChunk(std::string& png, const char* type, const std::string& data) {
  AppendBigEndian(png, static_cast<uint32_t>(data.size()));
  std::string typed = std::string(type, 4) + data;
  png += typed;
  AppendBigEndian(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size())));
}

std::string Png(int size) {
  // Each row: filter type 0, then RGBA bytes.
  std::string raw;
  std::vector<uint32_t> pixels = BoardIconPixelsAt(size);
  for (int y = 0; y < size; ++y) {
    // With this byte a row takes 1 + 4 * size bytes, 65 at size 16.
    raw.push_back(0);
    for (int x = 0; x < size; ++x) {
      uint32_t argb = pixels[static_cast<size_t>(y) * size + x];
      // Moves alpha from the front to the end: 0x80FF2010 is written as FF 20 10 80.
      for (int shift : {16, 8, 0, 24}) raw.push_back(static_cast<char>(argb >> shift));
    }
  }
  // The worst-case length; compress2 replaces it with the real one, to which the buffer is then
  // cut.
  uLongf packed_size = compressBound(raw.size());
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
                raw.size(), 9) != Z_OK) {
    // An empty result is how main learns of the failure.
    return {};
  }
  packed.resize(packed_size);

  std::string header;
  AppendBigEndian(header, static_cast<uint32_t>(size));
  AppendBigEndian(header, static_cast<uint32_t>(size));
  // The explicit length keeps the zero bytes, at which a plain C string would end.
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", packed);
  AppendChunk(png, "IEND", {});
  return png;
}

}  // namespace

int main(int argc, char** argv) {
  // A wrong argument count and a SIZE that is no number both give 0, which the range check turns
  // into the usage message.
  int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < 16 || size > 1024) {
    std::fputs("usage: board-icon-png SIZE OUT.png (SIZE 16 to 1024)\n", stderr);
    return 2;
  }
  std::string png = Png(size);
  std::ofstream out(argv[2], std::ios::binary);
  out << png;
  // Closing before the check lets a failed flush of buffered data show in the stream's state.
  out.close();
  if (png.empty() || !out) {
    std::fprintf(stderr, "board-icon-png: %s: cannot write the file\n", argv[2]);
    return 1;
  }
  return 0;
}
