#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vdl/numerics/state.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/internal.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace vdl::symmetry {
namespace {

TEST(Builder, RefusedRequests) {
  Space_Group g;
  for (const char* s : {"231", "0"}) {
    Set_SpaceGroup(s, g);
    EXPECT_EQ(Err_Symmetry_Mess, " Number of Space Group out of limits") << s;
    EXPECT_EQ(g.Asym_Unit[2][1], 1.0f);
  }
  // A fraction is no group number, given alone or as an ITC number.
  for (const auto& option : {std::optional<std::string_view>{}, std::optional<std::string_view>{"ITC"}}) {
    for (const char* s : {"14.5", "62.9", "1E1"}) {
      Set_SpaceGroup(s, g, std::nullopt, std::nullopt, option);
      EXPECT_EQ(Err_Symmetry_Mess,
                std::string(" The number of a space group is a whole number from 1 to 230: ") + s)
          << s;
    }
  }
  Set_SpaceGroup("14.0", g);
  EXPECT_FALSE(Err_Symmetry) << Err_Symmetry_Mess;
  EXPECT_EQ(g.Group_Number, 14);
  Set_SpaceGroup("P 1", g, std::nullopt, std::nullopt, "XYZ");
  EXPECT_EQ(Err_Symmetry_Mess, " Problems in SpaceGroup");
  Set_SpaceGroup("P 1", g, std::nullopt, std::nullopt, " fix");
  EXPECT_EQ(Err_Symmetry_Mess, " Generators should be provided if FIX option is Used");
  const std::vector<std::string> two = {"x,y,z", "-x,-y,-z"};
  Set_SpaceGroup("", g, two, 3, "FIX");
  EXPECT_TRUE(Err_Symmetry);
  // A failing text that is not the last one ends the build.
  const std::vector<std::string> bad = {"x,y,z", "-x,-y,q", "-x,-y,-z"};
  Set_SpaceGroup("", g, bad, 3, "FIX");
  EXPECT_EQ(Err_Symmetry_Mess, " Invalid character... q in operator string");
  EXPECT_EQ(g.General_Multiplicity, 0);
}

// A Hall symbol with a change of basis, as cctbx writes a setting: the
// operators of the base symbol carried into the basis (cctbx's groups of
// the same symbols); a change that is no basis is refused.
TEST(Builder, HallSymbolWithAChangeOfBasis) {
  Space_Group g, base;
  Set_SpaceGroup("-P 2ybc (x,y,z-1/4)", g, std::nullopt, std::nullopt, "HAL");
  ASSERT_FALSE(Err_Symmetry) << Err_Symmetry_Mess;
  ASSERT_EQ(g.General_Multiplicity, 4);
  // cctbx: x,y,z; -x,y+1/2,-z; -x,-y,-z+1/2; x,-y+1/2,z+1/2.
  const std::vector<std::string> want = {"x,y,z", "-x,y+1/2,-z", "-x,-y,-z+1/2", "x,-y+1/2,z+1/2"};
  for (const std::string& text : want) {
    Rot3 r{};
    Vec3R t{};
    Read_Op_String(text, 1, r, &t, false);
    bool found = false;
    for (const Sym_Op& op : g.Operators) {
      bool same = op.Rotation == r;
      for (int i = 0; i < 3 && same; ++i) {
        const float d = op.Translation[i] - t[i];
        same = std::fabs(d - std::nearbyint(d)) < 1e-4f;
      }
      found = found || same;
    }
    EXPECT_TRUE(found) << text;
  }
  Set_SpaceGroup("-P 2ac 2n (y+1/4,z,x)", g, std::nullopt, std::nullopt, "HAL");
  ASSERT_FALSE(Err_Symmetry) << Err_Symmetry_Mess;
  EXPECT_EQ(g.General_Multiplicity, 8);
  EXPECT_EQ(g.Group_Number, 62);
  // Hall's own origin shift is not a change of basis.
  Set_SpaceGroup("P 61 2 (0 0 -1)", g, std::nullopt, std::nullopt, "HAL");
  EXPECT_FALSE(Err_Symmetry) << Err_Symmetry_Mess;
  for (const char* bad :
       {"-P 2ybc (x,x,z)", "-P 2ybc (x,y,q)", "-P 2ybc (x/2,y,z)", "-P 2ybc (x,y,z", "-Q 2 (x,y,z)"}) {
    Set_SpaceGroup(bad, g, std::nullopt, std::nullopt, "HAL");
    EXPECT_TRUE(Err_Symmetry) << bad;
    EXPECT_EQ(g.General_Multiplicity, 0) << bad;
  }
}

TEST(Builder, FixedOperators) {
  const std::vector<std::string> ops = {"x,y,z", "-x+1/2,-y,-z", "x+1/2,y+1/2,z", "-x,-y+1/2,-z"};
  Space_Group g;
  Set_SpaceGroup("", g, ops, 4, "FIX");
  ASSERT_FALSE(Err_Symmetry) << Err_Symmetry_Mess;
  EXPECT_EQ(g.HM_Symbol, "unknown");
  EXPECT_EQ(g.Setting_Choice, "Fixed");
  EXPECT_EQ(g.Setting_Type, "Non-Conventional (user-given operators)");
  EXPECT_EQ(g.General_Multiplicity, 4);
  EXPECT_EQ(g.Num_Reduced_Ops, 4);
  EXPECT_EQ(g.Num_Generators, 3);
  EXPECT_EQ(g.Lattice_Letter, "Z");
  EXPECT_EQ(g.Num_Centring_Vectors, 2);
  EXPECT_EQ(g.Centring_Text, Centring_Texts[7]);
  EXPECT_EQ(g.Centrosymmetry_Code, 0);
  // The last inversion of the list places the centre, and the text names
  // that given operator, not a text past the list.
  EXPECT_EQ(g.Inversion_Centre, (Vec3R{0, 0.25f, 0}));
  EXPECT_EQ(g.Centrosymmetry_Text, "Centric (-1 not at origin)  Gen(-1):-x,-y+1/2,-z");
  EXPECT_EQ(g.Operator_Texts[3], "-x,-y+1/2,-z");
  EXPECT_EQ(g.Wyckoff_Positions.Num_Positions, 0);
  EXPECT_FALSE(g.Hexagonal_Axes);
  EXPECT_EQ(g.Laue_Class, "-1");
  EXPECT_EQ(g.Point_Group, "-1");

  // A letter given as the symbol's first character keeps the given way; a
  // leading blank lets the lattice be recognised.
  Set_SpaceGroup(" C", g, ops, 4, "FIX");
  EXPECT_EQ(g.Lattice_Letter, "C");
  EXPECT_EQ(g.Lattice_Symbol, "aC");
  EXPECT_EQ(g.Centring_Text, Centring_Texts[3]);
  EXPECT_EQ(g.Centrosymmetry_Code, 0);

  const std::vector<std::string> hex = {"x,y,z", "-y,x-y,z", "-x+y,-x,z"};
  Set_SpaceGroup("", g, hex, 3, "FIX");
  EXPECT_TRUE(g.Hexagonal_Axes);
  EXPECT_TRUE(Current_Hexagonal_Axes);
  EXPECT_EQ(g.Point_Group, "3");
  const std::vector<std::string> cubic = {"x,y,z", "z,x,y", "y,z,x"};
  Set_SpaceGroup("", g, cubic, 3, "FIX");
  EXPECT_FALSE(Current_Hexagonal_Axes);
}

TEST(Builder, WyckoffOrbitOfAnEntry) {
  // P 1 2/m 1 as its complete list, then the orbit of the position x,1/2,z.
  const std::vector<std::string> ops = {"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z"};
  Space_Group g;
  Set_SpaceGroup("", g, ops, 4, "FIX");
  ASSERT_FALSE(Err_Symmetry);
  Wyckoff_Position w;
  Expand_Wyckoff_Entry(g, w, "  x,1/2,z");
  EXPECT_FALSE(Err_Symmetry);
  EXPECT_EQ(w.Orbit_Count, 2);
  EXPECT_EQ(w.Orbit_Texts[0], "x,1/2,z");
  EXPECT_EQ(w.Orbit_Texts[1], "-x,1/2,-z");
  EXPECT_EQ(w.Multiplicity, 2);
  Expand_Wyckoff_Entry(g, w, "0,0,0");
  EXPECT_EQ(w.Orbit_Count, 1);
  Expand_Wyckoff_Entry(g, w, "");
  EXPECT_EQ(w.Orbit_Count, 0);
  // Images equal up to a centring vector count once.
  const std::vector<std::string> c2 = {"x,y,z", "-x,-y,z"};
  Set_SpaceGroup("", g, c2, 2, "FIX");
  g.Num_Centring_Vectors = 2;
  g.Centring_Vectors = {{0, 0, 0}, {0.5f, 0.5f, 0}};
  g.General_Multiplicity = 4;
  Expand_Wyckoff_Entry(g, w, "1/4,1/4,z");
  EXPECT_EQ(w.Orbit_Count, 1);
  EXPECT_EQ(w.Multiplicity, 2);
}

}  // namespace
}  // namespace vdl::symmetry

