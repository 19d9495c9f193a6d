/*
 * Manages the storage of the atom lists: a record is reset by assigning a default one, an array is
 * replaced by swapping in a new one. Both allocators release the old array before asking for the
 * new one, so a failure leaves an empty list and not the old atoms. Code that reads a list goes
 * through Atoms_In_Use, because N_Atoms and the array size may disagree.
 */
#include "vdl/atoms/records.hpp"

#include <algorithm>
#include <exception>

#include "vdl/cell/displacement.hpp"

namespace vdl::atoms {

namespace {

// Fresh atoms in a new array, or false when the storage cannot be had.
template <typename Record>
bool Fresh_Array(int32_t n, std::vector<Record>& atoms) {
  try {
    std::vector<Record> fresh(static_cast<std::size_t>(std::max(n, 0)));
    // The swap follows the construction, so atoms is untouched when the constructor throws.
    atoms.swap(fresh);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

void Init_Atom(Atom& a) { a = Atom{}; }

void Init_Magnetic_Atom(Magnetic_Atom& a) { a = Magnetic_Atom{}; }

std::size_t Atoms_In_Use(const Atom_List& list) {
  return std::min(static_cast<std::size_t>(std::max(list.N_Atoms, 0)), list.Atoms.size());
}

void Allocate_Atom_List(int32_t n, Atom_List& list, int32_t* status) {
  if (status) *status = 0;
  list.N_Atoms = n;
  Deallocate_Atom_List(list);
  // For n = -2 this succeeds with an empty array: N_Atoms stays -2 and Allocated becomes true.
  if (!Fresh_Array(n, list.Atoms)) {
    list.N_Atoms = 0;
    if (status) *status = -1;
    return;
  }
  list.Allocated = true;
}

void Allocate_Magnetic_Atom_List(int32_t n, Magnetic_Atom_List& list, std::optional<float> field,
                                 std::optional<Vec3R> direction) {
  list.N_Atoms = n;
  list.Field_Induced = false;
  list.Applied_Field = 0.0f;
  list.Field_Direction = {0.0f, 0.0f, 1.0f};
  Deallocate_Magnetic_Atom_List(list);
  if (!Fresh_Array(n, list.Atoms)) {
    list.N_Atoms = 0;
    return;
  }
  list.Allocated = true;
  if (field) {
    list.Field_Induced = true;
    list.Applied_Field = *field;
  }
  if (direction) list.Field_Direction = *direction;
}

void Deallocate_Atom_List(Atom_List& list) {
  std::vector<Atom>().swap(list.Atoms);
  list.Allocated = false;
}

void Deallocate_Magnetic_Atom_List(Magnetic_Atom_List& list) {
  std::vector<Magnetic_Atom>().swap(list.Atoms);
  list.Allocated = false;
}

void Copy_Atom_List(const Atom_List& source, Atom_List& target) {
  // Without this test the reset below would wipe the source of a self-copy.
  if (&source == &target) return;
  target = Atom_List{};
  Allocate_Atom_List(source.N_Atoms, target);
  if (!target.Allocated) return;
  // With N_Atoms 5 but 3 records in the source, the target gets 5 atoms: 3 copied, 2 left at their
  // initial values.
  const std::size_t n = std::min(target.Atoms.size(), Atoms_In_Use(source));
  std::copy_n(source.Atoms.begin(), n, target.Atoms.begin());
}

void Set_U_Equiv_List(const vdl::cell::Cell_Type& cell, Atom_List& list) {
  for (std::size_t i = 0; i < Atoms_In_Use(list); ++i)
    list.Atoms[i].U_Equiv = vdl::cell::Get_U_Equiv(cell, list.Atoms[i].U);
}

}  // namespace vdl::atoms
