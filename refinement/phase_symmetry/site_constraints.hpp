#pragma once
// Refinement codes of one atom made to respect the symmetry of its site.
//
// Codes are in the packed control-file form c = s (10 n + m): n the
// parameter number, m the multiplier below ten. Tied quantities leave with
// one parameter number and a fixed ratio, fixed ones with code 0. A
// quantity with a multiplier but no number takes a fresh number from the
// caller's counter (the highest number in use), before any tie is applied.
//
// The site stabiliser is given as Get_Stabilizer returns it for the reduced
// position: its order, the 1-based operator numbers (element 1 the
// identity) and the lattice shift of each element.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/operators.hpp"

namespace qd::phase_symmetry {

using vdl::symmetry::Space_Group;
using vdl::symmetry::Vec3R;

// Largest site stabiliser.
inline constexpr int32_t Max_Stabilizer = 48;

// The site stabiliser of a reduced position.
struct Site_Stabilizer {
  int32_t Order = 0;
  std::array<int32_t, Max_Stabilizer> Ops{};
  std::array<Vec3R, Max_Stabilizer> Shifts{};
};

// The stabiliser of the position x (reduced into [0, 1) first).
Site_Stabilizer Site_Stabilizer_Of(const Vec3R& x, const Space_Group& group);

// Work areas of the last call, kept for the listings and the tests.
struct Site_Work {
  // Per coordinate: "  a", "  b", "  c" its free parameter, "  0" fixed,
  // " -a" minus and " 2a" twice the free parameter of x.
  std::array<std::string, 3> Code_String;
  // Per beta: 'a' to 'f' the beta it follows (beta11 .. beta23), '0' fixed.
  std::array<char, 6> Beta_Letter{};
  std::array<float, 6> Sym_Multiplier{};
};
inline Site_Work Last_Site_Work;

// Codes of x, y, z. The coordinates are not changed.
void Get_atompos_ctr(const Vec3R& x, const Space_Group& group, int32_t& counter, std::array<float, 3>& codes,
                     const Site_Stabilizer& stabilizer);

// betas (beta11, beta22, beta33, beta12, beta13, beta23) and their codes.
// Nothing changes when the six codes are all (near) zero.
void get_atombet_ctr(std::array<float, 6>& betas, const Space_Group& group, int32_t& counter,
                     std::array<float, 6>& codes, const Site_Stabilizer& stabilizer);

// The betas of an isotropic B in the cell: (B/4) times the reciprocal
// metric. With a code on B, beta11 keeps that code and the other five get
// the bare multiplier 1, for get_atombet_ctr to number and tie; otherwise
// all six codes are 0.
void Biso_To_Betas(const vdl::cell::Cell_Type& cell, float b_iso, float code_b, std::array<float, 6>& betas,
                   std::array<float, 6>& codes);

}  // namespace qd::phase_symmetry
