#pragma once
// Reading back the pixels of an image target in the tests.
#include <cstdint>
#include <cstdlib>

#include "platform/graphics/graphics.hpp"

namespace graphics_test {

// The colour of pixel (x, y) as red + 256 green + 65536 blue.
inline int Pixel(const graphics::Image_View& v, int x, int y) {
  const auto p = reinterpret_cast<const uint32_t*>(v.data + static_cast<long>(y) * v.stride)[x];
  return static_cast<int>(((p >> 16) & 255) | (p & 0xFF00) | ((p & 255) << 16));
}

// Whether a pixel within two of (x, y) shows the colour, each channel within
// 60 of it (the edges of an antialiased line are blended).
inline bool Colour_Near(const graphics::Image_View& v, double x, double y, int colour) {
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

}  // namespace graphics_test
