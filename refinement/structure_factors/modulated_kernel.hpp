#pragma once
// The nuclear structure factor of a displacively modulated phase (|Jbt| 15),
// summed over a commensurate cell. Atom i carries N_Waves = Nki waves; wave
// w has the propagation vector Dvek(w), the set Dep(w) of displacement
// matrices, and atom columns 19 + 7(w - 1) .. 25 + 7(w - 1): the real and
// imaginary amplitudes R and I along the cell axes (angstrom) and the phase
// phi_w (turns). In cell n of the commensurate cell, the image of atom i by
// operator s moves by
//
//   u = M(q, s) Re[(R + i I) exp(-2 pi i (k.n + phi_w + phi(q, s)))] / (a, b, c),
//
// M(q, s) the model rotation of the set's code for the operator (negative:
// its negative) and phi(q, s) its phase. The commensurate cell has along
// each axis the least common multiple of the denominators of rational
// approximants of the given vectors (those of magnetic-only vectors and
// integer components count 1); F is the sum over its N cells over N:
//
//   F(h) = sum_i occ exp(-Biso s2) (f + i f'') sum_s T_s (1/N) sum_n
//          exp(i (2 pi (h R_s . r + h . t_s + h . n) + 2 pi h M . u)).
//
// A wave of set 0 is switched off. The satellites of a vector that no
// displacement wave names (one of moments only) have F = 0.
//
// For a centrosymmetric phase (icent 2) each operator's image is averaged
// with its inverse. Results: ASFA and BSFA = A and B (no symmetry
// multiplier), FHASEN when the pattern's Fou is set, f2 the Friedel mean or,
// for single-crystal data, |F(h)|^2; derivatives of every refined position,
// Biso, occupancy, beta, wave and object parameter, times the code
// multiplier, are added to DERIV.
#include <array>
#include <cstdint>
#include <string>

#include "vdl/math3d/vectors3d.hpp"

namespace qd::structure_factors {

inline constexpr int32_t Max_Commensurate_Cells = 4096;

void Calc_StrFac_Modulated(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                           int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                           float& f2);

// The commensurate cell of phase found and the magnetic phases of its
// refined atoms reduced now, so that its reflections may then be computed
// on several threads at once.
void Ready_Modulated(int32_t phase);

// Whether the satellites of vector v (1-based; 0 for the main reflections)
// of phase have a nuclear part: the vector, or in a list completed by the
// -k vectors its partner, carries a displacement wave (Dep not 0).
bool Nuclear_Satellites(int32_t phase, int32_t v);

// Size (L1, L2, L3) of the commensurate cell of phase.
std::array<int32_t, 3> Commensurate_Cell(int32_t phase);

// False, with a message naming the propagation vectors, when the
// commensurate cell of phase has more than Max_Commensurate_Cells cells.
bool Check_Commensurate_Cell(int32_t phase, std::string& message);

// Displacement (fractional) of the image of atom (global number) of phase
// by operator op (1-based) in cell n.
vdl::math3d::Vec3<float> Modulation_Displacement(int32_t phase, int32_t atom, int32_t op,
                                                 const std::array<int32_t, 3>& n);

}  // namespace qd::structure_factors
