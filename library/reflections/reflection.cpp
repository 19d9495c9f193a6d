/*
 * Sizes reflection lists, tests systematic absence and carries a reflection with its phase through
 * one symmetry operator. The integer and real versions of the last share one phase formula and
 * differ in how the image is formed.
 */
#include "vdl/reflections/reflection.hpp"

#include <cmath>

#include "vdl/reflections/internal.hpp"

namespace vdl::reflections {

void Allocate_Reflection_List(Reflection_List& list) {
  list.Refl.clear();
  // clear alone would keep the capacity, so the memory is asked back separately.
  list.Refl.shrink_to_fit();
  list.Num_Refl = 0;
}

void Allocate_Reflection_List(Reflection_List& list, int32_t count) {
  Allocate_Reflection_List(list);
  list.Num_Refl = count;
  if (count <= 0) return;
  list.Refl.assign(static_cast<std::size_t>(count), Reflection{});
}

bool Is_Hkl_Absent(const Hkl_I& hkl, const Space_Group& group) {
  const int32_t n = detail::Usable(group.General_Multiplicity, group.Operators.size());
  for (int32_t i = 0; i < n; ++i) {
    const Sym_Op& op = group.Operators[static_cast<std::size_t>(i)];
    if (!detail::Fixed_By(hkl, op.Rotation)) continue;
    if (detail::Not_Integral(detail::Phase_Term(hkl, op.Translation))) return true;
  }
  return false;
}

namespace {

template <typename H>
float Shifted_Phase(const H& hkl, float phase, const Sym_Op& op) {
  const double ht = static_cast<double>(op.Translation[0]) * static_cast<double>(hkl[0]) +
                    static_cast<double>(op.Translation[1]) * static_cast<double>(hkl[1]) +
                    static_cast<double>(op.Translation[2]) * static_cast<double>(hkl[2]);
  // The 3600 keeps the dividend positive for moderate h.t, since fmod takes the sign of its
  // dividend. Phase 30 with h.t = 0.5 gives 3450 and so 210.
  return static_cast<float>(std::fmod(static_cast<double>(phase) - 360.0 * ht + 3600.0, 360.0));
}

}  // namespace

void Get_Equiv_Hkl_Phase(const Hkl_I& hkl, float phase, const Sym_Op& op, Hkl_I& hkl_out, float& phase_out) {
  // The phase is computed from hkl after this write, so hkl_out must not be the same object as
  // hkl.
  hkl_out = detail::Image(hkl, op.Rotation);
  phase_out = Shifted_Phase(hkl, phase, op);
}

void Get_Equiv_Hkl_Phase_R(const Hkl_R& hkl, float phase, const Sym_Op& op, Hkl_R& hkl_out,
                           float& phase_out) {
  hkl_out = detail::Image(hkl, op.Rotation);
  phase_out = Shifted_Phase(hkl, phase, op);
}

}  // namespace vdl::reflections
