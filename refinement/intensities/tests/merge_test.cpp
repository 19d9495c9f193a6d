// Merging of equivalent reflections against cctbx merge_equivalents, and
// the file rewritten with the unique list.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "platform/records/testing/scratch_dir.hpp"
#include "qd/intensities/merge.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/cell/metrics.hpp"
#include "vdl/symmetry/builder.hpp"

namespace {

using namespace qd;
using namespace qd::intensities;

// Checks the merging of equivalent reflections at three levels: the parsing of record lines, the
// grouping with its statistics, and the rewriting of an open unit. Load turns a reference file
// into record lines plus the count and mean expected for each index, and Merge_Fixture parses and
// merges those lines for the tests that compare with reference data. The other tests build their
// few records by hand, so their results can be followed on paper. The last one works through the
// global run state, which it sets up itself.
struct Fixture_File {
  std::string symbol;
  std::array<float, 6> cell{};
  bool friedel = true;
  std::vector<std::string> records;
  std::map<std::array<int32_t, 3>, std::pair<int32_t, double>> expected;
};

// A data line is record|count|mean. The record text is kept whole for the parser under test, and
// is read here a second time only to get the index that keys the expected values.
Fixture_File Load(const std::string& name) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/" + name);
  Fixture_File f;
  std::string line;
  int comment = 0;
  while (std::getline(in, line)) {
    if (line[0] == '#') {
      // Only the second comment line is a header, in the form symbol | cell | flag; the other
      // comment lines are passed over.
      if (++comment == 2) {
        const auto a = line.find('|'), b = line.find('|', a + 1);
        // Drops the leading "# " and the blank before the bar: in "# P 21/c |" the bar is at 9, so
        // 6 characters from position 2 give "P 21/c".
        f.symbol = line.substr(2, a - 3);
        std::istringstream c(line.substr(a + 1, b - a - 1));
        for (float& v : f.cell) c >> v;
        // The flag must be the very last character; a trailing blank would read as false.
        f.friedel = line.back() == '1';
      }
      continue;
    }
    const auto a = line.find('|'), b = line.find('|', a + 1);
    f.records.push_back(line.substr(0, a));
    Merge_Record r;
    records::Read_Formatted("(3i4,5f14.6)", f.records.back(),
                            {r.h[0], r.h[1], r.h[2], r.fcalc, r.phase, r.fobs, r.sigma, r.s});
    // Stored under each record's own index, so a group can be looked up by whichever member the
    // merge puts first.
    f.expected[r.h] = {std::stoi(line.substr(a + 1, b - a - 1)), std::stod(line.substr(b + 1))};
  }
  return f;
}

// A fixture's records parsed and merged in its group.
struct Merged {
  Fixture_File file;
  // In ascending s after the merge; the groups refer to positions in this order, not in the
  // file's.
  std::vector<Merge_Record> recs;
  std::vector<Merge_Group> groups;
  Merge_Stats st;
};

::testing::AssertionResult Merge_Fixture(const std::string& name, Merged& m) {
  m.file = Load(name);
  vdl::symmetry::Space_Group group;
  vdl::symmetry::Set_SpaceGroup(m.file.symbol, group);
  std::string message;
  if (!Parse_Merge_Records(m.file.records, name, m.recs, message))
    return ::testing::AssertionFailure() << message;
  std::vector<std::string> lines;
  Merge_Records(m.recs, group, m.file.friedel, m.groups, m.st, lines);
  return ::testing::AssertionSuccess();
}

// A blank line ends the records after the last one; before more records it
// is refused by its line, never read as the record 0 0 0.
TEST(Merge, ABlankLineIsNoRecord) {
  const std::string a = "   1   0   0      1.000000      0.000000      1.000000      0.100000      0.100000";
  const std::string b = "   2   0   0      1.000000      0.000000      1.000000      0.100000      0.200000";
  std::vector<Merge_Record> recs;
  std::string message;
  EXPECT_TRUE(Parse_Merge_Records(std::vector<std::string>{a, b, "", " "}, "m.fou", recs, message))
      << message;
  EXPECT_EQ(recs.size(), 2u);
  EXPECT_FALSE(Parse_Merge_Records(std::vector<std::string>{a, "", b}, "m.fou", recs, message));
  // rfind from position 0 tests for a prefix, so the message may go on after the quoted text.
  EXPECT_EQ(message.rfind(" => m.fou, line 2: a blank line stands before the reflection of line 3", 0), 0u)
      << message;
}

