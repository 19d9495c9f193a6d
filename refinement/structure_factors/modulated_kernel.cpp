#include "qd/structure_factors/modulated_kernel.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "qd/structure_factors/magnetic_kernel.hpp"
#include "qd/structure_factors/object_form_factors.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace qd::structure_factors {
namespace {

using Cplx = std::complex<double>;
using V3 = vdl::math3d::Vec3<float>;
constexpr double Two_Pi = 6.283185307179586;
constexpr int32_t Max_Waves = 6;

// The commensurate cell of a phase with the vectors it was found for.
struct Cell_Cache {
  bool Valid = false;
  std::vector<std::array<float, 4>> Vectors;  // k and whether it counts
  std::array<int32_t, 3> L{1, 1, 1};
};
std::array<Cell_Cache, Max_Phases> Cell_Caches;

int32_t Given_Vectors(const Phase_Control& ph) {
  if (ph.Nvk == 0) return 1;
  return ph.Nvk_Sign == 'Y' ? ph.Nvk / 2 : ph.Nvk;
}

bool Magnetic_Only(const Phase_Control& ph, int32_t v) {
  const std::size_t i = static_cast<std::size_t>(v);
  return ph.Kvec_Mag_Flags[i] != 0 && ph.Kvec_Mod_Flags[i] == 0;
}

// The first denominator m of l/m within 0.001 of |k| (numerators 1..500
// outside, denominators 2..1000 inside); 1 for an integer or a component
// beyond any approximant.
int32_t Denominator(float k) {
  const float a = std::abs(k);
  if (vdl::numerics::Is_Integer(k) || a > 250.0f) return 1;
  for (int32_t l = 1; l <= 500; ++l)
    for (int32_t m = 2; m <= 1000; ++m)
      if (std::abs(static_cast<float>(l) / static_cast<float>(m) - a) < 0.001f) return m;
  return 1;
}

// The wave's displacement matrix for operator op (0-based): the model
// rotation of its code, negated for a negative code (the table of the
// magnetic matrices); zero without one.
Rot3I Wave_Matrix(const Phase_Control& ph, int32_t set, int32_t op) {
  if (set < 1 || set > ph.DepMat || set > Max_Mag_Matrices || op < 0 || op >= Max_Operators) return Rot3I{};
  return Mag_Rot_Table(ph.Dep_Rot_Num[static_cast<std::size_t>(set - 1)][static_cast<std::size_t>(op)]);
}

float Wave_Phase(const Phase_Control& ph, int32_t set, int32_t op) {
  if (set < 1 || set > ph.DepMat || set > Max_Mag_Matrices || op < 0 || op >= Max_Operators) return 0.0f;
  return ph.Dep_Phase[static_cast<std::size_t>(set - 1)][static_cast<std::size_t>(op)];
}

V3 Wave_Vector(const Phase_Control& ph, int32_t v) {
  if (v < 1 || v > Max_Kvectors) return {};
  return ph.Prop_Vectors[static_cast<std::size_t>(v - 1)];
}

// Per wave of the current atom and operator: H = h M, the wave's k, the
// phase psi, and the amplitudes over the cell lengths.
struct Wave_Terms {
  std::array<double, 3> H{};
  std::array<double, 3> k{};
  double psi = 0.0;
  std::array<double, 3> R{}, I{};
};

struct Derivative_Sums {
  std::array<Cplx, 64> Plus{}, Minus{};
};
// Per thread: the reflections of a pattern may be computed on several
// threads at once.
thread_local std::vector<Derivative_Sums> Work;

// The magnetic phases of refined atoms kept within one turn (a phase
// already reduced, to the bit, is not written).
void Reduce_Magnetic_Phases(int32_t nat, int32_t atom_offset) {
  for (int32_t j = 1; j <= nat; ++j) {
    const int32_t i = atom_offset + j;
    if (Atom_Param_No(i, At_MagPh) == 0) continue;
    float& v = Atom_Value(i, At_MagPh);
    const float reduced = v - std::trunc(v);
    if (reduced != v || std::signbit(reduced) != std::signbit(v)) v = reduced;
  }
}

}  // namespace

