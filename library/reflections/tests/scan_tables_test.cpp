// The group's tests as the scans lay them out give what the tests of one
// reflection give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_groups.hpp"
#include "vdl/reflections/internal.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/symmetry/builder.hpp"

namespace vdl::reflections {
namespace {

void Expect_Same_Tests(const Space_Group& g, const std::string& name) {
  const detail::Absence_Table absences = detail::Make_Absence_Table(g);
  const detail::Multiplicity_Table with = detail::Make_Multiplicity_Table(g, true);
  const detail::Multiplicity_Table without = detail::Make_Multiplicity_Table(g, false);
  for (int h = -4; h <= 4; ++h)
    for (int k = -4; k <= 4; ++k)
      for (int l = -3; l <= 3; ++l) {
        const Hkl_I hkl{h, k, l};
        ASSERT_EQ(detail::Absent(absences, hkl), Is_Hkl_Absent(hkl, g)) << name << " " << h << k << l;
        ASSERT_EQ(detail::Multiplicity(with, hkl, g, true), Get_Hkl_Multiplicity(hkl, g, true))
            << name << " " << h << k << l;
        ASSERT_EQ(detail::Multiplicity(without, hkl, g, false), Get_Hkl_Multiplicity(hkl, g, false))
            << name << " " << h << k << l;
      }
}

// Every setting of the table, built from its Hall symbol.
TEST(ScanTables, EverySettingOfTheTable) {
  namespace sgt = vdl::space_group_tables;
  sgt::Set_Settings_Table();
  const std::vector<sgt::Space_Group_Setting> rows = sgt::Settings_Table;
  int by_counts = 0;
  for (const auto& row : rows) {
    Space_Group g;
    vdl::symmetry::Set_SpaceGroup(row.Hall_Symbol, g, std::nullopt, std::nullopt, "HAL");
    ASSERT_FALSE(vdl::symmetry::Err_Symmetry) << row.Hall_Symbol;
    by_counts += detail::Make_Multiplicity_Table(g, true).by_counts;
    Expect_Same_Tests(g, row.Hall_Symbol);
  }
  EXPECT_EQ(by_counts, static_cast<int>(rows.size()));
}

// Operator lists whose rotations are not a group with each rotation equally
// often (a list not closed, a repeated rotation, a first operator other than
// the identity) and a list whose every operator has a translation.
TEST(ScanTables, ListsThatAreNotGroups) {
  const std::vector<std::pair<std::string, Space_Group>> groups = {
      {"open", test_groups::Hand_Group({"x,y,z", "y,-x,z"}, 1)},
      {"repeat", test_groups::Hand_Group({"x,y,z", "-x,-y,z", "-x,-y,z+1/2"}, 1)},
      {"first", test_groups::Hand_Group({"-x,-y,z", "x,y,z"}, 1)},
      {"centric", test_groups::Hand_Group({"x,y,z", "-x,y+1/2,-z+1/2"}, 2, {{0.5f, 0.5f, 0.5f}})},
      {"translated", test_groups::Hand_Group({"x+1/2,y,z", "-x,-y+1/4,z+1/3"}, 1)},
  };
  for (const auto& [name, g] : groups) {
    Expect_Same_Tests(g, name);
  }
  EXPECT_FALSE(detail::Make_Multiplicity_Table(groups[0].second, true).by_counts);
  EXPECT_FALSE(detail::Make_Multiplicity_Table(groups[1].second, true).by_counts);
  EXPECT_FALSE(detail::Make_Multiplicity_Table(groups[2].second, true).by_counts);
  EXPECT_TRUE(detail::Make_Multiplicity_Table(groups[3].second, true).by_counts);
}

}  // namespace
}  // namespace vdl::reflections
