#pragma once
// The colour of a pixel of a drawn image, for tests that check where a
// picture's colours stand.
#include <cstdint>
#include <cstring>

#include "platform/graphics/graphics.hpp"

namespace plotter::engine::cases {

// The pixel (x, y) of the image as an RGB number.
inline int Pixel(const graphics::Image_View& v, int x, int y) {
  std::uint32_t word = 0;
  std::memcpy(&word, v.data + static_cast<std::ptrdiff_t>(y) * v.stride + 4 * x, 4);
  return graphics::Rgb(static_cast<int>((word >> 16) & 255), static_cast<int>((word >> 8) & 255),
                       static_cast<int>(word & 255));
}

}  // namespace plotter::engine::cases
