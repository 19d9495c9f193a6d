/*
 * Writes the refinable parameters back into atoms, molecules, magnetic atoms, domains and
 * non-atomic records. Each public function clears the error state, turns the mode text into a Mode
 * once, and walks its records down to Copy, which applies one code and multiplier to one quantity.
 * A false from Copy travels up through the helpers and ends the walk, so the quantities already
 * visited keep their new values and the error state is the caller's sign of an incomplete copy.
 * Mode s adds to what the model holds, so running it twice applies the shifts twice.
 */
#include "vdl/refinement_codes/state_vector.hpp"

#include <algorithm>

#include "vdl/common/text.hpp"
#include "vdl/refinement_codes/internal.hpp"
#include "vdl/refinement_codes/state.hpp"

namespace vdl::refinement_codes {

namespace {

enum class Mode { Value, Shift, None };

// Only the first letter counts, so "Value" and "v" are the same. A missing text means shift,
// whereas an empty one is read as a blank and gives None.
Mode Mode_Of(std::optional<std::string_view> text) {
  if (!text) return Mode::Shift;
  const char c = text->empty() ? ' ' : (*text)[0];
  if (c == 'v' || c == 'V') return Mode::Value;
  if (c == 's' || c == 'S') return Mode::Shift;
  return Mode::None;
}

// Checks code n: false (with the error set) when it lies above Count.
bool Code_Ok(int32_t n) {
  if (n <= Refinable_Parameters.Count) return true;
  Set_Err_Refinement_Codes("Number of Refinable parameters is wrong");
  return false;
}

// Needs n of 1 or more: a code of 0 would wrap round to a huge index, which is why Copy returns
// early on codes below 1.
std::size_t Slot(int32_t n) { return static_cast<std::size_t>(n - 1); }

// One coded quantity; sigma may be null. False on a code above Count.
bool Copy(Mode mode, int32_t n, float m, float& q, float* sigma, bool set_sigma = true) {
  // An unrefined quantity is a success and keeps both its value and its sigma. This test has to
  // come before Code_Ok, which accepts 0 and negative codes.
  if (n < 1) return true;
  if (!Code_Ok(n)) return false;
  const auto& p = Refinable_Parameters;
  // With n = 2, m = 0.5 and Value[1] = 0.3, mode v gives q = 0.15. In mode s, q = 0.2 and Shift[1]
  // = 0.01 give 0.2 + 0.005 = 0.205.
  if (mode == Mode::Value) q = m * p.Value[Slot(n)];
  if (mode == Mode::Shift) q = q + m * p.Shift[Slot(n)];
  // Independent of the mode: None leaves q alone but still refreshes sigma unless set_sigma is
  // false.
  if (sigma && set_sigma) *sigma = m * p.Sigma[Slot(n)];
  return true;
}

template <std::size_t N>
bool Copy_All(Mode mode, const std::array<int32_t, N>& codes, const std::array<float, N>& mult,
              std::array<float, N>& values, std::array<float, N>* sigmas, bool set_sigma = true) {
  for (std::size_t k = 0; k < N; ++k)
    if (!Copy(mode, codes[k], mult[k], values[k], sigmas ? &(*sigmas)[k] : nullptr, set_sigma)) return false;
  return true;
}

// Form for quantities without standard deviations. The cast is needed because the compiler cannot
// deduce N from a bare nullptr.
template <std::size_t N>
bool Copy_All(Mode mode, const std::array<int32_t, N>& codes, const std::array<float, N>& mult,
              std::array<float, N>& values) {
  return Copy_All(mode, codes, mult, values, static_cast<std::array<float, N>*>(nullptr));
}

// The three coordinates of a position; sigmas may be null. In mode "v" a
// coordinate tied to an earlier one of the same position keeps the constant
// of the tie (y = x + 1/2 stays so).
bool Copy_Coordinates(Mode mode, const vdl::atoms::Vec3I& codes, const vdl::atoms::Vec3R& mult,
                      vdl::atoms::Vec3R& x, vdl::atoms::Vec3R* sigmas) {
  // The tie's constant must come from the values before the copy, because x[j] has already been
  // overwritten when the loop reaches a later k.
  const vdl::atoms::Vec3R old = x;
  for (std::size_t k = 0; k < 3; ++k) {
    const int32_t n = codes[k];
    if (!Copy(mode, n, mult[k], x[k], sigmas ? &(*sigmas)[k] : nullptr)) return false;
    // Mode s needs no correction: both coordinates move by their multiplier times the same shift,
    // which leaves the constant as it was.
    if (n < 1 || mode != Mode::Value) continue;
    for (std::size_t j = 0; j < k; ++j) {
      if (codes[j] != n || mult[j] == 0.0f) continue;
      const double ratio = static_cast<double>(mult[k]) / mult[j];
      // For x = 0.1 and y = 0.6 with one code and multipliers of 1, the ratio is 1 and the
      // constant 0.5; a new Value of 0.12 then gives y = 0.62 rather than 0.12.
      const double constant = static_cast<double>(old[k]) - ratio * old[j];
      x[k] = static_cast<float>(static_cast<double>(mult[k]) * Refinable_Parameters.Value[Slot(n)] +
                                constant);
      // The first earlier coordinate with the same code and a nonzero multiplier settles the
      // constant; a zero multiplier is passed over because the ratio divides by it.
      break;
    }
  }
  return true;
}

// One atom record; standard deviations only when asked.
bool Copy_Atom(Mode mode, vdl::atoms::Atom& a, bool sigmas) {
  if (!Copy_Coordinates(mode, a.Coords_Code, a.Coords_Multiplier, a.Coords,
                        sigmas ? &a.Coords_Sigma : nullptr))
    return false;
  if (!Copy(mode, a.Biso_Code, a.Biso_Multiplier, a.Biso, &a.Biso_Sigma, sigmas)) return false;
  if (!Copy(mode, a.Occ_Code, a.Occ_Multiplier, a.Occ, &a.Occ_Sigma, sigmas)) return false;
  return Copy_All(mode, a.U_Code, a.U_Multiplier, a.U, &a.U_Sigma, sigmas);
}

// One molecule: its atoms' coordinates, Biso and occupancy, then centre,
// orientation angles and the T, L and S tensors. A molecule keeps no
// standard deviations.
bool Copy_Molecule(Mode mode, vdl::molecules::Molecule& m) {
  const std::size_t n = std::min(vdl::molecules::Atoms_In_Use(m),
                                 static_cast<std::size_t>(std::max(m.Atom_Count, 0)));
  // Each call passes the _Ref or _Refs field as the code and the _Code or _Codes field as the
  // multiplier: a reference of 7 with a code of 0.5 gives 0.5 × Value(7).
  for (std::size_t i = 0; i < n; ++i) {
    if (!Copy_Coordinates(mode, m.Atom_Coord_Refs[i], m.Atom_Coord_Codes[i], m.Atom_Coord[i], nullptr))
      return false;
    if (!Copy(mode, m.Atom_Biso_Ref[i], m.Atom_Biso_Code[i], m.Atom_Biso[i], nullptr)) return false;
    if (!Copy(mode, m.Atom_Occ_Ref[i], m.Atom_Occ_Code[i], m.Atom_Occ[i], nullptr)) return false;
  }
  if (!Copy_All(mode, m.Centre_Refs, m.Centre_Codes, m.Centre)) return false;
  if (!Copy_All(mode, m.Angles_Refs, m.Angles_Codes, m.Angles)) return false;
  if (!Copy_All(mode, m.T_Refs, m.T_Codes, m.T_Tensor)) return false;
  if (!Copy_All(mode, m.L_Refs, m.L_Codes, m.L_Tensor)) return false;
  for (std::size_t i = 0; i < 3; ++i)
    if (!Copy_All(mode, m.S_Refs[i], m.S_Codes[i], m.S_Tensor[i])) return false;
  return true;
}

}  // namespace

void Vector_To_Atom_Parameters(vdl::atoms::Atom_List& atoms, std::optional<std::string_view> mode_text) {
  Init_Err_Refinement_Codes();
  const Mode mode = Mode_Of(mode_text);
  for (std::size_t i = 0; i < detail::Atoms_In(atoms); ++i)
    if (!Copy_Atom(mode, atoms.Atoms[i], true)) return;
}

void Vector_To_MolCrystal_Parameters(vdl::molecules::Molecular_Crystal& crystal,
                                     std::optional<std::string_view> mode_text) {
  Init_Err_Refinement_Codes();
  const Mode mode = Mode_Of(mode_text);
  // A wrong code in a free atom returns before the molecules are reached, so they stay untouched.
  for (std::size_t i = 0; i < detail::Free_Atoms_In(crystal); ++i)
    if (!Copy_Atom(mode, crystal.Free_Atoms[i], false)) return;
  for (std::size_t i = 0; i < detail::Molecules_In(crystal); ++i)
    if (!Copy_Molecule(mode, crystal.Molecules[i])) return;
}

void Vector_To_Molecule_Parameters(vdl::molecules::Molecule& molecule,
                                   std::optional<std::string_view> mode_text) {
  Init_Err_Refinement_Codes();
  Copy_Molecule(Mode_Of(mode_text), molecule);
}

void Vector_To_Magnetic_Parameters(vdl::atoms::Magnetic_Atom_List& atoms,
                                   std::optional<std::string_view> mode_text,
                                   const vdl::magnetic::Magnetic_Symmetry& symmetry,
                                   vdl::magnetic::Magnetic_Domain* domains) {
  Init_Err_Refinement_Codes();
  const Mode mode = Mode_Of(mode_text);
  const bool spherical = vdl::Same_Text(symmetry.Moment_Frame, "Spherical_Frame");
  // Switches off the standard deviations of the Fourier components alone; those of the phase, the
  // basis coefficients and the domain populations are written in mode None too.
  const bool moment_sigma = mode != Mode::None;
  const std::size_t n = std::min(atoms.Atoms.size(), static_cast<std::size_t>(std::max(atoms.N_Atoms, 0)));
  for (std::size_t i = 0; i < n; ++i) {
    auto& a = atoms.Atoms[i];
    // An atom whose N_Kvec is out of range is passed over without an error, and the following
    // atoms are still copied.
    if (a.N_Kvec < 1 || a.N_Kvec > vdl::atoms::Max_Kvectors) continue;
    const auto k = static_cast<std::size_t>(a.N_Kvec - 1);
    // The frame selects the target arrays, while the codes and multipliers are the same for both.
    // The components of the other frame are not updated here.
    auto& re = spherical ? a.Rk_Spher[k] : a.Rk[k];
    auto& re_sigma = spherical ? a.Rk_Spher_Sigma[k] : a.Rk_Sigma[k];
    auto& im = spherical ? a.Ik_Spher[k] : a.Ik[k];
    auto& im_sigma = spherical ? a.Ik_Spher_Sigma[k] : a.Ik_Sigma[k];
    if (!Copy_All(mode, a.Rk_Code[k], a.Rk_Multiplier[k], re, &re_sigma, moment_sigma)) return;
    if (!Copy_All(mode, a.Ik_Code[k], a.Ik_Multiplier[k], im, &im_sigma, moment_sigma)) return;
    if (!Copy(mode, a.Mphask_Code[k], a.Mphask_Multiplier[k], a.Mphask[k], &a.Mphask_Sigma[k])) return;
    if (!Copy_All(mode, a.Basis_Coef_Code[k], a.Basis_Coef_Multiplier[k], a.Basis_Coef[k],
                  &a.Basis_Coef_Sigma[k]))
      return;
  }
  if (!domains) return;
  auto& d = *domains;
  // Clamping keeps the index inside the population arrays when n_domains is negative or too large.
  const auto count = static_cast<std::size_t>(
      std::clamp(d.n_domains, 0, vdl::magnetic::Max_Magnetic_Domains));
  const std::size_t chiralities = d.chirality ? 2 : 1;
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t j = 0; j < chiralities; ++j)
      if (!Copy(mode, d.population_code[i][j], d.population_multiplier[i][j], d.population[i][j],
                &d.population_sigma[i][j]))
        return;
}

void Vector_To_NonAtomic_Parameters(NonAtomic_List& list, std::optional<std::string_view> mode_text) {
  Init_Err_Refinement_Codes();
  const Mode mode = Mode_Of(mode_text);
  for (std::size_t i = 0; i < Records_In(list); ++i) {
    auto& r = list.NonAtomic_Params[i];
    if (!Copy(mode, r.Par_Code, r.Par_Mult, r.Par_Value, &r.Par_Sigma)) return;
  }
}

}  // namespace vdl::refinement_codes
