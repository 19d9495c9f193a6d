// The intensity factor of every reflection (REFS row 3: the correction
// times the multiplicity) is made at the set-up, at the reflection's place
// on the start cell. On time-of-flight and energy-dispersive patterns it is
// a power of d (d^4 sin(theta) of the bank, d^2) and follows the cell as it
// is refined: each cycle scales it by the factor at the present place over
// the factor at the place of the cycle before. The Lorentz, polarisation
// and absorption factors of a 2theta pattern stay those of the start
// through the cycles; the cycle driver forms them again at the refined
// cell when they no longer fit it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "qd/pattern_reflections/intensity_correction.hpp"
#include "qd/profile_cw/profile_cw.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::profile_cw {

namespace {

// What places the reflections of a phase in a pattern: the metric A..F and
// the propagation vectors.
struct Place {
  std::array<float, 6> metric{};
  std::vector<Vec3R> vectors;
  bool operator==(const Place&) const = default;
};

// The place of the last cycle, by phase and pattern.
std::map<std::pair<int32_t, int32_t>, Place> Last_Place;

Place Place_Now(int32_t q, int32_t p) {
  Place w;
  for (int32_t s = 0; s < 6; ++s) w.metric[static_cast<std::size_t>(s)] = Phase_Value(q, Ph_Cell_A + s, p);
  const Phase_Control& ph = Phase(q);
  const int32_t n = std::clamp(ph.Nvk, 0, Max_Kvectors);
  w.vectors.assign(ph.Prop_Vectors.begin(), ph.Prop_Vectors.begin() + n);
  return w;
}

// 1/d^2 of reflection r (indices h, k, l, propagation vector IHKL) at the
// place w.
float Reciprocal_Q_At(const Place& w, int32_t r, int32_t p, int32_t h, int32_t k, int32_t l) {
  float x = static_cast<float>(h), y = static_cast<float>(k), z = static_cast<float>(l);
  const int32_t kv = Arr.IHKL(r, p);
  if (kv > 0 && static_cast<std::size_t>(kv) <= w.vectors.size()) {
    const Vec3R& t = w.vectors[static_cast<std::size_t>(kv - 1)];
    x += t[0];
    y += t[1];
    z += t[2];
  }
  const auto& m = w.metric;
  return m[0] * x * x + m[1] * y * y + m[2] * z * z + m[3] * y * z + m[4] * x * z + m[5] * x * y;
}

// The intensity correction of phase q in pattern p of a reflection at
// 1/d^2 = qq, on wavelength w of a 2theta pattern; 0 where it has none.
float Correction_At(int32_t q, int32_t p, float qq, int32_t w) {
  if (!(qq > 0.0f)) return 0.0f;
  const Pattern_Params& pat = Pattern(p);
  const float d = 1.0f / std::sqrt(qq);
  float corr = 0.0f;
  switch (Pcr_Pat(p).IXUNIT) {
    case 0: {
      const double sin_t = 0.5 * static_cast<double>(w == 2 ? pat.Lambda2 : pat.Lambda1) / d;
      if (!(sin_t > 0.0 && sin_t < 1.0)) return 0.0f;
      const float two_theta = static_cast<float>(std::asin(sin_t) * 360.0 / 3.14159265358979323846);
      const float s = static_cast<float>(sin_t), c = static_cast<float>(std::sqrt(1.0 - sin_t * sin_t));
      pattern_reflections::Calc_Intensity_Correction(q, p, s * s, s, c, two_theta, corr, w);
      return corr;
    }
    case 1: {
      const float t = Pattern_Value(Pat_Zero, p) + pat.Dtt1_Eff * d + pat.Dtt2_Eff * d * d;
      pattern_reflections::Calc_Intensity_Correction(q, p, d, 0.0f, 0.0f, t, corr, 1);
      return corr;
    }
    case 2: {
      const float e = Pattern_Value(Pat_Zero, p) + pat.Dtt1_Eff / d + pat.Dtt2_Eff / (d * d);
      pattern_reflections::Calc_Intensity_Correction(q, p, d, 0.0f, 0.0f, e, corr, 1);
      return corr;
    }
    default: return 0.0f;
  }
}

}  // namespace

