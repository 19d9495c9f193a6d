/*
 * Moves space groups to other cells and origins, by tabulated conventions or by free matrices, and
 * checks the helpers that invert and print a transformation. Standard_Group supplies inputs from
 * the Hall symbols of the settings table, and Digest turns an operator list into a hash that does
 * not depend on its order. The largest test compares such hashes with a reference file and then
 * changes back. Change_Table_Setting alters the group in place, so the order of calls on one group
 * matters, whereas Setting_Change_NonConv writes its result to a separate group.
 */
#include "vdl/symmetry/setting_changes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vdl/math3d/vectors3d.hpp"
#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/symmetry/hall_symbols.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/tests/group_fixture.hpp"

namespace sym = vdl::symmetry;
namespace sgt = vdl::space_group_tables;

namespace {

// The standard setting of a group number, from the Hall symbol of its first
// settings-table row.
sym::Space_Group Standard_Group(int32_t number) {
  // The table has to be filled before it is searched. The number must have a row in it, since the
  // iterator found is dereferenced directly.
  sgt::Set_Settings_Table();
  const auto row = std::find_if(sgt::Settings_Table.begin(), sgt::Settings_Table.end(),
                                [&](const auto& r) { return r.Number == number; });
  int32_t system = 0, code = 0, lattice = 0, nops = 0, ngen = 0;
  std::array<sym::Rot3, 24> rot{};
  std::array<sym::Vec3R, 24> tr{};
  std::string lsym;
  sym::Vec3R centre{};
  sym::Interpret_Hall_Symbol(system, code, lattice, nops, rot, tr, lsym, centre, ngen, row->Hall_Symbol);
  EXPECT_FALSE(sym::Err_Symmetry) << row->Hall_Symbol;
  std::vector<sym::Sym_Op> ops;
  // Only the first nops places of the 24 in each array carry operators. The lattice code counts
  // from 1, hence the lattice - 1 in the index below.
  for (int32_t k = 0; k < nops; ++k) ops.push_back({rot[k], tr[k]});
  sym::Space_Group g = fixture::Make_Group_Ops(
      row->HM_Symbol, ops, code, sym::Lattice_Letters[static_cast<std::size_t>(lattice - 1)], centre);
  g.Group_Number = number;
  g.Lattice_Symbol = lsym;
  return g;
}

// FNV-1a of the sorted operators "r11 .. r33 t1 t2 t3" (24ths, 0..23).
std::string Digest(const sym::Space_Group& g) {
  std::vector<std::string> lines;
  for (const auto& op : g.Operators) {
    std::string s;
    for (const auto& row : op.Rotation)
      for (int32_t v : row) s += std::to_string(v) + " ";
    // Adding 24 and taking the remainder again keeps negative translations in range: -0.25 gives
    // -6 and then 18, the same as 0.75, while 1.0 gives 0.
    for (float t : op.Translation) s += std::to_string(((std::lround(24.0 * t) % 24) + 24) % 24) + " ";
    s.pop_back();
    lines.push_back(s);
  }
  std::sort(lines.begin(), lines.end());
  uint64_t h = 0xcbf29ce484222325ULL;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // Newlines stand between the lines and not after the last one. The reference digests depend on
    // exactly these bytes.
    const std::string part = (k ? "\n" : "") + lines[k];
    for (unsigned char c : part) {
      h ^= c;
      h *= 0x100000001b3ULL;
    }
  }
  // Sixteen hex digits and the closing zero. Leading zeros are printed too, so the string always
  // has the same length.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// Every standard group in every table convention, against the reference;
// and back again to the standard setting.
TEST(ChangeTableSetting, EveryGroupAndConvention) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/table_settings.txt");
  ASSERT_TRUE(in);
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    int32_t number = 0, mult = 0, ncent = 0;
    std::string code, digest;
    is >> number >> code >> mult >> ncent >> digest;
    SCOPED_TRACE(line);
    const sym::Space_Group it = Standard_Group(number);
    sym::Space_Group g = it;
    std::string t1, t2;
    sym::Change_Table_Setting("IT", code, g, t1, t2);
    ASSERT_FALSE(sym::Err_Symmetry) << sym::Err_Symmetry_Mess;
    EXPECT_EQ(g.General_Multiplicity, mult);
    EXPECT_EQ(g.Num_Centring_Vectors, ncent);
    EXPECT_EQ(Digest(g), digest);
    // Counted before the continue below, so that rows without a way back are included in the
    // total, which in turn catches a reference file that is cut short.
    ++cases;
    EXPECT_EQ(g.Setting_Type, "Changed from IT to " + code);
    for (std::size_t k = 0; k < g.Operators.size(); ++k)
      EXPECT_EQ(g.Operator_Texts[k],
                sym::Get_Op_Text(g.Operators[k].Rotation, g.Operators[k].Translation, 50));
    // Back to the standard setting, where the table transformation keeps the
    // lattice (the new cell holds old cells' points times the volume ratio).
    sym::Rot3 r{};
    // Reads t1 before the change back overwrites it. For group 5 in BC, "z,-x+y,-x-y" has
    // determinant 2, and 1 centring vector times 2 equals the 2 of the C lattice, so the way back
    // is tried.
    sym::Read_Op_String(t1, 1, r, nullptr, false);
    if (g.Num_Centring_Vectors * std::abs(vdl::math3d::Determinant_I3(r)) != it.Num_Centring_Vectors)
      continue;
    sym::Change_Table_Setting(code, "it", g, t1, t2);
    ASSERT_FALSE(sym::Err_Symmetry) << sym::Err_Symmetry_Mess;
    EXPECT_EQ(Digest(g), Digest(it));
    EXPECT_EQ(g.Lattice_Letter, it.Lattice_Letter);
    EXPECT_EQ(g.Centrosymmetry_Code, it.Centrosymmetry_Code);
  }
  EXPECT_EQ(cases, 920);
}

