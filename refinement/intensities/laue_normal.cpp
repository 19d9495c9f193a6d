// The normal equations of a Laue pattern: every unique reflection computed
// once a cycle, each observation its correction product and scale, the
// harmonic partners summed into the observation that closes their group;
// the variant for phases with domains, and the scale estimate.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "qd/intensities/extinction.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/intensities/internal.hpp"
#include "qd/intensities/laue.hpp"
#include "qd/intensities/phase_kind.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "qd/structure_factors/kernel_notes.hpp"
#include "qd/structure_factors/phase_kernels.hpp"
#include "vdl/threads/pool.hpp"

namespace qd::intensities {
namespace {

int32_t Atom_Offset(int32_t iph) {
  int32_t offset = 0;
  for (int32_t j = 1; j < iph; ++j) offset += Phase(j).Nat;
  return offset;
}

// The kinds besides crystal phases whose unique reflections go on the
// threads: rigid bodies, structural and magnetic modes and modulated
// phases, whose kernels write only their own reflection's slots and
// derivative row once set up.
bool Kind_On_Threads(int32_t iph) {
  const int32_t jbt = Phase(iph).Jbt;
  return structure_factors::Kind_On_Threads(iph) &&
         (jbt == Jbt_Rigid_Body || jbt == Jbt_Structural_Modes || jbt == Jbt_Magnetic_Modes ||
          std::abs(jbt) == Abs_Jbt_Modulated);
}

// One observation of the pass over the rows: its row, its unique
// reflection, its number in the listing columns (0 when it is not
// computed), indices, calculated intensity and what its correction left to
// be done.
struct Observation {
  int32_t ir = 0;
  std::size_t jj = 0;
  int32_t n = 0;
  float hkl[3] = {0.0f, 0.0f, 0.0f};
  float icalc = 0.0f;
  detail::Laue_Notes notes;
};
constexpr int32_t Observation_Chunk = 64;

// The work arrays of the pass: the structure-factor derivatives of the
// unique reflections, their kernels' notes, the observations and their
// derivative rows.
struct Work_Arrays {
  std::vector<float> dersto, derivs, magnetic;
  std::vector<structure_factors::Kernel_Notes> notes;
  std::vector<Observation> obs;
};
thread_local Work_Arrays Work;

// The running group of one phase: its calculated sum and derivatives.
struct Group {
  std::vector<float> w;
  float s = 0.0f;
  explicit Group(int32_t npar) : w(static_cast<std::size_t>(std::max(npar, 0)) + 1, 0.0f) {}
  void Clear() {
    std::fill(w.begin(), w.end(), 0.0f);
    s = 0.0f;
  }
};

// Adds the observation's contribution and, when it closes the group,
// the group to the normal matrix and vector.
void Group_Step(Group& g, int32_t ip, int32_t iph, int32_t ir, int32_t npar, float weight) {
  const float fo = Arr.FOBS(ir, ip), sigma = Arr.SIGM(ir, ip);
  if (fo < 0.0f) return;  // a partner: the group goes on
  if (fo >= Phase_Pat(iph, ip).RMub * sigma) {
    const float delta = fo - g.s;
    float q = 1.0f;
    const float v = detail::Group_Variance(ip, iph, fo, sigma, g.s, Arr.REFS(ir, 4, ip), q);
    const float f = q * Phase_Pat(iph, ip).RMua * weight;
    for (int32_t p = 1; p <= npar; ++p) {
      const float gp = g.w[static_cast<std::size_t>(p)] * f / v;
      if (gp == 0.0f) continue;
      Arr.VX(p) += delta * gp;
      for (int32_t p2 = p; p2 <= npar; ++p2) Arr.RJAC(p, p2) += gp * g.w[static_cast<std::size_t>(p2)];
    }
  }
  g.Clear();
}

// The magnetic part of the observation in row ir, where the listing of the
// intensities takes it from.
void Keep_Magnetic_Part(int32_t ir, int32_t ip, float magnetic) {
  const int32_t t = ir + Dim.MaxPOINT - Dim.MaxREFLX;
  if (t >= 1 && t <= Dim.MaxPOINT && Arr.BK.Allocated()) Arr.BK(t, ip) = magnetic;
}

// The derivative row in use (the thread's own on the threads).
void Clear_Deriv(int32_t npar) {
  for (int32_t p = 1; p <= npar; ++p) Deriv(p) = 0.0f;
}

void Print_Pending_Warning() {
  if (Pending_Warning_Flag) Print_Message(Pending_Warning);
}

bool Laue_Phase_In(int32_t iph, int32_t ip) {
  return std::abs(Phase_Pat(iph, ip).Irf) == 4 || Pcr.ICRYG == 4;
}

vdl::math3d::Vec3<int32_t> Row_Hkl(int32_t ir, int32_t ip) {
  const int32_t v = std::abs(Arr.IREFS(ir, ip));
  return {(v / 65536) % 256 - 128, (v / 256) % 256 - 128, v % 256 - 128};
}

// Indices of an observation of the domain variant with its vector added;
// an observation without vector keeps its nuclear part (vector 0).
void Row_Reflection(int32_t ir, int32_t ip, int32_t iph, vdl::math3d::Vec3<int32_t>& ih,
                    vdl::math3d::Vec3<float>& hkl, int32_t& q) {
  ih = Row_Hkl(ir, ip);
  q = Arr.IHKL(ir, ip);
  for (std::size_t c = 0; c < 3; ++c) hkl[c] = static_cast<float>(ih[c]);
  if (q > 0 && q <= Phase(iph).Nvk)
    for (std::size_t c = 0; c < 3; ++c) hkl[c] += Phase(iph).Prop_Vectors[static_cast<std::size_t>(q - 1)][c];
}

float Row_Stl2(int32_t ip, int32_t iph, const vdl::math3d::Vec3<float>& hkl) {
  const float h = hkl[0], k = hkl[1], l = hkl[2];
  const float a = Phase_Value(iph, Ph_Cell_A, ip), b = Phase_Value(iph, Ph_Cell_B, ip),
              c = Phase_Value(iph, Ph_Cell_C, ip);
  const float d = Phase_Value(iph, Ph_Cell_D, ip), e = Phase_Value(iph, Ph_Cell_E, ip),
              f = Phase_Value(iph, Ph_Cell_F, ip);
  return 0.25f * (a * h * h + b * k * k + c * l * l + d * k * l + e * h * l + f * h * k);
}

// The wavelength of the extinction of an observation: its own, or the
// phase's when its file gives one (Laue files give none: each observation
// carries its wavelength).
float Row_Lambda(int32_t ir, int32_t ip, int32_t iph) {
  const float phase_lambda = Int_Data(iph, ip).Lambda;
  return Phase_Pat(iph, ip).Jtyp == -1 || !(phase_lambda > 0.0f) ? Arr.REFS(ir, 5, ip) : phase_lambda;
}

}  // namespace

namespace {

// The observations of phase iph in pattern ip (rows first..last, from the
// last), each with its number among the observed ones and its indices,
// into obs, with room in the listing columns cols for every number; their
// count returned.
int32_t Collect_Observations(int32_t ip, int32_t iph, const Laue_Unique& u, Laue_Obs_Columns& cols,
                             std::vector<Observation>& obs, int32_t& first) {
  const Phase_Control& ph = Phase(iph);
  int32_t n = 0, last = 0;
  Laue_Rows(iph, ip, first, last);
  obs.clear();
  std::size_t columns = cols.Flux.size();
  for (int32_t ir = last; ir >= first; --ir) {
    const int32_t j = Laue_KR(ir, ip);
    if (j <= 0 || j > u.Count()) continue;
    Observation o;
    o.ir = ir;
    o.jj = static_cast<std::size_t>(j - 1);
    if (Arr.ICOD(ir, ip) == 0) {
      Arr.FF(ir, ip) = 0.0f;
      Arr.CORR(ir, ip) = 1.0f;
    } else {
      o.n = ++n;
      const int32_t q = u.Kvec[o.jj];
      for (std::size_t c = 0; c < 3; ++c) {
        o.hkl[c] = static_cast<float>(u.Hkl[o.jj][c]);
        if (q > 0 && q <= ph.Nvk) o.hkl[c] += ph.Prop_Vectors[static_cast<std::size_t>(q - 1)][c];
      }
      if (std::abs(o.hkl[0]) + std::abs(o.hkl[1]) + std::abs(o.hkl[2]) > 1.0e-5f)
        columns = std::max(columns, static_cast<std::size_t>(n));
    }
    obs.push_back(o);
  }
  if (cols.Lambda.size() < static_cast<std::size_t>(n)) cols.Lambda.resize(static_cast<std::size_t>(n), 0.0f);
  if (cols.Flux.size() < columns) {
    cols.Lambda.resize(std::max(cols.Lambda.size(), columns), 0.0f);
    cols.Flux.resize(columns, 1.0f);
    cols.Eff.resize(columns, 1.0f);
    cols.Ext.resize(columns, 1.0f);
    cols.Abs.resize(columns, 1.0f);
    cols.Hkl.resize(columns, {0, 0, 0});
  }
  return n;
}

}  // namespace

void Calc_Laue_Normal_Eq(int32_t ip, int32_t npar) {
  for (int32_t r = 1; r <= Dim.MaxREFLX; ++r) Arr.FF(r, ip) = 0.0f;
  const float weight = Pcr_Pat(ip).Pattern_Weight;
  for (int32_t iph = 1; iph <= Pcr.NPHASE; ++iph) {
    Laue_Unique& u = Laue_Uniq(iph);
    if (Phase_Pat(iph, ip).Contrib == 0 || u.Count() == 0) continue;
    const Phase_Control& ph = Phase(iph);
    const int32_t offset = Atom_Offset(iph);
    const std::size_t width = static_cast<std::size_t>(std::max(npar, 0)) + 1;
    // The work arrays keep their room from one cycle to the next (bound to
    // references: the threads' lambdas must see the caller's arrays).
    std::vector<float>& dersto = Work.dersto;
    dersto.assign(static_cast<std::size_t>(u.Count()) * width, 0.0f);
    std::vector<float>& magnetic = Work.magnetic;
    magnetic.assign(static_cast<std::size_t>(u.Count()), 0.0f);
    // Each distinct reflection once: on the threads for a crystal phase.
    const auto indices = [&](std::size_t jj) {
      const vdl::math3d::Vec3<int32_t> ih = u.Hkl[jj];
      const int32_t q = u.Kvec[jj];
      vdl::math3d::Vec3<float> hkl{static_cast<float>(ih[0]), static_cast<float>(ih[1]),
                                   static_cast<float>(ih[2])};
      if (q > 0 && q <= ph.Nvk)
        for (std::size_t c = 0; c < 3; ++c) hkl[c] += ph.Prop_Vectors[static_cast<std::size_t>(q - 1)][c];
      return hkl;
    };
    const auto compute = [&](int32_t j) {
      const std::size_t jj = static_cast<std::size_t>(j - 1);
      if (!u.Used[jj]) return;
      Clear_Deriv(npar);
      float f2 = 0.0f;
      structure_factors::Magnetic_Part(j, ip) = 0.0f;
      Calc_StrFac_Reflection(ip, j, iph, ph.Nsym, ph.Nat, offset, ph.Cen, u.Hkl[jj], indices(jj),
                             u.Stl[jj] * u.Stl[jj], f2, u.Kvec[jj]);
      magnetic[jj] = structure_factors::Magnetic_Part(j, ip);
      for (int32_t p = 1; p <= npar; ++p) dersto[jj * width + static_cast<std::size_t>(p)] = Deriv(p);
      u.F2[jj] = f2;
    };
    if (structure_factors::Crystal_On_Threads(iph)) {
      structure_factors::Crystal_Factors_On_Threads(
          ip, iph, u.Count(), npar,
          [&](int32_t i) {
            const std::size_t jj = static_cast<std::size_t>(i);
            structure_factors::Crystal_Item it;
            it.take = u.Used[jj];
            it.reflection = i + 1;
            if (it.take) {
              it.h = indices(jj);
              it.s2 = u.Stl[jj] * u.Stl[jj];
            }
            return it;
          },
          [&](int32_t i, float f2, const float* deriv) {
            const std::size_t jj = static_cast<std::size_t>(i);
            std::copy_n(deriv, static_cast<std::size_t>(std::max(npar, 0)),
                        dersto.begin() + static_cast<std::ptrdiff_t>(jj * width + 1));
            u.F2[jj] = f2;
          });
    } else if (Kind_On_Threads(iph)) {
      // The reflections up to the one after which the kernel has set up
      // what it shares (the rigid-body groups, the shapes of the objects)
      // here, in order; then what it keeps for the cycle is readied and the
      // others go on the threads, each with its own derivative row, their
      // warnings noted and given afterwards in the order of the
      // reflections.
      int32_t start = 1;
      for (; start <= u.Count() && structure_factors::Kind_Pending(ip, iph); ++start) compute(start);
      structure_factors::Ready_Kind_On_Threads(ip, iph);
      const int32_t rest = u.Count() - start + 1;
      std::vector<structure_factors::Kernel_Notes>& notes = Work.notes;
      notes.assign(static_cast<std::size_t>(std::max(rest, 0)), {});
      const std::size_t room = std::max(static_cast<std::size_t>(std::max(Dim.MaxPARAM, 0)), width);
      constexpr int32_t Chunk = 16;
      vdl::threads::For_Chunks(vdl::threads::Chunk_Count(rest, Chunk), [&](int32_t c) {
        const vdl::threads::Chunk_Range range = vdl::threads::Chunk_Of(c, rest, Chunk);
        thread_local std::vector<float> row;
        row.resize(room);
        const Scoped_Deriv_Row own(row.data());
        for (int32_t t = range.first; t < range.last; ++t) {
          const structure_factors::Scoped_Kernel_Notes noted(&notes[static_cast<std::size_t>(t)]);
          compute(start + t);
        }
      });
      for (structure_factors::Kernel_Notes& kept : notes) structure_factors::Give_Kernel_Notes(kept);
    } else {
      for (int32_t j = 1; j <= u.Count(); ++j) compute(j);
    }
    // The observations: their numbers in the listing columns first, then
    // each one's correction and derivatives on the threads, then the groups
    // summed in the order of the rows.
    Laue_Obs_Columns& cols = Laue_Obs(iph, ip);
    std::vector<Observation>& obs = Work.obs;
    int32_t first = 0;
    const int32_t n = Collect_Observations(ip, iph, u, cols, obs, first);
    const std::size_t np = static_cast<std::size_t>(std::max(npar, 0));
    std::vector<float>& derivs = Work.derivs;
    derivs.assign(obs.size() * np, 0.0f);
    const int32_t chunks = vdl::threads::Chunk_Count(static_cast<int32_t>(obs.size()), Observation_Chunk);
    vdl::threads::For_Chunks(chunks, [&](int32_t c) {
      std::vector<float> row(static_cast<std::size_t>(std::max(Dim.MaxPARAM, npar)), 0.0f);
      const Scoped_Deriv_Row own(row.data());
      const vdl::threads::Chunk_Range range = vdl::threads::Chunk_Of(c, static_cast<int32_t>(obs.size()),
                                                                     Observation_Chunk);
      for (int32_t k = range.first; k < range.last; ++k) {
        Observation& o = obs[static_cast<std::size_t>(k)];
        if (o.n == 0) continue;
        const int32_t ir = o.ir;
        std::fill_n(row.begin(), np, 0.0f);  // the entries a row uses; the others are never read
        const int32_t slot =
            Scale_Slot_Table[static_cast<std::size_t>(std::min(std::abs(Arr.ICOD(ir, ip)), 24))];
        const float s = Phase_Value(iph, slot, ip);
        const float lambda = Arr.REFS(ir, 5, ip);
        cols.Lambda[static_cast<std::size_t>(o.n - 1)] = lambda;
        const float f2 = u.F2[o.jj];
        if (f2 >= 1.0e-10f)
          for (std::size_t p = 0; p < np; ++p) row[p] = dersto[o.jj * width + p + 1] / f2;
        const detail::Scoped_Laue_Notes noted(&o.notes);
        Calc_Laue_Correction(ip, ir, iph, o.hkl, u.Stl[o.jj], lambda, f2, o.n);
        o.icalc = Arr.CORR(ir, ip) * s * f2;
        if (const int32_t no = Phase_Param_No(iph, slot, ip); no > 0 && no <= npar)
          row[static_cast<std::size_t>(no - 1)] = s < 1.0e-15f
                                                      ? 0.0f
                                                      : Derivative_Factor(Phase_Code(iph, slot, ip)) / s;
        std::copy_n(row.begin(), np,
                    derivs.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(k) * np));
        Arr.FF(ir, ip) = f2;
        Keep_Magnetic_Part(ir, ip, magnetic[o.jj]);
      }
    });
    Group g(npar);
    std::size_t k = 0;
    for (const Observation& o : obs) {
      const float* d = derivs.data() + k++ * np;
      if (o.n > 0) {
        detail::Give_Laue_Notes(ip, iph, o.notes, o.hkl);
        for (std::size_t p = 0; p < np; ++p) g.w[p + 1] += o.icalc * d[p];
      }
      g.s += o.icalc;
      Group_Step(g, ip, iph, o.ir, npar, weight);
    }
    // DERIV as the last observation left it.
    Clear_Deriv(npar);
    if (!obs.empty() && obs.back().ir == first && obs.back().n > 0)
      for (std::size_t p = 0; p < np; ++p)
        Arr.DERIV(static_cast<int32_t>(p + 1)) = derivs[(obs.size() - 1) * np + p];
    cols.Count = n;
  }
  Print_Pending_Warning();
}

