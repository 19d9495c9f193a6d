/*
 * Works out the magnetic part of a single-crystal reflection by picking a structure-factor kernel,
 * calling it once or several times, and combining the values and derivatives with equal weights.
 * Calc_Sxtal_Magnetic_Kind and Modulated_Magnetic_Part decide by phase kind what is needed; they
 * go through Magnetic_Evaluation or, where one kernel yields nuclear and magnetic parts together,
 * One_Pass_Parts. Kernels leave derivatives in the current row Deriv, which Weighted_Derivatives
 * empties between calls and refills at the end. Domain_Sum also leaves its terms in a thread-local
 * record, so a domain trace must be written on the thread that formed the sum, before the next one
 * replaces it.
 */
#include "qd/single_crystal/magnetic_by_phase.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/intensities/phase_kind.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/single_crystal/nucmag_sxtal.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "qd/structure_factors/magnetic_sxtal.hpp"
#include "qd/structure_factors/mode_kernel.hpp"
#include "qd/structure_factors/nucmag_joint.hpp"
#include "qd/structure_factors/phase_kernels.hpp"

namespace qd::single_crystal {
namespace {

namespace sf = structure_factors;
using intensities::Domain_Args;
using intensities::Domains_Of;

constexpr int32_t Chir_Frac_Column = Ph_Chiral_Fraction;
constexpr int Domain_File_Unit = 30;

// The values of the last domain sum, for the domain trace; each thread
// keeps those of the reflections it evaluates.
struct Domain_Values {
  bool Valid = false;
  int32_t Nd = 0;
  bool Chiral = false;
  float Total = 0.0f;
  std::array<float, Max_Domains> M{}, C{};
};
thread_local Domain_Values Last_Domains;

// The kernels' derivatives of several calls, each weighted as its value
// enters the result; the derivative row in use (Deriv) keeps what it held
// before the first call.
struct Weighted_Derivatives {
  int32_t n = 0;
  std::vector<float> base, sum;

