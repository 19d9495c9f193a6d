#include "qd/single_crystal/normal_equations.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "qd/intensities/extinction.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/intensities/weights.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/single_crystal/by_phase.hpp"
#include "qd/single_crystal/magnetic_by_phase.hpp"
#include "qd/single_crystal/nucmag_sxtal.hpp"
#include "qd/single_crystal/slots.hpp"
#include "qd/single_crystal/sxtal_kernels.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "qd/structure_factors/kernel_notes.hpp"
#include "qd/structure_factors/phase_kernels.hpp"
#include "vdl/threads/pool.hpp"

namespace qd::single_crystal {
namespace {

constexpr int32_t Max_Selector = 24;

[[noreturn]] void Refuse(const std::string& text) {
  Print_Message(text);
  Stop_Run(1);
  std::abort();  // a stop routine that returns
}

// The scale factors or domain populations of one phase in the pattern.
struct Multipliers {
  int32_t ip = 0, iph = 0, npar = 0;
  bool domains = false;
  int32_t nd = 0;
  std::array<float, Max_Selector + 1> pop{};
  std::array<int32_t, Max_Selector + 1> pop_no{};
  std::array<float, Max_Selector + 1> pop_mult{};

  void Load() {
    if (!domains) return;
    nd = Phase(iph).N_Domains;
    float sum = 0.0f;
    for (int32_t d = 1; d < nd; ++d) {
      const int32_t c = Scale_Column(d + 1);
      pop[static_cast<std::size_t>(d)] = Phase_Value(iph, c, ip);
      pop_no[static_cast<std::size_t>(d)] = Phase_Param_No(iph, c, ip);
      pop_mult[static_cast<std::size_t>(d)] = Phase_Code(iph, c, ip);
      sum += pop[static_cast<std::size_t>(d)];
    }
    if (nd >= 1) {
      pop[static_cast<std::size_t>(nd)] = 1.0f - sum;
      pop_no[static_cast<std::size_t>(nd)] = 0;
    }
  }

  float Value(int32_t sel) const {
    if (!domains) return Phase_Value(iph, Scale_Column(sel), ip);
    return Phase_Value(iph, Ph_Scale, ip) * pop[static_cast<std::size_t>(sel)];
  }

  void Add(int32_t n, float v) const {
    if (n >= 1 && n <= npar) Arr.DERIV(n) += v;
  }

