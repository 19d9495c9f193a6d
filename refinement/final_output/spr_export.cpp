// The profile-point file (.spr): the points at the reflections of the last
// profile-matching phase of a pattern, with the weight of each reflection
// of the phase at the point.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/final_output/internal.hpp"
#include "qd/final_output/pattern_exports.hpp"
#include "qd/peak_shapes/background_point.hpp"
#include "qd/peak_shapes/peak_profile.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/profile_tof/profile_tof.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/spr_file/spr_file.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/strings/files.hpp"

namespace qd::final_output {

namespace {

namespace ps = qd::peak_shapes;

// The pattern evaluates the cosine term of the peak shift at 2theta.
bool Shift_At_Two_Theta(int32_t n) {
  const Pcr_Pattern& pc = Pcr_Pat(n);
  // Clearing bit 1 makes JOBTYP 1 and 3 both compare equal to 1, while 0 and 2 give 0.
  return (pc.JOBTYP & ~2) == 1 || pc.ILOR == 3 || pc.ILOR == -2;
}

// The position of reflection r of phase k in pattern n with the zero and
// the displacement terms of the pattern and the phase.
float Position(int32_t r, int32_t k, int32_t n) {
  const float t = Arr.REFS(r, 2, n);
  if (Pcr_Pat(n).IXUNIT == 1) return profile_tof::Peak_Position_TOF(r, n);
  auto P = [&](int32_t slot) { return Phase_Value(k, slot, n); };
  // At t = 60 the cosine term is scaled by cos 60 = 0.5 when taken at 2theta and by cos 30 = 0.866
  // when taken at theta. The sine term uses 2theta either way.
  const float c = vdl::numerics::Cosd_sp(Shift_At_Two_Theta(n) ? t : 0.5f * t);
  return t + Pattern_Value(1, n) + P(95) + (Pattern_Value(2, n) + P(96)) * c +
         (Pattern_Value(3, n) + P(97)) * vdl::numerics::Sind_sp(t);
}

bool Excluded(int32_t n, float x) {
  const Pattern_Params& pat = Pattern(n);
  // The count is capped at the length of the limit arrays. A position exactly on either limit
  // counts as excluded.
  const int32_t nex = std::min(Pcr_Pat(n).NEXCRG, Max_Excluded);
  for (int32_t j = 0; j < nex; ++j)
    if (pat.Excl_Low[static_cast<std::size_t>(j)] <= x && x <= pat.Excl_High[static_cast<std::size_t>(j)])
      return true;
  return false;
}

// The point of the pattern at x (0 when there is none).
int32_t Point_Of(int32_t n, int32_t npts, float x) {
  const Pattern_Params& pat = Pattern(n);
  if (pat.Equal_Step == 1) {
    if (pat.Step == 0.0f) return 0;
    // The half added to the 1-based index makes the truncation below round to the nearest point:
    // with Thmin 10 and step 0.02, x = 10.047 gives 3.85 and so point 3, at 10.04.
    const float f = (x - pat.Thmin) / pat.Step + 1.5f;
    // Written as a negation so that a NaN position also gives 0. The bounds come before the cast,
    // which is undefined for a float outside the integer range.
    if (!(f >= 1.0f) || f > static_cast<float>(npts)) return 0;
    return static_cast<int32_t>(f);
  }
  // An empty pattern has to leave here, before the address of its first point is taken for the
  // bisection.
  if (npts < 1) return 0;
  return vdl::numerics::Bisect_Index_R(std::span<const float>(&Arr.TXV(1, n), static_cast<std::size_t>(npts)),
                                       npts, x);
}

// Appends point f unless the entry it would follow already is f.
void Add_Point(std::vector<int32_t>& list, int32_t f) {
  // Entries above f are passed over from the back, and a new point goes to the end whatever its
  // value: with 10, 20 held, 20 adds nothing and 15 gives 10, 20, 15.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (*it > f) continue;
    if (*it != f) list.push_back(f);
    return;
  }
  list.push_back(f);
}

int32_t Phase_Of(int32_t r, int32_t n) { return detail::Phase_Of_Word(Arr.IREFS(r, n)); }
int32_t Kind_Of(int32_t r, int32_t n) { return detail::Decode_Refl_Word(Arr.IREFS(r, n)).code; }

float Refl_Position(int32_t r, int32_t n, int32_t total) {
  // A point without reflections can ask for number 0 or -1; these print as position 0 instead of
  // indexing outside the list.
  return r >= 1 && r <= total ? Arr.REFS(r, 2, n) : 0.0f;
}

}  // namespace

