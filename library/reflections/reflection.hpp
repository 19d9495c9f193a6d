#pragma once
// Reflection records and lists, the systematic-absence test and the
// equivalent reflection with its phase under one operator.
//
// A reflection h = (h, k, l) transforms under an operator x' = R x + t as the
// row vector h R (component j = sum over i of h_i R[i][j]); its phase term
// is h.t. Lists are 0-based inside.
#include <array>
#include <cstdint>
#include <vector>

#include "vdl/reflections/state.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::reflections {

using Hkl_I = std::array<int32_t, 3>;
using Hkl_R = std::array<float, 3>;
using vdl::symmetry::Space_Group;
using vdl::symmetry::Sym_Op;

// One reflection with its structure-factor columns. Every field is zero in
// a new record; the record owns nothing and copies by assignment.
struct Reflection {
  Hkl_I Hkl{};
  int32_t Mult = 0;        // number of reflections equivalent to this one
  float Fobs = 0.0f;       // observed modulus
  float Fcalc = 0.0f;      // calculated modulus, sqrt(Fc_Real^2 + Fc_Imag^2)
  float SFobs = 0.0f;      // standard deviation of Fobs
  float Stl = 0.0f;        // sin(theta)/lambda = 1/(2d), inverse angstrom
  float Spare = 0.0f;      // set to zero by the producers of this module
  float Phase_Deg = 0.0f;  // phase of the calculated structure factor, degrees
  float Fc_Real = 0.0f;
  float Fc_Imag = 0.0f;
  float Aux_Real = 0.0f;  // a second structure-factor pair filled by callers
  float Aux_Imag = 0.0f;
};

// A list of reflections: Refl holds the records 1 to Num_Refl (0-based
// inside). An empty Refl stands for a list without records.
struct Reflection_List {
  int32_t Num_Refl = 0;
  std::vector<Reflection> Refl;
};

// The short record of the array generators. Tag is 0 unless a producer sets
// it (the magnetic generator: 0 nuclear only, 1 magnetic only, 2 both).
struct Reflection_Basic {
  Hkl_I Hkl{};
  int32_t Mult = 0;
  float Stl = 0.0f;
  int32_t Tag = 0;
};

// Releases the records of list and, when count is given and positive, gives
// it count zeroed records. Without a count Num_Refl becomes 0; with a count
// of 0 or less Num_Refl takes that count and the list has no records.
void Allocate_Reflection_List(Reflection_List& list);
void Allocate_Reflection_List(Reflection_List& list, int32_t count);

// True when h is systematically absent in group: some operator among the
// first General_Multiplicity (centring translations included) leaves h fixed
// (h R = h exactly) while h.t, evaluated in real, lies more than 2.0e-4 from
// an integer. (0,0,0) is never absent; a group without operators makes every
// reflection present. Allocates nothing and stops at the first proof.
bool Is_Hkl_Absent(const Hkl_I& hkl, const Space_Group& group);

// The image hkl R of hkl under op and the phase it carries:
// phase_out = mod(phase - 360 h.t + 3600, 360), the phase term taken with the
// given indices, evaluated in double and rounded to real.
void Get_Equiv_Hkl_Phase(const Hkl_I& hkl, float phase, const Sym_Op& op, Hkl_I& hkl_out, float& phase_out);
void Get_Equiv_Hkl_Phase_R(const Hkl_R& hkl, float phase, const Sym_Op& op, Hkl_R& hkl_out, float& phase_out);

}  // namespace vdl::reflections
