// The output options of the PbSO4 refinement that write little or nothing
// beyond the run (a line printer plot or a Ppl of no file, a profile file
// of no layout, the phase profiles with their background, a map file of no
// record layout)
// refine as the example does and write what they ask for; variable-time
// data plotted as counted (Ins -11) refine as Ins 11 and plot the counts of
// the data file with the calculated profile scaled to each point's time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qd2k_job.hpp"

namespace {

namespace fs = std::filesystem;
using qd2k_job::Bytes;
using qd2k_job::Replace;

// The example's output line: Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana.
const char* const Output_Line = "\n   0   0   1   0   0   0   3   0   0   0   0  !-> Patt#: 1";

std::string Output_Options(int ipr, int ppl, int prf, int ins, int fou) {
  char line[128];
  std::snprintf(line, sizeof line, "\n%4d%4d   1   0   0   0%4d%4d   0%4d   0  !-> Patt#: 1", ipr, ppl, prf,
                ins, fou);
  return line;
}

// The refined model of a rewritten control file: the file from its first
// atom line on (the output line before it differs by the options).
std::string Model_Of(const std::string& pcr) { return pcr.substr(pcr.find("\nPb ")); }

class Output_Options_Test : public testing::Test {
 protected:
  void SetUp() override { dir = qd2k_job::Job_Folder("qs-output-options-", example); }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the example with the options; the rewritten control file.
  std::string Run(const std::string& options, const std::string& data = "neutron.dat") {
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("pbso4", 0) == 0) fs::remove(e.path());
    }
    std::string pcr = example;
    Replace(pcr, Output_Line, options);
    Replace(pcr, "\nneutron.dat\n", "\n" + data + "\n");
    std::ofstream(dir / "pbso4.pcr", std::ios::binary) << pcr;
    EXPECT_EQ(qd2k_job::Run(dir, "pbso4"), 0) << Bytes(dir / "qd2k.screen");
    EXPECT_EQ(Bytes(dir / "qd2k.screen").find("Not yet supported"), std::string::npos);
    return Bytes(dir / "pbso4.pcr");
  }

  fs::path dir;
  std::string example;
};

TEST_F(Output_Options_Test, OptionsWithoutARecordLayoutRefineAsTheExampleAndWriteWhatTheyAskFor) {
  const std::string model = Model_Of(Run(Output_Options(0, 0, 3, 0, 0)));
  Run(Output_Options(3, 0, 3, 0, 0));
  const std::string phase_profile = Bytes(dir / "pbso41.sub");
  ASSERT_FALSE(phase_profile.empty());

  // A line printer plot is a line of the listing; a Ppl of no file writes
  // neither a line nor a file.
  EXPECT_EQ(Model_Of(Run(Output_Options(0, 1, 3, 0, 0))), model);
  EXPECT_NE(Bytes(dir / "pbso4.out").find("\n => Generate line printer plot\n"), std::string::npos);
  for (const int ppl : {-1, 5}) {
    SCOPED_TRACE(ppl);
    EXPECT_EQ(Model_Of(Run(Output_Options(0, ppl, 3, 0, 0))), model);
    const std::string out = Bytes(dir / "pbso4.out");
    EXPECT_EQ(out.find(" => Generate line printer plot"), std::string::npos);
    EXPECT_EQ(out.find(" => Generate bacground file"), std::string::npos);
    EXPECT_EQ(out.find(" => Difference curve in file"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "pbso4.bac"));
  }

  // A profile file of no layout is made empty.
  for (const int prf : {-1, -2, -4, 8, 9}) {
    SCOPED_TRACE(prf);
    EXPECT_EQ(Model_Of(Run(Output_Options(0, 0, prf, 0, 0))), model);
    ASSERT_TRUE(fs::exists(dir / "pbso4.prf"));
    EXPECT_EQ(fs::file_size(dir / "pbso4.prf"), 0u);
  }

  // Ipr 4 and above write the phase profile with its background, as Ipr 3.
  for (const int ipr : {4, 5}) {
    SCOPED_TRACE(ipr);
    EXPECT_EQ(Model_Of(Run(Output_Options(ipr, 0, 3, 0, 0))), model);
    EXPECT_EQ(Bytes(dir / "pbso41.sub"), phase_profile);
  }

  // A map file of no record layout holds the phase's heading; the map
  // template has no format line, its synthesis by the sign.
  for (const int fou : {8, -8, 9}) {
    SCOPED_TRACE(fou);
    EXPECT_EQ(Model_Of(Run(Output_Options(0, 0, 3, 0, fou))), model);
    EXPECT_EQ(qd2k_job::Lines(Bytes(dir / "pbso4.fou")).size(), 1u) << Bytes(dir / "pbso4.fou");
    EXPECT_NE(Bytes(dir / "pbso4.fou").find(" Phase no.:   1 PbSO4"), std::string::npos);
    const std::string inp = Bytes(dir / "pbso4.inp");
    EXPECT_NE(inp.find(fou > 0 ? "\nFourier Fobs \n" : "\nFourier Diff \n"), std::string::npos) << inp;
    EXPECT_NE(inp.find("\nFile  fou pbso4.fou\n"), std::string::npos) << inp;
    EXPECT_EQ(inp.find("\nForm "), std::string::npos) << inp;
  }
}

