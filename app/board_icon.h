// The board's own 64 x 64 icon, a red rising bar chart on a dark rounded tile,
// as plain pixels that each platform turns into its own icon.
#pragma once

#include <array>
#include <cstdint>

constexpr int kBoardIconSize = 64;

// Rows from the top, 0xAARRGGBB with straight (not premultiplied) alpha.
std::array<uint32_t, kBoardIconSize * kBoardIconSize> BoardIconPixels();