std::string Spr_Export_Name(int32_t n) { return spr_file::Spr_File_Name(Pcr_Pat(n).Spr_File_Names); }

// The weight is profile value times asymmetry times two stored factors of the reflection, without
// the phase scale and FF, which Write_Spr_File applies itself. Peak_Point and the SHAPE_PH of the
// phase are shared state and are filled for this reflection before Profile_Value runs. The width h
// is a divisor and must not be zero.
void Calc_Point_Contribution_CW(int32_t i, int32_t r, int32_t n, float& c) {
  const int32_t k = Phase_Of(r, n);
  auto P = [&](int32_t slot) { return Phase_Value(k, slot, n); };
  ps::Peak_Point_State& s = ps::Peak_Point;
  const float x = Position(r, k, n), t = Arr.REFS(r, 2, n);
  const float delta = Arr.TXV(i, n) - x, h = Arr.REFS(r, 1, n);
  s.PEAK_PHASE = k;
  // The limit is compared with the unshifted position t, so zero and displacement terms do not
  // move a reflection across it.
  s.ASYM_ON = t <= Pattern(n).AsyLim;
  s.PEAK_DELTA = delta;
  s.PEAK_FWHM = h;
  s.PEAK_X = x;
  s.POINT_X = Arr.TXV(i, n);
  ps::Shape(k, n).SHAPE_PH = Arr.GAM(r, n);
  s.AXIAL_SL = Arr.SL_I(r, n) + P(41);
  s.AXIAL_DL = Arr.DL_I(r, n) + P(42);
  float asym = 1.0f;
  if (s.ASYM_ON) {
    float fa = 0.0f, fb = 0.0f;
    ps::Calc_Gauss_Terms(delta / h, fa, fb);
    const float theta = 0.5f * t / 57.29578f;
    const float th = std::atan(std::sin(theta) / std::cos(theta));
    // The first pair of terms is divided by tan(theta), the second by tan(2theta): at t = 60 the
    // divisors are 0.577 and 1.732.
    asym = 1.0f - (P(14) * fa + P(35) * fb) / std::tan(th) - (P(36) * fa + P(37) * fb) / std::tan(2.0f * th);
    // Large asymmetry terms can drive the factor to zero or below; the small floor keeps it
    // positive.
    if (asym <= 0.0f) asym = 1.0e-4f;
  }
  // The shape takes the squared distance in units of the width: delta 0.05 and h 0.1 give 0.25.
  const float omega = ps::Profile_Value(n, Phase_Pat(k, n).Npr, (delta / h) * (delta / h), x);
  c = omega * asym * Arr.REFS(r, 3, n) * Arr.CORR(r, n);
}

void Calc_Point_Contribution_TOF(int32_t i, int32_t r, int32_t n, float& c) {
  // The peak routine gets the raw abscissa, so no position, asymmetry or shared state is worked
  // out here.
  c = profile_tof::Peak_Shape_TOF(r, n, Arr.TXV(i, n)) * Arr.REFS(r, 3, n) * Arr.CORR(r, n);
}

