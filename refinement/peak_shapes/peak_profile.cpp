/*
 * Evaluates a peak profile chosen by number, together with the factors its derivatives need. The
 * inputs travel through shared state: the caller fills Peak_Point and the shape table,
 * Profile_Value reads them and leaves its derivative terms in Peak_Point, to be used before the
 * next evaluation overwrites them. Check_PearsonVII_M has to run after a change of a Pearson VII
 * exponent, since profile 6 uses only the constants it stored. Loops on several threads go through
 * For_Chunks_From_Peak_State, which hands each chunk the caller's state.
 */
#include "qd/peak_shapes/peak_profile.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "platform/records/records.hpp"
#include "qd/console/output.hpp"
#include "qd/peak_shapes/axial.hpp"
#include "qd/peak_shapes/peak_profile_internal.hpp"
#include "qd/peak_shapes/pv_kernels.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/numerics/exp_sp.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/threads/pool.hpp"
#include "vdl/tof_profiles/tof.hpp"

namespace qd::peak_shapes {

namespace {

constexpr int Listing_Unit = 7;
// One table per thread: an entry changed on one thread is not seen by another unless it is copied
// there.
thread_local std::vector<Phase_Shape> Shapes(static_cast<std::size_t>(Max_Phases) * Max_Patterns);

// Profile 4: the three components at B - C, B and B + C of one eta.
struct Triple {
  float b, c, f1, f2, eta;
};

Triple Triple_Terms(int32_t pattern) {
  const Peak_Point_State& s = Peak_Point;
  const float h = s.PEAK_FWHM;
  return {s.PEAK_DELTA / h, s.TRI_OFFSET / h, s.TRI_FRAC1, s.TRI_FRAC2,
          Shape(s.PEAK_PHASE, pattern).SHAPE_PH};
}

float Numerical_Value(float x, float peak_position) {
  Peak_Point_State& s = Peak_Point;
  const Numerical_Profile& np = Num_Profile;
  const int32_t nz = std::clamp(np.NUM_PROF_NZ, 0, NPR);
  const int32_t ns = std::clamp(np.NUM_PROF_NSHP, 0, INPR);
  if (nz < 2 || ns < 1) return 0.0f;
  const float h = s.PEAK_FWHM;
  // The tabulated shape may differ on the two sides of the peak, so the signed offset is used; the
  // squared x has lost the sign.
  const float z = s.PEAK_DELTA / h;
  (void)x;
  int32_t sh = 1;
  float t = 0.0f;
  if (ns > 1) {
    sh = vdl::numerics::Bisect_Index_R(
        std::span<const float>(np.NUM_PROF_POS.data(), static_cast<std::size_t>(ns)), ns, peak_position);
    // At or beyond the last tabulated position the last shape serves alone.
    if (sh < ns) {
      const float p0 = np.NUM_PROF_POS[static_cast<std::size_t>(sh - 1)];
      const float p1 = np.NUM_PROF_POS[static_cast<std::size_t>(sh)];
      // Shapes tabulated at 20 and 40 with a peak at 25 give t = 0.25, a blend of 0.75 and 0.25.
      // The clamp prevents extrapolation between shapes.
      t = std::clamp((peak_position - p0) / (p1 - p0), 0.0f, 1.0f);
    }
  }
  const int32_t i = vdl::numerics::Bisect_Index_R(
      std::span<const float>(np.NUM_PROF_Z.data(), static_cast<std::size_t>(nz)), nz, z);
  // At or past the last abscissa there is no right-hand node, and the profile is taken as 0.
  if (i >= nz) return 0.0f;
  const auto& v0 = np.NUM_PROF_VAL[static_cast<std::size_t>(sh - 1)];
  float a = v0[static_cast<std::size_t>(i - 1)];
  float b = v0[static_cast<std::size_t>(i)];
  if (ns > 1 && sh < ns) {
    const auto& v1 = np.NUM_PROF_VAL[static_cast<std::size_t>(sh)];
    a = (1.0f - t) * a + t * v1[static_cast<std::size_t>(i - 1)];
    b = (1.0f - t) * b + t * v1[static_cast<std::size_t>(i)];
  }
  const float z0 = np.NUM_PROF_Z[static_cast<std::size_t>(i - 1)];
  const float g = (b - a) / (np.NUM_PROF_Z[static_cast<std::size_t>(i)] - z0);
  const float v = a + g * (z - z0);
  // With x = z^2, -d ln v/dx is -(dv/dz)/(2 z v). Near the centre or where v is tiny the quotient
  // is not formed, and PEAK_DLNX keeps the 0 set by Profile_Value.
  if (std::fabs(z) > 1.0e-5f && v > 1.0e-5f) s.PEAK_DLNX = -0.5f * g / (z * v);
  return v / h;
}

}  // namespace

const std::vector<Phase_Shape>& Shape_Table() { return Shapes; }
void Set_Shape_Table(const std::vector<Phase_Shape>& table) { Shapes = table; }

void For_Chunks_From_Peak_State(int32_t n, int32_t size,
                                const std::function<void(int32_t first, int32_t last)>& body,
                                const std::vector<int64_t>& costs) {
  // Every chunk starts from this snapshot, whatever an earlier chunk on its thread left behind. A
  // body must therefore store its results outside Peak_Point and the shape table, as changes there
  // are discarded.
  const Peak_Point_State peak = Peak_Point;
  // The shapes of the run's patterns: a chunk reads and writes no other
  // (the table holds every pattern the dimensions allow, a chunk of a few
  // points would copy it whole).
  const auto used = std::min(static_cast<std::ptrdiff_t>(Max_Phases) * std::clamp(Dim.NPATT, 1, Max_Patterns),
                             static_cast<std::ptrdiff_t>(Shapes.size()));
  const std::vector<Phase_Shape> shapes(Shapes.begin(), Shapes.begin() + used);
  const auto from_caller = [&] { std::copy(shapes.begin(), shapes.end(), Shapes.begin()); };
  const auto chunk = [&](int32_t c) {
    const vdl::threads::Chunk_Range range = vdl::threads::Chunk_Of(c, n, size);
    Peak_Point = peak;
    from_caller();
    body(range.first, range.last);
  };
  if (costs.empty())
    vdl::threads::For_Chunks(vdl::threads::Chunk_Count(n, size), chunk);
  else
    vdl::threads::For_Chunks_In_Order(vdl::threads::Costliest_First(costs), chunk);
  // Chunks run on the calling thread would otherwise leave their last point in its state.
  Peak_Point = peak;
  from_caller();
}

Phase_Shape& Shape(int32_t j, int32_t p) {
  // Phases run fastest, so the patterns in use form a prefix of the table, which the chunk loop
  // relies on when it copies only that part. Both indices count from 1 and are not checked.
  return Shapes[static_cast<std::size_t>((j - 1) + Max_Phases * (p - 1))];
}

// Batch form of profile 5 without derivatives. For any other profile it returns false with value
// untouched, and the caller has to evaluate the points another way; value needs room for all of x.
bool Profile_Values_Of_X(int32_t pattern, int32_t npr, std::span<const float> x, std::span<float> value) {
  if (npr != 5) return false;
  Peak_Point_State& s = Peak_Point;
  if (x.empty()) return true;
  s.PEAK_DLNX = 0.0f;
  const float h = s.PEAK_FWHM;
  PseudoVoigt_Areas(Shape(s.PEAK_PHASE, pattern).SHAPE_PH, x, value);
  for (std::size_t i = 0; i < x.size(); ++i) value[i] = value[i] / h;
  return true;
}

float Gamma_Ratio(int32_t e) { return detail::Gamma_Ratio[static_cast<std::size_t>(e - 1)]; }
float Gamma_Ratio_D(int32_t e) { return detail::Gamma_Ratio_D[static_cast<std::size_t>(e - 1)]; }

// For the closed forms x is (PEAK_DELTA / PEAK_FWHM)^2, and PEAK_DLNX receives -d ln(profile)/dx.
// It stays 0 where a case does not set it, as for profiles 4 and 5 without derivatives. Dividing
// by h turns a shape in reduced units into one of unit area on the abscissa.
float Profile_Value(int32_t pattern, int32_t npr, float x, float peak_position, bool derivatives) {
  Peak_Point_State& s = Peak_Point;
  s.PEAK_DLNX = 0.0f;
  const float h = s.PEAK_FWHM;
  switch (npr) {
    case 0: s.PEAK_DLNX = 2.7725887f; return 0.93943727f * vdl::numerics::Exp_sp(-2.7725887f * x) / h;
    case 1: {
      const float l = 1.0f + 4.0f * x;
      s.PEAK_DLNX = 4.0f / l;
      return 0.63661975f / l / h;
    }
    case 2: {
      // The factor is 4 (sqrt(2) - 1), so at half the FWHM, x = 0.25, l^2 is 2 and the value is
      // half the maximum. Case 3 does the same with the power 1.5.
      const float l = 1.0f + 1.6568542f * x;
      s.PEAK_DLNX = 3.3137085f / l;
      return 0.81944966f / (l * l) / h;
    }
    case 3: {
      const float l = 1.0f + 2.3496041f * x;
      s.PEAK_DLNX = 3.5244062f / l;
      return 0.76642096f / (l * std::sqrt(l)) / h;
    }
    case 4: {
      const Triple t = Triple_Terms(pattern);
      const float xp = (t.b + t.c) * (t.b + t.c), xm = (t.b - t.c) * (t.b - t.c);
      const float f0 = 1.0f - t.f1 - t.f2;
      if (!derivatives)
        return (t.f1 * PseudoVoigt_Area(t.eta, xp) + f0 * PseudoVoigt_Area(t.eta, x) +
                t.f2 * PseudoVoigt_Area(t.eta, xm)) /
               h;
      float sp = 0.0f, s0 = 0.0f, sm = 0.0f;
      const float ap = PseudoVoigt_Area_Slope(t.eta, xp, sp), a0 = PseudoVoigt_Area_Slope(t.eta, x, s0),
                  am = PseudoVoigt_Area_Slope(t.eta, xm, sm);
      const float v = t.f1 * ap + f0 * a0 + t.f2 * am;
      const float q = t.f1 * sp + f0 * s0 + t.f2 * sm;
      s.PEAK_DLNX = q / v;
      return v / h;
    }
    case 5: {
      const float eta = Shape(s.PEAK_PHASE, pattern).SHAPE_PH;
      if (!derivatives) return PseudoVoigt_Area(eta, x) / h;
      float slope = 0.0f;
      const float v = PseudoVoigt_Area_Slope(eta, x, slope);
      s.PEAK_DLNX = slope / v;
      return v / h;
    }
    case 6: {
      const Phase_Shape& ps = Shape(s.PEAK_PHASE, pattern);
      const float l = 1.0f + ps.PVII_K * x;
      s.PEAK_DLNX = ps.PVII_B / l;
      return ps.PVII_NORM / std::pow(l, ps.SHAPE_PH) / h;
    }
    case 7:
    case 12: {
      if (!derivatives) return Axial_Profile_Value(Shape(s.PEAK_PHASE, pattern).SHAPE_PH);
      // The derivatives go to the DAX fields, not to PEAK_DLNX. Convention 1 makes the two
      // parameters be read as a sum and a difference.
      const Axial_Result r = Calc_Prof_Asym(Shape(s.PEAK_PHASE, pattern).SHAPE_PH, h, s.AXIAL_SL, s.AXIAL_DL,
                                            s.POINT_X, s.PEAK_X, s.ASYM_ON, s.AXIAL_DL_ZERO ? 1 : 0);
      s.DAX_POS = r.d_pos;
      s.DAX_FWHM = r.d_fwhm;
      s.DAX_SHAPE = r.d_eta;
      s.DAX_SL = r.d_a1;
      s.DAX_DL = r.d_a2;
      return r.value;
    }
    case 8: return Numerical_Value(x, peak_position);
    case 9:
    case 10:
    case 13: {
      // The time-of-flight shapes of the inputs their callers left in
      // TOF_SHAPE: alpha, beta, FWHM, eta, kappa and d.
      const auto& t = s.TOF_SHAPE;
      float value = 0.0f;
      if (npr == 13)
        vdl::tof_profiles::Calc_TOF_Profile_Moderator(s.PEAK_DELTA, t[5], t[0], t[1], t[2], t[3], t[4],
                                                      Pattern_Value(Pat_TwoThetaBank, pattern), value);
      else
        vdl::tof_profiles::Calc_TOF_Profile(s.PEAK_DELTA, t[0], t[1], t[2], t[3], value);
      return value;
    }
    case 11: {
      const Phase_Shape& ps = Shape(s.PEAK_PHASE, pattern);
      const float eta_s = s.PEAK_DELTA <= 0.0f ? ps.SHAPE_PH : ps.SHAPE_R_PH;
      // Half the area of each side's unit-height pseudo-Voigt, added up. Both widths 1 and both
      // etas 1 give 1.5708, the area of a Lorentzian of height 1. Sharing n4 makes the two sides
      // meet at the same height.
      const float n4 = 0.25f * (s.PEAK_FWHM * (1.0126586f * ps.SHAPE_PH + 2.128934f) +
                                s.PEAK_FWHM_R * (1.0126586f * ps.SHAPE_R_PH + 2.128934f));
      const float l = 1.0f / (1.0f + 4.0f * x);
      const float g = vdl::numerics::Exp_sp(-2.7725887f * x);
      const float f = eta_s * l + (1.0f - eta_s) * g;
      if (std::fabs(f) > 1.0e-6f) s.PEAK_DLNX = (4.0f * eta_s * l * l + 2.7725887f * (1.0f - eta_s) * g) / f;
      return f / n4;
    }
    default: console::Warning_Message_Con(" Illegal profile function request", 1); return 0.0f;
  }
}

// Derivatives of profile 4 before its division by the FWHM: kind 1 for eta, 2 and 3 for the outer
// fractions, 4 for the offset. Raising a fraction lowers the central one, hence the subtracted
// central term. Another kind leaves result unchanged.
void Calc_Triple_PV_Deriv(int32_t pattern, int32_t kind, float& result) {
  const Triple t = Triple_Terms(pattern);
  const float bp = t.b + t.c, bm = t.b - t.c;
  const float x0 = t.b * t.b;
  switch (kind) {
    case 1:
      result = t.f1 * PseudoVoigt_dEta(bp * bp) + (1.0f - t.f1 - t.f2) * PseudoVoigt_dEta(x0) +
               t.f2 * PseudoVoigt_dEta(bm * bm);
      break;
    case 2: result = PseudoVoigt_Area(t.eta, bp * bp) - PseudoVoigt_Area(t.eta, x0); break;
    case 3: result = PseudoVoigt_Area(t.eta, bm * bm) - PseudoVoigt_Area(t.eta, x0); break;
    case 4:
      result = 2.0f *
               (-t.f1 * bp * PseudoVoigt_Slope(t.eta, bp * bp) +
                t.f2 * bm * PseudoVoigt_Slope(t.eta, bm * bm)) /
               Peak_Point.PEAK_FWHM;
      break;
    default: break;
  }
}

namespace {

// The listing's lines and the stop of an exponent out of range, written
// once by the thread that started a loop on the threads.
void Stop_On_M(float m) {
  vdl::threads::Defer_Stop([m] { Stop_On_M(m); });
  (void)records::Write_Formatted(Listing_Unit, "(/,/,a,f6.2,/,/)",
                                 {" => Unacceptable M value in calculating Pearson VII function", m});
  console::Warning_Message_Con(" Pearson VII M-value unacceptable!", 1);
}

}  // namespace

void Check_PearsonVII_M(int32_t phase, int32_t pattern) {
  Phase_Shape& ps = Shape(phase, pattern);
  const float m = ps.SHAPE_PH;
  // Written as a negation so that a NaN is refused too; the stored constants then keep their old
  // values.
  if (!(m >= 0.6f)) {
    Stop_On_M(m);
    return;
  }
  // Gamma(m)/Gamma(m - 1/2) from the table on 0.6 <= f < 1.6, then up by
  // the recurrence Gamma(t + 1) = t Gamma(t).
  const float span = m - 0.6f;
  // For m = 2.75, n = 2 and f = 0.75; then e = 8 and o = 0.01, halfway between the nodes 0.74 and
  // 0.76. The loop multiplies by 0.75/0.25 and 1.75/1.25. The cap on n bounds the loop.
  const int32_t n = span < 1.0e6f ? static_cast<int32_t>(span) : 1000000;
  const float f = m - static_cast<float>(n);
  const int32_t e = std::clamp(static_cast<int32_t>((f - 0.6f) / 0.02f + 1.0001f), 1, 51);
  const float o = f - 0.58f - 0.02f * static_cast<float>(e);
  float r = Gamma_Ratio(e) + (Gamma_Ratio(e + 1) - Gamma_Ratio(e)) * o / 0.02f;
  float rd = Gamma_Ratio_D(e) + (Gamma_Ratio_D(e + 1) - Gamma_Ratio_D(e)) * o / 0.02f;
  for (int32_t k = 0; k < n; ++k) {
    const float t = static_cast<float>(k) + f;
    const float u = t - 0.5f;
    // The derivative of t/(t - 1/2) is -0.5/u^2. rd goes first because it needs r from before this
    // step.
    rd = rd * t / u - 0.5f * r / (u * u);
    r = r * t / u;
  }
  // w makes the profile half its maximum at x = 0.25. For m = 1, v = 2 and w = 1, so PVII_K = 4
  // and PVII_NORM = 2/pi, the Lorentzian of profile 1.
  const float v = std::pow(2.0f, 1.0f / m);
  const float w = std::sqrt(v - 1.0f);
  ps.PVII_NORM = 2.0f * r * w / 1.7724538f;
  ps.PVII_C = 0.6931472f * v / (2.0f * w * w);
  ps.PVII_W = w;
  // This is -m dK/dm, for the derivative with respect to the exponent.
  ps.PVII_A = 2.7725887f * v / m;
  ps.PVII_B = 4.0f * m * w * w;
  // d ln(PVII_NORM)/dm: the gamma ratio gives rd / r, and w gives -PVII_C / m^2.
  ps.PVII_DLNC = rd / r - ps.PVII_C / (m * m);
  ps.PVII_K = 4.0f * w * w;
}

}  // namespace qd::peak_shapes
