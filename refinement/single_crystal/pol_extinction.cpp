#include "qd/single_crystal/pol_extinction.hpp"

#include <cmath>
#include <cstdlib>

#include "qd/intensities/extinction.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/profile_data/helpers.hpp"
#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/kernel_notes.hpp"

namespace qd::single_crystal {
namespace {

constexpr int32_t Ext_Column = Ph_Ext1;  // Ext1 .. Ext6 are phase slots 13 .. 18

// One of the three intensities: its value, the weight c of |FM|^2 in it and
// the pair of terms its FM derivatives are taken along.
struct Intensity {
  float I = 0.0f, c = 0.0f, ar = 0.0f, ai = 0.0f;
};

// y = (1 + e X)^(-1/2) of the models linear in the intensity, with the
// derivative -X y^3 / 2 per unit of e and the FM derivatives when I passes
// the threshold.
float Linear_Model(const Intensity& in, float x_per_i, float e, float threshold, bool absolute, float& dy_de,
                   float& dfr, float& dfi) {
  const float x = x_per_i * in.I;
  const float y = 1.0f / std::sqrt(1.0f + e * x);
  dy_de = -0.5f * x * y * y * y;
  dfr = dfi = 0.0f;
  if ((absolute ? std::abs(in.I) > threshold : in.I >= threshold)) {
    const float t = (y * y * y - y) * in.c / in.I;
    dfr = t * in.ar;
    dfi = t * in.ai;
  }
  return y;
}

}  // namespace

void Calc_Extinction_Polarised(int32_t ip, int32_t ir, int32_t iph, const vdl::math3d::Vec3<float>& h,
                               float s2, float fnr, float fni, float fmr, float fmi, float& y_plus,
                               float& y_minus, float& y_sf, std::array<float, 6>& d_plus,
                               std::array<float, 6>& d_minus, std::array<float, 6>& d_sf,
                               std::array<float, 6>& d_fm) {
  d_plus.fill(0.0f);
  d_minus.fill(0.0f);
  d_sf.fill(0.0f);
  d_fm.fill(0.0f);
  y_plus = y_minus = y_sf = 1.0f;
  const intensities::Int_Phase_Data& data = intensities::Int_Data(iph, ip);
  if (std::lround(std::abs(h[0]) + std::abs(h[1]) + std::abs(h[2])) == 0 || std::abs(data.iPow) >= 2) return;
  const int32_t model = Phase(iph).Ext_Model;
  if (model < 1 || model > 4) return;

  const float lambda = data.Lambda;
  const float sl2 = s2 * lambda * lambda;
  const float sin2t = sl2 < 1.0f ? 2.0f * std::sqrt(sl2 * (1.0f - sl2)) : 0.0f;
  if (!(sin2t > 0.0f) || !std::isfinite(sin2t)) {
    // Beyond the limiting sphere, or on its surface or at its centre: no
    // angle to correct with. The cell is likely wrong; say so once.
    structure_factors::Now_Or_Noted([h] {
      const float hv[3] = {h[0], h[1], h[2]};
      intensities::Warn_Extinction_Fixed(hv);
    });
    return;
  }

  const float q2 = Arr.GAM(ir, ip);
  const float re = fnr * fmr + fni * fmi;
  const float fn2 = fnr * fnr + fni * fni, fm2 = fmr * fmr + fmi * fmi;
  const Intensity ins[3] = {
      {fn2 + q2 * (fm2 + 2.0f * re), q2, fmr + fnr, fmi + fni},
      {fn2 + q2 * (fm2 - 2.0f * re), q2, fmr - fnr, fmi - fni},
      {q2 * (1.0f - q2) * fm2, q2 * (1.0f - q2), fmr, fmi},
  };
  float* ys[3] = {&y_plus, &y_minus, &y_sf};
  std::array<float, 6>* ds[3] = {&d_plus, &d_minus, &d_sf};
  auto ext = [&](int32_t j) { return Phase_Value(iph, Ext_Column + j - 1, ip); };

  if (model == 1) {
    const float x_per_i = 0.001f * lambda * lambda * lambda / sin2t;
    for (int n = 0; n < 3; ++n)
      *ys[n] = Linear_Model(ins[n], x_per_i, ext(1), 0.001f, true, (*ds[n])[0], d_fm[2 * n], d_fm[2 * n + 1]);
    return;
  }
  if (model == 4) {
    const float theta = std::asin(std::sqrt(s2) * lambda);
    const float x_per_i = 0.001f * lambda * lambda * lambda / std::sin(2.0f * theta) * 0.25f / s2;
    const float m[6] = {h[0] * h[0], h[1] * h[1], h[2] * h[2], h[0] * h[1], h[0] * h[2], h[1] * h[2]};
    float e = 0.0f;
    for (int32_t j = 1; j <= 6; ++j) e += ext(j) * m[j - 1];
    for (int n = 0; n < 3; ++n) {
      float dy_de = 0.0f;
      *ys[n] = Linear_Model(ins[n], x_per_i, e, 1.0e-5f, false, dy_de, d_fm[2 * n], d_fm[2 * n + 1]);
      for (std::size_t j = 0; j < 6; ++j) (*ds[n])[j] = dy_de * m[j];
    }
    return;
  }
  // Becker-Coppens, Gaussian (2) or Lorentzian (3) mosaic.
  const std::array<float, 4> rec = {Arr.REFS(ir, 1, ip), lambda / sin2t, Arr.REFS(ir, 2, ip),
                                    Arr.REFS(ir, 3, ip)};
  const bool refined = Phase_Param_No(iph, Ext_Column, ip) != 0 ||
                       Phase_Param_No(iph, Ext_Column + 1, ip) != 0;
  for (int n = 0; n < 3; ++n) {
    float dy_di = 0.0f;
    profile_data::Calc_Damping_Factor(ins[n].I, rec, ext(1), ext(2), model - 1, *ys[n],
                                      refined ? &(*ds[n])[0] : nullptr, refined ? &(*ds[n])[1] : nullptr,
                                      &dy_di);
    // dI/dFM = 2 c (ar, ai).
    d_fm[static_cast<std::size_t>(2 * n)] = 2.0f * dy_di * ins[n].c * ins[n].ar;
    d_fm[static_cast<std::size_t>(2 * n + 1)] = 2.0f * dy_di * ins[n].c * ins[n].ai;
  }
}

}  // namespace qd::single_crystal
