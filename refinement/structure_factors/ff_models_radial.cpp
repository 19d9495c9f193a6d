// Model data of the magnetic form-factor models and the radial integrals of
// hydrogen-like, Slater-type and tabulated densities.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "qd/run_state/run_messages.hpp"
#include "qd/structure_factors/ff_models.hpp"
#include "qd/structure_factors/kernel_notes.hpp"
#include "vdl/harmonics/harmonics.hpp"
#include "vdl/threads/pool.hpp"

namespace qd::structure_factors {

using vdl::harmonics::Exp_Bessel_Integral;

// ------------------------------------------------------- model data

Ff_Model_Kind Ff_Model_Of(std::string_view word) {
  // Only trailing blanks are dropped, so "DIPO  " gives Dipo, while a leading blank or a
  // lower-case word falls through to None.
  const auto last = word.find_last_not_of(' ');
  const std::string_view w = last == std::string_view::npos ? std::string_view() : word.substr(0, last + 1);
  if (w == "MPOL") return Ff_Model_Kind::Mpol;
  if (w == "DIPO") return Ff_Model_Kind::Dipo;
  if (w == "QUAD") return Ff_Model_Kind::Quad;
  if (w == "HXAP") return Ff_Model_Kind::Hxap;
  if (w == "DISP") return Ff_Model_Kind::Disp;
  if (w == "MULT") return Ff_Model_Kind::Mult;
  return Ff_Model_Kind::None;
}

// Spc counts from 1 into Ff_Objects. Zero, a negative number or one past the end means that the
// atom has no record, and callers must test for nullptr. The pointer refers to the element itself,
// not to a copy.
const Ff_Object* Ff_Record(int32_t atom) {
  const int32_t k = Atom(atom).Spc;
  if (k < 1 || k > static_cast<int32_t>(Ff_Objects.size())) return nullptr;
  return &Ff_Objects[static_cast<std::size_t>(k - 1)];
}

// i counts from 1, and 0 comes back both for a stored zero and for a missing record or entry. The
// multipole model reads its two monopoles from entries 1 and 2, and order L from entry L + 2.
int32_t Ff_Integer(int32_t atom, int32_t i) {
  const Ff_Object* f = Ff_Record(atom);
  if (f == nullptr || i < 1 || i > static_cast<int32_t>(f->Ff_Exponents.size())) return 0;
  return f->Ff_Exponents[static_cast<std::size_t>(i - 1)];
}

int32_t Ff_Species(int32_t atom, int32_t pattern) { return std::abs(Atom_Species(atom, 2, pattern)); }

// --------------------------------------------------- radial integrals

namespace {

// The text is copied into the closure so that it stays valid if the closure is kept and run later.
// Control can come back from here, so callers zero their results first and return straight after
// the call.
void Radial_Stop(std::string_view text) {
  Now_Or_Noted([message = std::string(text)] {
    // Written once, by the thread that started a loop on the threads.
    const auto stop = [message] {
      Print_Message(message);
      Stop_Run(1);
    };
    vdl::threads::Defer_Stop(stop);
    stop();
  });
}

void Zero(std::span<float> v, std::size_t count) {
  std::fill(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(count, v.size())), 0.0f);
}

// Number of even orders 0, 2, .., lmax that fit both results.
std::size_t Orders(int32_t lmax, std::span<float> j, std::span<float> dj) {
  // Without this guard lmax = -1 would count as one order, because the division truncates to 0,
  // and a lower value would wrap to a huge unsigned count.
  if (lmax < 0) return 0;
  return std::min({static_cast<std::size_t>(lmax / 2 + 1), j.size(), dj.size()});
}

// Integral from 0 to infinity of r^(n+2) exp(-alpha r) j_l(k r) dr for
// n >= -1 and 0 <= l <= n+1 (0 otherwise), in double precision: the sums of
// the hydrogen-like densities alternate in sign, and single-precision terms
// lose the accuracy of the higher principal numbers.
double Exp_Bessel_Integral_Double(int32_t n, int32_t l, double alpha, double k) {
  // Upward recurrence in the power at fixed l, started from the closed forms for n = l - 1 and n =
  // l. For l = 0 and k = 0 these are 1/alpha^2 and 2/alpha^3, and the first step, big = 2, gives
  // (4 * 2 - 2) / alpha^4 = 6/alpha^4, which is 3!/alpha^4. Alpha and k must not both be zero,
  // since f divides.
  if (n < -1 || l < 0 || l > n + 1) return 0.0;
  const double f = alpha * alpha + k * k;
  const double lead = Factorial_Real(l) * std::pow(2.0 * k / f, l);
  if (n == l - 1) return lead / f;
  double jm = lead / f;                                                 // n = l - 1
  double jn = static_cast<double>(2 * l + 2) * lead * alpha / (f * f);  // n = l
  // Each pass produces the integral for power big - 1 from the two before it. For n = l the loop
  // does not run and the second starting value is the answer.
  for (int32_t big = l + 2; big <= n + 1; ++big) {
    const double next = (2.0 * alpha * big * jn - static_cast<double>(big + l) * (big - l - 1) * jm) / f;
    jm = jn;
    jn = next;
  }
  return jn;
}

// Coefficient of (v r)^k in the polynomial of the hydrogen-like function
// with N nodes and orbital number l, without its sign.
double Hydrogen_Coefficient(int32_t nodes, int32_t l, int32_t k) {
  // k must stay within 0..nodes: Factorial_Real takes the absolute value of its argument, so a k
  // beyond nodes would give a finite wrong number instead of 0.
  return 1.0 / (Factorial_Real(nodes - k) * Factorial_Real(2 * l + 1 + k) * Factorial_Real(k));
}

// Normalisation C = (n + l)! N! / (2 n) of the hydrogen-like density.
double Hydrogen_Norm(int32_t n, int32_t l) {
  return Factorial_Real(n + l) * Factorial_Real(n - l - 1) * 0.5 / static_cast<double>(n);
}

// Squaring r^p exp(-zeta r) doubles both the power and the exponent, hence 2p and 2 zeta in the
// integrals. Zeta must be positive because the derivative divides by it; Orbital_Radial_Integrals
// tests this before it calls.
void Slater(int32_t p, int32_t lmax, float zeta, float q, std::span<float> j, std::span<float> dj) {
  const std::size_t orders = Orders(lmax, j, dj);
  const double two_zeta = 2.0 * static_cast<double>(zeta);
  const double norm = std::pow(two_zeta, 2 * p + 3) / Factorial_Real(2 * p + 2);
  const auto a = static_cast<float>(two_zeta);
  for (std::size_t i = 0; i < orders; ++i) {
    const auto L = static_cast<int32_t>(2 * i);
    const double v = norm * static_cast<double>(Exp_Bessel_Integral(2 * p, L, a, q));
    const double w = norm * static_cast<double>(Exp_Bessel_Integral(2 * p + 1, L, a, q));
    j[i] = static_cast<float>(v);
    // Product rule: the prefactor zeta^(2p+3) gives the first term, and exp(-2 zeta r) brings down
    // -2r, which is the integral one power higher.
    dj[i] = static_cast<float>(static_cast<double>(2 * p + 3) / static_cast<double>(zeta) * v - 2.0 * w);
  }
}

}  // namespace

