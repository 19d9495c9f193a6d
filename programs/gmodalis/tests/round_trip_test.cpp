// Jobs written with the irreps of the committed database (data/PIR_data.txt)
// and read by modalis: for twenty groups at k = 0 (k equivalent to -k),
// modalis decomposes the magnetic representation over the block's irreps
// exactly as over the irreps it builds itself. The block numbers its
// representations past 9 and writes non-integral matrices with F10.5.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gmodalis/job/job.hpp"
#include "platform/records/records.hpp"
#include "platform/records/testing/spawn_program.hpp"

namespace {

namespace fs = std::filesystem;
namespace job = gmodalis::job;

fs::path Folder() {
  const fs::path d = fs::path(::testing::TempDir()) / ("gmodalis_round_trip_" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// The decomposition lines of a modalis listing.
std::vector<std::string> Decomposition(const fs::path& bsr) {
  std::ifstream in(bsr);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);)
    if (line.find("GAMMA(Magnetic)") != std::string::npos) out.push_back(line);
  return out;
}

class Round_Trip : public ::testing::TestWithParam<const char*> {
 protected:
  static inline bool loaded_ = false;  // the database is read once
};

TEST_P(Round_Trip, ModalisDecomposesOverTheDatabaseIrrepsAsOverItsOwn) {
  const std::string group = GetParam();
  const fs::path d = Folder();
  const std::string prefix = std::string(QS_SOURCE_DIR) + "/data/";
  job::Smb_Job j;
  job::Reset_Job(j);
  j.title = "round trip " + group;
  j.space_group = group;
  j.zone_label = "GM";
  j.polar = 0;
  j.atom_count = 1;
  j.atoms[0] = {"Fe", 0.11f, 0.23f, 0.37f};
  ASSERT_EQ(records::Write_Text_File((d / "own.smb").string(), job::Input_Lines(j, prefix, loaded_)),
            records::Ok);
  j.full_pir = 1;
  std::string message;
  const std::vector<std::string> lines = job::Input_Lines(j, prefix, loaded_, &message);
  ASSERT_TRUE(message.empty()) << message;
  ASSERT_EQ(records::Write_Text_File((d / "pir.smb").string(), lines), records::Ok);
  if (group == "F m -3 m") {
    // Ten irreps (IRREPR#10) and matrices of halves and sqrt(3)/2.
    bool tenth = false, reals = false;
    for (const std::string& l : lines) {
      tenth = tenth || l.rfind("IRREPR#10(", 0) == 0;
      reals = reals || l.find("  -0.50000   0.86603") != std::string::npos;
    }
    EXPECT_TRUE(tenth);
    EXPECT_TRUE(reals);
  }
  std::string screen;
  ASSERT_EQ(fixture::Run_Program(d, {QS_MODALIS, "own"}, screen), 0) << screen;
  ASSERT_EQ(fixture::Run_Program(d, {QS_MODALIS, "pir"}, screen), 0) << screen;
  const std::vector<std::string> own = Decomposition(d / "own.bsr"), pir = Decomposition(d / "pir.bsr");
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(pir, own);
  fs::remove_all(d);
}

INSTANTIATE_TEST_SUITE_P(Groups, Round_Trip,
                         ::testing::Values("P -1", "P 2/m", "P 21/m", "C 2/m", "P 21/c", "P m m m", "P n m a",
                                           "C m c m", "C m m m", "I m m m", "P 4/m m m", "I 4/m m m",
                                           "P 42/m n m", "I 4/m c m", "R -3 m", "P 6/m m m", "P 63/m m c",
                                           "P m -3 m", "F m -3 m", "I m -3 m"));

// Points of the zone boundary (k equivalent to -k): modalis decomposes over
// the database's representations, of the full group or of the extended
// little group, as over the small irreps it builds itself.
struct Point_Case {
  const char* group;
  std::array<float, 3> k;
  const char* label;
  bool full;
};

class Point_Round_Trip : public ::testing::TestWithParam<Point_Case> {
 protected:
  static inline bool loaded_ = false;
};

TEST_P(Point_Round_Trip, ModalisDecomposesOverTheDatabaseIrrepsAsOverItsOwn) {
  const Point_Case c = GetParam();
  const fs::path d = Folder();
  const std::string prefix = std::string(QS_SOURCE_DIR) + "/data/";
  job::Smb_Job j;
  job::Reset_Job(j);
  j.title = std::string("point round trip ") + c.group;
  j.space_group = c.group;
  j.zone_label = c.label;
  j.k = c.k;
  j.polar = 0;
  j.atom_count = 1;
  j.atoms[0] = {"Fe", 0.11f, 0.23f, 0.37f};
  ASSERT_EQ(records::Write_Text_File((d / "own.smb").string(), job::Input_Lines(j, prefix, loaded_)),
            records::Ok);
  (c.full ? j.full_pir : j.extended) = 1;
  std::string message;
  const std::vector<std::string> lines = job::Input_Lines(j, prefix, loaded_, &message);
  ASSERT_TRUE(message.empty()) << message;
  ASSERT_EQ(records::Write_Text_File((d / "pir.smb").string(), lines), records::Ok);
  std::string screen;
  ASSERT_EQ(fixture::Run_Program(d, {QS_MODALIS, "own"}, screen), 0) << screen;
  ASSERT_EQ(fixture::Run_Program(d, {QS_MODALIS, "pir"}, screen), 0) << screen;
  const std::vector<std::string> own = Decomposition(d / "own.bsr"), pir = Decomposition(d / "pir.bsr");
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(pir, own);
  fs::remove_all(d);
}

INSTANTIATE_TEST_SUITE_P(Points, Point_Round_Trip,
                         ::testing::Values(Point_Case{"P m m m", {0.5f, 0, 0}, "X", false},
                                           Point_Case{"P m m m", {0.5f, 0, 0}, "X", true},
                                           Point_Case{"P n m a", {0, 0, 0.5f}, "Z", false},
                                           Point_Case{"P 21/c", {0.5f, 0, 0.5f}, "E", false},
                                           Point_Case{"P 4/m m m", {0.5f, 0.5f, 0}, "M", false},
                                           Point_Case{"P 4/m m m", {0.5f, 0.5f, 0.5f}, "A", false},
                                           Point_Case{"P 4/m m m", {0.5f, 0.5f, 0}, "M", true},
                                           Point_Case{"F m -3 m", {1, 0, 0}, "X", false},
                                           Point_Case{"F m -3 m", {0.5f, 0.5f, 0.5f}, "L", false},
                                           Point_Case{"I m -3 m", {0, 0, 1}, "H", true},
                                           Point_Case{"P 63/m m c", {0.5f, 0, 0}, "M", false},
                                           Point_Case{"P m -3 m", {0, 0.5f, 0.5f}, "M", false},
                                           Point_Case{"R -3 m", {0.5f, 0, 0.5f}, "L", false},
                                           Point_Case{"I 4/m m m", {0.5f, 0.5f, 0}, "X", false},
                                           Point_Case{"F d -3 m", {1, 0, 0}, "X", false}));

}  // namespace
