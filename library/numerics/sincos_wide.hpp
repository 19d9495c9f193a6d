#pragma once
// The sine and cosine of four or eight reals in vector registers, with the
// bits of the C library's sincosf: for kernels compiled for AVX2 and FMA
// that call them only where Sincos_Reals_Wide() is true.
//
// The C library computes in double: the argument reduced by a multiple n
// of pi/2 (one fused multiply-subtract below 120, a 192-bit table of 4/pi
// above), then a polynomial for the sine and one for the cosine of the
// remainder, each rounded once to real; bit 0 of n swaps them, and the
// quadrant sets their signs. Every operation below is the one it does, and
// fused where its build for AVX2 and FMA fuses it.
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace vdl::numerics {

namespace sincos_detail {

// 2/pi scaled by 2^24 (the quadrant ends up in the bits from 24 on), pi/2,
// and 2 pi / 2^64 for the reduction by table.
inline constexpr double Hpi_Inv = 0x1.45F306DC9C883p+23;
inline constexpr double Hpi = 0x1.921FB54442D18p0;
inline constexpr double Pi63 = 0x1.921FB54442D18p-62;
inline constexpr int32_t Quadrant_Round = 0x800000;
inline constexpr int Quadrant_Shift = 24;

// cos x = c0 + c1 x^2 + ... + c4 x^8 and sin x = x + s1 x^3 + s2 x^5 + s3 x^7
// on [-pi/4, pi/4].
inline constexpr double C0 = 1.0;
inline constexpr double C1 = -0x1.ffffffd0c621cp-2;
inline constexpr double C2 = 0x1.55553e1068f19p-5;
inline constexpr double C3 = -0x1.6c087e89a359dp-10;
inline constexpr double C4 = 0x1.99343027bf8c3p-16;
inline constexpr double S1 = -0x1.555545995a603p-3;
inline constexpr double S2 = 0x1.1107605230bc4p-7;
inline constexpr double S3 = -0x1.994eb3774cf24p-13;

// 4/pi to 192 bits, 8 new bits per entry.
alignas(64) inline constexpr std::array<uint32_t, 24> Inv_Pio4 = {
    0xa2,       0xa2f9,     0xa2f983,   0xa2f9836e, 0xf9836e4e, 0x836e4e44, 0x6e4e4415, 0x4e441529,
    0x441529fc, 0x1529fc27, 0x29fc2757, 0xfc2757d1, 0x2757d1f5, 0x57d1f534, 0xd1f534dd, 0xf534ddc0,
    0x34ddc0db, 0xddc0db62, 0xc0db6295, 0xdb629599, 0x6295993c, 0x95993c43, 0x993c4390, 0x3c439041};

// The paths, by the top 12 bits of |x|: below Top_Tiny (|x| < 2^-12)
// sin x = x and cos x = 1; below Top_Large (|x| < 120) one multiply-subtract
// reduces x (giving quadrant 0 below pi/4, where the C library skips the
// reduction to the same bits); from Top_Special on, x is infinite or not a
// number, and both are x - x.
inline constexpr int32_t Top_Tiny = 0x398;
inline constexpr int32_t Top_Large = 0x42f;
inline constexpr int32_t Top_Special = 0x7f8;
inline constexpr int Top_Shift = 20;
inline constexpr int32_t Top_Mask = 0x7ff;

// Entries index (0..23) of Inv_Pio4 in eight lanes, by permutes of its
// three rows of eight (a gather is slower on many processors).
__attribute__((target("avx2,fma"))) inline __m256i Table_Words(__m256i index) {
  const auto* table = reinterpret_cast<const __m256i*>(Inv_Pio4.data());
  const __m256i row0 = _mm256_load_si256(table);
  const __m256i row1 = _mm256_load_si256(table + 1);
  const __m256i row2 = _mm256_load_si256(table + 2);
  const __m256i from1 = _mm256_cmpgt_epi32(index, _mm256_set1_epi32(7));
  const __m256i from2 = _mm256_cmpgt_epi32(index, _mm256_set1_epi32(15));
  const __m256i w = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(row0, index),
                                       _mm256_permutevar8x32_epi32(row1, index), from1);
  return _mm256_blendv_epi8(w, _mm256_permutevar8x32_epi32(row2, index), from2);
}

// The terms of the reduction by table of bits xi (eight lanes, those
// flagged large): the mantissa m shifted by the low bits of the exponent,
// the low word of m times the first word of 4/pi it needs, both by lane,
// and the next two words, a4 and a8, widened to 64 bits for the lanes
// 0-3 and 4-7. Most vectors of arguments need the same words in every
// large lane, which are then read once.
struct Large_Terms {
  __m256i m, low;
  __m256i a4[2], a8[2];
};

__attribute__((target("avx2,fma"))) inline Large_Terms Large_Terms_Of(__m256i xi, __m256i large) {
  const __m256i index = _mm256_and_si256(_mm256_and_si256(_mm256_srli_epi32(xi, 26), _mm256_set1_epi32(15)),
                                         large);
  const __m256i shift = _mm256_and_si256(_mm256_srli_epi32(xi, 23), _mm256_set1_epi32(7));
  Large_Terms t;
  t.m = _mm256_sllv_epi32(
      _mm256_or_si256(_mm256_and_si256(xi, _mm256_set1_epi32(0xffffff)), _mm256_set1_epi32(0x800000)), shift);
  const __m256i first = _mm256_permutevar8x32_epi32(index, _mm256_setzero_si256());
  if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(index, first)) == -1) {
    const auto i = static_cast<std::size_t>(_mm256_cvtsi256_si32(index));
    t.low = _mm256_mullo_epi32(t.m, _mm256_set1_epi32(static_cast<int32_t>(Inv_Pio4[i])));
    t.a4[0] = t.a4[1] = _mm256_set1_epi64x(Inv_Pio4[i + 4]);
    t.a8[0] = t.a8[1] = _mm256_set1_epi64x(Inv_Pio4[i + 8]);
    return t;
  }
  t.low = _mm256_mullo_epi32(t.m, Table_Words(index));
  const __m256i a4 = Table_Words(_mm256_add_epi32(index, _mm256_set1_epi32(4)));
  const __m256i a8 = Table_Words(_mm256_add_epi32(index, _mm256_set1_epi32(8)));
  for (int h = 0; h < 2; ++h) {
    t.a4[h] = _mm256_cvtepu32_epi64(h == 0 ? _mm256_castsi256_si128(a4) : _mm256_extracti128_si256(a4, 1));
    t.a8[h] = _mm256_cvtepu32_epi64(h == 0 ? _mm256_castsi256_si128(a8) : _mm256_extracti128_si256(a8, 1));
  }
  return t;
}

