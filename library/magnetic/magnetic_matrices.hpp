#pragma once
// Two helpers on the magnetic matrices of a propagation-vector model: one
// matrix with its phase applied to a complex Fourier coefficient, and the
// entry that would derive a magnetic space group from a model.
#include <array>
#include <complex>

#include "vdl/magnetic/magnetic_records.hpp"

namespace vdl::magnetic {

using Complex_Vector = std::array<std::complex<float>, 3>;

// exp(2 pi i phi) (M s), M the operator's integer matrix and phi its phase
// in cycles (the Time_Inversion field: a group operator's +1 or -1 gives
// the factor 1).
Complex_Vector Apply_Mag_Matrix_Phase(const Mag_Sym_Op& op, const Complex_Vector& s);

// The group record reset, every list released: nothing of the model is
// derived into it yet.
void Magnetic_Group_From_Model(const Magnetic_Symmetry& model, Magnetic_Space_Group_Type& group);

}  // namespace vdl::magnetic
