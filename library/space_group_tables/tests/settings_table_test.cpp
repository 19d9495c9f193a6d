#include "vdl/space_group_tables/settings_table.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "test_support.hpp"
#include "vdl/common/text.hpp"
#include "vdl/strings/text.hpp"

namespace sgt = vdl::space_group_tables;

namespace {

// First row (1-based) whose field matches, 0 when none: the users' scans.
int First_By_Number(int n) {
  for (int i = 0; i < sgt::Settings_Rows; ++i)
    if (sgt::Settings_Table[i].Number == n) return i + 1;
  return 0;
}
int First_By_HM(std::string_view symbol) {
  std::string key = vdl::Padded(vdl::strings::Upper_Copy(symbol), sgt::HM_Symbol_Length);
  for (int i = 0; i < sgt::Settings_Rows; ++i)
    if (vdl::Padded(sgt::Settings_Table[i].HM_Symbol, sgt::HM_Symbol_Length) == key) return i + 1;
  return 0;
}
int First_By_Hall(std::string_view hall) {
  for (int i = 0; i < sgt::Settings_Rows; ++i)
    if (vdl::Same_Text(sgt::Settings_Table[i].Hall_Symbol, hall)) return i + 1;
  return 0;
}
const sgt::Space_Group_Setting& Row(int n) { return sgt::Settings_Table.at(n - 1); }

}  // namespace

TEST(SettingsTable, BuildAllocatesOnceAndFreeReleases) {
  sgt::Free_Settings_Table();
  sgt::Free_Settings_Table();  // harmless when not allocated
  EXPECT_TRUE(sgt::Settings_Table.empty());
  sgt::Set_Settings_Table();
  ASSERT_EQ(sgt::Settings_Table.size(), 612u);
  const sgt::Space_Group_Setting* storage = sgt::Settings_Table.data();
  sgt::Settings_Table[0].HM_Symbol = "X";  // a build rewrites every row
  sgt::Set_Settings_Table();
  EXPECT_EQ(sgt::Settings_Table.data(), storage);
  EXPECT_EQ(Row(1).HM_Symbol, "P 1");
  sgt::Free_Settings_Table();
  EXPECT_TRUE(sgt::Settings_Table.empty());
  sgt::Set_Settings_Table();
  EXPECT_EQ(sgt::Settings_Table.size(), 612u);
  EXPECT_EQ(Row(612).HM_Symbol, "I A 3 D");
  sgt::Settings_Table.resize(3);  // a table cut by a caller is filled whole again
  sgt::Set_Settings_Table();
  ASSERT_EQ(sgt::Settings_Table.size(), 612u);
  EXPECT_EQ(Row(612).HM_Symbol, "I A 3 D");
}

// Every row against the published list of numbers, symbols and labels.
TEST(SettingsTable, RowsMatchPublishedList) {
  sgt::Set_Settings_Table();
  auto rows = sgt_test::Read_Tsv("printed_settings.tsv");
  ASSERT_EQ(rows.size(), 612u);
  for (int i = 0; i < 612; ++i) {
    const auto& f = rows[i];
    const auto& r = Row(i + 1);
    SCOPED_TRACE("row " + std::to_string(i + 1));
    EXPECT_EQ(r.Number, std::stoi(f[0]));
    if (i + 1 == 375) {
      // Printed "B A M B" names no reading of -B 2b 2b; the row carries the
      // symbol of its own Hall symbol.
      EXPECT_EQ(f[1], "B A M B");
      EXPECT_EQ(r.HM_Symbol, "B B M B");
    } else {
      EXPECT_EQ(r.HM_Symbol, f[1]);
    }
    EXPECT_EQ(r.Hall_Symbol, f[2]);
    EXPECT_EQ(r.Setting_Code, f.size() > 3 ? f[3] : "");
    EXPECT_LE(r.HM_Symbol.size(), sgt::HM_Symbol_Length);
    EXPECT_LE(r.Hall_Symbol.size(), sgt::Hall_Symbol_Length);
    EXPECT_LE(r.Setting_Code.size(), sgt::Setting_Code_Length);
  }
}