// Computed in double because 13! no longer fits in 32 bits. 0 and 1 give 1, and a negative n is
// treated as its absolute value.
double Factorial_Real(int32_t n) {
  double f = 1.0;
  for (int32_t i = 2; i <= std::abs(n); ++i) f *= static_cast<double>(i);
  return f;
}

void Calc_Hydrogen_Radial_Integrals(int32_t n, int32_t l, int32_t lmax, float zeff, float q,
                                    std::span<float> j, std::span<float> dj) {
  Zero(j, j.size());
  Zero(dj, dj.size());
  if (l >= n) {
    Radial_Stop(" Invalid n in hydrogen-like radial function");
    return;
  }
  const float na0 = static_cast<float>(n) * Bohr_Radius;
  // The test above leaves n > l, so for l >= 0 na0 is positive and v has the sign of zeff.
  const float v = 2.0f * zeff / na0;
  if (v <= 0.0f) {
    Radial_Stop("Zeff smaller or equal zero in hydrogen-like radial function");
    return;
  }
  const int32_t nodes = n - l - 1;
  const std::size_t orders = Orders(lmax, j, dj);
  const auto vd = static_cast<double>(v);
  const auto qd = static_cast<double>(q);
  // The square of the polynomial: power K of (v r) with coefficient t_K.
  std::vector<double> acc(orders, 0.0), dacc(orders, 0.0);
  // For n = 3, l = 1 there is one node, with coefficients 1/6 and 1/24, so t is 1/36, -1/72 and
  // 1/576. At q = 0 and L = 0 the terms are 2/3 - 5/3 + 5/4 = 1/4, and the norm 4!/6 = 4 brings
  // the integral to 1.
  for (int32_t big = 0; big <= 2 * nodes; ++big) {
    double s = 0.0;
    // These bounds keep both m and big - m within 0..nodes, as Hydrogen_Coefficient requires.
    for (int32_t m = std::max(0, big - nodes); m <= std::min(big, nodes); ++m)
      s += Hydrogen_Coefficient(nodes, l, big - m) * Hydrogen_Coefficient(nodes, l, m);
    const double t = big % 2 == 0 ? s : -s;
    const int32_t m = big + 2 * l;
    const double vm3 = std::pow(vd, m + 3);
    for (std::size_t i = 0; i < orders; ++i) {
      const auto L = static_cast<int32_t>(2 * i);
      const double e0 = Exp_Bessel_Integral_Double(m, L, vd, qd);
      const double e1 = Exp_Bessel_Integral_Double(m + 1, L, vd, qd);
      acc[i] += t * vm3 * e0;
      // Derivative by v, not yet by Zeff: v^(m+3) gives the first term and exp(-v r) the second.
      dacc[i] += t * (static_cast<double>(m + 3) * vm3 / vd * e0 - vm3 * e1);
    }
  }
  const double c = Hydrogen_Norm(n, l);
  for (std::size_t i = 0; i < orders; ++i) {
    j[i] = static_cast<float>(c * acc[i]);
    // The extra factor 2 / na0 is dv/dZeff and turns the derivative by v into one by Zeff.
    dj[i] = static_cast<float>(2.0 * c / static_cast<double>(na0) * dacc[i]);
  }
}