std::array<int32_t, 3> Commensurate_Cell(int32_t phase) {
  const Phase_Control& ph = Phase(phase);
  Cell_Cache& cache = Cell_Caches[static_cast<std::size_t>(phase - 1)];
  const int32_t nv = std::min(Given_Vectors(ph), Max_Kvectors);
  std::vector<std::array<float, 4>> vectors;
  for (int32_t v = 1; v <= nv; ++v) {
    const V3 k = Wave_Vector(ph, v);
    vectors.push_back({k[0], k[1], k[2], Magnetic_Only(ph, v) ? 1.0f : 0.0f});
  }
  if (cache.Valid && cache.Vectors == vectors) return cache.L;
  std::array<int32_t, 3> L{1, 1, 1};
  for (const auto& k : vectors)
    for (std::size_t c = 0; c < 3; ++c)
      if (k[3] == 0.0f) L[c] = vdl::numerics::Lcm(L[c], Denominator(k[c]));
  cache = {true, vectors, L};
  return L;
}

bool Nuclear_Satellites(int32_t phase, int32_t v) {
  if (v <= 0 || v > Max_Kvectors) return true;
  const Phase_Control& ph = Phase(phase);
  const auto waves = [&](int32_t u) {
    return u >= 1 && u <= Max_Kvectors && ph.Kvec_Mod_Flags[static_cast<std::size_t>(u)] == 1;
  };
  if (waves(v)) return true;
  // A real wave of k is one of -k too: in a list completed by the -k
  // vectors, k and its -k share their waves.
  if (ph.Nvk_Sign != 'Y') return false;
  const int32_t n = ph.Nvk / 2;
  return waves(v <= n ? v + n : v - n);
}

void Ready_Modulated(int32_t phase) {
  (void)Commensurate_Cell(phase);
  Reduce_Magnetic_Phases(std::max(Phase(phase).Nat, 0), First_Atom(phase) - 1);
}

bool Check_Commensurate_Cell(int32_t phase, std::string& message) {
  const std::array<int32_t, 3> L = Commensurate_Cell(phase);
  const int64_t n = static_cast<int64_t>(L[0]) * L[1] * L[2];
  if (n <= Max_Commensurate_Cells) return true;
  const Phase_Control& ph = Phase(phase);
  message = " => The commensurate cell of phase " + std::to_string(phase) + " (" + std::to_string(L[0]) +
            "x" + std::to_string(L[1]) + "x" + std::to_string(L[2]) + ") has more than " +
            std::to_string(Max_Commensurate_Cells) + " cells; propagation vectors:";
  for (int32_t v = 1; v <= std::min(Given_Vectors(ph), Max_Kvectors); ++v) {
    const V3 k = Wave_Vector(ph, v);
    char buf[64];
    std::snprintf(buf, sizeof buf, " (%.4f %.4f %.4f)", static_cast<double>(k[0]), static_cast<double>(k[1]),
                  static_cast<double>(k[2]));
    message += buf;
  }
  return false;
}

V3 Modulation_Displacement(int32_t phase, int32_t atom, int32_t op, const std::array<int32_t, 3>& n) {
  const Phase_Control& ph = Phase(phase);
  const Atom_Params& at = Atom(atom);
  const std::array<float, 3> len = ph.Cell.Cell_Lengths;
  std::array<double, 3> u{};
  for (int32_t w = 1; w <= std::clamp(at.Nki, 0, Max_Waves); ++w) {
    const int32_t set = at.Dep[static_cast<std::size_t>(w - 1)];
    const V3 k = Wave_Vector(ph, at.Dvek[static_cast<std::size_t>(w - 1)]);
    const auto m = Wave_Matrix(ph, set, op - 1);
    const int32_t base = 19 + 7 * (w - 1);
    const double chi = Two_Pi * (static_cast<double>(k[0]) * n[0] + static_cast<double>(k[1]) * n[1] +
                                 static_cast<double>(k[2]) * n[2] + Atom_Value(atom, base + 6) +
                                 Wave_Phase(ph, set, op - 1));
    std::array<double, 3> u0{};
    for (int32_t c = 0; c < 3; ++c)
      u0[static_cast<std::size_t>(c)] = (Atom_Value(atom, base + c) * std::cos(chi) +
                                         Atom_Value(atom, base + 3 + c) * std::sin(chi)) /
                                        len[static_cast<std::size_t>(c)];
    for (std::size_t r = 0; r < 3; ++r)
      for (std::size_t c = 0; c < 3; ++c) u[r] += m[r][c] * u0[c];
  }
  return {static_cast<float>(u[0]), static_cast<float>(u[1]), static_cast<float>(u[2])};
}

