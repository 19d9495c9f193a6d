#pragma once
// Helpers shared by the directive readers of the module: numbers and labels
// of words, code-names, and the atoms of a list.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vdl/atoms/records.hpp"
#include "vdl/molecules/molecule.hpp"
#include "vdl/refinement_codes/state.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/state.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/symmetry/operators.hpp"

namespace vdl::refinement_codes::detail {

// True when GETNUM finds exactly one number in the word; value receives it.
// The strings error state is left clear.
inline bool One_Number(std::string_view word, float& value) {
  std::array<float, 1> v{};
  std::array<int32_t, 1> i{};
  int32_t count = 0;
  vdl::strings::GETNUM(word, v, i, count);
  const bool ok = !vdl::strings::Err_Strings && count == 1;
  vdl::strings::Init_Err_Strings();
  value = v[0];
  return ok;
}

// The refusal of the boundary condition of a fix or vary request (its
// fourth number, real and integer part as GETNUM read them, written word)
// after what (a label, or the numbers of a group): empty when it is 0 (the
// value kept within its limits) or 1 (the limits periodic); a fraction or
// any other number is no condition.
inline std::string Condition_Refusal(float real, int32_t integer, std::string_view word,
                                     std::string_view what) {
  if (vdl::strings::Whole_Number(real, integer) && (integer == 0 || integer == 1)) return {};
  return "the boundary condition of " + std::string(what) + ", '" + std::string(word) +
         "', is neither 0 (kept within the limits) nor 1 (periodic)";
}

// The refusal of the limits of a fix or vary request after what (a label,
// or the numbers of a group), low and high as written (words): empty when
// low is at most high; limits the other way round hold no value, and a
// periodic range run backwards none either.
inline std::string Limits_Refusal(float low, float high, std::string_view low_word,
                                  std::string_view high_word, std::string_view what) {
  if (low <= high) return {};
  return "the limits of " + std::string(what) + ", '" + std::string(low_word) + "' and '" +
         std::string(high_word) + "', are the wrong way round: the lower limit is above the upper";
}

// Atoms 1 to N_Atoms of an atom list or a magnetic atom list, as far as
// the storage reaches.
template <typename List>
std::size_t Atoms_In(const List& list) {
  return std::min(list.Atoms.size(), static_cast<std::size_t>(std::max(list.N_Atoms, 0)));
}

// The atom (1-based, 0 when none) named by the six characters after the
// first underscore of the word, or by its first six characters when it has
// none; labels compared in upper case.
template <typename List>
int32_t Find_Atom_Index(std::string_view word, const List& list) {
  const auto u = word.find('_');
  std::string label = vdl::strings::Upper_Copy(word.substr(u == std::string_view::npos ? 0 : u + 1));
  if (label.size() > 6) label.resize(6);
  for (std::size_t i = 0; i < Atoms_In(list); ++i)
    if (vdl::strings::Upper_Copy(list.Atoms[i].Label) == label) return static_cast<int32_t>(i + 1);
  return 0;
}

// The code-name index (1 to 21) of the part of the word up to and including
// its first underscore, 0 when none matches.
inline int32_t Find_Code_Name(std::string_view word) {
  const std::string head = vdl::strings::Upper_Copy(word.substr(0, word.find('_') + 1));
  for (std::size_t i = 0; i < Code_Name_Table.size(); ++i)
    if (vdl::strings::Upper_Copy(Code_Name_Table[i]) == head) return static_cast<int32_t>(i + 1);
  return 0;
}

// Calls f(code, multiplier) on every refinement code of an atom, in the
// order coordinates, Biso, occupancy, the six betas.
template <typename F>
void For_Each_Atom_Code(vdl::atoms::Atom& a, F&& f) {
  for (std::size_t k = 0; k < 3; ++k) f(a.Coords_Code[k], a.Coords_Multiplier[k]);
  f(a.Biso_Code, a.Biso_Multiplier);
  f(a.Occ_Code, a.Occ_Multiplier);
  for (std::size_t k = 0; k < 6; ++k) f(a.U_Code[k], a.U_Multiplier[k]);
}

// Calls f(code, multiplier) on every refinement code of a molecule: centre,
// orientation angles, the T, L and S tensors, then per atom its coordinates,
// Biso and occupancy. A molecule's code is its _Refs field (_Ref per atom),
// the multiplier the _Codes field beside it (_Code per atom).
template <typename F>
void For_Each_Molecule_Code(vdl::molecules::Molecule& m, F&& f) {
  for (std::size_t k = 0; k < 3; ++k) f(m.Centre_Refs[k], m.Centre_Codes[k]);
  for (std::size_t k = 0; k < 3; ++k) f(m.Angles_Refs[k], m.Angles_Codes[k]);
  for (std::size_t k = 0; k < 6; ++k) f(m.T_Refs[k], m.T_Codes[k]);
  for (std::size_t k = 0; k < 6; ++k) f(m.L_Refs[k], m.L_Codes[k]);
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) f(m.S_Refs[i][j], m.S_Codes[i][j]);
  const std::size_t n = std::min(vdl::molecules::Atoms_In_Use(m),
                                 static_cast<std::size_t>(std::max(m.Atom_Count, 0)));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < 3; ++k) f(m.Atom_Coord_Refs[i][k], m.Atom_Coord_Codes[i][k]);
    f(m.Atom_Biso_Ref[i], m.Atom_Biso_Code[i]);
    f(m.Atom_Occ_Ref[i], m.Atom_Occ_Code[i]);
  }
}

