#pragma once
// A complete magnetic space group applied to one site: its stabilizer, the
// orbit of a position, the orbit with the moments it carries, and the
// symmetry constraints of the site's moment in the refinement codes of the
// suite (a code c holds the parameter number trunc(|c|/10) and the
// multiplier c - 10 trunc(c/10); a number 0 with a multiplier above 0.01
// asks for the next free number, a multiplier below 0.01 means not
// refined).
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vdl/magnetic/magnetic_records.hpp"

namespace vdl::magnetic {

// A site stabilizer: Ptr holds the operator numbers (1-based, the identity
// first), Atr the lattice translation (components -1, 0, 1) that brings
// each image back onto the site.
struct Magnetic_Stabilizer {
  int32_t Order = 0;
  std::vector<int32_t> Ptr;
  std::vector<Vec3R> Atr;
};

// The operators that leave x (as given) invariant, up to a lattice
// translation of components -1, 0, 1 (images within 0.001).
void Get_Magnetic_Stabilizer(const Vec3R& x, const Magnetic_Space_Group_Type& group,
                             Magnetic_Stabilizer& stab);

// The distinct positions generated from x: x itself first (unchanged), the
// others reduced into [0, 1); ptr, when given, the operator (1-based) that
// made each.
void Get_Magnetic_Position_Orbit(const Vec3R& x, const Magnetic_Space_Group_Type& group, int32_t& n,
                                 std::vector<Vec3R>& orb, std::vector<int32_t>* ptr = nullptr);

// The same with the moment each position carries: the moment matrix of the
// operator times mom (the first generation of a position wins).
void Get_Magnetic_Orbit(const Vec3R& x, const Vec3R& mom, const Magnetic_Space_Group_Type& group, int32_t& n,
                        std::vector<Vec3R>& orb, std::vector<Vec3R>& morb,
                        std::vector<int32_t>* ptr = nullptr);

// Constrains the moment mom of the site x by its stabilizer (given, or
// computed from x reduced into [0, 1)) and rewrites the three codes:
// components zeroed, tied to another or tied with a ratio. New parameter
// numbers are taken from numpar. With unit the stabilizer, the codes and
// the test vector are listed there.
void Get_Magnetic_Moment_Constraints(const Vec3R& x, Vec3R& mom, const Magnetic_Space_Group_Type& group,
                                     int32_t& numpar, std::span<float, 3> codes,
                                     const Magnetic_Stabilizer* stabilizer = nullptr,
                                     std::optional<int> unit = std::nullopt);

}  // namespace vdl::magnetic
