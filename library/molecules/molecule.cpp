/*
 * Resets, sizes and measures the molecule records. All the per-atom work goes through
 * detail::For_Each_Atom_Array, so an array left out of that walk would be neither sized nor
 * checked here.
 */
#include "vdl/molecules/molecule.hpp"

#include <algorithm>

#include "vdl/molecules/internal.hpp"

namespace vdl::molecules {

void Allocate_Molecule_Atoms(Molecule& mol, std::optional<int32_t> n) {
  // The reset comes first, so old atoms never survive a resize and the new entries are
  // value-initialized.
  mol = Molecule{};
  if (!n || *n <= 0) return;
  mol.Atom_Count = *n;
  const auto size = static_cast<std::size_t>(*n);
  detail::For_Each_Atom_Array(mol, [size](auto& v) { v.resize(size); });
}

void Init_Molecular_Crystal(Molecular_Crystal& mc, std::optional<int32_t> n_free,
                            std::optional<int32_t> n_mol) {
  mc = Molecular_Crystal{};
  if (n_mol && *n_mol > 0) {
    mc.Mol_Count = *n_mol;
    mc.Molecules.resize(static_cast<std::size_t>(*n_mol));
    // Called without n, so each molecule starts with no atoms and is sized later.
    for (Molecule& m : mc.Molecules) Allocate_Molecule_Atoms(m);
  }
  if (n_free && *n_free > 0) {
    mc.Free_Count = *n_free;
    mc.Free_Atoms.resize(static_cast<std::size_t>(*n_free));
    for (vdl::atoms::Atom& a : mc.Free_Atoms) vdl::atoms::Init_Atom(a);
  }
}

bool Is_Sized(const Molecule& mol) {
  const std::size_t n = mol.Atom_Count > 0 ? static_cast<std::size_t>(mol.Atom_Count) : 0;
  bool ok = true;
  detail::For_Each_Atom_Array(mol, [&](const auto& v) { ok = ok && v.size() == n; });
  return ok;
}

std::size_t Atoms_In_Use(const Molecule& mol) {
  std::size_t n = mol.Atom_Count > 0 ? static_cast<std::size_t>(mol.Atom_Count) : 0;
  // Starting from Atom_Count 5 with one array of 3, n ends at 3.
  detail::For_Each_Atom_Array(mol, [&](const auto& v) { n = std::min(n, v.size()); });
  return n;
}

}  // namespace vdl::molecules
