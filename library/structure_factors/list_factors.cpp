/*
 * Calculates the structure factors of a reflection list from the shared SF_Tables, and brings them
 * up to date when a few atoms change. Per atom and reflection the tables hold an occupancy and
 * temperature factor (OTF) and the operator sums Aj_h and Bj_h; the summing routines combine these
 * with the scattering factors and write amplitude and phase into the reflections. A full
 * calculation sets the tables up if needed and refills them, and it must have run before an update
 * is accepted. Failures are reported through Set_Err_Structure_Factors and leave the reflections'
 * results as they were.
 */
#include "vdl/structure_factors/list_factors.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "vdl/numerics/scalar.hpp"
#include "vdl/numerics/sincos.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/structure_factors/internal.hpp"
#include "vdl/structure_factors/operator_sums.hpp"

namespace vdl::structure_factors {

namespace {

using detail::At;

// The radiation the sums use: the set-up's; a caller's text must name the same.
bool Check_Tables(const Atom_List& atoms, const Space_Group& group, const Reflection_List& reflections,
                  std::optional<std::string_view> radiation) {
  if (!SF_Tables_Ready) {
    Set_Err_Structure_Factors("The structure-factor tables are not set up");
    return false;
  }
  // These sizes are the strides and loop limits of the tables, so a mismatch would index wrongly.
  // Values are not compared: atoms that have moved pass, as an update needs.
  if (Atom_Count(atoms) != SF_Tables.Nat || Reflection_Count(reflections) != SF_Tables.Nref ||
      Reduced_Op_Count(group) != SF_Tables.Nop ||
      group.Centrosymmetry_Code != SF_Tables.Centrosymmetry_Code) {
    Set_Err_Structure_Factors(
        "The structure-factor tables were set up for other atoms, reflections or group: set them up again");
    return false;
  }
  if (radiation) {
    const std::string code = Normalised_Radiation(radiation);
    if (code != SF_Tables.Radiation) {
      Set_Err_Structure_Factors("The structure-factor tables were set up for " + SF_Tables.Radiation +
                                ", not for " + code);
      return false;
    }
  }
  return true;
}

// Here j counts from zero, and a centrosymmetry code of 2 selects the centric form without sine
// sums.
void Terms_Of(const vdl::atoms::Atom& a, int32_t j) {
  detail::Fill_Atom_Terms(a, j, SF_Tables.Nref, SF_Tables.Nop, SF_Tables.Centrosymmetry_Code == 2);
}

// Negative angles are shifted up by a full turn: a = 0 and b = -1 give -90, stored as 270.
void Store(vdl::reflections::Reflection& r, float a, float b) {
  r.Fcalc = std::sqrt(a * a + b * b);
  float phase = vdl::numerics::Atan2d_sp(b, a);
  if (phase < 0.0f) phase += 360.0f;
  r.Phase_Deg = phase;
  r.Fc_Real = a;
  r.Fc_Imag = b;
}

// Whatever is not "NUC" takes the X-ray path, so the radiation code must already be in its
// normalised form.
void Run_Sums(Reflection_List& reflections) {
  if (SF_Tables.Radiation == "NUC")
    Sum_Neutron_Structure_Factors(reflections, SF_Tables.Nat, SF_Tables.Centrosymmetry_Code);
  else
    Sum_Xray_Structure_Factors(reflections, SF_Tables.Nat, SF_Tables.Centrosymmetry_Code);
}

}  // namespace

// Overwrites the entries of atom j in Aj_h and Bj_h for the nref reflections, so repeating it for
// the same atom is harmless. The stride comes from SF_Tables.Nat, which must be set and the arrays
// sized beforehand.
void detail::Fill_Atom_Terms(const vdl::atoms::Atom& a, int32_t j, int32_t nref, int32_t nop, bool centric) {
  const int32_t nat = SF_Tables.Nat;
  const std::array<float, 3> x = a.Coords;
  const std::array<float, 6> beta = a.U;
  const bool aniso = a.Thermal_Kind == "aniso";
  // The phases of every operator of every reflection, their sines and
  // cosines at once, then each reflection's sums in the order of its
  // operators, as Operator_Sums adds them.
  const std::size_t n = static_cast<std::size_t>(nref) * static_cast<std::size_t>(std::max(nop, 0));
  // One buffer per thread is kept between calls and split into three runs of n: phases, sines,
  // cosines. The pointers are taken after the resize, which may move the storage.
  thread_local std::vector<float> work;
  work.resize(3 * n);
  float* arg = work.data();
  float* sines = arg + n;
  float* cosines = sines + n;
  const HR_Entry* hr = SF_Tables.HR.data();
  const float* htr = SF_Tables.HTR.data();
  for (std::size_t m = 0; m < n; ++m)
    arg[m] = Phase_Angle(static_cast<float>(hr[m][0]), static_cast<float>(hr[m][1]),
                         static_cast<float>(hr[m][2]), x[0], x[1], x[2], htr[m]);
  vdl::numerics::Sincos_Reals(arg, sines, cosines, n);
  float* aj = SF_Tables.Aj_h.data();
  float* bj = SF_Tables.Bj_h.data();
  for (int32_t i = 0; i < nref; ++i) {
    float A = 0.0f, B = 0.0f;
    for (int32_t k = 0; k < nop; ++k) {
      const std::size_t m = At(k, i, nop);
      // The factor is 1 for an atom that is not anisotropic. An anisotropic one depends on the
      // rotated indices, so it has to be applied inside the operator sum.
      const float t = aniso ? Anisotropic_Factor(beta, static_cast<float>(hr[m][0]),
                                                 static_cast<float>(hr[m][1]), static_cast<float>(hr[m][2]))
                            : 1.0f;
      A += t * cosines[m];
      if (!centric) B += t * sines[m];
    }
    aj[At(j, i, nat)] = A;
    bj[At(j, i, nat)] = centric ? 0.0f : B;
  }
}

// The wavelength is used only when this call sets the tables up. With tables already in place it
// is not looked at, and a radiation that differs from theirs is an error.
void Calc_List_Structure_Factors(const Atom_List& atoms, const Space_Group& group,
                                 Reflection_List& reflections, std::optional<std::string_view> radiation,
                                 std::optional<float> wavelength) {
  if (!SF_Tables_Ready) {
    Setup_Structure_Factor_Tables(reflections, atoms, group, radiation, wavelength);
    if (!SF_Tables_Ready) return;
  }
  if (!Check_Tables(atoms, group, reflections, radiation)) return;
  // Both OTF and the atoms' terms must be filled before the sums, which multiply them together.
  Fill_OTF(reflections, atoms);
  for (int32_t j = 0; j < SF_Tables.Nat; ++j) Terms_Of(atoms.Atoms[static_cast<std::size_t>(j)], j);
  SF_Tables.Calculated = true;
  Run_Sums(reflections);
}

// Refreshes the table entries of the listed atoms, then sums over the whole atom list again,
// because no contribution per atom is kept. This saves the trigonometry of the atoms that did not
// change.
void Update_Structure_Factors_Atom(Reflection_List& reflections, const Atom_List& atoms,
                                   const Space_Group& group, std::span<const int32_t> indices, int32_t count,
                                   std::optional<std::string_view> code,
                                   std::optional<std::string_view> radiation) {
  if (!Check_Tables(atoms, group, reflections, radiation)) return;
  if (!SF_Tables.Calculated) {
    Set_Err_Structure_Factors("No structure factors of the list to update: calculate them first");
    return;
  }
  if (count < 0 || static_cast<std::size_t>(count) > indices.size()) {
    Set_Err_Structure_Factors("The count of atoms to update exceeds the list of indices");
    return;
  }
  // The list is checked in full before the first entry is altered, so a bad index leaves the
  // tables untouched. Indices count from 1.
  for (int32_t m = 0; m < count; ++m) {
    const int32_t n = indices[static_cast<std::size_t>(m)];
    if (n < 1 || n > SF_Tables.Nat) {
      Set_Err_Structure_Factors("The atom " + std::to_string(n) + " to update is not in the atom list");
      return;
    }
  }
  // Two letters decide, in either case: "coord" acts as CO, and so does a missing code. Another
  // code refreshes no entries, and the sums are simply run again.
  std::string what = code ? std::string(code->substr(0, std::min<std::size_t>(2, code->size()))) : "CO";
  what = vdl::strings::Upper_Copy(what);
  for (int32_t m = 0; m < count; ++m) {
    const int32_t j = indices[static_cast<std::size_t>(m)] - 1;
    const auto& a = atoms.Atoms[static_cast<std::size_t>(j)];
    if (what == "CO") {
      Terms_Of(a, j);
    } else if (what == "TH") {
      for (int32_t i = 0; i < SF_Tables.Nref; ++i) {
        const float s = reflections.Refl[static_cast<std::size_t>(i)].Stl;
        // With Occ 1, Biso 2 and Stl 0.5 this is exp(-0.5), about 0.607. Coordinates play no part,
        // so the sines and cosines are left alone.
        SF_Tables.OTF[At(j, i, SF_Tables.Nat)] = a.Occ * std::exp(-a.Biso * (s * s));
      }
    }
  }
  Run_Sums(reflections);
}

void Sum_Xray_Structure_Factors(Reflection_List& reflections, int32_t atom_count,
                                int32_t centrosymmetry_code) {
  const int32_t nat = SF_Tables.Nat;
  // A smaller atom_count sums the leading atoms only, while nat remains the stride of the tables.
  const int32_t n = std::min(atom_count, nat);
  for (int32_t i = 0; i < SF_Tables.Nref; ++i) {
    float a = 0.0f;
    float b = 0.0f;
    for (int32_t j = 0; j < n; ++j) {
      const std::size_t p = At(j, i, nat);
      const float otf = SF_Tables.OTF[p];
      const float f = SF_Tables.AF0[p];
      const float fpp = SF_Tables.AFPP[static_cast<std::size_t>(j)];
      if (centrosymmetry_code == 2) {
        // With no sine part the product below shrinks to these two terms. The imaginary part comes
        // from AFPP alone, so the phase need not be 0 or 180.
        a += otf * f * SF_Tables.Aj_h[p];
        b += otf * fpp * SF_Tables.Aj_h[p];
      } else {
        // Real and imaginary parts of the product (f + i fpp)(A + i B), scaled by otf.
        a += otf * (f * SF_Tables.Aj_h[p] - fpp * SF_Tables.Bj_h[p]);
        b += otf * (f * SF_Tables.Bj_h[p] + fpp * SF_Tables.Aj_h[p]);
      }
    }
    Store(reflections.Refl[static_cast<std::size_t>(i)], a, b);
  }
}

void Sum_Neutron_Structure_Factors(Reflection_List& reflections, int32_t atom_count,
                                   int32_t centrosymmetry_code) {
  const int32_t nat = SF_Tables.Nat;
  const int32_t n = std::min(atom_count, nat);
  for (int32_t i = 0; i < SF_Tables.Nref; ++i) {
    float a = 0.0f;
    float b = 0.0f;
    for (int32_t j = 0; j < n; ++j) {
      const std::size_t p = At(j, i, nat);
      // The scattering factor is one real number per atom, the same for every reflection, unlike
      // AF0 in the X-ray sums.
      const float w = SF_Tables.OTF[p] * SF_Tables.AFP[static_cast<std::size_t>(j)];
      a += w * SF_Tables.Aj_h[p];
      if (centrosymmetry_code != 2) b += w * SF_Tables.Bj_h[p];
    }
    auto& r = reflections.Refl[static_cast<std::size_t>(i)];
    if (centrosymmetry_code == 2) {
      // The sum is real here, so the phase is just its sign: a = -3 gives amplitude 3 and phase
      // 180.
      r.Fcalc = std::fabs(a);
      r.Phase_Deg = a < 0.0f ? 180.0f : 0.0f;
      r.Fc_Real = a;
      r.Fc_Imag = 0.0f;
    } else {
      Store(r, a, b);
    }
  }
}

}  // namespace vdl::structure_factors
