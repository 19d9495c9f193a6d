#pragma once
// Extinction of the three intensities of a reflection measured with
// polarised neutrons, from its nuclear structure factor FN and the magnetic
// structure factor FM along the field (q2 = GAM of the reflection):
//
//   I+  = |FN|^2 + q2 (|FM|^2 + 2 Re(FN FM*))
//   I-  = |FN|^2 + q2 (|FM|^2 - 2 Re(FN FM*))
//   Isf = q2 (1 - q2) |FM|^2
//
// by the extinction model of the phase (Ext-Model), with the derivatives of
// each factor with respect to the extinction parameters Ext1..Ext6 (phase
// slots 13..18) and to the real and imaginary parts of FM.
#include <array>
#include <cstdint>

#include "vdl/math3d/vectors3d.hpp"

namespace qd::single_crystal {

// Factors y of I+, I- and Isf; d_plus, d_minus, d_sf: dy/dExt1..dExt6 of
// each; d_fm: dy+/dFMr, dy+/dFMi, dy-/dFMr, dy-/dFMi, dysf/dFMr, dysf/dFMi.
// Every derivative starts at 0.
//
// Models: 1 isotropic, y = (1 + Ext1 X)^(-1/2), X = 0.001 I lambda^3 /
// sin 2theta; 2 and 3 the Becker-Coppens Gaussian and Lorentzian models of
// Calc_Damping_Factor on the reflection's coefficients REFS(1..3) (Ext1 and
// Ext2 derivatives only when one of them is refined; the FM derivatives
// through dy/dI, so that the magnetic parameters see the extinction);
// 4 anisotropic, y = (1 + E(h) X)^(-1/2) with E(h) = Ext1 h1^2 + Ext2 h2^2
// + Ext3 h3^2 + Ext4 h1 h2 + Ext5 h1 h3 + Ext6 h2 h3 and X times 0.25/s2.
// lambda is the wavelength of the phase's data. The FM derivatives of
// models 1 and 4 are left at 0 for intensities below 0.001 and 1e-5.
//
// All three factors are 1 for the reflection 0 0 0, for data of powder
// origin (|iPow| >= 2) and for any other model; a reflection beyond the
// limiting sphere (s lambda >= 1) or with sin 2theta = 0 also keeps them at
// 1 and records the run's pending extinction warning.
void Calc_Extinction_Polarised(int32_t ip, int32_t ir, int32_t iph, const vdl::math3d::Vec3<float>& h,
                               float s2, float fnr, float fni, float fmr, float fmi, float& y_plus,
                               float& y_minus, float& y_sf, std::array<float, 6>& d_plus,
                               std::array<float, 6>& d_minus, std::array<float, 6>& d_sf,
                               std::array<float, 6>& d_fm);

}  // namespace qd::single_crystal