  // The derivatives of the multiplier of selector sel times the calculated
  // value f (they replace what the kernels gave for these parameters).
  void Derivatives(int32_t sel, float f) const {
    if (sel < 1) return;
    if (!domains) {
      const int32_t c = Scale_Column(sel);
      if (const int32_t n = Phase_Param_No(iph, c, ip); n >= 1 && n <= npar)
        Arr.DERIV(n) = Phase_Code(iph, c, ip) * f;
      return;
    }
    const float scale = Phase_Value(iph, Ph_Scale, ip);
    if (const int32_t n = Phase_Param_No(iph, Ph_Scale, ip); n >= 1 && n <= npar)
      Arr.DERIV(n) = Phase_Code(iph, Ph_Scale, ip) * pop[static_cast<std::size_t>(sel)] * f;
    const auto d = static_cast<std::size_t>(sel);
    if (sel < nd) {
      Add(pop_no[d], pop_mult[d] * scale * f);
    } else {
      for (std::size_t e = 1; e < static_cast<std::size_t>(nd); ++e) Add(pop_no[e], -pop_mult[e] * scale * f);
    }
  }
};

// Selectors that would index past the scale factors or the domains are
// refused before the phase is visited.
void Check_Selectors(int32_t ip, int32_t iph, int32_t first, int32_t last, bool domains) {
  const int32_t limit = domains ? Phase(iph).N_Domains : Max_Selector;
  for (int32_t k = first; k <= last; ++k) {
    const int32_t a = std::abs(Arr.ICOD(k, ip)), b = std::abs(Arr.IWW(k, ip));
    if (a <= limit && b <= limit) continue;
    Refuse(" Reflection " + std::to_string(Dim.MaxREFLX - k + 1) + " of phase " + std::to_string(iph) +
           " in pattern " + std::to_string(ip) + ": selector " + std::to_string(std::max(a, b)) +
           (domains ? " above the number of domains (" : " above the number of scale factors (") +
           std::to_string(limit) + ")");
  }
}

int32_t Count_Companions(int32_t ip, int32_t iph, int32_t first, int32_t last) {
  if (!Half_Lambda_On(ip, iph)) return 0;
  int32_t n = 0;
  for (int32_t k = first; k <= last; ++k) n += Arr.IWW(k, ip) != 0 ? 1 : 0;
  return n;
}

// The structure factors of a phase, or the flipping ratios of a crystal
// and magnetic phase, computed ahead on the threads for a block of
// reflections: each reflection's value and derivative row depend on that
// reflection alone, so they are the same on any count of threads, and the
// rest of the pass (extinction, multipliers, the sums) reads them in
// reflection order. The warnings of the kernels computed on the threads
// are noted per reflection and given at its turn.
struct Factors_Ahead {
  int32_t lo = 0, hi = -1;  // the reflections held
  int32_t npar = 0;
  std::vector<float> f2, rows;  // reflection k at [k - lo], its row at [(k - lo) npar ..]
  std::vector<structure_factors::Kernel_Notes> notes;  // Ahead_Kind::Noted: reflection k at [k - lo]
  // The half-wavelength companion of reflection k, in slot[k - lo] (0:
  // none), the same way.
  std::vector<int32_t> slot;
  std::vector<float> cf2, crows;
  std::vector<structure_factors::Kernel_Notes> cnotes;
};

// Crystal: by the crystal kernel on the threads. Noted: the other kinds the
// kernels take on threads and flipping ratios, each reflection with its
// magnetic part and its warnings noted.
enum class Ahead_Kind { None, Crystal, Noted };

// The phases whose reflections go on the threads: the kinds whose kernels
// write only their own reflection's slots and derivative row, and crystal
// and magnetic phases observed by flipping ratios, without a domain trace
// to write (one line per reflection, in order).
Ahead_Kind Ahead_Of(int32_t ip, int32_t iph, bool flipping) {
  if (structure_factors::Crystal_On_Threads(iph)) return Ahead_Kind::Crystal;
  if (flipping) return Ahead_Kind::Noted;
  if (structure_factors::Kind_On_Threads(iph) && !Domain_Trace_Open(ip, iph)) return Ahead_Kind::Noted;
  return Ahead_Kind::None;
}

// Room for reflections lo..hi; slots[k - lo] the slot of the companion of
// reflection k, each placed here (the kernels read its REFS).
void Hold(Factors_Ahead& fa, int32_t ip, int32_t lo, int32_t hi, int32_t npar, const int32_t* slots,
          int32_t iph, const std::array<float, 6>& g) {
  const std::size_t n = static_cast<std::size_t>(hi - lo + 1);
  fa.lo = lo;
  fa.hi = hi;
  fa.npar = npar;
  fa.f2.assign(n, 0.0f);
  fa.rows.resize(n * static_cast<std::size_t>(npar));
  fa.slot.assign(slots, slots + n);
  fa.cf2.assign(n, 0.0f);
  fa.crows.resize(n * static_cast<std::size_t>(npar));
  for (int32_t k = lo; k <= hi; ++k)
    if (const int32_t slot = fa.slot[static_cast<std::size_t>(k - lo)]; slot != 0)
      (void)Place_Companion(ip, k, slot, Unpack_Indices(Arr.IREFS(k, ip)), Reflection_Vector(ip, k, iph), g);
}

// Reflections lo..hi of crystal phase iph into fa.
// Items 2t and 2t + 1: reflection lo + t and its companion.
void Compute_Ahead(Factors_Ahead& fa, int32_t ip, int32_t iph, int32_t lo, int32_t hi, int32_t npar,
                   const std::array<float, 6>& g, const int32_t* slots) {
  const std::size_t un = static_cast<std::size_t>(npar);
  Hold(fa, ip, lo, hi, npar, slots, iph, g);
  structure_factors::Crystal_Factors_On_Threads(
      ip, iph, 2 * (hi - lo + 1), npar,
      [&](int32_t i) {
        const int32_t t = i / 2;
        structure_factors::Crystal_Item it;
        const int32_t k = lo + t;
        if (i % 2 == 0) {
          it.reflection = k;
          it.take = Arr.ICOD(k, ip) != 0;
          if (!it.take) return it;
          it.h = Reflection_Vector(ip, k, iph);
          it.s2 = Stl2_Of(it.h, g);
          return it;
        }
        it.reflection = fa.slot[static_cast<std::size_t>(t)];
        it.take = it.reflection != 0;
        if (!it.take) return it;
        const vdl::math3d::Vec3<float> h = Reflection_Vector(ip, k, iph);
        it.h = {2.0f * h[0], 2.0f * h[1], 2.0f * h[2]};
        it.s2 = Stl2_Of(it.h, g);
        return it;
      },
      [&](int32_t i, float f2, const float* deriv) {
        const std::size_t t = static_cast<std::size_t>(i / 2);
        (i % 2 == 0 ? fa.f2 : fa.cf2)[t] = f2;
        std::copy_n(deriv, un,
                    (i % 2 == 0 ? fa.rows : fa.crows).begin() + static_cast<std::ptrdiff_t>(t * un));
      });
}

// Reflections lo..hi of phase iph into fa, each with its magnetic part.
// The flipping ratios by their kernel; the other kinds by theirs, what the
// kernel keeps for the cycle readied first. The reflections up to the one
// after which the kernel has set up what it shares (the moments, the
// rigid-body groups, the shapes of the objects, the reduced phases of the
// orbitals) run here first, from hi down as one thread runs them, their
// warnings and set-up lines given at once; the others in fixed chunks on
// the threads.
void Compute_Noted_Ahead(Factors_Ahead& fa, int32_t ip, int32_t iph, int32_t lo, int32_t hi, int32_t npar,
                         const std::array<float, 6>& g, bool flipping, const int32_t* slots) {
  const Phase_Control& ph = Phase(iph);
  const int32_t atom_offset = First_Atom(iph) - 1;
  const int32_t n = hi - lo + 1;
  const std::size_t un = static_cast<std::size_t>(npar);
  // A thread's row has room for every parameter number the kernel may meet.
  const std::size_t room = std::max(static_cast<std::size_t>(std::max(Dim.MaxPARAM, 0)), un);
  Hold(fa, ip, lo, hi, npar, slots, iph, g);
  fa.notes.assign(static_cast<std::size_t>(n), {});
  fa.cnotes.assign(static_cast<std::size_t>(n), {});
  (void)structure_factors::Magnetic_Part(1, ip);  // the store sized here
  const auto compute = [&](int32_t t, bool noted) {
    const int32_t k = hi - t;
    const std::size_t at = static_cast<std::size_t>(k - lo);
    // The magnetic part of the reflection is 0 unless the kernel gives one.
    structure_factors::Magnetic_Part(k, ip) = 0.0f;
    thread_local std::vector<float> row;
    row.resize(room);
    const Scoped_Deriv_Row own(row.data());
    const vdl::math3d::Vec3<int32_t> ih = Unpack_Indices(Arr.IREFS(k, ip));
    const vdl::math3d::Vec3<float> h = Reflection_Vector(ip, k, iph);
    if (Arr.ICOD(k, ip) != 0) {
      std::fill_n(row.begin(), un, 0.0f);
      const structure_factors::Scoped_Kernel_Notes notes(noted ? &fa.notes[at] : nullptr);
      const float s2 = Stl2_Of(h, g);
      if (flipping)
        Calc_StrFac_NucMag_Sxtal(ip, k, iph, ph.Nsym, ph.Nat, atom_offset, ph.Cen, h, s2, fa.f2[at]);
      else
        Calc_Sxtal_StrFac_By_Phase(ip, k, iph, ph.Nsym, ph.Nat, atom_offset, ph.Cen, ih, h, s2, fa.f2[at]);
      std::copy_n(row.begin(), un, fa.rows.begin() + static_cast<std::ptrdiff_t>(at * un));
    }
    if (const int32_t slot = fa.slot[at]; slot != 0) {
      std::fill_n(row.begin(), un, 0.0f);
      const structure_factors::Scoped_Kernel_Notes notes(noted ? &fa.cnotes[at] : nullptr);
      const vdl::math3d::Vec3<int32_t> ih2{2 * ih[0], 2 * ih[1], 2 * ih[2]};
      const vdl::math3d::Vec3<float> h2{2.0f * h[0], 2.0f * h[1], 2.0f * h[2]};
      Calc_Sxtal_StrFac_By_Phase(ip, slot, iph, ph.Nsym, ph.Nat, atom_offset, ph.Cen, ih2, h2, Stl2_Of(h2, g),
                                 fa.cf2[at]);
      std::copy_n(row.begin(), un, fa.crows.begin() + static_cast<std::ptrdiff_t>(at * un));
    }
  };
  const auto ready = [&] {
    return flipping ? Flipping_Kernel_Ready(ip, iph, atom_offset) : !structure_factors::Kind_Pending(ip, iph);
  };
  int32_t start = 0;
  for (; start < n && !ready(); ++start) compute(start, false);
  if (!flipping) structure_factors::Ready_Kind_On_Threads(ip, iph);
  const int32_t rest = n - start;
  constexpr int32_t Chunk = 16;
  vdl::threads::For_Chunks(vdl::threads::Chunk_Count(rest, Chunk), [&](int32_t c) {
    const vdl::threads::Chunk_Range range = vdl::threads::Chunk_Of(c, rest, Chunk);
    for (int32_t t = range.first; t < range.last; ++t) compute(start + t, true);
  });
}

// The companion of reflection k computed ahead in fa, as Evaluate_Companion
// gives it: its derivatives in DERIV, its warnings given (noted).
Companion Take_Companion(Factors_Ahead& fa, int32_t ip, int32_t iph, int32_t k, int32_t slot,
                         const vdl::math3d::Vec3<int32_t>& ih, const vdl::math3d::Vec3<float>& h,
                         const std::array<float, 6>& g, float lambda, bool noted) {
  const std::size_t t = static_cast<std::size_t>(k - fa.lo);
  const Companion_Place place = Place_Companion(ip, k, slot, ih, h, g);
  std::copy_n(fa.crows.begin() + static_cast<std::ptrdiff_t>(t * static_cast<std::size_t>(fa.npar)), fa.npar,
              &Arr.DERIV(1));
  if (noted) structure_factors::Give_Kernel_Notes(fa.cnotes[t]);
  return Finish_Companion(ip, iph, slot, place, fa.cf2[t], lambda);
}

// The terms of the observations of a pass, added to the normal equations in
// blocks: the sum of each element is formed in observation order, as one
// observation after the other would form it, while the columns are shared
// out over the threads.
struct Observation_Terms {
  static constexpr int32_t Chunk_Area = 512;  // elements of the triangle per chunk
  int32_t npar = 0, n = 0, room = 0;
  std::vector<float> t, d, delta;  // observation q: t and d at [q npar ..], delta at [q]
  std::vector<int32_t> starts;     // the column chunks