// The groups may come in any order, since each is looked up through its first record. Comparing
// the summed group sizes with the record count shows that no reflection was lost or counted twice
// overall.
TEST(Merge, GroupsAndMeansAgreeWithCctbx) {
  for (const char* name : {"merge_p21c.txt", "merge_p212121_friedel.txt", "merge_p212121_anomalous.txt"}) {
    SCOPED_TRACE(name);
    Merged m;
    ASSERT_TRUE(Merge_Fixture(name, m));
    const Fixture_File& f = m.file;
    const std::vector<Merge_Record>& recs = m.recs;
    const std::vector<Merge_Group>& groups = m.groups;
    const Merge_Stats& st = m.st;
    for (std::size_t i = 1; i < recs.size(); ++i) EXPECT_LE(recs[i - 1].s, recs[i].s);
    int32_t total = 0;
    for (const Merge_Group& g : groups) {
      // ini counts from 1, hence the shift; at() throws if the index is not in the reference file.
      const auto& want = f.expected.at(recs[static_cast<std::size_t>(g.ini - 1)].h);
      EXPECT_EQ(g.neqv, want.first);
      EXPECT_NEAR(g.mean, want.second, 1e-5 * want.second);
      total += g.neqv;
    }
    EXPECT_EQ(total, static_cast<int32_t>(recs.size()));
    EXPECT_EQ(st.groups, static_cast<int32_t>(groups.size()));
  }
}

// The listing's statistics against numpy over the cctbx groups; the average
// sigma where no two groups share a sin(theta)/lambda.
TEST(Merge, StatisticsAgreeWithNumpy) {
  std::ifstream in(std::string(QS_TEST_DATA) + "/merge_stats.txt");
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::string name, avg;
    int32_t n = 0, groups_n = 0, equivalents = 0;
    double r_int = 0.0, r_w = 0.0;
    is >> name >> n >> groups_n >> equivalents >> r_int >> r_w >> avg;
    SCOPED_TRACE(name);
    Merged m;
    ASSERT_TRUE(Merge_Fixture(name, m));
    const Merge_Stats& st = m.st;
    EXPECT_EQ(st.n, n);
    EXPECT_EQ(st.groups, groups_n);
    EXPECT_EQ(st.equivalents, equivalents);
    EXPECT_NEAR(st.r_internal, r_int, 1e-4 * r_int);
    EXPECT_NEAR(st.r_weighted, r_w, 1e-4 * r_w);
    // A dash marks a fixture whose average sigma is not compared.
    if (avg != "-") {
      EXPECT_NEAR(st.average_sigma, std::stod(avg), 1e-5 * std::stod(avg));
    }
    ++checked;
  }
  // Without this count a missing or empty statistics file would pass, as the loop would never run.
  EXPECT_EQ(checked, 3);
}

