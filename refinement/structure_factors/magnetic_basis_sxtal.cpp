// The basis-function magnetic structure factor of single-crystal
// reflections: the powder kernel's sums with the form factors of the
// single-crystal magnetic work table and without derivatives.
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/magnetic_basis_internal.hpp"
#include "qd/structure_factors/magnetic_kernel.hpp"
#include "qd/structure_factors/magnetic_sxtal.hpp"

namespace qd::structure_factors {

void Calc_StrFac_Magnetic_Irreps_Sxtal(int32_t pattern, int32_t ir_top, int32_t reflection, int32_t phase,
                                       int32_t nsym, int32_t nat, int32_t atom_offset, int32_t icent,
                                       const vdl::math3d::Vec3<float>& h, float s2, float& f2,
                                       const Magnetic_Domain_Args* domain) {
  // The vector is always the reflection's own.
  Magnetic_Domain_Args own;
  if (domain != nullptr) {
    own = *domain;
    own.Kvec.reset();
  }
  detail::Basis_Core(pattern, reflection, phase, nsym, nat, atom_offset, icent, h, s2, f2,
                     domain != nullptr ? &own : nullptr,
                     Magnetic_Sxtal_Form_Factors(pattern, ir_top, reflection, phase, nat, s2), false);
}

}  // namespace qd::structure_factors
