#pragma once
// Density grids over one unit cell, the small interpolation helpers and the
// map statistics.
//
// A grid has N1 x N2 x N3 divisions of the cell along a, b and c; the point
// of (0-based) indices (i, j, k) lies at (i/N1, j/N2, k/N3), so the grid
// covers [0,1)^3 and repeats with period 1 along each axis. Values are
// stored with i fastest.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "vdl/density_maps/state.hpp"

namespace vdl::density_maps {

using Vec3R = std::array<float, 3>;

// The most points the contour and isosurface routines write.
inline constexpr int32_t Max_Points = 500000;

// Memory for the values of a grid. A block of a few megabytes or more is
// laid on the system's large pages where it offers them: the threads that
// first touch it then take far fewer page faults, and a transform over it
// misses the address cache less. Given back by Release_Grid_Memory with the
// same size.
void* Take_Grid_Memory(std::size_t bytes);
void Release_Grid_Memory(void* p, std::size_t bytes) noexcept;

// The allocator of a grid's values: a value made without an initial value
// is left unset, so that a grid of many points is not set to zero on one
// thread only to be overwritten (its pages are then first touched by the
// threads that fill it). Every other construction is the usual one.
template <typename T>
struct Unset_Allocator {
  using value_type = T;
  Unset_Allocator() = default;
  template <typename U>
  explicit Unset_Allocator(const Unset_Allocator<U>& /*other*/) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(Take_Grid_Memory(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { Release_Grid_Memory(p, n * sizeof(T)); }
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  bool operator==(const Unset_Allocator<U>& /*other*/) const noexcept {
    return true;
  }
};

using Grid_Values = std::vector<float, Unset_Allocator<float>>;

struct Density_Grid {
  int32_t N1 = 0, N2 = 0, N3 = 0;
  Grid_Values Values;  // N1*N2*N3 values, i fastest

  std::size_t Index(int32_t i, int32_t j, int32_t k) const {
    return static_cast<std::size_t>(i) +
           static_cast<std::size_t>(N1) * (static_cast<std::size_t>(j) + static_cast<std::size_t>(N2) * k);
  }
  float operator()(int32_t i, int32_t j, int32_t k) const { return Values[Index(i, j, k)]; }
  float& operator()(int32_t i, int32_t j, int32_t k) { return Values[Index(i, j, k)]; }
};

// A zero grid of n1 x n2 x n3 divisions (negative extents count as 0).
Density_Grid Make_Density_Grid(int32_t n1, int32_t n2, int32_t n3);
// The same grid with its values unset, for a caller that writes every one.
Density_Grid Make_Unset_Density_Grid(int32_t n1, int32_t n2, int32_t n3);

// The periodic image in 0..n-1 of a grid index along an axis of n points.
inline int32_t Wrap_Index(int32_t p, int32_t n) {
  const int32_t r = p % n;
  return r < 0 ? r + n : r;
}

// Maximum, minimum, average and sigma of the grid (sums in double; sigma 0
// for a variance of 0.0001 or less). Clears Err_Maps on entry; an empty grid
// sets it and leaves the outputs untouched.
void Calc_Map_Statistics(const Density_Grid& rho, float& maximum, float& minimum, float& average,
                         float& sigma);

// The same figures of a set of values (at least one), the module's error
// state left alone: a caller may sum them on a thread of its own.
struct Map_Statistics {
  float Maximum = 0.0f, Minimum = 0.0f, Average = 0.0f, Sigma = 0.0f;
};
Map_Statistics Sum_Map_Statistics(std::span<const float> values);

// (1 - t) a + t b.
float Linear_Interpolation(float t, float a, float b);
// Corners in binary order of (u, v), u most significant: V00, V01, V10, V11.
float Bilinear_Interpolation(float u, float v, float v00, float v01, float v10, float v11);
// Corners V000, V001, ..., V111 in binary order of (u, v, w), u most
// significant. No clamping: fractions outside [0, 1] extrapolate.
float Trilinear_Interpolation(float u, float v, float w, const std::array<float, 8>& corners);

// The point of cube edge 1-12 where the linear interpolant of its two corner
// values (corners in the cube order (0,0,0), (1,0,0), (1,1,0), (0,1,0),
// (0,0,1), (1,0,1), (1,1,1), (0,1,1)) meets the level, in cube fractions.
// The fraction t = (level - lo)/(hi - lo) is measured from the corner that
// holds the lower value; a flat edge gives its midpoint, any other edge
// number (0, 0, 0).
Vec3R Get_Edge_Crossing_Point(int32_t edge, float level, const std::array<float, 8>& corners);

}  // namespace vdl::density_maps
