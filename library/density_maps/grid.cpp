/*
 * Allocates and builds density grids, sums their statistics and interpolates between their points.
 * Grid values get their memory through Take_Grid_Memory and Release_Grid_Memory, which choose the
 * kind of block by size alone. The interpolation helpers work on plain numbers and share no state;
 * of the functions here, only Calc_Map_Statistics touches the module's error state.
 */
#include "vdl/density_maps/grid.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace vdl::density_maps {

namespace {

// The size of the system's large pages; a smaller block takes the usual
// memory.
constexpr std::size_t Large_Page_Bytes = std::size_t{2} << 20;

}  // namespace

void* Take_Grid_Memory(std::size_t bytes) {
  if (bytes < Large_Page_Bytes) return ::operator new(bytes);
  // The alignment makes the block start on a large-page boundary, so the hint below covers whole
  // large pages from its first byte.
  void* p = ::operator new (bytes, std::align_val_t{Large_Page_Bytes});
#ifdef MADV_HUGEPAGE
  // Only a hint: without large pages the block is the usual memory.
  (void)::madvise(p, bytes - bytes % Large_Page_Bytes, MADV_HUGEPAGE);
#endif
  return p;
}

void Release_Grid_Memory(void* p, std::size_t bytes) noexcept {
  // The size alone tells which form of new made the block, so this test must stay the same as in
  // Take_Grid_Memory, and bytes must be the size that was asked for.
  if (bytes < Large_Page_Bytes)
    ::operator delete(p);
  else
    ::operator delete (p, std::align_val_t{Large_Page_Bytes});
}

Density_Grid Make_Unset_Density_Grid(int32_t n1, int32_t n2, int32_t n3) {
  Density_Grid g;
  g.N1 = std::max(n1, 0);
  g.N2 = std::max(n2, 0);
  g.N3 = std::max(n3, 0);
  // Unset_Allocator leaves the new values uninitialised here, so reading one before it is written
  // is undefined.
  g.Values.resize(static_cast<std::size_t>(g.N1) * static_cast<std::size_t>(g.N2) *
                  static_cast<std::size_t>(g.N3));
  return g;
}

Density_Grid Make_Density_Grid(int32_t n1, int32_t n2, int32_t n3) {
  Density_Grid g = Make_Unset_Density_Grid(n1, n2, n3);
  std::fill(g.Values.begin(), g.Values.end(), 0.0f);
  return g;
}

void Calc_Map_Statistics(const Density_Grid& rho, float& maximum, float& minimum, float& average,
                         float& sigma) {
  Init_Err_Maps();
  const std::size_t n = static_cast<std::size_t>(std::max(rho.N1, 0)) *
                        static_cast<std::size_t>(std::max(rho.N2, 0)) *
                        static_cast<std::size_t>(std::max(rho.N3, 0));
  // A value array shorter than the extents ask for is refused with the same message as an empty
  // grid.
  if (n == 0 || rho.Values.size() < n) {
    Set_Err_Maps("Some dimension on Rho is zero");
    return;
  }
  const Map_Statistics m = Sum_Map_Statistics(std::span<const float>(rho.Values.data(), n));
  maximum = m.Maximum;
  minimum = m.Minimum;
  average = m.Average;
  sigma = m.Sigma;
}

Map_Statistics Sum_Map_Statistics(std::span<const float> values) {
  // Single-precision sums lose the sigma of a large map (a float sum over
  // half a million points of mean 1000 is off by two orders of magnitude).
  double s1 = 0.0, s2 = 0.0;
  // Starting from the first value is why the span must not be empty.
  float mx = values[0], mn = values[0];
  for (const float v : values) {
    mx = std::max(mx, v);
    mn = std::min(mn, v);
    s1 += v;
    // The cast comes before the product, so the square itself is formed in double.
    s2 += static_cast<double>(v) * v;
  }
  const auto n = static_cast<double>(values.size());
  const double ave = s1 / n;
  // Mean of the squares less the square of the mean: values 1 and 3 give 5 - 4 = 1, so sigma 1.
  // Rounding can leave a nearly constant map slightly below zero; the threshold in the return
  // keeps that out of the square root and turns a sigma up to 0.01 into 0.
  const double var = s2 / n - ave * ave;
  return {mx, mn, static_cast<float>(ave), var > 0.0001 ? static_cast<float>(std::sqrt(var)) : 0.0f};
}

float Linear_Interpolation(float t, float a, float b) { return (1.0f - t) * a + t * b; }

float Bilinear_Interpolation(float u, float v, float v00, float v01, float v10, float v11) {
  return v00 + u * (v10 - v00) + v * ((v01 - v00) + u * (v00 - v01 - v10 + v11));
}

float Trilinear_Interpolation(float u, float v, float w, const std::array<float, 8>& corners) {
  // The bits of c pick the weights: corner 5 is binary 101 and gets u * (1 - v) * w. This order
  // differs from the cube order that Get_Edge_Crossing_Point takes.
  const float fu[2] = {1.0f - u, u}, fv[2] = {1.0f - v, v}, fw[2] = {1.0f - w, w};
  float sum = 0.0f;
  for (int c = 0; c < 8; ++c)
    sum += corners[static_cast<std::size_t>(c)] * (fu[c >> 2] * fv[(c >> 1) & 1] * fw[c & 1]);
  return sum;
}

Vec3R Get_Edge_Crossing_Point(int32_t edge, float level, const std::array<float, 8>& corners) {
  struct Edge {
    int lower, upper, axis;  // corners at 0 and 1 of the varying coordinate
    Vec3R base;              // the point with the varying coordinate at 0
  };
  static constexpr Edge edges[12] = {{0, 1, 0, {0, 0, 0}}, {1, 2, 1, {1, 0, 0}}, {3, 2, 0, {0, 1, 0}},
                                     {0, 3, 1, {0, 0, 0}}, {4, 5, 0, {0, 0, 1}}, {5, 6, 1, {1, 0, 1}},
                                     {7, 6, 0, {0, 1, 1}}, {4, 7, 1, {0, 0, 1}}, {0, 4, 2, {0, 0, 0}},
                                     {1, 5, 2, {1, 0, 0}}, {3, 7, 2, {0, 1, 0}}, {2, 6, 2, {1, 1, 0}}};
  if (edge < 1 || edge > 12) return {0.0f, 0.0f, 0.0f};
  const Edge& e = edges[edge - 1];
  const float a = corners[static_cast<std::size_t>(e.lower)], b = corners[static_cast<std::size_t>(e.upper)];
  const float lo = std::min(a, b), hi = std::max(a, b);
  // Stays at the midpoint when the two values are within 0.00001, where the division would be
  // meaningless.
  float t = 0.5f;
  if (hi - lo > 0.00001f) {
    // With 8 at coordinate 0, 4 at coordinate 1 and level 5, t is 0.25 from the low end, and the
    // flip below makes it the coordinate 0.75. Nothing clamps t, so a level outside the two values
    // gives a point off the edge.
    t = (level - lo) / (hi - lo);
    if (b < a) t = 1.0f - t;  // measured from the corner of the lower value
  }
  Vec3R p = e.base;
  p[static_cast<std::size_t>(e.axis)] = t;
  return p;
}

}  // namespace vdl::density_maps