TEST(SettingsTable, PublishedBoxes) {
  sgt::Set_Settings_Table();
  for (const auto& f : sgt_test::Read_Tsv("printed_boxes.tsv")) {
    int row = std::stoi(f[0]);
    SCOPED_TRACE("row " + f[0]);
    EXPECT_EQ(Row(row).HM_Symbol, f[1]);
    std::array<std::int32_t, 6> box{};
    std::stringstream ss(f[2]);
    for (auto& v : box) ss >> v;
    if (row == 281) {
      // The published 0 0 0 6 12 12 holds 1/16 of a cell for a group of
      // order 8; the row takes the box of its axis label (from row 276).
      EXPECT_EQ(Row(281).Asym_Box, (std::array<std::int32_t, 6>{0, 0, 0, 6, 12, 24}));
    } else {
      EXPECT_EQ(Row(row).Asym_Box, box);
    }
  }
}

TEST(SettingsTable, LaueAndPointGroupIndices) {
  sgt::Set_Settings_Table();
  struct Case {
    int row, laue, pg;
  };
  const Case cases[] = {{1, 1, 1},     {8, 1, 2},     {15, 2, 3},    {39, 2, 4},    {125, 2, 5},
                        {163, 3, 6},   {180, 3, 7},   {181, 3, 9},   {182, 3, 8},   {184, 3, 7},
                        {186, 3, 9},   {188, 3, 8},   {282, 3, 10},  {416, 4, 12},  {450, 5, 16},
                        {454, 5, 17},  {461, 5, 16},  {498, 8, 19},  {499, 6, 19},  {502, 6, 20},
                        {503, 10, 24}, {504, 9, 21},  {510, 7, 21},  {512, 10, 25}, {516, 7, 22},
                        {519, 10, 26}, {524, 7, 23},  {533, 11, 28}, {546, 12, 33}, {548, 12, 32},
                        {554, 13, 35}, {560, 13, 36}, {575, 14, 37}, {583, 14, 38}, {612, 14, 39}};
  for (const Case& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row));
    EXPECT_EQ(Row(c.row).Laue_Index, c.laue);
    EXPECT_EQ(Row(c.row).PG_Index, c.pg);
  }
  for (const auto& r : sgt::Settings_Table) {
    ASSERT_GE(r.Laue_Index, 1);
    ASSERT_LE(r.Laue_Index, 14);
    ASSERT_GE(r.PG_Index, 1);
    ASSERT_LE(r.PG_Index, 39);
  }
  EXPECT_EQ(sgt::Laue_Class_Names[Row(524).Laue_Index - 1], "-3m R");
  EXPECT_EQ(sgt::Point_Group_Names[Row(181).PG_Index - 1], "2mm");
}

TEST(SettingsTable, LookupsByNumberSymbolAndHall) {
  sgt::Set_Settings_Table();
  const std::pair<int, int> first_rows[] = {{3, 15}, {13, 111}, {48, 283}, {146, 498}, {227, 603}};
  for (auto [n, row] : first_rows) EXPECT_EQ(First_By_Number(n), row) << n;
  for (int n = 1; n <= 230; ++n) EXPECT_NE(First_By_Number(n), 0) << n;
  std::map<int, int> count;
  for (const auto& r : sgt::Settings_Table) {
    ASSERT_GE(r.Number, 1);
    ASSERT_LE(r.Number, 230);
    ++count[r.Number];
  }
  EXPECT_EQ(count[9], 24);
  EXPECT_EQ(count[15], 24);

  const std::pair<const char*, int> symbols[] = {
      {"p 21/c", 126}, {"P 1 2/C 1", 111}, {"B B M B", 375},    {"B A M B", 0},       {"R 3:H", 0},
      {"R 3:R", 499},  {"F D 3 M", 605},   {"F D -3 M:1", 603}, {"P 42/N B C:1", 478}};
  for (auto [s, row] : symbols) EXPECT_EQ(First_By_HM(s), row) << s;

  EXPECT_EQ(First_By_Hall("-P 2yc"), 111);
  EXPECT_EQ(First_By_Hall("C 2 2 -1bc"), 382);
  EXPECT_EQ(First_By_Hall("A 2 2 -1ac"), 386);
  EXPECT_EQ(First_By_Hall("B 2 2 -1bc"), 390);
  EXPECT_EQ(Row(507).Hall_Symbol, "P 32 2c (0 0 -1)");
  EXPECT_EQ(Row(540).Hall_Symbol, "P 64 2c (0 0 -1)");

  // Row 113 repeats row 111 in every field.
  const auto& a = Row(111);
  const auto& b = Row(113);
  EXPECT_EQ(
      std::tie(a.Number, a.HM_Symbol, a.Hall_Symbol, a.Laue_Index, a.PG_Index, a.Asym_Box, a.Setting_Code),
      std::tie(b.Number, b.HM_Symbol, b.Hall_Symbol, b.Laue_Index, b.PG_Index, b.Asym_Box, b.Setting_Code));
}

