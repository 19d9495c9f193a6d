#pragma once
// Deviates of continuous distributions, drawn from the module's uniform
// source (uniform.hpp), and the interactive entry of its seeds.
//
// Routines that check their parameters clear Err_Random on entry; on a bad
// parameter they set Err_Random and Err_Random_Mess and return without
// touching their result argument.
//
// Constants kept between calls: a routine with a `first` argument computes
// the constants of its parameters when first is true and keeps them; with
// first false it reuses the kept constants whatever parameters are passed
// (the parameter checks still run on the current ones). Before any call
// with first true there is nothing kept, and the constants are computed as
// if first were true. Gamma_Deviate_Large, Gamma_Deviate_Small,
// Gamma_Deviate and Chi2_Deviate share their constants: pass first true when
// switching between them or changing the shape. None of this state is
// shared safely between threads.
#include <cstdint>
#include <span>

namespace vdl::random {

// Standard normal (ratio of uniforms with quadratic bounds).
float Normal_Deviate();
// Standard exponential.
float Exponential_Deviate();
// Weibull of shape a: (-ln u)^(1/a). The shape is not tested.
float Weibull_Deviate(float a);
// Standard Cauchy.
float Cauchy_Deviate();

// Gamma of shape s > 0 (s = 1: exponential).
void Gamma_Deviate(float s, bool first, float& fn_val);
// Gamma of shape s > 1.
void Gamma_Deviate_Large(float s, bool first, float& fn_val);
// Gamma of shape 0 < s < 1.
void Gamma_Deviate_Small(float s, bool first, float& fn_val);
// Chi-square with ndf degrees of freedom: twice a gamma deviate of shape ndf/2.
void Chi2_Deviate(int32_t ndf, bool first, float& fn_val);
// Beta of shapes aa, bb > 0, in [0, 1].
void Beta_Deviate(float aa, float bb, bool first, float& fn_val);
// Student t with m >= 1 degrees of freedom; its constants are recomputed
// whenever m differs from the last m.
void Student_T_Deviate(int32_t m, float& fn_val);
// Generalised inverse Gaussian, density proportional to
// x^(h-1) exp(-(b/2)(x + 1/x)), for h >= 0 and b > 0.
void Inverse_Gauss_Deviate(float h, float b, bool first, float& fn_val);

// Multivariate normal of n components with mean h(n) and covariance d,
// packed by rows of its lower triangle ((i, j), j <= i, 1-based, at
// position i(i-1)/2 + j). On first the lower Cholesky factor is written to
// f, packed by columns (column j starts at (j-1)(2n-j+2)/2 + 1); afterwards
// f is read. ier = 1 when d is not positive (a negative pivot, or a zero
// pivot that a later row would be divided by): x is then left unchanged.
// The spans must hold n, n(n+1)/2, n(n+1)/2 and n elements.
void MV_Normal_Deviate(int32_t n, std::span<const float> h, std::span<const float> d, std::span<float> f,
                       bool first, std::span<float> x, int32_t& ier);

// von Mises angle in [-pi, pi] of concentration 0 <= k < 10.
void random_von_Mises(float k, bool first, float& fn_val);

// Integral of exp(k cos t) from a to b by 6-point Gauss-Legendre, in double.
void Exp_Cos_Integral(float a, float b, float& result, double k);

// Asks for the seed pair on the standard output, reads it list-directed
// from input_unit, echoes it on output_unit and installs it. An entry that
// cannot be read ends the run with the record layer's message.
void Read_Random_Seeds(int32_t input_unit = 5, int32_t output_unit = 6);

}  // namespace vdl::random
