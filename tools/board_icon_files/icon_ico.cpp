// board-icon-ico OUT: the board's icon as a Windows icon file (16 to 64 pixels,
// 32-bit colour with alpha) for the executable's icon resource. Built for the
// build machine and run there during the Windows build; needs nothing but the
// C++ library.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/board_icon.h"

namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64};

void AppendLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// One image: a BITMAPINFOHEADER of twice the height (colour, then mask), the
// BGRA rows from the bottom, and the 1-bit mask rows (set where transparent).
std::string IconImage(int size) {
  std::vector<uint32_t> pixels = BoardIconPixelsAt(size);
  const int mask_row = (size + 31) / 32 * 4;
  std::string image;
  AppendLittleEndian(image, 40, 4);
  AppendLittleEndian(image, static_cast<uint32_t>(size), 4);
  AppendLittleEndian(image, static_cast<uint32_t>(size * 2), 4);
  AppendLittleEndian(image, 1, 2);   // planes
  AppendLittleEndian(image, 32, 2);  // bits per pixel
  AppendLittleEndian(image, 0, 4);   // BI_RGB
  AppendLittleEndian(image, static_cast<uint32_t>(size * size * 4 + mask_row * size), 4);
  image.append(16, '\0');  // resolution and colour counts
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) AppendLittleEndian(image, pixels[static_cast<size_t>(y) * size + x], 4);
  }
  for (int y = size - 1; y >= 0; --y) {
    std::string row(static_cast<size_t>(mask_row), '\0');
    for (int x = 0; x < size; ++x) {
      if ((pixels[static_cast<size_t>(y) * size + x] >> 24) == 0) row[x / 8] |= static_cast<char>(0x80 >> (x % 8));
    }
    image += row;
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: board-icon-ico OUT.ico\n", stderr);
    return 2;
  }
  const int count = static_cast<int>(std::size(kSizes));
  std::string directory, images;
  AppendLittleEndian(directory, 0, 2);
  AppendLittleEndian(directory, 1, 2);  // an icon
  AppendLittleEndian(directory, static_cast<uint32_t>(count), 2);
  uint32_t offset = 6 + 16 * count;
  for (int size : kSizes) {
    std::string image = IconImage(size);
    directory.push_back(static_cast<char>(size));
    directory.push_back(static_cast<char>(size));
    directory.append(2, '\0');            // no palette, reserved
    AppendLittleEndian(directory, 1, 2);  // planes
    AppendLittleEndian(directory, 32, 2);
    AppendLittleEndian(directory, static_cast<uint32_t>(image.size()), 4);
    AppendLittleEndian(directory, offset, 4);
    offset += static_cast<uint32_t>(image.size());
    images += image;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << directory << images;
  out.close();
  if (!out) {
    std::fprintf(stderr, "board-icon-ico: %s: cannot write the file\n", argv[1]);
    return 1;
  }
  return 0;
}