TEST(ChangeTableSetting, CodesTextsAndErrors) {
  sym::Space_Group g = Standard_Group(5);  // C 1 2 1
  std::string t1 = "x", t2 = "x";
  sym::Change_Table_Setting("IT", "IT", g, t1, t2);
  EXPECT_EQ(g.Setting_Type, "Changed from IT to IT");
  EXPECT_EQ(t1, "");
  // BC halves the cell: the centring goes and the multiplicity halves.
  sym::Change_Table_Setting("it", "bc", g, t1, t2);
  EXPECT_FALSE(sym::Err_Symmetry);
  EXPECT_EQ(t1, "z,-x+y,-x-y");
  EXPECT_EQ(t2, "-y/2-z/2,y/2-z/2,x");
  EXPECT_EQ(g.Lattice_Letter, "P");
  EXPECT_EQ(g.General_Multiplicity, 2);
  // In the new coordinates (z, -x+y, -x-y) the twofold "-x,y,-z" of the old cell gives (-z, x+y,
  // x-y), which is -x,-z,-y.
  EXPECT_EQ(g.Operator_Texts[1], "-x,-z,-y");
  // ML to BC goes through the standard setting.
  g = Standard_Group(5);
  sym::Change_Table_Setting("IT", "ML", g, t1, t2);
  EXPECT_EQ(g.Lattice_Letter, "A");
  EXPECT_EQ(g.Centring_Vectors[1], (sym::Vec3R{0, 0.5f, 0.5f}));
  sym::Change_Table_Setting("ML", "BC", g, t1, t2);
  EXPECT_FALSE(sym::Err_Symmetry);
  EXPECT_EQ(g.General_Multiplicity, 2);
  EXPECT_EQ(g.Setting_Type, "Changed from ML to BC");

  sym::Change_Table_Setting(" ", "ML", g, t1, t2);
  EXPECT_EQ(sym::Err_Symmetry_Mess, " Blank Option");
  g.Group_Number = 231;
  sym::Change_Table_Setting("IT", "ML", g, t1, t2);
  EXPECT_EQ(sym::Err_Symmetry_Mess, " Space Group Not Defined...");
}

TEST(InvertTransformation, RoundsTheRotation) {
  sym::Rot3 r{{{0, 0, 1}, {-1, 1, 0}, {-1, -1, 0}}}, ri{};
  sym::Vec3R ti{};
  sym::Invert_Transformation(r, {0, 0.5f, 0}, ri, ti);
  EXPECT_FALSE(sym::Err_Symmetry);
  EXPECT_EQ(ri[2][0], 1);
  // The new shift is minus the inverse matrix times the old one, (1/4,-1/4,0). It needs the halves
  // of the exact inverse, which the integer matrix ri cannot hold, so only a whole entry of ri is
  // checked above.
  EXPECT_FLOAT_EQ(ti[0], 0.25f);
  EXPECT_FLOAT_EQ(ti[1], -0.25f);
  sym::Invert_Transformation(sym::Rot3{}, {0, 0, 0}, ri, ti);
  EXPECT_TRUE(sym::Err_Symmetry);
  EXPECT_EQ(sym::Err_Symmetry_Mess, "Inversion Matrix Failed");
  EXPECT_EQ(ri, sym::Rot3{});
}

