/*
 * Prints a magnetic group record as labelled text lines on a numbered unit. It writes the
 * identification and lattice data first, then the centring and anti-centring vectors, then one
 * line per operator. Nothing in the record is changed or corrected: counts are printed as they
 * stand, while the loops are limited to the entries the lists really hold. The small helpers shape
 * the operator texts, which are made afresh from the numeric matrices.
 */
#include "vdl/magnetic/magnetic_listing.hpp"

#include <algorithm>
#include <string>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/symmetry/element_symbols.hpp"
#include "vdl/symmetry/listings.hpp"
#include "vdl/symmetry/op_texts.hpp"

namespace vdl::symmetry {

namespace {

constexpr int Standard_Output = 6;
// 24 full lines (48 entries) and the line after them.
constexpr std::size_t Area_Lines = 25;
// Limit for the position and moment texts of one operator.
constexpr std::size_t Text_Length = 25;

void Label(int unit, std::string_view label, std::string_view text) {
  records::Write_Formatted(unit, "(a,a)", {label, text});
}

// A width of 4 is used for the Shubnikov number, which can reach 1651; other counts take three
// places.
void Label_Count(int unit, std::string_view label, int32_t n, int width = 3) {
  records::Write_Formatted(unit, width == 4 ? "(a,i4)" : "(a,i3)", {label, n});
}

// A component left empty becomes "0"; blanks go.
std::string Complete(std::string text) {
  text = vdl::Fit(text, Text_Length);
  // The two ends are filled before the middle, so a single search for ",," is enough for three
  // components: ",,z" becomes "0,,z" and then "0,0,z", and "x,," becomes "x,,0" and then "x,0,0".
  if (!text.empty() && text[0] == ',') text = "0" + text;
  if (!text.empty() && text.back() == ',') text += "0";
  const std::size_t pair = text.find(",,");
  if (pair != std::string::npos) text.insert(pair + 1, "0");
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return vdl::Fit(text, Text_Length);
}

// Left adjusted, with a prime after its first word.
std::string Primed(const std::string& symbol) {
  // The prime belongs to the element, not to its location: "2 x,0,0" becomes "2' x,0,0". A symbol
  // of one word, such as "m", gets the prime at its end.
  const std::size_t first = symbol.find_first_not_of(' ');
  std::string s = first == std::string::npos ? std::string() : symbol.substr(first);
  const std::size_t k = s.find(' ');
  if (k == std::string::npos) return vdl::Fit(s + "'", 100);
  return vdl::Fit(s.substr(0, k) + "' " + s.substr(k + 1), 100);
}

}  // namespace

void Write_Magnetic_Space_Group(const vdl::magnetic::Magnetic_Space_Group_Type& g,
                                std::optional<int> unit_arg, std::optional<bool> full) {
  const int u = unit_arg.value_or(Standard_Output);
  records::Write_Record(u, "");
  records::Write_Record(u, "");
  records::Write_Record(u, "        Information on Magnetic Space Group: ");
  records::Write_Record(u, "        ------------------------------------ ");
  records::Write_Record(u, "");
  Label_Count(u, " =>              Shubnikov Number: ", g.Shubnikov_Number, 4);
  Label(u, " =>                    BNS Number: ", vdl::Used(g.BNS_Number));
  Label(u, " =>                     OG Number: ", vdl::Used(g.OG_Number));
  Label(u, " =>                    BNS Symbol: ", vdl::Used(g.BNS_Symbol));
  Label(u, " =>                     OG Symbol: ", vdl::Used(g.OG_Symbol));
  Label_Count(u, " =>        Type of Magnetic group: ", g.Magnetic_Type);
  Label_Count(u, " =>           Parent group number: ", g.Parent_Number);
  Label(u, " =>           Parent group Symbol: ", vdl::Used(g.Parent_Symbol));
  Label(u, " =>    Transformation from parent: ", vdl::Used(g.Transform_From_Parent));
  Label(u, " =>    Transformation to standard: ", vdl::Used(g.Transform_To_Standard));
  Label(u, " =>  Transformation from standard: ", vdl::Used(g.Transform_From_Standard));
  Label(u, " =>                Crystal system: ", vdl::Padded(g.Crystal_System, 12));
  Label(u, " =>                  Lattice type: ", vdl::Padded(g.Lattice_Type, 3));
  Label(u, " =>           Lattice type Symbol: ", vdl::Padded(g.Lattice_Symbol, 4));
  // Num_Centring includes the zero vector, which is not reported; the lower limit keeps an unset
  // count of 0 from printing as -1.
  Label_Count(u, " =>    Number of centring vectors: ", std::max(g.Num_Centring - 1, 0));
  Label_Count(u, " =>   Number of anti-translations: ", g.Num_Anti_Centring);
  Label_Count(u, " => Number of reduced set of S.O.: ", g.Num_Reduced_Ops);
  Label_Count(u, " =>         General Multiplicitiy: ", g.Multip);
  Label_Count(u, " =>                       Centred: ", g.Centred);
  if (g.Centred == 1)
    Label(u, " =>                     Centre at: ",
          vdl::Used(vdl::Fit(vdl::strings::Vector_To_Fractions_Short(g.Centre_Coords), 100)));
  Label(u, " =>                Centrosymmetry: ", vdl::Padded(g.Centrosymmetry, 80));
  Label_Count(u, " =>        Generators (exc. -1&L): ", g.Num_Generators);

  // The number of vectors that can be read, whatever Num_Centring says; the same is done for the
  // anti-translations below.
  const auto ncent = static_cast<int32_t>(std::min<std::size_t>(
      static_cast<std::size_t>(std::max(g.Num_Centring, 0)), g.Centring_Vectors.size()));
  if (g.Num_Centring >= 2) {
    Label_Count(u, " => Centring vectors:", g.Num_Centring - 1);
    Listing_Area area(Area_Lines);
    // Entry 0 is the zero vector and is passed over. The loop ends early when the listing area can
    // take no more.
    for (int32_t i = 1; i < ncent; ++i)
      if (!area.Place(Listing_Vector_Entry(" => Latt(", i, g.Centring_Vectors[static_cast<std::size_t>(i)])))
        break;
    for (std::size_t k = 0; k < area.Used(); ++k) records::Write_Record(u, area.lines[k]);
  }
  const auto nanti = static_cast<int32_t>(std::min<std::size_t>(
      static_cast<std::size_t>(std::max(g.Num_Anti_Centring, 0)), g.Anti_Centring_Vectors.size()));
  if (g.Num_Anti_Centring >= 1) {
    records::Write_Record(u, "");
    Label_Count(u, " => Anti-Centring vectors:", g.Num_Anti_Centring);
    Listing_Area area(Area_Lines);
    // The anti-translations have no leading zero entry, so all are listed and number k is found at
    // k - 1.
    for (int32_t k = 1; k <= nanti; ++k)
      if (!area.Place(Listing_Vector_Entry(" => aLatt(", k,
                                           g.Anti_Centring_Vectors[static_cast<std::size_t>(k - 1)])))
        break;
    for (std::size_t k = 0; k < area.Used(); ++k) records::Write_Record(u, area.lines[k]);
  }

  const int32_t n = full.value_or(false) ? g.Multip : g.Num_Reduced_Ops;
  records::Write_Record(u, "");
  // The heading follows the counts, not the argument: a group whose reduced set is already the
  // whole list gets the first heading even without full.
  if (n == g.Multip) {
    records::Write_Record(u, " => List of all Symmetry Operators and Symmetry Symbols");
    records::Write_Record(u, "");
  } else {
    records::Write_Record(u, " => Reduced set (no centring) of Symmetry Operators and Symmetry Symbols");
  }
  // The smallest of the count and the three list sizes, so that every index below is valid in each
  // list.
  const auto count = static_cast<int32_t>(std::min(
      {static_cast<std::size_t>(std::max(n, 0)), g.Sym_Op_Texts.size(), g.Sym_Ops.size(), g.Mag_Ops.size()}));
  for (int32_t i = 0; i < count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const Sym_Op& op = g.Sym_Ops[k];
    const vdl::magnetic::Mag_Sym_Op& mop = g.Mag_Ops[k];
    Rot3 r{};
    Vec3R t{};
    // The symbol is derived from the operator's text, whereas the printed position comes from its
    // numeric form, so the two have to describe the same operation.
    Read_Op_String(g.Sym_Op_Texts[k], 1, r, &t);
    std::string symbol = Get_Symmetry_Symbol_RT(r, t, 100);
    if (mop.Time_Inversion < 0.0f) symbol = Primed(symbol);

    const std::string position = Complete(Get_Op_Text(op.Rotation, op.Translation, Text_Length));
    // A moment is not shifted by the translation, hence the zero vector.
    std::string moment = Get_Op_Text(mop.Rotation, Vec3R{}, Text_Length);
    for (char& c : moment) c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
    moment = Complete(moment);

    // A moment is an axial vector, so without time inversion its matrix is the determinant times
    // the rotation. For a mirror diag(1,1,-1) the determinant is -1: a moment matrix diag(-1,-1,1)
    // is marked +1, and diag(1,1,-1) is marked -1.
    const int32_t d = vdl::math3d::Determinant_I3(op.Rotation);
    bool same = true;
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) same = same && int64_t{d} * op.Rotation[a][b] == mop.Rotation[a][b];
    std::string mxyz;
    // Each letter grows to two characters, so a new string is built: "-u,v,w" becomes "-mx,my,mz".
    for (char c : moment) mxyz += c == 'u' ? "mx" : c == 'v' ? "my" : c == 'w' ? "mz" : std::string(1, c);
    mxyz = vdl::Fit(mxyz, Text_Length);
    const std::string line = vdl::Fit(position + " " + mxyz + " " + (same ? "+1" : "-1"), 80);
    // The t60 edit starts the symbol at column 60 of the line.
    records::Write_Formatted(u, "(a,i3,a,a,t60,a)",
                             {" => SYMM(", i + 1, "): ", line, "Symbol: " + std::string(vdl::Used(symbol))});
  }
}

}  // namespace vdl::symmetry