void Calc_Laue_Normal_Eq_Domains(int32_t ip, int32_t npar) {
  const float weight = Pcr_Pat(ip).Pattern_Weight;
  for (int32_t iph = 1; iph <= Pcr.NPHASE; ++iph) {
    if (!Laue_Phase_In(iph, ip)) continue;
    const Phase_Control& ph = Phase(iph);
    const int32_t offset = Atom_Offset(iph);
    const float s = Phase_Value(iph, Ph_Scale, ip);
    const int32_t nd = std::clamp(ph.N_Domains, 1, 24);
    std::array<float, 25> fr{};
    std::array<int32_t, 25> no{};
    std::array<float, 25> mult{};
    float sum = 0.0f;
    for (int32_t d = 1; d < nd; ++d) {
      const int32_t slot = Scale_Slot_Table[static_cast<std::size_t>(d + 1)];
      fr[static_cast<std::size_t>(d)] = Phase_Value(iph, slot, ip);
      no[static_cast<std::size_t>(d)] = Phase_Param_No(iph, slot, ip);
      mult[static_cast<std::size_t>(d)] = Derivative_Factor(Phase_Code(iph, slot, ip));
      sum += fr[static_cast<std::size_t>(d)];
    }
    fr[static_cast<std::size_t>(nd)] = 1.0f - sum;
    const int32_t scale_no = Phase_Param_No(iph, Ph_Scale, ip);
    const float scale_mult = Derivative_Factor(Phase_Code(iph, Ph_Scale, ip));
    Group g(npar);
    int32_t first = 0, last = 0;
    Laue_Rows(iph, ip, first, last);
    for (int32_t ir = last; ir >= first; --ir) {
      vdl::math3d::Vec3<int32_t> ih{};
      vdl::math3d::Vec3<float> hkl{};
      int32_t q = 0;
      Row_Reflection(ir, ip, iph, ih, hkl, q);
      const float stl2 = Row_Stl2(ip, iph, hkl);
      Clear_Deriv(npar);
      float icalc = 0.0f;
      if (Arr.ICOD(ir, ip) == 0) {
        Arr.FF(ir, ip) = 0.0f;
        Arr.CORR(ir, ip) = 1.0f;
      } else {
        float f2 = 0.0f;
        structure_factors::Magnetic_Part(ir, ip) = 0.0f;
        Calc_StrFac_Reflection(ip, ir, iph, ph.Nsym, ph.Nat, offset, ph.Cen, ih, hkl, stl2, f2, q);
        Arr.FF(ir, ip) = f2;
        Keep_Magnetic_Part(ir, ip, structure_factors::Magnetic_Part(ir, ip));
        const int32_t d = std::min(std::abs(Arr.ICOD(ir, ip)), nd);
        const float h3[3] = {hkl[0], hkl[1], hkl[2]};
        Calc_Extinction(ip, ir, iph, h3, stl2, Row_Lambda(ir, ip, iph));
        const float frac = fr[static_cast<std::size_t>(d)];
        for (int32_t p = 1; p <= npar; ++p) Arr.DERIV(p) *= s * frac;
        if (scale_no > 0 && scale_no <= npar) Arr.DERIV(scale_no) = scale_mult * frac * f2;
        if (d == nd) {
          for (int32_t e = 1; e < nd; ++e)
            if (const int32_t m = no[static_cast<std::size_t>(e)]; m > 0 && m <= npar)
              Arr.DERIV(m) -= mult[static_cast<std::size_t>(e)] * s * f2;
        } else if (const int32_t m = no[static_cast<std::size_t>(d)]; m > 0 && m <= npar) {
          Arr.DERIV(m) += mult[static_cast<std::size_t>(d)] * s * f2;
        }
        for (int32_t p = 1; p <= npar; ++p)
          g.w[static_cast<std::size_t>(p)] += Arr.DERIV(p) * Arr.CORR(ir, ip);
        icalc = s * frac * f2 * Arr.CORR(ir, ip);
      }
      g.s += icalc;
      Group_Step(g, ip, iph, ir, npar, weight);
    }
  }
  Print_Pending_Warning();
}

