#pragma once
// Angular and radial functions of multipolar scattering-density models:
// associated Legendre functions, orthonormal real spherical harmonics,
// density-normalised harmonics, cubic harmonics and the sets allowed by the
// cubic point groups, spherical Bessel functions with their derivatives and
// the spherical-Bessel transform of a Slater-type radial function.
//
// A direction is a Cartesian 3-vector of any non-zero length, or polar
// angles in degrees (theta from +z, phi about z from +x towards +y). The
// parity p selects the azimuthal factor: p >= 1 the plus harmonic with
// cos(m phi), p <= 0 the minus harmonic with sin(m phi).
//
// Reals are float except in the spherical Bessel group, which works in
// double. Only pikout_lj_cubic touches the module error state.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "vdl/harmonics/state.hpp"

namespace vdl::harmonics {

using Vec3_R = std::array<float, 3>;

// Factors L(l,m,+-) of the density-normalised harmonics d = L y, indexed
// [parity set][l][m]: set 0 plus, set 1 minus; l, m = 0..10. The integral of
// |d| over the sphere is 2 for l >= 1 and d(0,0,+) = 1/(4 pi).
using Norm_Factor_Table = std::array<std::array<std::array<double, 11>, 11>, 2>;
extern const Norm_Factor_Table Density_Norm_Factors;

// P(l,m,x) with the phase (-1)^m: P(m,m,x) = (-1)^m (2m-1)!! (1-x^2)^(m/2).
// 0 when m < 0, l < m or |x| > 1.
float Legendre_Plm(int32_t l, int32_t m, float x);

// Orthonormal real spherical harmonic y(l,m,+-) at the direction u. 0.2820948
// for l = m = 0 whatever u and p; 0 when m < 0, l < m, or |u|^2 <= 1e-5.
float Real_Harmonic(int32_t l, int32_t m, int32_t p, const Vec3_R& u);
// The same at polar angles in degrees; no special case for l = m = 0, so
// y(0,0,-) is 0 here.
float Real_Harmonic_Ang(int32_t l, int32_t m, int32_t p, float theta, float phi);

// L(l,m,set) * Real_Harmonic(l,m,p,u): the plus set for p = 1, the minus set
// for p <= 0 and p = 2; 0 when l or m lies outside 0..10, m > l, or p > 2.
float Norm_Real_Harmonic(int32_t l, int32_t m, int32_t p, const Vec3_R& u);

// Cubic harmonic K(l,j) at u for l in 0, 3, 4, 6, 7, 8, 9, 10, 12, 14, 16,
// 18, 20 (0 for any other l). j = 1 selects the first harmonic of an l with
// two, any other j the second; an l with one harmonic ignores j.
float Cubic_Harmonic(int32_t l, int32_t j, const Vec3_R& u);
// The same at polar angles in degrees, for l in 0, 3, 4, 6, 7, 8, 9, 10 only.
float Cubic_Harmonic_Ang(int32_t l, int32_t j, float theta, float phi);

// One (l, j) pair of an allowed cubic harmonic.
using Lj_Pair = std::array<int32_t, 2>;

// The (l, j) pairs allowed by the cubic point group ("23", "m3", "432",
// "-43m", "m3m"; trailing blanks ignored, case significant) into lj (room for
// 11 pairs; a shorter lj receives the pairs that fit) and their count into
// n, listed on unit when it is given and at least 1. Clears the error state
// on entry; an unknown group sets it and leaves lj and n alone.
void pikout_lj_cubic(std::string_view group, std::span<Lj_Pair> lj, int32_t& n,
                     std::optional<int32_t> unit = std::nullopt);

// Spherical Bessel functions j_k(x) and their derivatives for k = 0..nm by
// Miller's backward recurrence; nm is n, or less when the functions of
// higher order are negligible. sj and dj are indexed by order from 0 and
// need room for orders 0..max(n, 1); with less room n is cut to what fits,
// and with fewer than two entries in either nothing is written and nm = -1.
void Spherical_Bessel(int32_t n, double x, int32_t& nm, std::span<double> sj, std::span<double> dj);

// Integral from 0 to infinity of r^(n+2) exp(-alpha r) j_l(k r) dr for
// n >= -1 and 0 <= l <= n+1 (0 otherwise), by upward recurrence in n.
float Exp_Bessel_Integral(int32_t n, int32_t l, float alpha, float k);

// Envelope of the Bessel functions: 0.5 log10(6.28 n) - n log10(1.36 x / n),
// for n >= 1 and x > 0.
double Bessel_Envelope(int32_t n, double x);
// Order at which the Bessel function of argument |x| is about 10^(-mp).
int32_t Find_Start_Order(double x, int32_t mp);
// Starting order of a backward recurrence that gives every order up to n
// with mp significant digits.
int32_t Find_Start_Order_Digits(double x, int32_t n, int32_t mp);

}  // namespace vdl::harmonics