bool Write_Spr_File(int32_t n, int32_t npts) {
  const int32_t xunit = Pcr_Pat(n).IXUNIT;
  int32_t total = 0;
  for (int32_t k = 1; k <= Pcr.NPHASE; ++k) total += Phase_Pat(k, n).Nrefl_Phase;
  total = std::min(total, Dim.MaxREFLX);
  npts = std::clamp(npts, 0, Dim.MaxPOINT);

  // The reflections of the profile-matching phases numbered in each phase,
  // and the points they fall on.
  std::vector<int32_t> seq(static_cast<std::size_t>(total) + 1, 0), points;
  int32_t selected = 0;
  for (int32_t k = 1; k <= Pcr.NPHASE; ++k) {
    if (Phase(k).Jbt != 2) continue;
    // The last phase with Jbt 2 wins: its scale, shape and weights go into the file, while points
    // and seq collect from all such phases.
    selected = k;
    int32_t count = 0;
    for (int32_t r = 1; r <= total; ++r) {
      if (Phase_Of(r, n) != k || Kind_Of(r, n) != 1) continue;
      // Numbered before the range tests, so a reflection beyond Thmax or in an excluded region
      // still takes a number and the later ones keep theirs.
      seq[static_cast<std::size_t>(r)] = ++count;
      const float x = Position(r, k, n);
      if (x > Pattern(n).Thmax || Excluded(n, x)) continue;
      const int32_t f = Point_Of(n, npts, x);
      if (f >= 1) Add_Point(points, f);
    }
  }
  const int32_t npr = selected != 0 ? Phase_Pat(selected, n).Npr : 0;
  const std::string name = Spr_Export_Name(n);
  // Tested before the file is opened, so a refused profile leaves no file begun.
  if (xunit == 1 && selected != 0 && npr != 9 && npr != 10 && npr != 13) {
    console::Print_Message_Con(" => Profile-point file " + name +
                               ": no time-of-flight point shape for profile " + std::to_string(npr) +
                               ", not written");
    return false;
  }

  const int32_t unit = vdl::strings::Get_Free_Unit();
  if (unit < 0 || !detail::Open_Output(unit, name)) return false;
  const auto written = static_cast<int32_t>(points.size()) - 1;
  int32_t npoi = 0, neff = 0;
  // With fewer than two collected points npoi and neff stay 0, and no point records follow the
  // headings.
  if (written >= 1) {
    npoi = written;
    const int64_t kr = profile_cw::KR(points[static_cast<std::size_t>(written - 1)], n);
    neff = profile_cw::Last_Of(kr);
  }
  records::Write_Record(unit, "! Npoi  Neff x-unit");
  records::Write_Formatted(unit, "(3i6)", {npoi, neff, xunit});
  if (xunit == 0 || xunit == 1) {
    records::Write_Record(
        unit, std::string("!    N   (i)  NRef1  NRef2   yobs(i)   sigma2(i)     ycal(i)    backg(i)      ") +
                  (xunit == 0 ? "2theta     2theta1     2theta2" : "   TOF        TOF1        TOF2"));
    records::Write_Record(
        unit, "!            jLPC_x_Omega(i)(Nref1:Nref2)   ->       Blocks of eight contributions");
    const float scale = selected != 0 ? Phase_Value(selected, 1, n) : 0.0f;
    int32_t nref1 = 0;
    for (int32_t j = 1; j <= npoi; ++j) {
      const int32_t i = points[static_cast<std::size_t>(j - 1)];
      const float b = ps::Get_Background_Point(i, n);
      // Noise can put a measured point below the background; the net intensity is then written as
      // 0.
      const float obs = std::max(Arr.Y(i, n) - b, 0.0f);
      const int64_t kr = profile_cw::KR(i, n);
      const int32_t first = profile_cw::First_Of(kr), last = std::min(profile_cw::Last_Of(kr), total);
      std::vector<records::Item> contributions;
      float calc = 0.0f;
      // A first index below 1 means that no reflection reaches the point and skips the loop. Since
      // last is cut to total, r stays inside seq.
      for (int32_t r = std::max(first, 1); first >= 1 && r <= last; ++r) {
        if (Phase_Of(r, n) != selected || (xunit == 0 && Kind_Of(r, n) != 1)) continue;
        // nref1 lives outside the point loop: a point without contributions keeps the previous
        // value and gets nref2 = nref1 - 1, an empty range.
        if (contributions.empty()) nref1 = seq[static_cast<std::size_t>(r)];
        float c = 0.0f;
        if (xunit == 0)
          Calc_Point_Contribution_CW(i, r, n, c);
        else
          Calc_Point_Contribution_TOF(i, r, n, c);
        contributions.emplace_back(c);
        calc += scale * c * Arr.FF(r, n);
      }
      const int32_t nref2 = nref1 + static_cast<int32_t>(contributions.size()) - 1;
      const bool calc_first = xunit == 0 || Pcr.NPHASE > 1;
      records::Write_Formatted(
          unit, "(4i6,7f12.3)",
          {j, i, nref1, nref2, calc_first ? calc : obs, Arr.VAR(i, n), calc_first ? obs : Arr.YC(i, n), b,
           Arr.TXV(i, n), Refl_Position(nref1, n, total), Refl_Position(nref2, n, total)});
      // The 24 blanks match the four 6-wide integers of the record above; beyond eight values the
      // format starts over on a new record.
      if (!contributions.empty()) records::Write_Formatted(unit, "(24x,8f12.4)", contributions);
    }
  }
  return detail::Close_Output(unit, name, true);
}

}  // namespace qd::final_output
