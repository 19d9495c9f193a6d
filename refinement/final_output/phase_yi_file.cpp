// The contribution of one phase to one pattern, point by point (.sub).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/job_files.hpp"
#include "qd/console/output.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/final_output/pattern_exports.hpp"
#include "qd/peak_shapes/background_point.hpp"
#include "qd/peak_shapes/peak_profile.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace qd::final_output {

namespace {

namespace ps = qd::peak_shapes;
// Write_Phase_Yi_File has the console routines open the file and then writes and closes on this
// number, so the two must agree.
constexpr int Unit = 23;
// Degrees per radian: stored angles are divided by it before a sine, cosine or tangent is taken.
constexpr float Deg = 57.29578f;

}  // namespace

namespace detail {

// Sums the reflections of phase ph that reach point i. With partner null, each reflection uses its
// own intensity, FF(a, ip). Otherwise partner, indexed from reflection 1, names the row of FF to
// read and q its column. With partner {0, 1}, reflection 1 is left out, reflection 2 takes row 1,
// and reflection 3, beyond the table, takes its own row 3.
float Phase_Point_Value(int32_t i, int32_t ip, int32_t ph, const std::vector<int32_t>* partner, int32_t q) {
  ps::Peak_Point_State& s = ps::Peak_Point;
  const Pcr_Pattern& pc = Pcr_Pat(ip);
  const Pattern_Params& pat = Pattern(ip);
  const profile_cw::Pattern_Cycle_State& st = profile_cw::Cycle_Pattern(ip);
  const float x = Arr.TXV(i, ip);
  s.POINT_X = x;
  const int64_t kr = profile_cw::KR(i, ip);
  // This value stands for a point without a window, so it is tested before the code is split into
  // first and last reflection.
  if (kr == Dim.MaxREFLX) return 0.0f;
  const int32_t first = profile_cw::First_Of(kr), last = profile_cw::Last_Of(kr);
  // Reflections are numbered from 1, so a 0 at either end means an empty window, and the phase
  // adds nothing at this point.
  if (first == 0 || last == 0 || last < first) return 0.0f;
  const int32_t npr = Phase_Pat(ph, ip).Npr;
  auto P = [&](int32_t slot) { return Phase_Value(ph, slot, ip); };
  ps::Phase_Shape& shape = ps::Shape(ph, ip);
  float y = 0.0f;
  for (int32_t a = first; a <= last; ++a) {
    const int32_t own = profile_cw::Phase_Of_Code(Arr.IREFS(a, ip));
    s.PEAK_PHASE = own;
    // The window mixes the reflections of all phases. PEAK_PHASE is set before this test, so after
    // the loop it holds the phase of the window's last reflection, even one skipped here.
    if (own != ph || !profile_cw::Was_Prepared(st, a)) continue;
    const int32_t mate = partner != nullptr && static_cast<std::size_t>(a) <= partner->size()
                             ? (*partner)[static_cast<std::size_t>(a - 1)]
                             : a;
    if (mate == 0) continue;
    const float t = Arr.REFS(a, 2, ip), h = Arr.REFS(a, 1, ip);
    s.PEAK_FWHM = h;
    const float two_theta = t / Deg;
    const float tan_th = std::tan(two_theta / 2.0f);
    // Energy and time-of-flight peaks have no low-angle asymmetry.
    s.ASYM_ON = pc.IXUNIT == 0 && t <= pat.AsyLim;
    // The mixing as the point routine forms it, with the LorStr term, so
    // that the phases' files add up to the calculated profile.
    if (npr == 5 || npr == 11 || npr == 12) {
      // SHAPE_PH belongs to the phase, not to the reflection, so it has to be formed again for
      // each reflection before Profile_Value is called.
      shape.SHAPE_PH = P(Ph_Shape1) + P(Ph_X) * t + P(Ph_LorStr) * h;
      if (npr == 11) {
        shape.SHAPE_R_PH = P(Ph_Etar0) + P(Ph_Xr) * t;
        s.PEAK_FWHM_R = Arr.HALFL(a, ip);
      }
      if (npr == 12) {
        s.AXIAL_SL = Arr.SL_I(a, ip) + P(Ph_S_L);
        s.AXIAL_DL = Arr.DL_I(a, ip) + P(Ph_D_L);
      }
    } else if (npr == 6) {
      // The two extra terms fall with the position and its square, so they matter most at low t.
      // The check receives only phase and pattern, so the value must be stored before the call.
      shape.SHAPE_PH = P(Ph_Shape1) + 100.0f * P(Ph_X) / t + 10000.0f * P(Ph_Y) / (t * t);
      ps::Check_PearsonVII_M(ph, ip);
    } else if (npr == 7) {
      shape.SHAPE_PH = Arr.GAM(a, ip);
      if (pc.IXUNIT == 1) {
        // The slots follow the order of the time-of-flight shapes below (alpha, beta, H, eta,
        // kappa, d); this shape has no alpha, beta or kappa and leaves them zero.
        s.TOF_SHAPE = {0.0f, 0.0f, h, Arr.GAM(a, ip), 0.0f, Arr.REFS(a, 4, ip)};
      } else {
        s.AXIAL_SL = Arr.SL_I(a, ip) + P(Ph_S_L);
        s.AXIAL_DL = Arr.DL_I(a, ip) + P(Ph_D_L);
      }
    } else if (npr == 9 || npr == 10 || npr == 13) {
      // alpha, beta, H, eta, kappa, d
      s.TOF_SHAPE = {Arr.REFS(a, 5, ip), Arr.REFS(a, 6, ip), h,
                     Arr.GAM(a, ip),     P(Ph_Beta1),        Arr.REFS(a, 4, ip)};
    } else if (npr == 4) {
      shape.SHAPE_PH = P(Ph_Shape1);
      s.TRI_FRAC1 = P(Ph_X);
      s.TRI_OFFSET = P(Ph_Shp1) * Deg * tan_th;
      s.TRI_FRAC2 = P(Ph_Shp2) * tan_th + P(Ph_Y);
    }
    float shift = 0.0f;
    if (pc.IXUNIT == 1) {
      const float d = Arr.REFS(a, 4, ip);
      // Profile 10 takes its position as it stands: the negative shift cancels the zero added to
      // the peak below. With a zero of 5 and t of 10000 the peak stays at 10000.
      shift = npr == 10 ? -Pattern_Value(Pat_Zero, ip) : Pattern(ip).Dtt2_Eff * d * d + Irf(ip).Zero_i;
    } else if (pc.IXUNIT == 2) {
      const float d = Arr.REFS(a, 4, ip);
      shift = Pattern(ip).Dtt2_Eff / (d * d);
    } else {
      // A perpendicular displacement varies with the cosine of the full angle, the other kind with
      // that of half the angle. The pattern's and the phase's own displacement terms are added
      // together.
      const float c = pc.Perp_Displacement ? std::cos(two_theta) : std::cos(two_theta / 2.0f);
      shift = P(Ph_Zero) + (Pattern_Value(Pat_SyCos, ip) + P(Ph_SyCos)) * c +
              (Pattern_Value(Pat_SySin, ip) + P(Ph_SySin)) * std::sin(two_theta);
    }
    const float peak = Pattern_Value(Pat_Zero, ip) + t + shift;
    s.PEAK_X = peak;
    const float delta = x - peak;
    s.PEAK_DELTA = delta;
    // Profile 11 has two widths: points above the peak use HALFL, points at or below it use h.
    const float w = npr == 11 && delta > 0.0f ? Arr.HALFL(a, ip) : h;
    const float r = delta * delta / (w * w);
    // Cuts the peak off at Wdt widths, comparing squares to spare a root. With a width of 0.2 and
    // Wdt 5, a point 1.2 away gives 36 against 25 and is skipped; one 0.8 away gives 16 and
    // counts.
    if (r > pat.Wdt * pat.Wdt) continue;
    const float tan_2th = std::abs(t - 90.0f) < 1.0e-5f ? 1.0e37f : std::tan(two_theta);
    float asym = 1.0f;
    if (s.ASYM_ON) {
      float fa = 0.0f, fb = 0.0f;
      ps::Calc_Gauss_Terms(delta / h, fa, fb);
      asym = 1.0f - (P(Ph_Asy1) * fa + P(Ph_Asy2) * fb) / tan_th -
             (P(Ph_Asy3) * fa + P(Ph_Asy4) * fb) / tan_2th;
      // A strong asymmetry could turn the factor zero or negative and make the peak subtract
      // counts; the floor keeps it slightly positive.
      if (asym <= 0.0f) asym = 1.0e-4f;
    }
    // Receives only r and the peak position; the offset, width and shape parameters come from the
    // shared peak and phase state, so everything set above must be in place first.
    const float omega = ps::Profile_Value(ip, npr, r, peak);
    const float f2 = partner != nullptr ? Arr.FF(mate, q) : Arr.FF(a, ip);
    y += P(Ph_Scale) * Arr.REFS(a, 3, ip) * omega * asym * f2 * Arr.CORR(a, ip);
  }
  return y;
}

}  // namespace detail

