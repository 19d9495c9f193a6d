#pragma once
// Real Gaunt coefficients: the integrals over the unit sphere of
// y(l, k1) y(l, k2) y(L, K) for the real spherical harmonics of the library
// (Real_Harmonic, Condon-Shortley sign), for l = 1, 2, 3 and even L from 0
// to 2l. They expand the angular part of an orbital density |psi|^2 into
// harmonics of degree L.
//
// The harmonics of degree l are indexed k = 0 .. 2l in the order m = l-,
// .., 1-, 0, 1+, .., l+: k < l the sine type of order l - k, k = l order 0,
// k > l the cosine type of order k - l (Harmonic_Order gives (m, p) with
// p = 1 cosine type, 0 sine type, as Real_Harmonic takes them).
#include <cstdint>
#include <span>
#include <utility>

namespace qd::structure_factors {

struct Gaunt_Term {
  int8_t K1, K2;  // the two harmonics of degree l, K1 <= K2
  int8_t L, K;    // the harmonic of the product
  float G;        // the coefficient (a product with K1 < K2 enters twice)
};

// The non-zero coefficients of degree l (1, 2 or 3) by K1, K2, L, K; empty
// for any other l.
std::span<const Gaunt_Term> Real_Gaunt_Terms(int32_t l);

// (m, p) of harmonic k of degree l.
constexpr std::pair<int32_t, int32_t> Harmonic_Order(int32_t l, int32_t k) {
  return k < l ? std::pair{l - k, 0} : std::pair{k - l, 1};
}

}  // namespace qd::structure_factors
