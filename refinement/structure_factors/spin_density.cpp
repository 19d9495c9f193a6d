// The structure factor of a phase's magnetisation density for one
// reflection, from the form-factor models of its atoms.
#include "qd/structure_factors/spin_density.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "qd/run_state/run_state.hpp"
#include "qd/structure_factors/ff_dispatch.hpp"
#include "qd/structure_factors/ff_models.hpp"
#include "vdl/reflections/reflection_queries.hpp"

namespace qd::structure_factors {

namespace {

constexpr double Two_Pi = 6.283185307179586;
constexpr float Pi = 3.1415927f;

// These kinds depend on the direction of the reflection and are evaluated per operator, unlike
// Mpol, which needs one value per atom.
bool Orbital_Or_Multipole(Ff_Model_Kind k) {
  return k == Ff_Model_Kind::Dipo || k == Ff_Model_Kind::Quad || k == Ff_Model_Kind::Hxap ||
         k == Ff_Model_Kind::Disp || k == Ff_Model_Kind::Mult;
}

}  // namespace

void Calc_Spin_Density_Point(int32_t pattern, int32_t phase, int32_t nsym, int32_t nat, int32_t atom_offset,
                             int32_t icent, const vdl::math3d::Vec3<float>& h, float s2,
                             std::array<float, 2>& result, std::array<float, 2>* ab) {
  const Phase_Control& ph = Phase(phase);
  const bool acentric = icent == 1;
  // Bounds the operator loop by the stored list; a negative nsym gives an empty sum.
  const auto ops = static_cast<std::size_t>(
      std::clamp<int64_t>(nsym, 0, static_cast<int64_t>(ph.Spg.Operators.size())));
  float a = 0.0f, b = 0.0f;
  for (int32_t j = 1; j <= nat; ++j) {
    const int32_t i = atom_offset + j;
    const int32_t species = Atom_Species(i, 1, pattern);
    if (species > 0) continue;
    const Ff_Model_Kind kind = Atom_Ff_Model(i);
    // Atoms without a model, and model atoms whose species is not marked
    // negative, have no magnetisation density here.
    const bool model = Orbital_Or_Multipole(kind) && species < 0;
    // Mpol passes with species 0 or below, the other models only with a negative one.
    if (kind != Ff_Model_Kind::Mpol && !model) continue;
    // Stays 1 for the orbital and multipole models, whose factor enters through mr and mi instead.
    float g = 1.0f;
    if (kind == Ff_Model_Kind::Mpol) {
      const int32_t magnetic = Ff_Species(i, pattern);
      if (magnetic < 1 || magnetic > Max_Scatt_Species) continue;
      float gi = 0.0f;
      Eval_Mag_Form_Factor(pattern, magnetic, i, s2, g, gi);
    }
    const auto& par = Atom(i).Value;
    float sr = 0.0f, si = 0.0f;
    for (std::size_t s = 0; s < ops; ++s) {
      const vdl::symmetry::Sym_Op& op = ph.Spg.Operators[s];
      // Row vector times matrix: h = (1, 0, 0) gives the first row of the rotation. Since h . (R r
      // + t) = (h R) . r + h . t, the translation below takes the unrotated h.
      Vec3F hr{};
      for (std::size_t m = 0; m < 3; ++m)
        hr[m] = h[0] * static_cast<float>(op.Rotation[0][m]) + h[1] * static_cast<float>(op.Rotation[1][m]) +
                h[2] * static_cast<float>(op.Rotation[2][m]);
      const float arg = static_cast<float>(Two_Pi) *
                        (hr[0] * par[0] + hr[1] * par[1] + hr[2] * par[2] + h[0] * op.Translation[0] +
                         h[1] * op.Translation[1] + h[2] * op.Translation[2]);
      // The tensor is symmetric, so each off-diagonal term counts twice; using hr spares rotating
      // the tensor for each operator.
      const float t = std::exp(-(par[12] * hr[0] * hr[0] + par[13] * hr[1] * hr[1] + par[14] * hr[2] * hr[2] +
                                 2.0f * par[15] * hr[0] * hr[1] + 2.0f * par[16] * hr[0] * hr[2] +
                                 2.0f * par[17] * hr[1] * hr[2]));
      float mr = 1.0f, mi = 0.0f;
      if (model) Eval_Mag_FF_Model(pattern, i, s2, Local_Frame_Direction(i, ph.Cell, hr), mr, mi);
      const float c = std::cos(arg), sn = acentric ? std::sin(arg) : 0.0f;
      // Real and imaginary parts of (mr + i mi)(c + i sn).
      sr += t * (mr * c - mi * sn);
      si += t * (mi * c + mr * sn);
    }
    // Isotropic damping and occupancy are the same for all operators, so they are applied once to
    // the finished sum.
    const float w = g * std::exp(-par[3] * s2) * par[4];
    a += w * sr;
    b += w * si;
  }
  // A centring count of 0 is taken as 1; 4 vectors with icent 2 give 8.
  const auto mult = static_cast<float>(std::max(ph.Spg.Num_Centring_Vectors, 1) * icent);
  a *= mult;
  b *= mult;
  const float q = a * a + b * b;
  result[0] = std::sqrt(q);
  float phi = 0.0f;
  if (!acentric) {
    phi = a < 0.0f ? Pi : 0.0f;
  } else {
    // A tiny q gives 0 rather than a division by zero, and the clamp keeps rounding from pushing
    // asin out of its domain.
    const float x = std::clamp(q < 1.0e-5f ? 0.0f : b / result[0], -1.0f, 1.0f);
    double p = q >= 1.0e-6f ? std::asin(x) : 0.0;
    // asin covers only the half plane a >= 0, so negative a is reflected: a = -1, b = 1 gives
    // 0.785, then 2.356. For a = 1, b = -1 the next line turns -0.785 into 5.498.
    if (a < 0.0f) p = static_cast<double>(Pi) - p;
    if (p < 0.0) p += Two_Pi;
    phi = static_cast<float>(p);
  }
  result[1] = phi;
  if (ab != nullptr) *ab = {a, b};
}

}  // namespace qd::structure_factors
