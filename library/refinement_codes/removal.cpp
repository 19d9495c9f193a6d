/*
 * Takes parameter n out of a model by walking its codes and then shortening the shared vector of
 * refinable parameters. Each public function covers one kind of record, alone or with a companion
 * record, and passes every code and multiplier pair to Renumber, which notes in a flag whether n
 * was in use. The vector is changed last and at most once per call, so several codes may share n
 * and still cause a single deletion.
 */
#include "vdl/refinement_codes/removal.hpp"

#include <algorithm>

#include "vdl/refinement_codes/internal.hpp"
#include "vdl/refinement_codes/state.hpp"

namespace vdl::refinement_codes {

using detail::Atoms_In;

namespace {

// Clears a code equal to n (with its multiplier) or lowers one above n.
void Renumber(int32_t n, int32_t& code, float& multiplier, bool& found) {
  // With n = 3, a code of 3 becomes 0 and loses its multiplier, a 5 becomes 4 and a 2 stays. found
  // is set but never cleared here, so one flag can serve a whole walk.
  if (code == n) {
    code = 0;
    multiplier = 0.0f;
    found = true;
  } else if (code > n) {
    --code;
  }
}

}  // namespace

void Delete_Atom_Parameter(int32_t n, vdl::atoms::Atom_List& atoms) {
  // Code 0 marks an unrefined value, so an n of 0 would match those and lower every real code.
  if (n < 1) return;
  bool found = false;
  for (std::size_t i = 0; i < Atoms_In(atoms); ++i)
    detail::For_Each_Atom_Code(atoms.Atoms[i],
                               [&](int32_t& code, float& mult) { Renumber(n, code, mult, found); });
  if (found) Delete_Refinable_Parameter(n);
}

namespace {

void Renumber_Magnetic_Atoms(int32_t n, vdl::atoms::Magnetic_Atom_List& atoms, bool& found) {
  for (std::size_t i = 0; i < Atoms_In(atoms); ++i) {
    auto& a = atoms.Atoms[i];
    // Clamped before the cast, so a negative N_Kvec gives no sets and one that is too large stops
    // at Max_Kvectors.
    const auto sets = static_cast<std::size_t>(std::clamp(a.N_Kvec, 0, vdl::atoms::Max_Kvectors));
    for (std::size_t k = 0; k < sets; ++k) {
      for (std::size_t c = 0; c < 3; ++c) {
        Renumber(n, a.Rk_Code[k][c], a.Rk_Multiplier[k][c], found);
        Renumber(n, a.Ik_Code[k][c], a.Ik_Multiplier[k][c], found);
      }
      Renumber(n, a.Mphask_Code[k], a.Mphask_Multiplier[k], found);
      for (std::size_t c = 0; c < 12; ++c)
        Renumber(n, a.Basis_Coef_Code[k][c], a.Basis_Coef_Multiplier[k][c], found);
    }
  }
}

void Renumber_Domains(int32_t n, vdl::magnetic::Magnetic_Domain& d, bool& found) {
  const auto count = static_cast<std::size_t>(
      std::clamp(d.n_domains, 0, vdl::magnetic::Max_Magnetic_Domains));
  // Without chirality the second population is not visited and keeps its code.
  const std::size_t chiralities = d.chirality ? 2 : 1;
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t j = 0; j < chiralities; ++j)
      Renumber(n, d.population_code[i][j], d.population_multiplier[i][j], found);
}

}  // namespace

void Delete_Magnetic_Atom_Parameter(int32_t n, vdl::atoms::Magnetic_Atom_List& atoms,
                                    vdl::magnetic::Magnetic_Domain* domains) {
  if (n < 1) return;
  bool found = false;
  Renumber_Magnetic_Atoms(n, atoms, found);
  // Both records feed the same flag, so a parameter held only by a domain population still leaves
  // the vector.
  if (domains) Renumber_Domains(n, *domains, found);
  if (found) Delete_Refinable_Parameter(n);
}

void Delete_Domain_Parameter(int32_t n, vdl::magnetic::Magnetic_Domain& domains,
                             vdl::atoms::Magnetic_Atom_List* atoms) {
  if (n < 1) return;
  bool found = false;
  Renumber_Domains(n, domains, found);
  if (atoms) Renumber_Magnetic_Atoms(n, *atoms, found);
  if (found) Delete_Refinable_Parameter(n);
}

void Delete_Molecular_Crystal_Parameter(int32_t n, vdl::molecules::Molecular_Crystal& crystal) {
  if (n < 1) return;
  bool found = false;
  detail::For_Each_Crystal_Code(crystal, [&](int32_t& code, float& mult) { Renumber(n, code, mult, found); });
  if (found) Delete_Refinable_Parameter(n);
}

void Delete_Molecule_Parameter(int32_t n, vdl::molecules::Molecule& molecule) {
  if (n < 1) return;
  bool found = false;
  detail::For_Each_Molecule_Code(molecule,
                                 [&](int32_t& code, float& mult) { Renumber(n, code, mult, found); });
  if (found) Delete_Refinable_Parameter(n);
}

}  // namespace vdl::refinement_codes
