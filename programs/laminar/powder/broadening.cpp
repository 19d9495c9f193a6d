// Instrumental broadening of the powder spectrum: the driver GOSPEC with its
// trimming of the rise near the origin, the constant-width Gaussian and
// Lorentzian and the angle-dependent pseudo-Voigt.
#include <algorithm>
#include <cmath>
#include <vector>

#include "laminar/powder/powder.hpp"
#include "platform/records/records.hpp"
#include "vdl/peak_profiles/pseudo_voigt.hpp"
#include "vdl/threads/pool.hpp"

namespace laminar::powder {
namespace {

const auto Four_Ln2 = static_cast<float>(4.0 * std::log(2.0));

using kernel::calculation;
using kernel::constants;
using kernel::diffraction;

void Say(const std::string& text) { records::Write_Formatted(6, "(A)", {text}); }

// Resets a cut-off outside 0 <= cut_off < th2_max, with the routine's line.
void Check_Cut_Off(double& cut_off, const std::string& prefix) {
  if (cut_off < 0.0 || cut_off >= calculation.th2_max) {
    records::Write_Formatted(6, "(A,G12.5,A)",
                             {prefix + "Cut-off angle ", cut_off, " is out of bounds. Angle reset to zero."});
    cut_off = 0.0;
  }
}

// The constant width of GAUSSN and LORNZN: a width that is not positive
// is reported and switches the broadening off.
bool Width_Given(const std::string& where, const std::string& not_added) {
  if (diffraction.FWHM > 0.0) return true;
  records::Write_Formatted(6, "(1X,A,G12.5,A)", {"Illegal FWHM ", diffraction.FWHM, where});
  Say(not_added);
  diffraction.broadening_type = kernel::NONE;
  return false;
}

int32_t First_Point(double cut_off) { return static_cast<int32_t>(0.5 * cut_off / calculation.d_theta) + 1; }

// broadened(j) = sum over |k| <= K of weight(|k|) spectrum(j - k), over the
// source and output points first + 1 .. n_points (1-based).
template <typename Weight>
void Convolve(int32_t first, int32_t K, Weight weight) {
  const int32_t n = calculation.n_points;
  for (int32_t j = first + 1; j <= n; ++j) broadened_spectrum[j - 1] += weight(0) * spectrum[j - 1];
  for (int32_t k = 1; k <= K; ++k) {
    const double w = weight(k);
    for (int32_t j = first + 1; j <= n; ++j) {
      if (j - k > first) broadened_spectrum[j - 1] += w * spectrum[j - k - 1];
      if (j + k <= n) broadened_spectrum[j - 1] += w * spectrum[j + k - 1];
    }
  }
}

// A source point of the pseudo-Voigt spread: its Gaussian and Lorentzian
// amplitudes, its squared step in widths, intensity, doublet shift and width.
struct Spread {
  int32_t j;
  float AG, AL, s2, I, shift, H;
};

// A point's widths as PV checks them, its mixing value and its spread.
struct Point_Spread {
  float hg2 = 0.0f, eta = 0.0f;
  bool real = false;  // both widths real: the point may be spread
  Spread spread{};
};

// Output points per chunk of the spread (short chunks, so that a thread
// that loses its core late in the loop holds back little work), and points
// per chunk of the widths.
constexpr int32_t Spread_Chunk = 32;
constexpr int32_t Width_Chunk = 256;

// Below this exponent expf gives 0 (the value is under half the smallest
// denormal); the cut spares the library's slow underflow path.
constexpr float Exp_Zero_Below = -104.0f;

// The pseudo-Voigt of a point with the Gaussian's exponent x and four times
// the squared distance in widths.
float PV_Term(const Spread& p, float x, float four_r) {
  const float gauss = x < Exp_Zero_Below ? 0.0f : std::exp(x);
  return p.AG * gauss + p.AL / (1.0f + four_r);
}

void Clear_Broadened() {
  std::fill_n(broadened_spectrum.begin(), std::clamp(calculation.n_points, 0, Max_Spectrum), 0.0);
}

}  // namespace

bool Find_Trim_Angle(double& cut_off) {
  const auto n =
      static_cast<int32_t>((calculation.th2_max - calculation.th2_min) * 0.5 / calculation.d_theta) + 1;
  for (int32_t i = 3; i <= std::min(n, Max_Spectrum); ++i)
    if (spectrum[i - 1] > spectrum[i - 2]) {
      // The 2 theta of point i: the broadening reads the cut-off as a 2 theta.
      cut_off = 2.0 * (i - 1) * calculation.d_theta;
      return true;
    }
  Say(" No peaks were found in spectrum.");
  return true;
}

void GOSPEC(bool& ok) {
  if (recompute_spectrum == 1 || cost_call_count == 0) ok = GETSPC(kernel::AGLQ16);
  if (!ok) return;
  double cut_off = 0.0;
  if (calculation.th2_min == 0.0 && diffraction.trim_origin) Find_Trim_Angle(cut_off);
  switch (diffraction.broadening_type) {
    case kernel::GAUSSIAN: GAUSSN(cut_off); break;
    case kernel::LORENTZIAN: LORNZN(cut_off); break;
    case kernel::PSEUDO_VOIGT:
    case kernel::GAUSSIAN_UVW:
    case kernel::LORENTZIAN_UVW: PV(cut_off); break;
    case kernel::NONE: break;
    default: Say(" Instrumental broadening type is undefined in GOSPEC.");
  }
}

void GAUSSN(double& cut_off) {
  const double fwhm = diffraction.FWHM;
  if (!Width_Given(" in GAUSSN.", " => Gaussian instrumental broadening not added")) return;
  const double sigma = fwhm / 2.3548200450309493;
  Check_Cut_Off(cut_off, " GAUSSN: ");
  const double step = 2.0 * calculation.d_theta * constants.rad2deg;
  const double norm = step / (std::sqrt(constants.pi2) * sigma);
  const double Z = 0.5 * (step / sigma) * (step / sigma);
  Clear_Broadened();
  auto K = static_cast<int32_t>(std::round(40.0 * sigma / step));
  K = std::min(K, calculation.n_points);
  if (K < 0) return;
  Convolve(First_Point(cut_off), K,
           [&](int32_t k) { return norm * std::exp(-static_cast<double>(k) * k * Z); });
}

void LORNZN(double& cut_off) {
  const double fwhm = diffraction.FWHM;
  if (!Width_Given(" in LORNZN()", " Lorentzian instrumental broadening not added")) return;
  Check_Cut_Off(cut_off, " LORNZN: ");
  const double step = 2.0 * calculation.d_theta * constants.rad2deg;
  const double c = (2.0 * step / fwhm) * (2.0 * step / fwhm);
  const double norm = 2.0 * step / (constants.pi * fwhm);
  Clear_Broadened();
  if (calculation.n_points < 0) return;
  Convolve(First_Point(cut_off), calculation.n_points,
           [&](int32_t k) { return norm / (1.0 + c * static_cast<double>(k) * k); });
}

double First_Unreal_Width(const kernel::Diffraction_Setup& d, double theta0, double d_theta, int32_t n) {
  const vdl::peak_profiles::Width_Law law{d.broad_u, d.broad_v, d.broad_w, d.broad_x, d.broad_Dg, d.broad_Dl};
  for (int32_t k = 0; k < n; ++k) {
    const double theta = theta0 + k * d_theta;
    const auto w = vdl::peak_profiles::Widths_At(law, d.lambda, theta);
    const auto shape = vdl::peak_profiles::Total_Width(w.hg, w.hl);
    if (!(w.hg2 >= 0.0f && shape.H * shape.H > 0.0f)) return theta;
  }
  return -1.0;
}

void PV(double& cut_off) {
  auto& d = diffraction;
  const auto not_added = [&](const std::string& why) {
    Say(why);
    Say("  pseudo-Voigt instrumental broadening not added");
    d.broadening_type = kernel::NONE;
  };
  if (d.broad_u == 0.0 && d.broad_v == 0.0 && d.broad_w == 0.0)
    return not_added("  pseudo-Voigt parameters are zero in PV()");
  if (pv_mix < 0.0f || pv_mix > 1.0f) return not_added("  Illegal pseudo-Voigt gamma value in PV()");
  Check_Cut_Off(cut_off, "  PV: ");
  const int32_t first = First_Point(cut_off);
  const int32_t n = std::min(calculation.n_points, Max_Spectrum);
  const vdl::peak_profiles::Width_Law law{d.broad_u, d.broad_v, d.broad_w, d.broad_x, d.broad_Dg, d.broad_Dl};
  const double theta0 = calculation.th2_min / 2.0;
  // Each point's own angle.
  const auto theta_of = [&](int32_t j) { return theta0 + (j - 1) * calculation.d_theta; };
  const auto step = static_cast<float>(2.0 * calculation.d_theta * constants.rad2deg);
  const auto S = static_cast<double>(2.0 * constants.rad2deg) *
                 std::fabs(static_cast<float>(d.lambda2 - d.lambda));
  const auto gauss_amp = static_cast<float>(std::sqrt(4.0 * std::log(2.0) / constants.pi));
  const auto pi = static_cast<float>(constants.pi);
  // Every point's widths and spread, worked out on the threads; every
  // width is checked, in order, before anything is added.
  const int32_t points = std::max(n - first + 1, 0);
  std::vector<Point_Spread> at(static_cast<std::size_t>(points));
  vdl::threads::For_Chunks(vdl::threads::Chunk_Count(points, Width_Chunk), [&](int32_t c) {
    const auto range = vdl::threads::Chunk_Of(c, points, Width_Chunk);
    for (int32_t m = range.first; m < range.last; ++m) {
      const int32_t j = first + m;
      const double theta = theta_of(j);
      const auto w = vdl::peak_profiles::Widths_At(law, d.lambda, theta);
      const auto shape = vdl::peak_profiles::Total_Width(w.hg, w.hl);
      const float eta = shape.eta;
      Point_Spread& q = at[static_cast<std::size_t>(m)];
      q.hg2 = w.hg2;
      q.eta = eta;
      q.real = w.hg2 >= 0.0f && shape.H * shape.H > 0.0f;
      if (q.real)
        q.spread = {j,
                    gauss_amp * (1.0f - eta) * step / shape.H,
                    (2.0f * eta / pi) * step / shape.H,
                    (step / shape.H) * (step / shape.H),
                    static_cast<float>(spectrum[j - 1]),
                    static_cast<float>(S * std::tan(theta) / d.lambda),
                    shape.H};
    }
  });
  for (int32_t m = 0; m < points; ++m) {
    const Point_Spread& q = at[static_cast<std::size_t>(m)];
    if (!q.real) {
      if (q.hg2 >= 0.0f) pv_mix = q.eta;
      records::Write_Formatted(
          6, "(A,G12.5)",
          {" ERROR: pseudo-Voigt spread function is complex at theta = ", theta_of(first + m)});
      Say("   u, v, w parameters are illegal" + kernel::Width_Law_Source() + ".");
      Say("   pseudo-Voigt instrumental broadening not added");
      d.broadening_type = kernel::NONE;
      return;
    }
  }
  Clear_Broadened();
  if (n < first) return;
  // The spread of every source point that holds intensity, then each output
  // point's sum over the sources in their order, the output points in
  // chunks on the threads.
  std::vector<Spread> spreads;
  spreads.reserve(static_cast<std::size_t>(points));
  for (const Point_Spread& q : at)
    if (q.spread.I != 0.0f) spreads.push_back(q.spread);
  const float eta = at.back().eta;
  const bool doublet = d.lambda2 != 0.0;
  const auto ratio = static_cast<float>(d.ratio);
  vdl::threads::For_Chunks(vdl::threads::Chunk_Count(points, Spread_Chunk), [&](int32_t c) {
    const auto range = vdl::threads::Chunk_Of(c, points, Spread_Chunk);
    for (const Spread& p : spreads)
      for (int32_t m = first + range.first; m < first + range.last; ++m) {
        const auto dd = static_cast<float>(m - p.j);
        const float r = p.s2 * dd * dd;
        float value = PV_Term(p, -Four_Ln2 * r, 4.0f * r) * p.I;
        if (doublet) {
          const float y = (dd * step - p.shift) / p.H;
          value += ratio * PV_Term(p, -Four_Ln2 * y * y, 4.0f * y * y) * p.I;
        }
        broadened_spectrum[m - 1] += value;
      }
  });
  pv_mix = eta;
}

}  // namespace laminar::powder
