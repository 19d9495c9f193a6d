#pragma once
// Nuclear and magnetic structure factors of one reflection in one pass over
// the operators of a phase's magnetic space group (all Multip of them,
// centring and anti-centring translations included, so that neither
// Sf_Mult nor Sf_Mult_Sq enters): the nuclear F2 and the magnetic
// |M_perp|^2 returned apart, with the derivatives of both.
//
// The reflection's IHKL chooses the parts (or the model's Parts, when it
// gives them): 0 the nuclear part alone, 1 the magnetic part alone, 2
// both; a MAG_ONLY phase forms no nuclear part. A
// part not formed returns 0 (and Mhv is zeroed when the magnetic part is
// not formed). Nuclear results: ASFA and BSFA (without Sf_Mult), FHASEN
// when the pattern asks for phases, F2 the Friedel mean, or |F(h)|^2 for
// single-crystal data. Magnetic: Mhv(1:3, reflection) = M itself (the sum
// already runs over the whole group), the imaginary part entering the
// intensity only for an acentric phase.
//
// Domains: option 'T' turns h into h T; a shift moves every position to
// T r + v; a matrix with another option turns the magnetic rotations into
// T^t Rm_s, in the value and the derivatives alike.
//
// The loop is written once for every kernel with this shape: the caller
// supplies the atoms' positions and moments and routes the derivatives with
// respect to positions and moments to its own parameters (the joint kernel
// to the atoms' codes; a mode kernel to its amplitudes).
#include <cstdint>
#include <functional>
#include <span>

#include "qd/structure_factors/magnetic_kernel.hpp"
#include "vdl/math3d/vectors3d.hpp"

namespace qd::structure_factors {

// The derivative of |M_perp|^2 when one magnetic atom's moment m (along
// the unit vectors of the axes) moves by the vector d: sum_i G^Re_i
// dReM_i + G^Im_i dImM_i with dReM = p L_i sum_j Cm(i,j) d_j / L_j.
struct Moment_Gradient {
  vdl::math3d::Mat3<float> Cm{}, Sm{};
  float p = 0.0f;
  std::array<float, 3> L{};
  vdl::math3d::Vec3<float> G_Re{}, G_Im{};
  bool Imaginary = false;
  float operator()(const vdl::math3d::Vec3<float>& d) const;
};

struct Two_Result_Model {
  // Position and moment of atom j of the phase at [j - 1].
  std::span<const vdl::math3d::Vec3<float>> Positions;
  std::span<const vdl::math3d::Vec3<float>> Moments;
  // d(F2 + |M_perp|^2)/d(x_c) of global atom g (c = 1..3, the parts formed).
  std::function<void(int32_t g, int32_t c, float d)> Position_Derivative;
  // The moment gradient of magnetic atom g (magnetic part formed).
  std::function<void(int32_t g, const Moment_Gradient&)> Moment_Derivative;
  // The parts to form (0, 1, 2 as the tag of IHKL); -1: by IHKL.
  int32_t Parts = -1;
};

void NucMag_Two_Results(int32_t pattern, int32_t reflection, int32_t phase, int32_t nat, int32_t atom_offset,
                        int32_t icent, const vdl::math3d::Vec3<float>& h, float s2, float& f2_nuclear,
                        float& f2_magnetic, const Magnetic_Domain_Args* domain,
                        const Two_Result_Model& model);

// The crystal+magnetic phase (|Jbt| 10, Isy 2) by its magnetic space group:
// moments Rx Ry Rz (Jbt 10) or modulus, phi, theta (Jbt -10) in columns
// 6-8 of its magnetic atoms (N_t 1 or 3), converted with the cell of the
// calling pattern. parts, when not -1, chooses the parts in place of the
// reflection's IHKL (a Laue reflection numbered by its unique reflection).
void Calc_StrFac_NucMag_Joint(int32_t pattern, int32_t reflection, int32_t phase, int32_t nat,
                              int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                              float& f2_nuclear, float& f2_magnetic,
                              const Magnetic_Domain_Args* domain = nullptr, int32_t parts = -1);

}  // namespace qd::structure_factors
