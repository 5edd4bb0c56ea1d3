/*
 * Draws the icon by supersampling. Each output pixel takes a 4 x 4 grid of sample points, scales
 * them into the 64 x 64 drawing and asks the shape tests, front shape first, which colour lies
 * there. The share of covered samples becomes the alpha and their mean becomes the colour.
 */
#include "app/board_icon.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kTile = 0x202430, kBar = 0xE53935, kArrow = 0xFFD54F;
constexpr int kSamples = 4;  // per axis, for smooth edges

bool InRoundedTile(double x, double y) {
  constexpr double left = 2, top = 2, right = 62, bottom = 62, radius = 10;
  if (x < left || x >= right || y < top || y >= bottom) return false;
  // The nearest point of the rectangle inset by the radius serves as the corner's centre, so only
  // corners are cut: (3, 3) lies about 12.7 from (12, 12) and is outside.
  double cx = std::clamp(x, left + radius, right - radius), cy = std::clamp(y, top + radius, bottom - radius);
  return std::hypot(x - cx, y - cy) <= radius;
}

bool InBar(double x, double y) {
  constexpr int heights[] = {14, 22, 30, 44};
  for (int i = 0; i < 4; ++i) {
    // Bars are 8 wide every 12, so the first spans x 10 to 18 and the last 46 to 54.
    double left = 10 + i * 12;
    if (x >= left && x < left + 8 && y >= 54 - heights[i] && y < 54) return true;
  }
  return false;
}

bool InArrow(double x, double y) {
  // The triangle (46, 8), (56, 18), (36, 18): below both slanted edges, above y = 18.
  return y < 18 && y - 8 >= (x - 46) && y - 8 >= (46 - x);
}

}  // namespace

std::vector<uint32_t> BoardIconPixelsAt(int size) {
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
  const double scale = static_cast<double>(kBoardIconSize) / size;  // the drawing is laid out on 64 x 64
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      double r = 0, g = 0, b = 0, covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          double x = (px + (sx + 0.5) / kSamples) * scale, y = (py + (sy + 0.5) / kSamples) * scale;
          uint32_t colour = InArrow(x, y) ? kArrow : InBar(x, y) ? kBar : InRoundedTile(x, y) ? kTile : 0xFFFFFFFF;
          if (colour == 0xFFFFFFFF) continue;
          r += (colour >> 16) & 0xFF;
          g += (colour >> 8) & 0xFF;
          b += colour & 0xFF;
          covered += 1;
        }
      }
      // An uncovered pixel stays 0, fully transparent, and the division below never sees zero.
      if (covered == 0) continue;
      // Dividing by the covered samples, not all 16, keeps the alpha straight: 8 covered samples
      // give the undimmed colour with alpha 128.
      auto channel = [covered](double sum) { return static_cast<uint32_t>(std::lround(sum / covered)); };
      uint32_t alpha = static_cast<uint32_t>(std::lround(255.0 * covered / (kSamples * kSamples)));
      pixels[static_cast<size_t>(py) * size + px] = alpha << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
    }
  }
  return pixels;
}

std::array<uint32_t, kBoardIconSize * kBoardIconSize> BoardIconPixels() {
  std::vector<uint32_t> drawn = BoardIconPixelsAt(kBoardIconSize);
  std::array<uint32_t, kBoardIconSize * kBoardIconSize> pixels{};
  std::copy(drawn.begin(), drawn.end(), pixels.begin());
  return pixels;
}
