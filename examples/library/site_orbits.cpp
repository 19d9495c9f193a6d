// Where the symmetry of a group puts an atom: the orbit of a few positions
// in the conventional cell of P 63/m m c, and the multiplicity of each site.
//
//   site_orbits
#include <cstdio>
#include <vector>

#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/orbits.hpp"
#include "vdl/symmetry/state.hpp"

int main() {
  namespace sym = vdl::symmetry;
  sym::Space_Group group;
  sym::Set_SpaceGroup("P 63/m m c", group);
  if (sym::Err_Symmetry) {
    std::fprintf(stderr, "group: %s\n", sym::Err_Symmetry_Mess.c_str());
    return 1;
  }
  const sym::Vec3R sites[] = {{0.0f, 0.0f, 0.0f},           // 2a
                              {1.0f / 3, 2.0f / 3, 0.25f},  // 2c
                              {0.17f, 0.34f, 0.25f},        // 6h
                              {0.1f, 0.2f, 0.3f}};          // general position
  for (const sym::Vec3R& x : sites) {
    int32_t mult = 0;
    std::vector<sym::Vec3R> orbit;
    sym::Get_Orbit(x, group, mult, orbit);
    std::printf("(%.4f, %.4f, %.4f): multiplicity %d of %d\n", x[0], x[1], x[2],
                sym::Get_Site_Multiplicity(x, group), group.General_Multiplicity);
    for (const sym::Vec3R& p : orbit) std::printf("    %8.4f %8.4f %8.4f\n", p[0], p[1], p[2]);
  }
  return 0;
}
