#include "nanopair/fit/model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "nanopair/job/job_file.hpp"
#include "nanopair/pdf/envelope.hpp"
#include "nanopair/pdf/pair_sum.hpp"
#include "vdl/symmetry/operators.hpp"

namespace nanopair::fit {

namespace {

std::size_t U(int32_t i) { return static_cast<std::size_t>(i); }

constexpr float Four_Pi = 12.566371f;

// The derivatives of one phase on one pattern accumulated per pair, before
// the phase's normalisation: d(sum of w g)/d(parameter), each pair's share
// formed in float and added in double in pair order, as the pair sum adds
// its peaks, and rounded once.
struct Pair_Derivatives {
  std::vector<double> qbroad, delta1, delta2, sharpf;
  std::vector<std::vector<double>> atom;    // per column of an atom parameter, empty when unused
  std::array<std::vector<double>, 6> cell;  // a, b, c, alpha, beta, gamma
};

constexpr float Degree = 0.017453292f;

using Mat3 = vdl::symmetry::Mat3R;

// d(ln sigma')/d(cell parameter) of an anisotropic pair through its
// variance alone, u2 = z.U z / d^2 with z = N GD delta: the metric GD, the
// reciprocal lengths N (dGR = -GR dGD GR) and the distance move with the
// cell (lengths per table unit, times the box multiple; angles in degrees).
void Anisotropic_Cell_Widths(const job::PDF_Phase& ph, const pdf::Peak_Detail& k, std::array<float, 6>& out) {
  out = {};
  const float d = k.d, u2 = k.sigma2;
  if (!(d > 0.0f) || !(u2 > 0.0f)) return;
  const auto& ai = ph.Atoms.Atoms[U(k.asym)];
  const auto& ag = ph.Generated_Atoms.Atoms[U(k.generated)];
  const Mat3 u{{{ai.U[0] + ag.U[0], ai.U[3] + ag.U[3], ai.U[4] + ag.U[4]},
                {ai.U[3] + ag.U[3], ai.U[1] + ag.U[1], ai.U[5] + ag.U[5]},
                {ai.U[4] + ag.U[4], ai.U[5] + ag.U[5], ai.U[2] + ag.U[2]}}};
  const Mat3& gd = ph.Cell.GD;
  const Mat3& gr = ph.Cell.GR;
  const auto& len = ph.Cell.Cell_Lengths;
  const auto& rl = ph.Cell.Rec_Lengths;
  std::array<float, 3> cs{}, sn{}, y{}, z{};
  for (std::size_t m = 0; m < 3; ++m) {
    cs[m] = std::cos(ph.Cell.Cell_Angles[m] * Degree);
    sn[m] = std::sin(ph.Cell.Cell_Angles[m] * Degree);
  }
  for (std::size_t a = 0; a < 3; ++a) {
    for (std::size_t b = 0; b < 3; ++b) y[a] += gd[a][b] * k.delta[b];
    z[a] = rl[a] * y[a];
  }
  std::array<float, 3> uz{};
  for (std::size_t a = 0; a < 3; ++a)
    for (std::size_t b = 0; b < 3; ++b) uz[a] += u[a][b] * z[b];
  for (std::size_t m = 0; m < 6; ++m) {
    // dGD of the parameter.
    Mat3 dg{};
    if (m < 3) {
      const std::size_t p = (m + 1) % 3, q = (m + 2) % 3;
      dg[m][m] = 2.0f * len[m];
      // GD(m, p) = l_m l_p cos(angle opposite q)
      dg[m][p] = dg[p][m] = len[p] * cs[q];
      dg[m][q] = dg[q][m] = len[q] * cs[p];
      const float f = static_cast<float>(ph.Cell_Multiples[m]);
      for (auto& row : dg)
        for (float& e : row) e *= f;
    } else {
      const std::size_t a = m - 3, p = (a + 1) % 3, q = (a + 2) % 3;
      dg[p][q] = dg[q][p] = -len[p] * len[q] * sn[a] * Degree;
    }
    Mat3 t{}, dgr{};
    for (std::size_t a = 0; a < 3; ++a)
      for (std::size_t b = 0; b < 3; ++b)
        for (std::size_t c = 0; c < 3; ++c) t[a][b] += dg[a][c] * gr[c][b];
    for (std::size_t a = 0; a < 3; ++a)
      for (std::size_t b = 0; b < 3; ++b)
        for (std::size_t c = 0; c < 3; ++c) dgr[a][b] -= gr[a][c] * t[c][b];
    float d2 = 0.0f, zu = 0.0f;
    for (std::size_t a = 0; a < 3; ++a) {
      float dy = 0.0f;
      for (std::size_t b = 0; b < 3; ++b) dy += dg[a][b] * k.delta[b];
      d2 += dy * k.delta[a];
      const float drl = rl[a] > 0.0f ? 0.5f * dgr[a][a] / rl[a] : 0.0f;
      zu += uz[a] * (drl * y[a] + rl[a] * dy);
    }
    // du2 = 2 z.U dz / d^2 - u2 d(d^2) / d^2
    const float du2 = (2.0f * zu - u2 * d2) / (d * d);
    out[m] = 0.5f * du2 / u2;
  }
}

// One atom parameter's share of a peak: d(w g)/d(parameter) on the window
// is g times by_weight, plus (x - d)/sigma'^2 g times by_distance, plus
// ((x - d)^2/sigma'^2 - 1) g times by_width (d ln sigma').
struct Atom_Term {
  int32_t column = 0;
  float by_weight = 0.0f, by_distance = 0.0f, by_width = 0.0f;
};

// The shares of a peak between asymmetric atom i and generated atom g (of
// parent p by operator R): a coordinate of i moves the pair's difference
// by -e_m, one of p by R e_m (both in the box's fractions); the distance
// moves the centre and, through the width factor, the exponent sharpening
// and the anisotropic variance, the width. Occupancies scale the weight;
// Biso (isotropic pairs) and U (anisotropic pairs, U of g = R U(p) R^T)
// scale the static variance.
void Atom_Terms(const job::PDF_Phase& ph, const pdf::Pair_Kinds& kinds, float qbroad,
                const pdf::Peak_Detail& k, int32_t np, std::vector<Atom_Term>& terms) {
  terms.clear();
  const auto& ai = ph.Atoms.Atoms[U(k.asym)];
  const int32_t parent = ph.Generated_Parent[U(k.generated)];
  const auto& ap = ph.Atoms.Atoms[U(parent)];
  const auto& ag = ph.Generated_Atoms.Atoms[U(k.generated)];
  const int32_t op = std::max(ph.Generating_Operator[U(k.generated)], 1);
  const Mat3 r = vdl::symmetry::Real_Rotation(ph.Group.Operators[U(op - 1)].Rotation);
  const Mat3& gd = ph.Cell.GD;
  const float d = k.d, u2 = k.sigma2;
  if (!(d > 0.0f) || !(u2 > 0.0f) || !(k.width_factor > 0.0f)) return;
  const float fp = 2.0f * qbroad * qbroad * d + ph.Delta1 / (d * d) + 2.0f * ph.Delta2 / (d * d * d);
  float dln = 0.5f * fp / k.width_factor;
  if (k.sharpened && ph.Sharp_Model == "EXPONENT" && k.s != 0.0f) dln += ph.Sharpf * k.tau / k.s;
  std::array<float, 3> gdd{}, ad{}, v{};
  for (std::size_t a = 0; a < 3; ++a)
    for (std::size_t b = 0; b < 3; ++b) gdd[a] += gd[a][b] * k.delta[b];
  if (!k.isotropic) {
    // A = GD N U N GD with U the pair's summed tensor; v = N GD n.
    const auto& ui = ai.U;
    const auto& ug = ag.U;
    const Mat3 u{{{ui[0] + ug[0], ui[3] + ug[3], ui[4] + ug[4]},
                  {ui[3] + ug[3], ui[1] + ug[1], ui[5] + ug[5]},
                  {ui[4] + ug[4], ui[5] + ug[5], ui[2] + ug[2]}}};
    const auto& rl = ph.Cell.Rec_Lengths;
    std::array<float, 3> ngd{};
    for (std::size_t a = 0; a < 3; ++a) ngd[a] = rl[a] * gdd[a];
    for (std::size_t a = 0; a < 3; ++a) {
      float t = 0.0f;
      for (std::size_t b = 0; b < 3; ++b) t += u[a][b] * ngd[b];
      t *= rl[a];
      for (std::size_t b = 0; b < 3; ++b) ad[b] += gd[b][a] * t;
      v[a] = ngd[a] / d;
    }
  }
  const auto add = [&](int32_t code, float mu, float by_weight, float by_distance, float by_width) {
    if (code >= 1 && code <= np) terms.push_back({code - 1, mu * by_weight, mu * by_distance, mu * by_width});
  };
  const float w = k.w;
  for (std::size_t m = 0; m < 3; ++m) {
    for (int side = 0; side < 2; ++side) {
      const auto& a = side == 0 ? ai : ap;
      if (a.Coords_Code[m] < 1) continue;
      std::array<float, 3> step{};
      for (std::size_t q = 0; q < 3; ++q) {
        const float e = side == 0 ? (q == m ? -1.0f : 0.0f) : r[q][m];
        step[q] = e / static_cast<float>(ph.Cell_Multiples[q]);
      }
      float dd = 0.0f, da = 0.0f;
      for (std::size_t q = 0; q < 3; ++q) {
        dd += gdd[q] * step[q];
        da += ad[q] * step[q];
      }
      dd /= d;
      const float du2 = k.isotropic ? 0.0f : 2.0f * da / (d * d) - 2.0f * u2 * dd / d;
      add(a.Coords_Code[m], a.Coords_Multiplier[m], 0.0f, w * dd, w * (dln * dd + 0.5f * du2 / u2));
    }
  }
  const float multip = static_cast<float>(ph.Group.General_Multiplicity);
  const float amp = kinds.Kind_Amp[U(kinds.Kind(parent, k.asym))];
  add(ai.Occ_Code, ai.Occ_Multiplier, multip * ag.Occ * amp, 0.0f, 0.0f);
  if (ap.Multiplicity > 0)
    add(ap.Occ_Code, ap.Occ_Multiplier, ai.Occ * multip * amp * multip / static_cast<float>(ap.Multiplicity),
        0.0f, 0.0f);
  if (k.isotropic) {
    const float by = w * 0.5f * 0.012665148f / u2;
    add(ai.Biso_Code, ai.Biso_Multiplier, 0.0f, 0.0f, by);
    add(ap.Biso_Code, ap.Biso_Multiplier, 0.0f, 0.0f, by);
    return;
  }
  std::array<float, 3> vr{};  // R^T v
  for (std::size_t a = 0; a < 3; ++a)
    for (std::size_t b = 0; b < 3; ++b) vr[a] += r[b][a] * v[b];
  static constexpr std::array<std::array<std::size_t, 2>, 6> pair_of{
      {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}}};
  for (std::size_t m = 0; m < 6; ++m) {
    const auto [a, b] = pair_of[m];
    const float fi = (a == b ? 1.0f : 2.0f) * v[a] * v[b], fg = (a == b ? 1.0f : 2.0f) * vr[a] * vr[b];
    add(ai.U_Code[m], ai.U_Multiplier[m], 0.0f, 0.0f, w * 0.5f * fi / u2);
    add(ap.U_Code[m], ap.U_Multiplier[m], 0.0f, 0.0f, w * 0.5f * fg / u2);
  }
}

void Filter_Column(vdl::least_squares::Matrix<float>& jac, int32_t col, int32_t row0, int32_t n,
                   const job::PDF_Pattern& pat) {
  std::vector<float> v(U(n));
  for (int32_t k = 0; k < n; ++k) v[U(k)] = jac(row0 + k, col);
  pdf::Apply_Termination(v, pat.Qmax, pat.Step);
  for (int32_t k = 0; k < n; ++k) jac(row0 + k, col) = v[U(k)];
}

}  // namespace

