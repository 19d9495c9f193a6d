/*
 * Writes a space group, its special Wyckoff positions or a single symmetry operator as text
 * records to an output unit. Write_SpaceGroup prints the general data and then either the reduced
 * operators in two columns or all operators with their symbols; in the second case it also hands
 * the Wyckoff positions to Write_Wyckoff on the same unit. Two-column blocks are collected in a
 * Listing_Area first and written line by line afterwards. Write_Sym_Op_Line stands apart: it
 * depends on the module's error state and on Current_Hexagonal_Axes.
 */
#include "vdl/symmetry/listings.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/numerics/sorting.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/symmetry/element_symbols.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace vdl::symmetry {

namespace {

// Unit used when the caller names none.
constexpr int Standard_Output = 6;
constexpr std::size_t Half = 50;
// Must stay twice Half, since Place fills a line as two halves at fixed positions.
constexpr std::size_t Line_Length = 100;
constexpr std::size_t Max_Lines = 192;
constexpr std::string_view Site_Letters = "abcdefghijklmnopqrstuvwxyz";

void Line(int unit, std::string_view text) { records::Write_Record(unit, text); }

void Label(int unit, std::string_view label, std::string_view text) {
  records::Write_Formatted(unit, "(a,a)", {label, vdl::Used(text)});
}

void Label_Count(int unit, std::string_view label, int32_t n) {
  records::Write_Formatted(unit, "(a,i3)", {label, n});
}

}  // namespace

// Lines start as 100 blanks because Place replaces characters by position, which needs that length
// to exist. A count of 0 is raised to 1.
Listing_Area::Listing_Area(std::size_t line_count)
    : lines(line_count < 1 ? 1 : line_count, std::string(Line_Length, ' ')) {}

std::string Listing_Vector_Entry(std::string_view label, int32_t k, const Vec3R& v) {
  const auto e = records::Write_Formatted(
      "(a,i2,a,a)", {label, k, "): ", vdl::Fit(vdl::strings::Vector_To_Fractions(v), 40)});
  return e.empty() ? std::string() : e[0];
}

// An even value of placed selects the left half and an odd one the right, and the line advances
// once both are filled: the third entry, with placed at 2, starts the second line. Nothing goes on
// the final line, so 192 lines take 382 entries before the answer is false.
bool Listing_Area::Place(std::string_view entry) {
  if (current + 1 >= lines.size()) return false;
  lines[current].replace(placed % 2 == 0 ? 0 : Half, Half, vdl::Padded(entry, Half));
  ++placed;
  if (placed % 2 == 0) ++current;
  return true;
}

