#include "magnetic/magnetic_db_listing.hpp"

#include <string>
#include <vector>

#include "common/text.hpp"
#include "magnetic/magnetic_database.hpp"
#include "records/records.hpp"
#include "symmetry/element_symbols.hpp"
#include "symmetry/op_texts.hpp"
#include "symmetry/operators.hpp"

namespace vdl::magnetic {

namespace {

using records::Item;
using symmetry::Vec3R;

Vec3R Fraction(const Int_Vec3& num, int32_t den) {
  const float d = den == 0 ? 1.0f : static_cast<float>(den);
  return {static_cast<float>(num[0]) / d, static_cast<float>(num[1]) / d, static_cast<float>(num[2]) / d};
}

std::string Trimmed(const std::string& s) { return std::string(vdl::Used(s)); }

// The texts of one description, in listing order.
struct Description_Texts {
  std::vector<std::string> ops, vectors;
  std::vector<std::vector<std::string>> positions;  // [site][position]
};

Description_Texts Texts_Of(const Magnetic_Group_Entry& e, bool og) {
  Description_Texts t;
  const auto& rot = og ? e.OG_Op_Rot : e.BNS_Op_Rot;
  const auto& tn = og ? e.OG_Op_Trans_Num : e.BNS_Op_Trans_Num;
  const auto& td = og ? e.OG_Op_Trans_Den : e.BNS_Op_Trans_Den;
  const auto& ti = og ? e.OG_Op_Time_Inv : e.BNS_Op_Time_Inv;
  for (std::size_t o = 0; o < static_cast<std::size_t>(e.Op_Count) && o < rot.size(); ++o)
    t.ops.push_back(symmetry::Get_Seitz_Symbol(rot[o], ti[o], Fraction(tn[o], td[o]), 30));
  const int32_t nl = og ? e.OG_Latt_Count : e.BNS_Latt_Count;
  const auto& ln = og ? e.OG_Latt_Num : e.BNS_Latt_Num;
  const auto& ld = og ? e.OG_Latt_Den : e.BNS_Latt_Den;
  for (std::size_t v = 0; v < static_cast<std::size_t>(nl) && v < ln.size(); ++v)
    t.vectors.push_back(symmetry::Get_Translation_Text(Fraction(ln[v], ld[v]), 30));
  const auto& wn = og ? e.OG_Wyck_Trans_Num : e.BNS_Wyck_Trans_Num;
  const auto& wd = og ? e.OG_Wyck_Trans_Den : e.BNS_Wyck_Trans_Den;
  const auto& xyz = og ? e.OG_Wyck_XYZ_Mat : e.BNS_Wyck_XYZ_Mat;
  const auto& mom = og ? e.OG_Wyck_Mom_Mat : e.BNS_Wyck_Mom_Mat;
  for (std::size_t s = 0; s < static_cast<std::size_t>(e.Wyck_Count) && s < xyz.size(); ++s) {
    t.positions.emplace_back();
    for (std::size_t p = 0; p < static_cast<std::size_t>(e.Wyck_Pos_Count[s]) && p < xyz[s].size(); ++p)
      t.positions.back().push_back(
          symmetry::Get_MagOp_Text(xyz[s][p], mom[s][p], Fraction(wn[s][p], wd[s][p]), false, nullptr, 35));
  }
  return t;
}

// The group, or nullptr with the error set.
const Magnetic_Group_Entry* Group(int32_t g) {
  if (!Mag_DB_Filled || g < 1 || g > static_cast<int32_t>(Magnetic_Database.Groups.size())) {
    Set_Err_Magnetic_Database(" => No group " + std::to_string(g) + " in a filled magnetic-group store");
    return nullptr;
  }
  return &Magnetic_Database.Groups[static_cast<std::size_t>(g - 1)];
}

// The Seitz symbols of a trigonal or hexagonal group take their rotations
// from the hexagonal table: the flag of the symmetry services is set for the
// listing and put back after it.
struct Hexagonal_Scope {
  bool saved = symmetry::Current_Hexagonal_Axes;
  explicit Hexagonal_Scope(const Magnetic_Group_Entry& e) {
    symmetry::Current_Hexagonal_Axes = e.BNS_Num_Parts[0] >= 143 && e.BNS_Num_Parts[0] <= 194;
  }
  ~Hexagonal_Scope() { symmetry::Current_Hexagonal_Axes = saved; }
};

std::string Transformation_Text(const Magnetic_Group_Entry& e) {
  return symmetry::Get_Basis_Text(e.OG_BNS_Mat, Fraction(e.OG_BNS_Orig_Num, e.OG_BNS_Orig_Den), false, 30);
}

void Text_Part(int32_t unit, const Magnetic_Group_Entry& e, const Description_Texts& t, bool og) {
  records::Write_Formatted(unit, "(a,i4)", {og ? "# Operators (OG) :" : "# Operators:", e.Op_Count});
  for (const std::string& s : t.ops) records::Write_Formatted(unit, "(a)", {Trimmed(s)});
  records::Write_Formatted(
      unit, "(a,i4)",
      {og ? "# Lattice vectors (OG):" : "# Lattice vectors:", og ? e.OG_Latt_Count : e.BNS_Latt_Count});
  for (const std::string& s : t.vectors) records::Write_Formatted(unit, "(a)", {Trimmed(s)});
  records::Write_Formatted(unit, "(a,i4)", {og ? "# Wyckoff sites (OG):" : "# Wyckoff sites:", e.Wyck_Count});
  for (std::size_t s = 0; s < t.positions.size(); ++s) {
    records::Write_Formatted(unit, "(a,i3,a,2i4,a)",
                             {"Wyckoff site #", static_cast<int32_t>(s + 1), ": ", e.Wyck_Pos_Count[s],
                              e.Wyck_Mult[s], vdl::Padded(e.Wyck_Letter[s], 1)});
    for (const std::string& p : t.positions[s]) records::Write_Formatted(unit, "(a)", {Trimmed(p)});
  }
}

void Record_Part(int32_t unit, const Magnetic_Group_Entry& e, const Description_Texts& t, bool og) {
  records::Write_Unformatted(unit, {e.Op_Count});
  for (const std::string& s : t.ops) records::Write_Unformatted(unit, {vdl::Padded(s, 30)});
  records::Write_Unformatted(unit, {og ? e.OG_Latt_Count : e.BNS_Latt_Count});
  for (const std::string& s : t.vectors) records::Write_Unformatted(unit, {vdl::Padded(s, 30)});
  records::Write_Unformatted(unit, {e.Wyck_Count});
  for (std::size_t s = 0; s < t.positions.size(); ++s) {
    records::Write_Unformatted(unit, {e.Wyck_Pos_Count[s], e.Wyck_Mult[s], vdl::Padded(e.Wyck_Letter[s], 1)});
    for (const std::string& p : t.positions[s]) records::Write_Unformatted(unit, {vdl::Padded(p, 35)});
  }
}

}  // namespace

void Write_Magnetic_Database_Group(int32_t g, int32_t unit) {
  const Magnetic_Group_Entry* e = Group(g);
  if (!e) return;
  const Hexagonal_Scope hexagonal(*e);
  const std::string bns = "BNS:" + Trimmed(e->BNS_Num_Text) + " " + Trimmed(e->BNS_Symbol_Text);
  const std::string og = " OG:" + Trimmed(e->OG_Num_Text) + " " + Trimmed(e->OG_Symbol_Text);
  records::Write_Formatted(
      unit, "(a,i5,a)",
      {"Group Number:", g, " " + Trimmed(vdl::Fit(bns, 34)) + " " + Trimmed(vdl::Fit(og, 34))});
  records::Write_Formatted(unit, "(a,i5)", {"Group Type:", e->Mag_Group_Type});
  const bool type4 = e->Mag_Group_Type == 4;
  if (type4) records::Write_Formatted(unit, "(a)", {Trimmed(Transformation_Text(*e))});
  Text_Part(unit, *e, Texts_Of(*e, false), false);
  if (type4) Text_Part(unit, *e, Texts_Of(*e, true), true);
}

void Write_Magnetic_Database_Group_Records(int32_t g, int32_t unit) {
  const Magnetic_Group_Entry* e = Group(g);
  if (!e) return;
  const Hexagonal_Scope hexagonal(*e);
  const std::string bns = "BNS:" + vdl::Padded(e->BNS_Num_Text, DB_Number_Text_Length) + " " +
                          Trimmed(e->BNS_Symbol_Text);
  const std::string og = " OG:" + vdl::Padded(e->OG_Num_Text, DB_Number_Text_Length) + " " +
                         Trimmed(e->OG_Symbol_Text);
  records::Write_Unformatted(unit, {g});
  records::Write_Unformatted(unit, {e->Mag_Group_Type});
  records::Write_Unformatted(unit, {vdl::Padded(bns, 34)});
  records::Write_Unformatted(unit, {vdl::Padded(og, 34)});
  const bool type4 = e->Mag_Group_Type == 4;
  if (type4) records::Write_Unformatted(unit, {Trimmed(Transformation_Text(*e))});
  Record_Part(unit, *e, Texts_Of(*e, false), false);
  if (type4) Record_Part(unit, *e, Texts_Of(*e, true), true);
}

}  // namespace vdl::magnetic
