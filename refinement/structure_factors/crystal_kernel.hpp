#pragma once
// The structure factor of a crystal phase for one reflection of one
// pattern, with the derivatives of its squared modulus with respect to the
// refined atom parameters.
//
// F(h) = sum over atoms of occ exp(-Biso s2) (f + i f'') sum over operators
//        T(h R) exp(2 pi i (h R . r + h . t)),
// with f and f'' of the atom's species for the pattern (run state:
// Atom_Species, Scatt): a neutron length, X-ray coefficients plus f', the
// electron form factor of the X-ray curve (Mott-Bethe) when |Jtyp| is 4, a
// user table (Nsc < 0), or 1 for species 0. T is the anisotropic factor of
// the betas. The operators are the phase's reduced set: an atom's In and Fin
// choose a range of them (0 in either: all nsym), the identity first.
//
// Results: ASFA and BSFA (reflection, pattern) = Sf_Mult A and Sf_Mult B
// (when Irf is 3 or -4 they hold a stored partial structure factor, which is
// added instead); FHASEN (reflection, pattern) the phase angle in [0, 2 pi)
// when the pattern's Fou is not 0 or Rpa is -5, -4 or -1; f2 = Sf_Mult_Sq
// times the Friedel mean (|F(h)|^2 + |F(-h)|^2) / 2, or times |F(h)|^2 for
// single-crystal data (|Irf| 4, |iPow| below 2). Without derivatives, at
// the atoms' own positions, the factor of an entry kept with its model
// (kept_factors.hpp) is taken with its A, B and phase angle instead.
//
// Derivatives, when parameters are refined, |Cry| < 2 and the phase's atoms
// are not all fixed: for every column of an atom with a parameter number k
// (x, y, z, Biso, occupancy; the betas when N_t > 1), DERIV(k) receives the
// column's code multiplier times dF2/d(column). The caller zeroes DERIV.
// An atom with a negative species is a user object: per operator its term
// is multiplied by the object's form factor Fr + i Fi at h R (SASH atoms by
// their harmonic expansion, the others by their shape), and its object
// columns 19-64 get derivatives when N_t > 1.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "qd/structure_factors/object_form_factors.hpp"
#include "vdl/math3d/vectors3d.hpp"

namespace qd::structure_factors {

void Calc_StrFac_Crystal(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                         int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                         float& f2);

// The same structure factor for a plain crystal phase (Jbt 0), as the short
// pair of calculation modes 1 and 5 takes it: every atom over all nsym
// operators, whatever its In and Fin; a stored partial structure factor
// (Irf 3 or -4) adds its real part to the cosine sum and its imaginary part
// to the sine sum, as the part of an ordinary scatterer; derivatives when
// parameters are refined, Cry is not +-2 and the phase has atoms; FHASEN
// only when the pattern's Fou is not 0. Derivatives carry the code
// multiplier as the general kernel's do.
void Calc_StrFac_Simple(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                        int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                        float& f2);

// The same sums as a stand-alone entry that the run does not call: the
// phase's own centrosymmetry code, derivatives only when derivatives is 1
// (whatever NREFPAR, Cry and the atoms' fix flag say), the phase angle
// always stored in FHASEN, and f2 always the powder form, the sum of the
// squares of the two pairs of partial sums (no single-crystal |F(h)|^2 and
// no cross term between the pairs). Derivatives carry the code multiplier
// as the general kernel's do.
void Calc_StrFac_Crystal_Alt(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                             int32_t atom_offset, int32_t derivatives, const vdl::math3d::Vec3<float>& h,
                             float s2, float& f2);

// Positions of the atoms of a phase (element j - 1 for atom j) taken in
// place of their x, y, z, and for each coordinate that has no parameter of
// its own the parameters it moves with: dF2/dx_c times Factor goes to
// DERIV(Param_No).
struct Position_Link {
  int32_t Param_No = 0;
  float Factor = 0.0f;
};
struct Kernel_Positions {
  std::vector<vdl::math3d::Vec3<float>> Xyz;
  std::vector<std::array<std::vector<Position_Link>, 3>> Links;
};

// The general kernel on the given positions.
void Calc_StrFac_Displaced(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                           int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                           const Kernel_Positions& positions, float& f2);

// The object form factor of object atom (global number) at the rotated
// indices h: its harmonic expansion for a SASH atom, its shape otherwise.
void Object_Term(int32_t pattern, int32_t phase, int32_t species, int32_t atom, float s2,
                 const vdl::math3d::Vec3<float>& h, float& fr, float& fi, Column_Derivs* dfr,
                 Column_Derivs* dfi);

// Form factor (real part f, imaginary part f'') of species n of pattern at
// s2 = (sin(theta)/lambda)^2, as the kernel uses it; jtyp = |Jtyp|.
void Species_Form_Factor(int32_t pattern, int32_t n, int32_t jtyp, float s2, float& f, float& fpp);

// Calc_StrFac_Crystal of many reflections of a phase on the threads, in
// fixed chunks of items: item(i) names the reflection of item i (take false
// skips it), and store(i, f2, deriv) receives its F2 and its derivatives,
// DERIV(1..npar) at deriv[0 ..], on the thread that computed it. Each
// reflection depends on itself alone, so the results are those of one call
// after the other whatever the count of threads; the items up to the one
// that sets up the shapes of the phase's objects in the cycle run on the
// calling thread first. Only for a phase that Crystal_On_Threads accepts.
struct Crystal_Item {
  bool take = false;
  int32_t reflection = 0;
  vdl::math3d::Vec3<float> h{};
  float s2 = 0.0f;
};
void Crystal_Factors_On_Threads(int32_t pattern, int32_t phase, int32_t n, int32_t npar,
                                const std::function<Crystal_Item(int32_t i)>& item,
                                const std::function<void(int32_t i, float f2, const float* deriv)>& store);
// A crystal phase (Jbt 0), user objects among its atoms or not.
bool Crystal_On_Threads(int32_t phase);

}  // namespace qd::structure_factors
