/*
 * Computes the extinction correction of one reflection and its derivatives with respect to the
 * extinction parameters being refined. Calc_Extinction reads the calculated intensity from Arr.FF,
 * so that must be set first; it writes the correction to Arr.CORR and the derivatives to
 * Arr.DERIV. Cases without a usable model fall back to a base factor, some of them leaving a
 * warning in the shared pending text. Check_Extinction_Model tests beforehand for the zero Ext2
 * that would cause one such fallback.
 */
#include "qd/intensities/extinction.hpp"

#include <cmath>
#include <cstdlib>

#include "platform/records/records.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/intensities/internal.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"

namespace qd::intensities {
namespace {

constexpr int32_t Ext_Slot = Ph_Ext1;  // Ext1 .. Ext6 are slots 13 .. 18

// A single text is held, so a later warning replaces one still pending.
void Warn(const float (&hkl)[3], std::string_view tail) {
  // Indices in short fixed fields, so that the line keeps its tail within
  // its 120 characters.
  Pending_Warning = vdl::Fit(
      records::Write_Formatted(
          "(a,3f7.2,a)", {" ----> WARNING!: Extinction correction fixed to 1.0 for reflection: ", hkl[0],
                          hkl[1], hkl[2], std::string(tail)})
          .front(),
      120);
  Pending_Warning_Flag = true;
}

}  // namespace

void Warn_Extinction_Fixed(const float (&hkl)[3]) { Warn(hkl, "  Check cell parameters !!!"); }

void detail::Warn_Extinction(const float (&hkl)[3]) { Warn_Extinction_Fixed(hkl); }

// An empty string means the model can be used; models 2 and 3 divide by Ext2, hence the test for
// exactly zero.
std::string Check_Extinction_Model(int32_t iph, int32_t ip) {
  const int32_t model = Phase(iph).Ext_Model;
  if ((model == 2 || model == 3) && Phase_Value(iph, Ext_Slot + 1, ip) == 0.0f)
    return " Becker-Coppens extinction of phase " + std::to_string(iph) + " in pattern " +
           std::to_string(ip) + " needs a non-zero second extinction parameter (Ext2)";
  return {};
}

void Calc_Extinction(int32_t ip, int32_t ir, int32_t iph, const float (&hkl)[3], float stl2, float lambda) {
  const Phase_Control& ph = Phase(iph);
  const int32_t jtyp = Phase_Pat(iph, ip).Jtyp;
  // y0 is the base factor that multiplies every model's y and stands alone when no model applies.
  float y0 = 1.0f;
  if (ph.Nvk_Sign == 'Y' && ph.Eff_Moment && Arr.IHKL(ir, ip) != 0) y0 = static_cast<float>(ph.Nvk);
  if (jtyp == -1 && Arr.REFS(ir, 6, ip) > 0.0f) y0 *= Arr.REFS(ir, 6, ip);
  float& corr = Arr.CORR(ir, ip);
  if (std::abs(hkl[0]) + std::abs(hkl[1]) + std::abs(hkl[2]) <= 1.0e-5f) {
    corr = y0;
    return;
  }
  // Here column 1 of REFS already holds the correction itself; the Becker-Coppens branch below
  // reads the same column as a multiplier of xx.
  if (std::abs(Int_Data(iph, ip).iPow) > 1) {
    corr = Arr.REFS(ir, 1, ip);
    return;
  }
  const int32_t model = ph.Ext_Model;
  if (model < 1 || model > 4) {
    corr = y0;
    return;
  }
  const float s = std::sqrt(stl2) * lambda;
  // asin has no value above 1: stl2 = 1 with lambda = 1.2 gives s = 1.2, so the reflection keeps
  // y0 and a warning is left.
  if (std::abs(s) > 1.0f) {
    corr = y0;
    Warn_Extinction_Fixed(hkl);
    return;
  }
  const float theta = std::asin(s);
  const float s2t = std::sin(2.0f * theta);
  const float f2 = Arr.FF(ir, ip);
  auto value = [&](int32_t j) -> float& { return Phase_Value(iph, Ext_Slot + j - 1, ip); };
  auto number = [&](int32_t j) { return Phase_Param_No(iph, Ext_Slot + j - 1, ip); };
  // A parameter moves its value by the slot's multiplier.
  auto mult = [&](int32_t j) { return Derivative_Factor(Phase_Code(iph, Ext_Slot + j - 1, ip)); };
  if (model == 1) {
    const float p = 0.001f * lambda * lambda * lambda * f2 / s2t;
    // The stored parameter itself is reset, not just a local copy, which keeps the square root's
    // argument from falling below 1 through a negative coefficient.
    if (value(1) < 0.0f) value(1) = 1.0e-5f;
    const float x = value(1);
    const float y = 1.0f / std::sqrt(1.0f + x * p);
    corr = y0 * y;
    // dy/dx is -0.5 p y^3; for x p = 3, y is 0.5 and the slope -0.0625 p. A parameter number of 0
    // means not refined, and DERIV is left alone.
    if (const int32_t n = number(1); n > 0) Arr.DERIV(n) = mult(1) * -0.5f * p * y * y * y * f2 / (y0 * y);
    return;
  }
  if (model == 4) {
    const float c = (jtyp == 0 || jtyp == 2) ? 1.0e-6f : 0.001f;
    const float b = c * lambda * lambda * lambda * f2 / s2t * 0.25f / stl2;
    const float h = hkl[0], k = hkl[1], l = hkl[2];
    const float m[6] = {h * h, k * k, l * l, h * k, h * l, k * l};
    float q = 0.0f;
    // The six parameters form a quadratic form in h, k, l, so the correction depends on direction;
    // each derivative is the shared slope times its own index product.
    for (int32_t j = 1; j <= 6; ++j) q += value(j) * m[j - 1];
    const float y = 1.0f / std::sqrt(1.0f + q * b);
    corr = y0 * y;
    for (int32_t j = 1; j <= 6; ++j)
      if (const int32_t n = number(j); n > 0)
        Arr.DERIV(n) = mult(j) * m[j - 1] * (-0.5f * b * y * y * y) * f2 / (y0 * y);
    return;
  }
  // Becker-Coppens.
  const float x1 = value(1), x2 = value(2);
  if (x2 == 0.0f) {
    corr = y0;
    Warn(hkl, "  Becker-Coppens needs Ext2 > 0 !!!");
    return;
  }
  const float r1 = Arr.REFS(ir, 1, ip), a_bc = Arr.REFS(ir, 2, ip), b_bc = Arr.REFS(ir, 3, ip);
  // Since s is sqrt(stl2) * lambda, the time-of-flight form reduces to 1 / stl2: stl2 = 0.25 gives
  // t = 4.
  const float t = jtyp == -1 ? (lambda / s) * (lambda / s) : lambda / s2t;
  const float a = 1.5f * x1 / t;
  float phi = 0.0f, e = 0.0f;
  // In both models e is chosen so that dphi/da = -phi^2 e, which lets the derivatives below serve
  // either one. A change to phi needs the matching change to e.
  if (model == 2) {
    phi = 1.0f / std::sqrt(1.0f + a * a / (2.0f * x2 * x2));
    e = a * phi / (2.0f * x2 * x2);
  } else {
    phi = 1.0f / (1.0f + a / (1.5f * x2));
    e = 1.0f / (1.5f * x2);
  }
  const float xx = r1 * f2 * a * phi / 1.5f;
  const float y = 1.0f / std::sqrt(1.0f + 2.0f * xx + a_bc * xx * xx / (1.0f + b_bc * xx));
  corr = y0 * y;
  const int32_t n1 = number(1), n2 = number(2);
  if (n1 <= 0 && n2 <= 0) return;
  const float bx = 1.0f + b_bc * xx;
  // dy/dxx, from differentiating the expression under the square root; dx1 and dx2 are the
  // derivatives of xx with respect to Ext1 and Ext2, and the chain rule joins them.
  const float dydx = -y * y * y * (1.0f + a_bc * xx * (1.0f + 0.5f * b_bc * xx) / (bx * bx));
  const float dx1 = r1 * f2 * phi * (1.0f - a * phi * e) / t;
  // phi depends on a and x2 only through a / x2, so its x2 derivative is -a / x2 times its a
  // derivative.
  const float dx2 = xx * a * phi * e / x2;
  if (n1 > 0) Arr.DERIV(n1) = mult(1) * f2 * dydx * dx1 / (y0 * y);
  if (n2 > 0) Arr.DERIV(n2) = mult(2) * f2 * dydx * dx2 / (y0 * y);
}

}  // namespace qd::intensities
