// The random supercell and the powder pattern of a pseudo-Voigt peak per
// reflection.
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/run_files.hpp"
#include "simugram/model/internal.hpp"
#include "simugram/model/model.hpp"
#include "vdl/cell/displacement.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/numerics/state.hpp"
#include "vdl/peak_profiles/peak_shapes.hpp"
#include "vdl/random/uniform.hpp"
#include "vdl/reflections/generation.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/reflections/state.hpp"
#include "vdl/structure_factors/single_factors.hpp"
#include "vdl/structure_factors/state.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/orbits.hpp"
#include "vdl/threads/pool.hpp"

namespace simugram::model {

namespace {

// Reflections per chunk of the peak set-up, and points of the pattern per
// chunk of the sums, on the threads: the high-angle points carry far more
// peaks than the low-angle ones, so many small chunks share the work out.
constexpr int32_t Peaks_Per_Chunk = 512;
// Reflection records per chunk of their structure factors' set-up and results.
constexpr int32_t Records_Per_Chunk = 4096;
constexpr int32_t Points_Per_Chunk = 32;

constexpr double kRad2Deg = 57.29577951308232;

int64_t Point_Count(const Powder_Calc_Settings& s) {
  const double n = std::floor((static_cast<double>(s.thmax) - s.thmin) / s.step + 1.02);
  return n < 0.0 ? 0 : n > 4.0e9 ? int64_t{4000000000} : static_cast<int64_t>(n);
}

// K / size in double, rounded once.
float Size_Term(float lambda, float size) { return static_cast<float>(lambda * kRad2Deg / size); }

// Squared Gaussian width at the Bragg angle of sin(theta).
float Gaussian_Width2(const Powder_Calc_Settings& s, float sin_t, float kg) {
  const float c2 = std::fabs(1.0f - sin_t * sin_t);
  const float tan_t = sin_t / std::sqrt(c2);
  return s.U * tan_t * tan_t + s.V * tan_t + s.W + kg * kg / c2;
}

// A reflection's peak: its position, intensity, width and mixing, and the
// points (1-based, first and last) it spreads over.
struct Peak {
  float P, I;
  vdl::peak_profiles::Pseudo_Voigt_Terms shape;
  int32_t i1, i2;
};

// Bisect_Index_R(x, n, v) of the pattern's points x (ascending from thmin
// by step), found from the point the step gives: 1 up to x(1), n from x(n),
// 0 for a v that is not a number, else the j with x(j) < v <= x(j + 1).
int32_t Point_Index(std::span<const float> x, int32_t n, float v, const Powder_Calc_Settings& s) {
  if (n < 1 || std::isnan(v)) return 0;
  if (v <= x[0]) return 1;
  if (v >= x[static_cast<std::size_t>(n - 1)]) return n;
  const double guess = std::floor((static_cast<double>(v) - s.thmin) / s.step);
  auto j = static_cast<int32_t>(std::clamp(guess, 1.0, static_cast<double>(n - 1)));
  while (j > 1 && !(x[static_cast<std::size_t>(j - 1)] < v)) --j;
  while (j < n - 1 && x[static_cast<std::size_t>(j)] < v) ++j;
  return j;
}

// The peak of each reflection, in chunks of the list on the threads.
std::vector<Peak> Pattern_Peaks(const Powder_Calc_Settings& s, const vdl::reflections::Reflection_List& refl,
                                std::span<const float> x, int32_t n) {
  const float kg = Size_Term(s.lambda, s.Gs), kl = Size_Term(s.lambda, s.Ls);
  std::vector<Peak> peaks(static_cast<std::size_t>(std::max(refl.Num_Refl, 0)));
  const auto count = static_cast<int32_t>(peaks.size());
  vdl::threads::For_Chunks(vdl::threads::Chunk_Count(count, Peaks_Per_Chunk), [&](int32_t c) {
    const auto range = vdl::threads::Chunk_Of(c, count, Peaks_Per_Chunk);
    for (auto r = static_cast<std::size_t>(range.first); r < static_cast<std::size_t>(range.last); ++r) {
      const auto& ref = refl.Refl[r];
      const float sin_t = ref.Stl * s.lambda;
      const float c2 = std::fabs(1.0f - sin_t * sin_t);
      const float cos_t = std::sqrt(c2);
      const float tan_t = sin_t / cos_t;
      const float P = 2.0f * vdl::numerics::Asind_sp(sin_t);
      const float hg = std::sqrt(Gaussian_Width2(s, sin_t, kg));
      const float hl = kl / cos_t + s.X * tan_t;
      const float g2 = hg * hg, l2 = hl * hl;
      const float sum = g2 * g2 * hg + 2.69269f * g2 * g2 * hl + 2.42843f * g2 * hg * l2 +
                        4.47163f * g2 * l2 * hl + 0.07842f * hg * l2 * l2 + l2 * l2 * hl;
      const float H = std::pow(sum, 0.2f);
      const float q = hl / H;
      const float eta = std::max(1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q, 1.0e-6f);
      const long k = std::lround(10.0f * eta);
      const float half = k <= 2 ? 25.0f : k <= 5 ? 45.0f : k <= 7 ? 60.0f : 90.0f;
      const int32_t i1 = std::max(Point_Index(x, n, P - half * H, s), 1);
      const int32_t i2 = std::min(Point_Index(x, n, P + half * H, s), n);
      const float I = static_cast<float>(ref.Mult) * ref.Fcalc * ref.Fcalc * s.rvol * 0.5f /
                      (cos_t * sin_t * sin_t);
      const float par[2] = {H, eta};
      peaks[r] = {P, I, vdl::peak_profiles::Pseudo_Voigt_Terms_Of(par), i1, i2};
    }
  });
  return peaks;
}

// The betas of the image of an atom by the rotation R (R beta R^T, the
// indices of the image's factor being h R), on the axes of a supercell of
// n_i cells along axis i.
std::array<float, 6> Supercell_Betas(const std::array<float, 6>& b, const vdl::symmetry::Rot3& R,
                                     const std::array<int32_t, 3>& n) {
  const double m[3][3] = {{b[0], b[3], b[4]}, {b[3], b[1], b[5]}, {b[4], b[5], b[2]}};
  double r[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) r[i][j] += R[i][k] * m[k][l] * R[j][l];
  const auto at = [&](int i, int j) {
    return static_cast<float>(r[i][j] / (static_cast<double>(n[i]) * n[j]));
  };
  return {at(0, 0), at(1, 1), at(2, 2), at(0, 1), at(0, 2), at(1, 2)};
}

}  // namespace

float Shown_Biso(const vdl::atoms::Atom& a, const vdl::cell::Cell_Type& cell) {
  if (a.Thermal_Kind != "aniso") return a.Biso;
  constexpr double Eight_Pi2 = 78.95683520871486;
  return static_cast<float>(Eight_Pi2 * vdl::cell::Get_U_Equiv(cell, vdl::cell::Convert_Betas_U(a.U, cell)));
}

void Keep_Anisotropic_Atoms(const vdl::atoms::Atom_List& before, const vdl::cell::Cell_Type& cell,
                            vdl::atoms::Atom_List& after) {
  const int32_t n = std::min({before.N_Atoms, after.N_Atoms, static_cast<int32_t>(before.Atoms.size()),
                              static_cast<int32_t>(after.Atoms.size())});
  for (int32_t i = 0; i < n; ++i) {
    const auto& b = before.Atoms[static_cast<std::size_t>(i)];
    auto& a = after.Atoms[static_cast<std::size_t>(i)];
    if (b.Thermal_Kind != "aniso" || !vdl::Same_Text(a.Label, b.Label) ||
        vdl::Trimmed(a.Chem_Symbol, vdl::Trim::Both) != vdl::Trimmed(b.Chem_Symbol, vdl::Trim::Both) ||
        a.Coords != b.Coords || a.Biso != Shown_Biso(b, cell))
      continue;
    a.Thermal_Kind = b.Thermal_Kind;
    a.ADP_Kind = b.ADP_Kind;
    a.U = b.U;
    a.U_Sigma = b.U_Sigma;
    a.Biso = b.Biso;
  }
}

namespace {

// Where a setting refused was read: "<file>, line <n>: fields <fields> of
// <key> (<values as read>): " while the settings still hold the values the
// calculation file's line gave (a session may have changed them since),
// "" otherwise.
std::string Setting_Line(const Simugram_State& st, std::string_view key, std::vector<float> now,
                         std::string_view fields) {
  for (const Simugram_State::Keyword_Line& k : st.keyword_lines) {
    if (k.key != key || k.values != now) continue;
    std::string values;
    for (const float v : k.values)
      values += (values.empty() ? "" : " ") + vdl::Trimmed(records::Write_List({v}), vdl::Trim::Both);
    return st.file_name + ", line " + std::to_string(k.line) + ": " + std::string(fields) + " of " +
           std::string(key) + " (" + values + "): ";
  }
  return std::string();
}

}  // namespace

bool Check_Calc_Settings(Simugram_State& st) {
  const Powder_Calc_Settings& s = st.settings;
  st.run_state = 0;
  const auto fail = [&](const std::string& m) {
    Fail(st, m);
    return false;
  };
  const std::string lambda = Setting_Line(st, "Lambda", {s.lambda}, "field 1");
  const std::string pattern = Setting_Line(st, "Pattern", {s.thmin, s.step, s.thmax}, "fields 1-3");
  const std::string sizes = Setting_Line(st, "Size_LG", {s.Ls, s.Gs}, "fields 1-2");
  const std::string uvw = Setting_Line(st, "UVWX", {s.U, s.V, s.W, s.X}, "fields 1-3");
  if (!(s.lambda > 0.0f)) return fail(lambda + "The wavelength must be positive");
  if (!(s.step > 0.0f)) return fail(pattern + "The 2theta step must be positive");
  if (!(s.thmax >= s.thmin) || !(s.thmin >= 0.0f) || !(s.thmax < 180.0f))
    return fail(pattern + "The 2theta range must run upwards from 0 to below 180 degrees");
  const int64_t n = Point_Count(s);
  if (n < 1 || n > vdl::patterns::Max_Pattern_Points)
    return fail(pattern + "The 2theta range and step give " + std::to_string(n) + " points; at most " +
                std::to_string(vdl::patterns::Max_Pattern_Points) + " are allowed");
  // A crystallite smaller than an angstrom gives a width past the reals.
  if (!(s.Ls >= 1.0f) || !(s.Gs >= 1.0f))
    return fail(sizes + "The Lorentzian and Gaussian sizes must be at least 1 angstrom");
  const float kg = Size_Term(s.lambda, s.Gs);
  for (int64_t i = 0; i < n; ++i) {
    const float tth = s.thmin + static_cast<float>(i) * s.step;
    const float hg2 = Gaussian_Width2(s, vdl::numerics::Sind_sp(0.5f * tth), kg);
    if (!(hg2 > 0.0f))
      return fail(uvw + "The resolution parameters U, V, W give no Gaussian width at 2theta = " +
                  records::Formatted_Text("(F8.3)", {tth}));
  }
  const std::string pf = vdl::Trimmed(st.pattern_file, vdl::Trim::Both);
  if (!pf.empty() && !Bare_Name(pf)) return fail("The pattern file name " + pf + " is not a bare file name");
  if (st.supercell) {
    if (st.N1 < 1 || st.N2 < 1 || st.N3 < 1) return fail("The Replicon dimensions must be at least 1");
    if (!(st.box >= 0.0f)) return fail("The Random distortion must not be negative");
  }
  return true;
}

void Build_Random_Supercell(Simugram_State& st) {
  const auto& cell = st.cell;
  const float dx = 0.5f * st.box / cell.Cell_Lengths[0], dy = 0.5f * st.box / cell.Cell_Lengths[1],
              dz = 0.5f * st.box / cell.Cell_Lengths[2];
  vdl::cell::Set_Crystal_Cell(
      {st.N1 * cell.Cell_Lengths[0], st.N2 * cell.Cell_Lengths[1], st.N3 * cell.Cell_Lengths[2]},
      cell.Cell_Angles, st.super_cell);
  struct Site {
    vdl::atoms::Vec3R x;
    std::string symbol;
    float biso, occ;
    std::optional<std::array<float, 6>> beta;
  };
  std::vector<Site> full;
  const float G = static_cast<float>(st.group.General_Multiplicity);
  const std::array<int32_t, 3> N{st.N1, st.N2, st.N3};
  for (int32_t i = 0; i < st.atoms.N_Atoms; ++i) {
    const auto& a = st.atoms.Atoms[i];
    int32_t mult = 0;
    std::vector<vdl::atoms::Vec3R> orbit;
    std::vector<int32_t> ops;
    vdl::symmetry::Get_Orbit(a.Coords, st.group, mult, orbit, &ops);
    const int32_t s = vdl::symmetry::Get_Site_Multiplicity(a.Coords, st.group);
    for (int32_t k = 0; k < s && k < static_cast<int32_t>(orbit.size()); ++k) {
      const auto sk = static_cast<float>(vdl::symmetry::Get_Site_Multiplicity(orbit[k], st.group));
      Site site{orbit[k], vdl::Trimmed(a.Chem_Symbol, vdl::Trim::Both), a.Biso, G * a.Occ / sk, std::nullopt};
      const auto op = static_cast<std::size_t>(k < static_cast<int32_t>(ops.size()) ? ops[k] - 1 : 0);
      if (a.Thermal_Kind == "aniso" && op < st.group.Operators.size())
        site.beta = Supercell_Betas(a.U, st.group.Operators[op].Rotation, N);
      full.push_back(std::move(site));
    }
  }
  vdl::symmetry::Set_SpaceGroup("P 1", st.p1);
  const int64_t total = int64_t{st.N1} * st.N2 * st.N3 * static_cast<int64_t>(full.size());
  if (total > Max_Supercell_Atoms)
    return Fail(st, "The supercell holds " + std::to_string(total) + " atoms; at most " +
                        std::to_string(Max_Supercell_Atoms) + " are allowed");
  vdl::atoms::Allocate_Atom_List(static_cast<int32_t>(total), st.calc_atoms);
  int64_t fixed = 0;
  if (st.seed) {
    vdl::random::Set_Random_Seeds(st.seed->first, st.seed->second);
  } else if (vdl::random::Fixed_Seed_Value(fixed)) {
    vdl::random::Set_Random_Seeds(static_cast<int32_t>(fixed), static_cast<int32_t>(fixed >> 32));
  } else {
    std::random_device rd;
    vdl::random::Set_Random_Seeds(static_cast<int32_t>(rd()), static_cast<int32_t>(rd()));
  }
  int32_t n = 0;
  for (int32_t i1 = 0; i1 < st.N1; ++i1)
    for (int32_t i2 = 0; i2 < st.N2; ++i2)
      for (int32_t i3 = 0; i3 < st.N3; ++i3) {
        const std::string cell_code = "_" + records::Formatted_Text("(3I2.2)", {i1, i2, i3});
        for (const Site& l : full) {
          auto& a = st.calc_atoms.Atoms[n++];
          const float u1 = vdl::random::Random_Uniform(), u2 = vdl::random::Random_Uniform();
          const float u3 = vdl::random::Random_Uniform();
          const float ex = (2.0f * u1 - 1.0f) * dx, ey = (2.0f * u2 - 1.0f) * dy,
                      ez = (2.0f * u3 - 1.0f) * dz;
          a.Coords = {(static_cast<float>(i1) + ex + l.x[0]) / static_cast<float>(st.N1),
                      (static_cast<float>(i2) + ey + l.x[1]) / static_cast<float>(st.N2),
                      (static_cast<float>(i3) + ez + l.x[2]) / static_cast<float>(st.N3)};
          a.Label = (l.symbol + cell_code).substr(0, 20);
          a.Chem_Symbol = l.symbol.substr(0, 2);
          a.Scatt_Symbol = l.symbol.substr(0, 4);
          a.Biso = l.biso;
          a.Occ = l.occ;
          if (l.beta) {
            a.Thermal_Kind = "aniso";
            a.ADP_Kind = "beta";
            a.U = *l.beta;
          }
        }
      }
  st.calc_atoms.N_Atoms = n;
}

void Calc_Pattern_Profile(const Powder_Calc_Settings& s, const vdl::reflections::Reflection_List& refl,
                          vdl::patterns::Diffraction_Pattern& pattern) {
  pattern = vdl::patterns::Diffraction_Pattern{};
  const auto n = static_cast<int32_t>(Point_Count(s));
  vdl::patterns::Allocate_Diffraction_Pattern(pattern, n);
  for (int32_t i = 0; i < n; ++i) pattern.x[i] = s.thmin + static_cast<float>(i) * s.step;
  pattern.x_min = s.thmin, pattern.x_max = s.thmax, pattern.step = s.step;
  pattern.title = vdl::Trimmed(s.title, vdl::Trim::Both) +
                  "  => lambda,Ls,Gs: " + records::Formatted_Text("(F7.4,2F7.1)", {s.lambda, s.Ls, s.Gs});
  const std::vector<Peak> peaks = Pattern_Peaks(s, refl, pattern.x, n);
  // The points in chunks on the threads, each point summing the peaks in
  // the order of the list. A chunk reads only the run of the list between
  // the first peak that reaches up to it and the last that reaches down to
  // it: the highest end of the peaks up to each one and the lowest start of
  // the peaks from each one on.
  std::vector<int32_t> top(peaks.size()), bottom(peaks.size());
  for (std::size_t r = 0; r < peaks.size(); ++r) top[r] = std::max(r == 0 ? 0 : top[r - 1], peaks[r].i2);
  for (std::size_t r = peaks.size(); r-- > 0;)
    bottom[r] = std::min(r + 1 == peaks.size() ? n + 1 : bottom[r + 1], peaks[r].i1);
  const std::span<const float> x(pattern.x);
  const std::span<float> y(pattern.y);
  // The chunks are handed out from the high angles down, the heaviest first.
  const int32_t chunks = vdl::threads::Chunk_Count(n, Points_Per_Chunk);
  vdl::threads::For_Chunks(chunks, [&](int32_t c) {
    const auto range = vdl::threads::Chunk_Of(chunks - 1 - c, n, Points_Per_Chunk);
    const auto from = static_cast<std::size_t>(std::lower_bound(top.begin(), top.end(), range.first + 1) -
                                               top.begin());
    const auto to = static_cast<std::size_t>(std::upper_bound(bottom.begin(), bottom.end(), range.last) -
                                             bottom.begin());
    // The sums of the chunk's points are formed apart from the pattern, so
    // that no two threads write to one cache line peak after peak.
    std::array<float, Points_Per_Chunk> sums{};
    const auto start = static_cast<std::size_t>(range.first);
    const auto points = static_cast<std::size_t>(range.last - range.first);
    std::copy_n(y.begin() + range.first, points, sums.begin());
    for (std::size_t r = from; r < to; ++r) {
      const Peak& p = peaks[r];
      const int32_t first = std::max(p.i1, range.first + 1), last = std::min(p.i2, range.last);
      if (first > last) continue;
      const auto at = static_cast<std::size_t>(first - 1), count = static_cast<std::size_t>(last - first + 1);
      vdl::peak_profiles::Add_Pseudo_Voigt_Peak(x.subspan(at, count), p.P, p.I, p.shape,
                                                std::span<float>(sums).subspan(at - start, count));
    }
    std::copy_n(sums.begin(), points, y.begin() + range.first);
  });
}

namespace {

// The structure factors of the reflections into their records, the records
// read and written in chunks on the threads.
void List_Structure_Factors(Simugram_State& st, const vdl::symmetry::Space_Group& group) {
  const auto n = std::max(st.reflections.Num_Refl, 0);
  const auto n_refl = static_cast<std::size_t>(n);
  std::vector<vdl::reflections::Hkl_I> hkl(n_refl);
  std::vector<float> sn(n_refl), sf2(n_refl);
  std::vector<std::complex<float>> fc(n_refl);
  const auto each = [&](const auto& step) {
    vdl::threads::For_Chunks(vdl::threads::Chunk_Count(n, Records_Per_Chunk), [&](int32_t c) {
      const auto range = vdl::threads::Chunk_Of(c, n, Records_Per_Chunk);
      for (auto r = static_cast<std::size_t>(range.first); r < static_cast<std::size_t>(range.last); ++r)
        step(r, st.reflections.Refl[r]);
    });
  };
  each([&](std::size_t r, const vdl::reflections::Reflection& ref) {
    hkl[r] = ref.Hkl;
    sn[r] = ref.Stl * ref.Stl;
  });
  vdl::structure_factors::Calc_Single_Structure_Factors("P", st.settings.kind == 1 ? "N" : "X", hkl, sn,
                                                        st.calc_atoms, group, sf2, fc);
  each([&](std::size_t r, vdl::reflections::Reflection& ref) {
    ref.Fcalc = std::sqrt(sf2[r]);
    ref.Fc_Real = fc[r].real(), ref.Fc_Imag = fc[r].imag();
    ref.Phase_Deg = vdl::numerics::Atan2d_sp(fc[r].imag(), fc[r].real());
  });
}

}  // namespace

void Calc_Powder_Pattern_Job(Simugram_State& st) {
  // The pattern and the report replace no file the calculation is made
  // from: its calculation file, its script.
  const records::Calculation_Guard guard({st.file_name});
  if (vdl::Trimmed(st.pattern_file, vdl::Trim::Both).empty())
    st.pattern_file = Output_File_Name("", st.job_code);
  if (!Check_Calc_Settings(st)) return;
  // The reflections, structure factors and profile run on the threads after
  // the supercell is built on this one: wake them first.
  vdl::threads::Expect_Loops();
  Powder_Calc_Settings& s = st.settings;
  namespace rf = vdl::reflections;
  const vdl::cell::Cell_Type* cell = &st.cell;
  const vdl::symmetry::Space_Group* group = &st.group;
  if (st.supercell) {
    Build_Random_Supercell(st);
    if (st.run_state != 0) return;
    cell = &st.super_cell, group = &st.p1;
    vdl::numerics::Set_Numerics_Tolerance(0.0011f);
  } else {
    int32_t status = 0;
    vdl::atoms::Allocate_Atom_List(st.atoms.N_Atoms, st.calc_atoms, &status);
    if (status != 0) return Fail(st, "Error allocating the atom list");
    for (int32_t i = 0; i < st.atoms.N_Atoms; ++i) st.calc_atoms.Atoms[i] = st.atoms.Atoms[i];
  }
  // The estimate of the whole sphere: an estimate by the group's operators
  // runs short of the reflections that the limit holds, and the generator
  // then drops the last ones.
  const int32_t max_refl = rf::Get_Num_Refl_Estimate(s.stlmax, cell->Direct_Volume, std::nullopt, 1);
  rf::Init_Err_Reflections();
  rf::Gen_Reflection_List(*cell, *group, true, 0.0f, s.stlmax, "s", max_refl, st.reflections);
  if (rf::Err_Reflections) {
    vdl::numerics::Reset_Numerics_Tolerance();
    // Too many reflections for the limit: the wavelength that sets it is
    // named with its line.
    return Fail(st, Setting_Line(st, "Lambda", {s.lambda}, "field 1") +
                        vdl::Trimmed(rf::Err_Reflections_Mess, vdl::Trim::Both));
  }
  vdl::numerics::Reset_Numerics_Tolerance();
  namespace sf = vdl::structure_factors;
  sf::Init_Err_Structure_Factors();
  if (s.kind == 1)
    sf::Setup_Single_SF_Tables(st.calc_atoms, "NUC");
  else
    sf::Setup_Single_SF_Tables(st.calc_atoms, "XRA", s.lambda);
  if (sf::Err_Structure_Factors) return Fail(st, sf::Err_Structure_Factors_Mess);
  List_Structure_Factors(st, *group);
  if (sf::Err_Structure_Factors) return Fail(st, sf::Err_Structure_Factors_Mess);
  s.rvol = 1.0f / cell->Direct_Volume;
  Calc_Pattern_Profile(s, st.reflections, st.pattern);
  Write_Pattern_File(st);
  if (st.run_state == 0) Write_Powder_Report(st);
}

}  // namespace simugram::model
