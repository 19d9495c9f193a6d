/*
 * Finds the atoms within a cutoff of a point by sorting symmetry images into a grid of bins over
 * one unit cell. Build_Image_Bins has to run first: it applies the group operators to the atoms
 * and stores each image, its whole-cell part and its bin order in arrays that share one entry
 * index. Neighbours_Of only reads that result, walks the bins around the point across cell borders
 * and turns the entries it meets into translated images. It must be given the cell the bins were
 * built with, because the stored reach and spacings come from it.
 */
#include <algorithm>
#include <cmath>

#include "vdl/geometry/distances.hpp"
#include "vdl/geometry/internal.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace vdl::geometry::detail {

namespace {

constexpr int32_t Max_Bins_Per_Axis = 64;
constexpr float Coincidence = 0.001f;
constexpr float Shortest = 0.001f;

int32_t Floor_Int(float v) { return static_cast<int32_t>(std::floor(v)); }

// In 64 bits: -a and -a + b - 1 leave 32 bits for an a near its lower end.
int32_t Floor_Div(int32_t a, int32_t b) {
  // Rounds down for negative a as well: -1 over 3 gives -((1 + 2) / 3) = -1, where plain division
  // would give 0 and put the bin in the wrong cell.
  const int64_t wide = a;
  return static_cast<int32_t>(wide >= 0 ? wide / b : -((-wide + b - 1) / b));
}

std::size_t Bin_Of(const Vec3I& b, const Vec3I& nb) {
  return static_cast<std::size_t>((b[0] * nb[1] + b[1]) * nb[2] + b[2]);
}

// An image far outside any cell (or not a number) cannot be binned; it is
// no neighbour of anything in reach either.
bool Binnable(const Vec3R& y) {
  // The test is written as a negated "less than" so that a NaN, which fails every comparison, is
  // refused too.
  for (float v : y)
    if (!(std::fabs(v) < 1.0e6f)) return false;
  return true;
}

}  // namespace

void Build_Image_Bins(float dmax, const vdl::cell::Cell_Type& cell, const vdl::symmetry::Space_Group& group,
                      const vdl::atoms::Atom_List& atoms, std::optional<Vec3I> bounds, Image_Bins& bins) {
  bins = Image_Bins{};
  bins.Dmax = dmax;
  bins.Bounds = bounds;
  for (int m = 0; m < 3; ++m) {
    bins.Q[m] = 1.0f / cell.Rec_Lengths[m];
    const float r = dmax * cell.Rec_Lengths[m];
    // Two points within dmax differ along an axis by at most dmax times the reciprocal length; the
    // small margin keeps rounding from losing a neighbour at the limit. With dmax 3 and reciprocal
    // length 0.1 the reach is about 0.30001, which gives 3 bins, each at least as wide as the
    // reach.
    bins.Reach[m] = r * (1.0f + 1.0e-5f) + 1.0e-5f;
    const float per = bins.Reach[m] > 0.0f ? 1.0f / bins.Reach[m] : 1.0f;
    bins.Nb[m] = per >= static_cast<float>(Max_Bins_Per_Axis) ? Max_Bins_Per_Axis
                                                              : std::max(1, static_cast<int32_t>(per));
  }
  const std::size_t n = vdl::atoms::Atoms_In_Use(atoms);
  const auto n_ops = static_cast<std::size_t>(
      std::clamp<int32_t>(group.General_Multiplicity, 0, static_cast<int32_t>(group.Operators.size())));
  const std::size_t n_bins = static_cast<std::size_t>(bins.Nb[0]) * static_cast<std::size_t>(bins.Nb[1]) *
                             static_cast<std::size_t>(bins.Nb[2]);
  std::vector<int32_t> bin_of;
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t k = 0; k < n_ops; ++k) {
      const Vec3R y = vdl::symmetry::Apply_Op(group.Operators[k], atoms.Atoms[j].Coords);
      if (!Binnable(y)) continue;
      Vec3I u{}, b{};
      for (int m = 0; m < 3; ++m) {
        u[m] = Floor_Int(y[m]);
        // The clamp matters for a tiny negative y: -1e-9 has floor -1, the difference rounds to
        // 1.0, and the bin would be Nb, one past the end.
        b[m] = std::clamp(Floor_Int((y[m] - static_cast<float>(u[m])) * static_cast<float>(bins.Nb[m])), 0,
                          bins.Nb[m] - 1);
      }
      bins.Y.push_back(y);
      bins.U.push_back(u);
      bins.Atom.push_back(static_cast<int32_t>(j));
      bins.Op.push_back(static_cast<int32_t>(k));
      bin_of.push_back(static_cast<int32_t>(Bin_Of(b, bins.Nb)));
    }
  // A counting sort: entries in bins 2, 0, 2 of three give Start 0, 1, 1, 3 and Order 1, 0, 2, so
  // bin b owns Order[Start[b]] up to, but not including, Order[Start[b + 1]].
  bins.Start.assign(n_bins + 1, 0);
  for (int32_t b : bin_of) ++bins.Start[static_cast<std::size_t>(b) + 1];
  for (std::size_t b = 0; b < n_bins; ++b) bins.Start[b + 1] += bins.Start[b];
  bins.Order.resize(bin_of.size());
  std::vector<int32_t> next(bins.Start.begin(), bins.Start.end() - 1);
  for (std::size_t e = 0; e < bin_of.size(); ++e)
    bins.Order[static_cast<std::size_t>(next[static_cast<std::size_t>(bin_of[e])]++)] = static_cast<int32_t>(
        e);
}

