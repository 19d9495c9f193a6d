/*
 * Writes the description of a Shubnikov group to one unit, from its primed symbol to its
 * operators. The fields come from the group of the unprimed symbol, so the setter must have filled
 * it first. Centring vectors are collected in a Listing_Area before they are written, whereas the
 * other lines go out directly. The signs in Time_Inv are not part of the listing.
 */
#include "vdl/magnetic/shubnikov_listing.hpp"

#include <algorithm>
#include <string>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/symmetry/element_symbols.hpp"
#include "vdl/symmetry/listings.hpp"

namespace vdl::magnetic {

namespace {

constexpr int Standard_Output = 6;
// 24 lines of two entries and the line after them.
constexpr std::size_t Area_Lines = 25;
// Counts the listed vectors without entry 0, hence the + 1 where the loop bound is formed.
constexpr std::size_t Max_Centring_Entries = 48;

// Padding keeps the width of a field fixed, so a short or empty text leaves trailing blanks in the
// record.
void Label(int unit, std::string_view label, std::string_view text, std::size_t width) {
  records::Write_Formatted(unit, "(a,a)", {label, vdl::Padded(text, width)});
}

void Label_Count(int unit, std::string_view label, int32_t n) {
  records::Write_Formatted(unit, "(a,i3)", {label, n});
}

std::string Short_Fractions(const Vec3R& v, std::size_t width) {
  return vdl::Fit(vdl::strings::Vector_To_Fractions_Short(v), width);
}

}  // namespace

void Write_Shubnikov_Group(const Shubnikov_Group& shubnikov, std::optional<int> unit_arg) {
  const int u = unit_arg.value_or(Standard_Output);
  const vdl::symmetry::Space_Group& g = shubnikov.Group;
  records::Write_Record(u, "");
  records::Write_Record(u, "");
  records::Write_Record(u, "        Information on Space Group: ");
  records::Write_Record(u, "        --------------------------- ");
  records::Write_Record(u, "");
  Label(u, " =>       Shubnikov Symbol: ", shubnikov.Symbol, Shubnikov_Symbol_Length);
  Label_Count(u, " =>  Number of Space group: ", g.Group_Number);
  Label(u, " => Hermann-Mauguin Symbol: ", g.HM_Symbol, 20);
  Label(u, " =>            Hall Symbol: ", g.Hall_Symbol, 16);
  Label(u, " =>   Table Setting Choice: ", g.Setting_Choice, 5);
  Label(u, " =>           Setting Type: ", g.Setting_Type, 90);
  Label(u, " =>         Crystal System: ", g.Crystal_System, 12);
  Label(u, " =>             Laue Class: ", g.Laue_Class, 5);
  Label(u, " =>            Point Group: ", g.Point_Group, 5);
  Label(u, " =>        Bravais Lattice: ", g.Lattice_Letter, 1);
  Label(u, " =>         Lattice Symbol: ", g.Lattice_Symbol, 2);
  Label_Count(u, " => Reduced Number of S.O.: ", g.Num_Reduced_Ops);
  Label_Count(u, " =>   General multiplicity: ", g.General_Multiplicity);
  Label(u, " =>         Centrosymmetry: ", g.Centrosymmetry_Text, 80);
  Label_Count(u, " => Generators (exc. -1&L): ", g.Num_Generators);
  const char* axes[3] = {" <= x <= ", " <= y <= ", " <= z <= "};
  // The 28 blanks are as long as the label of the first row and keep the y and z limits under the
  // x limits.
  for (int i = 0; i < 3; ++i)
    records::Write_Formatted(u, "(a,f6.3,a,f6.3)",
                             {i == 0 ? " =>        Asymmetric unit: " : std::string(28, ' '),
                              g.Asym_Unit[i][0], axes[i], g.Asym_Unit[i][1]});
  // The centre is printed for code 0 alone; other codes leave the line out.
  if (g.Centrosymmetry_Code == 0)
    records::Write_Formatted(
        u, "(a,a)", {" =>              Centre at: ", vdl::Used(Short_Fractions(g.Inversion_Centre, 100))});

  // Outside the Z lattice the printed count leaves out entry 0, which the list below skips: a
  // stored count of 4 prints 3, followed by Latt( 1) to Latt( 3).
  const bool z = vdl::Used(g.Lattice_Letter) == "Z";
  if (z)
    Label_Count(u, " => Non-conventional Centring vectors:", g.Num_Centring_Vectors);
  else
    Label_Count(u, " => Centring vectors:", g.Num_Centring_Vectors - 1);
  vdl::symmetry::Listing_Area area(Area_Lines);
  // The smallest of the count, the stored vectors and 49 bounds the index. A negative count is
  // raised to 0 before the cast, which would otherwise make it huge.
  const std::size_t ncent = std::min<std::size_t>(
      {static_cast<std::size_t>(std::max(g.Num_Centring_Vectors, 0)), g.Centring_Vectors.size(),
       Max_Centring_Entries + 1});
  for (std::size_t i = 1; i < ncent; ++i) {
    // Without a unit the formatted records are returned, and the first one becomes the entry of
    // the area.
    const auto entry = records::Write_Formatted(
        "(a,i2,a,a)",
        {" => Latt(", static_cast<int32_t>(i), "): ", vdl::Used(Short_Fractions(g.Centring_Vectors[i], 40))});
    area.Place(entry.empty() ? std::string() : entry[0]);
  }
  // Unfilled lines of the area are not written.
  for (std::size_t k = 0; k < area.Used(); ++k) records::Write_Record(u, area.lines[k]);

  records::Write_Record(u, "");
  records::Write_Record(u, " => List of all Symmetry Operators and Symmetry Symbols");
  records::Write_Record(u, "");
  const std::size_t m = std::min<std::size_t>(static_cast<std::size_t>(std::max(g.General_Multiplicity, 0)),
                                              g.Operator_Texts.size());
  // Numbers are printed from 1, matching index i of Time_Inv at number i + 1; t50 starts the
  // symbols in one column whatever the length of the operator text.
  for (std::size_t i = 0; i < m; ++i) {
    const std::string symbol = vdl::symmetry::Get_Symmetry_Symbol_Str(g.Operator_Texts[i], 100);
    records::Write_Formatted(u, "(a,i3,2a,t50,2a)",
                             {" => SYMM(", static_cast<int32_t>(i + 1), "): ", vdl::Used(g.Operator_Texts[i]),
                              "Symbol: ", vdl::Used(symbol)});
  }
}

}  // namespace vdl::magnetic
