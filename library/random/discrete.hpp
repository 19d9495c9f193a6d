#pragma once
// Deviates of discrete distributions (Poisson, binomial, negative binomial),
// a random permutation, and the log-gamma function and binomial probability
// that the binomial deviates use. Uniform numbers come from uniform.hpp;
// kept constants follow the `first` convention of continuous.hpp. Counts
// that would not fit in 32 bits saturate.
#include <cstdint>
#include <span>

namespace vdl::random {

// Poisson count of the mean: product of uniforms below 30, normal
// approximations above; a negative mean gives the mean truncated to zero.
int32_t Random_Poisson(float mean);
// Poisson count by multiplying uniforms until the product falls below
// e^-mean. Meant for means below 87; larger means, whose threshold is not a
// normal single, are drawn as Random_Poisson draws them.
int32_t Poisson_Product_Deviate(float mean);
// Poisson count from a normal deviate of the method (2 or 3; any other
// gives z = 0): variant <= 0 nint(mean + z sqrt(mean)), variant 1
// nint((sqrt(mean) + z/2)^2 - 0.33), other variants 0; never negative.
int32_t Poisson_Normal_Deviate(float mean, int32_t method, int32_t variant);
// Standard normal by method 2 (Box-Muller) or 3 (ratio of uniforms) into x;
// x is not written for any other method.
void Normal_Deviate_By_Method(int32_t method, float& x);

// Binomial count in 0..n by search from the mode.
int32_t Binomial_Deviate_Search(int32_t n, float p, bool first);
// Binomial count in 0..n by the triangle-parallelogram-exponential method
// (inversion when n*min(p, 1-p) <= 30).
int32_t Binomial_Deviate_BTPE(int32_t n, float pp, bool first);
// Negative binomial count for sk > 0 and 0 < p < 1; clears and sets
// Err_Random, leaving fn_val unchanged on an error.
void Neg_Binomial_Deviate(float sk, float p, int32_t& fn_val);

// order[0..n-1] receives 1..n in random order (n = order.size()).
void Random_Permutation(std::span<int32_t> order);
// Probability of r successes in n trials of probability p.
float Binomial_Probability(int32_t n, float p, int32_t r);
// Logarithm of the absolute value of the gamma function (0 at the
// non-positive integers).
double Log_Gamma_dp(double x);

}  // namespace vdl::random
