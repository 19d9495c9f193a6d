// Converting a profile's abscissa from one x-space to another.
#include "plotter/xspace/conversions.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "platform/kit/message_box.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/scalar.hpp"

namespace plotter::xspace {

namespace {

using profiles::Plot_Profile;
using profiles::Plot_Profile_File;
using Formula = std::function<float(float)>;

// Maps a profile's x values, reflection positions and excluded regions from one x-space to
// another, in place. Each converter takes its constants from instr_const, wraps them in a formula
// and passes it to Convert, which maps the points and then lets Finish do the reversal, the
// limits, the reflections and the regions. The step from 2theta to d maps its points itself and
// calls Finish directly. A chain of conversions goes on from the values the last one left, so its
// order matters.
constexpr double Two_Pi = 6.283185307179586;
constexpr float Huge = 3.4028235e38f;

// A negative count gives zero and a count beyond the x array is cut to it: n_points 5 with three
// abscissae gives 3.
std::size_t Points(const Plot_Profile& p) {
  return std::min(static_cast<std::size_t>(std::max(p.n_points, 0)), p.x.size());
}

// An array shorter than n, such as an empty y_calc, is left alone; elements after the first n keep
// their places.
template <class T>
void Reverse_Head(std::vector<T>& v, std::size_t n) {
  if (v.size() >= n) std::reverse(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n));
}

// An empty array leaves its minimum at Huge and its maximum at -Huge, so the minimum stands above
// the maximum.
void Limits(Plot_Profile& p) {
  p.x_min = Huge, p.x_max = -Huge, p.y_min = Huge, p.y_max = -Huge;
  for (float v : p.x) p.x_min = std::min(p.x_min, v), p.x_max = std::max(p.x_max, v);
  for (float v : p.y) p.y_min = std::min(p.y_min, v), p.y_max = std::max(p.y_max, v);
}

// Deletes region k (from 0) with its box.
void Delete_Region(Plot_Profile_File& f, int k) {
  kit::WMessageBox(kit::Buttons_OK, kit::Icon_Exclamation, 1,
                   "The excluded region No. " + records::Formatted_Text("(I3)", {k + 1}) + " of\r" +
                       vdl::Trimmed(f.file_name, vdl::Trim::Trailing) +
                       " contains an invalid value.\rThis excluded region will be deleted",
                   "Error Message");
  // The regions above k move down one slot: with three regions and k = 0, slots 1 and 2 are copied
  // into 0 and 1.
  for (int j = k; j + 1 < f.nexcl; ++j) {
    f.excl_low[static_cast<std::size_t>(j)] = f.excl_low[static_cast<std::size_t>(j + 1)];
    f.excl_high[static_cast<std::size_t>(j)] = f.excl_high[static_cast<std::size_t>(j + 1)];
  }
  --f.nexcl;
}

// The steps after the points: reversal, limits, reflections and regions
// (those with a bound <= 0 deleted when check_regions).
void Finish(Plot_Profile& p, Plot_Profile_File& f, const Formula& formula, bool reversed,
            bool check_regions) {
  if (reversed) Reverse_Profile_Points(p);
  Limits(p);
  const std::size_t nrefl = std::min(static_cast<std::size_t>(std::max(f.nrefl, 0)), f.refl_pos.size());
  // Reflections keep their order even when the points are reversed, so index i still means the
  // same reflection.
  for (std::size_t i = 0; i < nrefl; ++i) f.refl_pos[i] = formula(f.refl_pos[i]);
  f.nexcl = std::clamp(f.nexcl, 0, profiles::Max_Excluded);
  // From the last region down, because a deletion shifts the regions above k, which are already
  // converted. Going up would skip the region that moves into slot k.
  for (int k = f.nexcl - 1; k >= 0; --k) {
    float& low = f.excl_low[static_cast<std::size_t>(k)];
    float& high = f.excl_high[static_cast<std::size_t>(k)];
    if (check_regions && (low <= 0 || high <= 0)) {
      Delete_Region(f, k);
      continue;
    }
    const float a = formula(low), b = formula(high);
    // A reversing formula turns the lower bound into the upper one: d from 1 to 2 becomes Q from
    // 6.283 to 3.142, stored as 3.142 and 6.283.
    low = reversed ? b : a;
    high = reversed ? a : b;
  }
}

void Convert(Plot_Profile& p, Plot_Profile_File& f, const Formula& formula, bool reversed,
             bool check_regions = false) {
  const std::size_t n = Points(p);
  for (std::size_t i = 0; i < n; ++i) p.x[i] = formula(p.x[i]);
  Finish(p, f, formula, reversed, check_regions);
}

// Bragg's law with x as the full angle in degrees: lambda 1.5 at 30 gives 1.5 / (2 sin 15) =
// 2.898.
float Two_Theta_To_D(float lambda, float x) { return lambda / (2.0f * vdl::numerics::Sind_sp(x / 2.0f)); }

}  // namespace

