#pragma once
// The one pass of the basis-function magnetic kernels, shared by the
// powder kernel (form factors computed, derivatives) and the single-crystal
// one (form factors from the single-crystal work table, no derivatives).
#include <cstdint>
#include <span>

#include "qd/structure_factors/magnetic_kernel.hpp"
#include "vdl/math3d/vectors3d.hpp"

namespace qd::structure_factors::detail {

// Representation slot of representation mag of a phase: the
// representations of the phases before it come first.
int32_t Basis_Slot(int32_t phase, int32_t mag);

// The form factor of atom j is form_factors[j - 1] (atoms past its end
// evaluate theirs); derivatives when wanted and the refinement asks for
// them.
void Basis_Core(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2, float& f2,
                const Magnetic_Domain_Args* domain, std::span<const float> form_factors,
                bool want_derivatives);

}  // namespace qd::structure_factors::detail
