// The profile-intensity file: a fixture with the record shapes that matter
// (nine values over two lines, eight on one, a value without a point, the
// record that stops the reading), the malformed variants as a table, and
// the file naming of the reader.
#include "qd/spr_file/spr_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/testing/scratch_dir.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/strings/findfmt.hpp"

namespace {

using namespace qd;
using namespace qd::spr_file;
namespace fmt = vdl::strings;

std::vector<std::string> Fixture_Lines() {
  std::ifstream in(std::string(QS_TEST_DATA) + "/crystal.spr");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Write_File(const std::string& name, const std::vector<std::string>& lines) {
  const std::string path = fixture::Scratch_Dir() + "/" + name;
  std::ofstream out(path);
  for (const std::string& l : lines) out << l << '\n';
  return path;
}

TEST(Spr_File, FixtureRecords) {
  Spr_Data d;
  std::string message;
  ASSERT_TRUE(Parse_Spr_Lines(Fixture_Lines(), "crystal.spr", 0, 20000, d, message)) << message;
  EXPECT_EQ(d.M, 300);
  ASSERT_EQ(d.records.size(), 4u);
  // Record 4 has i2 = 305 above Num_Ref (300 from line 2): it stops the
  // reading, stays in the array with its profile made but not read, and its
  // V2 still counts in the mean over the four announced.
  EXPECT_EQ(d.count, 3);
  EXPECT_FLOAT_EQ(d.sum_v1, 15.0f);
  EXPECT_FLOAT_EQ(d.mean_v2, 3.0f);
  const Spr_Record& r1 = d.records[0];
  EXPECT_EQ(r1.n, 9);
  ASSERT_EQ(r1.profile.size(), 9u);
  EXPECT_FLOAT_EQ(r1.profile[7], 0.8f);
  EXPECT_FLOAT_EQ(r1.profile[8], 0.9f);
  EXPECT_FLOAT_EQ(r1.V1, 10.5f);
  EXPECT_FLOAT_EQ(r1.V3, 0.1f);
  EXPECT_FLOAT_EQ(r1.V5, 0.3f);
  EXPECT_EQ(r1.j2, 20000 - 9 + 1);
  EXPECT_EQ(r1.j1, 20000 - 1 + 1);
  const Spr_Record& r2 = d.records[1];
  ASSERT_EQ(r2.profile.size(), 8u);
  EXPECT_FLOAT_EQ(r2.profile[3], 1.2345f);  // four implied decimals
  EXPECT_FLOAT_EQ(r2.profile[7], 8.0f);
  EXPECT_EQ(d.records[2].n, 1);
  EXPECT_FLOAT_EQ(d.records[2].profile[0], 0.5f);
  const Spr_Record& r4 = d.records[3];
  EXPECT_EQ(r4.n, 7);
  EXPECT_EQ(r4.profile, std::vector<float>(7, 0.0f));
  EXPECT_FLOAT_EQ(r4.V1, 100.0f);
  // A Num_Ref of its own replaces M (record 3, i2 = 18, now stops the
  // reading); a small MaxREFLX gives ends of 1.
  ASSERT_TRUE(Parse_Spr_Lines(Fixture_Lines(), "crystal.spr", 17, 5, d, message)) << message;
  EXPECT_EQ(d.count, 2);
  EXPECT_FLOAT_EQ(d.sum_v1, 14.75f);
  EXPECT_FLOAT_EQ(d.mean_v2, 1.5f);
  EXPECT_EQ(d.records[0].j2, 1);
  EXPECT_EQ(d.records[0].j1, 5);
}

TEST(Spr_File, NoRecords) {
  const std::vector<std::string> lines = {"title", "0 25", "", ""};
  Spr_Data d;
  d.mean_v2 = 7.0f;
  std::string message;
  ASSERT_TRUE(Parse_Spr_Lines(lines, "none.spr", 10, 100, d, message)) << message;
  EXPECT_EQ(d.count, 0);
  EXPECT_TRUE(d.records.empty());
  EXPECT_EQ(d.mean_v2, 0.0f);
}

TEST(Spr_File, MalformedFilesNameLineAndField) {
  struct Case {
    const char* what;
    std::size_t line;              // 1-based line to replace (0: cut the file after `cut` lines)
    std::string text;              // its new text
    std::size_t cut;               // lines kept when line is 0
    const char* expected;          // part of the message
    const char* counts = "4 300";  // line 2
  };
  const std::vector<Case> cases = {
      {"header cut", 0, "", 3, "bad.spr, line 4: the header"},
      {"counts unreadable", 2, "four 300", 0, "bad.spr, line 2: the record count"},
      {"negative count", 2, "-1 300", 0, "count -1 is negative"},
      {"count beyond the file", 2, "40 300", 0, "count 40 is more than the 8 lines"},
      {"record field", 5, "1 1 1 9 10.5 x 0 0 0", 0, "line 5: record 1: V2 cannot be read"},
      {"record short", 8, "2 1 10", 0, "line 8: record 2: i2 cannot be read"},
      {"profile too long", 5, "1 1 -2000000000 9 10.5 2 0 0 0", 0, "record 1: i1 -2000000000 and i2 9"},
      {"profile line short", 7, "                              0.9000", 0, ""},
      {"profile line short", 9, std::string(24, ' ') + "      1.0000", 0,
       "line 9: record 2: the profile line"},
      {"profile value", 6, std::string(24, ' ') + "      0.1000        abcd" + std::string(72, '1'), 0,
       "line 6: record 1: profile value 2 cannot be read"},
      {"profile lines missing", 0, "", 6, "line 5: record 1: i1 1 and i2 9 give 9 profile values", "1 300"},
      {"record missing", 0, "", 11, "line 12: record 4 is missing"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = Fixture_Lines();
    if (c.line == 0)
      lines.resize(c.cut);
    else
      lines[c.line - 1] = c.text;
    if (c.line != 2) lines[1] = c.counts;
    Spr_Data d;
    d.count = -5;
    std::string message;
    const bool ok = Parse_Spr_Lines(lines, "bad.spr", 0, 20000, d, message);
    if (*c.expected == '\0') {
      // A line that still reaches its last field is not short.
      EXPECT_TRUE(ok) << c.what << ": " << message;
      continue;
    }
    EXPECT_FALSE(ok) << c.what;
    EXPECT_NE(message.find(c.expected), std::string::npos) << c.what << ": " << message;
    EXPECT_EQ(d.count, -5) << c.what;
  }
}

TEST(Spr_File, ReaderNamesTheFileAndReplacesTheState) {
  const std::string dir = fixture::Scratch_Dir();
  const std::string plain = Write_File("sample.spr", Fixture_Lines());
  Pcr_Pat(1).Spr_File_Names = dir + "/sample";
  Pcr.Num_Ref = 0;
  Dim.MaxREFLX = 20000;
  fmt::FindFMT_Error = 0;
  Read_Spr_File(1);
  ASSERT_EQ(fmt::FindFMT_Error, 0) << fmt::FindFMT_Message.lines[0] << fmt::FindFMT_Message.lines[1];
  EXPECT_EQ(Pcr.Num_Ref, 300);
  EXPECT_EQ(Spr_Count, 3);
  EXPECT_EQ(Spr_Records.size(), 4u);
  EXPECT_FLOAT_EQ(Spr_Mean_V2, 3.0f);

  // A second file replaces the first one's records.
  Write_File("small.dat",
             {"t", "1 50", "", "", "1 1 1 2 2.5 4 0 0 0", std::string(24, ' ') + "         1.0         2.0"});
  Pcr_Pat(1).Spr_File_Names = dir + "/small.dat";
  Read_Spr_File(1);
  ASSERT_EQ(fmt::FindFMT_Error, 0);
  EXPECT_EQ(Pcr.Num_Ref, 300);  // kept: it was no longer 0
  ASSERT_EQ(Spr_Records.size(), 1u);
  EXPECT_FLOAT_EQ(Spr_Records[0].profile[1], 2.0f);
  EXPECT_FLOAT_EQ(Spr_Sum_V1, 2.5f);

  // A missing file with its own extension is named with ".spr" after it.
  Pcr_Pat(1).Spr_File_Names = dir + "/missing.dat";
  Read_Spr_File(1);
  EXPECT_EQ(fmt::FindFMT_Error, 100);
  ASSERT_EQ(fmt::FindFMT_Message.count, 1);
  EXPECT_EQ(fmt::FindFMT_Message.lines[0],
            " Error reading the profile intensity file: " + dir + "/missing.dat.spr");

  // A malformed file reports where and keeps the state.
  Write_File("broken.spr", {"t", "2 50", "", "", "1 1 1 2 2.5 4 0 0"});
  Pcr_Pat(1).Spr_File_Names = dir + "/broken";
  fmt::FindFMT_Error = 0;
  Read_Spr_File(1);
  EXPECT_EQ(fmt::FindFMT_Error, 100);
  ASSERT_EQ(fmt::FindFMT_Message.count, 2);
  EXPECT_NE(fmt::FindFMT_Message.lines[1].find("broken.spr, line 2: the record count 2"), std::string::npos);
  EXPECT_EQ(Spr_Records.size(), 1u);
  fmt::FindFMT_Error = 0;
}

}  // namespace
