#pragma once
// The one rule of the standard uncertainties and the weights of every kind
// of integrated observation: single-crystal F^2 and F, the rows of phases
// with propagation vectors, flipping ratios, the integrated intensities of
// powder clusters and Laue intensities. Every weight it gives is finite and
// positive.
#include <cstdint>
#include <string>

namespace qd::intensities {

// The sigma of a reflection as read: one that is not positive (below
// 1e-8) is no standard uncertainty, and would weigh its reflection
// infinitely or by a weight the data do not give; the reader refuses the
// reflection with this text, naming its indices and the value (empty for
// a positive sigma).
std::string Sigma_Refusal(float sigma, int32_t h, int32_t k, int32_t l);

// sigma(F^2) of an amplitude F >= 0 of sigma(F) > 0 (Itypdata 1): the
// propagated 2 F sigma(F), and never below sigma(F)^2, its limit where F
// is lost in its uncertainty (F = 0: sigma(F)^2, the inverse of the
// sigma(F) = sqrt(sigma(F^2)) of a non-positive F^2). The two meet at F =
// sigma(F) / 2.
float Squared_Sigma(float f, float sigma_f);

// The variance of an observation of pattern ip, phase iph (obs observed,
// calc its calculated sum, sigma its stored sigma, stl its
// sin(theta)/lambda) by the pattern's weighting scheme: 1 the data set's
// mean variance; 2 sigma^2 + 0.01 P^2, P = (obs + 2 calc)
// / 3; 3 sigma^2 + d + e stl + (a P)^2 + b P, P = f obs + (1 - f) calc, of
// the coefficients a..f of the pattern's weighting line; any other
// sigma^2. Times the data
// set's last Chi2 when RMuc is above 0.9 and that Chi2 above 0.1; at
// least 1e-10. q receives the weight factor of scheme 3 (exp(c stl^2) for
// c above 1e-4, 1 - exp(c stl^2) for c below -1e-4), 1 otherwise.
float Observation_Variance(int32_t ip, int32_t iph, float obs, float calc, float sigma, float stl, float& q);

}  // namespace qd::intensities
