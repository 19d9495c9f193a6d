/*
 * Builds a chemical formula string and, on request, a total weight from an atom list, a molecular
 * crystal or a single molecule. Each public function gathers one symbol per atom and hands the
 * list to Formula_Of, which counts the symbols against the chemical table. Elements therefore
 * appear in table order, not in the order of the atoms. The table is set up and freed within each
 * call that has atoms to count.
 */
#include "vdl/molecules/formula.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/scattering_tables/chem_table.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::molecules {

namespace {

namespace st = vdl::scattering_tables;

std::string Without_Leading_Blanks(const std::string& s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

// The formula of a list of two-character symbols.
void Formula_Of(const std::vector<std::string>& symbols, bool any_atoms, std::string& formula,
                std::size_t formula_length, float* weight) {
  // With no atoms the result is an empty formula and zero weight, and the table is not touched.
  formula.clear();
  if (!any_atoms) {
    if (weight) *weight = 0.0f;
    return;
  }
  st::Set_Chem_Table();
  // Sized from the table, so the table must be set first; counts[j] belongs to Chem_Table[j].
  std::vector<int32_t> counts(st::Chem_Table.size(), 0);
  for (const std::string& s : symbols) {
    // Upper case and padding to two characters let "c" match an entry "C". A symbol that matches
    // no entry adds to neither formula nor weight.
    const std::string key = vdl::Padded(vdl::strings::Upper_Copy(s), 2);
    for (std::size_t j = 0; j < st::Chem_Table.size(); ++j)
      if (vdl::Padded(st::Chem_Table[j].Symbol, 2) == key) {
        ++counts[j];
        break;
      }
  }
  float w = 0.0f;
  std::string text;
  for (std::size_t j = 0; j < counts.size(); ++j) {
    if (counts[j] <= 0) continue;
    std::string element = st::Chem_Table[j].Symbol;
    // Only the second letter is lowered, so "CL" is written "Cl".
    if (element.size() > 1)
      element[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(element[1])));
    // The count as I5 writes it, left-adjusted ("*****" beyond 99999).
    const std::vector<std::string> field = records::Write_Formatted("(I5)", {counts[j]});
    // A count of 12 arrives as "   12" and is appended as "12"; a single atom still gets its "1".
    const std::string count = field.empty() ? std::string() : Without_Leading_Blanks(field[0]);
    text = vdl::Fit(text + element + count, formula_length);
    w += static_cast<float>(counts[j]) * st::Chem_Table[j].Atomic_Weight;
  }
  st::Free_Chem_Table();
  formula = text;
  if (weight) *weight = w;
}

}  // namespace

void Chemical_Formula_Atom_List(const vdl::atoms::Atom_List& atoms, std::string& formula,
                                std::size_t formula_length, float* weight) {
  std::vector<std::string> symbols;
  const std::size_t n = vdl::atoms::Atoms_In_Use(atoms);
  for (std::size_t i = 0; i < n; ++i) symbols.push_back(atoms.Atoms[i].Chem_Symbol);
  Formula_Of(symbols, atoms.N_Atoms >= 1, formula, formula_length, weight);
}

void Chemical_Formula_Molecular_Crystal(const Molecular_Crystal& crystal, std::string& formula,
                                        std::size_t formula_length, float* weight) {
  std::vector<std::string> symbols;
  // Clamped at both ends: a Free_Count of -1 gives 0 atoms, and 5 with three stored atoms gives 3.
  const std::size_t free_atoms = std::min(crystal.Free_Atoms.size(),
                                          static_cast<std::size_t>(std::max(crystal.Free_Count, 0)));
  for (std::size_t i = 0; i < free_atoms; ++i) symbols.push_back(crystal.Free_Atoms[i].Chem_Symbol);
  const std::size_t molecules = std::min(crystal.Molecules.size(),
                                         static_cast<std::size_t>(std::max(crystal.Mol_Count, 0)));
  for (std::size_t j = 0; j < molecules; ++j) {
    const Molecule& m = crystal.Molecules[j];
    const std::size_t n = Atoms_In_Use(m);
    for (std::size_t i = 0; i < n; ++i) symbols.push_back(m.Atom_Species[i].substr(0, 2));
  }
  Formula_Of(symbols, crystal.Free_Count >= 1 || crystal.Mol_Count >= 1, formula, formula_length, weight);
}

void Chemical_Formula_Molecule(const Molecule& mol, std::string& formula, std::size_t formula_length,
                               float* weight) {
  std::vector<std::string> symbols;
  const std::size_t n = Atoms_In_Use(mol);
  for (std::size_t i = 0; i < n; ++i) {
    std::string symbol;
    // The symbol is derived from the species text here, whereas the crystal version takes its
    // first two characters.
    st::Get_Chem_Symbol(mol.Atom_Species[i], symbol);
    symbols.push_back(symbol);
  }
  Formula_Of(symbols, mol.Atom_Count >= 1, formula, formula_length, weight);
}

}  // namespace vdl::molecules
