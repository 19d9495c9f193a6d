#include "fft/fft_mixed.hpp"

#include <array>
#include <cmath>
#include <new>

namespace vdl::fft {
namespace {

// Factor list, 1-based (f[1..m]), with kt the length of the square part.
struct Factors {
  std::array<int64_t, 34> f{};
  int32_t m = 0;
  int32_t kt = 0;
};

Factors Factorise(int64_t n) {
  Factors r;
  auto& f = r.f;
  int32_t& m = r.m;
  int64_t k = n;
  while (k % 16 == 0) {
    f[++m] = 4;
    k /= 16;
  }
  for (int64_t j = 3; j * j <= k; j += 2)
    while (k % (j * j) == 0) {
      f[++m] = j;
      k /= j * j;
    }
  if (k <= 4) {
    r.kt = m;
    f[m + 1] = k;
    if (k != 1) ++m;
  } else {
    if (k % 4 == 0) {
      f[++m] = 2;
      k /= 4;
    }
    r.kt = m;
    for (int64_t j = 2; j <= k; j = ((j + 1) / 2) * 2 + 1)
      if (k % j == 0) {
        f[++m] = j;
        k /= j;
      }
  }
  for (int32_t j = r.kt; j >= 1; --j) f[++m] = f[j];
  return r;
}

// Everything the two stages of one dimension share. Indices are 1-based and
// count floats: the real part of element t is A(1 + inc*t), its imaginary
// part B(1 + inc*t), inc = 2*stride.
struct Pass_State {
  float* re;
  float* im;
  int64_t inc, nt, ks, jc, n, total;
  bool inverse;
  Factors fac;
  int64_t maxf;
  std::vector<Complex> temp;  // maxf temporaries
  float& A(int64_t k) const { return re[k - 1]; }
  float& B(int64_t k) const { return im[k - 1]; }
};

// Singleton's transform stage: one pass per factor, each pass serving all
// other dimensions of the array at once. Leaves the result in digit-reversed
// order. The control flow is the published one, kept as labels and jumps so
// that the index bookkeeping can be followed line by line.
void Mixed_Radix_Passes(Pass_State& st, std::vector<float>& ck1, std::vector<float>& sk1) {
  const int64_t inc = st.inc, nt = st.nt, jc = st.jc;
  const int64_t nn = nt - inc;
  const int32_t m = st.fac.m;
  const auto& nfac = st.fac.f;
  auto A = [&st](int64_t k) -> float& { return st.A(k); };
  auto B = [&st](int64_t k) -> float& { return st.B(k); };
  auto ck = [&ck1](int64_t j) -> float& { return ck1[j - 1]; };
  auto sk = [&sk1](int64_t j) -> float& { return sk1[j - 1]; };
  auto at = [&st](int64_t j) -> float& { return reinterpret_cast<float*>(&st.temp[j - 1])[0]; };
  auto bt = [&st](int64_t j) -> float& { return reinterpret_cast<float*>(&st.temp[j - 1])[1]; };

  const float c72 = 0.309017f;
  const float s72 = st.inverse ? 0.9510565f : -0.9510565f;
  const float s120 = st.inverse ? 0.8660254f : -0.8660254f;
  const float rad = st.inverse ? 3.1415927f : -3.1415927f;
  const float radf = static_cast<float>(jc) * rad;

  int64_t kspan = st.ks, kspnn = 0, kk = 0, k = 0, k1 = 0, k2 = 0, k3 = 0, k4 = 0, j = 0, jj = 0;
  int64_t jf = 0;
  int32_t i = 0;
  float sd = 0, cd = 0, c1 = 0, s1 = 0, c2 = 0, s2 = 0, c3 = 0, s3 = 0;
  float ak = 0, bk = 0, aj = 0, bj = 0, akp = 0, akm = 0, ajp = 0, ajm = 0;
  float bkp = 0, bkm = 0, bjp = 0, bjm = 0, aa = 0, bb = 0;

L100:
  sd = radf / static_cast<float>(kspan);
  cd = std::sin(sd);
  cd = 2.0f * cd * cd;
  sd = std::sin(sd + sd);
  kk = 1;
  ++i;
  if (nfac[i] != 2) goto L400;

  // Factor 2, rotation included.
  kspan /= 2;
  k1 = kspan + 2;
L210:
  k2 = kk + kspan;
  ak = A(k2);
  bk = B(k2);
  A(k2) = A(kk) - ak;
  B(k2) = B(kk) - bk;
  A(kk) = A(kk) + ak;
  B(kk) = B(kk) + bk;
  kk = k2 + kspan;
  if (kk <= nn) goto L210;
  kk -= nn;
  if (kk <= jc) goto L210;
  if (kk > kspan) return;
L220:
  c1 = 1.0f - cd;
  s1 = sd;
L230:
  k2 = kk + kspan;
  ak = A(kk) - A(k2);
  bk = B(kk) - B(k2);
  A(kk) = A(kk) + A(k2);
  B(kk) = B(kk) + B(k2);
  A(k2) = c1 * ak - s1 * bk;
  B(k2) = s1 * ak + c1 * bk;
  kk = k2 + kspan;
  if (kk < nt) goto L230;
  k2 = kk - nt;
  c1 = -c1;
  kk = k1 - k2;
  if (kk > k2) goto L230;
  ak = c1 - (cd * c1 + sd * s1);
  s1 = (sd * c1 - cd * s1) + s1;
  c1 = 2.0f - (ak * ak + s1 * s1);
  s1 = c1 * s1;
  c1 = c1 * ak;
  kk += jc;
  if (kk < k2) goto L230;
  k1 += inc + inc;
  kk = (k1 - kspan) / 2 + jc;
  if (kk <= jc + jc) goto L220;
  goto L100;

  // Factor 3.
L320:
  k1 = kk + kspan;
  k2 = k1 + kspan;
  ak = A(kk);
  bk = B(kk);
  aj = A(k1) + A(k2);
  bj = B(k1) + B(k2);
  A(kk) = ak + aj;
  B(kk) = bk + bj;
  ak = -0.5f * aj + ak;
  bk = -0.5f * bj + bk;
  aj = (A(k1) - A(k2)) * s120;
  bj = (B(k1) - B(k2)) * s120;
  A(k1) = ak - bj;
  B(k1) = bk + aj;
  A(k2) = ak + bj;
  B(k2) = bk - aj;
  kk = k2 + kspan;
  if (kk < nn) goto L320;
  kk -= nn;
  if (kk <= kspan) goto L320;
  goto L700;

  // Factor 4.
L400:
  if (nfac[i] != 4) goto L600;
  kspnn = kspan;
  kspan /= 4;
L410:
  c1 = 1.0f;
  s1 = 0.0f;
L420:
  k1 = kk + kspan;
  k2 = k1 + kspan;
  k3 = k2 + kspan;
  akp = A(kk) + A(k2);
  akm = A(kk) - A(k2);
  ajp = A(k1) + A(k3);
  ajm = A(k1) - A(k3);
  A(kk) = akp + ajp;
  ajp = akp - ajp;
  bkp = B(kk) + B(k2);
  bkm = B(kk) - B(k2);
  bjp = B(k1) + B(k3);
  bjm = B(k1) - B(k3);
  B(kk) = bkp + bjp;
  bjp = bkp - bjp;
  if (!st.inverse) goto L450;
  akp = akm - bjm;
  akm = akm + bjm;
  bkp = bkm + ajm;
  bkm = bkm - ajm;
  if (s1 == 0.0f) goto L460;
L430:
  A(k1) = akp * c1 - bkp * s1;
  B(k1) = akp * s1 + bkp * c1;
  A(k2) = ajp * c2 - bjp * s2;
  B(k2) = ajp * s2 + bjp * c2;
  A(k3) = akm * c3 - bkm * s3;
  B(k3) = akm * s3 + bkm * c3;
  kk = k3 + kspan;
  if (kk <= nt) goto L420;
L440:
  c2 = c1 - (cd * c1 + sd * s1);
  s1 = (sd * c1 - cd * s1) + s1;
  c1 = 2.0f - (c2 * c2 + s1 * s1);
  s1 = c1 * s1;
  c1 = c1 * c2;
  c2 = c1 * c1 - s1 * s1;
  s2 = 2.0f * c1 * s1;
  c3 = c2 * c1 - s2 * s1;
  s3 = c2 * s1 + s2 * c1;
  kk = kk - nt + jc;
  if (kk <= kspan) goto L420;
  kk = kk - kspan + inc;
  if (kk <= jc) goto L410;
  if (kspan == jc) return;
  goto L100;
L450:
  akp = akm + bjm;
  akm = akm - bjm;
  bkp = bkm - ajm;
  bkm = bkm + ajm;
  if (s1 != 0.0f) goto L430;
L460:
  A(k1) = akp;
  B(k1) = bkp;
  A(k2) = ajp;
  B(k2) = bjp;
  A(k3) = akm;
  B(k3) = bkm;
  kk = k3 + kspan;
  if (kk <= nt) goto L420;
  goto L440;

  // Factor 5.
L510:
  c2 = c72 * c72 - s72 * s72;
  s2 = 2.0f * c72 * s72;
L520:
  k1 = kk + kspan;
  k2 = k1 + kspan;
  k3 = k2 + kspan;
  k4 = k3 + kspan;
  akp = A(k1) + A(k4);
  akm = A(k1) - A(k4);
  bkp = B(k1) + B(k4);
  bkm = B(k1) - B(k4);
  ajp = A(k2) + A(k3);
  ajm = A(k2) - A(k3);
  bjp = B(k2) + B(k3);
  bjm = B(k2) - B(k3);
  aa = A(kk);
  bb = B(kk);
  A(kk) = aa + akp + ajp;
  B(kk) = bb + bkp + bjp;
  ak = akp * c72 + ajp * c2 + aa;
  bk = bkp * c72 + bjp * c2 + bb;
  aj = akm * s72 + ajm * s2;
  bj = bkm * s72 + bjm * s2;
  A(k1) = ak - bj;
  A(k4) = ak + bj;
  B(k1) = bk + aj;
  B(k4) = bk - aj;
  ak = akp * c2 + ajp * c72 + aa;
  bk = bkp * c2 + bjp * c72 + bb;
  aj = akm * s2 - ajm * s72;
  bj = bkm * s2 - bjm * s72;
  A(k2) = ak - bj;
  A(k3) = ak + bj;
  B(k2) = bk + aj;
  B(k3) = bk - aj;
  kk = k4 + kspan;
  if (kk < nn) goto L520;
  kk -= nn;
  if (kk <= kspan) goto L520;
  goto L700;

  // Other odd factors.
L600:
  k = nfac[i];
  kspnn = kspan;
  kspan /= k;
  if (k == 3) goto L320;
  if (k == 5) goto L510;
  if (k == jf) goto L640;
  jf = k;
  s1 = (rad + rad) / static_cast<float>(k);
  c1 = std::cos(s1);
  s1 = std::sin(s1);
  ck(jf) = 1.0f;
  sk(jf) = 0.0f;
  j = 1;
L630:
  ck(j) = ck(k) * c1 + sk(k) * s1;
  sk(j) = ck(k) * s1 - sk(k) * c1;
  --k;
  ck(k) = ck(j);
  sk(k) = -sk(j);
  ++j;
  if (j < k) goto L630;
L640:
  k1 = kk;
  k2 = kk + kspnn;
  aa = A(kk);
  bb = B(kk);
  ak = aa;
  bk = bb;
  j = 1;
  k1 += kspan;
L650:
  k2 -= kspan;
  ++j;
  at(j) = A(k1) + A(k2);
  ak = at(j) + ak;
  bt(j) = B(k1) + B(k2);
  bk = bt(j) + bk;
  ++j;
  at(j) = A(k1) - A(k2);
  bt(j) = B(k1) - B(k2);
  k1 += kspan;
  if (k1 < k2) goto L650;
  A(kk) = ak;
  B(kk) = bk;
  k1 = kk;
  k2 = kk + kspnn;
  j = 1;
L660:
  k1 += kspan;
  k2 -= kspan;
  jj = j;
  ak = aa;
  bk = bb;
  aj = 0.0f;
  bj = 0.0f;
  k = 1;
L670:
  ++k;
  ak = at(k) * ck(jj) + ak;
  bk = bt(k) * ck(jj) + bk;
  ++k;
  aj = at(k) * sk(jj) + aj;
  bj = bt(k) * sk(jj) + bj;
  jj += j;
  if (jj > jf) jj -= jf;
  if (k < jf) goto L670;
  k = jf - j;
  A(k1) = ak - bj;
  B(k1) = bk + aj;
  A(k2) = ak + bj;
  B(k2) = bk - aj;
  ++j;
  if (j < k) goto L660;
  kk += kspnn;
  if (kk <= nn) goto L640;
  kk -= nn;
  if (kk <= kspan) goto L640;

  // Rotation factors after a factor other than 2 and 4.
L700:
  if (i == m) return;
  kk = jc + 1;
L710:
  c2 = 1.0f - cd;
  s1 = sd;
L720:
  c1 = c2;
  s2 = s1;
  kk += kspan;
L730:
  ak = A(kk);
  A(kk) = c2 * ak - s2 * B(kk);
  B(kk) = s2 * ak + c2 * B(kk);
  kk += kspnn;
  if (kk <= nt) goto L730;
  ak = s1 * s2;
  s2 = s1 * c2 + c1 * s2;
  c2 = c1 * c2 - ak;
  kk = kk - nt + kspan;
  if (kk <= kspnn) goto L730;
  c2 = c1 - (cd * c1 + sd * s1);
  s1 = s1 + (sd * c1 - cd * s1);
  c1 = 2.0f - (c2 * c2 + s1 * s1);
  s1 = c1 * s1;
  c2 = c1 * c2;
  kk = kk - kspnn + jc;
  if (kk <= kspan) goto L720;
  kk = kk - kspan + jc + inc;
  if (kk <= jc + jc) goto L710;
  goto L100;
}

// Singleton's in-place permutation into natural order: the square factors by
// exchanging digit-reversed pairs, then the square-free part by following
// the permutation cycles, recorded in np.
void Mixed_Radix_Permute(Pass_State& st, std::vector<int64_t>& np1) {
  const int64_t inc = st.inc, ks = st.ks;
  int64_t nt = st.nt, jc = st.jc;
  int32_t m = st.fac.m, kt = st.fac.kt;
  auto& nfac = st.fac.f;
  auto A = [&st](int64_t k) -> float& { return st.A(k); };
  auto B = [&st](int64_t k) -> float& { return st.B(k); };
  auto np = [&np1](int64_t j) -> int64_t& { return np1[j - 1]; };
  auto at = [&st](int64_t j) -> float& { return reinterpret_cast<float*>(&st.temp[j - 1])[0]; };
  auto bt = [&st](int64_t j) -> float& { return reinterpret_cast<float*>(&st.temp[j - 1])[1]; };
  auto exchange = [&](int64_t x, int64_t y) {
    std::swap(A(x), A(y));
    std::swap(B(x), B(y));
  };

  int64_t k = 0, kk = 0, k1 = 0, k2 = 0, k3 = 0, kspan = 0, kspnn = 0, j = 0, jj = 0, nn = 0;
  int64_t ii = 0;
  int64_t maxf = st.maxf;

  np(1) = ks;
  if (kt == 0) goto L890;
  k = kt + kt + 1;
  if (m < k) --k;
  j = 1;
  np(k + 1) = jc;
L810:
  np(j + 1) = np(j) / nfac[j];
  np(k) = np(k + 1) * nfac[j];
  ++j;
  --k;
  if (j < k) goto L810;
  k3 = np(k + 1);
  kspan = np(2);
  kk = jc + 1;
  k2 = kspan + 1;
  j = 1;
  if (st.n != st.total) goto L850;

  // Single-variate: exchange single points.
L820:
  exchange(kk, k2);
  kk += inc;
  k2 += kspan;
  if (k2 < ks) goto L820;
L830:
  k2 -= np(j);
  ++j;
  k2 += np(j + 1);
  if (k2 > np(j)) goto L830;
  j = 1;
L840:
  if (kk < k2) goto L820;
  kk += inc;
  k2 += kspan;
  if (k2 < ks) goto L840;
  if (kk < ks) goto L830;
  jc = k3;
  goto L890;

  // Multivariate: exchange runs of the lower dimensions.
L850:
  k = kk + jc;
L860:
  exchange(kk, k2);
  kk += inc;
  k2 += inc;
  if (kk < k) goto L860;
  kk += ks - jc;
  k2 += ks - jc;
  if (kk < nt) goto L850;
  k2 = k2 - nt + kspan;
  kk = kk - nt + jc;
  if (k2 < ks) goto L850;
L870:
  k2 -= np(j);
  ++j;
  k2 += np(j + 1);
  if (k2 > np(j)) goto L870;
  j = 1;
L880:
  if (kk < k2) goto L850;
  kk += jc;
  k2 += kspan;
  if (k2 < ks) goto L880;
  if (kk < ks) goto L870;
  jc = k3;

L890:
  if (2 * kt + 1 >= m) return;
  kspnn = np(kt + 1);

  // Square-free factors.
  j = m - kt;
  nfac[j + 1] = 1;
L900:
  nfac[j] = nfac[j] * nfac[j + 1];
  --j;
  if (j != kt) goto L900;
  ++kt;
  nn = nfac[kt] - 1;
  jj = 0;
  j = 0;
  goto L906;
L902:
  jj -= k2;
  k2 = kk;
  ++k;
  kk = nfac[k];
L904:
  jj += kk;
  if (jj >= k2) goto L902;
  np(j) = jj;
L906:
  k2 = nfac[kt];
  k = kt + 1;
  kk = nfac[k];
  ++j;
  if (j <= nn) goto L904;

  // Cycles of length greater than 1.
  j = 0;
  goto L914;
L910:
  k = kk;
  kk = np(k);
  np(k) = -kk;
  if (kk != j) goto L910;
  k3 = kk;
L914:
  ++j;
  kk = np(j);
  if (kk < 0) goto L914;
  if (kk != j) goto L910;
  np(j) = -j;
  if (j != nn) goto L914;
  maxf = inc * maxf;
  goto L950;

  // Reorder, following the cycles, in chunks of at most maxf points.
L924:
  --j;
  if (np(j) < 0) goto L924;
  jj = jc;
L926:
  kspan = jj;
  if (jj > maxf) kspan = maxf;
  jj -= kspan;
  k = np(j);
  kk = jc * k + ii + jj;
  k1 = kk + kspan;
  k2 = 0;
L928:
  ++k2;
  at(k2) = A(k1);
  bt(k2) = B(k1);
  k1 -= inc;
  if (k1 != kk) goto L928;
L932:
  k1 = kk + kspan;
  k2 = k1 - jc * (k + np(k));
  k = -np(k);
L936:
  A(k1) = A(k2);
  B(k1) = B(k2);
  k1 -= inc;
  k2 -= inc;
  if (k1 != kk) goto L936;
  kk = k2;
  if (k != j) goto L932;
  k1 = kk + kspan;
  k2 = 0;
L940:
  ++k2;
  A(k1) = at(k2);
  B(k1) = bt(k2);
  k1 -= inc;
  if (k1 != kk) goto L940;
  if (jj != 0) goto L926;
  if (j != 1) goto L924;
L950:
  j = k3 + 1;
  nt -= kspnn;
  ii = nt - inc + 1;
  if (nt >= 0) goto L924;
}

bool Describes_Array(int64_t count, std::span<const int32_t> extents, int64_t& total) {
  total = 1;
  for (int32_t e : extents) {
    if (e < 0) return false;
    if (e == 0) total = 0;
    else if (total > (int64_t{1} << 40) / e) return false;
    else total *= e;
  }
  return total <= count;
}

}  // namespace

std::vector<int32_t> Mixed_Radix_Factors(int32_t n) {
  std::vector<int32_t> out;
  if (n < 2) return out;
  const Factors f = Factorise(n);
  for (int32_t j = 1; j <= f.m; ++j) out.push_back(static_cast<int32_t>(f.f[j]));
  return out;
}

int32_t FFT_Mixed_Radix_Dim(Complex* data, std::ptrdiff_t stride, int64_t total, int32_t n,
                            int64_t span, bool inverse) {
  if (n <= 1) return 0;
  // The passes walk the whole vector by these spans: they must nest.
  if (stride < 1 || span < n || span % n != 0 || total < span || total % span != 0) return 1;
  try {
    Pass_State st{};
    st.re = reinterpret_cast<float*>(data);
    st.im = st.re + 1;
    st.inc = 2 * static_cast<int64_t>(stride);
    st.nt = st.inc * total;
    st.ks = st.inc * span;
    st.jc = st.ks / n;
    st.n = n;
    st.total = total;
    st.inverse = inverse;
    st.fac = Factorise(n);
    int64_t maxf = 0;
    for (int32_t j = 1; j <= st.fac.m; ++j) maxf = st.fac.f[j] > maxf ? st.fac.f[j] : maxf;
    st.maxf = maxf;
    // The square-free part: the factors between the two square ends.
    int64_t q = 1;
    for (int32_t j = st.fac.kt + 1; j <= st.fac.m - st.fac.kt; ++j) q *= st.fac.f[j];
    const int64_t m1 = st.fac.m + 1;
    const int64_t maxp = st.fac.m - 2 * st.fac.kt > 0 ? (m1 > q - 1 ? m1 : q - 1) : m1;

    st.temp.resize(static_cast<std::size_t>(maxf));
    {
      std::vector<float> ck(static_cast<std::size_t>(maxf)), sk(static_cast<std::size_t>(maxf));
      Mixed_Radix_Passes(st, ck, sk);
    }
    std::vector<int64_t> np(static_cast<std::size_t>(maxp));
    Mixed_Radix_Permute(st, np);
  } catch (const std::bad_alloc&) {
    return 2;
  }
  return 0;
}

int32_t FFT_Mixed_Radix(Complex* data, std::ptrdiff_t stride, int64_t count,
                        std::span<const int32_t> extents,
                        std::optional<std::span<const int32_t>> dims, bool inverse) {
  const int64_t d = static_cast<int64_t>(extents.size());
  int64_t total = 0;
  if (stride < 1 || !Describes_Array(count, extents, total)) return 1;

  std::vector<int32_t> list;
  if (dims) {
    const std::size_t used = dims->size() < extents.size() ? dims->size() : extents.size();
    for (std::size_t i = 0; i < used; ++i) {
      const int32_t a = (*dims)[i];
      if (a < 1 || a > d) return 1;
      list.push_back(a);
    }
  } else {
    for (int32_t a = 1; a <= d; ++a) list.push_back(a);
  }

  double p = 1.0;
  for (int32_t a : list) p *= extents[a - 1];
  if (total > 0) {
    const float scale = std::sqrt(1.0f / static_cast<float>(p));
    for (int64_t t = 0; t < total; ++t) {
      Complex& z = data[t * stride];
      z = Complex(z.real() * scale, z.imag() * scale);
    }
  }
  for (int32_t a : list) {
    int64_t span = 1;
    for (int32_t b = 0; b < a; ++b) span *= extents[b];
    const int32_t status = FFT_Mixed_Radix_Dim(data, stride, total, extents[a - 1], span, inverse);
    if (status != 0) return status;
  }
  return 0;
}

int32_t FFT_Mixed_Radix(std::span<Complex> data, std::span<const int32_t> extents,
                        std::optional<std::span<const int32_t>> dims, bool inverse) {
  return FFT_Mixed_Radix(data.data(), 1, static_cast<int64_t>(data.size()), extents, dims,
                         inverse);
}

std::vector<Complex> FFT_Array(std::span<const Complex> x, std::span<const int32_t> extents,
                               std::optional<std::span<const int32_t>> dims, bool inverse) {
  std::vector<Complex> result(x.begin(), x.end());
  int64_t total = 0;
  if (extents.empty() || extents.size() > 7 ||
      !Describes_Array(static_cast<int64_t>(x.size()), extents, total) ||
      total != static_cast<int64_t>(x.size())) {
    FFT_Array_Status = 1;
    return result;
  }
  FFT_Array_Status = FFT_Mixed_Radix(std::span<Complex>(result), extents, dims, inverse);
  return result;
}

}  // namespace vdl::fft
