#pragma once
// Structure factors of one reflection at a time: |F|^2 of a single crystal
// or the Friedel mean of a powder, with the complex F and the derivatives
// of |F|^2 with respect to the refined atom parameters on request; the same
// for one reflection of the list tables; the neutron, X-ray and electron F
// at real indices from a Scattering_Species.
//
// The single-reflection set-up keeps its own tables (FF_*, Single_AFP,
// Single_AFPP), ready flag, atom count and radiation; a calculation runs
// only on a set-up of its radiation letter and atom count, and a
// calculation of a list-table reflection only on a list set-up of its
// radiation and sizes. Otherwise, and for a refinement code beyond Deriv,
// it reports through Err_Structure_Factors and returns Sf2 = 0, F = 0,
// Deriv unchanged.
//
// Deriv is indexed by refinement code (element c-1 for code c): each refined
// parameter p of an atom adds multiplier x dSf2/dp to the element of its
// code. Derivatives are with respect to x, y, z, occupancy, Biso and
// b11, b22, b33, b12, b13, b23.
#include <complex>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/reflections/reflection.hpp"
#include "vdl/structure_factors/additional_factors.hpp"
#include "vdl/structure_factors/tables.hpp"

namespace vdl::structure_factors {

// True after a single-reflection set-up that ended without error.
inline bool Single_SF_Tables_Ready = false;
inline int32_t Single_Nat = 0;        // atoms of that set-up
inline std::string Single_Radiation;  // "XRA", "ELE" or "NUC" of that set-up

// Prepares the species factors (X-rays, electrons) or Fermi lengths
// (neutrons, "NUC" or "NEU") of the atoms; with a wavelength f' and f'' of
// the nearest anode line. The radiation is the first three characters of
// mode after leading blanks, in upper case ("XRA" when absent); any other is
// an error.
void Setup_Single_SF_Tables(const Atom_List& atm, std::optional<std::string_view> mode = std::nullopt,
                            std::optional<float> lambda = std::nullopt,
                            std::optional<int> lun = std::nullopt);

// mode: first letter "P" or "p" powder, any other single crystal; rad:
// first letter "N", "X" or "E" (case kept); sn = (sin(theta)/lambda)^2.
void Calc_Single_Structure_Factor(std::string_view mode, std::string_view rad,
                                  const vdl::reflections::Hkl_I& hn, float sn, const Atom_List& atm,
                                  const Space_Group& grp, float& sf2, std::vector<float>* deriv = nullptr,
                                  std::complex<float>* fc = nullptr);

// The same for every reflection r of h at sn[r], on the threads: sf2[r], and
// fc[r] when fc is not empty (both as long as h).
void Calc_Single_Structure_Factors(std::string_view mode, std::string_view rad,
                                   std::span<const vdl::reflections::Hkl_I> h, std::span<const float> sn,
                                   const Atom_List& atm, const Space_Group& grp, std::span<float> sf2,
                                   std::span<std::complex<float>> fc = {});

// The same for reflection nn (1-based) of the list tables, whose AF0, AFP,
// AFPP, OTF, HR and HTR hold the scattering and the symmetry; sn serves the
// Biso and occupancy derivatives.
void Calc_Tabulated_Structure_Factor(std::string_view mode, std::string_view rad, int32_t nn, float sn,
                                     const Atom_List& atm, const Space_Group& grp, float& sf2,
                                     std::vector<float>* deriv = nullptr, std::complex<float>* fc = nullptr);

// F of the whole cell at real indices h for neutrons ((Br + i Bi) w), X-rays
// ((f0 + f' + i f'') w) and electrons ((Z - f0) w, without the Mott-Bethe
// factor 0.023934 / sn), w = occupancy exp(-Biso sn), each atom taking the
// entry Aux_Index[0] (1-based) of species.
void Calc_Structure_Factors_Real_Hkl(const vdl::reflections::Hkl_R& h, float sn, const Atom_List& atm,
                                     const Space_Group& grp, const Scattering_Species& species,
                                     std::complex<float>& fn, std::complex<float>& fx,
                                     std::complex<float>& fe);

}  // namespace vdl::structure_factors
