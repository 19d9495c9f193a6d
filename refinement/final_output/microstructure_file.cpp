// The micro-structure file (.mic): the refined widths of every reflection
// turned into sample integral breadths, apparent size and maximum strain,
// with the averages over the reflections of the phase.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/job_files.hpp"
#include "qd/console/output.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/final_output/microstructure_files.hpp"
#include "qd/microstructure/microstructure.hpp"
#include "qd/pattern_reflections/pref_orient.hpp"
#include "qd/peak_shapes/pv_kernels.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/scalar.hpp"

namespace qd::final_output {

namespace {

// Compares the observed and instrumental widths of each reflection, derives size and strain from
// the phase's refined broadening parameters and prints the results as one line. Open_Mic_File
// clears the shared state Mic and writes the header, Mic_Reflection lets Write_Microstructure_Line
// add to the sums in Mic and updates the counts, and Close_Mic_File turns both into averages. Mic
// is a single object, so one file can be in progress at a time and the calls have to come in that
// order. The averages rest on the model's parameters, not on the difference of the widths.
constexpr float Pi = 3.1415927f;
constexpr float Root_Pi_Ln2 = 2.1289341f;  // sqrt(pi / ln 2)

void Line(std::string_view text) { records::Write_Record(Mic_Unit, text); }

// H and eta of the pseudo-Voigt of the two widths; nothing (0, 0) where
// both vanish, which the width formula would divide by.
void Fwhm_Eta(float hg, float hl, float& h, float& eta) {
  h = eta = 0.0f;
  if (std::fabs(hg) + std::fabs(hl) < 1.0e-6f) return;
  peak_shapes::Calc_FWHM_Eta(hg, hl, h, eta);
}

// The integral breadth of the pseudo-Voigt (H, eta), in the unit of H.
float Breadth(float h, float eta) { return 0.5f * h / (eta / Pi + (1.0f - eta) / Root_Pi_Ln2); }

// The state of the open micro-structure file.
struct Mic_State {
  // Set only after a successful open. While it is false, Mic_Reflection does nothing and
  // Close_Mic_File returns true at once.
  bool open = false;
  std::string name;
  // Sums and sums of squares, so that mean and spread need no list of the single values.
  float size_sum = 0.0f, strain_sum = 0.0f, size_sum2 = 0.0f, strain_sum2 = 0.0f;
  int32_t n_size = 0, n_strain = 0;
  int32_t n_gaussian_negative = 0;  // resolution limited by HG^2 < 0
};
Mic_State Mic;

// The last entry is the column heading. Its order is that of the items Write_Microstructure_Line
// prints, so the two have to change together.
const char* const Header_Lines[] = {
    "!  Micro-structural analysis based in the parameters used in the input control file PCR",
    "!  The values are given for each individual reflection in order to take into account eventual "
    "anisotropic broadening",
    "!  In some cases the comment \"<- Resolution limited\" appears, this means that the reflection is not "
    "broadened",
    "!  In such a case the items are: s, HGo, HGi, HLo, HLi, HG^2, HL, h, k, l, ivk",
    "!  If negative values for HG^2 or HL are calculated, the resolution may be wrong",
    "!   ",
    "!  A summary of Micro-structural model is given at the end of the file.",
    "!  FWHM (HG, HL, ...) are given in the same unit as that of the scattering variable",
    "!  Integral breadths (Beta) are given in reciprocal lattice units (1/angstroms) x 1000",
    "!  Apparent sizes are given in the same units as lambda (angstroms) (Scherrer Formula)",
    "!  Strains are given in %% (x 10000) (Strain= e = 1/2 * beta * d)",
    "!  The strain here correspond to 1/4 of the apparent strain defined by Stokes and Wilson",
    "!  It is the so-called Maximum (upper limit) strain, related by a constant factor to the ",
    "!  root-mean-square-strain (RMSS). In case of Gaussian distribution; e(RMS)=SQRT(2/pi) e ",
    "!",
    "!  An apparent size equal to 99999 means no size broadening",
    "!  The following items are output:",
    "!     s=1/d : reciprocal distance,   HGo, HGi: observed and instrumental Gaussian FWHM    ",
    "!                                    HLo, HLi: observed and instrumental Lorentzian FWHM    ",
    "!     betaG, betaL, beta: Gaussian, Lorentzian and total Sample Integral Breadth   ",
    "!      ",
    "!     \"beta\" is calculated using the De Keijser formula (J.Appl.Cryst. 1982, 15, 308-31)  ",
    "!     For internal calculations we use beta_TCH  (see below)  ",
    "!      ",
    "!     betaVo, HpVo,  eta: Integral Breadth, FWHM and eta values of the total observed pseudo-Voigt "
    "profile ",
    "!      ",
    "!     The apparent sizes/strains are calculated for each reflection using the formula:  ",
    "!      ",
    "!      App-size (Angstroms) =  1/(Beta-size)",
    "!      Max-strain (%%) =  1/2 (Beta-strain) * d(hkl) = 1/4 eta(app-strain Stokes-Wilson)",
    "!      ",
    "!      (Beta-size) is obtained from the size parameters contributing to the FWHM:",
    "!              FWHM^2 (G-size) = Hgz^2 = IG/cos^2(theta)",
    "!              FWHM   (L-size) = Hlz   = ( Y + F(Sz))/cos(theta) ",
    "!     (Beta-strain) is obtained from the strain parameters contributing to the FWHM: ",
    "!              FWHM^2 (G-strain) = Hgs^2 =   = (U+[(1-z)DST]^2) tan^2(theta) ",
    "!              FWHM   (L-strain) = Hls   = (X+ z DST) tan(theta) ",
    "!      ",
    "!       In both cases (H,eta) are calculated from TCH formula and then Beta-pV is calculated",
    "!                beta-pV= 0.5*H/( eta/pi+(1.0-eta)/sqrt(pi/Ln2))",
    "!      ",
    "!      The standard deviations appearing in the global average apparent size and strain is",
    "!      calculated using the different reciprocal lattice directions. ",
    "!      It is a measure of the degree of anisotropy, not of the estimated error!",
    "!      ",
    "!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo  App-size "
    "Max-strain    h     k     l     twtet/TOF       HpVo     eta     Icalc     Iobs   Beta_TCH",
};

// Mean and spread sqrt(|S2/N - mean^2|) of n values with sums s1, s2.
void Mean_Spread(float s1, float s2, int32_t n, float& mean, float& spread) {
  // n has to be at least 1, which Close_Mic_File checks first. Sizes 100 and 200 give s1 = 300 and
  // s2 = 50000, hence mean 150 and spread sqrt(25000 - 22500) = 50. The absolute value keeps
  // rounding from putting a negative number under the root when the values are equal.
  const float fn = static_cast<float>(n);
  mean = s1 / fn;
  spread = std::sqrt(std::fabs(s2 / fn - mean * mean));
}

void Possible_Reasons(const char* what) {
  Line("  Possible reasons: (1) The broadening of reflections is resolution limited");
  Line(std::string("                    (2) No ") + what + " parameter has been refined");
  Line("                    (3) The resolution function is not properly given");
}

// A refined Gaussian strain U below zero (zero within its sigma, as often
// for a sample without strain) makes HG^2 negative: the reflections it
// marks resolution limited are said to be so by the strain, their size left
// out of the average, however broad their Lorentzian size part.
void Negative_Strain_Note(int32_t k, int32_t n) {
  const float u = Phase_Value(k, Ph_U, n);
  // Both conditions count: HG^2 can fall below zero with a positive U, and a negative U need not
  // have marked any reflection.
  if (Mic.n_gaussian_negative == 0 || !(u < 0.0f)) return;
  Line("");
  records::Write_Formatted(Mic_Unit, "(a,g12.4,a)",
                           {"  The refined Gaussian strain U of the phase is negative (U =", u, "):"});
  records::Write_Formatted(Mic_Unit, "(a,i5,a)",
                           {"  the sample Gaussian width HG^2 = HGo^2 - HGi^2 is negative for",
                            Mic.n_gaussian_negative, " reflections,"});
  Line("  marked \"<- Resolution limited\" above: their apparent size is left out of the average.");
}

}  // namespace

void Write_Mic_Header(int32_t k, int32_t n) {
  const int32_t unit = Pcr_Pat(n).IXUNIT;
  if (unit == 1) {
    Line("!   Microstructural analysis not available at present for T.O.F.");
    return;
  }
  if (unit != 0) return;
  Line("!  MICRO-STRUCTURAL ANALYSIS FROM QUANDREL (still under development!)");
  Line("!  " + std::string(66, '='));
  records::Write_Formatted(
      Mic_Unit, "(2(a,i3),1x,a30)",
      {"!  Pattern No:", n, " Phase No: ", k, vdl::Padded(vdl::Fit(Phase(k).Phase_Name, 30), 30)});
  Line("!  Code of PCR-file: " + vdl::Padded(Pcr.File_Names[0], File_Name_Length));
  Line("!  Date and Time   : " + vdl::Padded(console::Date_Time_Line, 70));
  for (const char* l : Header_Lines) Line(l);
}

// Works in two stages. The observed minus the instrumental widths decide whether the reflection is
// broadened at all and give the printed betas; then the size and strain parts are rebuilt from the
// phase's parameters and give the apparent size and the maximum strain. The sums are only added
// to, so the caller has to zero them before the first reflection.
void Write_Microstructure_Line(int32_t n, int32_t r, float icalc, float iobs, float& size_sum,
                               float& strain_sum, float& size_sum2, float& strain_sum2, int32_t& no_size,
                               int32_t& no_strain, bool* gaussian_negative) {
  // Set before any return, so the caller finds defined flags whichever way the function ends.
  no_size = no_strain = 0;
  if (gaussian_negative) *gaussian_negative = false;
  const detail::Refl_Word w = detail::Decode_Refl_Word(Arr.IREFS(r, n));
  const int32_t k = w.ph;
  const int32_t ivk = Arr.IHKL(r, n);
  const int32_t xunit = Pcr_Pat(n).IXUNIT;
  auto P = [&](int32_t slot) { return Phase_Value(k, slot, n); };
  const float d = Arr.REFS(r, 4, n), s = 1.0f / d;
  const float h_obs = Arr.REFS(r, 1, n), eta_obs = Arr.GAM(r, n), two_theta = Arr.REFS(r, 2, n);
  const float beta_vo0 = Breadth(h_obs, eta_obs);
  float hgo = Arr.HALFG(r, n), hlo = Arr.HALFL(r, n), hgi = 0.0f, hli = 0.0f;
  // For a 2theta pattern the instrumental Gaussian part is stored squared, the Lorentzian part as
  // a plain width. An abscissa other than 2theta or time of flight leaves both at zero.
  if (xunit == 0) {
    hgi = std::sqrt(Arr.GGI(r, n));
    hli = Arr.CCI(r, n);
  } else if (xunit == 1) {
    const Irf_Values& irf = Irf(n);
    const float d2 = d * d;
    // HALFG is a variance here: its root times 2.35482 = sqrt(8 ln 2) is the FWHM of a Gaussian.
    hgo = 2.35482f * std::sqrt(Arr.HALFG(r, n));
    // The highest power of d comes first in Sigma and Gamma: d = 2 gives 16 Sigma[0] + 4 Sigma[1]
    // + Sigma[2] and, for the Lorentzian width, 4 Gamma[0] + 2 Gamma[1] + Gamma[2].
    hgi = 2.35482f * std::sqrt(irf.Sigma[0] * d2 * d2 + irf.Sigma[1] * d2 + irf.Sigma[2]);
    hli = irf.Gamma[2] + irf.Gamma[1] * d + irf.Gamma[0] * d2;
  }
  // Gaussian widths subtract in squares, Lorentzian ones directly: HGo = 0.10 and HGi = 0.08 leave
  // HG^2 = 0.0036, a sample width of 0.06.
  const float hg2 = hgo * hgo - hgi * hgi, hl = hlo - hli;
  float hs = 0.0f, eta_s = 0.0f;
  // The absolute value only keeps the root defined; with a negative hg2 the function returns below
  // before this breadth is printed.
  Fwhm_Eta(std::sqrt(std::fabs(hg2)), hl, hs, eta_s);
  const float beta_tch0 = Breadth(hs, eta_s);
  const bool satellite = Phase(k).Nvk != 0 && ivk != 0;
  float hr = static_cast<float>(w.h), kr = static_cast<float>(w.k), lr = static_cast<float>(w.l);
  // A satellite lies at its indices plus the propagation vector: 1 0 0 with (0.5, 0, 0) becomes
  // 1.5 0 0. ivk counts from 1, and for a number above Max_Kvectors no vector is added.
  if (satellite && ivk <= Max_Kvectors) {
    const Vec3R& t = Phase(k).Prop_Vectors[static_cast<std::size_t>(ivk - 1)];
    hr += t[0];
    kr += t[1];
    lr += t[2];
  }
  // One negative difference is enough. Widths equal to the instrumental ones, a difference of
  // exactly zero, still go on to the analysis.
  if (hg2 < 0.0f || hl < 0.0f) {
    records::Write_Formatted(Mic_Unit, "(7f8.4,3i6,i6,a)",
                             {s, hgo, hgi, hlo, hli, hg2, hl, w.h, w.k, w.l, ivk, " <- Resolution limited"});
    // Both flags are set, so the reflection enters neither average.
    no_size = no_strain = 1;
    if (gaussian_negative) *gaussian_negative = hg2 < 0.0f;
    return;
  }
  const auto metric = pattern_reflections::Phase_Metric(k, n);
  float dst2 = 0.0f, f_size = 0.0f;
  // dst2 comes back as a squared strain width, hence the roots taken of it below, and f_size as a
  // term of the Lorentzian size width. Both calls get the satellite's fractional indices.
  microstructure::STRAIN(n, r, hr, kr, lr, k, dst2, s * s, metric, nullptr);
  microstructure::Calc_Size_Broadening(n, r, 1, hr, kr, lr, k, f_size, s * s, metric, nullptr);
  const profile_cw::Special_Terms own = profile_cw::Special_Reflection_Terms(r, n, k);
  if (xunit != 0) return;

  const float theta = two_theta / 2.0f;
  const float cos_t = vdl::numerics::Cosd_sp(theta), tan_t = vdl::numerics::Tand_sp(theta);
  // z shares the anisotropic strain between the two shapes: dst2 = 0.04 and z = 0.25 add 0.25 *
  // 0.2 = 0.05 to the Lorentzian width and 0.75^2 * 0.04 = 0.0225 to the squared Gaussian one.
  const float z = P(Ph_LorStr);
  // Size widths go as 1/cos(theta), strain widths as tan(theta). The absolute values keep a
  // negative refined parameter from turning a root into NaN.
  const float hgz = std::sqrt(std::fabs(P(Ph_GauSiz))) / cos_t;
  const float hlz = (P(Ph_Y) + f_size + own.dhl) / cos_t;
  const float hls = (P(Ph_X) + z * std::sqrt(std::fabs(dst2))) * tan_t;
  const float hgs = std::sqrt(std::fabs(P(Ph_U) + own.dhg2 + (1.0f - z) * (1.0f - z) * dst2)) * tan_t;
  float he = 0.0f, eta_e = 0.0f, hz = 0.0f, eta_z = 0.0f;
  Fwhm_Eta(hgs, hls, he, eta_e);
  Fwhm_Eta(hgz, hlz, hz, eta_z);

  // q takes a breadth in radians of 2theta to reciprocal angstroms, c one in degrees. With theta =
  // 30 and a wavelength of 1.54, c is 0.009815, so a size breadth of 0.1 degrees is 0.00098 and
  // the apparent size about 1019 angstroms.
  const float q = cos_t / Pattern(n).Lambda1, c = 0.017453292f * q;
  // 0.018578455 is (pi/180) sqrt(pi / (4 ln 2)) and 0.027415568 below is (pi/180)(pi/2): they turn
  // the FWHM in degrees of a pure Gaussian and a pure Lorentzian into integral breadths in
  // radians.
  const float g_obs = 0.018578455f * hgo, g_ins = 0.018578455f * hgi;
  float beta_g = std::sqrt(std::fabs(g_obs * g_obs - g_ins * g_ins)) * q;
  float beta_l = 0.027415568f * hl * q;
  float beta = beta_l;
  // A vanishing Gaussian part cannot be divided by, so the total is then the Lorentzian breadth
  // alone. At the other end beta_l = 0 gives t = 0 and beta = beta_g / (0.5 * 2) = beta_g.
  if (beta_g > 1.0e-8f) {
    const float t = std::fabs(beta_l / (1.7724539f * beta_g));
    beta = beta_g /
           (0.5f * std::sqrt(Pi * t * t + 4.0f) - (0.88622695f + 0.234f * std::exp(-2.176f * t)) * t);
  }
  float beta_vo = c * beta_vo0, beta_tch = c * beta_tch0;
  const float beta_size = c * Breadth(hz, eta_z), beta_strain = c * Breadth(he, eta_e);
  float app_size = 99999.0f, max_strain = 0.0f;
  // The limit corresponds to a size of 100000 angstroms. Below it the line shows 99999, which is
  // kept out of the sums.
  if (beta_size < 1.0e-5f) {
    no_size = 1;
  } else {
    app_size = 1.0f / beta_size;
    size_sum += app_size;
    size_sum2 += app_size * app_size;
  }
  if (beta_strain < 1.0e-5f) {
    no_strain = 1;
  } else {
    // A strain breadth of 0.001 at d = 2 comes out as 0.5 * 0.001 * 2 * 10000 = 10.
    max_strain = 0.5f * beta_strain * d * 10000.0f;
    strain_sum += max_strain;
    strain_sum2 += max_strain * max_strain;
  }
  // The factor 1000 is for the printed columns alone; size and strain were computed from unscaled
  // breadths.
  beta_g *= 1000.0f;
  beta_l *= 1000.0f;
  beta *= 1000.0f;
  beta_vo *= 1000.0f;
  beta_tch *= 1000.0f;
  // The item order has to match the heading and both formats. Fractional indices take 3f6.2 and
  // whole ones 3i6, the same 18 characters, so the columns stay aligned.
  std::vector<records::Item> v = {s, hgo, hgi, hlo, hli, beta_g, beta_l, beta, beta_vo, app_size, max_strain};
  if (satellite)
    v.insert(v.end(), {hr, kr, lr});
  else
    v.insert(v.end(), {w.h, w.k, w.l});
  v.insert(v.end(), {two_theta, h_obs, eta_obs, icalc, iobs, beta_tch});
  records::Write_Formatted(Mic_Unit,
                           satellite ? "(9f10.4,f10.2,f10.4,3f6.2,2x,3f8.4,2f10.2,f10.4)"
                                     : "(9f10.4,f10.2,f10.4,3i6,2x,3f8.4,2f10.2,f10.4)",
                           v);
}

bool Open_Mic_File(int32_t k, int32_t n) {
  // Sums and counts of an earlier file must not enter this one's averages.
  Mic = {};
  console::Open_Job_Files_Con(24, n, k);
  if (Msg.Open_Error) {
    console::Open_Error_Message_Con(0);
    return false;
  }
  Mic.open = true;
  // Kept for the message Close_Mic_File prints when the file cannot be completed.
  Mic.name = console::Open_File_Name;
  Write_Mic_Header(k, n);
  return true;
}

void Mic_Reflection(int32_t n, int32_t r, float icalc, float iobs) {
  if (!Mic.open) return;
  int32_t no_size = 0, no_strain = 0;
  bool gaussian_negative = false;
  Write_Microstructure_Line(n, r, icalc, iobs, Mic.size_sum, Mic.strain_sum, Mic.size_sum2, Mic.strain_sum2,
                            no_size, no_strain, &gaussian_negative);
  if (gaussian_negative) ++Mic.n_gaussian_negative;
  // Size and strain are counted apart, so a reflection without size broadening can still enter the
  // strain average.
  if (no_size != 1) ++Mic.n_size;
  if (no_strain != 1) ++Mic.n_strain;
}

bool Close_Mic_File(int32_t k, int32_t n) {
  if (!Mic.open) return true;
  // Cleared first, so a second call returns at once instead of writing the averages to a closed
  // unit.
  Mic.open = false;
  Negative_Strain_Note(k, n);
  if (Phase_Pat(k, n).Npr == 7) {
    float mean = 0.0f, spread = 0.0f;
    if (Mic.n_size >= 1) {
      Mean_Spread(Mic.size_sum, Mic.size_sum2, Mic.n_size, mean, spread);
      records::Write_Formatted(
          Mic_Unit, "(/,2(a,f9.2),a)",
          {"  Average apparent size   and standard deviation (anisotropy): ", mean, " (", spread, ")"});
    } else {
      Line("");
      Line("  Average apparent size cannot be calculated (no size broadening)! ");
      Possible_Reasons("size");
    }
    if (Mic.n_strain >= 1) {
      Mean_Spread(Mic.strain_sum, Mic.strain_sum2, Mic.n_strain, mean, spread);
      records::Write_Formatted(
          Mic_Unit, "(2(a,f9.4),a)",
          {"  Average maximum strain and standard deviation (anisotropy): ", mean, " (", spread, ")"});
    } else {
      Line("");
      Line("  Average apparent strain cannot be calculated! ");
      Possible_Reasons("strain");
    }
  }
  bool ok = true;
  // A failed close is reported but does not stop the direction files below.
  if (records::Close(Mic_Unit) != 0) {
    console::Print_Message_Con(" => Error writing file: " + Mic.name);
    ok = false;
  }
  if (std::abs(Phase(k).Jvi) == 5) {
    // The writer stands to the left of &&, so an earlier failure does not skip it. A direction
    // file is written only when at least one reflection counted for its kind.
    if (Mic.n_size >= 1) ok = Write_Size_File(k, n) && ok;
    if (Mic.n_strain >= 1) ok = Write_Strain_File(k, n) && ok;
  }
  return ok;
}

}  // namespace qd::final_output