// The terms of lanes 0-3 (half 0) or 4-7 (half 1).
struct Half_Terms {
  __m128i m, low;
  __m256i a4, a8;
};

struct Half_Terms_Pair {
  Half_Terms lo, hi;
};

__attribute__((target("avx2,fma"))) inline Half_Terms Half_Of(const Large_Terms& t, int half) {
  if (half == 0) return {_mm256_castsi256_si128(t.m), _mm256_castsi256_si128(t.low), t.a4[0], t.a8[0]};
  return {_mm256_extracti128_si256(t.m, 1), _mm256_extracti128_si256(t.low, 1), t.a4[1], t.a8[1]};
}

// x reduced by table in four lanes from their terms (m, low, a4, a8): the
// remainder x - n pi/2 in double, and the quadrant n (0..3) of |x|.
__attribute__((target("avx2,fma"))) inline __m256d Reduce_Large(const Half_Terms& terms, __m128i& quadrant) {
  const __m256i m64 = _mm256_cvtepu32_epi64(terms.m);
  const __m256i low = _mm256_cvtepu32_epi64(terms.low);
  const __m256i res1 = _mm256_mul_epu32(m64, terms.a4);
  const __m256i res2 = _mm256_mul_epu32(m64, terms.a8);
  __m256i res0 = _mm256_add_epi64(_mm256_or_si256(_mm256_srli_epi64(res2, 32), _mm256_slli_epi64(low, 32)),
                                  res1);
  const __m256i n = _mm256_srli_epi64(_mm256_add_epi64(res0, _mm256_set1_epi64x(int64_t{1} << 61)), 62);
  res0 = _mm256_sub_epi64(res0, _mm256_slli_epi64(n, 62));
  // res0 as a signed 64-bit integer in double, rounded once: its high half
  // times 2^32 and its low half are exact, and their sum is rounded once.
  const __m256i even = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  const __m256i halves = _mm256_permutevar8x32_epi32(res0, even);
  const __m128i lo = _mm256_castsi256_si128(halves);
  const __m128i hi = _mm256_extracti128_si256(halves, 1);
  const __m256d lo_d = _mm256_add_pd(_mm256_cvtepi32_pd(_mm_xor_si128(lo, _mm_set1_epi32(INT32_MIN))),
                                     _mm256_set1_pd(0x1p31));
  const __m256d value = _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(hi), _mm256_set1_pd(0x1p32)), lo_d);
  quadrant = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(n, even));
  return _mm256_mul_pd(value, _mm256_set1_pd(Pi63));
}

// The polynomials of four lanes, large flagging those of 120 or more, with
// their terms of the reduction by table when any is: sp and cp, the sine
// and cosine polynomials of |x - n pi/2| rounded to reals, before their
// signs and the swap; the quadrant n, and q, whose bit 0 xor bit 1 is the
// sign of the sine polynomial and whose bit 1 that of the cosine (q is n
// below 120 and n plus the sign of x above). Both polynomials are odd or
// even, and a rounding to nearest is symmetric, so the signs may be set
// on the reals.
struct Four_Polynomials {
  __m128 sp, cp;
  __m128i n, q;
};