void Estimate_Laue_Scale(int32_t ip, std::span<float> ratio) {
  for (int32_t iph = 1; iph <= Pcr.NPHASE && static_cast<std::size_t>(iph) <= ratio.size(); ++iph) {
    if (!Laue_Phase_In(iph, ip)) continue;
    const Phase_Control& ph = Phase(iph);
    const int32_t offset = Atom_Offset(iph);
    double sum_obs = 0.0, sum_calc = 0.0;
    float s_group = 0.0f;
    int32_t first = 0, last = 0;
    Laue_Rows(iph, ip, first, last);
    for (int32_t ir = last; ir >= first; --ir) {
      vdl::math3d::Vec3<int32_t> ih{};
      vdl::math3d::Vec3<float> hkl{};
      int32_t q = 0;
      Row_Reflection(ir, ip, iph, ih, hkl, q);
      const float stl2 = Row_Stl2(ip, iph, hkl);
      float icalc = 0.0f;
      const int32_t code = Arr.ICOD(ir, ip);
      if (code != 0) {
        float f2 = 0.0f;
        Calc_StrFac_Reflection(ip, ir, iph, ph.Nsym, ph.Nat, offset, ph.Cen, ih, hkl, stl2, f2, q);
        Arr.FF(ir, ip) = f2;
        const float h3[3] = {hkl[0], hkl[1], hkl[2]};
        Calc_Extinction(ip, ir, iph, h3, stl2, Arr.REFS(ir, 5, ip));
        const float s = Phase_Value(
            iph, Scale_Slot_Table[static_cast<std::size_t>(std::min(std::abs(code), 24))], ip);
        icalc = s * f2 * Arr.CORR(ir, ip);
      }
      s_group += icalc;
      const float fo = Arr.FOBS(ir, ip);
      if (fo < 0.0f) continue;
      if (fo >= Phase_Pat(iph, ip).RMub * Arr.SIGM(ir, ip)) {
        sum_obs += fo;
        sum_calc += s_group;
      }
      s_group = 0.0f;
    }
    ratio[static_cast<std::size_t>(iph - 1)] = sum_calc > 0.0 ? static_cast<float>(sum_obs / sum_calc) : 0.0f;
  }
  Print_Pending_Warning();
}

}  // namespace qd::intensities