namespace {

// The factor of every reflection of the phases of pattern p whose place
// moved since their factors were formed, scaled by the factor at the
// present place over the one at that place when apply; the largest
// relative change of a factor so met. With structures, only the phases
// whose intensities come from a structure: the intensities a profile
// match extracts take the factor they are extracted with.
float Rescale_Factors(int32_t p, bool apply, bool structures) {
  // Reflections are numbered over the phases of the pattern, in any order
  // after a sort: each names its phase.
  std::map<int32_t, std::pair<Place, Place>> places;  // phase -> (then, now)
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) {
    if (Phase_Pat(q, p).Contrib == 0) continue;
    const int32_t jbt = std::abs(Phase(q).Jbt);
    if (structures && (jbt == Abs_Jbt_Fixed_Scale || jbt == Abs_Jbt_Variable_Scale)) continue;
    Place now = Place_Now(q, p);
    const auto last = Last_Place.find(std::make_pair(q, p));
    if (last == Last_Place.end() || last->second == now) continue;
    places[q] = {last->second, now};
    if (apply) last->second = std::move(now);
  }
  float change = 0.0f;
  if (places.empty()) return change;
  int32_t nr = 0;
  for (int32_t q = 1; q <= Pcr.NPHASE; ++q) nr += Phase_Pat(q, p).Nrefl_Phase;
  for (int32_t r = 1; r <= nr; ++r) {
    const int32_t code = Arr.IREFS(r, p);
    const int32_t q = Phase_Of_Code(code);
    const auto at = places.find(q);
    if (at == places.end()) continue;
    const int32_t a = std::abs(code);
    const int32_t l = (a % 256) - 128, k = ((a / 256) % 256) - 128, h = ((a / 65536) % 256) - 128;
    const int32_t w = (a / (1 << 24)) % 8;
    const float before = Correction_At(q, p, Reciprocal_Q_At(at->second.first, r, p, h, k, l), w);
    const float after = Correction_At(q, p, Reciprocal_Q_At(at->second.second, r, p, h, k, l), w);
    if (before == 0.0f || !std::isfinite(before) || !std::isfinite(after)) continue;
    change = std::max(change, std::fabs(after / before - 1.0f));
    if (apply) Arr.REFS(r, 3, p) *= after / before;
  }
  return change;
}

}  // namespace

void Follow_Intensity_Factors(int32_t p, bool start) {
  if (start) {
    // The factors of the set-up are those of the start.
    for (int32_t q = 1; q <= Pcr.NPHASE; ++q)
      if (Phase_Pat(q, p).Contrib != 0) Last_Place[std::make_pair(q, p)] = Place_Now(q, p);
    return;
  }
  if (Pcr_Pat(p).IXUNIT == 1 || Pcr_Pat(p).IXUNIT == 2) (void)Rescale_Factors(p, true, false);
}

float Intensity_Factor_Change(int32_t p) { return Rescale_Factors(p, false, true); }

void Form_Intensity_Factors_Again(int32_t p) { (void)Rescale_Factors(p, true, true); }

std::vector<Factor_Place> Factor_Places(int32_t p) {
  std::vector<Factor_Place> v;
  for (const auto& [key, w] : Last_Place)
    if (key.second == p) v.push_back({key.first, w.metric, w.vectors});
  return v;
}

void Put_Factor_Places(int32_t p, const std::vector<Factor_Place>& places) {
  std::erase_if(Last_Place, [p](const auto& e) { return e.first.second == p; });
  for (const Factor_Place& f : places) Last_Place[std::make_pair(f.phase, p)] = {f.metric, f.vectors};
}

}  // namespace qd::profile_cw
