#include "vdl/symmetry/builder_modes.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "vdl/common/text.hpp"
#include "vdl/space_group_tables/generators.hpp"
#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/space_group_tables/state.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/closure.hpp"
#include "vdl/symmetry/generalized_hall.hpp"
#include "vdl/symmetry/generator_check.hpp"
#include "vdl/symmetry/hall_of_group.hpp"
#include "vdl/symmetry/hall_symbols.hpp"
#include "vdl/symmetry/hm_symbols.hpp"
#include "vdl/symmetry/internal.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace vdl::symmetry {

namespace sgt = vdl::space_group_tables;
using detail::Work;

namespace {

// What an interpreter or the closure hands over.
struct Reduced_Set {
  int32_t System = 0;
  int32_t Centro_Code = 1;
  int32_t Lattice_Number = 0;
  int32_t Num_Ops = 0;
  int32_t Num_Generators = 0;
  std::string Lattice_Symbol;
  Vec3R Centre{};
  std::vector<Rot3> Rotations = std::vector<Rot3>(Max_Work_Operators);
  std::vector<Vec3R> Translations = std::vector<Vec3R>(Max_Work_Operators);
};

// Number of generators of a standard group by its number.
int32_t Standard_Generators(int32_t number) {
  if (number <= 2) return 0;
  if (number <= 15) return 1;
  if (number <= 74) return 2;
  if (number <= 88) return 1;
  if (number <= 142) return 2;
  if (number <= 148) return 1;
  if (number <= 167) return 2;
  if (number <= 176) return 1;
  if (number <= 194) return 2;
  return 3;
}

const sgt::Space_Group_Setting& Row(int32_t row) {
  return sgt::Settings_Table[static_cast<std::size_t>(row - 1)];
}

Reduced_Set Hall_Set(std::string_view symbol) {
  Reduced_Set s;
  Interpret_Hall_Symbol(s.System, s.Centro_Code, s.Lattice_Number, s.Num_Ops, s.Rotations, s.Translations,
                        s.Lattice_Symbol, s.Centre, s.Num_Generators, symbol);
  return s;
}

// Among the rows of the group number of row, the first whose Hall symbol
// gives the group of the set (the origin choice the generators use); row
// itself when none does.
int32_t Row_Of_Same_Origin(int32_t row, const Reduced_Set& set) {
  const int32_t number = Row(row).Number;
  int32_t rows_of_number = 0;
  for (const auto& r : sgt::Settings_Table) rows_of_number += r.Number == number ? 1 : 0;
  if (rows_of_number < 2) return row;
  std::vector<Sym_Op> ops;
  for (int32_t k = 0; k < set.Num_Ops; ++k) ops.push_back(Sym_Op{set.Rotations[k], set.Translations[k]});
  const std::span<const Vec3R> centring(
      Current_Centring_Vectors.data() + 1,
      static_cast<std::size_t>(std::clamp(Current_Num_Centring - 1, 0, Max_Centring_Vectors - 1)));
  const int32_t found = Find_Settings_Row_Of_Group(ops, set.Centro_Code, set.Centre, centring, number);
  return found > 0 ? found : row;
}

void Identify_From_Row(Space_Group& g, int32_t row) {
  const auto& r = Row(row);
  g.Group_Number = r.Number;
  g.HM_Symbol = vdl::Fit(r.HM_Symbol, HM_Symbol_Length);
  g.Hall_Symbol = vdl::Fit(r.Hall_Symbol, Hall_Symbol_Length);
  g.Setting_Choice = vdl::Fit(r.Setting_Code, Class_Name_Length);
  for (int i = 0; i < 3; ++i) {
    g.Asym_Unit[i][0] = static_cast<float>(r.Asym_Box[i]) / 24.0f;
    g.Asym_Unit[i][1] = static_cast<float>(r.Asym_Box[3 + i]) / 24.0f;
  }
  Get_Laue_Name(r.Laue_Index, g.Laue_Class);
  Get_Point_Group_Name(r.PG_Index, g.Point_Group);
}

// Copies the set into the working list and fills the fields every mode
// takes from it.
void Take_Set(Space_Group& g, const Reduced_Set& s) {
  for (int32_t k = 0; k < s.Num_Ops && k < Max_Work_Operators; ++k)
    Work.Operators[static_cast<std::size_t>(k)] = Sym_Op{s.Rotations[k], s.Translations[k]};
  Work.Lattice_Symbol = s.Lattice_Symbol;
  Work.Inversion_Centre = s.Centre;
  if (s.System >= 1 && s.System <= 7)
    g.Crystal_System = std::string(Crystal_System_Names[static_cast<std::size_t>(s.System - 1)]);
  g.Lattice_Letter = vdl::Fit(Current_Lattice_Letter, 1);
  g.Lattice_Symbol = vdl::Fit(s.Lattice_Symbol, 2);
  g.Num_Centring_Vectors = std::clamp(Current_Num_Centring, 0, Max_Centring_Vectors);
  g.Centring_Vectors.assign(Current_Centring_Vectors.begin(),
                            Current_Centring_Vectors.begin() + g.Num_Centring_Vectors);
  if (s.Lattice_Number >= 1 && s.Lattice_Number <= 8)
    g.Centring_Text = std::string(Centring_Texts[static_cast<std::size_t>(s.Lattice_Number - 1)]);
  g.Centrosymmetry_Code = s.Centro_Code;
  if (s.Centro_Code >= 0 && s.Centro_Code <= 2)
    g.Centrosymmetry_Text = std::string(Centrosymmetry_Texts[static_cast<std::size_t>(s.Centro_Code)]);
  g.Inversion_Centre = s.Centre;
  g.Num_Reduced_Ops = s.Num_Ops;
  g.Num_Generators = std::max(s.Num_Generators, 0);
}

// Reads operator texts into a set for the closure; false on a reading error.
bool Read_Generators(std::span<const std::string> texts, Reduced_Set& s) {
  s.Num_Ops = std::min<int32_t>(static_cast<int32_t>(texts.size()), Max_Work_Operators);
  for (int32_t k = 0; k < s.Num_Ops; ++k) {
    Read_Op_String(texts[static_cast<std::size_t>(k)], 1, s.Rotations[k], &s.Translations[k], true);
    if (Err_Symmetry) return false;
  }
  return true;
}

void Close(Reduced_Set& s) {
  std::string letter;
  Close_Generators(s.System, s.Centro_Code, s.Lattice_Number, s.Num_Ops, s.Rotations, s.Translations,
                   s.Lattice_Symbol, s.Centre, s.Num_Generators, letter);
}

void Mode_GEN(Space_Group& g, std::optional<std::span<const std::string>> texts,
              std::optional<int32_t> count) {
  if (!texts || !count || *count < 0 || static_cast<std::size_t>(*count) > texts->size()) {
    Set_Err_Symmetry(" Generators should be provided in GEN calling Set_SpaceGroup");
    return;
  }
  const auto given = texts->first(static_cast<std::size_t>(*count));
  for (const auto& text : given) {
    bool ok = false;
    Check_Generator(text, ok);
    if (!ok) return;
  }
  const std::string generalized = Get_Generalized_Hall_Symbol(given, *count, Generalized_Hall_Length);
  Init_Err_Symmetry();
  Reduced_Set s;
  if (!Read_Generators(given, s)) return;
  Close(s);
  Take_Set(g, s);
  g.Generalized_Hall_Symbol = generalized;
  g.Setting_Type = std::string(Setting_Non_Conventional);
  if (Err_Symmetry) return;
  Complete_SpaceGroup(g, -1, -1);
  Identify_Generated_Group(g);
}

void Mode_HMS(Space_Group& g, int32_t row);

void Mode_HAL(Space_Group& g, int32_t row) {
  const Reduced_Set s = Hall_Set(Work.Symbol);
  // A symbol in neither column of the table that is no Hall symbol either
  // may be a Hermann-Mauguin symbol the table does not list, such as the
  // full symbol "P 4/m -3 2/m": read it as one when it reads. Its parts
  // must stand apart: a compact symbol ("P63/mmc") reads as another group.
  const bool spaced = Work.Symbol.size() > 1 && Work.Symbol[1] == ' ';
  if (Err_Symmetry && row < 1 && spaced) {
    Reduced_Set hm;
    Interpret_HM_Symbol(hm.System, hm.Centro_Code, hm.Lattice_Number, hm.Num_Ops, hm.Rotations,
                        hm.Translations, hm.Lattice_Symbol, Work.Symbol);
    if (!Err_Symmetry && Work.Symbol.find(':') == std::string::npos) {
      Mode_HMS(g, -1);
      return;
    }
    Hall_Set(Work.Symbol);  // the Hall reading's error and lattice stand
  }
  if (row >= 1)
    Identify_From_Row(g, row);
  else
    g.Hall_Symbol = vdl::Fit(Work.Symbol, Hall_Symbol_Length);
  Take_Set(g, s);
  g.Setting_Type = std::string(Setting_Hall);
  if (Err_Symmetry) return;
  Complete_SpaceGroup(g, row, -1);
}

void Mode_HMS(Space_Group& g, int32_t row) {
  Work.Inversion_Centre = {};
  const std::size_t colon = Work.Symbol.find(':');
  const bool with_colon = colon != std::string::npos;
  Reduced_Set s;
  if (with_colon && row >= 1) {
    Work.Symbol = vdl::Fit(Row(row).Hall_Symbol, HM_Symbol_Length);
    s = Hall_Set(Work.Symbol);
  } else {
    Interpret_HM_Symbol(s.System, s.Centro_Code, s.Lattice_Number, s.Num_Ops, s.Rotations, s.Translations,
                        s.Lattice_Symbol, Work.Symbol.substr(0, colon));
  }
  const int32_t hall_generators = s.Num_Generators;
  Take_Set(g, s);
  if (row >= 1) {
    Identify_From_Row(g, row);
  } else {
    g.HM_Symbol = vdl::Fit(Work.Argument, HM_Symbol_Length);  // the caller's text as given
  }
  if (with_colon && row >= 1) {
    g.Setting_Type = std::string(Setting_Hall);
    g.Num_Generators = std::max(hall_generators, 0);
  } else {
    g.Setting_Type = std::string(Setting_IT);
    g.Num_Generators = row >= 1 ? Standard_Generators(g.Group_Number) : 0;
  }
  if (Err_Symmetry) return;
  Complete_SpaceGroup(g, row, -1);
}

void Mode_ITC(Space_Group& g, int32_t row) {
  std::string text;
  sgt::Get_IT_Generators(Work.Symbol, text, 130);
  if (sgt::Err_Symmetry_Tables) {
    Set_Err_Symmetry(" Problems in SpaceGroup: " + std::string(vdl::Used(Work.Symbol)) +
                     " => the HM symbol or the number is incorrect ");
    return;
  }
  Work.IT_Generators = text;
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t k; (k = text.find(';', start)) != std::string::npos; start = k + 1)
    pieces.push_back(text.substr(start, k - start));
  pieces.push_back(text.substr(start));
  for (auto& p : pieces) {
    const std::size_t lead = p.find_first_not_of(' ');
    p = lead == std::string::npos ? std::string() : vdl::Fit(p.substr(lead), 20);
  }
  Reduced_Set s;
  if (!Read_Generators(pieces, s)) return;
  Close(s);
  if (Err_Symmetry) {
    Take_Set(g, s);
    return;
  }
  // A number names the first row of its group; where the group has two
  // origin choices the row is the one of the origin the generators use.
  if (row >= 1) row = Row_Of_Same_Origin(row, s);
  if (row >= 1) {
    Identify_From_Row(g, row);
    g.Setting_Type = std::string(Setting_IT_Generators);
  } else {
    g.HM_Symbol = vdl::Fit(Work.Argument, HM_Symbol_Length);  // the caller's text as given
  }
  Take_Set(g, s);
  Complete_SpaceGroup(g, row, -1);
}

}  // namespace