inline std::size_t Molecule_Atoms_In(const vdl::molecules::Molecule& m) {
  return std::min(vdl::molecules::Atoms_In_Use(m), static_cast<std::size_t>(std::max(m.Atom_Count, 0)));
}

// The molecule atom (1-based, 0 when none) named by the six characters after
// the first underscore of the word (its first six without one), compared in
// upper case with whole labels: a label of more than six characters is never
// named.
inline int32_t Find_Molecule_Atom_Index(std::string_view word, const vdl::molecules::Molecule& mol) {
  const auto u = word.find('_');
  std::string label = vdl::strings::Upper_Copy(word.substr(u == std::string_view::npos ? 0 : u + 1));
  if (label.size() > 6) label.resize(6);
  for (std::size_t i = 0; i < Molecule_Atoms_In(mol); ++i) {
    const std::string& own = mol.Atom_Label[i];
    if (vdl::strings::Upper_Copy(own.substr(0, own.find_last_not_of(' ') + 1)) == label)
      return static_cast<int32_t>(i + 1);
  }
  return 0;
}

inline std::size_t Free_Atoms_In(const vdl::molecules::Molecular_Crystal& c) {
  return std::min(c.Free_Atoms.size(), static_cast<std::size_t>(std::max(c.Free_Count, 0)));
}

inline std::size_t Molecules_In(const vdl::molecules::Molecular_Crystal& c) {
  return std::min(c.Molecules.size(), static_cast<std::size_t>(std::max(c.Mol_Count, 0)));
}

// Every refinement code of a molecular crystal: the free atoms', then each
// molecule's.
template <typename F>
void For_Each_Crystal_Code(vdl::molecules::Molecular_Crystal& c, F&& f) {
  for (std::size_t i = 0; i < Free_Atoms_In(c); ++i) For_Each_Atom_Code(c.Free_Atoms[i], f);
  for (std::size_t i = 0; i < Molecules_In(c); ++i) For_Each_Molecule_Code(c.Molecules[i], f);
}

// Set_Atom_Codes on free atom atom_index (1 to Free_Count, checked by the
// caller) of a crystal, whose removals renumber every code of the crystal.
// Does not clear the error state.
void Set_Free_Atom_Codes(int32_t option, std::string_view kind, int32_t atom_index, int32_t code_name_index,
                         float lower, float upper, float step, int32_t condition,
                         vdl::molecules::Molecular_Crystal& crystal);

// Gives coordinate i (0-based) of position x a parameter under the site
// symmetry, as the atom path does: nothing when its code is set already; a
// coordinate the site fixes stays at 0, one it ties shares the number.
// False, with the error state set, when the vectors are full.
bool Vary_Constrained_Coordinate(vdl::atoms::Vec3R& x, vdl::atoms::Vec3I& codes,
                                 vdl::atoms::Vec3R& multipliers, std::string_view label, std::size_t i,
                                 float lower, float upper, float step, int32_t condition, int32_t owner,
                                 const vdl::symmetry::Space_Group& group);

// The words of an EQUAL text (the whole text, words of 20 characters) into words, with their count and the
// trimmed text. False, with the error state set, for more than 30 words or fewer than two.
template <std::size_t N>
bool Equal_Words(std::string_view text, std::array<std::string, N>& words, int32_t& n, std::string& trimmed) {
  static_assert(N > 30, "room for one word beyond the thirty allowed");
  std::string line(text);
  n = 0;
  vdl::strings::Split_Words(line, words, n, 20);
  vdl::strings::Init_Err_Strings();
  trimmed = line.substr(0, line.find_last_not_of(' ') + 1);
  if (n > 30) {
    Set_Err_Refinement_Codes("More than 30 words in the EQUAL directive: " + trimmed);
    return false;
  }
  if (n < 2) {
    Set_Err_Refinement_Codes("EQUAL keyword needs two labels: " + trimmed);
    return false;
  }
  return true;
}

}  // namespace vdl::refinement_codes::detail