// The count is taken once from x and used for all the arrays, so they stay aligned; a second call
// restores the order.
void Reverse_Profile_Points(Plot_Profile& p) {
  const std::size_t n = Points(p);
  Reverse_Head(p.x, n);
  Reverse_Head(p.y, n);
  Reverse_Head(p.y_calc, n);
  Reverse_Head(p.sigma, n);
  Reverse_Head(p.background, n);
  Reverse_Head(p.point_status, n);
  Reverse_Head(p.contrib_count, n);
}

float Tof_To_D(float t, float dtt1, float dtt2) {
  if (std::fabs(dtt2) <= 1.0e-6f) return t / dtt1;
  // With u = dtt1 d the equation becomes s u^2 + u - t = 0. For t = 2040, dtt1 = 1000 and dtt2 =
  // 10, s is 1e-5, the root of the discriminant 1.04, u 2000 and d 2.
  const float s = dtt2 / dtt1 / dtt1;
  // The quadratic term is left out only where it is below single precision:
  // a threshold on S alone dropped the dtt2 of every usual instrument
  // (S ~ 1e-7), so that d went back to another time.
  if (std::fabs(s) * std::fabs(t) <= 1.0e-7f) return t / dtt1;
  const float disc = 1.0f + 4.0f * s * t;
  if (disc < 0) return t / dtt1;
  const float r = std::sqrt(disc);
  float u1 = (r - 1.0f) / (2.0f * s);
  float u2 = (-1.0f - r) / (2.0f * s);
  // With r near 1, r - 1 loses digits. The small root is therefore rebuilt from the product of the
  // roots, -t / s: in the example above -2.04e8 / -102000 = 2000.
  if (std::fabs(u1) > std::fabs(u2))
    u2 = (-t / s) / u1;
  else
    u1 = (-t / s) / u2;
  return (u1 > 0 ? u1 : u2) / dtt1;
}

void Convert_2theta_To_D(Plot_Profile& p, Plot_Profile_File& f) {
  const float lambda = p.instr_const[0];
  // A non-positive angle takes the d of the point after it (the last, of
  // none: zero).
  float next = 0;
  // Backwards, so that next already holds the d of the following point.
  for (std::size_t i = Points(p); i-- > 0;) {
    if (p.x[i] > 0) next = Two_Theta_To_D(lambda, p.x[i]);
    p.x[i] = next;
  }
  Finish(
      p, f, [lambda](float x) { return Two_Theta_To_D(lambda, x); }, true, true);
}

void Convert_D_To_2theta(Plot_Profile& p, Plot_Profile_File& f) {
  const float lambda = p.instr_const[0];
  Convert(
      p, f, [lambda](float x) { return 2.0f * vdl::numerics::Asind_sp(lambda / (2.0f * x)); }, true);
}

void Convert_TOF_To_D(Plot_Profile& p, Plot_Profile_File& f) {
  const float dtt1 = p.instr_const[0], dtt2 = p.instr_const[1];
  Convert(
      p, f, [dtt1, dtt2](float t) { return Tof_To_D(t, dtt1, dtt2); }, false, true);
}

// For d = 2 with constants 1000 and 10 this gives 2 * (20 + 1000) = 2040.
void Convert_D_To_TOF(Plot_Profile& p, Plot_Profile_File& f) {
  const float dtt1 = p.instr_const[0], dtt2 = p.instr_const[1];
  Convert(
      p, f, [dtt1, dtt2](float d) { return d * (dtt2 * d + dtt1); }, false);
}

void Convert_D_To_Q(Plot_Profile& p, Plot_Profile_File& f) {
  Convert(
      p, f, [](float x) { return static_cast<float>(Two_Pi / static_cast<double>(x)); }, true);
}
// 2 pi / x is its own inverse, and the second reversal restores the point order.
void Convert_Q_To_D(Plot_Profile& p, Plot_Profile_File& f) { Convert_D_To_Q(p, f); }

void Convert_D_To_S(Plot_Profile& p, Plot_Profile_File& f) {
  Convert(
      p, f, [](float x) { return 1.0f / x; }, true);
}
void Convert_S_To_D(Plot_Profile& p, Plot_Profile_File& f) { Convert_D_To_S(p, f); }

// A positive factor keeps the order, so nothing is reversed.
void Convert_S_To_Q(Plot_Profile& p, Plot_Profile_File& f) {
  Convert(
      p, f, [](float x) { return static_cast<float>(Two_Pi * static_cast<double>(x)); }, false);
}

void Convert_Q_To_S(Plot_Profile& p, Plot_Profile_File& f) {
  Convert(
      p, f, [](float x) { return static_cast<float>(static_cast<double>(x) / Two_Pi); }, false);
}

}  // namespace plotter::xspace