namespace vdl::symmetry {
namespace {

// The completion of a named group fills its special positions from the table
// and writes the symbol in its mixed case.
TEST(Builder, CompletionFillsTheSpecialPositions) {
  const std::vector<std::string> ops = {"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z"};
  Space_Group g;
  Set_SpaceGroup("", g, ops, 4, "FIX");
  ASSERT_FALSE(Err_Symmetry);
  g.HM_Symbol = "P 2/M";
  Complete_SpaceGroup(g, -1, 4);
  EXPECT_EQ(g.HM_Symbol, "P 2/m");
  ASSERT_EQ(g.Wyckoff_Positions.Num_Positions, 14);
  EXPECT_EQ(g.Wyckoff_Positions.Positions[0].Multiplicity, 1);
  EXPECT_EQ(g.Wyckoff_Positions.Positions[8].Orbit_Texts[1], "0,-y,0");
  EXPECT_EQ(g.Wyckoff_Positions.Positions[13].Multiplicity, 2);
  EXPECT_FALSE(Err_Symmetry);
}

}  // namespace
}  // namespace vdl::symmetry

namespace vdl::symmetry {
namespace {

// A centric group left without centring vectors gets an empty list, not
// an inversion block written past it.
TEST(Builder, CompletionWithoutCentringVectors) {
  Init_Err_Symmetry();
  Space_Group g;
  g.Num_Reduced_Ops = 2;
  g.Centrosymmetry_Code = 2;
  g.Num_Centring_Vectors = 0;
  detail::Work.Operators[0] = {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {}};
  detail::Work.Operators[1] = {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {}};
  Complete_SpaceGroup(g, 1, -1);
  EXPECT_EQ(g.General_Multiplicity, 0);
  EXPECT_TRUE(g.Operators.empty());
}

}  // namespace
}  // namespace vdl::symmetry

