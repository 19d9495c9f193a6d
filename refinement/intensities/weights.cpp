#include "qd/intensities/weights.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/records/records.hpp"
#include "qd/intensities/int_reader.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::intensities {

namespace {

// The least sigma of a reflection taken.
constexpr float Least_Sigma = 1.0e-8f;
// The variance of scheme 2 takes this part of the square of the mean.
constexpr float Weight2_Coefficient = 0.01f;
// The most decimals of a sigma named in a refusal.
constexpr int32_t Sigma_Decimals = 10;
// The smallest variance of an observation.
constexpr float Least_Variance = 1.0e-10f;

}  // namespace

std::string Sigma_Refusal(float sigma, int32_t h, int32_t k, int32_t l) {
  if (sigma >= Least_Sigma) return {};
  return "the sigma of reflection " + std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l) +
         " is " + (sigma == 0.0f ? std::string("0") : records::Shortest_Holding_Text(sigma, Sigma_Decimals)) +
         (sigma < 0.0f ? ", below zero" : "") +
         ": a standard uncertainty is positive, and the reflection's weight 1/sigma^2 finite";
}

float Squared_Sigma(float f, float sigma_f) { return std::max(2.0f * f * sigma_f, sigma_f * sigma_f); }

float Observation_Variance(int32_t ip, int32_t iph, float obs, float calc, float sigma, float stl, float& q) {
  q = 1.0f;
  float v = sigma * sigma;
  switch (Pcr_Pat(ip).IWGT) {
    case 1: v = Int_Data(iph, ip).MeanVariance; break;
    case 2: {
      const float p = (obs + 2.0f * calc) / 3.0f;
      v = sigma * sigma + Weight2_Coefficient * p * p;
      break;
    }
    case 3: {
      const auto& w = Arr.WGHT(ip).Wght_Coeff;
      const float a = w[0], b = w[1], c = w[2], d = w[3], e = w[4], f = w[5];
      if (c > 1.0e-4f)
        q = std::exp(c * stl * stl);
      else if (c < -1.0e-4f)
        q = 1.0f - std::exp(c * stl * stl);
      const float p = f * obs + (1.0f - f) * calc;
      v = sigma * sigma + d + e * stl + (a * p) * (a * p) + b * p;
      break;
    }
    default: break;
  }
  // The previous cycle's Chi2 of the data set, once there is one.
  const Int_Phase_Data& data = Int_Data(iph, ip);
  if (Phase_Pat(iph, ip).RMuc > 0.9f && data.VarCorr > 0.1f) v *= data.VarCorr;
  return std::max(v, Least_Variance);
}

}  // namespace qd::intensities