__attribute__((target("avx2,fma"))) inline Four_Polynomials Polynomials_Four(__m128 y, __m128i large,
                                                                             const Half_Terms* terms) {
  const __m128i bits = _mm_castps_si128(y);
  const __m256d x = _mm256_cvtps_pd(y);
  const __m128i t = _mm256_cvttpd_epi32(_mm256_mul_pd(x, _mm256_set1_pd(Hpi_Inv)));
  __m128i n = _mm_srai_epi32(_mm_add_epi32(t, _mm_set1_epi32(Quadrant_Round)), Quadrant_Shift);
  __m256d r = _mm256_fnmadd_pd(_mm256_cvtepi32_pd(n), _mm256_set1_pd(Hpi), x);
  __m128i q = n;
  if (terms) {
    __m128i nl;
    const __m256d rl = Reduce_Large(*terms, nl);
    const __m128i ql = _mm_add_epi32(nl, _mm_srli_epi32(bits, 31));
    n = _mm_blendv_epi8(n, nl, large);
    q = _mm_blendv_epi8(q, ql, large);
    r = _mm256_blendv_pd(r, rl, _mm256_castsi256_pd(_mm256_cvtepi32_epi64(large)));
  }
  const __m256d x2 = _mm256_mul_pd(r, r);
  const __m256d x3 = _mm256_mul_pd(x2, r);
  const __m256d x4 = _mm256_mul_pd(x2, x2);
  const __m256d s1 = _mm256_fmadd_pd(x2, _mm256_set1_pd(S3), _mm256_set1_pd(S2));
  const __m256d c2 = _mm256_fmadd_pd(x2, _mm256_set1_pd(C4), _mm256_set1_pd(C3));
  const __m256d c1 = _mm256_fmadd_pd(x2, _mm256_set1_pd(C1), _mm256_set1_pd(C0));
  const __m256d x5 = _mm256_mul_pd(x3, x2);
  const __m256d x6 = _mm256_mul_pd(x4, x2);
  const __m256d sp = _mm256_fmadd_pd(s1, x5, _mm256_fmadd_pd(x3, _mm256_set1_pd(S1), r));
  const __m256d cp = _mm256_fmadd_pd(c2, x6, _mm256_fmadd_pd(x4, _mm256_set1_pd(C2), c1));
  return {_mm256_cvtpd_ps(sp), _mm256_cvtpd_ps(cp), n, q};
}

}  // namespace sincos_detail

// s = sin y and c = cos y in eight lanes.
__attribute__((target("avx2,fma"))) inline void Sincos_Eight(__m256 y, __m256& s, __m256& c) {
  namespace d = sincos_detail;
  const __m256i bits = _mm256_castps_si256(y);
  const __m256i top = _mm256_and_si256(_mm256_srli_epi32(bits, d::Top_Shift), _mm256_set1_epi32(d::Top_Mask));
  const __m256i large = _mm256_cmpgt_epi32(top, _mm256_set1_epi32(d::Top_Large - 1));
  d::Half_Terms_Pair halves{};
  const bool any_large = _mm256_movemask_ps(_mm256_castsi256_ps(large)) != 0;
  if (any_large) {
    const d::Large_Terms t = d::Large_Terms_Of(bits, large);
    halves = {d::Half_Of(t, 0), d::Half_Of(t, 1)};
  }
  const d::Four_Polynomials lo = d::Polynomials_Four(_mm256_castps256_ps128(y), _mm256_castsi256_si128(large),
                                                     any_large ? &halves.lo : nullptr);
  const d::Four_Polynomials hi = d::Polynomials_Four(
      _mm256_extractf128_ps(y, 1), _mm256_extracti128_si256(large, 1), any_large ? &halves.hi : nullptr);
  const __m256i n = _mm256_inserti128_si256(_mm256_castsi128_si256(lo.n), hi.n, 1);
  const __m256i q = _mm256_inserti128_si256(_mm256_castsi128_si256(lo.q), hi.q, 1);
  const __m256 sine_sign = _mm256_castsi256_ps(
      _mm256_slli_epi32(_mm256_xor_si256(q, _mm256_srli_epi32(q, 1)), 31));
  const __m256 cosine_sign = _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_srli_epi32(q, 1), 31));
  const __m256 sp = _mm256_xor_ps(_mm256_insertf128_ps(_mm256_castps128_ps256(lo.sp), hi.sp, 1), sine_sign);
  const __m256 cp = _mm256_xor_ps(_mm256_insertf128_ps(_mm256_castps128_ps256(lo.cp), hi.cp, 1), cosine_sign);
  // Bit 0 of n swaps the two.
  const __m256 swap = _mm256_castsi256_ps(_mm256_slli_epi32(n, 31));
  s = _mm256_blendv_ps(sp, cp, swap);
  c = _mm256_blendv_ps(cp, sp, swap);
  // The tiny and the special arguments.
  const __m256 tiny = _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(d::Top_Tiny), top));
  const __m256 special = _mm256_castsi256_ps(_mm256_cmpgt_epi32(top, _mm256_set1_epi32(d::Top_Special - 1)));
  if (_mm256_movemask_ps(_mm256_or_ps(tiny, special)) != 0) {
    const __m256 nan = _mm256_sub_ps(y, y);
    s = _mm256_blendv_ps(_mm256_blendv_ps(s, y, tiny), nan, special);
    c = _mm256_blendv_ps(_mm256_blendv_ps(c, _mm256_set1_ps(1.0f), tiny), nan, special);
  }
}

}  // namespace vdl::numerics