void Calc_Slater_Radial_Integrals(int32_t p, int32_t lmax, float zeta, float q, std::span<float> j,
                                  std::span<float> dj) {
  // Only the first three entries are cleared. Later ones that Slater does not fill keep the
  // caller's values, whereas the _Full variant clears both spans entirely.
  Zero(j, 3);
  Zero(dj, 3);
  Slater(p, lmax, zeta, q, j, dj);
}

void Calc_Slater_Radial_Integrals_Full(int32_t p, int32_t lmax, float zeta, float q, std::span<float> j,
                                       std::span<float> dj) {
  Zero(j, j.size());
  Zero(dj, dj.size());
  Slater(p, lmax, zeta, q, j, dj);
}

void Calc_Table_Radial_Integrals(int32_t pattern, int32_t species, float s2, std::span<float> j,
                                 std::span<float> dj) {
  // Tabulated curves do not depend on the radial parameter, so its derivatives are zero.
  Zero(dj, dj.size());
  const std::size_t groups = std::min<std::size_t>(j.size(), 4);
  // An atom without a magnetic species (of an X-ray pattern) has no tables.
  if (species < 1 || species > Max_Scatt_Species) {
    Zero(j, groups);
    return;
  }
  const auto& c = Scatt(pattern, species).Scat_Table_Value;
  for (std::size_t g = 0; g < groups; ++g) {
    // Each order has seven numbers, three amplitude and exponent pairs and a constant; g = 2,
    // which is order 4, starts at entry 14.
    const float* k = &c[7 * g];
    const float v = k[0] * std::exp(-k[1] * s2) + k[2] * std::exp(-k[3] * s2) + k[4] * std::exp(-k[5] * s2) +
                    k[6];
    // Orders above 0 carry a factor s2, so they vanish at s2 = 0.
    j[g] = g == 0 ? v : v * s2;
  }
}

void Calc_Hydrogen_SP_Radial_Integral(int32_t n, float zeff_s, float zeff_p, float q, float& j,
                                      std::span<float, 2> dj) {
  Calc_Hydrogen_SP_Radial_Integral(n, n, zeff_s, zeff_p, q, j, dj);
}

