/*
 * Computes the form factor of a shell of scatterers whose density is expanded in real or cubic
 * harmonics. Each term multiplies its coefficient, i^l, a spherical Bessel function of q times the
 * radius, and the harmonic in the direction of the scattering vector; the sum is then scaled by
 * the complex form factor of the species. The radius is column 19, the overall factor column 20
 * and the coefficients start at column 21. Nothing is stored between calls.
 */
#include "qd/structure_factors/object_harmonics.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdlib>

#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/crystal_kernel.hpp"
#include "vdl/common/text.hpp"
#include "vdl/harmonics/harmonics.hpp"
#include "vdl/reflections/reflection_queries.hpp"

namespace qd::structure_factors {
namespace {

constexpr double Four_Pi = 12.566370614359172;
constexpr double Sqrt_Four_Pi = 3.544907701811032;
// Orders are clamped to this value wherever they index the Bessel arrays, which are dimensioned
// from it.
constexpr int32_t Max_Order = 19;

// i^l.
std::complex<double> I_Power(int32_t l) {
  // The double remainder also maps negative l into 0 to 3: l = -1 gives 3 and so -i, while l = 6
  // gives 2 and so -1.
  switch (((l % 4) + 4) % 4) {
    case 0: return {1.0, 0.0};
    case 1: return {0.0, 1.0};
    case 2: return {-1.0, 0.0};
    default: return {0.0, -1.0};
  }
}

}  // namespace

void Calc_Object_FF_Ylm(int32_t pattern, int32_t phase, int32_t species, int32_t atom, float s2,
                        const vdl::math3d::Vec3<float>& h, float& fr, float& fi, Column_Derivs* dfr,
                        Column_Derivs* dfi) {
  fr = 1.0f;
  fi = 0.0f;
  if (dfr) dfr->fill(0.0f);
  if (dfi) dfi->fill(0.0f);
  const int32_t index = Atom(atom).Spc;
  // Spc counts from 1. An atom without a valid entry keeps the 1 + 0i and the zero derivatives set
  // above.
  if (index < 1 || index > static_cast<int32_t>(Sash_Objects.size())) return;
  const Sash_Object& obj = Sash_Objects[static_cast<std::size_t>(index - 1)];
  const float q = static_cast<float>(Four_Pi * std::sqrt(static_cast<double>(s2)));
  float f = 1.0f, fpp = 0.0f;
  Species_Form_Factor(pattern, -species, std::abs(Phase_Pat(phase, pattern).Jtyp), s2, f, fpp);
  const auto p = [&](int32_t col) { return Atom_Value(atom, col); };
  const float sf = static_cast<float>(Sqrt_Four_Pi * p(20) * f);
  const float sfpp = static_cast<float>(Sqrt_Four_Pi * p(20) * fpp);
  const double x = static_cast<double>(p(19) * q);

  const vdl::math3d::Vec3<float> u = vdl::reflections::Get_Hkl_Cart_R(h, Phase(phase).Cell);
  vdl::harmonics::Vec3_R v{};
  // Each row of Frame is one axis of the object, so v holds the components of u along these axes.
  for (std::size_t r = 0; r < 3; ++r)
    v[r] = u[0] * obj.Frame[r][0] + u[1] * obj.Frame[r][1] + u[2] * obj.Frame[r][2];

  // The limit matches the 12 entries of y, which keep the harmonics for the derivatives; the
  // coefficients then reach column 32 at most.
  const int32_t n = std::clamp(obj.N_Terms, 0, 12);
  const bool ylmp = vdl::Same_Text(obj.Kind, "ylmp");
  int32_t lmax = 0;
  // The highest order is found first so that one Bessel call serves all terms.
  for (int32_t k = 0; k < n; ++k) lmax = std::max(lmax, obj.Triples[static_cast<std::size_t>(k)][0]);
  lmax = std::clamp(lmax, 0, Max_Order);
  std::array<double, Max_Order + 2> jl{}, djl{};
  int32_t nm = 0;
  vdl::harmonics::Spherical_Bessel(std::max(lmax, 1), x, nm, jl, djl);

  std::array<float, 12> y{};
  std::complex<float> g{0.0f, 0.0f}, gp{0.0f, 0.0f};
  for (int32_t k = 0; k < n; ++k) {
    const auto& t = obj.Triples[static_cast<std::size_t>(k)];
    const int32_t l = std::clamp(t[0], 0, Max_Order);
    y[static_cast<std::size_t>(k)] = ylmp ? vdl::harmonics::Real_Harmonic(l, t[1], t[2], v)
                                          : vdl::harmonics::Cubic_Harmonic(l, t[1], v);
    // Even l contributes to the real part of g and odd l to the imaginary part: l = 2 enters with
    // -1, l = 3 with -i.
    const std::complex<double> term = I_Power(l) * static_cast<double>(p(21 + k)) *
                                      static_cast<double>(y[static_cast<std::size_t>(k)]);
    g = std::complex<float>(std::complex<double>(g) + term * jl[static_cast<std::size_t>(l)]);
    gp = std::complex<float>(std::complex<double>(gp) + term * djl[static_cast<std::size_t>(l)]);
  }
  // The two lines are the complex product of g and sf + i sfpp.
  fr = g.real() * sf - g.imag() * sfpp;
  fi = g.real() * sfpp + g.imag() * sf;

  // Both derivative arrays are needed, since each column is written as a real and imaginary pair.
  if (!dfr || !dfi || Pcr.NREFPAR == 0 || std::abs(Pcr.ICRYG) >= 2 || Phase(phase).Atoms_Fixed) return;
  const auto refined = [&](int32_t col) { return Atom_Param_No(atom, col) != 0; };
  const auto put = [&](int32_t col, float re, float im) {
    (*dfr)[static_cast<std::size_t>(col - 1)] = re;
    (*dfi)[static_cast<std::size_t>(col - 1)] = im;
  };
  // djl is the derivative by x = R q, so the derivative by the radius takes the extra factor q.
  if (refined(19)) put(19, q * (gp.real() * sf - gp.imag() * sfpp), q * (gp.real() * sfpp + gp.imag() * sf));
  if (refined(20)) {
    // d/dP of sqrt(4 pi) P (f + i f'') G, without dividing by P.
    const float s = static_cast<float>(Sqrt_Four_Pi);
    put(20, s * (g.real() * f - g.imag() * fpp), s * (g.real() * fpp + g.imag() * f));
  }
  for (int32_t k = 0; k < n; ++k) {
    if (!refined(21 + k)) continue;
    const auto& t = obj.Triples[static_cast<std::size_t>(k)];
    const int32_t l = std::clamp(t[0], 0, Max_Order);
    // Leaves out the coefficient itself, so the derivative is still right when the coefficient is
    // zero.
    const float e = static_cast<float>(y[static_cast<std::size_t>(k)] * jl[static_cast<std::size_t>(l)]);
    const std::complex<double> il = I_Power(l);
    const float re = static_cast<float>(il.real()), im = static_cast<float>(il.imag());
    put(21 + k, e * (re * sf - im * sfpp), e * (im * sf + re * sfpp));
  }
}

}  // namespace qd::structure_factors
