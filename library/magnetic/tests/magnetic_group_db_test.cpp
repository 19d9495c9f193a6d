#include "magnetic/magnetic_group_db.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "magnetic/internal.hpp"
#include "magnetic/magnetic_database.hpp"
#include "magnetic/magnetic_settings.hpp"

namespace mag = vdl::magnetic;

namespace {

std::vector<std::string> Fixture_Lines(const std::string& name) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

// The checksum of tools/magnetic/make_magnetic_fixtures.py: the sum of the
// 64-bit FNV-1a hashes of "r11 ... r33 t1 t2 t3 s", translations in 48ths.
uint64_t Fnv(const std::string& text) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ULL;
  return h;
}

uint64_t Checksum(const mag::Magnetic_Space_Group_Type& g, std::size_t& distinct) {
  std::set<std::string> keys;
  for (std::size_t k = 0; k < g.Sym_Ops.size(); ++k) {
    std::ostringstream s;
    for (const auto& row : g.Sym_Ops[k].Rotation)
      for (int32_t v : row) s << v << ' ';
    for (float t : g.Sym_Ops[k].Translation) s << ((std::lround(t * 48.0f) % 48) + 48) % 48 << ' ';
    s << static_cast<int>(g.Mag_Ops[k].Time_Inversion);
    keys.insert(s.str());
  }
  distinct = keys.size();
  uint64_t sum = 0;
  for (const auto& k : keys) sum += Fnv(k);
  return sum;
}

class Group_DB : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::setenv("QUANDREL", QS_SUITE_FOLDER, 1); }
  static void TearDownTestSuite() {
    ::unsetenv("QUANDREL");
    mag::Deallocate_Magnetic_Database();
  }
  static void Read_Store() {
    mag::Read_Magnetic_Database();
    ASSERT_FALSE(mag::Err_Magnetic_Database) << mag::Err_Magnetic_Database_Mess;
  }
};

TEST_F(Group_DB, EveryGroupHasTheNumbersAndTypeOfSpglib) {
  Read_Store();
  const auto lines = Fixture_Lines("magnetic_types.txt");
  ASSERT_EQ(lines.size(), 1651u);
  for (const std::string& line : lines) {
    std::istringstream in(line);
    int32_t g = 0, type = 0, number = 0;
    std::string bns, og;
    in >> g >> bns >> og >> type >> number;
    mag::Magnetic_Space_Group_Type group;
    mag::detail::Magnetic_Group_From_Store(g, "", std::nullopt, false, group);
    ASSERT_FALSE(mag::Err_Magnetic_Symmetry) << g << ": " << mag::Err_Magnetic_Symmetry_Mess;
    EXPECT_EQ(group.Shubnikov_Number, g);
    EXPECT_EQ(group.BNS_Number, bns) << g;
    EXPECT_EQ(group.OG_Number, og) << g;
    EXPECT_EQ(group.Magnetic_Type, type) << g;
    // spglib's reference group is that of the BNS number; the parent of a
    // type-4 group is the group of its OG number.
    EXPECT_EQ(std::stoi(bns), number) << g;
    EXPECT_EQ(group.Parent_Number, type == 4 ? std::stoi(og) : number) << g;
  }
}

TEST_F(Group_DB, OperatorSetsAndSettingChangesEqualPymatgen) {
  Read_Store();
  const auto lines = Fixture_Lines("magnetic_operators.txt");
  ASSERT_GT(lines.size(), 2100u);
  for (const std::string& line : lines) {
    std::istringstream in(line);
    int32_t g = 0;
    std::size_t count = 0;
    uint64_t sum = 0;
    std::string setting;
    in >> g >> setting >> count >> sum;
    mag::Magnetic_Space_Group_Type group;
    mag::detail::Magnetic_Group_From_Store(g, setting, std::nullopt, false, group);
    if (count == 0) {  // a cell that does not suit the group
      EXPECT_TRUE(mag::Err_Magnetic_Symmetry) << line;
      EXPECT_EQ(mag::Err_Magnetic_Symmetry_Mess,
                " => The setting change does not suit the group: its rotations are not integral");
      EXPECT_TRUE(group.Sym_Ops.empty());
      continue;
    }
    ASSERT_FALSE(mag::Err_Magnetic_Symmetry) << line << ": " << mag::Err_Magnetic_Symmetry_Mess;
    std::size_t distinct = 0;
    EXPECT_EQ(Checksum(group, distinct), sum) << line;
    EXPECT_EQ(distinct, count) << line;
    EXPECT_EQ(group.Sym_Ops.size(), count) << line;
    EXPECT_EQ(static_cast<std::size_t>(group.Multip), count) << line;
    // Every moment matrix is det(R) R with the operator's time inversion
    // (zero for a grey group).
    for (std::size_t k = 0; k < group.Sym_Ops.size(); ++k) {
      const int32_t t = mag::detail::Time_Inversion_Of(group.Sym_Ops[k].Rotation, group.Mag_Ops[k].Rotation);
      EXPECT_EQ(static_cast<float>(t), group.Mag_Ops[k].Time_Inversion) << line << " op " << k + 1;
    }
  }
}

}  // namespace