namespace {

// The operator tables of reflection h: h R_s and h . t_s for the nops
// operators, the identity first.
void Operator_Tables(const Phase_Control& ph, const V3& h, int32_t nops,
                     std::vector<std::array<double, 3>>& hr, std::vector<double>& ht) {
  hr.assign(static_cast<std::size_t>(nops), {});
  ht.assign(static_cast<std::size_t>(nops), 0.0);
  for (int32_t s = 0; s < nops; ++s) {
    auto& r = hr[static_cast<std::size_t>(s)];
    if (s == 0 || static_cast<std::size_t>(s) >= ph.Spg.Operators.size()) {
      r = {h[0], h[1], h[2]};
      continue;
    }
    const vdl::symmetry::Sym_Op& op = ph.Spg.Operators[static_cast<std::size_t>(s)];
    for (std::size_t m = 0; m < 3; ++m)
      r[m] = static_cast<double>(h[0]) * op.Rotation[0][m] + static_cast<double>(h[1]) * op.Rotation[1][m] +
             static_cast<double>(h[2]) * op.Rotation[2][m];
    ht[static_cast<std::size_t>(s)] = static_cast<double>(h[0]) * op.Translation[0] +
                                      static_cast<double>(h[1]) * op.Translation[1] +
                                      static_cast<double>(h[2]) * op.Translation[2];
  }
}

// The terms of the nw waves of atom i (at) under operator s: the
// reflection turned by the wave's matrix, the wave vector, the real and
// imaginary amplitudes in fractions of the cell lengths len and the phase.
// A wave of set 0 is switched off: it moves no image.
void Set_Wave_Terms(const Phase_Control& ph, const Atom_Params& at, int32_t i, int32_t s, int32_t nw,
                    const V3& h, const std::array<float, 3>& len, std::vector<Wave_Terms>& waves) {
  for (int32_t w = 0; w < nw; ++w) {
    Wave_Terms& t = waves[static_cast<std::size_t>(w)];
    const int32_t set = at.Dep[static_cast<std::size_t>(w)];
    const V3 k = Wave_Vector(ph, at.Dvek[static_cast<std::size_t>(w)]);
    const auto m = Wave_Matrix(ph, set, s);
    for (std::size_t c = 0; c < 3; ++c) {
      t.H[c] = set == 0 ? 0.0
               : s == 0 ? static_cast<double>(h[c])
                        : static_cast<double>(h[0]) * m[0][c] + static_cast<double>(h[1]) * m[1][c] +
                              static_cast<double>(h[2]) * m[2][c];
      t.k[c] = k[c];
      t.R[c] = Atom_Value(i, 19 + 7 * w + static_cast<int32_t>(c)) / static_cast<double>(len[c]);
      t.I[c] = Atom_Value(i, 22 + 7 * w + static_cast<int32_t>(c)) / static_cast<double>(len[c]);
    }
    t.psi = Atom_Value(i, 25 + 7 * w) + static_cast<double>(Wave_Phase(ph, set, s));
  }
}

// The derivative sums of an atom (d) under one operator: its phase
// columns (de over the cells), its betas (g) and, for an object (species <
// 0), the object parameters after its waves (dfr, dfi); tau: the
// operator's form and displacement factor, tb its displacement factor,
// e_sum its sum over the cells.
void Add_Operator_Derivatives(const std::vector<int32_t>& phase_cols, const std::vector<Cplx>& de,
                              const Cplx& tau, const Cplx& e_sum, const std::array<double, 6>& g,
                              int32_t species, int32_t last_wave_col, const Column_Derivs& dfr,
                              const Column_Derivs& dfi, double tb, Derivative_Sums& d) {
  for (std::size_t p = 0; p < phase_cols.size(); ++p) {
    const std::size_t c = static_cast<std::size_t>(phase_cols[p] - 1);
    d.Plus[c] += tau * de[p];
    d.Minus[c] += tau * std::conj(de[p]);
  }
  for (std::size_t m = 0; m < 6; ++m) {
    const double mm = m >= 3 ? 2.0 : 1.0;
    d.Plus[12 + m] -= mm * g[m] * tau * e_sum;
    d.Minus[12 + m] -= mm * g[m] * tau * std::conj(e_sum);
  }
  if (species < 0)
    for (int32_t c = std::max(19, last_wave_col + 1); c <= 64; ++c) {
      const std::size_t cc = static_cast<std::size_t>(c - 1);
      const Cplx dtau = Cplx(dfr[cc], dfi[cc]) * tb;
      d.Plus[cc] += dtau * e_sum;
      d.Minus[cc] += dtau * std::conj(e_sum);
    }
}

// The phase angle of F = A + iB of the reflection, kept for the Fourier
// maps.
void Store_Phase_Angle(int32_t pattern, int32_t reflection, float A, float B) {
  const float q = A * A + B * B;
  float u = std::abs(q) >= 1.0e-5f ? B / std::sqrt(q) : 0.0f;
  u = std::clamp(u, -1.0f, 1.0f);
  const float phi0 = std::abs(q) >= 1.0e-5f ? std::asin(u) : 0.0f;
  float phi = A < 0.0f ? 3.1415927f - phi0 : phi0;
  if (phi < 0.0f) phi += 6.2831855f;
  Arr.FHASEN(reflection, pattern) = phi;
}

// The derivatives of |F|^2 (single: of |F+|^2) by the refined parameters
// of the natoms atoms from atom_offset, from the sums of each atom over the
// operators (sum_plus, sum_minus), their weights with and without the
// occupancy and their derivative sums in Work.
void Add_Modulated_Derivatives(int32_t pattern, int32_t natoms, int32_t atom_offset, float s2, bool single,
                               const Cplx& fplus, const Cplx& fminus, const std::vector<Cplx>& weight,
                               const std::vector<Cplx>& weight0, const std::vector<Cplx>& sum_plus,
                               const std::vector<Cplx>& sum_minus) {
  const auto contribution = [&](const Cplx& dplus, const Cplx& dminus) {
    return single ? 2.0 * (std::conj(fplus) * dplus).real()
                  : (std::conj(fplus) * dplus).real() + (std::conj(fminus) * dminus).real();
  };
  for (int32_t j = 1; j <= natoms; ++j) {
    const std::size_t jj = static_cast<std::size_t>(j - 1);
    const int32_t i = atom_offset + j;
    const Atom_Params& at = Atom(i);
    const Derivative_Sums& d = Work[jj];
    const int32_t last_wave_col = 18 + 7 * std::clamp(at.Nki, 0, Max_Waves);
    const bool betas = at.N_t == 2 || at.N_t == 3 || at.N_t == 5;
    const bool object = Atom_Species(i, 1, pattern) < 0;
    for (int32_t col = 1; col <= 64; ++col) {
      const int32_t k = at.Param_No[static_cast<std::size_t>(col - 1)];
      if (k == 0 || (col >= 6 && col <= 12)) continue;
      if (col >= 13 && col <= 18 && !betas) continue;
      if (col > last_wave_col && !object) continue;
      const std::size_t c = static_cast<std::size_t>(col - 1);
      double v = 0.0;
      if (col == 4)
        v = contribution(-static_cast<double>(s2) * weight[jj] * sum_plus[jj],
                         -static_cast<double>(s2) * weight[jj] * sum_minus[jj]);
      else if (col == 5)
        v = contribution(weight0[jj] * sum_plus[jj], weight0[jj] * sum_minus[jj]);
      else
        v = contribution(weight[jj] * d.Plus[c], weight[jj] * d.Minus[c]);
      Deriv(k) += at.Code[c] * static_cast<float>(v);
    }
  }
}

}  // namespace