void Write_SpaceGroup(const Space_Group& g, std::optional<int> unit_arg, std::optional<bool> full) {
  const int u = unit_arg.value_or(Standard_Output);
  // The presence of the argument selects the long listing; its value is not read, so passing false
  // selects it too.
  const bool longer = full.has_value();
  Line(u, "");
  Line(u, "");
  Line(u, "        Information on Space Group: ");
  Line(u, "        --------------------------- ");
  Line(u, "");
  Label_Count(u, " =>   Number of Space group: ", g.Group_Number);
  Label(u, " =>  Hermann-Mauguin Symbol: ", g.HM_Symbol);
  Label(u, " =>             Hall Symbol: ", g.Hall_Symbol);
  // This line and the setting choice are optional: a text of at most one used character is not
  // printed.
  if (vdl::Used(g.Generalized_Hall_Symbol).size() > 1)
    Label(u, " => Generalized Hall Symbol: ", g.Generalized_Hall_Symbol);
  if (vdl::Used(g.Setting_Choice).size() > 1) Label(u, " =>    Table Setting Choice: ", g.Setting_Choice);
  Label(u, " =>            Setting Type: ", g.Setting_Type);
  Label(u, " =>          Crystal System: ", g.Crystal_System);
  Label(u, " =>              Laue Class: ", g.Laue_Class);
  Label(u, " =>             Point Group: ", g.Point_Group);
  Label(u, " =>         Bravais Lattice: ", g.Lattice_Letter);
  Label(u, " =>          Lattice Symbol: ", g.Lattice_Symbol);
  Label_Count(u, " =>  Reduced Number of S.O.: ", g.Num_Reduced_Ops);
  Label_Count(u, " =>    General multiplicity: ", g.General_Multiplicity);
  Label(u, " =>          Centrosymmetry: ", g.Centrosymmetry_Text);
  Label_Count(u, " =>  Generators (exc. -1&L): ", g.Num_Generators);
  const char* axes[3] = {" <= x <= ", " <= y <= ", " <= z <= "};
  // The label appears on the x row alone; the y and z rows carry blanks of the same width so that
  // the ranges line up.
  for (int i = 0; i < 3; ++i)
    records::Write_Formatted(u, "(a,f6.3,a,f6.3)",
                             {i == 0 ? " =>         Asymmetric unit: " : "                             ",
                              g.Asym_Unit[i][0], axes[i], g.Asym_Unit[i][1]});
  // Code 0 means an inversion centre away from the origin. With the other codes there is either no
  // inversion or its centre is the origin, and nothing needs reporting.
  if (g.Centrosymmetry_Code == 0)
    Label(u, " =>               Centre at: ",
          vdl::Fit(vdl::strings::Vector_To_Fractions_Short(g.Inversion_Centre), 100));

  const auto ncent = std::min<std::size_t>(static_cast<std::size_t>(std::max(g.Num_Centring_Vectors, 0)),
                                           g.Centring_Vectors.size());
  if (vdl::Used(g.Lattice_Letter) == "Z" || longer) {
    if (vdl::Used(g.Lattice_Letter) == "Z")
      Label_Count(u, " => Non-conventional Centring vectors:", g.Num_Centring_Vectors);
    else
      Label_Count(u, " => Centring vectors:", g.Num_Centring_Vectors - 1);
    Listing_Area area(Max_Lines);
    // Index 0 is the null vector and is not listed, so an F lattice with 4 vectors gives entries 1
    // to 3.
    for (std::size_t i = 1; i < ncent; ++i)
      if (!area.Place(Listing_Vector_Entry(" => Latt(", static_cast<int32_t>(i), g.Centring_Vectors[i])))
        break;
    for (std::size_t k = 0; k < area.Used(); ++k) Line(u, area.lines[k]);
  }

  if (!longer) {
    Line(u, "");
    Line(u, " => List of S.O. without inversion and lattice centring translations");
    Listing_Area area(Max_Lines);
    // The short listing relies on the reduced operators standing first in Operator_Texts. A
    // negative count lists nothing, and a count beyond the array is cut to its size.
    const auto nred = std::min<std::size_t>(static_cast<std::size_t>(std::max(g.Num_Reduced_Ops, 0)),
                                            g.Operator_Texts.size());
    for (std::size_t i = 0; i < nred; ++i) {
      const auto entry = records::Write_Formatted(
          "(a,i3,a,a)", {" => SYMM(", static_cast<int32_t>(i + 1), "): ", vdl::Used(g.Operator_Texts[i])});
      area.Place(entry.empty() ? std::string() : entry[0]);
      if (area.Used() == Max_Lines) {
        std::string& last = area.lines[Max_Lines - 1];
        last = std::string(vdl::Used(last)) + "   <= Maximum number of lines exhausted!";
        break;
      }
    }
    for (std::size_t k = 0; k < area.Used(); ++k) Line(u, vdl::Used(area.lines[k]));
    return;
  }

  Line(u, "");
  Line(u, " => List of all Symmetry Operators and Symmetry Symbols");
  Line(u, "");
  const auto gm = std::min<std::size_t>(static_cast<std::size_t>(std::max(g.General_Multiplicity, 0)),
                                        g.Operator_Texts.size());
  for (std::size_t i = 0; i < gm; ++i) {
    // The operator is read back from its printed text, so the symbol on a line belongs to the
    // operator shown there. Both parts start from zero for each operator.
    Rot3 r{};
    Vec3R t{};
    Read_Op_String(g.Operator_Texts[i], 1, r, &t);
    std::string symbol = Get_Symmetry_Symbol_RT(r, t, 100);
    records::Write_Formatted(u, "(a,i3,a,a,t50,a)",
                             {" => SYMM(", static_cast<int32_t>(i + 1), "): ", vdl::Used(g.Operator_Texts[i]),
                              "Symbol: " + std::string(vdl::Used(symbol))});
  }
  // The sort argument is not passed, so the positions come in their stored order, last one first.
  if (g.Wyckoff_Positions.Num_Positions != 0) Write_Wyckoff(g.Wyckoff_Positions, g.HM_Symbol, u);
}

