// The sums of eight reflections at once, one in each lane of the vector
// registers: every lane does the operations of the one-reflection sums in
// their order, so each reflection's bits are those of its own sums.
#include <immintrin.h>

#include <array>
#include <cstddef>

#include "vdl/numerics/sincos.hpp"
#include "vdl/numerics/sincos_wide.hpp"
#include "vdl/structure_factors/single_sums.hpp"

namespace vdl::structure_factors {

namespace {

// The real phase 2 pi cycles, multiplied in double and rounded once.
__attribute__((target("avx2,fma"))) __m256 Phase_Of(__m256 cycles) {
  const __m256d two_pi = _mm256_set1_pd(Two_Pi);
  // Eight floats widen to two registers of four doubles, so the halves are converted apart and
  // joined again in lane order.
  const __m128 lo = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(cycles)), two_pi));
  const __m128 hi = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(cycles, 1)), two_pi));
  return _mm256_insertf128_ps(_mm256_castps128_ps256(lo), hi, 1);
}

// The anisotropic temperature factors of an atom at the lanes' indices.
__attribute__((target("avx2,fma"))) __m256 Anisotropic_Lanes(const std::array<float, 6>& beta,
                                                             const float* h) {
  // The aligned load at the end faults on an address that is not a multiple of 32, hence the
  // alignas.
  alignas(32) std::array<float, Lanes> t{};
  // The indices lie as eight h, eight k, eight l: lane 3 reads h[3], h[11] and h[19].
  for (std::size_t j = 0; j < Lanes; ++j)
    t[j] = Anisotropic_Factor(beta, h[j], h[Lanes + j], h[2 * Lanes + j]);
  return _mm256_load_ps(t.data());
}

// The weights FR and FI of atom i in the lanes, as Atom_Weights forms them.
__attribute__((target("avx2,fma"))) void Lane_Weights(const Atom_Site<float>& site, const Lane_Atoms& atoms,
                                                      std::size_t i, const Lane_Block& block, __m256& fr,
                                                      __m256& fi) {
  // Atoms with the same biso_group share one row of eight temperature factors in the block.
  const __m256 t = _mm256_loadu_ps(block.t.data() + site.biso_group * Lanes);
  __m256 fr0;
  // For 'N' the weight is the same in the eight lanes and no form factor is read; otherwise the
  // species' row of block.f gives one per lane, and 'X' also adds the atom's afp before scaling by
  // k.
  if (atoms.letter == 'N') {
    fr0 = _mm256_set1_ps(atoms.k_afp[i]);
  } else {
    const __m256 fs = _mm256_loadu_ps(block.f.data() + atoms.species[i] * Lanes);
    fr0 = atoms.letter == 'X'
              ? _mm256_mul_ps(_mm256_set1_ps(atoms.k), _mm256_add_ps(fs, _mm256_set1_ps(atoms.afp[i])))
              : _mm256_mul_ps(_mm256_set1_ps(atoms.k), fs);
  }
  const __m256 occ = _mm256_set1_ps(site.occ);
  // The grouping occ * (fr0 * t) matters: float products are not associative, and another grouping
  // could change the last bit.
  fr = _mm256_mul_ps(occ, _mm256_mul_ps(fr0, t));
  fi = _mm256_mul_ps(occ, _mm256_mul_ps(_mm256_set1_ps(atoms.k_afpp[i]), t));
}

// Goes atom by atom: the operators' cosines and sines are summed into A and B, then weighted by FR
// and FI into four running sums. These are handed back uncombined, so the caller forms the real
// and imaginary parts.
__attribute__((target("avx2,fma"))) void Sum_Lanes_Wide(const Atom_Site_List<float>& sites,
                                                        const Lane_Atoms& atoms, bool centric,
                                                        const Lane_Block& block, Lane_Sums& out) {
  __m256 sra = _mm256_setzero_ps(), srb = _mm256_setzero_ps();
  __m256 sia = _mm256_setzero_ps(), sib = _mm256_setzero_ps();
  const std::size_t nat = sites.site.size();
  const auto nop = static_cast<std::size_t>(block.nop);
  for (std::size_t i = 0; i < nat; ++i) {
    const __m256 x0 = _mm256_set1_ps(sites.x[0][i]);
    const __m256 x1 = _mm256_set1_ps(sites.x[1][i]);
    const __m256 x2 = _mm256_set1_ps(sites.x[2][i]);
    const bool aniso = sites.site[i].aniso;
    __m256 A = _mm256_setzero_ps(), B = _mm256_setzero_ps();
    for (std::size_t k = 0; k < nop; ++k) {
      // Each operator owns 3 * Lanes floats of indices, so operator 2 starts at 48, but just Lanes
      // floats in ht.
      const float* h = block.h.data() + k * 3 * Lanes;
      // The terms are added left to right with the translation last; regrouping them would change
      // the rounding.
      const __m256 cycles = _mm256_add_ps(
          _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(h), x0),
                                      _mm256_mul_ps(_mm256_loadu_ps(h + Lanes), x1)),
                        _mm256_mul_ps(_mm256_loadu_ps(h + 2 * Lanes), x2)),
          _mm256_loadu_ps(block.ht.data() + k * Lanes));
      __m256 s, c;
      vdl::numerics::Sincos_Eight(Phase_Of(cycles), s, c);
      if (aniso) {
        const __m256 t = Anisotropic_Lanes(sites.site[i].beta, h);
        c = _mm256_mul_ps(t, c);
        s = _mm256_mul_ps(t, s);
      }
      A = _mm256_add_ps(A, c);
      // In a centric group B stays zero, so srb and sib gather nothing but zero products.
      if (!centric) B = _mm256_add_ps(B, s);
    }
    __m256 fr, fi;
    Lane_Weights(sites.site[i], atoms, i, block, fr, fi);
    sra = _mm256_add_ps(sra, _mm256_mul_ps(fr, A));
    srb = _mm256_add_ps(srb, _mm256_mul_ps(fr, B));
    sia = _mm256_add_ps(sia, _mm256_mul_ps(fi, A));
    sib = _mm256_add_ps(sib, _mm256_mul_ps(fi, B));
  }
  _mm256_storeu_ps(out.sra.data(), sra);
  _mm256_storeu_ps(out.srb.data(), srb);
  _mm256_storeu_ps(out.sia.data(), sia);
  _mm256_storeu_ps(out.sib.data(), sib);
}

}  // namespace

// Callers ask this before Sum_Lanes, whose inner code is built for AVX2 and FMA and would stop
// with an illegal instruction on a processor lacking them.
bool Lanes_Available() { return vdl::numerics::Sincos_Reals_Wide(); }

// Carries no target attribute itself, so ordinary code can call it; it makes no check of the
// processor.
void Sum_Lanes(const Atom_Site_List<float>& sites, const Lane_Atoms& atoms, bool centric,
               const Lane_Block& block, Lane_Sums& out) {
  Sum_Lanes_Wide(sites, atoms, centric, block, out);
}

}  // namespace vdl::structure_factors
