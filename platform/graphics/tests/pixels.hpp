#pragma once
// Reading back the pixels of an image target in the tests.
#include <cstdint>

#include "platform/graphics/graphics.hpp"

namespace graphics_test {

// The colour of pixel (x, y) as red + 256 green + 65536 blue.
inline int Pixel(const graphics::Image_View& v, int x, int y) {
  const auto p = reinterpret_cast<const uint32_t*>(v.data + static_cast<long>(y) * v.stride)[x];
  return static_cast<int>(((p >> 16) & 255) | (p & 0xFF00) | ((p & 255) << 16));
}

}  // namespace graphics_test
