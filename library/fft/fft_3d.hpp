#pragma once
// In-place transform of a three-dimensional grid of complex values whose
// extents are powers of two, 8 .. 1048576 points per axis, for the density
// and spin-density maps.
//
// Grid element (i, j, k) (0-based here) holds the value at grid index
// (i, j, k); after the transform it holds the coefficient of frequency
// (i, j, k), indices above n/2 along an axis standing for negative
// frequencies. With phi = 2 pi (h x/nx + k y/ny + l z/nz) and N = nx ny nz:
//   direction +1: G(h,k,l) = sum g(x,y,z) exp(+i phi), no scaling;
//   direction -1: G(h,k,l) = (1/N) sum g(x,y,z) exp(-i phi);
//   direction  0: the extents are checked, the grid is left as it is.
// Single precision throughout. The lines of each axis are worked in batches
// through a small scratch that is kept between calls (per thread), not
// through a copy of the grid.
//
// Returned status (the caller must test it):
//   0  done;
//   1  an extent is not a power of two in 8 .. 1048576 (grid unchanged);
//   2  the direction is not -1, 0 or +1 (grid unchanged).
#include <cstddef>
#include <cstdint>

#include "vdl/fft/fft_complex.hpp"

namespace vdl::fft {

// Distances, in elements, between neighbouring points along x, y and z.
struct Grid_Strides {
  std::ptrdiff_t x;
  std::ptrdiff_t y;
  std::ptrdiff_t z;
};

// Grid stored contiguously with x fastest: element (i, j, k) at
// g[i + nx*(j + ny*k)].
[[nodiscard]] int32_t FFT_3D(Complex* g, int32_t nx, int32_t ny, int32_t nz, int32_t direction);

// Grid that is a strided section of a larger array: element (i, j, k) at
// g[i*strides.x + j*strides.y + k*strides.z].
[[nodiscard]] int32_t FFT_3D(Complex* g, int32_t nx, int32_t ny, int32_t nz, int32_t direction,
                             const Grid_Strides& strides);

}  // namespace vdl::fft
