#pragma once
// Operators compared as sets: an x,y,z text as its integer rotation and its
// translation in units of 1/den reduced to 0..den-1, the form of the cctbx
// fixtures.
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "vdl/symmetry/op_texts.hpp"

using Op_Key = std::array<int, 12>;

inline Op_Key Key_Of(const std::string& text, int den = 12) {
  vdl::symmetry::Rot3 r{};
  vdl::symmetry::Vec3R t{};
  vdl::symmetry::Read_Op_String(text, 1, r, &t);
  Op_Key k{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) k[3 * i + j] = r[i][j];
  for (std::size_t i = 0; i < 3; ++i) {
    const long v = std::lround(den * static_cast<double>(t[i]));
    k[9 + i] = static_cast<int>(((v % den) + den) % den);
  }
  return k;
}