namespace vdl::symmetry {
namespace {

Vec3R Reduced_By_Ten(const Vec3R& v) {
  const std::vector<float> r = vdl::numerics::Reduce_Mod1(v);
  return {r[0], r[1], r[2]};
}

// The orbit of an entry as the texts of its images decide it: an image is
// dropped when its text, or its text with a centring vector added, is
// already listed.
std::vector<std::string> Orbit_By_Texts(const Space_Group& g, const std::string& entry) {
  std::vector<std::string> listed = {entry};
  Rot3 P{};
  Vec3R p{};
  Read_Op_String(entry, 1, P, &p, true);
  const int32_t nc = std::max(g.Num_Centring_Vectors, 1);
  const int32_t m = std::min<int32_t>(g.General_Multiplicity / nc, static_cast<int32_t>(g.Operators.size()));
  auto text_of = [](const Rot3& r, const Vec3R& t) {
    Mat3R mr{};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) mr[i][k] = static_cast<float>(r[i][k]);
    return vdl::Fit(Get_Real_Op_Text(mr, t), Wyckoff_Text_Length);
  };
  auto is_listed = [&](const std::string& t) {
    return std::find(listed.begin(), listed.end(), t) != listed.end();
  };
  for (int32_t j = 1; j < m && listed.size() < static_cast<std::size_t>(Max_Orbit_Texts); ++j) {
    const Sym_Op& op = g.Operators[static_cast<std::size_t>(j)];
    const Rot3 rp = Multiply_Rotations(op.Rotation, P);
    Vec3R t{};
    for (int i = 0; i < 3; ++i) {
      float s = 0.0f;
      for (int k = 0; k < 3; ++k) s += static_cast<float>(op.Rotation[i][k]) * p[k];
      t[i] = s + op.Translation[i];
    }
    t = Reduced_By_Ten(t);
    const std::string text = text_of(rp, t);
    bool known = is_listed(text);
    for (int32_t l = 1; l < nc && !known; ++l) {
      const Vec3R& L = g.Centring_Vectors[static_cast<std::size_t>(l)];
      known = is_listed(text_of(rp, Reduced_By_Ten({t[0] + L[0], t[1] + L[1], t[2] + L[2]})));
    }
    if (!known) listed.push_back(text);
  }
  return listed;
}

// Every special position of every setting of the table, and a few under
// tolerances that change what the fraction writer reads, against the orbit
// that the image texts give.
TEST(Builder, SpecialPositionsOfEverySettingAsTheirTextsGiveThem) {
  namespace sgt = vdl::space_group_tables;
  sgt::Set_Settings_Table();
  const std::vector<sgt::Space_Group_Setting> rows = sgt::Settings_Table;
  int positions = 0;
  for (float tol : {1.0e-5f, 1.0e-3f, 0.0f}) {
    vdl::numerics::Set_Numerics_Tolerance(tol);
    for (std::size_t r = 0; r < rows.size(); r += tol == 1.0e-5f ? 1 : 7) {
      Space_Group g;
      Set_SpaceGroup(rows[r].Hall_Symbol, g, std::nullopt, std::nullopt, "HAL");
      ASSERT_FALSE(Err_Symmetry) << rows[r].Hall_Symbol;
      for (int32_t k = 0; k < g.Wyckoff_Positions.Num_Positions; ++k) {
        const Wyckoff_Position& w = g.Wyckoff_Positions.Positions[static_cast<std::size_t>(k)];
        const std::vector<std::string> expected = Orbit_By_Texts(g, w.Orbit_Texts[0]);
        ASSERT_EQ(w.Orbit_Count, static_cast<int32_t>(expected.size())) << rows[r].Hall_Symbol << " " << k;
        for (std::size_t i = 0; i < expected.size(); ++i)
          EXPECT_EQ(w.Orbit_Texts[i], expected[i]) << rows[r].Hall_Symbol << " " << k;
        EXPECT_EQ(w.Multiplicity, w.Orbit_Count * g.Num_Centring_Vectors);
        ++positions;
      }
    }
  }
  vdl::numerics::Reset_Numerics_Tolerance();
  EXPECT_GT(positions, 2000);
}

}  // namespace
}  // namespace vdl::symmetry

