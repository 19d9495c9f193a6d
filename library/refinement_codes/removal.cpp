#include "refinement_codes/removal.hpp"

#include <algorithm>

#include "refinement_codes/state.hpp"

namespace vdl::refinement_codes {

namespace {

// Clears a code equal to n (with its multiplier) or lowers one above n.
void Renumber(int32_t n, int32_t& code, float& multiplier, bool& found) {
  if (code == n) {
    code = 0;
    multiplier = 0.0f;
    found = true;
  } else if (code > n) {
    --code;
  }
}

template <typename List>
std::size_t Atoms_In(const List& list) {
  return std::min(list.Atoms.size(), static_cast<std::size_t>(std::max(list.N_Atoms, 0)));
}

}  // namespace

void Delete_Atom_Parameter(int32_t n, vdl::atoms::Atom_List& atoms) {
  if (n < 1) return;
  bool found = false;
  for (std::size_t i = 0; i < Atoms_In(atoms); ++i) {
    auto& a = atoms.Atoms[i];
    for (std::size_t k = 0; k < 3; ++k) Renumber(n, a.Coords_Code[k], a.Coords_Multiplier[k], found);
    Renumber(n, a.Biso_Code, a.Biso_Multiplier, found);
    Renumber(n, a.Occ_Code, a.Occ_Multiplier, found);
    for (std::size_t k = 0; k < 6; ++k) Renumber(n, a.U_Code[k], a.U_Multiplier[k], found);
  }
  if (found) Delete_Refinable_Parameter(n);
}

void Delete_Magnetic_Atom_Parameter(int32_t n, vdl::atoms::Magnetic_Atom_List& atoms) {
  if (n < 1) return;
  bool found = false;
  for (std::size_t i = 0; i < Atoms_In(atoms); ++i) {
    auto& a = atoms.Atoms[i];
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
  if (found) Delete_Refinable_Parameter(n);
}

}  // namespace vdl::refinement_codes