void Calc_Hydrogen_SP_Radial_Integral(int32_t ns, int32_t np, float zeff_s, float zeff_p, float q, float& j,
                                      std::span<float, 2> dj) {
  j = 0.0f;
  dj[0] = dj[1] = 0.0f;
  if (ns < 2) {
    Radial_Stop(" Invalid n in hydrogen-like radial function ");
    return;
  }
  if (zeff_s <= 0.0f || zeff_p <= 0.0f) {
    Radial_Stop("Zeff smaller or equal zero in hydrogen-like radial function");
    return;
  }
  // R_nl = sqrt(C v^3) (v r)^l exp(-v r / 2) sum_k (-1)^k c_k (v r)^k, one
  // exponent v = 2 Zeff / (n a0) per function.
  const double nsa0 = static_cast<double>(ns) * static_cast<double>(Bohr_Radius);
  const double npa0 = static_cast<double>(np) * static_cast<double>(Bohr_Radius);
  const double vs = 2.0 * static_cast<double>(zeff_s) / nsa0;
  const double vp = 2.0 * static_cast<double>(zeff_p) / npa0;
  // Each function contributes exp(-v r / 2), so their product decays with the mean of vs and vp.
  const double a = 0.5 * (vs + vp);
  const auto qd = static_cast<double>(q);
  double sum = 0.0, ds = 0.0, dp = 0.0;
  for (int32_t ks = 0; ks <= ns - 1; ++ks) {
    for (int32_t kp = 0; kp <= np - 2; ++kp) {
      const double sign = (ks + kp) % 2 == 0 ? 1.0 : -1.0;
      const double cf = sign * Hydrogen_Coefficient(ns - 1, 0, ks) * Hydrogen_Coefficient(np - 2, 1, kp) *
                        std::pow(vs, ks + 1.5) * std::pow(vp, kp + 2.5);
      // The p function brings one factor r of its own, hence the + 1.
      const int32_t m = ks + kp + 1;
      const double e0 = Exp_Bessel_Integral_Double(m, 1, a, qd);
      const double e1 = Exp_Bessel_Integral_Double(m + 1, 1, a, qd);
      sum += cf * e0;
      // Only half of vs stands in the common exponent, hence 0.5 on the higher integral; the same
      // holds for vp below.
      ds += cf * ((ks + 1.5) / vs * e0 - 0.5 * e1);
      dp += cf * ((kp + 2.5) / vp * e0 - 0.5 * e1);
    }
  }
  // One s and one p amplitude are multiplied here, not a squared function, so each norm enters as
  // its square root.
  const double norm = std::sqrt(Hydrogen_Norm(ns, 0) * Hydrogen_Norm(np, 1));
  j = static_cast<float>(norm * sum);
  dj[0] = static_cast<float>(norm * ds * 2.0 / nsa0);
  dj[1] = static_cast<float>(norm * dp * 2.0 / npa0);
}

void Calc_Slater_SP_Radial_Integral(int32_t ps, int32_t pp, float zeta_s, float zeta_p, float q, float& j,
                                    std::span<float, 2> dj) {
  // R = sqrt((2 zeta)^(2p+3) / (2p+2)!) r^p exp(-zeta r) for each function.
  const auto zs = static_cast<double>(zeta_s), zp = static_cast<double>(zeta_p);
  const double norm = std::sqrt(std::pow(2.0 * zs, 2 * ps + 3) / Factorial_Real(2 * ps + 2) *
                                std::pow(2.0 * zp, 2 * pp + 3) / Factorial_Real(2 * pp + 2));
  const int32_t m = ps + pp;
  const auto qd = static_cast<double>(q);
  const double e0 = Exp_Bessel_Integral_Double(m, 1, zs + zp, qd);
  const double e1 = Exp_Bessel_Integral_Double(m + 1, 1, zs + zp, qd);
  j = static_cast<float>(norm * e0);
  // The derivative divides by the exponent, so it is set to 0 for values up to 1e-4; j itself is
  // computed regardless.
  dj[0] = zeta_s > 1.0e-4f ? static_cast<float>(norm * ((2 * ps + 3) / (2.0 * zs) * e0 - e1)) : 0.0f;
  dj[1] = zeta_p > 1.0e-4f ? static_cast<float>(norm * ((2 * pp + 3) / (2.0 * zp) * e0 - e1)) : 0.0f;
}

void Orbital_Radial_Integrals(int32_t pattern, int32_t atom, int32_t l, float zeff, float s2,
                              std::span<float> j, std::span<float> dj) {
  // The selector chooses the density. A hydrogen-like function needs n > l, which frees 0..l to
  // mean the tables, and a negative value is a Slater power with its sign reversed. For l = 2, 1
  // reads the tables, 3 is hydrogen-like with n = 3, and -2 is r^2 exp(-zeff r).
  const int32_t nr = Ff_Radial_Selector(atom);
  const auto q = static_cast<float>(12.566370614359172 * static_cast<double>(std::sqrt(s2)));
  if (nr >= 0 && nr <= l) {
    Calc_Table_Radial_Integrals(pattern, Ff_Species(atom, pattern), s2, j, dj);
  } else if (nr > l) {
    // An lmax of 2l fills l + 1 even orders, the length of the spans that the orbital models pass.
    Calc_Hydrogen_Radial_Integrals(nr, l, 2 * l, zeff, q, j, dj);
  } else if (zeff <= 0.0f) {
    // The exponent divides; a shift past zero ends the run as for the
    // hydrogen-like charge.
    Zero(j, j.size());
    Zero(dj, dj.size());
    Radial_Stop("Zeff smaller or equal zero in Slater-type radial function");
  } else {
    Calc_Slater_Radial_Integrals(-nr, 2 * l, zeff, q, j, dj);
  }
}

}  // namespace qd::structure_factors
