// The apparent size and the maximum strain of a phase along every direction
// of a 1-degree grid of polar and azimuthal angles (.siz, .str), with the
// standard deviations propagated from the refined model parameters.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/final_output/microstructure_files.hpp"
#include "qd/microstructure/microstructure.hpp"
#include "qd/pattern_reflections/pref_orient.hpp"
#include "qd/peak_shapes/pv_kernels.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/numerics/scalar.hpp"

namespace qd::final_output {

namespace {

// Scans the directions of a half sphere, turns the size or strain model of a phase into a Gaussian
// and a Lorentzian width for each one, and merges the two into one width h and mixing eta, from
// which the tabulated value follows. Both writers go the same way: read the parameters, write the
// head, which also returns the matrix the scan needs, scan, then finish with the diagram. They
// differ in the function they hand to the scan. Deviations are propagated to first order without
// covariances, so a parameter that is not refined adds nothing.
constexpr float Pi = 3.1415927f;
constexpr float Root_Pi_Ln2 = 2.1289341f;
// The derivative by eta of a = eta/pi + (1 - eta)/sqrt(pi/ln 2), the divisor in both writers; a
// falls from 0.4697 at eta 0 to 0.3183 at eta 1.
constexpr float Eta_Slope = -0.15140873f;  // 1/pi - 1/sqrt(pi/ln 2)

// A parameter of the phase's list in the pattern: its value, its refined
// standard deviation (0 when it is not refined) and its name.
struct Model_Param {
  float value = 0.0f, sigma = 0.0f;
  std::string name;
};
// The deviation is that of the refined parameter the slot points to, so slots sharing one number
// show the same deviation and name.
Model_Param Param(int32_t k, int32_t slot, int32_t n) {
  Model_Param m;
  m.value = Phase_Value(k, slot, n);
  const int32_t code = Phase_Param_No(k, slot, n);
  // A number beyond MaxPARAM counts as not refined, which keeps the reads of SVALX and NAMPAR in
  // range.
  const bool refined = code > 0 && code <= Dim.MaxPARAM;
  m.sigma = refined ? Arr.SVALX(code) : 0.0f;
  m.name = vdl::Padded(refined ? std::string(vdl::Fit(Arr.NAMPAR(code), Param_Name_Length)) : std::string(),
                       Param_Name_Length);
  return m;
}

// H, eta and their variances from the two widths and their deviations.
struct Width_Result {
  float h = 0.0f, eta = 0.0f, var_h = 0.0f, var_eta = 0.0f;
};
Width_Result Combine(float hg, float hl, float sig_hg, float sig_hl) {
  Width_Result w;
  // With both widths near zero everything stays 0, h included, so a caller that divides by h must
  // test for it first.
  if (std::fabs(hl) + std::fabs(hg) < 1.0e-6f) return w;
  peak_shapes::Calc_FWHM_Eta(hg, hl, w.h, w.eta);
  float dh_g = 0.0f, dh_l = 0.0f, de_g = 0.0f, de_l = 0.0f;
  peak_shapes::Calc_FWHM_Eta_Deriv(hg, hl, w.h, dh_g, dh_l, de_g, de_l);
  // The two widths are taken as independent: the squared contributions add, with no cross term.
  w.var_h = (dh_g * sig_hg) * (dh_g * sig_hg) + (dh_l * sig_hl) * (dh_l * sig_hl);
  w.var_eta = (de_g * sig_hg) * (de_g * sig_hg) + (de_l * sig_hl) * (de_l * sig_hl);
  return w;
}

// What distinguishes the two files.
struct Direction_File {
  const char* kind;               // "size" or "strain"
  const char* extension;          // ".siz" or ".str"
  std::vector<std::string> head;  // lines 1 to 3
  const char* params_title;
  std::vector<std::pair<const char*, Model_Param>> isotropic;
  const char* aniso_title;
  // The slots run from first_aniso to first_aniso + n_aniso - 1: 51 to 59 for size, 18 to 32 for
  // strain. The writers read the same slots again for their deviations, so the two places must
  // change together.
  int32_t first_aniso, n_aniso;
  const char* table_title;
};

// The head of the file up to its table; the conversion matrix returned.
Mat3R Write_Head(int unit, int32_t k, int32_t n, const Direction_File& f) {
  for (const std::string& l : f.head) records::Write_Record(unit, l);
  records::Write_Record(unit, " => Unit cell parameters: ");
  records::Write_Formatted(unit, "(6f10.4)",
                           {Phase_Value(k, 6, n), Phase_Value(k, 7, n), Phase_Value(k, 8, n),
                            Phase_Value(k, 9, n), Phase_Value(k, 10, n), Phase_Value(k, 11, n)});
  records::Write_Record(unit, f.params_title);
  for (const auto& [text, m] : f.isotropic)
    records::Write_Formatted(unit, "(2(a,f10.6))", {text, m.value, "   +/-", m.sigma});
  records::Write_Record(unit, f.aniso_title);
  for (int32_t i = 1; i <= f.n_aniso; ++i) {
    const Model_Param m = Param(k, f.first_aniso + i - 1, n);
    records::Write_Formatted(unit, "(a,i2,a,f12.6,a,f12.6,a)",
                             {"             P(", i, ")  : ", m.value, "   +/-", m.sigma, "    " + m.name});
  }
  records::Write_Formatted(unit, "(/,a)", {"    Matrix converting Cartesian to Reciprocal components : "});
  const vdl::cell::Cell_Type& cell = Phase(k).Cell;
  // The matrix printed here is the one the scan applies to its unit vectors, so the h, k, l
  // columns can be recomputed from the file. It comes from the cell stored with the phase, the
  // cell line above from the parameter slots.
  const Mat3R m = vdl::math3d::Mat_Mul(cell.GD, cell.Orth_Cr_cel);
  for (int r = 0; r < 3; ++r) records::Write_Formatted(unit, "(5x,3f14.6)", {m[r][0], m[r][1], m[r][2]});
  records::Write_Formatted(unit, "(/,a)", {f.table_title});
  records::Write_Record(unit, " " + std::string(92, '-'));
  return m;
}

// The scan of the directions: value(h, k, l) gives the value and its
// deviation of one direction; the grid keeps the values.
template <typename Value_Of>
void Scan(int unit, const Mat3R& m, Direction_Grid& v, Value_Of value_of) {
  // 91 polar by 361 azimuthal angles give 32851 rows. Azimuths 0 and 360 are the same direction
  // and both are kept; at polar angle 0 the whole row is one direction. The size function carries
  // a value from one direction to the next, so the order of the loops affects its results.
  for (int32_t t = 0; t <= 90; ++t) {
    const float ft = static_cast<float>(t);
    for (int32_t p = 0; p <= 360; ++p) {
      const float fp = static_cast<float>(p);
      const float st = vdl::numerics::Sind_sp(ft);
      const Vec3R u{st * vdl::numerics::Cosd_sp(fp), st * vdl::numerics::Sind_sp(fp),
                    vdl::numerics::Cosd_sp(ft)};
      // These are real components along a unit vector, not the whole-number indices of a
      // reflection.
      const Vec3R hkl = vdl::math3d::Mat_Vec(m, u);
      float sigma = 0.0f;
      const float value = value_of(hkl, sigma);
      records::Write_Formatted(unit, "(2f8.2,2f10.4,3f8.3,6x,3f9.5)",
                               {ft, fp, value, sigma, hkl[0], hkl[1], hkl[2], u[0], u[1], u[2]});
      v[static_cast<std::size_t>(t)][static_cast<std::size_t>(p)] = value;
    }
  }
}

// Closes the file, normalises the grid and writes the diagram.
bool Finish(int unit, const std::string& name, int32_t k, Direction_Grid& v, Direction_Grid* grid,
            const char* kind) {
  bool ok = detail::Close_Output(unit, name, true);
  // The caller's copy is taken before the division below, so it holds the values as tabulated.
  if (grid != nullptr) *grid = v;
  float vmax = 0.0f;
  // The largest value ends at 1/1.05, about 0.952: a maximum of 500 divides the grid by 525. A
  // grid without a positive value is left as it is. The 99999 given to a direction without size
  // broadening counts as a maximum too.
  for (const auto& row : v) vmax = std::max(vmax, *std::max_element(row.begin(), row.end()));
  if (vmax > 0.0f)
    for (auto& row : v)
      for (float& x : row) x /= 1.05f * vmax;
  // The diagram is written even when closing the table failed; the result is true only if both
  // succeed.
  return Write_Anisotropy_Diagram(k, v, Direction_File_Stem(k, kind), kind) && ok;
}

}  // namespace

// Job code "job", kind "size" and phase 2 give "job_size_2". The pattern is not part of the name.
std::string Direction_File_Stem(int32_t k, std::string_view kind) {
  return std::string(vdl::Used(Pcr.File_Names[0])) + "_" + std::string(kind) + "_" + std::to_string(k);
}

bool Write_Size_File(int32_t k, int32_t n, Direction_Grid* grid) {
  const Model_Param g = Param(k, 34, n), l = Param(k, 16, n);
  const Direction_File f{
      "size",
      ".siz",
      {"  FILE containing size/correlation length (Angstroms) along any direction in space",
       "  " + std::string(80, '-'), "  "},
      " => Size parameters:  ",
      {{"        Isotropic   Gaussian size parameter: ", g},
       {"        Isotropic Lorentzian size parameter: ", l}},
      "    Anisotropic size parameters  : ",
      51,
      9,
      "  Theta     Phi    Size       Sigma      h       k       l             Hc       Kc       Lc"};
  const std::string name = Direction_File_Stem(k, f.kind) + f.extension;
  const int unit = Mic_Unit;
  // On this return the caller's grid has not been touched.
  if (!detail::Open_Output(unit, name)) return false;
  const Mat3R m = Write_Head(unit, k, n, f);
  std::array<float, 9> sig_p{};
  for (int32_t i = 0; i < 9; ++i) sig_p[static_cast<std::size_t>(i)] = Param(k, 51 + i, n).sigma;
  const float q = 0.008726646f / Pattern(n).Lambda1;
  const auto metric = pattern_reflections::Phase_Metric(k, n);
  // A negative Gaussian size parameter is taken by its magnitude, as in the
  // micro-structure file.
  const float hg = std::sqrt(std::fabs(g.value));
  // The derivative of the square root: a parameter of 0.04 with deviation 0.004 gives a width of
  // 0.2 with deviation 0.01. The test avoids dividing by a zero width.
  const float sig_hg = hg > 1.0e-9f ? 0.5f * g.sigma / hg : 0.0f;
  // A negative broadening is replaced by the last one that was not negative; this start value
  // serves until there is one.
  float last_f = 10.0f;
  Direction_Grid v{};
  Scan(unit, m, v, [&](const Vec3R& hkl, float& sigma) {
    // Zeroed for each direction, so a derivative the model does not set adds nothing to the
    // variance.
    std::array<float, microstructure::Max_Model_Params> der{};
    float f_size = 0.0f;
    microstructure::Calc_Size_Broadening(n, 1, 1, hkl[0], hkl[1], hkl[2], k, f_size, 1.0f, metric,
                                         der.data());
    if (f_size < 0.0f)
      f_size = last_f;
    else
      last_f = f_size;
    const float hl = f_size + l.value;
    float s2 = l.sigma * l.sigma;
    for (std::size_t i = 0; i < sig_p.size(); ++i) s2 += (der[i] * sig_p[i]) * (der[i] * sig_p[i]);
    const Width_Result w = Combine(hg, hl, sig_hg, std::sqrt(s2));
    const float a = w.eta / Pi + (1.0f - w.eta) / Root_Pi_Ln2;
    // With wavelength 1.5406, h 0.1 and eta 1, q is 0.005664, a is 0.3183 and beta 0.00178, a size
    // of about 562.
    const float beta = q * w.h / a;
    // Sizes above 100000 are shown as 99999 with no deviation. The negated test also catches a
    // beta that is not a number, and returning here keeps a zero h out of the divisions below.
    if (!(beta >= 1.0e-5f)) {
      sigma = 0.0f;
      return 99999.0f;
    }
    // The derivatives of the size a / (q h) by h and by eta. The minus sign of the first is
    // dropped, as both are squared.
    const float ds_h = a / (q * w.h * w.h), ds_eta = Eta_Slope / (q * w.h);
    sigma = std::sqrt(ds_h * ds_h * w.var_h + ds_eta * ds_eta * w.var_eta);
    return 1.0f / beta;
  });
  return Finish(unit, name, k, v, grid, f.kind);
}

bool Write_Strain_File(int32_t k, int32_t n, Direction_Grid* grid) {
  const int32_t xunit = Pcr_Pat(n).IXUNIT;
  Model_Param g, l;
  if (xunit == 0) {
    g = Param(k, 3, n);
    l = Param(k, 15, n);
  } else {
    // For a unit other than 0 and 1 the Gaussian part keeps its default zeros, and f1 and f2 below
    // are 0, so the strain comes out as 0.
    if (xunit == 1) g = Param(k, 4, n);
    const Model_Param l47 = Param(k, 47, n), l49 = Param(k, 49, n);
    l.value = l47.value + l49.value;
    l.sigma = Phase_Param_No(k, 49, n) > 0 ? l49.sigma : l47.sigma;
  }
  const Model_Param xi = Param(k, 33, n);
  const float f1 = xunit == 0 ? 21.816616f : xunit == 1 ? 1250.0f : 0.0f;
  const float f2 = xunit == 0 ? 1.0f : xunit == 1 ? 2.35482f : 0.0f;
  const Direction_File f{
      "strain",
      ".str",
      {"  FILE containing strain along any direction in space", "  " + std::string(51, '-'), "  "},
      " => Strain parameters:  ",
      {{"        Isotropic   Gaussian strain: ", g},
       {"        Isotropic Lorentzian strain: ", l},
       {"    Anisotropic mixing parameter Xi: ", xi}},
      "    Anisotropic strain parameters  : ",
      18,
      15,
      "  Theta     Phi    Strain      Sigma     h       k       l            Hc       Kc       Lc"};
  const std::string name = Direction_File_Stem(k, f.kind) + f.extension;
  const int unit = Mic_Unit;
  if (!detail::Open_Output(unit, name)) return false;
  const Mat3R m = Write_Head(unit, k, n, f);
  std::array<float, 15> sig_p{};
  for (int32_t i = 0; i < 15; ++i) sig_p[static_cast<std::size_t>(i)] = Param(k, 18 + i, n).sigma;
  const auto metric = pattern_reflections::Phase_Metric(k, n);
  const float x = xi.value, one_x = 1.0f - x;
  Direction_Grid v{};
  Scan(unit, m, v, [&](const Vec3R& hkl, float& sigma) {
    std::array<float, microstructure::Max_Model_Params> der{};
    float r = 0.0f;
    microstructure::STRAIN(n, 1, hkl[0], hkl[1], hkl[2], k, r, 1.0f, metric, der.data());
    // Xi shares the anisotropic part between the two widths: with r 0.04, Xi 0.25, f2 1 and no
    // isotropic strain, hl is 0.25 x 0.2 = 0.05 and hg is 0.75 x 0.2 = 0.15. Xi 0 makes it all
    // Gaussian, Xi 1 all Lorentzian.
    const float hl = l.value + x * std::sqrt(std::fabs(r));
    const float hg = f2 * std::sqrt(std::fabs(g.value + one_x * one_x * r));
    float var_dst = 0.0f;
    if (r > 0.0f) {
      for (std::size_t i = 0; i < sig_p.size(); ++i) var_dst += (der[i] * sig_p[i]) * (der[i] * sig_p[i]);
      // The variance of r becomes that of its square root, whose derivative is 1 / (2 sqrt(r));
      // hence the quarter over r, and the test that r is positive.
      var_dst *= 0.25f / r;
    }
    // Three independent terms: the anisotropic strain weighted by Xi, Xi itself, whose derivative
    // is sqrt(r), and the isotropic strain.
    const float sig_hl = std::sqrt(var_dst * x * x + r * xi.sigma * xi.sigma + l.sigma * l.sigma);
    const float sig_hg =
        hg > 0.0f
            ? 0.5f * f2 *
                  std::sqrt(one_x * one_x * (one_x * one_x * var_dst + 4.0f * xi.sigma * xi.sigma * r * r) +
                            g.sigma * g.sigma) /
                  hg
            : 0.0f;
    const Width_Result w = Combine(hg, hl, sig_hg, sig_hl);
    const float a = w.eta / Pi + (1.0f - w.eta) / Root_Pi_Ln2;
    // The derivatives of f1 h / a; the sign of the second does not matter, as it is squared. No
    // test of h is needed here, since the division is by a, which does not vanish for eta from 0
    // to 1.
    const float ds_h = f1 / a, ds_eta = Eta_Slope * f1 * w.h / (a * a);
    sigma = std::sqrt(ds_h * ds_h * w.var_h + ds_eta * ds_eta * w.var_eta);
    // For unit 0, h 0.1 and eta 0 give 21.816616 x 0.1 / 0.4697, about 4.64.
    return f1 * w.h / a;
  });
  return Finish(unit, name, k, v, grid, f.kind);
}

}  // namespace qd::final_output