namespace vdl::symmetry {
namespace {

// Stored control files name the settings row of -B 2b 2b by its printed
// symbol "B A M B": every way of asking for it builds that group.
TEST(Builder, PrintedSymbolOfRow375) {
  Space_Group hall;
  Set_SpaceGroup("-B 2b 2b", hall, std::nullopt, std::nullopt, "HAL");
  ASSERT_FALSE(Err_Symmetry);
  for (const char* symbol : {"B A M B", "b a m b", "B B M B"})
    for (std::optional<std::string_view> option :
         {std::optional<std::string_view>(), std::optional<std::string_view>("HMS")}) {
      Space_Group g;
      Set_SpaceGroup(symbol, g, std::nullopt, std::nullopt, option);
      ASSERT_FALSE(Err_Symmetry) << symbol;
      EXPECT_EQ(g.Group_Number, 66) << symbol;
      EXPECT_EQ(g.HM_Symbol, "B b m b") << symbol;
      EXPECT_EQ(g.Hall_Symbol, "-B 2b 2b") << symbol;
      EXPECT_TRUE(Equal_Groups(g, hall)) << symbol << (option ? " HMS" : "");
    }
}

}  // namespace
}  // namespace vdl::symmetry

#include "vdl/symmetry/group_check.hpp"

namespace vdl::symmetry {
namespace {

// A symbol of the settings table builds a group, read from any of its
// columns and by either interpreter: the builder relies on it.
TEST(Builder, EveryRowOfTheTableBuildsAGroup) {
  namespace sgt = vdl::space_group_tables;
  sgt::Set_Settings_Table();
  const std::vector<sgt::Space_Group_Setting> rows = sgt::Settings_Table;
  for (const auto& row : rows) {
    for (int way = 0; way < 3; ++way) {
      Space_Group g;
      if (way == 0) Set_SpaceGroup(row.Hall_Symbol, g, std::nullopt, std::nullopt, "HAL");
      if (way == 1) Set_SpaceGroup(row.HM_Symbol, g);
      if (way == 2) Set_SpaceGroup(row.HM_Symbol, g, std::nullopt, std::nullopt, "HMS");
      ASSERT_FALSE(Err_Symmetry) << row.HM_Symbol << " " << way << Err_Symmetry_Mess;
      const std::span<const Sym_Op> all(g.Operators);
      const std::span<const Vec3R> centring = std::span<const Vec3R>(g.Centring_Vectors).subspan(1);
      Sym_Op left, right;
      EXPECT_TRUE(Closed_With_Centring(all, centring, all, left, right)) << row.HM_Symbol << " " << way;
    }
  }
}

}  // namespace
}  // namespace vdl::symmetry