  Weighted_Derivatives() {
    // Without refined parameters, or with |ICRYG| of 2 or more, n stays 0: the loops below do
    // nothing, Add is shut off and the derivative row is never touched.
    if (Pcr.NREFPAR != 0 && std::abs(Pcr.ICRYG) < 2) n = std::clamp(Pcr.NREFPAR, 0, Dim.MaxPARAM);
    base.resize(static_cast<std::size_t>(n));
    sum.assign(static_cast<std::size_t>(n), 0.0f);
    for (int32_t i = 1; i <= n; ++i) {
      // A nuclear kernel may already have filled the row for this reflection. Its share is set
      // aside here, so that the weights of the magnetic calls do not scale it.
      base[static_cast<std::size_t>(i - 1)] = Deriv(i);
      Deriv(i) = 0.0f;
    }
  }
  // Takes the derivatives of the call just made with weight w.
  void Take(float w) {
    for (int32_t i = 1; i <= n; ++i) {
      sum[static_cast<std::size_t>(i - 1)] += w * Deriv(i);
      // Emptied again so that the next call's derivatives are not mixed with these, which already
      // carry their own weight.
      Deriv(i) = 0.0f;
    }
  }
  // Assigns the row rather than adding to it, so it has to run before Add; a population derivative
  // added earlier would be overwritten.
  void Finish() {
    for (int32_t i = 1; i <= n; ++i)
      Deriv(i) = base[static_cast<std::size_t>(i - 1)] + sum[static_cast<std::size_t>(i - 1)];
  }
  // Parameter numbers below 1 are dropped, so callers can pass the number of an unrefined value
  // without testing it.
  void Add(int32_t param, float v) const {
    if (n > 0 && param >= 1 && param <= Dim.MaxPARAM) Deriv(param) += v;
  }
};

// sum_d p(d) eval(domain d) (+ c(d) eval(domain d, opposite sense)) with the
// population derivatives; the last population is the dependent one.
template <class Eval>
float Domain_Sum(const Magnetic_Domain_Set& d, bool chirality, Eval&& eval) {
  // The count is held to the size of the fixed arrays. With no domains no kernel is called and the
  // sum is 0.
  const int32_t nd = std::clamp(d.N_Dom, 0, Max_Domains);
  std::array<float, Max_Domains> m{}, cm{};
  Weighted_Derivatives w;
  float total = 0.0f;
  for (int32_t e = 0; e < nd; ++e) {
    const auto k = static_cast<std::size_t>(e);
    sf::Magnetic_Domain_Args a = Domain_Args(d, e, false);
    m[k] = eval(&a);
    w.Take(d.Dom_Pop[k][0]);
    total += d.Dom_Pop[k][0] * m[k];
    if (!chirality) continue;
    a.Chirality = true;
    cm[k] = eval(&a);
    w.Take(d.Dom_Pop[k][1]);
    total += d.Dom_Pop[k][1] * cm[k];
  }
  w.Finish();
  // Kept for the trace whether or not one is open; without chirality the cm values stay 0 and
  // Chiral tells the writer to omit them.
  Last_Domains = Domain_Values{true, nd, chirality, total, m, cm};
  const auto last = static_cast<std::size_t>(nd - 1);
  for (int32_t e = 0; e < nd; ++e) {
    const auto k = static_cast<std::size_t>(e);
    if (chirality) {
      // Raising p(d) lowers the dependent c(Nd) by as much, hence the difference from cm[last].
      // For the last domain the second line adds 0, as c(Nd) is no free parameter.
      w.Add(d.Dom_Pop_Param[k][0], d.Dom_Pop_Code[k][0] * (m[k] - cm[last]));
      w.Add(d.Dom_Pop_Param[k][1], d.Dom_Pop_Code[k][1] * (cm[k] - cm[last]));
    } else if (k < last) {
      // For populations 0.3 and 0.7 with values 10 and 4 the total is 5.8, and p(1) receives 10 -
      // 4 = 6 times its code; the last domain receives nothing.
      w.Add(d.Dom_Pop_Param[k][0], d.Dom_Pop_Code[k][0] * (m[k] - m[last]));
    }
  }
  return total;
}

// (1 - x) A + x B of the two senses, x = Chir_frac of the phase.
template <class Eval>
float Chirality_Mixture(const Magnetic_Call& c, Eval&& eval) {
  const float x = Phase_Value(c.iph, Chir_Frac_Column, c.ip);
  Weighted_Derivatives w;
  sf::Magnetic_Domain_Args plain, opposite;
  opposite.Chirality = true;
  const float a = eval(&plain);
  w.Take(1.0f - x);
  const float b = eval(&opposite);
  w.Take(x);
  w.Finish();
  // With A = 8, B = 4 and x = 0.25 the value is 6 + 1 = 7, and x receives 4 - 8 = -4 times its
  // code.
  w.Add(Phase_Param_No(c.iph, Chir_Frac_Column, c.ip), Phase_Code(c.iph, Chir_Frac_Column, c.ip) * (b - a));
  return (1.0f - x) * a + x * b;
}

Magnetic_Kernel_Fn Choose(const Magnetic_Call& c, Magnetic_Mode mode, const Magnetic_Kernels& k) {
  const Phase_Control& ph = Phase(c.iph);
  // Tested first, so a phase with both Hel 2 and Isy -2 takes the helix kernel in Full mode but
  // the basis one in Nuclear mode.
  if (mode == Magnetic_Mode::Full && ph.Hel == 2) return k.Helix;
  if (mode != Magnetic_Mode::Modulated && ph.Isy == -2) {
    return k.Basis;
  }
  return k.Operators;
}

void Operators_Kernel(const Magnetic_Call& c, float& f2, const sf::Magnetic_Domain_Args* a) {
  sf::Calc_StrFac_Magnetic(c.ip, c.ir, c.iph, c.nsym, c.nat, c.atom_offset, c.icent, c.h, c.s2, f2, a);
}
void Helix_Kernel(const Magnetic_Call& c, float& f2, const sf::Magnetic_Domain_Args* a) {
  sf::Calc_StrFac_Magnetic_Helix(c.ip, c.ir, c.iph, c.nsym, c.nat, c.atom_offset, c.icent, c.h, c.s2, f2, a);
}
void Basis_Kernel(const Magnetic_Call& c, float& f2, const sf::Magnetic_Domain_Args* a) {
  sf::Calc_StrFac_Magnetic_Irreps(c.ip, c.ir, c.iph, c.nsym, c.nat, c.atom_offset, c.icent, c.h, c.s2, f2, a);
}
// Unlike the refinement wrappers, this one also hands on ir_top, so callers using the simulation
// table must fill that field.
void Operators_Sxtal_Kernel(const Magnetic_Call& c, float& f2, const sf::Magnetic_Domain_Args* a) {
  sf::Calc_StrFac_Magnetic_Sxtal(c.ip, c.ir_top, c.ir, c.iph, c.nsym, c.nat, c.atom_offset, c.icent, c.h,
                                 c.s2, f2, a);
}
void Basis_Sxtal_Kernel(const Magnetic_Call& c, float& f2, const sf::Magnetic_Domain_Args* a) {
  sf::Calc_StrFac_Magnetic_Irreps_Sxtal(c.ip, c.ir_top, c.ir, c.iph, c.nsym, c.nat, c.atom_offset, c.icent,
                                        c.h, c.s2, f2, a);
}

}  // namespace

const Magnetic_Kernels& Refinement_Magnetic_Kernels() {
  static const Magnetic_Kernels k{&Operators_Kernel, &Helix_Kernel, &Basis_Kernel};
  return k;
}

const Magnetic_Kernels& Simulation_Magnetic_Kernels() {
  static const Magnetic_Kernels k{&Operators_Sxtal_Kernel, &Helix_Kernel, &Basis_Sxtal_Kernel};
  return k;
}

void Start_Domain_Trace() { Last_Domains.Valid = false; }

bool Domain_Trace_Open(int32_t ip, int32_t iph) {
  // The normal equations also ask this to keep such a phase off the threads, since its lines must
  // come out in reflection order.
  return Domains_Of(iph) != nullptr && Pcr_Pat(ip).JLKH == 10 && sf::Kernel_Cycle() <= 1 &&
         records::Is_Connected(Domain_File_Unit);
}

void Write_Domain_Trace(int32_t ip, int32_t iph, const vdl::math3d::Vec3<float>& h) {
  const Domain_Values d = Last_Domains;
  // Cleared before the checks, so a sum is used up even when no line is written and cannot
  // reappear under a later reflection.
  Last_Domains.Valid = false;
  if (!d.Valid || !Domain_Trace_Open(ip, iph)) return;
  // Two domains with chirality give eight items: three indices in f7.2, then the total, two M and
  // two C in f10.4.
  std::vector<records::Item> items{h[0], h[1], h[2], d.Total};
  for (int32_t e = 0; e < d.Nd; ++e) items.emplace_back(d.M[static_cast<std::size_t>(e)]);
  if (d.Chiral)
    for (int32_t e = 0; e < d.Nd; ++e) items.emplace_back(d.C[static_cast<std::size_t>(e)]);
  (void)records::Write_Formatted(Domain_File_Unit, "(3f7.2,48f10.4)", std::span<const records::Item>(items));
}

float Magnetic_Evaluation(const Magnetic_Call& c, Magnetic_Mode mode, const Magnetic_Kernels& k) {
  const Magnetic_Kernel_Fn x = Choose(c, mode, k);
  const auto eval = [&](const sf::Magnetic_Domain_Args* a) {
    // Starts at 0 for each call, so nothing carries over from one domain or sense to the next.
    float f = 0.0f;
    x(c, f, a);
    return f;
  };
  const Magnetic_Domain_Set* d = mode == Magnetic_Mode::Modulated ? nullptr : Domains_Of(c.iph);
  // A domain set takes precedence over the chirality flag: the mixture below is reached only
  // without one.
  if (d != nullptr) return Domain_Sum(*d, mode == Magnetic_Mode::Full && d->Dom_Chiral, eval);
  if (mode != Magnetic_Mode::Nuclear && Phase(c.iph).Chirality_Flag) return Chirality_Mixture(c, eval);
  return eval(nullptr);
}

void One_Pass_Parts(const Magnetic_Call& c, float& nuclear, float& magnetic) {
  const bool modes = Phase(c.iph).Jbt == Jbt_Magnetic_Modes;
  // Each call writes nuclear through the reference. An empty domain set makes no call and leaves
  // it as it was, which is why the callers start it at 0.
  const auto pass = [&](const sf::Magnetic_Domain_Args* a) {
    float m = 0.0f;
    if (modes)
      sf::Calc_StrFac_NucMag_Modes(c.ip, c.ir, c.iph, c.nat, c.atom_offset, c.icent, c.h, c.s2, nuclear, m,
                                   a);
    else
      sf::Calc_StrFac_NucMag_Joint(c.ip, c.ir, c.iph, c.nat, c.atom_offset, c.icent, c.h, c.s2, nuclear, m,
                                   a);
    return m;
  };
  const Magnetic_Domain_Set* d = Domains_Of(c.iph);
  magnetic = d != nullptr ? Domain_Sum(*d, false, pass) : pass(nullptr);
}

void Calc_Sxtal_Magnetic_Kind(const Magnetic_Call& c, const vdl::math3d::Vec3<int32_t>& ih, float& f2) {
  const Phase_Control& ph = Phase(c.iph);
  // Paths that do not assign this slot leave it as the caller set it; the normal equations put 0
  // there beforehand.
  float& stored = sf::Magnetic_Part(c.ir, c.ip);
  switch (std::abs(ph.Jbt)) {
    case Abs_Jbt_Magnetic:
      f2 = Magnetic_Evaluation(c, Magnetic_Mode::Full, Refinement_Magnetic_Kernels());
      stored = f2;
      return;
    case Abs_Jbt_User_Magnetic:
      sf::Calc_StrFac_Magnetic_User(c.ip, c.ir, c.iph, c.nsym, c.nat, c.atom_offset, c.icent,
                                    {ih[0], ih[1], ih[2]}, c.h, c.s2, f2);
      stored = f2;
      return;
    case Abs_Jbt_Modes: {
      if (ph.Jbt != Jbt_Magnetic_Modes) return;
      float nuclear = 0.0f, magnetic = 0.0f;
      One_Pass_Parts(c, nuclear, magnetic);
      f2 = nuclear + magnetic;
      return;
    }
    case Abs_Jbt_Crystal_Magnetic: break;
    default: return;
  }
  // Decided before the split below, because a ratio is not the sum of a nuclear and a magnetic
  // part.
  if (intensities::Int_Data(c.iph, c.ip).Itypdata == 2) {
    // Flipping ratios: the ratio itself, its magnetic part stored.
    Calc_StrFac_NucMag_Sxtal(c.ip, c.ir, c.iph, c.nsym, c.nat, c.atom_offset, c.icent, c.h, c.s2, f2);
    return;
  }
  float nuclear = 0.0f, magnetic = 0.0f;
  if (ph.Isy == 2) {
    One_Pass_Parts(c, nuclear, magnetic);
  } else if (Arr.IHKL(c.ir, c.ip) == 0) {
    // With neither selector positive the crystal kernel is skipped and nuclear stays 0.
    if (Arr.ICOD(c.ir, c.ip) > 0 || Arr.IWW(c.ir, c.ip) > 0)
      sf::Calc_StrFac_Crystal(c.ip, c.ir, c.iph, c.nsym, c.nat, c.atom_offset, c.icent, c.h, c.s2, nuclear);
    // MagMat 2 with Nvk 1 and Mag_Symm_Below 0, for example, leaves a reflection without vector
    // purely nuclear.
    if ((ph.MagMat >= 1 && ph.Nvk == 0) || ph.Mag_Symm_Below == 1)
      magnetic = Magnetic_Evaluation(c, Magnetic_Mode::Nuclear, Refinement_Magnetic_Kernels());
  } else {
    magnetic = Magnetic_Evaluation(c, Magnetic_Mode::Full, Refinement_Magnetic_Kernels());
  }
  f2 = nuclear + magnetic;
  stored = magnetic;
}

float Modulated_Magnetic_Part(const Magnetic_Call& c) {
  const Phase_Control& ph = Phase(c.iph);
  const int32_t m = Arr.IHKL(c.ir, c.ip);
  // The range of m is tested first because it indexes Kvec_Mag_Flags; the early return leaves the
  // stored magnetic part untouched.
  if (m < 0 || m > Max_Kvectors || ph.Kvec_Mag_Flags[static_cast<std::size_t>(m)] != 1 || ph.MagMat < 1)
    return 0.0f;
  const float v = Magnetic_Evaluation(c, Magnetic_Mode::Modulated, Refinement_Magnetic_Kernels());
  sf::Magnetic_Part(c.ir, c.ip) = v;
  return v;
}

}  // namespace qd::single_crystal