TEST(TransformText, AxesAndOrigin) {
  const sym::Mat3R id{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  EXPECT_EQ(sym::Get_Transform_Text(id, {0, 0, 0}), "a'=a, b'=b, c'=c  -> Origin: (0,0,0)");
  const sym::Mat3R m{{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}};
  EXPECT_EQ(sym::Get_Transform_Text(m, {0.5f, 0, 0}), "a'=a+b, b'=-a+b, c'=c  -> Origin: (1/2,0,0)");
  // "IT" takes the columns of m as the new axes instead of its rows, so a' comes from (1,-1,0).
  // The match is case-sensitive, unlike the table codes above, and "It" falls back to the rows.
  EXPECT_EQ(sym::Get_Transform_Text(m, {0, 0, 0}, "IT"), "a'=a-b, b'=a+b, c'=c  -> Origin: (0,0,0)");
  EXPECT_EQ(sym::Get_Transform_Text(m, {0, 0, 0}, "It"), "a'=a+b, b'=-a+b, c'=c  -> Origin: (0,0,0)");
}

TEST(SettingChangeNonConv, IdentityDoublingAndHalving) {
  const sym::Mat3R id{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const sym::Space_Group p21c = Standard_Group(14);
  sym::NonConv_Space_Group ng;
  sym::Setting_Change_NonConv(id, {0, 0, 0}, p21c, ng);
  EXPECT_FALSE(sym::Err_Symmetry);
  EXPECT_EQ(ng.HM_Symbol, "P121/C1");
  EXPECT_EQ(ng.General_Multiplicity, 4);
  EXPECT_EQ(ng.Operator_Texts[1], "-x,y+1/2,-z+1/2");
  EXPECT_EQ(ng.Centrosymmetry_Code, 2);
  EXPECT_EQ(ng.Setting_Type, "a'=a, b'=b, c'=c  -> Origin: (0,0,0) det:   1.00");
  EXPECT_EQ(ng.Generalized_Hall_Symbol, "-P 2(0,1/2,0)");

  // Doubling a of a group with diagonal rotations adds (1/2,0,0).
  const sym::Mat3R twice{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  sym::Setting_Change_NonConv(twice, {0, 0, 0}, Standard_Group(47), ng);
  EXPECT_EQ(ng.Lattice_Letter, "Z");
  EXPECT_EQ(ng.Num_Centring_Vectors, 2);
  EXPECT_EQ(ng.General_Multiplicity, 16);

  // I to its primitive cell of half the volume.
  const sym::Mat3R prim{{{-0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}}};
  // The determinant of prim is 0.5, which halves the 16 operators of the body-centred cell to 8.
  sym::Setting_Change_NonConv(prim, {0, 0, 0}, Standard_Group(71), ng);
  EXPECT_EQ(ng.Lattice_Letter, "P");
  EXPECT_EQ(ng.General_Multiplicity, 8);

  // Origin moved to an inversion centre of P 1 -1 (inversion at 1/4,0,0
  // after the first shift, at the origin after the second).
  sym::Setting_Change_NonConv(id, {0.25f, 0, 0}, Standard_Group(2), ng);
  EXPECT_EQ(ng.Centrosymmetry_Code, 0);
  EXPECT_EQ(ng.Centrosymmetry_Text, "Centric, -1 at (1/4,0,0)");
  sym::Space_Group off = fixture::Make_Group("P -1", {"x,y,z"}, 0, 'P', {0.25f, 0, 0});
  sym::Setting_Change_NonConv(id, {0.25f, 0, 0}, off, ng);
  EXPECT_EQ(ng.Centrosymmetry_Code, 2);
  EXPECT_EQ(ng.Inversion_Centre, (sym::Vec3R{0, 0, 0}));
  EXPECT_EQ(ng.Centrosymmetry_Text, "Centric, -1 at (0,0,0)");

  // Two reduced operators with one rotation: the first is kept.
  const sym::Space_Group twice_two = fixture::Make_Group("P 2", {"x,y,z", "-x,y,-z", "-x,y+1/2,-z"});
  sym::Setting_Change_NonConv(id, {0, 0, 0}, twice_two, ng);
  EXPECT_EQ(ng.Num_Reduced_Ops, 2);
  EXPECT_EQ(ng.Operator_Texts, (std::vector<std::string>{"x,y,z", "-x,y,-z"}));

  // ng still holds the previous result, so the zero multiplicity below shows that a failed
  // inversion clears the output.
  const sym::Mat3R singular{};
  sym::Setting_Change_NonConv(singular, {0, 0, 0}, p21c, ng);
  EXPECT_TRUE(sym::Err_Symmetry);
  EXPECT_EQ(sym::Err_Symmetry_Mess, "Inversion Matrix Failed on: Setting_Change_NonConv");
  EXPECT_EQ(ng.General_Multiplicity, 0);
}

}  // namespace
