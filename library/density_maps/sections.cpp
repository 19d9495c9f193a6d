/*
 * Resamples a periodic density grid by linear interpolation, on a closed three-dimensional box or
 * on a plane net. Both public routines empty their output first and then check the arguments, so a
 * refusal leaves an empty result with the module error set. A coordinate is reduced into the cell,
 * split by Cell_Of into a lower grid index and a fraction, and the neighbour above is found modulo
 * the axis length. The grid holds no closing plane of its own; that modulo supplies it.
 */
#include "vdl/density_maps/sections.hpp"

#include <algorithm>
#include <cmath>

namespace vdl::density_maps {
namespace {

// Ngrid must be positive before it is used as a divisor or modulus. The extents are compared ahead
// of the size, so Index is evaluated on a grid already known to have the expected shape.
bool Check_Extents(const char* routine, const Density_Grid& rho, const std::array<int32_t, 3>& ngrid) {
  if (ngrid[0] < 1 || ngrid[1] < 1 || ngrid[2] < 1) {
    Set_Err_Maps(std::string(routine) + ": the number of grid points must be at least 1 along each axis");
    return false;
  }
  if (rho.N1 != ngrid[0] || rho.N2 != ngrid[1] || rho.N3 != ngrid[2] ||
      rho.Values.size() < rho.Index(0, 0, ngrid[2])) {
    Set_Err_Maps(std::string(routine) + ": the grid does not have the extents of Ngrid");
    return false;
  }
  return true;
}

// The lower grid index (0-based) and the fraction above it of a coordinate
// in [0, 1] on an axis of n divisions.
void Cell_Of(float v, int32_t n, float near_zero, int32_t& lower, float& t) {
  int32_t l = 1;
  // Rounding up puts a coordinate lying on a grid point at the top of the cell below it. With n =
  // 4, v = 0.3 gives lower 1 and t = 0.2, while v = 0.5 gives lower 1 and t = 1. The clamp keeps
  // lower in 0..n-1, also for v = 1, which gives lower 3 and t = 1.
  if (v > near_zero) l = std::clamp(static_cast<int32_t>(std::ceil(v * static_cast<float>(n))), 1, n);
  t = (v - static_cast<float>(l - 1) / static_cast<float>(n)) * static_cast<float>(n);
  lower = l - 1;
}

// Keeps 1 as 1 but sends other whole numbers to 0: -0.25 becomes 0.75 and 2 becomes 0. Either end
// reads the same density, because the neighbour above the last grid point is point 0.
float Into_Cell(float v) {
  if (std::fabs(v) <= 0.00001f) return 0.0f;
  if (std::fabs(v - 1.0f) <= 0.00001f) return 1.0f;
  float w = v - std::floor(v);
  if (std::fabs(w) <= 0.00001f) return 0.0f;
  return w;
}

}  // namespace

void Resample_Density_Box(const Density_Grid& rho, const std::array<int32_t, 3>& ngrid,
                          const std::array<float, 6>& limits, Density_Grid& box) {
  box = Density_Grid{};
  if (!Check_Extents("Resample_Density_Box", rho, ngrid)) return;
  const int32_t n1 = ngrid[0], n2 = ngrid[1], n3 = ngrid[2];
  box = Make_Density_Grid(n1 + 1, n2 + 1, n3 + 1);
  bool whole = true;
  for (int a = 0; a < 3; ++a)
    whole = whole && std::fabs(limits[static_cast<std::size_t>(2 * a)]) <= 0.00001f &&
            std::fabs(limits[static_cast<std::size_t>(2 * a + 1)] - 1.0f) <= 0.00001f;
  // Limits 0 to 1 on all three axes need no interpolation: the values are copied exactly, and the
  // modulo fills the closing planes from plane 0.
  if (whole) {
    for (int32_t k = 0; k <= n3; ++k)
      for (int32_t j = 0; j <= n2; ++j)
        for (int32_t i = 0; i <= n1; ++i) box(i, j, k) = rho(i % n1, j % n2, k % n3);
    return;
  }
  const int32_t ns[3] = {n1, n2, n3};
  float step[3];
  for (int a = 0; a < 3; ++a)
    step[a] = std::fabs(limits[static_cast<std::size_t>(2 * a + 1)] -
                        limits[static_cast<std::size_t>(2 * a)]) /
              static_cast<float>(ns[a]);
  // Lower index and fraction of every coordinate along each axis.
  std::array<std::vector<int32_t>, 3> low;
  std::array<std::vector<float>, 3> frac;
  // The axes are independent, so index and fraction are worked out once per axis and looked up in
  // the triple loop. Limits 0.5 to 1.5 with 4 divisions give 0.5, 0.75, 1, 0.25 and 0.5 after
  // reduction.
  for (int a = 0; a < 3; ++a) {
    for (int32_t p = 0; p <= ns[a]; ++p) {
      const float v = Into_Cell(limits[static_cast<std::size_t>(2 * a)] + static_cast<float>(p) * step[a]);
      int32_t l = 0;
      float t = 0.0f;
      Cell_Of(v, ns[a], 0.00001f, l, t);
      if (std::fabs(t) <= 0.00001f) t = 0.0f;
      low[static_cast<std::size_t>(a)].push_back(l);
      frac[static_cast<std::size_t>(a)].push_back(t);
    }
  }
  for (int32_t k = 0; k <= n3; ++k)
    for (int32_t j = 0; j <= n2; ++j)
      for (int32_t i = 0; i <= n1; ++i) {
        const int32_t i0 = low[0][static_cast<std::size_t>(i)], j0 = low[1][static_cast<std::size_t>(j)],
                      k0 = low[2][static_cast<std::size_t>(k)];
        const int32_t iu[2] = {i0, (i0 + 1) % n1}, ju[2] = {j0, (j0 + 1) % n2}, ku[2] = {k0, (k0 + 1) % n3};
        // Corner order expected by the interpolation: bit 2 of q steps along the first axis, bit 1
        // along the second, bit 0 along the third. So q = 5 is (i0+1, j0, k0+1).
        std::array<float, 8> c{};
        for (int q = 0; q < 8; ++q)
          c[static_cast<std::size_t>(q)] = rho(iu[q >> 2], ju[(q >> 1) & 1], ku[q & 1]);
        box(i, j, k) = Trilinear_Interpolation(frac[0][static_cast<std::size_t>(i)],
                                               frac[1][static_cast<std::size_t>(j)],
                                               frac[2][static_cast<std::size_t>(k)], c);
      }
}

void Calc_Map_Section(const Density_Grid& rho, const std::array<int32_t, 3>& ngrid, int32_t axis,
                      int32_t layer, const std::array<float, 4>& limits, int32_t nu, int32_t nv,
                      Section_Grid& section) {
  section = Section_Grid{};
  if (axis < 1 || axis > 3) {
    Set_Err_Maps("Calc_Map_Section: the section axis must be 1, 2 or 3");
    return;
  }
  if (nu < 2 || nv < 2) {
    Set_Err_Maps("Calc_Map_Section: the section needs at least 2 points along each direction");
    return;
  }
  if (!Check_Extents("Calc_Map_Section", rho, ngrid)) return;
  // Axis of u, of v and of the plane.
  static constexpr int axes[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
  // The axis number does not name the normal directly: 1 cuts perpendicular to c, 2 to a and 3 to
  // b.
  const int au = axes[axis - 1][0], av = axes[axis - 1][1], ar = axes[axis - 1][2];
  const int32_t n_u = ngrid[static_cast<std::size_t>(au)], n_v = ngrid[static_cast<std::size_t>(av)];
  const int32_t r = Wrap_Index(layer - 1, ngrid[static_cast<std::size_t>(ar)]);
  section.Ni = nu;
  section.Nj = nv;
  section.Values.assign(static_cast<std::size_t>(nu) * static_cast<std::size_t>(nv), 0.0f);
  auto value = [&](int32_t p, int32_t q) {
    int32_t idx[3];
    idx[au] = p;
    idx[av] = q;
    idx[ar] = r;
    return rho(idx[0], idx[1], idx[2]);
  };
  // Dividing by nu - 1 puts the first and last points on the limits, hence the minimum of 2
  // points.
  const float du = (limits[2] - limits[0]) / static_cast<float>(nu - 1);
  const float dv = (limits[3] - limits[1]) / static_cast<float>(nv - 1);
  for (int32_t i = 0; i < nu; ++i)
    for (int32_t j = 0; j < nv; ++j) {
      float u = limits[0] + static_cast<float>(i) * du + 10.0f,
            v = limits[1] + static_cast<float>(j) * dv + 10.0f;
      u -= std::floor(u);
      v -= std::floor(v);
      int32_t p = 0, q = 0;
      float tu = 0.0f, tv = 0.0f;
      Cell_Of(u, n_u, 0.0001f, p, tu);
      Cell_Of(v, n_v, 0.0001f, q, tv);
      const int32_t p1 = (p + 1) % n_u, q1 = (q + 1) % n_v;
      const float w00 = value(p, q), w10 = value(p1, q), w01 = value(p, q1), w11 = value(p1, q1);
      // The u index runs fastest. Corners w00 = 1, w10 = 3, w01 = 2, w11 = 6 with both fractions
      // 0.5 give 1 + 0.5 + 1.5 = 3, their mean.
      section
          .Values[static_cast<std::size_t>(i) + static_cast<std::size_t>(nu) * static_cast<std::size_t>(j)] =
          w00 + tv * (w01 - w00) + tu * ((w10 - w00) + tv * (w11 - w10 - w01 + w00));
    }
}

}  // namespace vdl::density_maps