void Write_Wyckoff(const Wyckoff_Info& w, std::string_view symbol, std::optional<int> unit_arg,
                   std::optional<bool> sort) {
  const int u = unit_arg.value_or(Standard_Output);
  const int32_t n = std::clamp(w.Num_Positions, 0, Max_Wyckoff_Positions);
  if (n == 0) return;
  std::vector<int32_t> order(static_cast<std::size_t>(n));
  // Holds position numbers counted from 1, used as they stand when no sorting is asked for; hence
  // the -1 where an entry serves as an index.
  for (int32_t j = 0; j < n; ++j) order[static_cast<std::size_t>(j)] = j + 1;
  if (sort.value_or(false)) {
    std::vector<int32_t> counts(static_cast<std::size_t>(n));
    // The sort key is Orbit_Count, not the Multiplicity printed in the first column.
    for (int32_t j = 0; j < n; ++j)
      counts[static_cast<std::size_t>(j)] = w.Positions[static_cast<std::size_t>(j)].Orbit_Count;
    vdl::numerics::SORT_I(counts, n, order);
  }
  Line(u, "");
  Label(u, " => Special Wyckoff Positions for ", symbol);
  Line(u, " ");
  Line(u, "    Multp     Site        Representative Coordinates (centring translations excluded)");
  // Runs from the last place to the first. The site letter follows the place j and not the stored
  // number, so after sorting the position in third place is printed as c. Site_Letters has 26
  // letters, which limits how many places can be labelled.
  for (int32_t j = n; j >= 1; --j) {
    const Wyckoff_Position& p =
        w.Positions[static_cast<std::size_t>(order[static_cast<std::size_t>(j - 1)] - 1)];
    const auto mult = records::Write_Formatted("(i3)", {p.Multiplicity});
    std::string mult_field = vdl::Padded(mult.empty() ? "" : mult[0], 3);
    std::string site_field = vdl::Padded(Site_Letters.substr(static_cast<std::size_t>(j - 1), 1), 12);
    const int32_t m = std::clamp(p.Orbit_Count, 0, Max_Orbit_Texts);
    // A row holds three texts and (m + 2) / 3 rounds up: 4 texts take 2 rows, numbers 1 to 3 and 4
    // to 6. The last row can reach past the end of Orbit_Texts, which is why text checks k and
    // returns blanks there.
    for (int32_t r = 1; r <= (m + 2) / 3; ++r) {
      auto text = [&](int32_t k) {
        return k <= Max_Orbit_Texts
                   ? vdl::Padded(p.Orbit_Texts[static_cast<std::size_t>(k - 1)], Wyckoff_Text_Length)
                   : std::string(Wyckoff_Text_Length, ' ');
      };
      records::Write_Formatted(
          u, "(a,a,t15,a,t30,a,t50,a,t70,a)",
          {"    ", mult_field, site_field, text(3 * r - 2), text(3 * r - 1), text(3 * r)});
      // Multiplicity and letter belong to the first row of a position; blanks of the same width
      // stand in for them on the rows that follow.
      mult_field.assign(3, ' ');
      site_field.assign(12, ' ');
    }
    Line(u, " ");
  }
}

void Write_Sym_Op_Line(int unit, int32_t number, const Rot3& rotation, const Vec3R& translation, float phase,
                       bool magnetic) {
  // Without this, an error left by an earlier call would pass below for a failure of
  // Find_Rotation_Number and suppress the line.
  Init_Err_Symmetry();
  const bool hex = Current_Hexagonal_Axes;
  int32_t model = 0;
  Find_Rotation_Number(rotation, hex ? 25 : 1, hex ? 36 : 24, model);
  if (Err_Symmetry) return;
  const int32_t i = std::abs(model);
  // Turns the signed model number into a table row counted from 1, with negative numbers in the
  // second half. On hexagonal axes 25 gives 1, 36 gives 12, -25 gives 13 and -36 gives 24;
  // otherwise 5 stays 5 and -5 gives 29, up to 48 for -24.
  const int32_t t = hex ? (model > 0 ? i - 24 : i - 12) : (model > 0 ? i : i + 24);
  // The symbol, code and moment tables count from 0, whereas Get_Braced_Op_Text is given the row t
  // counted from 1.
  const auto k = static_cast<std::size_t>(t - 1);
  const std::string op_text = Get_Op_Text(rotation, translation, 35);
  std::string braced(40, ' ');
  Get_Braced_Op_Text(t, translation, braced);
  braced = vdl::Fit(braced, 40);
  const std::string element = hex ? Element_Symbols_Hex[k] : Element_Symbols_Cubic[k];
  const std::string code = hex ? Element_Codes_Hex[k] : Element_Codes_Cubic[k];
  records::Write_Formatted(unit, "(i4,8a)",
                           {number, " :: ", vdl::Used(element), " :: ", vdl::Used(code),
                            " :: ", vdl::Used(op_text), " :: ", vdl::Used(braced)});
  // The phase appears on the second line alone, so it has no effect when magnetic is false.
  if (!magnetic) return;
  const std::string moment = hex ? vdl::Padded(Moment_Texts_Hex[k], 19)
                                 : vdl::Padded(Moment_Texts_Cubic[k], 13);
  records::Write_Formatted(unit, "(a,i2,a,a,a,f12.4)", {"      (", number, "): ", moment, " MPhas: ", phase});
}

}  // namespace vdl::symmetry