void Neighbours_Of(const Image_Bins& bins, const vdl::cell::Cell_Type& cell, const Vec3R& x,
                   std::vector<Neighbour>& found) {
  found.clear();
  if (!Binnable(x)) return;
  Vec3I lo{}, hi{};
  for (int m = 0; m < 3; ++m) {
    lo[m] = Floor_Int((x[m] - bins.Reach[m]) * static_cast<float>(bins.Nb[m]));
    hi[m] = Floor_Int((x[m] + bins.Reach[m]) * static_cast<float>(bins.Nb[m]));
  }
  std::vector<Neighbour> near;
  Vec3I big{}, cellno{}, b{};
  for (big[0] = lo[0]; big[0] <= hi[0]; ++big[0])
    for (big[1] = lo[1]; big[1] <= hi[1]; ++big[1])
      for (big[2] = lo[2]; big[2] <= hi[2]; ++big[2]) {
        for (int m = 0; m < 3; ++m) {
          // With 3 bins, big = -1 is bin 2 of cell -1. An entry there with y = 0.95 and U = 0 gets
          // T = -1 and Z = -0.05.
          cellno[m] = Floor_Div(big[m], bins.Nb[m]);
          b[m] = big[m] - cellno[m] * bins.Nb[m];
        }
        const std::size_t bin = Bin_Of(b, bins.Nb);
        for (int32_t s = bins.Start[bin]; s < bins.Start[bin + 1]; ++s) {
          const auto e = static_cast<std::size_t>(bins.Order[static_cast<std::size_t>(s)]);
          Neighbour c;
          bool keep = true;
          for (int m = 0; m < 3 && keep; ++m) {
            c.T[m] = cellno[m] - bins.U[e][m];
            if (bins.Bounds && std::abs(c.T[m]) > (*bins.Bounds)[m]) keep = false;
            c.Z[m] = bins.Y[e][m] + static_cast<float>(c.T[m]);
            // The difference times the interplanar spacing never exceeds the true distance, so
            // this cheap test drops only images that are too far.
            if (std::fabs(c.Z[m] - x[m]) * bins.Q[m] > bins.Dmax) keep = false;
          }
          if (!keep) continue;
          c.D = Calc_Distance(x, c.Z, cell);
          if (c.D > bins.Dmax || c.D < Shortest) continue;
          c.Atom = bins.Atom[e];
          c.Op = bins.Op[e];
          near.push_back(c);
        }
      }
  // The order decides which of several coinciding images survives below: the one with the lowest
  // operator, then the lowest translation. It also keeps the images of one atom together, which
  // first_of_atom relies on.
  std::sort(near.begin(), near.end(), [](const Neighbour& p, const Neighbour& q) {
    if (p.Atom != q.Atom) return p.Atom < q.Atom;
    if (p.Op != q.Op) return p.Op < q.Op;
    return p.T < q.T;
  });
  // Images of one atom that fall on the central point or on one taken
  // before are one neighbour.
  std::size_t first_of_atom = 0;
  for (std::size_t c = 0; c < near.size(); ++c) {
    if (c == 0 || near[c].Atom != near[c - 1].Atom) first_of_atom = found.size();
    auto apart = [&](const Vec3R& s) {
      return std::fabs(s[0] - near[c].Z[0]) + std::fabs(s[1] - near[c].Z[1]) +
                 std::fabs(s[2] - near[c].Z[2]) >
             Coincidence;
    };
    if (!apart(x)) continue;
    bool fresh = true;
    for (std::size_t p = first_of_atom; p < found.size() && fresh; ++p) fresh = apart(found[p].Z);
    if (fresh) found.push_back(near[c]);
  }
}

}  // namespace vdl::geometry::detail