// Every setting's box holds an asymmetric unit: random points mapped by the
// setting's operators (cctbx fixture) always have an image inside the box.
TEST(SettingsTable, BoxesHoldAnAsymmetricUnit) {
  sgt::Set_Settings_Table();
  std::map<std::string, sgt_test::Hall_Group> groups;
  for (auto& [hall, g] : sgt_test::Read_Hall_Operators()) groups[hall] = g;
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int i = 1; i <= sgt::Settings_Rows; ++i) {
    const auto& r = Row(i);
    auto it = groups.find(r.Hall_Symbol);
    ASSERT_NE(it, groups.end()) << r.Hall_Symbol;
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k) lo[k] = r.Asym_Box[k] / 24.0, hi[k] = r.Asym_Box[k + 3] / 24.0;
    int misses = 0;
    for (int p = 0; p < 200; ++p) {
      double x[3] = {u(rng), u(rng), u(rng)};
      bool inside = false;
      for (const auto& op : it->second.ops) {
        bool all = true;
        for (int k = 0; k < 3 && all; ++k) {
          double y = op.t[k] / 24.0;
          for (int j = 0; j < 3; ++j) y += op.r[3 * k + j] * x[j];
          all = std::ceil(lo[k] - y - 1e-9) <= std::floor(hi[k] - y + 1e-9);
        }
        if (all) {
          inside = true;
          break;
        }
      }
      if (!inside) ++misses;
    }
    EXPECT_EQ(misses, 0) << "row " << i << " " << r.HM_Symbol;
  }
}

// Laue class and point group of every row from its number (rhombohedral
// axes and the polar orthorhombic axis labels as the rules give them), and
// the lists of their names.
TEST(SettingsTable, LaueAndPointGroupOfEveryRow) {
  sgt::Set_Settings_Table();
  struct Rule {
    int laue = 0, laue_r = 0;
    std::map<std::string, int> pg;  // by axis label; key "*" for every label
  };
  std::map<int, Rule> by_number;
  for (const auto& f : sgt_test::Read_Tsv("printed_laue_pg.tsv")) {
    Rule rule;
    rule.laue = std::stoi(f[1]);
    rule.laue_r = f[2].empty() ? rule.laue : std::stoi(f[2]);
    if (f[3].find('=') == std::string::npos) {
      rule.pg["*"] = std::stoi(f[3]);
    } else {
      for (const std::string& part : sgt_test::Split(f[3], ';')) {
        std::size_t eq = part.find('=');
        std::string labels = part.substr(eq + 1);
        for (const std::string& label : sgt_test::Split(labels, ','))
          rule.pg[label] = std::stoi(part.substr(0, eq));
      }
    }
    for (int n : sgt_test::Rows_Of(f[0])) by_number[n] = rule;
  }
  ASSERT_EQ(by_number.size(), 230u);
  for (int i = 1; i <= sgt::Settings_Rows; ++i) {
    const auto& r = Row(i);
    const Rule& rule = by_number.at(r.Number);
    SCOPED_TRACE("row " + std::to_string(i) + " " + r.HM_Symbol);
    EXPECT_EQ(r.Laue_Index, r.Setting_Code == "R" ? rule.laue_r : rule.laue);
    auto pg = rule.pg.count("*") ? rule.pg.find("*") : rule.pg.find(r.Setting_Code);
    ASSERT_NE(pg, rule.pg.end());
    EXPECT_EQ(r.PG_Index, pg->second);
  }
  for (const auto& f : sgt_test::Read_Tsv("printed_class_names.tsv")) {
    std::size_t k = std::stoul(f[1]) - 1;
    if (f[0] == "laue") {
      EXPECT_EQ(sgt::Laue_Class_Names.at(k), f[2]) << f[1];
    } else {
      EXPECT_EQ(sgt::Point_Group_Names.at(k), f[2]) << f[1];
    }
  }
}

