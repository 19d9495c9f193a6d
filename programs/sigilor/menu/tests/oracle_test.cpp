// Sigilor's lookups against spglib and pymatgen: every group of the
// database found by its Litvin number, its OG and BNS labels and symbols,
// with the type and the OG-BNS transformation the oracles give.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "sigilor/menu/menu.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/magnetic_database.hpp"
#include "vdl/magnetic/magnetic_db_listing.hpp"

namespace {

namespace mag = vdl::magnetic;
using sigilor::menu::Find_Group;
using sigilor::menu::Query;

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (auto p = text.find(" | "); p != std::string::npos; p = text.find(" | ", at)) {
    out.push_back(text.substr(at, p - at));
    at = p + 3;
  }
  out.push_back(text.substr(at));
  return out;
}

// "(c,-b,2a; 1/2,1/2,1/2)" and "c,-b,2a;1/2,1/2,1/2" alike.
std::string Bare(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '(' && c != ')') out += c;
  return out;
}

TEST(Sigilor_Oracle, EveryGroupIsFoundByEachKeyAsSpglibAndPymatgenSay) {
  ::setenv("QUANDREL", QS_SOURCE_DIR "/data", 1);
  mag::Read_Magnetic_Database();
  ASSERT_FALSE(mag::Err_Magnetic_Database) << mag::Err_Magnetic_Database_Mess;
  std::ifstream in(QS_TEST_DATA "/magnetic_groups.txt");
  ASSERT_TRUE(in);
  std::string line, m;
  int groups = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto p = Split(line);
    SCOPED_TRACE(line);
    const int32_t g = Find_Group(Query::BNS_Label, p[2], m);
    ASSERT_GT(g, 0) << m;
    // The database is in BNS order, as the UNI numbers are.
    EXPECT_EQ(g, std::stoi(p[0]));
    EXPECT_EQ(Find_Group(Query::OG_Label, p[3], m), g) << m;
    EXPECT_EQ(Find_Group(Query::OG_Serial, p[1], m), g) << m;
    EXPECT_EQ(Find_Group(Query::BNS_Symbol, p[5], m), g) << m;
    EXPECT_EQ(Find_Group(Query::OG_Symbol, p[6], m), g) << m;
    EXPECT_EQ(sigilor::menu::BNS_Label(g), p[2]);
    EXPECT_EQ(sigilor::menu::OG_Label(g), p[3]);
    const auto& e = mag::Magnetic_Database.Groups[static_cast<std::size_t>(g - 1)];
    EXPECT_EQ(e.Mag_Group_Type, std::stoi(p[4]));
    EXPECT_EQ(vdl::Trimmed(e.BNS_Symbol_Text, vdl::Trim::Trailing), p[5]);
    EXPECT_EQ(vdl::Trimmed(e.OG_Symbol_Text, vdl::Trim::Trailing), p[6]);
    if (e.Mag_Group_Type == 4) {
      EXPECT_EQ(Bare(mag::OG_BNS_Transformation_Text(e, true, 60)), Bare(p[7]));
    }
    ++groups;
  }
  EXPECT_EQ(groups, 1651);
}

}  // namespace