bool Write_Phase_Yi_File(int32_t ip, int32_t ph, int32_t /*mag*/) {
  console::Open_Job_Files_Con(19, ip, ph);
  if (Msg.Open_Error) {
    console::Open_Error_Message_Con(1);
    return false;
  }
  // A copy taken at once, so that the message after the close still names this file if the shared
  // name changes in between.
  const std::string name = console::Open_File_Name;
  const Pcr_Pattern& pc = Pcr_Pat(ip);
  const Pattern_Params& pat = Pattern(ip);
  const float zero = Pattern_Value(Pat_Zero, ip);
  const std::string title = vdl::Padded(vdl::Fit(Phase(ph).Phase_Name, 30), 30);
  const bool equal_step = pat.Equal_Step == 1;
  if (equal_step)
    records::Write_Formatted(Unit, "(f10.4,f10.6,f10.4,a,i3,1x,a)",
                             {pat.Thmin - zero, pat.Step, pat.Thmax - zero, "   ! Phase No: ", ph, title});
  else
    records::Write_Formatted(Unit, "(a,i3,1x,a)", {"! Phase No: ", ph, title});
  console::Print_Message_Number_Con(" Contribution to Yi for phase: ", ph, 0.0f, 1);

  const int32_t npts = Dim.NPTS[static_cast<std::size_t>(ip - 1)];
  // All values are collected first because the constant-step layout writes them in one call, ten
  // to a line. A negative point count gives an empty table.
  std::vector<float> v(static_cast<std::size_t>(std::max(npts, 0)));
  for (int32_t i = 1; i <= npts; ++i) {
    // The magnetic preparation stores its intensities in FF as well.
    float y = detail::Phase_Point_Value(i, ip, ph);
    // IOT 2 asks for the phase alone; any other value puts it on top of the background.
    if (pc.IOT != 2) y += ps::Get_Background_Point(i, ip);
    v[static_cast<std::size_t>(i - 1)] = y;
  }
  if (equal_step) {
    std::vector<records::Item> items;
    for (float y : v) {
      // Nearest integer, halves away from zero; held within 32 bits (a value
      // that is not a number is written as 0).
      const double r = std::isnan(y)
                           ? 0.0
                           : std::clamp(std::round(static_cast<double>(y)), -2147483648.0, 2147483647.0);
      items.emplace_back(static_cast<int32_t>(r));
    }
    records::Write_Formatted(Unit, "(10i8)", items);
  } else if (pc.IXUNIT == 0) {
    for (int32_t i = 1; i <= npts; ++i) {
      const float x = Arr.TXV(i, ip);
      const float half = x / 2.0f / Deg;
      const float corrected = x - (zero + Pattern_Value(Pat_SyCos, ip) * std::cos(half) +
                                   Pattern_Value(Pat_SySin, ip) * std::sin(half));
      records::Write_Formatted(Unit, "(f14.6,f14.4)", {corrected, v[static_cast<std::size_t>(i - 1)]});
    }
  } else {
    // Time of flight and energy: the abscissa less the zero shift.
    for (int32_t i = 1; i <= npts; ++i)
      records::Write_Formatted(Unit, "(f14.6,f14.4)",
                               {Arr.TXV(i, ip) - zero, v[static_cast<std::size_t>(i - 1)]});
  }
  // The results of the single writes above are not used; the outcome of the whole file is read
  // from the close.
  if (records::Close(Unit) != 0) {
    console::Print_Message_Con(" => Error writing file: " + name);
    return false;
  }
  return true;
}

}  // namespace qd::final_output
