#include "vdl/density_maps/peaks.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "vdl/geometry/distances.hpp"
#include "vdl/symmetry/orbits.hpp"
#include "vdl/threads/pool.hpp"

namespace vdl::density_maps {
namespace {

float Frac(float v) { return v - std::floor(v); }

Vec3R Reduced_Image(const vdl::symmetry::Sym_Op& op, const Vec3R& x) {
  Vec3R y = vdl::symmetry::Apply_Op(op, x);
  for (float& v : y) v = Frac(v);
  return y;
}

std::size_t Num_Ops(const vdl::symmetry::Space_Group& group) {
  return std::min(static_cast<std::size_t>(std::max(group.General_Multiplicity, 0)), group.Operators.size());
}

struct Int_Grid {
  std::span<const int32_t> g;
  int32_t n1, n2, n3;
  int32_t operator()(int32_t i, int32_t j, int32_t k) const {
    const int32_t a = Wrap_Index(i, n1), b = Wrap_Index(j, n2), c = Wrap_Index(k, n3);
    return g[static_cast<std::size_t>(a) +
             static_cast<std::size_t>(n1) * (static_cast<std::size_t>(b) + static_cast<std::size_t>(n2) * c)];
  }
};

// A maximum of the 18 neighbours in the planes k-1, k, k+1; ties resolved
// so that only the first point of a plateau in scan order passes.
bool Is_Local_Maximum(const Int_Grid& g, int32_t i, int32_t j, int32_t k) {
  const int32_t p = g(i, j, k);
  static constexpr int32_t cross[5][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (const auto& d : cross)
    if (!(p > g(i + d[0], j + d[1], k - 1))) return false;
  static constexpr int32_t before[4][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}};
  for (const auto& d : before)
    if (!(p > g(i + d[0], j + d[1], k))) return false;
  static constexpr int32_t after[4][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  for (const auto& d : after)
    if (!(p >= g(i + d[0], j + d[1], k))) return false;
  for (const auto& d : cross)
    if (!(p >= g(i + d[0], j + d[1], k + 1))) return false;
  return true;
}

// The scaled map runs to 1000; peaks are taken in bands of 10 below it.
constexpr int32_t Peak_Top_Level = 1000;
constexpr int32_t Peak_Level_Step = 10;
// Grid points per chunk of the scaling on the threads.
constexpr std::size_t Points_Per_Chunk = std::size_t{1} << 16;

int32_t Nint(double v) { return static_cast<int32_t>(std::lround(v)); }

}  // namespace

Vec3R Refine_Peak_Position(std::span<const int32_t> g, const std::array<int32_t, 3>& ngrid, int32_t i,
                           int32_t j, int32_t k) {
  const Int_Grid grid{g, ngrid[0], ngrid[1], ngrid[2]};
  auto f = [&](int dx, int dy, int dz) {
    return static_cast<double>(std::log(static_cast<float>(std::max(1, grid(i + dx, j + dy, k + dz)))));
  };
  // Sums over the 19 points for axis a: the five with d_a = +1 minus the
  // five with d_a = -1, and the terms of the second derivative.
  double gr[3], h[3][3];
  for (int a = 0; a < 3; ++a) {
    auto at = [&](int da, int db, int dc) {  // offsets along a, and the next two axes cyclically
      int d[3];
      d[a] = da;
      d[(a + 1) % 3] = db;
      d[(a + 2) % 3] = dc;
      return f(d[0], d[1], d[2]);
    };
    double plus = 0, minus = 0, face0 = 0, edge_on = 0, edge0 = 0;
    for (int s = -1; s <= 1; s += 2) {
      double& side = s > 0 ? plus : minus;
      side += at(s, 0, 0) + at(s, 1, 0) + at(s, -1, 0) + at(s, 0, 1) + at(s, 0, -1);
      edge_on += at(s, 1, 0) + at(s, -1, 0) + at(s, 0, 1) + at(s, 0, -1);
      face0 += at(0, s, 0) + at(0, 0, s);
      edge0 += at(0, s, 1) + at(0, s, -1);
    }
    gr[a] = (plus - minus) / 10.0;
    h[a][a] = (-10.0 * f(0, 0, 0) + at(1, 0, 0) + at(-1, 0, 0) - 6.0 * face0 + 5.0 * edge_on - 2.0 * edge0) /
              21.0;
    const int b = (a + 1) % 3;
    auto at2 = [&](int da, int db) {
      int d[3] = {0, 0, 0};
      d[a] = da;
      d[b] = db;
      return f(d[0], d[1], d[2]);
    };
    h[a][b] = h[b][a] = (at2(1, 1) + at2(-1, -1) - at2(1, -1) - at2(-1, 1)) / 4.0;
  }
  auto det3 = [](const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  double d[3] = {0, 0, 0};
  const double det = det3(h);
  if (det != 0.0 && std::isfinite(det)) {
    for (int c = 0; c < 3; ++c) {
      double m[3][3];
      for (int r = 0; r < 3; ++r)
        for (int q = 0; q < 3; ++q) m[r][q] = q == c ? -gr[r] : h[r][q];
      d[c] = det3(m) / det;
    }
    if (!(std::fabs(d[0]) <= 1.0 && std::fabs(d[1]) <= 1.0 && std::fabs(d[2]) <= 1.0))
      d[0] = d[1] = d[2] = 0.0;
  }
  const int32_t idx[3] = {i, j, k};
  Vec3R x{};
  for (int a = 0; a < 3; ++a) {
    const float n = static_cast<float>(ngrid[static_cast<std::size_t>(a)]);
    float v = Frac(static_cast<float>(idx[a]) / n + static_cast<float>(d[a]) / n + 10.0f);
    if (v < 0.001f || v > 0.999f) v = 0.0f;
    x[static_cast<std::size_t>(a)] = v;
  }
  return x;
}

void Add_Density_Peak(const Density_Peak& peak, const vdl::symmetry::Space_Group& group,
                      const vdl::cell::Cell_Type& cell, int32_t& npeaks, std::span<Density_Peak> peaks) {
  const std::size_t nops = Num_Ops(group);
  const Vec3R x{peak[0], peak[1], peak[2]};
  Vec3R taken = x;
  const auto& asu = group.Asym_Unit;
  for (std::size_t n = 0; n < nops; ++n) {
    taken = Reduced_Image(group.Operators[n], x);
    bool inside = true;
    for (std::size_t a = 0; a < 3; ++a)
      inside = inside && taken[a] >= asu[a][0] && taken[a] <= asu[a][1] + 0.00001f;
    if (inside) break;
  }
  for (int32_t p = 0; p < npeaks; ++p) {
    const Vec3R listed{peaks[static_cast<std::size_t>(p)][0], peaks[static_cast<std::size_t>(p)][1],
                       peaks[static_cast<std::size_t>(p)][2]};
    for (std::size_t n = 0; n < nops; ++n) {
      Vec3R image = Reduced_Image(group.Operators[n], listed);
      // The nearest lattice image: peaks at 0.002 and 0.998 are one.
      for (std::size_t a = 0; a < 3; ++a) image[a] += std::round(taken[a] - image[a]);
      if (vdl::geometry::Calc_Distance(taken, image, cell) <= Peak_Duplicate_Distance) return;
    }
  }
  if (npeaks < 0 || static_cast<std::size_t>(npeaks) >= peaks.size()) {
    Set_Err_Maps("The list of density peaks is full");
    return;
  }
  peaks[static_cast<std::size_t>(npeaks)] = {taken[0], taken[1], taken[2], peak[3]};
  ++npeaks;
}

void Search_Density_Peaks(const Density_Grid& rho, const vdl::symmetry::Space_Group& group,
                          const vdl::cell::Cell_Type& cell, int32_t& npeaks, std::span<Density_Peak> peaks,
                          std::optional<bool> absolute) {
  Init_Err_Maps();
  const int32_t wanted = npeaks;
  for (auto& p : peaks) p = {0.0f, 0.0f, 0.0f, 0.0f};
  npeaks = 0;
  if (wanted < 1) {
    Set_Err_Maps("The number of density peaks wanted must be at least 1");
    return;
  }
  if (static_cast<std::size_t>(wanted) > peaks.size()) {
    Set_Err_Maps("The number of density peaks wanted is larger than the list of peaks");
    return;
  }
  const int32_t n1 = std::max(rho.N1, 0), n2 = std::max(rho.N2, 0), n3 = std::max(rho.N3, 0);
  const std::size_t n = static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2) *
                        static_cast<std::size_t>(n3);
  if (n == 0 || rho.Values.size() < n || group.Operators.empty()) return;
  const bool abs_switch = absolute.value_or(false);
  const auto n_points = static_cast<std::int64_t>(n);
  const auto chunks = static_cast<int32_t>((n_points + Points_Per_Chunk - 1) / Points_Per_Chunk);
  // The extremes of each chunk on the threads, each from the first point as
  // one scan of the whole grid would go, then of the chunks in their order.
  std::vector<float> chunk_max(static_cast<std::size_t>(chunks)), chunk_min(static_cast<std::size_t>(chunks));
  vdl::threads::For_Chunks(chunks, [&](int32_t c) {
    const auto from = static_cast<std::size_t>(c) * Points_Per_Chunk;
    const std::size_t to = std::min(n, from + Points_Per_Chunk);
    float hi = rho.Values[0], lo = rho.Values[0];
    for (std::size_t p = from; p < to; ++p) {
      hi = std::max(hi, rho.Values[p]);
      lo = std::min(lo, rho.Values[p]);
    }
    chunk_max[static_cast<std::size_t>(c)] = hi, chunk_min[static_cast<std::size_t>(c)] = lo;
  });
  float mx = rho.Values[0], mn = rho.Values[0];
  for (std::size_t c = 0; c < chunk_max.size(); ++c) {
    mx = std::max(mx, chunk_max[c]);
    mn = std::min(mn, chunk_min[c]);
  }
  const float top = std::max(mx, std::fabs(mn));
  if (!(top > 0.0f) || !std::isfinite(top)) return;  // a grid of zeros has no maximum
  const float s = static_cast<float>(Peak_Top_Level) / top;
  // The scaled map, every point written on the threads (so left unset
  // before them).
  std::vector<int32_t, Unset_Allocator<int32_t>> scaled;
  scaled.resize(n);
  const std::span<int32_t> g(scaled.data(), n);
  vdl::threads::For_Chunks(chunks, [&](int32_t c) {
    const auto from = static_cast<std::size_t>(c) * Points_Per_Chunk;
    const std::size_t to = std::min(n, from + Points_Per_Chunk);
    for (std::size_t p = from; p < to; ++p) {
      const float v = rho.Values[p] * s;
      const int32_t q = std::isfinite(v) ? Nint(v) : 0;
      g[p] = abs_switch ? std::abs(q) : q;
    }
  });
  const Int_Grid grid{g, n1, n2, n3};
  const int32_t ns[3] = {n1, n2, n3};
  int32_t first[3], last[3];
  for (int a = 0; a < 3; ++a) {
    const float lo = group.Asym_Unit[static_cast<std::size_t>(a)][0];
    const float hi = group.Asym_Unit[static_cast<std::size_t>(a)][1];
    const int32_t l = Nint(static_cast<double>(lo) * ns[a]);
    first[a] = lo >= 0.0f ? l + 1 : l;
    last[a] = std::min(ns[a], Nint(static_cast<double>(hi) * ns[a]) + 1);
  }
  // The peaks are taken from the highest level band down, in steps of 10 of
  // the scaled map, and within a band in the order of the scan of the box:
  // the local maxima are found in one scan and ranked by band.
  struct Candidate {
    int32_t band, a, b, c;
  };
  // The planes of the box on the threads, their maxima joined in plane order.
  const int32_t planes = std::max(last[2] - first[2] + 1, 0);
  std::vector<std::vector<Candidate>> in_plane(static_cast<std::size_t>(planes));
  vdl::threads::For_Chunks(planes, [&](int32_t plane) {
    const int32_t k = first[2] + plane;
    auto& list = in_plane[static_cast<std::size_t>(plane)];
    for (int32_t j = first[1]; j <= last[1]; ++j)
      for (int32_t i = first[0]; i <= last[0]; ++i) {
        // 1-based indices of the box, wrapped to 0-based grid points.
        const int32_t a = Wrap_Index(i - 1, n1), b = Wrap_Index(j - 1, n2), c = Wrap_Index(k - 1, n3);
        const int32_t v = grid(a, b, c);
        if (v <= 0 || !Is_Local_Maximum(grid, a, b, c)) continue;
        // The highest level 1000, 990, ..., 0 below v.
        list.push_back({std::min(Peak_Top_Level, Peak_Level_Step * ((v - 1) / Peak_Level_Step)), a, b, c});
      }
  });
  std::vector<Candidate> found;
  for (const auto& list : in_plane) found.insert(found.end(), list.begin(), list.end());
  std::stable_sort(found.begin(), found.end(),
                   [](const Candidate& l, const Candidate& r) { return l.band > r.band; });
  for (const Candidate& p : found) {
    const Vec3R x = Refine_Peak_Position(g, {n1, n2, n3}, p.a, p.b, p.c);
    Add_Density_Peak({x[0], x[1], x[2], rho(p.a, p.b, p.c)}, group, cell, npeaks, peaks);
    if (npeaks == wanted) return;
  }
}

}  // namespace vdl::density_maps