  explicit Observation_Terms(int32_t n_par) : npar(std::max(n_par, 0)) {
    room = std::max(16, (1 << 18) / std::max(npar, 1));
    const std::size_t size = static_cast<std::size_t>(room) * static_cast<std::size_t>(npar);
    t.resize(size);
    d.resize(size);
    delta.resize(static_cast<std::size_t>(room));
    starts = vdl::threads::Triangle_Column_Starts(npar, Chunk_Area);
  }
  float* T_Row() { return t.data() + static_cast<std::size_t>(n) * static_cast<std::size_t>(npar); }
  float* D_Row() { return d.data() + static_cast<std::size_t>(n) * static_cast<std::size_t>(npar); }
  // The observation whose rows were just written, with its residual.
  void Add(float residual) {
    delta[static_cast<std::size_t>(n)] = residual;
    if (++n == room) Flush();
  }
  void Flush() {
    if (n == 0) return;
    const std::size_t un = static_cast<std::size_t>(npar);
    vdl::threads::For_Chunks(static_cast<int32_t>(starts.size()) - 1, [&](int32_t c) {
      const int32_t l0 = starts[static_cast<std::size_t>(c)], l1 = starts[static_cast<std::size_t>(c) + 1];
      // The chunk's entries of VX summed apart: their neighbours belong to
      // other threads.
      std::array<double, Chunk_Area> vx;  // a chunk has at most Chunk_Area columns
      for (int32_t l = l0; l < l1; ++l) vx[static_cast<std::size_t>(l - l0)] = Arr.VX(l);
      for (int32_t q = 0; q < n; ++q) {
        const float* const tq = t.data() + static_cast<std::size_t>(q) * un;
        const float* const dq = d.data() + static_cast<std::size_t>(q) * un;
        const double r = delta[static_cast<std::size_t>(q)];
        for (int32_t l = l0; l < l1; ++l) {
          vx[static_cast<std::size_t>(l - l0)] += tq[l - 1] * r;
          // The upper triangle column by column: each column is contiguous.
          // The products of the float terms are formed and summed in double.
          double* const col = &Arr.RJAC(1, l);
          const double dl = dq[l - 1];
          for (int32_t i = 0; i < l; ++i) col[i] += tq[i] * dl;
        }
      }
      for (int32_t l = l0; l < l1; ++l) Arr.VX(l) = vx[static_cast<std::size_t>(l - l0)];
    });
    n = 0;
  }
};

void Normal_Eq(int32_t ip, int32_t npar, bool domains) {
  const int32_t sumall = Pattern_Reflections(ip);
  // Each phase has its own half-wavelength slots below all reflections.
  Check_Companion_Room(ip);

  std::vector<float> D(static_cast<std::size_t>(std::max(npar, 0)));
  Observation_Terms obs(npar);
  const float w_pat = Pcr_Pat(ip).Pattern_Weight;
  int32_t companion_base = 0;
  for (int32_t iph = 1; iph <= Pcr.NPHASE; ++iph) {
    if (!Phase_Taken(ip, iph)) continue;
    const Phase_Control& ph = Phase(iph);
    const Phase_Pattern& pp = Phase_Pat(iph, ip);
    const int32_t atom_offset = First_Atom(iph) - 1;
    int32_t first = 0, last = 0;
    Phase_Slots_Of(ip, iph, first, last);
    Check_Selectors(ip, iph, first, last, domains);
    std::array<float, 6> g{};
    for (int32_t c = 0; c < 6; ++c) g[static_cast<std::size_t>(c)] = Phase_Value(iph, 6 + c, ip);
    const bool lam2 = Half_Lambda_On(ip, iph);
    const float x_half = Phase_Value(iph, Half_Lambda_Column, ip);
    const int32_t x_no = Phase_Param_No(iph, Half_Lambda_Column, ip);
    const float x_mult = Phase_Code(iph, Half_Lambda_Column, ip);
    Multipliers mult{ip, iph, npar, domains};
    mult.Load();
    const intensities::Int_Phase_Data& data = intensities::Int_Data(iph, ip);
    const bool flipping = std::abs(ph.Jbt) == Abs_Jbt_Crystal_Magnetic && data.Itypdata == 2;
    const bool groups = Sxtal_Groups(ip, iph);
    std::fill(D.begin(), D.end(), 0.0f);
    float yc = 0.0f;
    int32_t j = 0;
    auto clear_deriv = [&] {
      for (int32_t i = 1; i <= npar; ++i) Arr.DERIV(i) = 0.0f;
    };
    auto scale_deriv = [&](float m) {
      for (int32_t i = 1; i <= npar; ++i) Arr.DERIV(i) *= m;
    };
    const Ahead_Kind ahead = Ahead_Of(ip, iph, flipping);
    // Blocks of about 1M derivative entries.
    const int32_t block = std::max(64, (1 << 20) / std::max(npar, 1));
    Factors_Ahead fa;
    // The slot of each reflection's half-wavelength companion (0: none).
    std::vector<int32_t> slots(static_cast<std::size_t>(std::max(last - first + 1, 0)), 0);
    if (lam2)
      for (int32_t k = last, c = 0; k >= first; --k)
        if (Arr.IWW(k, ip) != 0)
          slots[static_cast<std::size_t>(k - first)] = Dim.MaxREFLX - sumall - (companion_base + ++c);
    for (int32_t k = last; k >= first; --k) {
      const vdl::math3d::Vec3<int32_t> ih = Unpack_Indices(Arr.IREFS(k, ip));
      const vdl::math3d::Vec3<float> h = Reflection_Vector(ip, k, iph);
      const float s2 = Stl2_Of(h, g);
      const float lambda = Slot_Wavelength(ip, iph, k);
      clear_deriv();
      const int32_t icod = Arr.ICOD(k, ip);
      float m = 0.0f;
      int32_t sel = 0;
      if (ahead != Ahead_Kind::None && (k < fa.lo || k > fa.hi)) {
        const int32_t lo = std::max(first, k - block + 1);
        if (ahead == Ahead_Kind::Crystal)
          Compute_Ahead(fa, ip, iph, lo, k, npar, g, slots.data() + (lo - first));
        else
          Compute_Noted_Ahead(fa, ip, iph, lo, k, npar, g, flipping, slots.data() + (lo - first));
      }
      // The magnetic part of the reflection, which the magnetic kinds store
      // and the listings read, is 0 unless a kernel gives one (set with the
      // reflections computed ahead with their notes).
      if (ahead != Ahead_Kind::Noted) structure_factors::Magnetic_Part(k, ip) = 0.0f;
      if (icod != 0) {
        float f2 = 0.0f;
        if (ahead != Ahead_Kind::None) {
          const std::size_t t = static_cast<std::size_t>(k - fa.lo);
          f2 = fa.f2[t];
          std::copy_n(fa.rows.begin() + static_cast<std::ptrdiff_t>(t * static_cast<std::size_t>(npar)), npar,
                      &Arr.DERIV(1));
          if (ahead == Ahead_Kind::Noted) structure_factors::Give_Kernel_Notes(fa.notes[t]);
        } else {
          Calc_Sxtal_StrFac_By_Phase(ip, k, iph, ph.Nsym, ph.Nat, atom_offset, ph.Cen, ih, h, s2, f2);
        }
        Arr.FF(k, ip) = f2;
        if (flipping) {
          Arr.CORR(k, ip) = 1.0f;
          m = 1.0f;
        } else {
          sel = std::abs(icod);
          m = mult.Value(sel);
          const float hv[3] = {h[0], h[1], h[2]};
          intensities::Calc_Extinction(ip, k, iph, hv, s2, lambda);
          scale_deriv(m);
          mult.Derivatives(sel, f2);
        }
        const float y = Arr.CORR(k, ip);
        for (int32_t i = 1; i <= npar; ++i) D[static_cast<std::size_t>(i - 1)] += Arr.DERIV(i) * y;
      } else {
        Arr.FF(k, ip) = 0.0f;
        Arr.CORR(k, ip) = 1.0f;
        if (lam2) {
          sel = std::abs(Arr.IWW(k, ip));
          m = sel >= 1 ? mult.Value(sel) : 0.0f;
        }
      }
      float c2 = 0.0f;
      if (lam2 && Arr.IWW(k, ip) != 0) {
        ++j;
        const int32_t slot = Dim.MaxREFLX - sumall - (companion_base + j);
        const Companion cm = ahead != Ahead_Kind::None
                                 ? Take_Companion(fa, ip, iph, k, slot, ih, h, g, lambda,
                                                  ahead == Ahead_Kind::Noted)
                                 : Evaluate_Companion(ip, iph, k, slot, ih, h, g, lambda, npar);
        const float f2 = cm.f2, y2 = cm.corr;
        scale_deriv(m);
        mult.Derivatives(sel, f2);
        for (int32_t i = 1; i <= npar; ++i) D[static_cast<std::size_t>(i - 1)] += Arr.DERIV(i) * y2 * x_half;
        if (x_no >= 1 && x_no <= npar) D[static_cast<std::size_t>(x_no - 1)] += x_mult * f2 * m * y2;
        c2 = x_half * f2 * y2;
      }
      yc += m * (c2 + Arr.FF(k, ip) * Arr.CORR(k, ip));

      const float yo = Arr.FOBS(k, ip), sigma = Arr.SIGM(k, ip);
      if (yo < 0.0f && groups) continue;  // summed into the next observation
      if (yo >= pp.RMub * sigma) {
        float q = 1.0f;
        const float v = Sxtal_Variance(ip, iph, k, yo, yc, q);
        const float delta = yo - yc;
        const float coef = q * pp.RMua * w_pat;
        float* const t = obs.T_Row();
        for (int32_t i = 0; i < npar; ++i) t[i] = coef * D[static_cast<std::size_t>(i)] / v;
        std::copy(D.begin(), D.end(), obs.D_Row());
        obs.Add(delta);
      }
      std::fill(D.begin(), D.end(), 0.0f);
      yc = 0.0f;
    }
    companion_base += j;
  }
  obs.Flush();
  if (intensities::Pending_Warning_Flag) Print_Message(std::string(120, ' '));
}

}  // namespace

float Sxtal_Variance(int32_t ip, int32_t iph, int32_t k, float yo, float yc, float& q) {
  return intensities::Observation_Variance(ip, iph, yo, yc, Arr.SIGM(k, ip), Arr.REFS(k, 4, ip), q);
}

bool Sxtal_Groups(int32_t ip, int32_t iph) {
  return Phase_Pat(iph, ip).iPow != 0 || intensities::Int_Data(iph, ip).iPow != 0;
}

int32_t Companion_Slot(int32_t ip, int32_t iph, int32_t j) {
  int32_t sumall = 0, base = 0;
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) {
    sumall += Phase_Pat(q, ip).Nrefl_Phase;
    if (q >= iph || !Phase_Taken(ip, q)) continue;
    int32_t first = 0, last = 0;
    Phase_Slots_Of(ip, q, first, last);
    base += Count_Companions(ip, q, first, last);
  }
  return Dim.MaxREFLX - sumall - (base + j);
}

int32_t Scale_Column(int32_t n) {
  if (n <= 1) return 1;
  if (n <= 5) return n;
  if (n == 6) return 12;
  if (n <= 21) return n + 13;
  return n + 14;
}

void Calc_Sxtal_Normal_Eq(int32_t ip, int32_t npar) { Normal_Eq(ip, npar, false); }

void Calc_Sxtal_Normal_Eq_Domains(int32_t ip, int32_t npar) { Normal_Eq(ip, npar, true); }

}  // namespace qd::single_crystal
