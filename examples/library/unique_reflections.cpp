// The unique reflections of a cubic face-centred crystal up to a resolution,
// one representative per set of equivalents, with its multiplicity and its
// d-spacing.
//
//   unique_reflections [a [d_min]]     (defaults 5.64 angstrom, 1.0 angstrom)
#include <cstdio>
#include <cstdlib>

#include "vdl/cell/metrics.hpp"
#include "vdl/cell/state.hpp"
#include "vdl/reflections/generation.hpp"
#include "vdl/reflections/state.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/state.hpp"

int main(int argc, char** argv) {
  namespace sym = vdl::symmetry;
  namespace refl = vdl::reflections;
  const float a = argc > 1 ? std::strtof(argv[1], nullptr) : 5.64f;
  const float d_min = argc > 2 ? std::strtof(argv[2], nullptr) : 1.0f;

  vdl::cell::Cell_Type cell;
  vdl::cell::Set_Crystal_Cell({a, a, a}, {90.0f, 90.0f, 90.0f}, cell);
  if (vdl::cell::Err_Cell) {
    std::fprintf(stderr, "cell: %s\n", vdl::cell::Err_Cell_Mess.c_str());
    return 1;
  }
  sym::Space_Group group;
  sym::Set_SpaceGroup("F m -3 m", group);
  if (sym::Err_Symmetry) {
    std::fprintf(stderr, "group: %s\n", sym::Err_Symmetry_Mess.c_str());
    return 1;
  }

  // Limits as d-spacings ("r"): from d_min out to a d no reflection reaches.
  refl::Reflection_List list;
  refl::Gen_Reflection_List(cell, group, true, d_min, 1000.0f, "r", 10000, list);
  if (refl::Err_Reflections) {
    std::fprintf(stderr, "reflections: %s\n", refl::Err_Reflections_Mess.c_str());
    return 1;
  }
  std::printf("%d unique reflections of %s, a = %.4f, d >= %.4f\n", list.Num_Refl, group.HM_Symbol.c_str(), a,
              d_min);
  std::printf("   h   k   l  mult       d\n");
  int total = 0;
  for (int i = 0; i < list.Num_Refl; ++i) {
    const refl::Reflection& r = list.Refl[static_cast<std::size_t>(i)];
    std::printf("%4d%4d%4d%6d%8.4f\n", r.Hkl[0], r.Hkl[1], r.Hkl[2], r.Mult,
                0.5 / static_cast<double>(r.Stl));
    total += r.Mult;
  }
  std::printf("%d reflections in the sphere\n", total);
  return 0;
}