void Calc_StrFac_Modulated(int32_t pattern, int32_t reflection, int32_t phase, int32_t nsym, int32_t nat,
                           int32_t atom_offset, int32_t icent, const V3& h, float s2, float& f2) {
  const Phase_Control& ph = Phase(phase);
  const Phase_Pattern& pp = Phase_Pat(phase, pattern);
  // No atom is summed for a satellite of a vector without a wave (of moments only).
  const int32_t natoms = Nuclear_Satellites(phase, Arr.IHKL(reflection, pattern)) ? std::max(nat, 0) : 0;
  const int32_t jtyp = std::abs(pp.Jtyp);
  const bool centric = icent == 2;
  const bool deriv = Pcr.NREFPAR != 0 && std::abs(Pcr.ICRYG) < 2 && natoms > 0;
  const std::array<int32_t, 3> L = Commensurate_Cell(phase);
  const double ncell = static_cast<double>(L[0]) * L[1] * L[2];
  const std::array<float, 3> len = ph.Cell.Cell_Lengths;

  Reduce_Magnetic_Phases(std::max(nat, 0), atom_offset);

  // Operator tables: h R_s and h . t_s, the identity first.
  const int32_t nops = std::max(nsym, 1);
  std::vector<std::array<double, 3>> hr;
  std::vector<double> ht;
  Operator_Tables(ph, h, nops, hr, ht);
  Work.assign(static_cast<std::size_t>(natoms), Derivative_Sums{});
  std::vector<Cplx> sum_plus(static_cast<std::size_t>(natoms)), sum_minus(static_cast<std::size_t>(natoms));
  std::vector<Cplx> weight(static_cast<std::size_t>(natoms)), weight0(static_cast<std::size_t>(natoms));
  Column_Derivs dfr{}, dfi{};
  Cplx fplus{0.0, 0.0}, fminus{0.0, 0.0};
  // Per-atom scratch, sized once per call and reused.
  std::vector<Wave_Terms> waves;
  std::vector<int32_t> phase_cols;
  std::vector<Cplx> de;
  std::vector<double> dphi, dphi2;
  waves.reserve(Max_Waves);
  phase_cols.reserve(3 + 7 * Max_Waves);
  de.reserve(3 + 7 * Max_Waves);
  dphi.reserve(3 + 7 * Max_Waves);
  dphi2.reserve(3 + 7 * Max_Waves);
  for (int32_t j = 1; j <= natoms; ++j) {
    const std::size_t jj = static_cast<std::size_t>(j - 1);
    const int32_t i = atom_offset + j;
    const Atom_Params& at = Atom(i);
    const auto& par = at.Value;
    const int32_t species = Atom_Species(i, 1, pattern);
    float f = 1.0f, fpp = 0.0f;
    Species_Form_Factor(pattern, species, jtyp, s2, f, fpp);
    const double tiso = std::exp(-static_cast<double>(par[3]) * s2);
    const int32_t nw = std::clamp(at.Nki, 0, Max_Waves);
    const int32_t last_wave_col = 18 + 7 * nw;
    Derivative_Sums& d = Work[jj];
    waves.assign(static_cast<std::size_t>(nw), Wave_Terms{});
    // Columns whose derivative is a phase derivative: x, y, z and the waves.
    phase_cols.assign({1, 2, 3});
    for (int32_t c = 19; c <= last_wave_col; ++c) phase_cols.push_back(c);
    de.resize(phase_cols.size());
    dphi.resize(phase_cols.size());
    dphi2.resize(phase_cols.size());
    for (int32_t s = 0; s < nops; ++s) {
      const auto& hs = hr[static_cast<std::size_t>(s)];
      const double phis = Two_Pi * (hs[0] * par[0] + hs[1] * par[1] + hs[2] * par[2] +
                                    ht[static_cast<std::size_t>(s)]);
      float fr = 1.0f, fi = 0.0f;
      if (species < 0)
        Object_Term(pattern, phase, species, i, s2,
                    {static_cast<float>(hs[0]), static_cast<float>(hs[1]), static_cast<float>(hs[2])}, fr, fi,
                    deriv ? &dfr : nullptr, deriv ? &dfi : nullptr);
      const std::array<double, 6> g = {hs[0] * hs[0], hs[1] * hs[1], hs[2] * hs[2],
                                       hs[0] * hs[1], hs[0] * hs[2], hs[1] * hs[2]};
      const double beta = par[12] * g[0] + par[13] * g[1] + par[14] * g[2] +
                          2.0 * (par[15] * g[3] + par[16] * g[4] + par[17] * g[5]);
      const double tb = std::exp(-beta);
      const Cplx tau = Cplx(fr, fi) * tb;
      Set_Wave_Terms(ph, at, i, s, nw, h, len, waves);
      Cplx e_sum{0.0, 0.0};
      std::fill(de.begin(), de.end(), Cplx{0.0, 0.0});
      const double norm = centric ? 1.0 / (2.0 * ncell) : 1.0 / ncell;
      for (int32_t n1 = 0; n1 < L[0]; ++n1)
        for (int32_t n2 = 0; n2 < L[1]; ++n2)
          for (int32_t n3 = 0; n3 < L[2]; ++n3) {
            const double hn = Two_Pi * (static_cast<double>(h[0]) * n1 + static_cast<double>(h[1]) * n2 +
                                        static_cast<double>(h[2]) * n3);
            double u = 0.0, u2 = 0.0;
            for (std::size_t m = 0; m < 3; ++m) {
              dphi[m] = Two_Pi * hs[m];
              dphi2[m] = -Two_Pi * hs[m];
            }
            for (int32_t w = 0; w < nw; ++w) {
              const Wave_Terms& t = waves[static_cast<std::size_t>(w)];
              const double theta = t.k[0] * n1 + t.k[1] * n2 + t.k[2] * n3;
              const double chi = Two_Pi * (t.psi + theta);
              const double cc = std::cos(chi), sc = std::sin(chi);
              const std::size_t b = 3 + 7 * static_cast<std::size_t>(w);
              double dpsi = 0.0;
              for (std::size_t c = 0; c < 3; ++c) {
                u += Two_Pi * t.H[c] * (t.R[c] * cc + t.I[c] * sc);
                dphi[b + c] = Two_Pi * t.H[c] * cc / len[c];
                dphi[b + 3 + c] = Two_Pi * t.H[c] * sc / len[c];
                dpsi += t.H[c] * (t.I[c] * cc - t.R[c] * sc);
              }
              dphi[b + 6] = Two_Pi * Two_Pi * dpsi;
              if (!centric) continue;
              const double chi2 = Two_Pi * (t.psi - (t.k[0] + t.k[1] + t.k[2]) + theta);
              const double c2 = std::cos(chi2), s2c = std::sin(chi2);
              double dpsi2 = 0.0;
              for (std::size_t c = 0; c < 3; ++c) {
                u2 -= Two_Pi * t.H[c] * (t.R[c] * c2 + t.I[c] * s2c);
                dphi2[b + c] = -Two_Pi * t.H[c] * c2 / len[c];
                dphi2[b + 3 + c] = -Two_Pi * t.H[c] * s2c / len[c];
                dpsi2 -= t.H[c] * (t.I[c] * c2 - t.R[c] * s2c);
              }
              dphi2[b + 6] = Two_Pi * Two_Pi * dpsi2;
            }
            const Cplx e = std::polar(norm, phis + hn + u);
            e_sum += e;
            if (centric) {
              const Cplx e2 = std::polar(norm, hn - phis + u2);
              e_sum += e2;
              if (deriv)
                for (std::size_t p = 0; p < phase_cols.size(); ++p)
                  de[p] += Cplx(0.0, 1.0) * (dphi[p] * e + dphi2[p] * e2);
            } else if (deriv) {
              for (std::size_t p = 0; p < phase_cols.size(); ++p) de[p] += Cplx(0.0, dphi[p]) * e;
            }
          }
      sum_plus[jj] += tau * e_sum;
      sum_minus[jj] += tau * std::conj(e_sum);
      if (!deriv) continue;
      Add_Operator_Derivatives(phase_cols, de, tau, e_sum, g, species, last_wave_col, dfr, dfi, tb, d);
    }
    weight0[jj] = Cplx(f, fpp) * tiso;
    weight[jj] = static_cast<double>(par[4]) * weight0[jj];
    fplus += weight[jj] * sum_plus[jj];
    fminus += weight[jj] * sum_minus[jj];
  }

  if (pp.Irf == 3 || pp.Irf == -4) {
    const double a0 = Arr.ASFA(reflection, pattern), b0 = Arr.BSFA(reflection, pattern);
    fplus += Cplx(a0, b0);
    fminus += Cplx(a0, -b0);
  } else {
    Arr.ASFA(reflection, pattern) = static_cast<float>(fplus.real());
    Arr.BSFA(reflection, pattern) = static_cast<float>(fplus.imag());
  }
  const float A = static_cast<float>(fplus.real()), B = static_cast<float>(fplus.imag());
  if (Pcr_Pat(pattern).JFOU != 0) Store_Phase_Angle(pattern, reflection, A, B);
  const bool single = std::abs(pp.Irf) == 4 && std::abs(pp.iPow) < 2;
  f2 = static_cast<float>(single ? std::norm(fplus) : 0.5 * (std::norm(fplus) + std::norm(fminus)));
  if (!deriv) return;

  Add_Modulated_Derivatives(pattern, natoms, atom_offset, s2, single, fplus, fminus, weight, weight0,
                            sum_plus, sum_minus);
}

}  // namespace qd::structure_factors