// The boxes that follow from other rows: an alias row repeats the box and
// label of the row before it; an orthorhombic setting with an axis label
// takes the box of its group's row without one (same origin choice), its
// ranges in the order of the label; a ":1" row without label takes the box
// of its setting's row beside it.
TEST(SettingsTable, BoxesThatFollowFromOtherRows) {
  sgt::Set_Settings_Table();
  std::map<std::pair<int, std::string>, std::array<std::int32_t, 6>> conventional;
  for (const auto& r : sgt::Settings_Table)
    if (r.Number >= 16 && r.Number <= 74 &&
        (r.Setting_Code.empty() || r.Setting_Code == "1" || r.Setting_Code == "2") &&
        !(r.Setting_Code.empty() && r.HM_Symbol.ends_with(":1")))
      conventional.emplace(std::make_pair(r.Number, r.Setting_Code), r.Asym_Box);
  int aliases = 0, permuted = 0, beside = 0;
  for (int i = 2; i <= sgt::Settings_Rows; ++i) {
    const auto& r = Row(i);
    const auto& before = Row(i - 1);
    SCOPED_TRACE("row " + std::to_string(i) + " " + r.HM_Symbol);
    if (r.Number == before.Number && r.Hall_Symbol == before.Hall_Symbol) {
      ++aliases;
      EXPECT_EQ(r.Asym_Box, before.Asym_Box);
      EXPECT_EQ(r.Setting_Code, before.Setting_Code);
    }
    if (r.Number < 16 || r.Number > 74) continue;
    const std::string& code = r.Setting_Code;
    if (code.empty() && r.HM_Symbol.ends_with(":1")) {
      // Rows 362 and 400 keep a box of their own: the box beside them holds
      // only half of an asymmetric unit of their operators, whose inversion
      // centre is off the origin (BoxesHoldAnAsymmetricUnit checks them).
      if (i == 362 || i == 400) continue;
      std::string plain = r.HM_Symbol.substr(0, r.HM_Symbol.size() - 2);
      const auto& next = Row(before.HM_Symbol == plain ? i - 1 : i + 1);
      ASSERT_EQ(next.HM_Symbol, plain);
      EXPECT_EQ(r.Asym_Box, next.Asym_Box);
      ++beside;
      continue;
    }
    if (code.empty() || code == "1" || code == "2" || i == 386 || i == 388) continue;
    std::string origin = (code[0] == '1' || code[0] == '2') ? code.substr(0, 1) : "";
    std::string axes;
    for (char c : code.substr(origin.size()))
      if (c != '-') axes += c;
    const auto& base = conventional.at({r.Number, origin});
    std::array<std::int32_t, 6> expected{};
    for (int k = 0; k < 3; ++k) {
      expected[k] = base[axes[k] - 'a'];
      expected[k + 3] = base[3 + axes[k] - 'a'];
    }
    EXPECT_EQ(r.Asym_Box, expected);
    ++permuted;
  }
  EXPECT_EQ(aliases, 56);
  EXPECT_EQ(beside, 4);
  EXPECT_GT(permuted, 150);
}
