#include "qd/intensities/phase_kind.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "qd/structure_factors/magnetic_kernel.hpp"
#include "qd/structure_factors/mode_kernel.hpp"
#include "qd/structure_factors/modulated_kernel.hpp"
#include "qd/structure_factors/nucmag_joint.hpp"
#include "qd/structure_factors/phase_kernels.hpp"
#include "qd/structure_factors/rigid_body_kernel.hpp"
#include "vdl/reflections/magnetic_reflections.hpp"

namespace qd::intensities {
namespace {

namespace sf = structure_factors;

// One reflection of a magnetic phase: the reflection number (the Laue
// routines pass their unique reflection), its vector and indices.
struct Magnetic_Reflection {
  int32_t ip = 0, ir = 0, iph = 0, nsym = 0, nat = 0, atom_offset = 0, icent = 0, q = 0;
  vdl::math3d::Vec3<int32_t> ih{};
  vdl::math3d::Vec3<float> hkl{};
  float stl2 = 0.0f;
};

// The magnetic kernel of the phase (the helix for Hel 2, the basis
// functions for Isy -2, else the magnetic operators; the conical user model
// for +-5) on the reflection, its vector given by q.
float Magnetic_Kernel(const Magnetic_Reflection& m, sf::Magnetic_Domain_Args a) {
  const Phase_Control& ph = Phase(m.iph);
  a.Kvec = m.q;
  float f2 = 0.0f;
  if (std::abs(ph.Jbt) == Abs_Jbt_User_Magnetic)
    sf::Calc_StrFac_Magnetic_User(m.ip, m.ir, m.iph, m.nsym, m.nat, m.atom_offset, m.icent,
                                  {m.ih[0], m.ih[1], m.ih[2]}, m.hkl, m.stl2, f2, m.q);
  else if (ph.Hel == 2)
    sf::Calc_StrFac_Magnetic_Helix(m.ip, m.ir, m.iph, m.nsym, m.nat, m.atom_offset, m.icent, m.hkl, m.stl2,
                                   f2, &a);
  else if (ph.Isy == -2)
    sf::Calc_StrFac_Magnetic_Irreps(m.ip, m.ir, m.iph, m.nsym, m.nat, m.atom_offset, m.icent, m.hkl, m.stl2,
                                    f2, &a);
  else
    sf::Calc_StrFac_Magnetic(m.ip, m.ir, m.iph, m.nsym, m.nat, m.atom_offset, m.icent, m.hkl, m.stl2, f2, &a);
  return f2;
}

// A weighted sum of kernel calls: the derivatives each call adds are
// weighted as its value is, so that DERIV holds the derivative of the sum.
class Weighted_Sum {
 public:
  Weighted_Sum() : npar_(std::clamp(Pcr.NREFPAR, 0, Dim.MaxPARAM)) {
    base_.resize(static_cast<std::size_t>(npar_));
    sum_.assign(static_cast<std::size_t>(npar_), 0.0f);
    for (int32_t j = 1; j <= npar_; ++j) base_[static_cast<std::size_t>(j - 1)] = Deriv(j);
  }
  // weight times the value of the call, whose derivatives are taken.
  template <class Call>
  float Add(float weight, Call&& call) {
    for (int32_t j = 1; j <= npar_; ++j) Deriv(j) = 0.0f;
    const float v = call();
    for (int32_t j = 1; j <= npar_; ++j) sum_[static_cast<std::size_t>(j - 1)] += weight * Deriv(j);
    for (int32_t j = 1; j <= npar_; ++j) Deriv(j) = 0.0f;
    total_ += weight * v;
    return v;
  }
  // The derivative of a weight (parameter n, code multiplier c).
  void Weight_Derivative(int32_t n, float c, float value) {
    if (n >= 1 && n <= npar_) sum_[static_cast<std::size_t>(n - 1)] += c * value;
  }
  float Finish() {
    for (int32_t j = 1; j <= npar_; ++j)
      Deriv(j) = base_[static_cast<std::size_t>(j - 1)] + sum_[static_cast<std::size_t>(j - 1)];
    return total_;
  }

