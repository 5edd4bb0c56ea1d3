// The board's own 64 x 64 icon, a red rising bar chart on a dark rounded tile,
// as plain pixels that each platform turns into its own icon.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

constexpr int kBoardIconSize = 64;

// Rows from the top, 0xAARRGGBB with straight (not premultiplied) alpha.
std::array<uint32_t, kBoardIconSize * kBoardIconSize> BoardIconPixels();
// The same drawing at `size` x `size` pixels (larger for the installed icons,
// smaller for the Windows icon resource's list).
std::vector<uint32_t> BoardIconPixelsAt(int size);
