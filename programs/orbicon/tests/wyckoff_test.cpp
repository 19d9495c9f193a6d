// Wyckoff positions derived from the operators against cctbx's
// wyckoff_table() for the 230 standard settings and 60 others; the data
// file itgen.spg; the file operation's screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "orbicon/groups/wyckoff.hpp"
#include "orbicon_run.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/recording.hpp"
#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/state.hpp"

namespace {

using namespace orbicon_run;
namespace sym = vdl::symmetry;

struct Setting {
  std::string symbol;
  std::vector<int> mult;  // from the last letter to "a"
};

std::vector<Setting> Fixture() {
  std::vector<Setting> out;
  for (const std::string& line : Lines(Bytes(fs::path(QS_TEST_DATA) / "wyckoff.txt"))) {
    if (line.rfind("#", 0) == 0) continue;
    if (line.rfind("GROUP ", 0) == 0) {
      out.push_back({line.substr(6), {}});
    } else {
      out.back().mult.push_back(std::stoi(line));
    }
  }
  return out;
}

std::vector<int> Sorted_Multiplicities(const sym::Wyckoff_Info& w) {
  std::vector<int> m;
  for (int32_t k = 0; k < w.Num_Positions; ++k)
    m.push_back(w.Positions[static_cast<std::size_t>(k)].Multiplicity);
  std::sort(m.begin(), m.end());
  return m;
}

// The positions derived from a group's operators against cctbx, every
// standard setting and the other settings.
TEST(WyckoffPositions, DerivedPositionsEqualCctbx) {
  const auto fixture = Fixture();
  ASSERT_EQ(fixture.size(), 290u);
  for (const Setting& s : fixture) {
    sym::Space_Group group;
    sym::Set_SpaceGroup(s.symbol, group);
    ASSERT_FALSE(sym::Err_Symmetry) << s.symbol;
    std::vector<int> want = s.mult;
    std::sort(want.begin(), want.end());
    const sym::Wyckoff_Info derived = orbicon::groups::Derived_Wyckoff_Positions(group);
    EXPECT_EQ(Sorted_Multiplicities(derived), want) << s.symbol << " (" << group.Group_Number << ")";
    // Each orbit, written out, is as long as its multiplicity says.
    for (int32_t k = 0; k < derived.Num_Positions; ++k) {
      const sym::Wyckoff_Position& w = derived.Positions[static_cast<std::size_t>(k)];
      EXPECT_EQ(w.Multiplicity, group.Num_Centring_Vectors * w.Orbit_Count)
          << s.symbol << ": " << w.Orbit_Texts[0];
    }
  }
}

TEST(WyckoffPositions, WorkingFormsOfPositionTexts) {
  using orbicon::groups::Read_Position_Text;
  const auto p = Read_Position_Text("x,-x,1/4");
  EXPECT_EQ(p.ip, (vdl::math3d::Vec3<int32_t>{1, 1, 0}));
  EXPECT_FLOAT_EQ(p.v[1], -1.0F);
  EXPECT_FLOAT_EQ(p.x[2], 0.25F);
  // One free coordinate takes its own axis letter.
  auto q = Read_Position_Text("1/2,0,x");
  orbicon::groups::Standard_Position_Form(q);
  EXPECT_EQ(q.ip, (vdl::math3d::Vec3<int32_t>{0, 0, 3}));
  EXPECT_FLOAT_EQ(q.x[0], 0.5F);
}

// Every symbol of data/itgen.spg builds its group, which is the table's
// setting of that row.
TEST(WyckoffPositions, ItgenSymbolsBuildTheirTableSettings) {
  vdl::space_group_tables::Set_Settings_Table();
  std::vector<std::string> symbols;
  for (const std::string& line : Lines(Bytes(fs::path(QS_SOURCE_DIR) / "data/itgen.spg")))
    if (line.rfind("SPGR", 0) == 0) symbols.push_back(vdl::Trimmed(line.substr(11, 29), vdl::Trim::Both));
  ASSERT_EQ(symbols.size(), vdl::space_group_tables::Settings_Table.size());
  for (std::size_t r = 0; r < symbols.size(); ++r) {
    sym::Space_Group group;
    sym::Set_SpaceGroup(symbols[r], group);
    ASSERT_FALSE(sym::Err_Symmetry) << symbols[r] << ": " << sym::Err_Symmetry_Mess;
    const auto& row = vdl::space_group_tables::Settings_Table[r];
    EXPECT_EQ(group.Group_Number, row.Number) << symbols[r];
    EXPECT_TRUE(vdl::Same_Text(vdl::Trimmed(group.Hall_Symbol, vdl::Trim::Both), row.Hall_Symbol))
        << symbols[r] << ": " << group.Hall_Symbol << " vs " << row.Hall_Symbol;
  }
}

// The file operation in a folder: a missing itgen.spg is reported and not
// created; a file of three groups (one line not "SPGR", a setting the table
// carries no positions for) leaves the outcome of the last group; groups
// whose counts agree leave the file empty.
TEST(WyckoffPositions, FileOperationReadsItgenAndCreatesNothing) {
  const fs::path dir = Fresh_Folder();
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  vdl::messages::Start_Recording();
  orbicon::groups::Wyckoff_Information_File();
  EXPECT_NE(vdl::messages::Recorded().screen.find(" The file ITGEN.SPG is not present"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "itgen.spg"));
  std::ofstream(dir / "itgen.spg")
      << "! three groups\nSPGR    1  P 1\nspgr    2  P -1\nSPGR  228  -F 4ud 2vw 3\n";
  vdl::messages::Start_Recording();
  orbicon::groups::Wyckoff_Information_File();
  const std::string screen = vdl::messages::Recorded().screen;
  EXPECT_NE(screen.find(" Grupo Espacial: P 1"), std::string::npos);
  EXPECT_EQ(screen.find("P -1"), std::string::npos);
  EXPECT_NE(screen.find(" Grupo Espacial: -F 4ud 2vw 3"), std::string::npos);
  const std::string inf = Bytes(dir / "Wyckoff_Positions.inf");
  EXPECT_NE(inf.find(" => Special Wyckoff Positions for"), std::string::npos);
  EXPECT_NE(inf.find("1/8,1/8,1/8"), std::string::npos);
  // P 1 (nothing to examine) and P 4/m m m (counts agree): the file is left empty.
  for (const char* line : {"SPGR    1  P 1\n", "SPGR  123  P 4/m m m\n"}) {
    std::ofstream(dir / "itgen.spg") << line;
    vdl::messages::Start_Recording();
    orbicon::groups::Wyckoff_Information_File();
    EXPECT_TRUE(fs::exists(dir / "Wyckoff_Positions.inf")) << line;
    EXPECT_EQ(fs::file_size(dir / "Wyckoff_Positions.inf"), 0u) << line;
  }
  vdl::messages::Set_Message_Sink(vdl::messages::Console_Sink);
  fs::current_path(here);
  fs::remove_all(dir);
}

}  // namespace
