/*
 * Fills the global element table from constant rows and answers lookups by symbol. Each lookup
 * turns its text into a blank-padded, upper-case key of two characters and scans the rows for it,
 * building the table first if it is empty. Get_Chem_Symbol goes the other way, from an atom label
 * to a symbol, and uses the same scan only when the caller wants the atomic number.
 */
#include "vdl/scattering_tables/chem_table.hpp"

#include "vdl/common/text.hpp"
#include "vdl/scattering_tables/table_data.hpp"
#include "vdl/strings/text.hpp"

namespace vdl::scattering_tables {
namespace {

// The two-character key of a lookup: the first two characters of symbol,
// blank-padded, in upper case; with clean, a second character that is not a
// capital letter becomes a blank.
std::string Key_Of(std::string_view symbol, bool clean) {
  std::string key = strings::Upper_Copy(vdl::Padded(symbol, 2));
  key.resize(2, ' ');  // the copy drops trailing blanks
  const auto second = static_cast<unsigned char>(key[1]);
  // "O2" becomes "O " and finds oxygen; without clean the digit stays and no row matches.
  if (clean && (second < 'A' || second > 'Z')) key[1] = ' ';
  return key;
}

// The row whose blank-padded symbol equals key, or nullptr.
const Chem_Element* Find_Row(const std::string& key) {
  // The returned pointer refers into Chem_Table, so it must not be kept across Free_Chem_Table.
  if (Chem_Table.empty()) Set_Chem_Table();
  for (const Chem_Element& row : Chem_Table)
    if (vdl::Padded(row.Symbol, 2) == key) return &row;
  return nullptr;
}

// The pointer to member selects the column, so one routine serves the lookups that differ only in
// field, default and cleaning.
void Look_Up(std::string_view symbol, bool clean, float Chem_Element::*field, float fallback, float& value) {
  value = fallback;
  if (const Chem_Element* row = Find_Row(Key_Of(symbol, clean))) value = row->*field;
}

}  // namespace

void Set_Chem_Table() {
  // Existing rows are reused and overwritten below, so changes a caller made to them are lost.
  Chem_Table.resize(Chem_Table_Rows);
  for (int32_t i = 0; i < Chem_Table_Rows; ++i) {
    const Chem_Row& r = Chem_Rows[i];
    Chem_Element& e = Chem_Table[i];
    e.Symbol = r.symbol;
    e.Element_Name = r.name;
    e.Atomic_Number = r.z;
    e.Atomic_Weight = r.weight;
    e.Covalent_Radius = r.covalent;
    e.Waals_Radius = r.waals;
    e.Atomic_Volume = r.volume;
    e.Oxidation_States = r.states;
    e.Ionic_Radii = r.radii;
    e.Fermi_Length = r.fermi;
    e.Incoherent_Cross = r.incoherent;
    e.Absorption_Cross = r.absorption;
  }
}

void Free_Chem_Table() { std::vector<Chem_Element>().swap(Chem_Table); }

void Get_Atomic_Mass(std::string_view symbol, float& mass) {
  Look_Up(symbol, false, &Chem_Element::Atomic_Weight, 0.0f, mass);
}

void Get_Atomic_Vol(std::string_view symbol, float& volume) {
  Look_Up(symbol, false, &Chem_Element::Atomic_Volume, 0.0f, volume);
}

void Get_Covalent_Radius(std::string_view symbol, float& radius) {
  Look_Up(symbol, true, &Chem_Element::Covalent_Radius, 1.4f, radius);
}

void Get_Fermi_Length(std::string_view symbol, float& length) {
  Look_Up(symbol, true, &Chem_Element::Fermi_Length, 0.0f, length);
}

void Get_Incoherent_Cross(std::string_view symbol, float& cross) {
  Look_Up(symbol, true, &Chem_Element::Incoherent_Cross, 0.0f, cross);
}

void Get_Absorption_Cross(std::string_view symbol, float& cross) {
  Look_Up(symbol, true, &Chem_Element::Absorption_Cross, 0.0f, cross);
}

void Get_Chem_Ionic_Radius(std::string_view symbol, int32_t state, float& radius) {
  radius = 0.0f;
  const Chem_Element* row = Find_Row(Key_Of(symbol, true));
  if (row == nullptr) return;
  // Slots of states and radii correspond by index, and the first match wins. Unused slots hold 0,
  // so a search for state 0 can stop at one of them.
  for (int j = 0; j < 5; ++j) {
    if (row->Oxidation_States[j] == state) {
      radius = row->Ionic_Radii[j];
      return;
    }
  }
}

void Get_Chem_Symbol(std::string_view label, std::string& symbol, int32_t* z, std::size_t symbol_length) {
  const std::size_t first = label.find_first_not_of(' ');
  // A blank or empty label has no first character; substr at npos would throw, so it is treated as
  // empty text.
  const std::string_view rest = first == std::string_view::npos ? std::string_view{} : label.substr(first);
  std::string two = vdl::Padded(rest, 2);
  if (std::string_view("1234567890+-.").find(two[1]) != std::string_view::npos) two[1] = ' ';
  two = strings::Upper_Copy(two);
  two.resize(2, ' ');
  const std::string low = strings::Lower_Copy(two.substr(1, 1));
  // A blank second character may be dropped by the copy, leaving low empty, and is put back here.
  two[1] = low.empty() ? ' ' : low[0];
  symbol = vdl::Fit(two, symbol_length);
  if (z == nullptr) return;
  // The key is made from the symbol already cut: with symbol_length 1, "Fe" is looked up as "F".
  if (const Chem_Element* row = Find_Row(Key_Of(symbol, false))) *z = row->Atomic_Number;
}

}  // namespace vdl::scattering_tables