// The example's counts as counted over times that vary from point to point.
struct Counted_Point {
  double x, time, counts;
};

std::vector<Counted_Point> Counted_Data(const std::string& neutron) {
  std::istringstream in(neutron);
  double start = 0, step = 0, end = 0;
  std::string heading;
  in >> start >> step >> end;
  std::getline(in, heading);
  std::vector<Counted_Point> v;
  for (double y; in >> y;) {
    const int i = static_cast<int>(v.size());
    const double time = 1.0 + 0.5 * (i % 3);  // 1, 1.5, 2: mean 1.5 over whole threes
    v.push_back({start + step * i, time, std::round(y * time)});
  }
  return v;
}

std::string Variable_Time_File(const std::vector<Counted_Point>& v) {
  std::string s = "PbSO4 D1A counted over varying times\nline 2\nline 3\nline 4\n";
  char range[64];
  std::snprintf(range, sizeof range, "%.3f %.3f %.3f\n", v.front().x, v[1].x - v[0].x, v.back().x);
  s += range;
  for (std::size_t i = 0; i < v.size(); ++i) {
    char pair[32];
    std::snprintf(pair, sizeof pair, "%6.2f%10.0f", v[i].time, v[i].counts);
    s += pair;
    if (i % 5 == 4 || i + 1 == v.size()) s += "\n";
  }
  return s;
}

// The observed and calculated columns of a column profile file.
struct Columns {
  std::vector<double> obs, calc;
};

Columns Profile_Columns(const std::string& prf) {
  Columns c;
  bool points = false;
  for (const std::string& line : qd2k_job::Lines(prf)) {
    if (line.rfind(" 2Theta", 0) == 0) {
      points = true;
      continue;
    }
    std::istringstream w(line);
    double x, obs, calc;
    if (!points || !(w >> x >> obs >> calc)) continue;
    c.obs.push_back(obs);
    c.calc.push_back(calc);
  }
  return c;
}

TEST_F(Output_Options_Test, VariableTimeDataPlottedAsCountedRefineAsNormalisedData) {
  const std::vector<Counted_Point> data = Counted_Data(Bytes(dir / "neutron.dat"));
  ASSERT_EQ(data.size(), 2920u);
  std::ofstream(dir / "counted.dat", std::ios::binary) << Variable_Time_File(data);
  const std::string normalised = Run(Output_Options(0, 0, 3, 11, 0), "counted.dat");
  const Columns n = Profile_Columns(Bytes(dir / "pbso4.prf"));
  const std::string counted = Run(Output_Options(0, 0, 3, -11, 0), "counted.dat");
  const Columns c = Profile_Columns(Bytes(dir / "pbso4.prf"));
  EXPECT_EQ(Model_Of(counted), Model_Of(normalised));
  ASSERT_EQ(n.obs.size(), data.size());
  ASSERT_EQ(c.obs.size(), data.size());
  // The mean time of the 2920 points (973 whole threes and a 1).
  const double mean = (973 * 4.5 + 1.0) / 2920.0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    ASSERT_NEAR(n.obs[i], data[i].counts * mean / data[i].time, 0.006) << i;
    ASSERT_EQ(c.obs[i], data[i].counts) << i;
    // Both columns are rounded to 0.01, the normalised one then scaled by
    // up to 4/3.
    ASSERT_NEAR(c.calc[i], n.calc[i] * data[i].time / mean, 0.012 + 2e-6 * c.calc[i]) << i;
  }
}

// The map files of pattern 2 of a run of two patterns carry its number:
// job_2.fou and job_2.inp, which names job_2.fou for the map program.
TEST(Output_Options_Patterns, MapFilesOfAPatternOfSeveralCarryItsNumber) {
  const fs::path dir = qd2k_job::Fresh_Folder("qs-qd2k-map-patterns-");
  const fs::path data = fs::path(QS_SOURCE_DIR) / "programs/qd2k/tests/data";
  for (const char* f : {"pbso4_bank1.dat", "pbso4_bank2.dat"}) fs::copy_file(data / f, dir / f);
  std::string pcr = Bytes(data / "pbso4_two_banks.pcr");
  Replace(pcr, "   3  10   0   0   0  !-> Patt#: 2", "   3  10   0   4   0  !-> Patt#: 2");
  std::ofstream(dir / "joint.pcr", std::ios::binary) << pcr;
  ASSERT_EQ(qd2k_job::Run(dir, "joint"), 0) << Bytes(dir / "qd2k.screen");
  EXPECT_FALSE(fs::exists(dir / "joint.inp") || fs::exists(dir / "joint_1.inp"));
  EXPECT_NE(Bytes(dir / "joint_2.inp").find("\nFile  fou joint_2.fou\n"), std::string::npos)
      << Bytes(dir / "joint_2.inp");
  EXPECT_TRUE(fs::exists(dir / "joint_2.fou"));
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
