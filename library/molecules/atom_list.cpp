/*
 * Flattens one molecule, or a whole molecular crystal, into plain atom records. A molecule is
 * copied, the copy is brought to the wanted coordinate kind by the conversion routines, and its
 * arrays are then read out atom by atom. The crystal routine lays down the free atoms first, then
 * calls the molecule routine for each placed molecule with the crystal's cell. Failures travel
 * through the shared Err_Molecule flag, which these routines test but do not reset themselves.
 */
#include "vdl/molecules/atom_list.hpp"

#include <algorithm>
#include <string>

#include "vdl/molecules/conversions.hpp"
#include "vdl/scattering_tables/chem_table.hpp"

namespace vdl::molecules {

namespace {

using vdl::atoms::Atom_List;
using vdl::cell::Cell_Type;

constexpr std::string_view Cell_Message = "You need the Cell_Type on this routine";

// Converts work in place to the letter wanted; false after a failure.
bool Convert_To(Molecule& work, char wanted, const Cell_Type* cell) {
  // A letter outside the four, wanted or present, counts as success and leaves the coordinates
  // alone; a blank request leaves this way.
  if (work.Coord_Kind.size() != 1 || std::string_view("CFSZ").find(wanted) == std::string_view::npos)
    return true;
  const char have = work.Coord_Kind[0];
  if (have == wanted || std::string_view("CFSZ").find(have) == std::string_view::npos) return true;
  const bool needs_cell = have == 'F' || wanted == 'F';
  // Tested before the switch because the fractional branches dereference the cell.
  if (needs_cell && !cell) {
    Set_Err_Molecule(Cell_Message);
    return false;
  }
  switch (wanted) {
    case 'C':
      if (have == 'F') Fractional_to_Cartesian(work, *cell);
      if (have == 'S') Spherical_to_Cartesian(work);
      if (have == 'Z') Zmatrix_to_Cartesian(work);
      break;
    case 'F':
      if (have == 'C') Cartesian_to_Fractional(work, *cell);
      if (have == 'S') Spherical_to_Fractional(work, *cell);
      if (have == 'Z') Zmatrix_to_Fractional(work, *cell);
      break;
    case 'S':
      if (have == 'C') Cartesian_to_Spherical(work);
      if (have == 'F') Fractional_to_Spherical(work, *cell);
      if (have == 'Z') Zmatrix_to_Spherical(work);
      break;
    default:
      if (have == 'C') Cartesian_to_Zmatrix(work, nullptr, cell);
      if (have == 'F') Fractional_to_Zmatrix(work, *cell);
      if (have == 'S') Spherical_to_ZMatrix(work, nullptr, cell);
  }
  // The conversions return nothing, so the flag is the only sign of failure; one still set from
  // earlier work can read as a failure here.
  return !Err_Molecule;
}

}  // namespace

void Molecule_to_Atom_List(const Molecule& mol, Atom_List& atoms, std::optional<std::string_view> coord_type,
                           const Cell_Type* cell) {
  atoms = Atom_List{};
  if (mol.Atom_Count < 1) return;
  if (!Is_Sized(mol)) {
    Set_Err_Molecule(
        "Error in Molecule_to_Atom_List: the atom arrays do not hold every atom of the molecule");
    return;
  }
  char wanted = 'F';
  // "  C" gives C, an absent argument F, and an empty or all-blank one a blank, which keeps the
  // molecule's own kind.
  if (coord_type) {
    const std::size_t first = coord_type->find_first_not_of(' ');
    wanted = first == std::string_view::npos ? ' ' : (*coord_type)[first];
  }
  Molecule work = mol;
  if (!Convert_To(work, wanted, cell)) return;
  vdl::atoms::Allocate_Atom_List(work.Atom_Count, atoms);
  // Every field is read from the copy, not from mol: a conversion to Z may renumber the atoms, and
  // labels must stay with their coordinates.
  for (std::size_t i = 0; i < atoms.Atoms.size(); ++i) {
    vdl::atoms::Atom& a = atoms.Atoms[i];
    a.Label = work.Atom_Label[i];
    a.Scatt_Symbol = work.Atom_Species[i];
    vdl::scattering_tables::Get_Chem_Symbol(work.Atom_Species[i], a.Chem_Symbol);
    a.Active = true;
    a.Atomic_Number = work.Atom_Tag[i];
    a.Multiplicity = 1;
    a.Coords = work.Atom_Coord[i];
    a.Coords_Multiplier = work.Atom_Coord_Codes[i];
    a.Coords_Code = work.Atom_Coord_Refs[i];
    a.Occ = work.Atom_Occ[i];
    a.Occ_Multiplier = work.Atom_Occ_Code[i];
    a.Occ_Code = work.Atom_Occ_Ref[i];
    a.Biso = work.Atom_Biso[i];
    a.Biso_Multiplier = work.Atom_Biso_Code[i];
    a.Biso_Code = work.Atom_Biso_Ref[i];
  }
}

void Molecular_Crystal_to_Atom_List(const Molecular_Crystal& crystal, Atom_List& atoms) {
  atoms = Atom_List{};
  // The counts are clipped to what is stored: a Free_Count of 5 with 3 atoms held gives 3, a
  // negative one gives 0.
  const std::size_t free_atoms = std::min(crystal.Free_Atoms.size(),
                                          static_cast<std::size_t>(std::max(crystal.Free_Count, 0)));
  const std::size_t molecules = std::min(crystal.Molecules.size(),
                                         static_cast<std::size_t>(std::max(crystal.Mol_Count, 0)));
  const auto placed = [&crystal](std::size_t j) {
    const Molecule& m = crystal.Molecules[j];
    return m.In_Crystal && m.Atom_Count > 0;
  };
  std::size_t total = free_atoms;
  for (std::size_t j = 0; j < molecules; ++j)
    if (placed(j)) total += static_cast<std::size_t>(crystal.Molecules[j].Atom_Count);
  if (total == 0 || total > static_cast<std::size_t>(INT32_MAX)) return;
  // Two free atoms and placed molecules of 3 and 5 atoms allocate 10 records, and next then runs
  // 2, 5, 10.
  vdl::atoms::Allocate_Atom_List(static_cast<int32_t>(total), atoms);
  std::copy(crystal.Free_Atoms.begin(), crystal.Free_Atoms.begin() + static_cast<std::ptrdiff_t>(free_atoms),
            atoms.Atoms.begin());
  std::size_t next = free_atoms;
  for (std::size_t j = 0; j < molecules; ++j) {
    if (!placed(j)) continue;
    Atom_List part;
    Molecule_to_Atom_List(crystal.Molecules[j], part, "F", &crystal.Cell);
    // The flag must be clear on entry, or the first placed molecule ends the loop.
    if (Err_Molecule) return;
    const std::size_t m = std::min(part.Atoms.size(), atoms.Atoms.size() - next);
    std::copy(part.Atoms.begin(), part.Atoms.begin() + static_cast<std::ptrdiff_t>(m),
              atoms.Atoms.begin() + static_cast<std::ptrdiff_t>(next));
    next += m;
  }
}

}  // namespace vdl::molecules