// The statistics of two small groups by hand; a null sigma gives equal
// weights; no group of two leaves both R values 0.
TEST(Merge, StatisticsAndGuards) {
  vdl::symmetry::Space_Group group;
  // The inversion of P -1 makes h and -h equivalent by symmetry, so the pairs below merge even
  // though the Friedel argument is false.
  vdl::symmetry::Set_SpaceGroup("P -1", group);
  auto rec = [](int32_t h, int32_t k, int32_t l, float f, float s, float stl) {
    Merge_Record r;
    r.h = {h, k, l};
    r.fobs = f;
    r.sigma = s;
    r.s = stl;
    return r;
  };
  std::vector<Merge_Record> recs = {rec(1, 0, 0, 10.0f, 1.0f, 0.1f), rec(-1, 0, 0, 12.0f, 2.0f, 0.1f),
                                    rec(0, 1, 0, 5.0f, 0.0f, 0.2f), rec(0, -1, 0, 7.0f, 1.0f, 0.2f)};
  std::vector<Merge_Group> groups;
  Merge_Stats st;
  std::vector<std::string> lines;
  Merge_Records(recs, group, false, groups, st, lines);
  ASSERT_EQ(groups.size(), 2u);
  // The weights are 1/sigma^2, here 1 and 1/4: (10 + 3) / 1.25 = 10.4.
  EXPECT_NEAR(groups[0].mean, (10.0f + 12.0f / 4.0f) / 1.25f, 1e-5f);
  EXPECT_FLOAT_EQ(groups[0].sigma, 3.0f);  // sigma(1) + sigma(2) over Fin - Ini = 1
  EXPECT_FLOAT_EQ(groups[1].mean, 6.0f);   // equal weights with a null sigma
  EXPECT_EQ(st.equivalents, 4);
  const float mean = groups[0].mean;
  // Absolute deviations from the means: 0.4 + 1.6 in the first group and 1 + 1 in the second, 4 in
  // all. The intensities sum to 34, so the internal R is about 11.76 percent.
  const float a = std::abs(mean - 10.0f) + std::abs(mean - 12.0f) + 2.0f;
  EXPECT_NEAR(st.r_internal, 100.0f * a / 34.0f, 1e-4f);
  // The same groups and st are passed again, so these checks also show that the values of the call
  // before do not linger.
  recs = {rec(1, 0, 0, 10.0f, 1.0f, 0.1f)};
  Merge_Records(recs, group, false, groups, st, lines);
  EXPECT_EQ(st.equivalents, 0);
  EXPECT_FLOAT_EQ(st.r_weighted, 0.0f);
  recs.clear();
  Merge_Records(recs, group, false, groups, st, lines);
  EXPECT_EQ(st.groups, 0);
  EXPECT_FLOAT_EQ(st.average_sigma, 0.0f);
}

// The unit is rewritten with the unique list; the listing names the counts;
// an X-ray pattern 1 keeps Friedel pairs apart in this call only.
TEST(Merge, RewritesTheUnit) {
  Print_Message = [](std::string_view) {};
  Pcr = Pcr_Control{};
  Pcr.File_Names[0] = fixture::Scratch_Dir() + "/mergejob";
  Phase(1) = Phase_Control{};
  // This group has no inversion, so 1 2 3 and -1 -2 -3 are related as a Friedel pair only, and
  // whether they merge depends on JOBTYP alone.
  vdl::symmetry::Set_SpaceGroup("P 21 21 21", Phase(1).Spg);
  vdl::cell::Set_Crystal_Cell({6.2f, 7.7f, 9.9f}, {90.0f, 90.0f, 90.0f}, Phase(1).Cell);
  const std::string fou = fixture::Scratch_Dir() + "/merge.fou";
  for (const int32_t job : {0, 1}) {
    SCOPED_TRACE(job);
    Pcr_Pat(1).JOBTYP = job;
    {
      // Written anew for each job because the merge overwrites it; the inner scope closes the
      // stream before unit 9 opens the same file.
      std::ofstream out(fou);
      out << "   1   2   3     10.000000      0.000000     20.000000      1.000000      0.100000\n"
          << "  -1  -2  -3     11.000000      0.000000     22.000000      1.000000      0.100000\n";
    }
    // The merge both reads and rewrites this unit, so it needs read and write access.
    ASSERT_EQ(records::Open(9, fou, {records::Open_Status::Old, records::Open_Action::Read_Write}),
              records::Ok);
    Merge_Equivalents(9, 1);
    records::Close(9);
    std::ifstream in(fou);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    // Job 0 keeps the two mates apart, job 1 merges them into one record under the first index.
    ASSERT_EQ(out.size(), job == 0 ? 2u : 1u);
    EXPECT_EQ(out[0].substr(0, 12), "   1   2   3");
    std::ifstream mrg(Pcr.File_Names[0] + ".mrg");
    std::stringstream all;
    all << mrg.rdbuf();
    // The listing counts the reflections read, so it says 2 for both jobs.
    EXPECT_NE(all.str().find(" => Number of reflections read               :      2"), std::string::npos);
  }
}

}  // namespace
