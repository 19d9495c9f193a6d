/*
 * Walks the models it is given and zeroes their refinement codes in place. Reset_Refinement_Codes
 * bounds each list by both its stored count and its real size. Reset_Atom and Reset_Molecule serve
 * the stand-alone arguments as well as the contents of a crystal, so a code field added to either
 * record has to be cleared there.
 */
#include "vdl/refinement_codes/reset.hpp"

#include <algorithm>

#include "vdl/refinement_codes/internal.hpp"

namespace vdl::refinement_codes {

namespace {

// T{} value-initialises, so the same call clears a single number or a whole nested array.
template <typename T>
void Zero(T& x) {
  x = T{};
}

void Reset_Atom(vdl::atoms::Atom& a) {
  Zero(a.Coords_Code);
  Zero(a.Coords_Multiplier);
  Zero(a.Occ_Code);
  Zero(a.Occ_Multiplier);
  Zero(a.Biso_Code);
  Zero(a.Biso_Multiplier);
  Zero(a.U_Code);
  Zero(a.U_Multiplier);
}

void Reset_Molecule(vdl::molecules::Molecule& m) {
  Zero(m.Centre_Codes);
  Zero(m.Centre_Refs);
  Zero(m.Angles_Codes);
  Zero(m.Angles_Refs);
  Zero(m.T_Codes);
  Zero(m.T_Refs);
  Zero(m.L_Codes);
  Zero(m.L_Refs);
  Zero(m.S_Codes);
  Zero(m.S_Refs);
  // The codes of the molecule as a body are cleared even when it has no atoms. The per-atom arrays
  // follow only for a positive count, and then over their full length, not just up to Atom_Count.
  if (m.Atom_Count <= 0) return;
  for (auto& c : m.Atom_Coord_Codes) Zero(c);
  for (auto& c : m.Atom_Coord_Refs) Zero(c);
  // A braced list takes one pointer type, so the codes and the integer refs need separate loops.
  for (auto* v : {&m.Atom_Biso_Code, &m.Atom_Occ_Code})
    for (auto& c : *v) c = 0.0f;
  for (auto* v : {&m.Atom_Biso_Ref, &m.Atom_Occ_Ref})
    for (auto& c : *v) c = 0;
}

}  // namespace

void Reset_Refinement_Codes(vdl::atoms::Atom_List* atoms, vdl::atoms::Magnetic_Atom_List* magnetic_atoms,
                            vdl::magnetic::Magnetic_Domain* domains,
                            vdl::molecules::Molecular_Crystal* crystal, vdl::molecules::Molecule* molecule,
                            NonAtomic_List* non_atomic) {
  if (atoms)
    for (std::size_t i = 0; i < detail::Atoms_In(*atoms); ++i) Reset_Atom(atoms->Atoms[i]);
  if (magnetic_atoms) {
    // max has to come before the cast: a count of -1 turned into size_t would be huge, and min
    // would then let the whole array through.
    const std::size_t n = std::min(magnetic_atoms->Atoms.size(),
                                   static_cast<std::size_t>(std::max(magnetic_atoms->N_Atoms, 0)));
    for (std::size_t i = 0; i < n; ++i) {
      auto& a = magnetic_atoms->Atoms[i];
      // Whole arrays are cleared, including the sets beyond N_Kvec.
      Zero(a.Rk_Code);
      Zero(a.Rk_Multiplier);
      Zero(a.Ik_Code);
      Zero(a.Ik_Multiplier);
      Zero(a.Mphask_Code);
      Zero(a.Mphask_Multiplier);
      Zero(a.Basis_Coef_Code);
      Zero(a.Basis_Coef_Multiplier);
    }
  }
  if (domains) {
    // Both populations of each domain held, whatever the chirality says.
    const auto n = static_cast<std::size_t>(
        std::clamp(domains->n_domains, 0, vdl::magnetic::Max_Magnetic_Domains));
    for (std::size_t i = 0; i < n; ++i) {
      Zero(domains->population_code[i]);
      Zero(domains->population_multiplier[i]);
    }
  }
  if (crystal) {
    const auto free = std::min(crystal->Free_Atoms.size(),
                               static_cast<std::size_t>(std::max(crystal->Free_Count, 0)));
    for (std::size_t i = 0; i < free; ++i) Reset_Atom(crystal->Free_Atoms[i]);
    const auto mols = std::min(crystal->Molecules.size(),
                               static_cast<std::size_t>(std::max(crystal->Mol_Count, 0)));
    for (std::size_t i = 0; i < mols; ++i) Reset_Molecule(crystal->Molecules[i]);
  }
  if (molecule) Reset_Molecule(*molecule);
  if (non_atomic)
    for (std::size_t i = 0; i < Records_In(*non_atomic); ++i) {
      non_atomic->NonAtomic_Params[i].Par_Code = 0;
      non_atomic->NonAtomic_Params[i].Par_Mult = 0.0f;
    }
}

}  // namespace vdl::refinement_codes
