/*
 * Applies a magnetic matrix and its phase to a complex Fourier coefficient, and resets a group
 * record without reading the model passed along.
 */
#include "vdl/magnetic/magnetic_matrices.hpp"

#include <cmath>
#include <numbers>

namespace vdl::magnetic {

Complex_Vector Apply_Mag_Matrix_Phase(const Mag_Sym_Op& op, const Complex_Vector& s) {
  Complex_Vector v{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) v[r] += static_cast<float>(op.Rotation[r][c]) * s[c];
  // The phase is counted in cycles: 0.5 gives the factor -1 and 0.25 gives i.
  const double phase = 2.0 * std::numbers::pi * static_cast<double>(op.Time_Inversion);
  const std::complex<float> factor(static_cast<float>(std::cos(phase)), static_cast<float>(std::sin(phase)));
  for (auto& x : v) x *= factor;
  return v;
}

void Magnetic_Group_From_Model(const Magnetic_Symmetry& model, Magnetic_Space_Group_Type& group) {
  (void)model;
  group = Magnetic_Space_Group_Type{};
  Init_Magnetic_Space_Group(group);
}

}  // namespace vdl::magnetic
