/*
 * Builds the calculated G(r) curve by adding one Gaussian per atom pair to Ycalc on the pattern's
 * r grid. Update_PDF clears the curve, works out distances and widths from pair codes, atoms and
 * cell, and finishes with normalisation, scale, damping and termination. Calc_All_Gaussians adds
 * peaks from ready tables and neither clears nor normalises. Build_Box_Atoms and
 * Set_Pair_U_Tensors prepare atoms and displacement tensors, the latter in the component order
 * Update_PDF reads.
 */
#include "nanopair/pdf/kernel.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "nanopair/job/fatal.hpp"
#include "nanopair/pdf/envelope.hpp"
#include "nanopair/pdf/pair_sum.hpp"
#include "nanopair/pdf/transform.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/vectors.hpp"

namespace nanopair::pdf {

namespace {

// A negative index would become a huge one, so callers rule it out first, by max(n, 0) or a test
// below 1.
std::size_t U(int32_t i) { return static_cast<std::size_t>(i); }

float Seconds_Since(std::clock_t t0) {
  return static_cast<float>(std::clock() - t0) / static_cast<float>(CLOCKS_PER_SEC);
}

void Time_Line(const std::string& text, float seconds) {
  float factor = 1.0f;
  std::string unit;
  Get_Time_Unit(seconds, factor, unit);
  // 90 seconds are shown as 1.50 minutes.
  job::Screen(records::Formatted_Text("(a,f10.2,a)", {text, seconds * factor, vdl::Fit(unit, 8)}));
}

std::string Digits(int32_t v, std::size_t width) {
  std::string t = std::to_string(v);
  return t.size() < width ? std::string(width - t.size(), '0') + t : t;
}

}  // namespace

// Pattern and Phase must point to live objects, and X must hold at least Npts points running from
// Rmin in steps of Step, as the peak windows are computed from these and not searched in X.
void Update_PDF(Pdf_Kernel& kernel) {
  const std::clock_t t0 = std::clock();
  job::PDF_Pattern& pat = *kernel.Pattern;
  const job::PDF_Phase& ph = *kernel.Phase;
  const int32_t n = pat.Npts;
  pat.Ycalc.assign(U(std::max(n, 0)), 0.0f);
  const auto& cr = kernel.Cell.Cr_Orth_cel;
  const auto& a_atoms = kernel.Atoms_A.Atoms;
  const auto& b_atoms = kernel.Atoms_B.Atoms;
  for (std::size_t o = 0; o < kernel.Pair_Lists.size() && n > 0; ++o) {
    // A pair type without a weight adds nothing; one without a tensor gets zeros and is passed
    // over by the width test.
    const float w = o < kernel.Type_Weight.size() ? kernel.Type_Weight[o] : 0.0f;
    const std::array<float, 6> t = o < kernel.Type_U.size() ? kernel.Type_U[o] : std::array<float, 6>{};
    for (const uint64_t code : kernel.Pair_Lists[o]) {
      const Pair_Code_Fields f = Unpack_Pair_Code(code);
      // The indices in a code count from 1. A code that does not fit the present atoms or
      // translations is skipped; the translation is a position in the list, so codes and list must
      // come from the same ordering.
      if (f.First < 1 || U(f.First) > a_atoms.size() || f.Second < 1 || U(f.Second) > b_atoms.size() ||
          f.Translation < 1 || U(f.Translation) > kernel.Lattice_Translations.size())
        continue;
      const auto& xa = a_atoms[U(f.First - 1)].Coords;
      const auto& xb = b_atoms[U(f.Second - 1)].Coords;
      const auto& lt = kernel.Lattice_Translations[U(f.Translation - 1)];
      // The distance is worked out anew from the present coordinates and cell, so moved atoms take
      // effect without new pair lists.
      const std::array<float, 3> d{lt[0] + xa[0] - xb[0], lt[1] + xa[1] - xb[1], lt[2] + xa[2] - xb[2]};
      std::array<float, 3> v{};
      for (std::size_t a = 0; a < 3; ++a)
        for (std::size_t b = 0; b < 3; ++b) v[a] += cr[a][b] * d[b];
      const float r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      if (!(r > 0.0f)) continue;
      const std::array<float, 3> u{v[0] / r, v[1] / r, v[2] / r};
      // The displacement tensor projected on the bond direction, components in the order 11, 22,
      // 33, 12, 13, 23; each off-diagonal one stands for two equal terms. A diagonal tensor of
      // 0.01 gives 0.01 in each direction.
      const float proj = u[0] * u[0] * t[0] + u[1] * u[1] * t[1] + u[2] * u[2] * t[2] +
                         2.0f * (u[0] * u[1] * t[3] + u[0] * u[2] * t[4] + u[1] * u[2] * t[5]);
      const float s2 = proj * (1.0f - ph.Delta1 / r - ph.Delta2 / (r * r) + pat.Qbroad * pat.Qbroad * r * r);
      if (!(s2 > 0.0f)) continue;  // no width: nothing to spread
      // Turns the standard deviation into the full width at half height that Gaussian_Peak
      // expects; Sratio acts on the pairs up to Rcut alone.
      const float fw = 2.35482f * std::sqrt(s2) * (r <= ph.Rcut ? ph.Sratio : 1.0f);
      if (!(fw > 0.0f)) continue;
      // Grid points are numbered from 1 at Rmin. With Rmin = 1, Step = 0.01, r = 2 and fw = 0.1
      // the window runs from 80 to 122. At its ends the peak has fallen to about 4e-6 of its
      // height. The 64-bit indices are cut to the grid afterwards, and a peak wholly outside gives
      // an empty loop.
      int64_t k1 = std::llround((r - pat.Rmin - 2.12f * fw) / pat.Step + 1.0f);
      int64_t k2 = std::llround((r - pat.Rmin + 2.12f * fw) / pat.Step + 1.0f);
      k1 = std::max<int64_t>(k1, 1);
      k2 = std::min<int64_t>(k2, n);
      const float weight = static_cast<float>(f.Multiplicity) * w;
      for (int64_t k = k1; k <= k2; ++k) {
        const std::size_t j = static_cast<std::size_t>(k - 1);
        pat.Ycalc[j] += weight * Gaussian_Peak(pat.X[j] - r, fw);
      }
    }
  }
  const float atoms = static_cast<float>(a_atoms.size());
  for (int32_t k = 0; k < n; ++k) {
    const float r = pat.X[U(k)];
    // The sum is divided by the number of atoms in list A and by r; at r = 0 it is taken as zero
    // to avoid the division.
    float g = atoms > 0.0f && r > 0.0f ? pat.Ycalc[U(k)] / atoms / r : 0.0f;
    g -= static_cast<float>(4.0 * 3.14159265358979323846 * ph.Number_Density * r);
    pat.Ycalc[U(k)] = g * pat.Scale;
    if (pat.Qdamp > 0.0f) {
      const float q = pat.Qdamp * r;
      pat.Ycalc[U(k)] *= std::exp(-(q * q) / 2.0f);
    }
  }
  // Comes last because it is handed the whole curve, already scaled and damped.
  if (pat.Termination) Apply_Termination(pat.Ycalc, pat.Qmax, pat.Step);
  Time_Line(" => CPU-time used to update PDF: ", Seconds_Since(t0));
}

// Npts stays as it was, so X has to be filled again before the next Update_PDF.
void Deallocate_PDF_Pattern(job::PDF_Pattern& pattern) {
  pattern.Yobs = {};
  pattern.Ycalc = {};
  pattern.X = {};
  pattern.Sigma = {};
}

void Calc_All_Gaussians(job::PDF_Pattern& pattern, int32_t rows, std::span<const float> distances,
                        std::span<const float> widths, std::span<const float> factors,
                        std::span<const int32_t> multiplicities, std::span<const int32_t> counts,
                        bool debug) {
  const std::clock_t t0 = std::clock();
  const int32_t n = std::min(pattern.Npts, static_cast<int32_t>(pattern.X.size()));
  // Ycalc only grows here and is not cleared, so repeated calls add up; a fresh curve needs zeros
  // from the caller.
  if (pattern.Ycalc.size() < U(std::max(n, 0))) pattern.Ycalc.resize(U(std::max(n, 0)), 0.0f);
  for (std::size_t k = 0; k < counts.size() && k < factors.size() && n > 0; ++k) {
    for (int32_t m = 0; m < std::min(counts[k], rows); ++m) {
      // The tables hold a block of rows entries for each k: with rows = 100, k = 2 and m = 5 the
      // entry is 205. Factors go by k, multiplicities by entry.
      const std::size_t e = k * U(rows) + U(m);
      if (e >= distances.size() || e >= widths.size() || e >= multiplicities.size()) break;
      const float r = distances[e], fw = widths[e];
      if (!(fw > 0.0f)) continue;
      const float a = static_cast<float>(multiplicities[e]) * factors[k];
      int32_t i1 = vdl::numerics::Bisect_Index_R(pattern.X, n, r - 5.0f * fw);
      int32_t i2 = vdl::numerics::Bisect_Index_R(pattern.X, n, r + 5.0f * fw);
      i1 = std::max(i1, 1);
      i2 = std::min(i2, n);
      for (int32_t i = i1; i <= i2; ++i)
        pattern.Ycalc[U(i - 1)] += a * Gaussian_Peak(pattern.X[U(i - 1)] - r, fw);
    }
  }
  if (debug)
    job::Screen(records::Write_List({" => CPU-time used to calculate all gaussians: ", Seconds_Since(t0)}));
}

std::vector<float> Gaussian_Values(std::span<const float> offsets, float fwhm) {
  std::vector<float> out(offsets.size(), 0.0f);
  // A width that is not positive gives zeros instead of a division by zero.
  if (fwhm > 0.0f) Calc_Gaussian_Peak(offsets, fwhm, out);
  return out;
}

int32_t Build_Box_Atoms(std::span<const vdl::atoms::Atom> atoms, std::span<const int32_t> marks,
                        std::array<int32_t, 3> cells, vdl::atoms::Atom_List& box,
                        std::vector<int32_t>& flags) {
  // The box is emptied before the atoms are read, so the span must not view the box's own atoms.
  box = {};
  flags.clear();
  const int32_t total = static_cast<int32_t>(atoms.size()) * std::max(cells[0], 0) * std::max(cells[1], 0) *
                        std::max(cells[2], 0);
  vdl::atoms::Allocate_Atom_List(total, box);
  // Two digits per index, more for all three when an index reaches 100.
  const std::size_t width = std::max<std::size_t>(
      2, std::to_string(std::max({cells[0], cells[1], cells[2], 1}) - 1).size());
  int32_t c = 0;
  for (int32_t i = 0; i < cells[0]; ++i)
    for (int32_t j = 0; j < cells[1]; ++j)
      for (int32_t k = 0; k < cells[2]; ++k)
        for (std::size_t v = 0; v < atoms.size(); ++v) {
          const vdl::atoms::Atom& a = atoms[v];
          // Atoms of a cell stay together and k runs fastest of the cell indices: with 2 x 2 x 2
          // cells of three atoms, atom 2 of cell (1, 0, 1) has index ((1*2 + 0)*2 + 1)*3 + 2 = 17.
          // The flags follow the same order.
          vdl::atoms::Atom& b = box.Atoms[U(c)];
          b.Label = vdl::Trimmed(a.Label, vdl::Trim::Both) + "_" + Digits(i, width) + Digits(j, width) +
                    Digits(k, width);
          b.Chem_Symbol = a.Chem_Symbol;
          b.Scatt_Symbol = a.Scatt_Symbol;
          b.Thermal_Kind = a.Thermal_Kind;
          // Fractions of the large box: x = 0.5 in the second of two cells becomes (1 + 0.5) / 2 =
          // 0.75.
          b.Coords = {(static_cast<float>(i) + a.Coords[0]) / static_cast<float>(cells[0]),
                      (static_cast<float>(j) + a.Coords[1]) / static_cast<float>(cells[1]),
                      (static_cast<float>(k) + a.Coords[2]) / static_cast<float>(cells[2])};
          b.Occ = a.Occ;
          b.Biso = a.Biso;
          b.U = a.U;
          b.Multiplicity = 1;
          flags.push_back(v < marks.size() ? marks[v] : 0);
          ++c;
        }
  return c;
}

void Set_Pair_U_Tensors(const vdl::atoms::Atom_List& atoms, const vdl::cell::Cell_Type& cell,
                        std::span<const int32_t> type, std::vector<std::array<float, 6>>& tensors) {
  const std::size_t n = atoms.Atoms.size();
  const auto& gd = cell.GD;
  const auto& rl = cell.Rec_Lengths;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i; j < n; ++j) {
      if (i * n + j >= type.size()) continue;
      const int32_t t = type[i * n + j];
      // A negative type marks a pair to leave out. The table is n by n, and its upper triangle
      // with the diagonal is read.
      if (t < 0) continue;
      if (tensors.size() <= U(t)) tensors.resize(U(t) + 1);
      const auto& ui = atoms.Atoms[i].U;
      const auto& uj = atoms.Atoms[j].U;
      // The tensors of the two atoms are added, 0.005 and 0.007 giving 0.012, and laid out as a
      // full symmetric matrix for the products below.
      const std::array<std::array<float, 3>, 3> u{{{ui[0] + uj[0], ui[3] + uj[3], ui[4] + uj[4]},
                                                   {ui[3] + uj[3], ui[1] + uj[1], ui[5] + uj[5]},
                                                   {ui[4] + uj[4], ui[5] + uj[5], ui[2] + uj[2]}}};
      std::array<std::array<float, 3>, 3> d{}, tmp{}, out{};
      for (std::size_t a = 0; a < 3; ++a)
        for (std::size_t b = 0; b < 3; ++b) d[a][b] = rl[a] * u[a][b] * rl[b];
      for (std::size_t a = 0; a < 3; ++a)
        for (std::size_t b = 0; b < 3; ++b)
          for (std::size_t c = 0; c < 3; ++c) tmp[a][b] += gd[a][c] * d[c][b];
      for (std::size_t a = 0; a < 3; ++a)
        for (std::size_t b = 0; b < 3; ++b)
          for (std::size_t c = 0; c < 3; ++c) out[a][b] += tmp[a][c] * gd[c][b];
      // Pairs of one type share a slot and the last one visited sets it, so a type should join
      // only pairs with equal sums.
      tensors[U(t)] = {out[0][0], out[1][1], out[2][2], out[0][1], out[0][2], out[1][2]};
    }
}

}  // namespace nanopair::pdf
