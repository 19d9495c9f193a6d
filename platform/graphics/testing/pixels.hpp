#pragma once
// The colour of a pixel of a drawn image, for tests that check where a
// picture's colours stand.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/graphics.hpp"

namespace graphics::testing {

// The colour of pixel (x, y) as an RGB number (red + 256 green + 65536 blue).
inline int Pixel(const Image_View& v, int x, int y) {
  std::uint32_t word = 0;
  std::memcpy(&word, v.data + static_cast<std::ptrdiff_t>(y) * v.stride + 4 * x, 4);
  return Rgb(static_cast<int>((word >> 16) & 255), static_cast<int>((word >> 8) & 255),
             static_cast<int>(word & 255));
}

// Whether a pixel within two of (x, y) shows the colour, each channel within
// 60 of it (the edges of an antialiased line are blended).
inline bool Colour_Near(const Image_View& v, double x, double y, int colour) {
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const int px = static_cast<int>(x) + dx, py = static_cast<int>(y) + dy;
      if (px < 0 || py < 0 || px >= v.width || py >= v.height) continue;
      const int p = Pixel(v, px, py);
      bool close = true;
      for (int s = 0; s < 24; s += 8)
        close = close && std::abs(((p >> s) & 255) - ((colour >> s) & 255)) <= 60;
      if (close) return true;
    }
  return false;
}

}  // namespace graphics::testing
