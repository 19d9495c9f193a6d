#pragma once
// The magnetic section of a phase in the cycle listing: the populations of
// its magnetic domains and the magnetic parameters of its atoms take their
// shifts and are kept in range, every magnetic atom is listed in the
// representation of its phase (Cartesian, spherical, helix, basis
// functions, user parameters, symmetry-mode components) with its derived
// moduli, then the moment restraints and, in the final cycle, the
// magnetisation per cell. The components of the listed moments are kept
// for the exports.
#include <array>
#include <cstdint>
#include <vector>

#include "qd/cycle_listing/shift_rule.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/cell/metrics.hpp"

namespace qd::cycle_listing {

// Moment components along the cell axes of the m-th listed magnetic atom of
// phase d, and their sigmas, in element [d - 1][m - 1]; sized by the phase
// at each listing of it.
inline std::array<std::vector<Vec3R>, Max_Phases> Mag_Mom, Mag_Mom_Sig;

// A 3 x 3 covariance of three quantities (double, as propagated).
using Covariance = std::array<std::array<double, 3>, 3>;

// The length of a vector given by its components along the cell axes,
// |Cr_Orth (v1/a, v2/b, v3/c)|, with the first-order deviation propagated
// from the covariance of the components. Negative is set when the
// quadratic form came out negative (its absolute value is used). A zero
// vector has deviation 0.
struct Cell_Modulus {
  float Value = 0.0f;
  float Sigma = 0.0f;
  bool Negative = false;
};
Cell_Modulus Modulus_On_Cell(const vdl::cell::Cell_Type& cell, const Vec3R& v, const Covariance& cov);

// The components along the unit vectors of the cell axes of the moment of
// modulus m and angles phi, theta (degrees) in the Cartesian frame of the
// cell, with their deviations propagated from the covariance of (m, phi,
// theta), the angles counted in radians.
void Spherical_On_Cell(const vdl::cell::Cell_Type& cell, float m, float phi, float theta, const Covariance& v,
                       Vec3R& comp, Vec3R& sig);

// Shifts and lists the magnetic parameters of phase d (nat_d atoms after
// the `before` atoms of the phases before it); spherical: the phase gives
// its moments as modulus and angles.
void Write_Magnetic_Cycle_Parameters(int32_t nat_d, int32_t d, int32_t before, int32_t& n_out, bool spherical,
                                     bool full, bool final, Stored_Marks& marks);

}  // namespace qd::cycle_listing