float Site_Count(const job::PDF_Phase& phase) {
  float count = 0.0f;
  for (const auto& a : phase.Atoms.Atoms)
    count += static_cast<float>(phase.Group.General_Multiplicity) * a.Occ;
  return count;
}

bool Follows_Occupancies(const job::PDF_Phase& phase) {
  if (phase.Formula_Given) return false;
  return std::any_of(phase.Atoms.Atoms.begin(), phase.Atoms.Atoms.end(),
                     [](const vdl::atoms::Atom& a) { return a.Occ_Code > 0; });
}

int32_t Pattern_Index(int32_t pattern, int32_t entry) { return Pattern_Entries * pattern + entry; }

int32_t Phase_Index(const job::Job_State& job, int32_t phase, int32_t entry) {
  return Pattern_Entries * job.Pattern_Count + Phase_Entries * phase + entry;
}

std::vector<int32_t> Row_Offsets(const job::Job_State& job) {
  std::vector<int32_t> off(job.Patterns.size() + 1, 0);
  for (std::size_t p = 0; p < job.Patterns.size(); ++p) off[p + 1] = off[p] + job.Patterns[p].Npts;
  return off;
}

namespace {

// Code (0-based column, -1 when not refined) of an entry.
int32_t Refined_Column(const Model& model, bool with_jac, int32_t index) {
  if (!with_jac || U(index) >= model.table->NonAtomic_Params.size()) return -1;
  const int32_t c = model.table->NonAtomic_Params[U(index)].Par_Code;
  return c >= 1 && c <= model.np ? c - 1 : -1;
}

// What one evaluation of the model carries across phases and patterns.
struct Sum_State {
  const Model* model = nullptr;
  vdl::least_squares::Matrix<float>* jac = nullptr;
  bool basic = false, with_jac = false;
  std::vector<int32_t> off;
  float rmin_all = 0.0f, rmax_all = 0.0f;
  // Damping envelope per pattern; per pattern and phase P E and P (kept for
  // the fraction and size columns).
  std::vector<std::vector<float>> damp;
  std::vector<std::vector<std::vector<float>>> pe;
  // Per pattern the sum of the phases before the scale (its column).
  std::vector<std::vector<float>> unscaled;
  int32_t peaks = 0;
};

// One phase's lattice, sharpening and refined columns, the same on every
// pattern.
struct Phase_Setup {
  std::vector<std::array<int32_t, 3>> translations;
  float dcell = 0.0f, centres = 0.0f;
  const std::vector<char>* mask = nullptr;
  bool exponent = false;
  int32_t c_d1 = -1, c_d2 = -1, c_sf = -1, c_size = -1;
  std::array<int32_t, 6> c_cell{};
  bool any_cell = false;
  std::array<float, 3> cs{}, sn{};
  std::array<float, 6> dlnv{};  // d(ln V)/d(parameter)
};

// Clears the calculated patterns and forms the range of every pattern and
// their damping envelopes.
void Start_Patterns(job::Job_State& job, Sum_State& s) {
  const int32_t npatt = static_cast<int32_t>(job.Patterns.size());
  const int32_t nphase = static_cast<int32_t>(job.Phases.size());
  for (int32_t p = 0; p < npatt; ++p) {
    job::PDF_Pattern& pat = job.Patterns[U(p)];
    pat.Ycalc.assign(U(pat.Npts), 0.0f);
    s.rmin_all = p == 0 ? pat.Rmin : std::min(s.rmin_all, pat.Rmin);
    s.rmax_all = p == 0 ? pat.Rmax : std::max(s.rmax_all, pat.Rmax);
  }
  s.damp.assign(U(npatt), {});
  for (int32_t p = 0; p < npatt; ++p) {
    const job::PDF_Pattern& pat = job.Patterns[U(p)];
    s.damp[U(p)].assign(U(pat.Npts), 1.0f);
    if (pat.Qdamp > 0.0f)
      for (int32_t k = 0; k < pat.Npts; ++k) {
        const float q = pat.Qdamp * pat.X[U(k)];
        s.damp[U(p)][U(k)] = std::exp(-(q * q) / 2.0f);
      }
  }
  s.pe.assign(U(npatt), std::vector<std::vector<float>>(U(nphase)));
  s.unscaled.assign(U(npatt), {});
  for (int32_t p = 0; p < npatt; ++p) s.unscaled[U(p)].assign(U(job.Patterns[U(p)].Npts), 0.0f);
}

// The refined columns of a phase and the terms of its cell they need.
void Phase_Columns(const Sum_State& s, const job::Job_State& job, int32_t f, Phase_Setup& t) {
  const job::PDF_Phase& ph = job.Phases[U(f)];
  const auto column = [&](int32_t index) { return Refined_Column(*s.model, s.with_jac, index); };
  t.c_d1 = column(Phase_Index(job, f, E_Delta1));
  t.c_d2 = column(Phase_Index(job, f, E_Delta2));
  t.c_sf = s.basic ? -1 : column(Phase_Index(job, f, E_Sharpf));
  t.c_size = s.basic ? -1 : column(Phase_Index(job, f, E_Size));
  for (int32_t m = 0; m < 6; ++m) {
    t.c_cell[U(m)] = column(Phase_Index(job, f, E_Cell_A + m));
    t.any_cell = t.any_cell || t.c_cell[U(m)] >= 0;
  }
  const auto& len = ph.Cell.Cell_Lengths;
  for (std::size_t m = 0; m < 3; ++m) {
    t.cs[m] = std::cos(ph.Cell.Cell_Angles[m] * Degree);
    t.sn[m] = std::sin(ph.Cell.Cell_Angles[m] * Degree);
  }
  // d(ln V)/d(parameter): unit-cell lengths and angles in degrees.
  const float abc_v = len[0] * len[1] * len[2] / ph.Cell.Direct_Volume;
  for (std::size_t m = 0; m < 3; ++m) {
    t.dlnv[m] = static_cast<float>(ph.Cell_Multiples[m]) / len[m];
    t.dlnv[m + 3] = abc_v * abc_v * t.sn[m] * (t.cs[m] - t.cs[(m + 1) % 3] * t.cs[(m + 2) % 3]) * Degree;
  }
}

// The per-pair derivative arrays a phase needs on a pattern of n points;
// any_atom tells whether an atom parameter of the phase is refined.
Pair_Derivatives Start_Derivatives(const Model& model, bool with_jac, const job::PDF_Phase& ph, int32_t n,
                                   bool any_cell, bool& any_atom) {
  Pair_Derivatives der;
  for (auto* v : {&der.qbroad, &der.delta1, &der.delta2, &der.sharpf}) v->assign(U(n), 0.0);
  for (auto& v : der.cell) v.assign(any_cell && with_jac ? U(n) : 0, 0.0);
  any_atom = false;
  if (with_jac) {
    der.atom.assign(U(model.np), {});
    const auto use = [&](int32_t c) {
      if (c < 1 || c > model.np) return;
      der.atom[U(c - 1)].assign(U(n), 0.0);
      any_atom = true;
    };
    for (const auto& a : ph.Atoms.Atoms) {
      for (const int32_t c : a.Coords_Code) use(c);
      for (const int32_t c : a.U_Code) use(c);
      use(a.Occ_Code);
      use(a.Biso_Code);
    }
  }
  return der;
}

// A phase's part of one pattern's rows of the Jacobian: its profile
// parameters, cell, atoms and size, normalised as the phase's G(r).
struct Phase_Pattern_Rows {
  int32_t p = 0, f = 0, c_qb = -1;
  float centres = 0.0f;  // the pair sum's normaliser on this pattern
  const std::vector<float>* env = nullptr;
  const std::vector<float>* denv = nullptr;
  const std::vector<float>* sum = nullptr;
  const Pair_Derivatives* der = nullptr;
  bool any_atom = false;
};

void Add_Phase_Columns(Sum_State& s, const job::Job_State& job, const Phase_Setup& t,
                       const Phase_Pattern_Rows& rows) {
  const Model& model = *s.model;
  const int32_t p = rows.p, f = rows.f;
  const job::PDF_Pattern& pat = job.Patterns[U(p)];
  const job::PDF_Phase& ph = job.Phases[U(f)];
  const int32_t n = pat.Npts;
  const std::vector<float>& env = *rows.env;
  const std::vector<float>& denv = *rows.denv;
  const std::vector<float>& sum = *rows.sum;
  const std::vector<float>& damp = s.damp[U(p)];
  const Pair_Derivatives& der = *rows.der;
  const bool any_atom = rows.any_atom;
  const float centres = rows.centres;
  vdl::least_squares::Matrix<float>* jac = s.jac;
  const auto mult = [&](int32_t index) { return model.table->NonAtomic_Params[U(index)].Par_Mult; };
  const int32_t r0 = s.off[U(p)];
  const auto add_column = [&](int32_t col, float mu, const std::vector<double>& d) {
    for (int32_t k = 0; k < n; ++k) {
      const float x = pat.X[U(k)];
      if (!(x > 0.0f)) continue;
      const float phi = pat.Scale * ph.Concentration * damp[U(k)] * env[U(k)] / (centres * x);
      (*jac)(r0 + k, col) += mu * phi * static_cast<float>(d[U(k)]);
    }
  };
  const auto add = [&](int32_t col, int32_t index, const std::vector<double>& d) {
    if (col >= 0) add_column(col, mult(index), d);
  };
  add(rows.c_qb, Pattern_Index(p, E_Qbroad), der.qbroad);
  add(t.c_d1, Phase_Index(job, f, E_Delta1), der.delta1);
  add(t.c_d2, Phase_Index(job, f, E_Delta2), der.delta2);
  add(t.c_sf, Phase_Index(job, f, E_Sharpf), der.sharpf);
  for (int32_t m = 0; m < 6; ++m) {
    if (t.c_cell[U(m)] < 0) continue;
    add(t.c_cell[U(m)], Phase_Index(job, f, E_Cell_A + m), der.cell[U(m)]);
    // The number density follows the volume unless DNS fixed it.
    if (ph.Mass_Density >= 0.0f) continue;
    const float mu = mult(Phase_Index(job, f, E_Cell_A + m));
    for (int32_t k = 0; k < n; ++k) {
      const float x = pat.X[U(k)];
      (*jac)(r0 + k, t.c_cell[U(m)]) += mu * pat.Scale * ph.Concentration * damp[U(k)] * env[U(k)] * Four_Pi *
                                        ph.Number_Density * x * t.dlnv[U(m)];
    }
  }
  for (int32_t c = 0; c < model.np && any_atom; ++c)
    if (!der.atom[U(c)].empty()) add_column(c, 1.0f, der.atom[U(c)]);
  // The number density follows the occupancies unless DNS fixed it.
  if (any_atom && ph.Mass_Density < 0.0f) {
    const float count = Site_Count(ph);
    for (const auto& a : ph.Atoms.Atoms) {
      if (a.Occ_Code < 1 || a.Occ_Code > model.np || !(count > 0.0f)) continue;
      const float drho = ph.Number_Density * a.Occ_Multiplier *
                         static_cast<float>(ph.Group.General_Multiplicity) / count;
      for (int32_t k = 0; k < n; ++k)
        (*jac)(r0 + k, a.Occ_Code - 1) -= pat.Scale * ph.Concentration * damp[U(k)] * env[U(k)] * Four_Pi *
                                          drho * pat.X[U(k)];
    }
  }
  // So does the mean scattering weight, in the pairs' amplitudes.
  if (any_atom && Follows_Occupancies(ph)) {
    const float mean = ph.Mean_Weight[U(p)];
    float total = 0.0f;
    for (const auto& a : ph.Atoms.Atoms) total += a.Occ;
    for (const auto& a : ph.Atoms.Atoms) {
      if (a.Occ_Code < 1 || a.Occ_Code > model.np || !(total > 0.0f) || !(std::fabs(mean) > 0.0f)) continue;
      const float dln = -2.0f * a.Occ_Multiplier *
                        (job::Get_Scattering_Weight(pat.Radiation, a.Chem_Symbol) - mean) / (mean * total);
      for (int32_t k = 0; k < n; ++k) {
        const float x = pat.X[U(k)];
        if (!(x > 0.0f)) continue;
        (*jac)(r0 + k, a.Occ_Code - 1) += pat.Scale * ph.Concentration * damp[U(k)] * env[U(k)] * dln *
                                          sum[U(k)] / (centres * x);
      }
    }
  }
  if (t.c_size >= 0 && !s.basic && ph.Diameter > 0.001f) {
    const float mu = mult(Phase_Index(job, f, E_Size));
    for (int32_t k = 0; k < n; ++k) {
      const float x = pat.X[U(k)];
      const float g = x > 0.0f ? sum[U(k)] / centres / x - Four_Pi * ph.Number_Density * x : 0.0f;
      (*jac)(r0 + k, t.c_size) += mu * pat.Scale * ph.Concentration * damp[U(k)] * denv[U(k)] * g;
    }
  }
}

// The normaliser of a phase's pair sum on a pattern: the sites of a cell,
// and, when the mean scattering weight has moved from the one the pairs'
// amplitudes were formed with, the square of their ratio.
float Pair_Normaliser(const Model& model, const job::PDF_Phase& ph, const Phase_Setup& t, int32_t p,
                      int32_t f) {
  const float formed = (*model.kinds)[U(p)][U(f)].Mean_Weight;
  const float now = U(p) < ph.Mean_Weight.size() ? ph.Mean_Weight[U(p)] : formed;
  if (now == formed || !(std::fabs(now) > 0.0f) || !(std::fabs(formed) > 0.0f)) return t.centres;
  const float ratio = now / formed;
  return t.centres * ratio * ratio;
}

// One phase's pairs on one pattern: its G(r) added to the pattern, and with
// the Jacobian its derivatives.
void Sum_Phase_On_Pattern(Sum_State& s, job::Job_State& job, const Phase_Setup& t, int32_t f, int32_t p) {
  const Model& model = *s.model;
  const bool basic = s.basic, with_jac = s.with_jac, exponent = t.exponent, any_cell = t.any_cell;
  const job::PDF_Phase& ph = job.Phases[U(f)];
  const auto& len = ph.Cell.Cell_Lengths;
  const auto& cs = t.cs;
  const auto& sn = t.sn;
  int32_t& peaks = s.peaks;
  job::PDF_Pattern& pat = job.Patterns[U(p)];
  const int32_t n = pat.Npts;
  if (n == 0 || !(pat.Step > 0.0f)) return;
  std::vector<float> env(U(n), 1.0f), denv(U(n), 0.0f);
  if (!basic && ph.Diameter > 0.001f)
    pdf::Calc_Size_Envelope(pat.X, ph.Diameter, ph.Size_Terms, env,
                            t.c_size >= 0 ? std::span<float>(denv) : std::span<float>());
  const int32_t c_qb = Refined_Column(model, with_jac, Pattern_Index(p, E_Qbroad));
  bool any_atom = false;
  Pair_Derivatives der = Start_Derivatives(model, with_jac, ph, n, any_cell, any_atom);
  // Pairs of one distance and width are one peak unless the derivatives
  // need each pair's direction or atoms.
  const bool merge = !with_jac || (!any_atom && !any_cell);
  // Run on the pool for a block of points at a time: it writes the
  // derivatives of the points from k.lo to k.hi alone.
  const std::function<void(const pdf::Peak_Detail&)> on_peak = [&](const pdf::Peak_Detail& k) {
    if (!with_jac) return;
    thread_local std::vector<Atom_Term> terms;
    // sigma' as the profile uses it (FWHM over 2.35482, Sratio included);
    // c0 is d(ln sigma'^2)/d(ln F) over F.
    const float sp = k.fwhm / 2.35482f, sp2 = sp * sp;
    const float c0 = k.width_factor > 0.0f ? 1.0f / k.width_factor : 0.0f;
    const float f_qb = c0 * pat.Qbroad * k.d * k.d;
    const float f_d1 = -0.5f * c0 / k.d, f_d2 = -0.5f * c0 / (k.d * k.d);
    float f_sf = 0.0f;
    if (k.sharpened && k.s != 0.0f) f_sf = exponent ? k.d * k.tau / k.s : 1.0f / k.s;
    terms.clear();
    if (any_atom) Atom_Terms(ph, (*model.kinds)[U(p)][U(f)], pat.Qbroad, k, model.np, terms);
    // The cell moves the distance: dd per parameter (isotropic pairs), and
    // with it the peak's centre and its width through F(d) and the
    // exponent sharpening.
    std::array<float, 6> dd{}, dlnu{};
    float dln_sp = 0.0f;
    if (any_cell) {
      const auto& v = k.delta;
      const float a = len[0], b = len[1], c = len[2];
      const std::array<float, 3> mult_of{static_cast<float>(ph.Cell_Multiples[0]),
                                         static_cast<float>(ph.Cell_Multiples[1]),
                                         static_cast<float>(ph.Cell_Multiples[2])};
      dd[0] = v[0] * (a * v[0] + b * cs[2] * v[1] + c * cs[1] * v[2]) / k.d * mult_of[0];
      dd[1] = v[1] * (b * v[1] + a * cs[2] * v[0] + c * cs[0] * v[2]) / k.d * mult_of[1];
      dd[2] = v[2] * (c * v[2] + a * cs[1] * v[0] + b * cs[0] * v[1]) / k.d * mult_of[2];
      dd[3] = -(b * c * sn[0] * v[1] * v[2]) / k.d * Degree;
      dd[4] = -(a * c * sn[1] * v[0] * v[2]) / k.d * Degree;
      dd[5] = -(a * b * sn[2] * v[0] * v[1]) / k.d * Degree;
      const float fp = 2.0f * pat.Qbroad * pat.Qbroad * k.d + ph.Delta1 / (k.d * k.d) +
                       2.0f * ph.Delta2 / (k.d * k.d * k.d);
      dln_sp = 0.5f * fp * c0;
      if (k.sharpened && exponent && k.s != 0.0f) dln_sp += ph.Sharpf * k.tau / k.s;
      if (!k.isotropic) Anisotropic_Cell_Widths(ph, k, dlnu);
    }
    for (int32_t j = k.lo; j <= k.hi; ++j) {
      const float x = pat.X[U(j)] - k.d;
      const float gw = k.w * pdf::Gaussian_Peak(x, k.fwhm) * (x * x / sp2 - 1.0f);
      if (any_cell) {
        const float gd = k.w * pdf::Gaussian_Peak(x, k.fwhm) * x / sp2 + gw * dln_sp;
        for (std::size_t m = 0; m < 6; ++m)
          der.cell[m][U(j)] += static_cast<double>(gd * dd[m] + gw * dlnu[m]);
      }
      der.qbroad[U(j)] += static_cast<double>(gw * f_qb);
      der.delta1[U(j)] += static_cast<double>(gw * f_d1);
      der.delta2[U(j)] += static_cast<double>(gw * f_d2);
      der.sharpf[U(j)] += static_cast<double>(gw * f_sf);
      if (!terms.empty()) {
        const float g = pdf::Gaussian_Peak(x, k.fwhm);
        const float by_r = g * x / sp2, by_width = g * (x * x / sp2 - 1.0f);
        for (const Atom_Term& e : terms)
          der.atom[U(e.column)][U(j)] += static_cast<double>(e.by_weight * g + e.by_distance * by_r +
                                                             e.by_width * by_width);
      }
    }
  };
  pdf::Pair_Sum_Input in;
  in.phase = &ph;
  in.kinds = &(*model.kinds)[U(p)][U(f)];
  in.x = pat.X;
  in.rmin = pat.Rmin;
  in.step = pat.Step;
  in.qbroad = pat.Qbroad;
  in.translations = &t.translations;
  const float margin = basic ? 0.5f : t.dcell;
  in.r_hi = pat.Rmax + margin;
  in.r_lo = std::max(pat.Rmin - margin, 0.1f);
  if (basic) {
    in.window = 2.12f;
    in.drop_outside = true;
  }
  in.sharp_mask = t.mask;
  in.on_peak = &on_peak;
  in.on_peak_by_blocks = true;
  std::vector<float> sum;
  int64_t formed = 0;
  if (merge && model.distinct) {
    pdf::Distinct_Pairs& d = (*model.distinct)[U(p)][U(f)];
    if (!d.Built) pdf::Collect_Distinct_Pairs(in, d);
    pdf::Sum_Distinct_Peaks(in, d, sum, &formed);
  } else {
    pdf::Sum_Pair_Peaks(in, {false, merge, &formed}, sum, nullptr);
  }
  peaks += static_cast<int32_t>(formed);
  std::vector<float>& pe_f = s.pe[U(p)][U(f)];
  pe_f.assign(U(n), 0.0f);
  const float centres = Pair_Normaliser(model, ph, t, p, f);
  for (int32_t k = 0; k < n; ++k) {
    const float x = pat.X[U(k)];
    const float g = x > 0.0f ? sum[U(k)] / centres / x - Four_Pi * ph.Number_Density * x : 0.0f;
    pe_f[U(k)] = g * env[U(k)];
    s.unscaled[U(p)][U(k)] += s.damp[U(p)][U(k)] * ph.Concentration * pe_f[U(k)];
    // Formed as the calculation of the phase forms its curve, so that a
    // model of one phase is that calculation bit for bit.
    pat.Ycalc[U(k)] += pat.Scale * ph.Concentration * s.damp[U(p)][U(k)] * g * env[U(k)];
  }
  if (!with_jac) return;
  Add_Phase_Columns(s, job, t, {p, f, c_qb, centres, &env, &denv, &sum, &der, any_atom});
}

// One phase on every pattern.
void Sum_Phase(Sum_State& s, job::Job_State& job, int32_t f) {
  const job::PDF_Phase& ph = job.Phases[U(f)];
  const std::size_t nG = ph.Generated_Atoms.Atoms.size();
  if (nG == 0 || ph.Atoms.Atoms.empty()) return;
  if (!(pdf::Translation_Candidates(ph.Cell, s.rmax_all) <= pdf::Max_Translation_Candidates)) return;
  Phase_Setup t;
  t.translations = pdf::Get_Lattice_Translations(ph.Cell, s.rmin_all, s.rmax_all, &t.dcell);
  const float cells = static_cast<float>(ph.Cell_Multiples[0] * ph.Cell_Multiples[1] * ph.Cell_Multiples[2]);
  t.centres = static_cast<float>(nG) / cells;
  bool any_sharp = false;
  for (const job::PDF_Phase& q : job.Phases) any_sharp = any_sharp || q.Sharp_On;
  const Model& model = *s.model;
  if (!s.basic && any_sharp && model.sharp_masks && U(f) < model.sharp_masks->size() &&
      !(*model.sharp_masks)[U(f)].empty())
    t.mask = &(*model.sharp_masks)[U(f)];
  t.exponent = ph.Sharp_Model == "EXPONENT";
  Phase_Columns(s, job, f, t);
  for (int32_t p = 0; p < static_cast<int32_t>(job.Patterns.size()); ++p)
    Sum_Phase_On_Pattern(s, job, t, f, p);
}

// Scales every pattern, adds the scale, damping and fraction columns, and
// applies the termination filter.
void Finish_Patterns(const Sum_State& s, job::Job_State& job) {
  const Model& model = *s.model;
  vdl::least_squares::Matrix<float>* jac = s.jac;
  const int32_t npatt = static_cast<int32_t>(job.Patterns.size());
  const int32_t nphase = static_cast<int32_t>(job.Phases.size());
  const auto column = [&](int32_t index) { return Refined_Column(model, s.with_jac, index); };
  const auto mult = [&](int32_t index) { return model.table->NonAtomic_Params[U(index)].Par_Mult; };
  const auto& damp = s.damp;
  const auto& pe = s.pe;
  for (int32_t p = 0; p < npatt; ++p) {
    job::PDF_Pattern& pat = job.Patterns[U(p)];
    const int32_t n = pat.Npts, r0 = s.off[U(p)];
    const std::vector<float>& unscaled = s.unscaled[U(p)];
    if (s.with_jac) {
      const int32_t c_sc = column(Pattern_Index(p, E_Scale));
      if (c_sc >= 0)
        for (int32_t k = 0; k < n; ++k)
          (*jac)(r0 + k, c_sc) += mult(Pattern_Index(p, E_Scale)) * unscaled[U(k)];
      const int32_t c_qd = column(Pattern_Index(p, E_Qdamp));
      if (c_qd >= 0)
        for (int32_t k = 0; k < n; ++k) {
          const float x = pat.X[U(k)];
          (*jac)(r0 + k, c_qd) -= mult(Pattern_Index(p, E_Qdamp)) * pat.Ycalc[U(k)] * pat.Qdamp * x * x;
        }
      // The last phase's fraction is one minus the others'.
      for (int32_t u = 0; u + 1 < nphase; ++u) {
        const int32_t c_x = column(Phase_Index(job, u, E_Xfract));
        const std::vector<float>& a = pe[U(p)][U(u)];
        const std::vector<float>& last = pe[U(p)][U(nphase - 1)];
        if (c_x < 0 || a.empty()) continue;
        for (int32_t k = 0; k < n; ++k)
          (*jac)(r0 + k, c_x) += mult(Phase_Index(job, u, E_Xfract)) * damp[U(p)][U(k)] * pat.Scale *
                                 (a[U(k)] - (last.empty() ? 0.0f : last[U(k)]));
      }
      if (pat.Termination)
        for (int32_t c = 0; c < model.np; ++c) Filter_Column(*jac, c, r0, n, pat);
    }
    if (pat.Termination) pdf::Apply_Termination(pat.Ycalc, pat.Qmax, pat.Step);
  }
}

// The model of every pattern; basic: without size envelope and sharpening,
// the pairs within 0.5 angstrom of the grid, windows of 2.12 FWHM that add
// nothing off the grid, and no peak count.
int32_t Sum_Model(const Model& model, vdl::least_squares::Matrix<float>* jac, bool basic) {
  job::Job_State& job = *model.job;
  Sum_State s;
  s.model = &model;
  s.jac = jac;
  s.basic = basic;
  s.with_jac = jac != nullptr && model.np > 0 && model.table != nullptr;
  s.off = Row_Offsets(job);
  Start_Patterns(job, s);
  for (int32_t f = 0; f < static_cast<int32_t>(job.Phases.size()); ++f) Sum_Phase(s, job, f);
  Finish_Patterns(s, job);
  return basic ? 0 : s.peaks;
}

}  // namespace

int32_t Compute_PDF_Model(const Model& model, vdl::least_squares::Matrix<float>* jac) {
  return Sum_Model(model, jac, false);
}

int32_t Compute_PDF_Model_Basic(const Model& model, vdl::least_squares::Matrix<float>* jac) {
  return Sum_Model(model, jac, true);
}

}  // namespace nanopair::fit