 private:
  int32_t npar_;
  std::vector<float> base_, sum_;
  float total_ = 0.0f;
};

// The magnetic F2 of the reflection: summed over the domains of the set
// (with their opposite-chirality values when the set has them), else the
// mixture of the two chirality senses when the phase has a vector not
// equivalent to its opposite, else one call. Without mixing (joint phases'
// nuclear reflections) the domains weigh by their first populations and no
// population derivative is formed.
float Magnetic_Treatment(const Magnetic_Reflection& m, bool mixing) {
  const Phase_Control& ph = Phase(m.iph);
  const Magnetic_Domain_Set* d = Domains_Of(m.iph);
  if (d == nullptr && (!mixing || !ph.Chirality_Flag)) return Magnetic_Kernel(m, {});
  Weighted_Sum w;
  if (d == nullptr) {
    const float c = Phase_Value(m.iph, Ph_Chiral_Fraction, m.ip);
    sf::Magnetic_Domain_Args opposite;
    opposite.Chirality = true;
    const float plus = w.Add(1.0f - c, [&] { return Magnetic_Kernel(m, {}); });
    const float minus = w.Add(c, [&] { return Magnetic_Kernel(m, opposite); });
    w.Weight_Derivative(Phase_Param_No(m.iph, Ph_Chiral_Fraction, m.ip),
                        Phase_Code(m.iph, Ph_Chiral_Fraction, m.ip), minus - plus);
    return w.Finish();
  }
  const int32_t nd = std::clamp(d->N_Dom, 1, Max_Domains);
  const bool chirality = mixing && d->Dom_Chiral;
  std::array<float, Max_Domains> r1{}, r2{};
  for (int32_t e = 0; e < nd; ++e) {
    const auto k = static_cast<std::size_t>(e);
    r1[k] = w.Add(d->Dom_Pop[k][0], [&] { return Magnetic_Kernel(m, Domain_Args(*d, e, false)); });
    if (chirality)
      r2[k] = w.Add(d->Dom_Pop[k][1], [&] { return Magnetic_Kernel(m, Domain_Args(*d, e, true)); });
  }
  // The last population is the complement of the others.
  const auto last = static_cast<std::size_t>(nd - 1);
  for (int32_t e = 0; mixing && e < nd; ++e) {
    const auto k = static_cast<std::size_t>(e);
    if (chirality) {
      w.Weight_Derivative(d->Dom_Pop_Param[k][0], d->Dom_Pop_Code[k][0], r1[k] - r2[last]);
      w.Weight_Derivative(d->Dom_Pop_Param[k][1], d->Dom_Pop_Code[k][1], r2[k] - r2[last]);
    } else if (k < last) {
      w.Weight_Derivative(d->Dom_Pop_Param[k][0], d->Dom_Pop_Code[k][0], r1[k] - r1[last]);
    }
  }
  return w.Finish();
}

// The reflection of a phase given by its magnetic space group: the nuclear
// and the magnetic part in one pass over the group's operators, each formed
// only when the group lets the reflection carry it. With a set of domains
// the nuclear part is formed once and the magnetic part of each domain
// weighs by its first population, which is refined as on single-crystal
// data.
float Magnetic_Group_Parts(const Magnetic_Reflection& m) {
  const Phase_Control& ph = Phase(m.iph);
  const int32_t parts = vdl::reflections::Mag_Hkl_Tag({m.ih[0], m.ih[1], m.ih[2]}, ph.Mag_Spg);
  const auto joint = [&](float& fn, float& fm, const sf::Magnetic_Domain_Args* a, int32_t which) {
    sf::Calc_StrFac_NucMag_Joint(m.ip, m.ir, m.iph, m.nat, m.atom_offset, m.icent, m.hkl, m.stl2, fn, fm, a,
                                 which);
  };
  float fn = 0.0f, fm = 0.0f;
  const Magnetic_Domain_Set* d = Domains_Of(m.iph);
  if (d == nullptr) {
    joint(fn, fm, nullptr, parts);
  } else {
    float unused = 0.0f;
    if (parts != 1) joint(fn, unused, nullptr, 0);
    if (parts != 0) {
      Weighted_Sum w;
      const int32_t nd = std::clamp(d->N_Dom, 1, Max_Domains);
      std::array<float, Max_Domains> r{};
      for (int32_t e = 0; e < nd; ++e) {
        const sf::Magnetic_Domain_Args a = Domain_Args(*d, e, false);
        r[static_cast<std::size_t>(e)] = w.Add(d->Dom_Pop[static_cast<std::size_t>(e)][0], [&] {
          float n = 0.0f, v = 0.0f;
          joint(n, v, &a, 1);
          return v;
        });
      }
      // The last population is the complement of the others.
      const auto last = static_cast<std::size_t>(nd - 1);
      for (std::size_t k = 0; k < last; ++k)
        w.Weight_Derivative(d->Dom_Pop_Param[k][0], d->Dom_Pop_Code[k][0], r[k] - r[last]);
      fm = w.Finish();
    }
  }
  structure_factors::Magnetic_Part(m.ir, m.ip) = fm;
  return fn + fm;
}

}  // namespace

sf::Magnetic_Domain_Args Domain_Args(const Magnetic_Domain_Set& d, int32_t e, bool opposite) {
  sf::Magnetic_Domain_Args a;
  const auto k = static_cast<std::size_t>(e);
  a.Chirality = opposite;
  a.Matrix = d.Dom_Rot[k];
  if (d.Dom_Trans_Given)
    a.Shift = vdl::math3d::Vec3<float>{d.Dom_Trans[k][0], d.Dom_Trans[k][1], d.Dom_Trans[k][2]};
  a.Option = d.Dom_Twin ? 'T' : 'N';
  return a;
}

const Magnetic_Domain_Set* Domains_Of(int32_t iph) {
  const int32_t set = Phase(iph).Dom_Set;
  if (set < 1 || set > Max_Dom_Sets) return nullptr;
  const Magnetic_Domain_Set& d = MagDom(set);
  return d.N_Dom >= 1 ? &d : nullptr;
}

void Calc_StrFac_Reflection(int32_t ip, int32_t ir, int32_t iph, int32_t nsym, int32_t nat,
                            int32_t atom_offset, int32_t icent, const vdl::math3d::Vec3<int32_t>& ih,
                            const vdl::math3d::Vec3<float>& hkl, float stl2, float& f2, int32_t q) {
  const Magnetic_Reflection m{ip, ir, iph, nsym, nat, atom_offset, icent, q, ih, hkl, stl2};
  switch (Phase(iph).Jbt) {
    case Jbt_Crystal:
      structure_factors::Calc_StrFac_Crystal(ip, ir, iph, nsym, nat, atom_offset, icent, hkl, stl2, f2);
      return;
    case Jbt_Rigid_Body:
      structure_factors::Calc_StrFac_Rigid_Body(ip, ir, iph, nsym, nat, atom_offset, icent, hkl, stl2, f2);
      return;
    case Jbt_Magnetic:
    case Jbt_Magnetic_Spherical:
    case Jbt_User_Magnetic:
    case Jbt_User_Magnetic_Negative:
      f2 = Magnetic_Treatment(m, true);
      structure_factors::Magnetic_Part(ir, ip) = f2;
      return;
    case Jbt_Structural_Modes:
      structure_factors::Calc_StrFac_Modes(ip, ir, iph, nsym, nat, atom_offset, icent, hkl, stl2, f2);
      return;
    case Jbt_Modulated:
    case Jbt_Modulated_Spherical:
      structure_factors::Calc_StrFac_Modulated(ip, ir, iph, nsym, nat, atom_offset, icent, hkl, stl2, f2);
      return;
    case Jbt_Magnetic_Modes: {
      // The structural and the magnetic modes: both parts, the magnetic one
      // kept for the reflection.
      float fn = 0.0f, fm = 0.0f;
      structure_factors::Calc_StrFac_NucMag_Modes(ip, ir, iph, nat, atom_offset, icent, hkl, stl2, fn, fm);
      structure_factors::Magnetic_Part(ir, ip) = fm;
      f2 = fn + fm;
      return;
    }
    case Jbt_Crystal_Magnetic:
    case Jbt_Crystal_Magnetic_Spherical: {
      const Phase_Control& ph = Phase(iph);
      if (ph.Isy == 2) {
        f2 = Magnetic_Group_Parts(m);
        return;
      }
      // A satellite is magnetic alone; a nuclear reflection adds the
      // magnetic part of the moments that need no vector.
      if (q != 0) {
        f2 = Magnetic_Treatment(m, true);
        structure_factors::Magnetic_Part(ir, ip) = f2;
        return;
      }
      float fn = 0.0f;
      structure_factors::Calc_StrFac_Crystal(ip, ir, iph, nsym, nat, atom_offset, icent, hkl, stl2, fn);
      f2 = fn;
      if ((ph.MagMat > 0 && ph.Nvk == 0) || ph.Mag_Symm_Below == 1) {
        const float fm = Magnetic_Treatment(m, false);
        structure_factors::Magnetic_Part(ir, ip) = fm;
        f2 = fn + fm;
      }
      return;
    }
    default: return;
  }
}

}  // namespace qd::intensities
