#include "symmetry/group_check.hpp"

#include <algorithm>
#include <vector>

#include "numerics/scalar.hpp"
#include "symmetry/rotations.hpp"

namespace vdl::symmetry {

bool Closed_Under(std::span<const Sym_Op> ops, std::span<const Sym_Op> multipliers, std::size_t& a,
                  std::size_t& b) {
  // Positions of the operators by rotation, so that each product is looked
  // up among the few operators of its rotation.
  std::vector<std::size_t> by_rotation(ops.size());
  for (std::size_t k = 0; k < ops.size(); ++k) by_rotation[k] = k;
  auto rotation_less = [&](std::size_t x, std::size_t y) { return ops[x].Rotation < ops[y].Rotation; };
  std::sort(by_rotation.begin(), by_rotation.end(), rotation_less);
  for (a = 0; a < multipliers.size(); ++a)
    for (b = 0; b < ops.size(); ++b) {
      const Sym_Op p = Multiply_Sym_Ops(multipliers[a], ops[b], false);
      auto lo = std::lower_bound(by_rotation.begin(), by_rotation.end(), p.Rotation,
                                 [&](std::size_t x, const Rot3& r) { return ops[x].Rotation < r; });
      bool found = false;
      for (; !found && lo != by_rotation.end() && ops[*lo].Rotation == p.Rotation; ++lo) {
        const Vec3R& t = ops[*lo].Translation;
        const Vec3R d{p.Translation[0] - t[0], p.Translation[1] - t[1], p.Translation[2] - t[2]};
        found = vdl::numerics::Is_Integer_Vector(d);
      }
      if (!found) return false;
    }
  return true;
}

}  // namespace vdl::symmetry
