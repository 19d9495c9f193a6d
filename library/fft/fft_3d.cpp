#include "vdl/fft/fft_3d.hpp"

#include <array>

#include "vdl/fft/fft_lines.hpp"
#include "vdl/threads/pool.hpp"

namespace vdl::fft {
namespace {

bool Allowed_Extent(int32_t n) {
  for (int32_t p = 3; p <= 20; ++p)
    if (n == (int32_t{1} << p)) return true;
  return false;
}

}  // namespace

int32_t FFT_3D(Complex* g, int32_t nx, int32_t ny, int32_t nz, int32_t direction) {
  const std::ptrdiff_t sx = 1, sy = nx, sz = std::ptrdiff_t{nx} * ny;
  return FFT_3D(g, nx, ny, nz, direction, Grid_Strides{sx, sy, sz});
}

// The axes are transformed in the order x, y, z, each a set of lines worked
// in batches through contiguous scratch. Direction -1 is the forward
// transform with the scaling by 1/N (a power of two, exact) folded into the
// first axis; direction +1 conjugates on the way into the first axis and on
// the way out of the last.
int32_t FFT_3D(Complex* g, int32_t nx, int32_t ny, int32_t nz, int32_t direction,
               const Grid_Strides& strides) {
  if (!Allowed_Extent(nx) || !Allowed_Extent(ny) || !Allowed_Extent(nz)) return 1;
  if (direction < -1 || direction > 1) return 2;
  if (direction == 0) return 0;

  const int64_t total = int64_t{nx} * ny * nz;
  Line_Options first, middle, last;
  if (direction == -1) {
    first.scale = 1.0f / static_cast<float>(total);
  } else {
    first.conj_in = true;
    last.conj_out = true;
  }

  // x: the lines are the rows, batched along y; y and z: lines batched
  // along x. Each plane's lines are a chunk on the threads (every line is
  // transformed alone, so the threads change no bit).
  vdl::threads::For_Chunks(nz, [&](int32_t k) {
    Transform_Lines(nx, Line_Set{g + k * strides.z, strides.y, strides.x, ny}, first);
  });
  vdl::threads::For_Chunks(nz, [&](int32_t k) {
    Transform_Lines(ny, Line_Set{g + k * strides.z, strides.x, strides.y, nx}, middle);
  });
  vdl::threads::For_Chunks(ny, [&](int32_t j) {
    Transform_Lines(nz, Line_Set{g + j * strides.y, strides.x, strides.z, nx}, last);
  });
  return 0;
}

}  // namespace vdl::fft
