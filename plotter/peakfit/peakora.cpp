// Peakora, the constant-wavelength peak fit.
#include "plotter/peakfit/peakora.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/kit/message_box.hpp"
#include "platform/records/records.hpp"
#include "plotter/engine/config.hpp"
#include "plotter/engine/plot.hpp"
#include "plotter/engine/state.hpp"
#include "plotter/peakfit/fit_state.hpp"
#include "plotter/peakfit/internal.hpp"
#include "plotter/peakfit/pik.hpp"
#include "qd/peak_shapes/axial.hpp"
#include "vdl/common/text.hpp"
#include "vdl/least_squares/lsq.hpp"
#include "vdl/messages/gui/messages_gui.hpp"
#include "vdl/strings/numbers.hpp"

namespace plotter::peakfit {

namespace {

namespace en = plotter::engine;
namespace ls = vdl::least_squares;
namespace ps = qd::peak_shapes;
using records::Formatted_Text;

constexpr double Deg_Per_Rad2 = 114.59156;  // 360 / pi: 2theta from theta

// The work values of one peak in use, recomputed at point 1.
struct Peak_Work {
  // Suffix 1 is the first wavelength's component and 2 the second's: position, width, eta and
  // area. dp2 is the derivative of p2 by p, needed because only p is a parameter.
  float p = 0, p2 = 0, h1 = 0, h2 = 0, eta1 = 0, eta2 = 0, a1 = 0, a2 = 0, intensity = 0, dp2 = 1;
  float dh1[4] = {}, dh2[4] = {};  // dH/dU, dV, dW, dZ
};

// nbac and npk are set by Run_Peakora before the fit; the rest is derived from the parameters by
// Prepare, and the output after the fit reads it again.
struct Model_Work {
  int nbac = 0, npk = 0;
  bool doublet = false, asym = false;
  std::vector<Peak_Work> peaks;
};

Model_Work& Work() {
  static Model_Work work;
  return work;
}

float best_chi2 = 1.0e30f;

// Width of the Caglioti law at theta (radians) with its helpers.
void Width(double theta, float u, float v, float w, float z, float shift, float& h, float dh[4]) {
  // At theta = 45 degrees tan is 1, so U = 0.03, V = -0.02, W = 0.03 give a radicand of 0.04 and
  // hg = 0.2; with Z = 0 the width is 0.2 plus the shift, and dH/dU is 1 / 0.4 = 2.5. A radicand
  // at or below zero counts as no Gaussian width, and near zero the derivatives are set to 0 since
  // they divide by hg.
  const double t = std::tan(theta), c = std::cos(theta);
  const double radicand = (u * t + v) * t + w;
  const double hg = radicand > 0 ? std::sqrt(radicand) : 0.0;
  h = static_cast<float>(z / c + hg) + shift;
  const bool gauss = hg > 0.0001;
  dh[0] = gauss ? static_cast<float>(t * t / (2 * hg)) : 0.0f;
  dh[1] = gauss ? static_cast<float>(t / (2 * hg)) : 0.0f;
  dh[2] = gauss ? static_cast<float>(1 / (2 * hg)) : 0.0f;
  dh[3] = z > 0.000001f ? static_cast<float>(1 / c) : 0.0f;
}

// Turns the parameter vector into each peak's positions, widths, etas and areas. It has to run
// again whenever the values change, which is why the model calls it at the first point of every
// pass.
void Prepare(const ls::LSQ_State& st) {
  Model_Work& m = Work();
  const en::Profile_Fit_State& f = en::State().fit;
  const auto& v = st.values;
  const float r = v[0], u = v[3], vv = v[4], w = v[5], z = v[6], eta0 = v[7], xs = v[8];
  const float lr = Options().lambda_ratio;
  m.doublet = f.wave_mode == 1 || f.wave_mode == 3;
  // Below this sum of S_L and D_L the profile function is told to leave the asymmetry out.
  m.asym = v[1] + v[2] >= 0.00001f;
  m.peaks.assign(static_cast<std::size_t>(m.npk), Peak_Work{});
  for (int k = 0; k < m.npk; ++k) {
    Peak_Work& p = m.peaks[static_cast<std::size_t>(k)];
    const auto j = static_cast<std::size_t>(9 + m.nbac + 4 * k);
    p.p = v[j];
    p.intensity = v[j + 1];
    const float dh = v[j + 2], deta = v[j + 3];
    // Positions are 2theta in degrees; half of that over 57.29578 is theta in radians. Eta,
    // further down, uses 2theta in degrees as it stands: X = 0.005 and Eta0 = 0.2 give 0.4 at 40
    // degrees.
    const double theta = 0.5 * p.p / 57.29578;
    Width(theta, u, vv, w, z, dh, p.h1, p.dh1);
    p.eta1 = xs * p.p + eta0 + deta;
    // The intensity is the sum of both components: 300 with a ratio of 0.5 splits into 200 and
    // 100. With a ratio of 0 the first component holds all of it.
    p.a1 = p.intensity / (1 + r);
    if (m.doublet) {
      // By Bragg's law the second line's sine is the first's times the wavelength ratio. It can
      // pass 1 near 180 degrees, where asin has no value, so it is capped.
      const double s = std::min(1.0, std::sin(theta) * lr);
      p.p2 = static_cast<float>(Deg_Per_Rad2 * std::asin(s));
      const double theta2 = p.p2 / Deg_Per_Rad2;
      Width(theta2, u, vv, w, z, dh, p.h2, p.dh2);
      p.eta2 = xs * p.p2 + eta0 + deta;
      p.a2 = p.a1 * r;
      // This is lr cos(theta1) / cos(theta2): at theta = 30 degrees and lr = 1.0025 it is about
      // 1.0033. At the cap p2 no longer moves with p, so the derivative is 0 and the division by
      // zero is avoided.
      p.dp2 = s < 1.0 ? static_cast<float>(lr * std::cos(theta) / std::sqrt(1 - s * s)) : 0.0f;
    } else {
      // A zero h2 is one of the tests that keep the model from computing a second component, and a
      // zero a2 cancels its terms in the sums.
      p.p2 = p.p, p.h2 = 0, p.a2 = 0, p.dp2 = 1;
    }
  }
}

ls::LSQ_Conditions& Cond() { return Conditions(); }

// Serves as the solver's callback for the final values: 9 globals, the background heights, then 4
// values per peak, in the order Listing_Head assumes.
void Write_Peakora_Final() {
  const auto print = [](const std::string& t) { vdl::messages::gui::Print_Screen_Line_Gui(t); };
  detail::Print_Final_Head();
  const char* labels[9] = {"Kalph2/Kalph1 ratio: ", "Asymmetry-1(S_L)   : ", "Asymmetry-2(D_L)   : ",
                           "  U-Caglioti       : ", "  V-Caglioti       : ", "  W-Caglioti       : ",
                           "  Z-(Z/cosTheta)   : ", "  Eta0(PV-function): ", "X(Eta=Eta0+X 2Theta: "};
  for (std::size_t k = 0; k < 9; ++k) print(labels[k] + detail::Value_Sigma(k));
  print(" ");
  print("  Background Parameters:");
  print("       2Theta        Background ");
  detail::Print_Background_Block(9);
  detail::Print_Peak_Block(9 + en::State().fit.nbac, 4,
                           "            2Theta         Intensity        Shift-FWHM         Shift-Eta");
}

// Peakora_Model has an extra peak_part argument, so this wrapper supplies the five-argument form
// handed to Run_Least_Squares.
void Model(int i, float x, float& y, ls::LSQ_State& state, bool derivatives) {
  Peakora_Model(i, x, y, state, derivatives);
}

// One resolution line of the K-alpha1 component of peak k.
std::string Resolution_Line(const Peak_Work& p, float sl, float dl) {
  const float h = p.h1, eta = p.eta1;
  if (h < 0.000001f || eta > 1 || eta < 0.000001f)
    return Formatted_Text("(1X,F12.6,1X,2A,2F12.6)", {p.p, "    ******", "    ******", sl, dl});
  bool bracketed = false;
  // Solves the Thompson-Cox-Hastings polynomial for q = HL / H. Its coefficients add up to 1, so
  // an eta between 0 and 1 always has its root between 0 and 1; eta = 0.5 gives q of about 0.42,
  // and a width of 0.2 then holds HL of about 0.084.
  const float q = Find_Root_Brent(
      [eta](float t) { return 1.36603f * t - 0.47719f * t * t + 0.11116f * t * t * t - eta; }, 0, 1,
      0.000001f, bracketed);
  const float hl = q * h;
  // With HL known, the fifth-power width formula is solved for HG. At g = 0 it yields HL, not
  // above h, and at g = h at least h, so 0 and h enclose the root.
  const float hg = Find_Root_Brent(
      [h, hl](float g) {
        const double v = std::pow(g, 5) + 2.69269 * std::pow(g, 4) * hl + 2.42843 * std::pow(g, 3) * hl * hl +
                         4.47163 * g * g * std::pow(hl, 3) + 0.07842 * g * std::pow(hl, 4) + std::pow(hl, 5);
        return static_cast<float>(std::pow(v, 0.2)) - h;
      },
      0, h, 0.000001f, bracketed);
  return Formatted_Text("(1X,F12.6,1X,4F12.6)", {p.p, hg, hl, sl, dl});
}

constexpr int Listing_Unit = 98;
constexpr int Irf_Unit = 99;

void Put(int unit, const std::string& line) { records::Write_Record(unit, line); }

// Also prepares the solver's state, not only the listing: the parameter count, the number of free
// parameters and the values forced to zero are set here, so it must come before the fit.
void Listing_Head(const profiles::Plot_Profile& profile, int npk) {
  const en::Profile_Fit_State& f = en::State().fit;
  ls::LSQ_State& st = State();
  const int u = Listing_Unit;
  detail::Listing_Banner(Listing_Unit, "Peakora", profile.title);
  Put(u, " => 2Theta range, peaks and cycles read ");
  Put(u, Formatted_Text("(A,1X,F12.6)", {" => 2Theta(init)    :", f.line1.x}));
  Put(u, Formatted_Text("(A,1X,F12.6)", {" => 2Theta(fin )    :", f.line2.x}));
  Put(u, Formatted_Text("(A,1X,I5)", {" => Number of peaks :", npk}));
  Put(u, Formatted_Text("(A,1X,I5)", {" => Number of background points :", f.nbac}));
  Put(u, Formatted_Text("(A,1X,I5)", {" => Number of cycles:", Cond().max_calls}));
  Put(u, Formatted_Text("(A,2F14.6)", {" => Wave (A)               :", f.lambda[0], f.lambda[1]}));
  // 9 globals, the background heights and 4 per peak: 4 background points and 3 peaks make 9 + 4 +
  // 12 = 25.
  st.param_count = 9 + f.nbac + 4 * npk;
  // Modes 0 and 2 have no second component in Prepare either. Clearing the ratio's code before the
  // count below keeps it out of the free parameters.
  if (f.wave_mode == 0 || f.wave_mode == 2) st.values[0] = 0, st.codes[0] = 0;
  int free = 0;
  for (int k = 0; k < st.param_count; ++k) free += st.codes[static_cast<std::size_t>(k)] != 0 ? 1 : 0;
  Cond().free_params = free;
  if (st.values[2] <= 0.00001f) st.values[2] = 0;
  Put(u, "");
  Put(u, " => Global parameters                 Flag");
  const char* g[3] = {
      " => Kalph2/Kalph1 ratio    :", " => Asymmetry parameter S_L:", " => Asymmetry parameter D_L:"};
  const auto value_code = [&](const char* label, std::size_t k) {
    Put(u, Formatted_Text("(A,F14.6,I3)", {label, st.values[k], static_cast<std::int32_t>(st.codes[k])}));
  };
  for (std::size_t k = 0; k < 3; ++k) value_code(g[k], k);
  Put(u, "");
  for (const char* t :
       {"      Profile Parameters for Pseudo-Voigt", "        pV(x) = ETA* L(x) + (1-ETA)* G(x)",
        "    FWHM = SQRT((U tanT + V) tanT + W) + Z/cosT", "    ETA  = Eta0 + X * 2T "})
    Put(u, t);
  Put(u, "");
  const char* p[6] = {
      " => Parameter  U           :", " => Parameter  V           :", " => Parameter  W           :",
      " => Parameter  Z           :", " => Parameter Eta0         :", " => Parameter  X           :"};
  for (std::size_t k = 0; k < 6; ++k) value_code(p[k], 3 + k);
  Put(u, "");
  Put(u, " => Background parameters");
  Put(u, "      Scatt. Variable     Background  Flag");
  const std::vector<en::Point>& b = en::State().background_points;
  for (int i = 0; i < f.nbac; ++i) {
    const auto k = static_cast<std::size_t>(9 + i);
    const float x = static_cast<std::size_t>(i) < b.size() ? b[static_cast<std::size_t>(i)].x : 0.0f;
    Put(u, Formatted_Text("(2F18.4,I4)", {x, st.values[k], static_cast<std::int32_t>(st.codes[k])}));
  }
  Put(u, "");
  Put(u, "      Position      Intensity      D-Gamma         D-Eta          Flags");
  Put(u, "");
  for (int k = 0; k < npk; ++k) {
    const auto j = static_cast<std::size_t>(9 + f.nbac + 4 * k);
    std::vector<records::Item> items = {st.values[j], st.values[j + 1], st.values[j + 2], st.values[j + 3]};
    for (std::size_t q = 0; q < 4; ++q) items.emplace_back(static_cast<std::int32_t>(st.codes[j + q]));
    Put(u, Formatted_Text("(F14.6,F14.2,2F14.6,5X,4I3)", items));
  }
  Put(u, "");
  Put(u, Formatted_Text("(A,I4)", {" => Total number of refined parameters: ", Cond().free_params}));
  Put(u, "");
}

bool Open_Unit(int unit, const std::string& name, records::Open_Status status, bool append = false) {
  records::Open_Options o;
  o.status = status;
  o.action = records::Open_Action::Write;
  if (append) o.position = records::Open_Position::Append;
  return records::Open(unit, name, o) == records::Ok;
}

}  // namespace

// The one set of fit arrays, shared by both fits; Nevrix stores its background here too.
Fit_Arrays& Arrays() {
  static Fit_Arrays arrays;
  return arrays;
}

// Computes the background plus all peaks at one point, and the derivatives when asked. The peaks
// come from the last call with i = 1, so points taken after a change of values must start there.
// peak_part, when given, receives the sum without the background.
void Peakora_Model(int i, float x, float& y, ls::LSQ_State& st, bool derivatives, float* peak_part) {
  Model_Work& m = Work();
  if (i == 1) Prepare(st);
  const auto& v = st.values;
  const int nb = std::min<int>(m.nbac, static_cast<int>(en::State().background_points.size()));
  std::size_t lo = 9;
  float a = 0;
  const float bg = detail::Broken_Line(x, m.nbac, 9, v, lo, a);

  // i counts from 1 and the array from 0; a point beyond the array is computed but its background
  // is not stored.
  if (static_cast<std::size_t>(i - 1) < Arrays().background.size())
    Arrays().background[static_cast<std::size_t>(i - 1)] = bg;
  if (derivatives)
    std::fill(st.derivatives.begin(), st.derivatives.begin() + std::min<std::ptrdiff_t>(st.param_count, 3000),
              0.0f);
  if (derivatives && nb >= 2) {
    st.derivatives[lo] = 1 - a;
    st.derivatives[lo + 1] = a;
  } else if (derivatives && nb == 1) {
    st.derivatives[9] = 1;
  }
  const float sl = v[1], dl = v[2], r = v[0];
  float sum = 0;
  for (int k = 0; k < m.npk; ++k) {
    const Peak_Work& p = m.peaks[static_cast<std::size_t>(k)];
    ps::Axial_Result o1, o2;
    // A component is computed only within 40 full widths of its centre: 4 degrees for a width of
    // 0.1. Further out o1 or o2 stays as constructed, and the sums below count on that being zero.
    if (p.h1 > 0 && std::abs(2 * (x - p.p) / p.h1) < 80)
      o1 = ps::Calc_Prof_Asym(std::max(0.000001f, p.eta1), p.h1, sl, dl, x, p.p, m.asym, 0);
    if (m.doublet && p.h2 > 0 && std::abs(2 * (x - p.p2) / p.h2) <= 80)
      o2 = ps::Calc_Prof_Asym(p.eta2, p.h2, sl, dl, x, p.p2, m.asym, 0);
    sum += p.a1 * o1.value + p.a2 * o2.value;
    if (!derivatives) continue;
    auto& d = st.derivatives;
    const auto j = static_cast<std::size_t>(9 + m.nbac + 4 * k);
    // Moving the first line drags the second along at the rate dp2, so both slopes enter the one
    // position.
    d[j] = p.a1 * o1.d_pos + p.a2 * o2.d_pos * p.dp2;
    d[j + 1] = (o1.value + r * o2.value) / (1 + r);
    d[j + 2] = p.a1 * o1.d_fwhm + p.a2 * o2.d_fwhm;
    d[j + 3] = p.a1 * o1.d_eta + p.a2 * o2.d_eta;
    d[1] += p.a1 * o1.d_a1 + p.a2 * o2.d_a1;
    d[2] += p.a1 * o1.d_a2 + p.a2 * o2.d_a2;
    // U, V, W and Z act only through the two widths, so their derivatives are the width's times
    // the factors stored by Width.
    for (std::size_t q = 0; q < 4; ++q) d[3 + q] += p.a1 * o1.d_fwhm * p.dh1[q] + p.a2 * o2.d_fwhm * p.dh2[q];
    // Eta0 and the peak's eta shift are added together and share one derivative, so this must
    // follow the line that sets d[j + 3].
    d[7] += d[j + 3];
    d[8] += p.a1 * o1.d_eta * p.p + p.a2 * o2.d_eta * p.p2;
    // Derivative of I (o1 + r o2) / (1 + r) by r. With I = 90, r = 0.5, o1 = 0.6 and o2 = 0.2 it
    // is 90 * -0.4 / 2.25 = -16.
    if (m.doublet) d[0] += p.intensity * (o2.value - o1.value) / ((1 + r) * (1 + r));
  }
  y = bg + sum;
  if (peak_part) *peak_part = sum;
}

// Brent's method: interpolated steps, with bisection when they do not shrink the bracket well
// enough. It does not stop when a and b fail to enclose a root but clears bracketed, and after 100
// rounds it returns its latest b, so a caller unsure of its ends must look at the flag.
float Find_Root_Brent(const std::function<float(float)>& f, float a, float b, float tolerance,
                      bool& bracketed) {
  constexpr float eps = 3.0e-8f;
  float fa = f(a), fb = f(b);
  bracketed = !((fa > 0 && fb > 0) || (fa < 0 && fb < 0));
  float c = b, fc = fb, d = 0, e = 0;
  for (int iter = 0; iter < 100; ++iter) {
    // c must lie across the root from b. Starting with c = b makes this branch run in the first
    // round, which sets c to a, unless f(b) is already 0.
    if ((fb > 0 && fc > 0) || (fb < 0 && fc < 0)) {
      c = a, fc = fa;
      d = b - a, e = d;
    }
    // Keeps b the better of the two ends, since b is what is returned.
    if (std::abs(fc) < std::abs(fb)) {
      a = b, b = c, c = a;
      fa = fb, fb = fc, fc = fa;
    }
    const float tol1 = 2 * eps * std::abs(b) + 0.5f * tolerance;
    const float xm = 0.5f * (c - b);
    if (std::abs(xm) < tol1 || std::abs(fb) < eps) return b;
    if (std::abs(e) >= tol1 && std::abs(fa) > std::abs(fb)) {
      const float s = fb / fa;
      float p = 0, q = 0;
      // With only two distinct points the step is a secant; with three it is inverse quadratic
      // interpolation.
      if (a == c) {
        p = 2 * xm * s;
        q = 1 - s;
      } else {
        const float qq = fa / fc, rr = fb / fc;
        p = s * (2 * xm * qq * (qq - rr) - (b - a) * (rr - 1));
        q = (qq - 1) * (rr - 1) * (s - 1);
      }
      if (p > 0) q = -q;
      p = std::abs(p);
      // The step p / q is taken only if it stays within about three quarters of the way from b to
      // c and is under half the step before last; otherwise the interval is halved.
      if (2 * p < std::min(3 * xm * q - std::abs(tol1 * q), std::abs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = xm, e = d;
      }
    } else {
      d = xm, e = d;
    }
    a = b, fa = fb;
    // Moves by at least tol1, towards c, so that the search cannot stall on steps too small to
    // matter.
    b += std::abs(d) > tol1 ? d : (xm >= 0 ? tol1 : -tol1);
    fb = f(b);
  }
  return b;
}

int Run_Peakora(const std::string& file_name, profiles::Plot_Profile& profile) {
  en::Plot_State& s = en::State();
  en::Profile_Fit_State& f = s.fit;
  ls::LSQ_State& st = State();
  ls::LSQ_Conditions& c = Cond();
  c.converged = false, c.corrmax = 70, c.tolerance = 0.00001f;
  const int npk = detail::Peaks_In_Use();
  const std::string base = Base_Name(file_name);
  const Fit_Options& opt = Options();
  Model_Work& work = Work();
  work.nbac = f.nbac, work.npk = npk;

  if (opt.create_irf) {
    const std::string irf = base + "_pf.irf";
    std::error_code ec;
    const bool exists = std::filesystem::exists(irf, ec);
    // A file already there is opened at its end, and the heading is written only to a new one.
    if (Open_Unit(Irf_Unit, irf, exists ? records::Open_Status::Old : records::Open_Status::New, exists) &&
        !exists) {
      Put(Irf_Unit, "! Resolution function (IRESO=8) : 2theta(deg.)   HG(deg.)   HL(deg.)   S_L   D_L");
      Put(Irf_Unit,
          Formatted_Text("(5X,I3,A)", {npk, "    <<<< Include number of points in the following list"}));
    }
  }
  Open_Unit(Listing_Unit, base + "_pf.out", records::Open_Status::Replace);
  Listing_Head(profile, npk);

  std::vector<std::size_t> taken;
  float chi2 = 0;
  if (!detail::Run_Least_Squares(profile, Listing_Unit, Model, best_chi2, Write_Peakora_Final, taken, chi2)) {
    // The resolution file was opened before the fit, so the failing path has to close it as well.
    if (records::Is_Connected(Irf_Unit)) records::Close(Irf_Unit);
    return 1;
  }
  const Fit_Arrays& a = Arrays();
  if (records::Is_Connected(Irf_Unit)) {
    for (const Peak_Work& p : work.peaks) Put(Irf_Unit, Resolution_Line(p, st.values[1], st.values[2]));
    records::Close(Irf_Unit);
  }

  // The calculated curve, the plot's layout and the peaks as reflections.
  const float upper = detail::Show_Fit(profile, taken, npk, 9 + f.nbac, 4);
  s.show_bgr = false;
  profiles::Plot_Profile_List& list = profiles::List();
  // Slot 1 is the fitted profile and the peaks follow: 3 peaks fill slots 2 to 4 and nperfiles
  // becomes 4. Above 15 peaks the single curves are left out even when asked for.
  if (opt.plot_peaks && npk <= 15) {
    list.nperfiles = npk + 1;
    for (int k = 0; k < npk; ++k) {
      const Peak_Work& p = work.peaks[static_cast<std::size_t>(k)];
      const auto slot = static_cast<std::size_t>(k + 2);
      list.files[slot].file_name = Formatted_Text("(A,I2)", {"Peak_number: ", k + 1});
      // The copy comes first because only the y of the fitted points is replaced below; taken[q]
      // is the place in the profile of fit point q. The background is added so that each peak
      // stands on it.
      profiles::Copy_Profile(profile, list.profiles[slot]);
      std::vector<float> o1(a.x.size()), o2(a.x.size());
      ps::Calc_Prof_Asym_B(a.x, o1, p.p, std::max(0.000001f, p.eta1), p.h1, st.values[1], st.values[2]);
      if (work.doublet) ps::Calc_Prof_Asym_B(a.x, o2, p.p2, p.eta2, p.h2, st.values[1], st.values[2]);
      for (std::size_t q = 0; q < taken.size(); ++q)
        list.profiles[slot].y[taken[q]] = p.a1 * o1[q] + p.a2 * o2[q] + a.background[q];
    }
    detail::Write_Obs_Calc("peakora_obscalc.xyy", profile, npk);
  } else {
    list.nperfiles = 1;
    // "Save Calculated Pattern" writes the table without the peaks' curves.
    if (opt.save_calc) detail::Write_Obs_Calc("peakora_obscalc.xyy", profile, 0);
  }
  if (opt.create_ipc) detail::Write_Peak_Intensities(base + "_pf.ipc", profile.title, npk, 9 + f.nbac, 4);
  en::Plot_Graph2d(list.nperfiles, f.line1.x, f.line2.x, s.plot_ymin, upper);

  // The refined values back into the set-up.
  f.ka_ratio = st.values[0];
  f.asym = {st.values[1], st.values[2]};
  // glob holds U, V, W, Z, Eta0 and X, which are parameters 3 to 8; the ratio and the asymmetries
  // before them have fields of their own.
  for (std::size_t k = 0; k < 6; ++k) f.glob[k] = st.values[3 + k];
  detail::Write_Back(9, 4);
  f.done = true;
  Write_Pik_File_CW(chi2, file_name, profile.title);
  Arrays().weight.clear();
  return 0;
}

}  // namespace plotter::peakfit
