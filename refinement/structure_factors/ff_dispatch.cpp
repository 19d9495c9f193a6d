// The dispatch over the form-factor model words and the analytic form
// factor of MPOL atoms.
#include "qd/structure_factors/ff_dispatch.hpp"

#include <array>

#include "qd/run_state/run_state.hpp"
#include "vdl/reflections/reflection_queries.hpp"

namespace qd::structure_factors {

namespace {

constexpr auto Mag_Length = static_cast<float>(Mag_Scatt_Length);

// Model parameters of the analytic form factor: the weights of <j0>..<j6>.
constexpr int32_t Weights = 4;
// Model columns whose derivatives are kept only when refined.
constexpr int32_t Gated_Params = 14;

// Parameter number 0 marks a column that is not refined.
bool Refined(int32_t atom, int32_t column) { return Atom_Param_No(atom, column) != 0; }

// Takes null so that callers can pass their optional arrays on unchecked.
void Scale(Column_Derivs* d) {
  if (d == nullptr) return;
  for (float& x : *d) x *= Mag_Length;
}

// The model routine of the atom's word, its form factor without the
// scattering length; false when the word selects no model.
bool Run_Model(int32_t pattern, int32_t atom, float s2, const Vec3F& u, float& fr, float& fi,
               Column_Derivs* dr, Column_Derivs* di) {
  // A false return leaves fr, fi and the arrays untouched, so the callers must set the zeros
  // themselves. MPOL counts as no model here because its form factor comes from
  // Calc_Mag_Form_Factor, which needs the species.
  switch (Atom_Ff_Model(atom)) {
    case Ff_Model_Kind::Dipo: Calc_Mag_FF_P_Orbital(pattern, atom, s2, u, fr, fi, dr, di); return true;
    case Ff_Model_Kind::Quad: Calc_Mag_FF_D_Orbital(pattern, atom, s2, u, fr, fi, dr, di); return true;
    case Ff_Model_Kind::Hxap: Calc_Mag_FF_F_Orbital(pattern, atom, s2, u, fr, fi, dr, di); return true;
    case Ff_Model_Kind::Disp: Calc_Mag_FF_SP_Hybrid(atom, s2, u, fr, fi, dr, di); return true;
    case Ff_Model_Kind::Mult: Calc_Mag_FF_Multipole(atom, s2, u, fr, fi, dr, di); return true;
    case Ff_Model_Kind::Mpol:
    case Ff_Model_Kind::None: return false;
  }
  return false;
}

}  // namespace

void Calc_Mag_FF_Model(int32_t pattern, int32_t atom, float s2, const Vec3F& u, float& fr, float& fi,
                       Column_Derivs* dr, Column_Derivs* di) {
  // The zeroing has to come before the model runs: the orbital routines never write di, and a word
  // without a model writes neither array.
  if (dr != nullptr) dr->fill(0.0f);
  if (di != nullptr) di->fill(0.0f);
  // Derivatives are all or nothing: with only one array given, the model runs without derivatives
  // and that array stays zero.
  const bool both = dr != nullptr && di != nullptr;
  if (!Run_Model(pattern, atom, s2, u, fr, fi, both ? dr : nullptr, both ? di : nullptr)) {
    fr = 0.0f;
    fi = 0.0f;
    return;
  }
  // Covers columns 19 to 32 only. The later columns of a multipole atom, 33 to 50, keep their
  // derivatives whether refined or not.
  for (int32_t j = 1; j <= Gated_Params; ++j) {
    const int32_t c = Ff_Param_Column(j);
    if (Refined(atom, c)) continue;
    const auto e = static_cast<std::size_t>(c - 1);
    if (dr != nullptr) (*dr)[e] = 0.0f;
    if (di != nullptr) (*di)[e] = 0.0f;
  }
  fr *= Mag_Length;
  fi *= Mag_Length;
  Scale(dr);
  Scale(di);
}

void Eval_Mag_FF_Model(int32_t pattern, int32_t atom, float s2, const Vec3F& u, float& fr, float& fi) {
  // Even without derivatives this call can write to the atom, since the orbital and hybrid models
  // reduce its phases in place.
  if (!Run_Model(pattern, atom, s2, u, fr, fi, nullptr, nullptr)) {
    fr = 0.0f;
    fi = 0.0f;
    return;
  }
  fr *= Mag_Length;
  fi *= Mag_Length;
}

void Calc_Mag_Form_Factor(int32_t pattern, int32_t species, int32_t atom, float s2, float& fr, float& fi,
                          Column_Derivs* dr, Column_Derivs* di) {
  std::array<float, Weights> j{}, dj{};
  Calc_Table_Radial_Integrals(pattern, species, s2, j, dj);
  float sum = 0.0f;
  // The integrals above <j0> already carry s2, so it must not be applied again. Weights 1, 0.5, 0,
  // 0 with integrals 0.8 and 0.1 first give 0.85.
  for (int32_t k = 1; k <= Weights; ++k) sum += Ff_Param(atom, k) * j[static_cast<std::size_t>(k - 1)];
  fr = Mag_Length * sum;
  fi = 0.0f;
  if (di != nullptr) di->fill(0.0f);
  if (dr == nullptr) return;
  dr->fill(0.0f);
  for (int32_t k = 1; k <= Weights; ++k) {
    const int32_t c = Ff_Param_Column(k);
    // The sum is linear in the weights, so each derivative is the integral itself, times the
    // scattering length.
    if (Refined(atom, c))
      (*dr)[static_cast<std::size_t>(c - 1)] = Mag_Length * j[static_cast<std::size_t>(k - 1)];
  }
}

void Eval_Mag_Form_Factor(int32_t pattern, int32_t species, int32_t atom, float s2, float& fr, float& fi) {
  Calc_Mag_Form_Factor(pattern, species, atom, s2, fr, fi);
}

Vec3F Local_Frame_Direction(int32_t atom, const vdl::cell::Cell_Type& cell, const std::array<float, 3>& hr) {
  const Vec3F c = vdl::reflections::Get_Hkl_Cart_R(hr, cell);
  const Ff_Object* rec = Ff_Record(atom);
  if (rec == nullptr) return c;
  // The projections of c on the local axes: the transposed frame applied.
  const Mat3R& m = rec->Local_Frame_Matrix;
  Vec3F u{};
  // Index i picks a column of m: if column 0 is (0, 0, 1), c = (0, 0, 2) gives u[0] = 2.
  for (std::size_t i = 0; i < 3; ++i) u[i] = m[0][i] * c[0] + m[1][i] * c[1] + m[2][i] * c[2];
  return u;
}

}  // namespace qd::structure_factors