void Build_Symbol_Mode(Space_Group& g, int32_t row, std::optional<std::span<const std::string>> texts,
                       std::optional<int32_t> count) {
  if (row > static_cast<int32_t>(sgt::Settings_Table.size())) row = -1;
  if (Work.Mode == "GEN")
    Mode_GEN(g, texts, count);
  else if (Work.Mode == "HAL")
    Mode_HAL(g, row);
  else if (Work.Mode == "HMS")
    Mode_HMS(g, row);
  else if (Work.Mode == "ITC")
    Mode_ITC(g, row);
  else
    Set_Err_Symmetry(" Problems in SpaceGroup");
}

void Identify_Generated_Group(Space_Group& g) {
  if (Err_Symmetry || !vdl::Used(g.HM_Symbol).empty()) return;
  Find_Hall_Symbol(g);
  if (Err_Symmetry || g.Group_Number < 1 || g.HM_Symbol == "Unknown") return;
  // Identified: the completion runs again for the special positions and the
  // case of the symbol, with the classes of the table kept.
  g.Centrosymmetry_Text = std::string(
      Centrosymmetry_Texts[static_cast<std::size_t>(std::clamp(g.Centrosymmetry_Code, 0, 2))]);
  Complete_SpaceGroup(g, 1, -1);
}

}  // namespace vdl::symmetry
