#pragma once
// The magnetic form factor of an atom whose scattering word names a model
// of its density of unpaired electrons, for one scattering vector: the
// model routine the word selects (DIPO, QUAD, HXAP, DISP, MULT), and the
// analytic form factor of an MPOL atom, a weighted sum of its species'
// <j0>, <j2>, <j4>, <j6>. Every value and derivative comes back multiplied
// by Mag_Scatt_Length, ready to be multiplied by moments in Bohr magnetons.
#include <array>
#include <cstdint>

#include "qd/structure_factors/ff_models.hpp"
#include "vdl/cell/metrics.hpp"

namespace qd::structure_factors {

// The form factor FR + i FI of the model the atom's word selects (the word
// compared exactly: lower case or a shortened word selects none), and, when
// dr and di are both given, its derivatives per atom column; columns 19..32
// whose parameter is not refined get 0. Any given dr, di is zeroed first. A
// word without a model (MPOL among them) gives 0 and zero derivatives.
void Calc_Mag_FF_Model(int32_t pattern, int32_t atom, float s2, const Vec3F& u, float& fr, float& fi,
                       Column_Derivs* dr = nullptr, Column_Derivs* di = nullptr);
// The same form factor without derivatives.
void Eval_Mag_FF_Model(int32_t pattern, int32_t atom, float s2, const Vec3F& u, float& fr, float& fi);

// The direction at which an atom's model is evaluated: the Cartesian vector
// of the (rotated) reflection hr of the cell, in components along the
// atom's local axes, which are the columns of its model record's frame
// matrix. An atom without a record keeps the Cartesian components.
Vec3F Local_Frame_Direction(int32_t atom, const vdl::cell::Cell_Type& cell, const std::array<float, 3>& hr);

// The form factor of an MPOL atom of the magnetic species (positive
// number) of the pattern: P1 <j0> + P2 <j2> + P3 <j4> + P4 <j6>, the
// weights P1..P4 in columns 19..22 and <j2>..<j6> carrying their factor s2;
// FI = 0. dr, when given, receives the derivatives of the refined weights
// (the other entries 0); di, when given, is zeroed.
void Calc_Mag_Form_Factor(int32_t pattern, int32_t species, int32_t atom, float s2, float& fr, float& fi,
                          Column_Derivs* dr = nullptr, Column_Derivs* di = nullptr);
// The same form factor without derivatives.
void Eval_Mag_Form_Factor(int32_t pattern, int32_t species, int32_t atom, float s2, float& fr, float& fi);

}  // namespace qd::structure_factors
