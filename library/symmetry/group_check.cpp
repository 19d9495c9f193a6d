/*
 * Tests closure in three stages, from cheap to costly: sums of centring translations, centring
 * translations turned by each rotation, then products of multipliers with block operators. Each
 * stage relies on the same comparison modulo the lattice and stops at its first failure, storing
 * the offending pair in left and right. On success these two are left unwritten.
 */
#include "vdl/symmetry/group_check.hpp"

#include <algorithm>
#include <vector>

#include "vdl/numerics/scalar.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace vdl::symmetry {

namespace {

Vec3R Difference(const Vec3R& a, const Vec3R& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// True when v is a whole vector or a centring translation up to one.
bool Centring_Or_Whole(const Vec3R& v, std::span<const Vec3R> centring) {
  if (vdl::numerics::Is_Integer_Vector(v)) return true;
  // With no centring vectors only whole vectors pass.
  for (const Vec3R& l : centring)
    if (vdl::numerics::Is_Integer_Vector(Difference(v, l))) return true;
  return false;
}

Vec3R Rotated(const Rot3& r, const Vec3R& v) {
  Vec3R out{};
  for (int i = 0; i < 3; ++i)
    out[i] = static_cast<float>(r[i][0]) * v[0] + static_cast<float>(r[i][1]) * v[1] +
             static_cast<float>(r[i][2]) * v[2];
  return out;
}

}  // namespace

bool Closed_With_Centring(std::span<const Sym_Op> block, std::span<const Vec3R> centring,
                          std::span<const Sym_Op> multipliers, Sym_Op& left, Sym_Op& right) {
  const Rot3 one = Identity_Rotation();
  // The pairs include a vector with itself: (1/2,1/2,0) doubled is (1,1,0), which is whole.
  for (const Vec3R& a : centring)
    for (const Vec3R& b : centring)
      if (!Centring_Or_Whole({a[0] + b[0], a[1] + b[1], a[2] + b[2]}, centring)) {
        left = {one, a};
        right = {one, b};
        return false;
      }
  // The operator's own translation plays no part here. A threefold rotation cycling the axes takes
  // (0,1/2,1/2) to (1/2,0,1/2), so A centring alone fails.
  for (const Sym_Op& op : block)
    for (const Vec3R& l : centring)
      if (!Centring_Or_Whole(Rotated(op.Rotation, l), centring)) {
        left = op;
        right = {one, l};
        return false;
      }

  // Positions of the block by rotation, so that each product is looked up
  // among the few operators of its rotation.
  std::vector<std::size_t> by_rotation(block.size());
  // Indices are sorted because block is read-only; the search below must use this same ordering by
  // rotation.
  for (std::size_t k = 0; k < block.size(); ++k) by_rotation[k] = k;
  std::sort(by_rotation.begin(), by_rotation.end(),
            [&](std::size_t x, std::size_t y) { return block[x].Rotation < block[y].Rotation; });
  for (const Sym_Op& g : multipliers)
    for (const Sym_Op& b : block) {
      const Sym_Op p = Multiply_Sym_Ops(g, b, false);
      auto at = std::lower_bound(by_rotation.begin(), by_rotation.end(), p.Rotation,
                                 [&](std::size_t x, const Rot3& r) { return block[x].Rotation < r; });
      bool found = false;
      // Several operators may share a rotation, so the whole run of equal rotations is tried until
      // one translation agrees.
      for (; !found && at != by_rotation.end() && block[*at].Rotation == p.Rotation; ++at)
        found = Centring_Or_Whole(Difference(p.Translation, block[*at].Translation), centring);
      if (!found) {
        left = g;
        right = b;
        return false;
      }
    }
  return true;
}

}  // namespace vdl::symmetry
